/*
 * Exercises the mapping between DOS paths and host paths in both directions. C: stands for the
 * home and Z: for the root of the file system. The first test builds Drives from two strings and
 * reads the current path back; the others use the fixture's tree, where the working directory is
 * Scanner below the home. Later tests hand the results of currentPath and dosPathOf back to
 * listDirectory and hostPath, which must reach the same place.
 */
#include "platform/dos_paths.h"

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

#include "support/drive_tree.h"

namespace kelvaro {
namespace {

using namespace kelvaro::testing;

TEST(DrivesCurrentPath, WorkingDirectoryInDosTerms) {
  struct Case {
    const char* home;
    const char* working;
    const char* expected;
  };
  // C: is chosen when the working directory is the home or lies below it, otherwise Z:. Doubled
  // slashes and dot components do not count: /home/ann/a/../b/. gives C:\B\. The result ends in a
  // backslash, so a name or pattern can be appended directly.
  const Case cases[] = {
      {"/home/ann", "/home/ann/scanner", "C:\\SCANNER\\"},
      {"/home/ann", "/home/ann", "C:\\"},
      {"/home/ann", "/home/ann/Radio/Banks", "C:\\RADIO\\BANKS\\"},
      {"/home/ann", "/srv/banks", "Z:\\SRV\\BANKS\\"},
      {"/home/ann", "/", "Z:\\"},
      {"/home/ann", "/home/anna/x", "Z:\\HOME\\ANNA\\X\\"},  // not inside the home
      {"/home/ann/", "/home/ann//scanner/", "C:\\SCANNER\\"},
      {"/home/ann", "/home/ann/a/../b/.", "C:\\B\\"},
      {"/", "/srv", "C:\\SRV\\"},
      {"", "/srv", "C:\\SRV\\"},  // no home: the whole file system is C:
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Drives(c.home, c.working).currentPath(), c.expected)
        << "home " << c.home << ", working directory " << c.working;
  }
}

TEST_F(DrivesTest, HostPathMatchesComponentsWithoutRegardToCase) {
  struct Case {
    std::string dosPath;
    std::string expected;  // below the home directory
  };
  // Each component prefers its exact spelling, then a match without case, where Bank1.#3 beats
  // bank1.#3 because "B" sorts before "b". A component that matches nothing stays as typed, and
  // ".." drops the one before it even if that does not exist.
  const Case cases[] = {
      {"C:\\SCANNER\\BANK1.#3", "/Scanner/Bank1.#3"},  // first in byte order
      {"c:/scanner/bank1.#3", "/Scanner/bank1.#3"},    // the exact name wins
      {"C:\\Scanner\\Bank1.#3", "/Scanner/Bank1.#3"},
      {"BANK1.#3", "/Scanner/Bank1.#3"},  // relative to the working directory
      {".\\SUB\\..\\NOTES.TXT", "/Scanner/notes.txt"},
      {"..\\SCANNER\\NEW.#1", "/Scanner/NEW.#1"},  // a new name stays as typed
      {"sub\\", "/Scanner/Sub"},
      {"", "/Scanner"},
      {"C:", "/Scanner"},  // the current directory of the current drive
      {"C:NOTES.TXT", "/Scanner/notes.txt"},
      {"\\", ""},
      {"C:\\", ""},
      {"C:\\..\\..\\SCANNER", "/Scanner"},  // no way above the drive's root
      {"C:\\NOSUCH\\Deeper\\File.#1", "/NOSUCH/Deeper/File.#1"},
      {"C:\\NOSUCH\\..\\SCANNER\\SUB", "/Scanner/Sub"},
      {"C:\\\\SCANNER\\\\SUB", "/Scanner/Sub"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drives().hostPath(c.dosPath), home() + c.expected) << c.dosPath;
  }
}

TEST_F(DrivesTest, RootDriveReachesTheWholeFileSystem) {
  EXPECT_EQ(drives().hostPath(RootDrivePath(scanner()) + "NOTES.TXT"), scanner() + "/notes.txt");
  EXPECT_EQ(drives().hostPath("Z:\\"), "/");
  // The root drive is not the current one: its current directory is its root.
  EXPECT_EQ(drives().hostPath("Z:TMP"), "/tmp");
  EXPECT_EQ(drives().hostPath("z:"), "/");
}

TEST_F(DrivesTest, CurrentPathLeadsBackToTheWorkingDirectory) {
  Drives onHome = drives();
  EXPECT_EQ(onHome.currentPath(), "C:\\SCANNER\\");
  // The path says SCANNER while the directory is Scanner, so the listing depends on the lookup
  // ignoring case.
  EXPECT_EQ(NamesOf(onHome.listDirectory(onHome.currentPath() + "*.TXT")),
            std::vector<std::string>{"notes.txt"});

  // With a home that does not contain the working directory, the current drive becomes Z:, and the
  // same listing must work from there.
  Drives elsewhere(tree.path("nowhere"), scanner());
  EXPECT_EQ(elsewhere.currentPath(), RootDrivePath(scanner()));
  EXPECT_EQ(NamesOf(elsewhere.listDirectory(elsewhere.currentPath() + "*.TXT")),
            std::vector<std::string>{"notes.txt"});
}

TEST_F(DrivesTest, OnlyDrivesCAndZExist) {
  const std::vector<std::function<void()>> calls = {
      [&] { drives().hostPath("A:\\"); },         [&] { drives().hostPath("d:BANK1.#3"); },
      [&] { drives().listDirectory("B:*.*"); },   [&] { drives().listDirectory("A:\\*.#*"); },
      [&] { drives().readFile("Y:\\BANK1.#3"); }, [&] { drives().writeFile("1:\\BANK1.#3", "x"); },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(FaultOf(calls[i]), 68) << "call " << i;
}

TEST_F(DrivesTest, DosPathOfAHostPathNamesThatVeryFile) {
  // Unlike currentPath, dosPathOf keeps the host's spelling. Upper-casing would turn bank1.#3 into
  // BANK1.#3, which hostPath resolves to its neighbour Bank1.#3.
  EXPECT_EQ(drives().dosPathOf(scanner() + "/Bank1.#3"), "C:\\Scanner\\Bank1.#3");
  EXPECT_EQ(drives().dosPathOf("Sub/../bank1.#3"), "C:\\Scanner\\bank1.#3");
  EXPECT_EQ(drives().dosPathOf("/srv/x.#1"), "Z:\\srv\\x.#1");
  EXPECT_EQ(drives().hostPath(drives().dosPathOf("bank1.#3")), scanner() + "/bank1.#3");
  EXPECT_EQ(drives().hostPath(drives().dosPathOf("Bank1.#3")), scanner() + "/Bank1.#3");
}

}  // namespace
}  // namespace kelvaro
