#include "platform/drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/cups_server.h"
#include "support/drive_tree.h"

namespace kelvaro {
namespace {

using namespace kelvaro::testing;

TEST_F(DrivesTest, MissingPathsAndFilesAreFaults) {
  struct Case {
    std::function<void()> call;
    FaultNumber expected;
    const char* what;
  };
  // 53 is for a last part that is missing, 76 for a directory on the way that is missing or is
  // really a file. The last case passes its length of 10 explicitly; without it the string would
  // end at the zero byte and name BANK1.#3, which exists.
  const Case cases[] = {
      {[&] { drives().listDirectory("C:\\NOSUCH\\*.*"); }, 76, "missing directory"},
      {[&] { drives().listDirectory("NOTES.TXT\\*.*"); }, 76, "a file taken for a directory"},
      {[&] { drives().readFile("NOSUCH.#1"); }, 53, "missing file"},
      {[&] { drives().readFile("C:\\NOSUCH\\BANK1.#3"); }, 76, "file in a missing directory"},
      {[&] { drives().readFile("NOTES.TXT\\BANK1.#3"); }, 76, "file below a file"},
      {[&] { drives().readFile("SUB"); }, 51, "a directory read as a file"},
      {[&] { drives().writeFile("C:\\NOSUCH\\NEW.#1", "x"); }, 76, "save into a missing directory"},
      {[&] { drives().readFile(std::string("BANK1.#3\0X", 10)); }, 51, "a name with a zero byte"},
  };
  for (const Case& c : cases) EXPECT_EQ(FaultOf(c.call), c.expected) << c.what;
}

// The name a save gives must be one the directory reader can list again: nothing before the
// extension, or nothing at all after the last separator, is refused before anything is written.
TEST_F(DrivesTest, NameWithAnEmptyLastPartIsRefused) {
  for (const char* name : {"/.#3", "C:\\SCANNER\\/.#3", "SUB/.#3", "SUB\\", "C:", ".#3"}) {
    EXPECT_EQ(FaultOf([&] { drives().writeFile(name, "x"); }), 51) << name;
  }
  EXPECT_EQ(tree.names("home/Scanner"),
            (std::set<std::string>{"Bank1.#3", "bank1.#3", "notes.txt", "Sub"}));
  // SUB/.#3 pointed into this directory, so it has to be checked as well.
  EXPECT_TRUE(tree.names("home/Scanner/Sub").empty());
  // A name after a separator still goes into that directory.
  drives().writeFile("SUB/B.#3", "x");
  EXPECT_EQ(tree.contents("home/Scanner/Sub/B.#3"), "x");
}

// The drives as the program sets them up: C: is the home however HOME spells it, also through
// a symbolic link, and the working directory lies on it.
TEST(DrivesFromProcess, HomeIsDriveCHoweverHomeIsSpelt) {
  TemporaryTree tree;
  tree.directory("real");
  tree.directory("real/scanner");
  ASSERT_EQ(symlink(tree.path("real").c_str(), tree.path("link").c_str()), 0);
  ASSERT_EQ(symlink("real", tree.path("relative-link").c_str()), 0);
  struct Case {
    std::string home;
    const char* working;  // below the tree
    const char* expected;
  };
  // The host reports the working directory with links resolved, so a home spelt through a link
  // would not match it as text. Each spelling has to be resolved to the real directory before the
  // two are compared.
  const Case cases[] = {
      {tree.path("real"), "real/scanner", "C:\\SCANNER\\"},
      {tree.path("link"), "real/scanner", "C:\\SCANNER\\"},
      {tree.path("link") + "/", "real", "C:\\"},
      {tree.path("relative-link") + "/./", "real/scanner", "C:\\SCANNER\\"},
      {tree.root() + "//real/../link", "link/scanner", "C:\\SCANNER\\"},
  };
  // Called with a null buffer, getcwd allocates the result with malloc, hence free as the deleter.
  std::unique_ptr<char, decltype(&std::free)> previous(getcwd(nullptr, 0), &std::free);
  for (const Case& c : cases) {
    testing::ScopedEnvironment home("HOME", c.home);
    ASSERT_EQ(chdir(tree.path(c.working).c_str()), 0);
    EXPECT_EQ(Drives::FromProcess().currentPath(), c.expected) << "HOME=" << c.home;
  }
  // Leaves the tree before it is deleted, so later tests do not start in a directory that is gone.
  ASSERT_EQ(chdir(previous.get()), 0);
}

}  // namespace
}  // namespace kelvaro
