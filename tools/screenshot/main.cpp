// kelvaro_screenshot: writes the documentation's pictures of KELVARO as SVG files.
//   kelvaro_screenshot DIRECTORY [NAME...]   all pictures, or the named ones
//   kelvaro_screenshot --list                the names of the pictures
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "screenshot/scenes.h"

namespace {

// Binary mode writes the contents byte for byte, without translating line ends.
bool WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << contents;
  // Closing flushes the buffer, so a write error such as a full disk can show only now; the state
  // is read afterwards. A failed open ends in false too.
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  using kelvaro::screenshot::Scenes;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && arguments[0] == "--list") {
    for (const auto& scene : Scenes()) std::printf("%s\n", scene.name.c_str());
    return 0;
  }
  // A leading dash is never taken as a directory, and --list followed by more arguments ends up
  // here as well.
  if (arguments.empty() || arguments[0].empty() || arguments[0][0] == '-') {
    std::fprintf(stderr,
                 "usage: kelvaro_screenshot DIRECTORY [NAME...]\n"
                 "       kelvaro_screenshot --list\n");
    return 2;
  }
  const std::string directory = arguments[0];
  const std::vector<std::string> wanted(arguments.begin() + 1, arguments.end());
  // All names are checked before anything is written, so a misspelt one leaves no partial set
  // behind.
  for (const std::string& name : wanted) {
    bool known = false;
    for (const auto& scene : Scenes()) known = known || scene.name == name;
    if (!known) {
      std::fprintf(stderr, "kelvaro_screenshot: no picture named %s\n", name.c_str());
      return 2;
    }
  }

  int failures = 0;
  for (const auto& scene : Scenes()) {
    bool selected = wanted.empty();
    for (const std::string& name : wanted) selected = selected || scene.name == name;
    if (!selected) continue;
    const std::string path = directory + "/" + scene.name + ".svg";
    // One failed scene does not stop the others, but makes the exit status 1. Rendering finishes
    // before WriteFile opens the file, so a scene that throws leaves an earlier picture as it was.
    try {
      if (!WriteFile(path, scene.render(scene.title))) {
        std::fprintf(stderr, "kelvaro_screenshot: cannot write %s\n", path.c_str());
        ++failures;
      }
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "kelvaro_screenshot: %s\n", failure.what());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
