// DOS paths on the two drives, C: (the home directory) and Z: (the root of the file system),
// and the host paths they stand for. home and workingDirectory are absolute host paths.
#pragma once

#include <string>

namespace kelvaro {

// The working directory in GETPATH form: "C:\\SCANNER\\".
std::string CurrentDosPath(const std::string& home, const std::string& workingDirectory);
// The host path a DOS path names, matched without regard to case; throws Fault.
std::string ResolveDosPath(const std::string& dosPath, const std::string& home,
                           const std::string& workingDirectory);
// The DOS path of a host path (relative ones from the working directory), its names in their
// own case.
std::string DosPathOfHost(const std::string& hostPath, const std::string& home,
                          const std::string& workingDirectory);
// The name a DOS path ends in, after its last separator or its drive.
std::string LastDosComponent(const std::string& dosPath);

}  // namespace kelvaro
