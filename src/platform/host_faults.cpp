/*
 * Sorts errno values into a few disk faults and throws them with strerror's text, which still
 * tells apart errors sharing a number.
 */
#include "platform/host_faults.h"

#include <cerrno>
#include <cstring>

namespace kelvaro {

FaultNumber FaultFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case ENOMEDIUM:
      return kDiskNotReady;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return kAccessDenied;
    case EIO:
      return kIoError;
    // EEXIST, ELOOP and EISDIR, for instance, end here.
    default:
      return kUnidentified;
  }
}

void ThrowErrno(int error) {
  throw Fault(FaultFromErrno(error), std::strerror(error));
}

void ThrowDirectoryErrno(int error) {
  // ENOTDIR needs no test here: FaultFromErrno already gives kPathNotFound.
  throw Fault(error == ENOENT ? kPathNotFound : FaultFromErrno(error), std::strerror(error));
}

}  // namespace kelvaro
