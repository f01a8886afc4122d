// A disk that fails where a test tells it to, for the end-to-end tests of the command line,
// loaded into the real program with LD_PRELOAD:
//   KELVARO_RENAME_FLAGS_REFUSED=1  a rename with flags fails with EINVAL, as on NFS and on
//                                   some FUSE file systems
//   KELVARO_FAIL_RENAME=N           the Nth rename fails with EIO; N+ fails it and every later one
//   KELVARO_SIGNAL=S, KELVARO_SIGNAL_AT=rename:N or fsync:N
//                                   the program sends itself signal S just before its Nth
//                                   rename, or the flush of its Nth temporary file
// A rename refused for its flags is not counted.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int renames = 0;
int flushes = 0;

bool FailsRename(int number) {
  const char* setting = std::getenv("KELVARO_FAIL_RENAME");
  if (setting == nullptr) return false;
  char* end = nullptr;
  const long first = std::strtol(setting, &end, 10);
  return *end == '+' ? number >= first : number == first;
}

void SignalAt(const char* where, int number) {
  const char* signalNumber = std::getenv("KELVARO_SIGNAL");
  const char* at = std::getenv("KELVARO_SIGNAL_AT");
  if (signalNumber == nullptr || at == nullptr) return;
  const std::size_t length = std::strlen(where);
  if (std::strncmp(at, where, length) != 0 || at[length] != ':') return;
  if (std::atoi(at + length + 1) == number) ::kill(::getpid(), std::atoi(signalNumber));
}

// Whether a rename goes ahead; errno is set when it does not.
bool Renames(unsigned int flags) {
  if (flags != 0 && std::getenv("KELVARO_RENAME_FLAGS_REFUSED") != nullptr) {
    errno = EINVAL;
    return false;
  }
  ++renames;
  SignalAt("rename", renames);
  if (FailsRename(renames)) {
    errno = EIO;
    return false;
  }
  return true;
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool IsTemporaryFile(int fd) {
  char link[64];
  char path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = ::readlink(link, path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  const char* name = std::strrchr(path, '/');
  return name != nullptr && std::strncmp(name, "/.kelvaro-", 10) == 0;
}

}  // namespace

extern "C" int renameat2(int from, const char* oldName, int to, const char* newName,
                         unsigned int flags) {
  using Function = int (*)(int, const char*, int, const char*, unsigned int);
  static const auto real = Real<Function>("renameat2");
  return Renames(flags) ? real(from, oldName, to, newName, flags) : -1;
}

extern "C" int renameat(int from, const char* oldName, int to, const char* newName) {
  using Function = int (*)(int, const char*, int, const char*);
  static const auto real = Real<Function>("renameat");
  return Renames(0) ? real(from, oldName, to, newName) : -1;
}

extern "C" int rename(const char* oldName, const char* newName) {
  using Function = int (*)(const char*, const char*);
  static const auto real = Real<Function>("rename");
  return Renames(0) ? real(oldName, newName) : -1;
}

extern "C" int fsync(int fd) {
  using Function = int (*)(int);
  static const auto real = Real<Function>("fsync");
  if (IsTemporaryFile(fd)) SignalAt("fsync", ++flushes);
  return real(fd);
}
