// The listing of a host directory as DOS shows it: the entries whose names fit DOS and match a
// pattern, with their attributes, sizes and modification times, in DOS's order.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/interface.h"

namespace kelvaro {

// The entries of directory (a host path) that match namePattern and that the groups want, in
// listing order; the status of an entry is read where its kind leaves its group open (see
// Drives::listDirectory). Throws Fault.
std::shared_ptr<DirectoryListing> ListHostDirectory(const std::string& directory,
                                                    const std::string& namePattern,
                                                    const AttributeGroups& groups);

// The DOS attribute of an entry of this mode: D, S and R, or ordinary (64) with none of them.
int AttributeFromMode(mode_t mode, bool writable);

}  // namespace kelvaro
