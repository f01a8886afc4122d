// Operating-system errors as the program's disk faults, with the system's own words for them.
#pragma once

#include "platform/interface.h"

namespace kelvaro {

// Faults of the operations that name a directory: a missing one is "path not found".
inline constexpr FaultNumber kPathNotFound = 76;
inline constexpr FaultNumber kDriveNotAvailable = 68;
inline constexpr FaultNumber kUnidentified = 51;

// The fault number of an operating-system error (errno).
FaultNumber FaultFromErrno(int error);

// The fault carries the system's own words for the error, for the command line's messages.
[[noreturn]] void ThrowErrno(int error);
// As ThrowErrno, for an operation that names a directory.
[[noreturn]] void ThrowDirectoryErrno(int error);

}  // namespace kelvaro
