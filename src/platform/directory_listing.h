// The listing of a host directory as DOS shows it: the entries whose names fit DOS and match a
// pattern, with their attributes, sizes and modification times, in DOS's order.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/interface.h"

namespace kelvaro {

// The entries of directory (a host path) whose names fit DOS and match namePattern and whose
// attribute shares a bit with attributeMask, in listing order, each from a status of its own.
// Throws Fault.
std::vector<DirectoryEntry> ListHostDirectory(const std::string& directory,
                                              const std::string& namePattern, int attributeMask);

// The names alone of the same entries, in the same order. The type the directory gives an
// entry (d_type) settles most: a regular file is ordinary or read-only, a directory a
// directory with or without R, a device, pipe or socket a system entry with or without R; the
// kernel is asked whether the entry may be written only where the mask takes one of the two
// and not the other, and the entry's status is read only for a link or an entry of a type the
// directory does not tell. Throws Fault.
std::vector<std::string> ListHostNames(const std::string& directory, const std::string& namePattern,
                                       int attributeMask);

// The DOS attribute of an entry of this mode: D, S and R, or ordinary (64) with none of them.
int AttributeFromMode(mode_t mode, bool writable);

}  // namespace kelvaro
