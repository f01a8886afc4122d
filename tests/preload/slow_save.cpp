// A slow disk for the end-to-end tests, loaded into the real program with LD_PRELOAD: the
// first fsync of a save's temporary file waits, so a test can act while a save is in progress.
// When it starts to wait it writes the temporary file's path to the file that
// KELVARO_SLOW_SAVE_MARKER names; it waits at most KELVARO_SLOW_SAVE_SECONDS (30 by default).
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

bool IsTemporaryFile(int fd, char* path, std::size_t size) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = ::readlink(link, path, size - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  const char* name = std::strrchr(path, '/');
  return name != nullptr && std::strncmp(name, "/.kelvaro-", 10) == 0 && length >= 4 &&
         std::strcmp(path + length - 4, ".tmp") == 0;
}

void Announce(const char* path) {
  const char* marker = std::getenv("KELVARO_SLOW_SAVE_MARKER");
  if (marker == nullptr) return;
  int fd = ::open(marker, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t ignored = ::write(fd, path, std::strlen(path));
  (void)ignored;
  ::close(fd);
}

void Wait() {
  const char* seconds = std::getenv("KELVARO_SLOW_SAVE_SECONDS");
  timespec left = {seconds != nullptr ? std::atoi(seconds) : 30, 0};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

bool waited = false;

}  // namespace

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  char path[4096];
  if (!waited && IsTemporaryFile(fd, path, sizeof path)) {
    waited = true;
    Announce(path);
    Wait();
  }
  return real(fd);
}
