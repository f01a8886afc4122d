// Operating-system errors as the program's disk faults, with the system's own words for them.
#pragma once

#include "platform/interface.h"

namespace kelvaro {

// The fault number of an operating-system error (errno).
FaultNumber FaultFromErrno(int error);

// The fault carries the system's own words for the error, for the command line's messages.
[[noreturn]] void ThrowErrno(int error);
// As ThrowErrno, for an operation that names a directory: a missing one is "path not found".
[[noreturn]] void ThrowDirectoryErrno(int error);

}  // namespace kelvaro
