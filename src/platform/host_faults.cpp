#include "platform/host_faults.h"

#include <cerrno>
#include <cstring>

namespace kelvaro {

FaultNumber FaultFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return 53;
    case ENOTDIR:
      return kPathNotFound;
    case ENOMEDIUM:
      return 71;
    case ENOSPC:
    case EDQUOT:
      return 61;
    case EACCES:
    case EPERM:
    case EROFS:
      return 70;
    case EIO:
      return 57;
    default:
      return kUnidentified;
  }
}

void ThrowErrno(int error) {
  throw Fault(FaultFromErrno(error), std::strerror(error));
}

void ThrowDirectoryErrno(int error) {
  throw Fault(error == ENOENT ? kPathNotFound : FaultFromErrno(error), std::strerror(error));
}

}  // namespace kelvaro
