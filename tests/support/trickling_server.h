// A print server that never finishes an answer: it takes every connection on a TCP port of the
// loopback interface and sends an HTTP reply to each, one byte at a time with a pause between
// the bytes, whose header never ends. Whatever the client sends is read and dropped.
//
// It runs in a process of its own, not a thread: the spooler forks its printing process, and a
// child forked while another thread holds a lock of the sanitizers' allocator would hang.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace kelvaro::testing {

class TricklingServer {
 public:
  explicit TricklingServer(std::chrono::milliseconds pause) : pause_(pause) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    void* shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ready_ = listener_ >= 0 && shared != MAP_FAILED &&
             ::bind(listener_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
             ::getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
             ::listen(listener_, 16) == 0;
    address_ = "127.0.0.1:" + std::to_string(ntohs(local.sin_port));
    if (shared != MAP_FAILED) connections_ = new (shared) std::atomic<int>(0);
    if (!ready_) return;
    const pid_t test = ::getpid();
    server_ = ::fork();
    if (server_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() == test) serve();
      ::_exit(0);
    }
    ready_ = server_ > 0;
  }
  ~TricklingServer() {
    if (server_ > 0) {
      ::kill(server_, SIGKILL);
      ::waitpid(server_, nullptr, 0);
    }
    if (listener_ >= 0) ::close(listener_);
    if (connections_ != nullptr) ::munmap(connections_, sizeof(std::atomic<int>));
  }
  TricklingServer(const TricklingServer&) = delete;
  TricklingServer& operator=(const TricklingServer&) = delete;

  bool ready() const { return ready_; }
  // What CUPS_SERVER names it by.
  const std::string& address() const { return address_; }
  // Connections taken so far.
  int connections() const { return connections_ != nullptr ? connections_->load() : 0; }

 private:
  struct Client {
    int fd;
    std::size_t sent;
    std::chrono::steady_clock::time_point next;
  };

  // The status line, then the same header line again and again.
  static char ByteAt(std::size_t index) {
    static const std::string kStatus = "HTTP/1.1 200 OK\r\n";
    static const std::string kHeader = "X-Trickle: on and on\r\n";
    if (index < kStatus.size()) return kStatus[index];
    return kHeader[(index - kStatus.size()) % kHeader.size()];
  }

  [[noreturn]] void serve() {
    std::vector<Client> clients;
    for (;;) {
      std::vector<pollfd> waiting = {{listener_, POLLIN, 0}};
      for (const Client& client : clients) waiting.push_back({client.fd, POLLIN, 0});
      ::poll(waiting.data(), waiting.size(), 20);
      const auto now = std::chrono::steady_clock::now();
      std::vector<Client> open;
      for (std::size_t i = 0; i < clients.size(); ++i) {
        Client client = clients[i];
        if ((waiting[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
          char dropped[4096];
          const ssize_t got = ::read(client.fd, dropped, sizeof dropped);
          if (got == 0 || (got < 0 && errno != EAGAIN)) {
            ::close(client.fd);  // the client has gone
            continue;
          }
        }
        if (now >= client.next) {
          const char byte = ByteAt(client.sent);
          if (::send(client.fd, &byte, 1, MSG_NOSIGNAL) == 1) ++client.sent;
          client.next = now + pause_;
        }
        open.push_back(client);
      }
      clients = std::move(open);
      if ((waiting[0].revents & POLLIN) != 0) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
          clients.push_back({fd, 0, now});
          ++*connections_;
        }
      }
    }
  }

  std::chrono::milliseconds pause_;
  int listener_ = -1;
  bool ready_ = false;
  std::string address_;
  std::atomic<int>* connections_ = nullptr;
  pid_t server_ = -1;
};

}  // namespace kelvaro::testing
