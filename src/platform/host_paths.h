// Host paths as text: components, joining, the absolute form without "." and "..".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

// Both separators count: DOS paths use "\", host paths "/".
bool IsSeparator(char c);
std::vector<std::string> SplitComponents(std::string_view path);
std::string JoinHost(const std::string& root, const std::vector<std::string>& components);
// An absolute host path with ".", ".." and repeated slashes taken out; "/" for the root.
std::string NormalizeHostPath(const std::string& path);
// The components of path below base, when path is base or lies inside it.
bool ComponentsBelow(const std::string& path, const std::string& base,
                     std::vector<std::string>& below);
// The path without symbolic links, "." or ".."; empty when it cannot be resolved.
std::string RealPathOf(const std::string& path);
// The directory a host path names its entry in: "." (the current directory) for a bare name.
std::string ParentOf(const std::string& hostPath);
bool IsDirectory(const std::string& hostPath);

}  // namespace kelvaro
