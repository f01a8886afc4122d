// The whole program against a file system and a printer that fail for real: a full file
// system, a read-only one, a file or a directory that goes while the open dialog lists it, a
// printer that stops answering. Each shows its message, the program goes on, and no saved
// bank file is lost or changed.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/program.h"
#include "bank/bank.h"
#include "platform/cp437.h"
#include "platform/scripted.h"
#include "robustness/robustness_support.h"
#include "support/temp_dir.h"

namespace kelvaro::robustness {
namespace {

constexpr const char* kUnidentified = "DISK ERROR:  UN-IDENTIFIED DISK ERROR Press any key..";
constexpr const char* kPathNotFound = "DISK ERROR:  PATH NOT FOUND Press any key..";
constexpr const char* kPrinter = "PRINTER NOT RESPONDING Press any key..";

// The test platform that keeps every screen a key was read on, and can change the disk right
// after a directory was listed, as another program might while the list is on the screen.
class FaultPlatform : public ScriptedPlatform {
 public:
  using ScriptedPlatform::ScriptedPlatform;

  InputEvent nextInput() override {
    if (keysLeft() > 0) seen.push_back(video());
    return ScriptedPlatform::nextInput();
  }
  std::vector<std::string> listNames(const std::string& pattern, int attributeMask) override {
    std::vector<std::string> names = ScriptedPlatform::listNames(pattern, attributeMask);
    if (afterListing && pattern.find(listingToChange) != std::string::npos) {
      std::function<void()> change = std::move(afterListing);
      afterListing = nullptr;
      change();
    }
    return names;
  }

  // True when some screen a key was read on showed the text (UTF-8).
  bool Showed(const std::string& text) const {
    const std::string wanted = Utf8ToCp437(text);
    for (const VideoMemory& screen : seen) {
      for (int row = 1; row <= kScreenRows; ++row) {
        if (screen.rowText(row).find(wanted) != std::string::npos) return true;
      }
    }
    return false;
  }
  bool ShowsNow(const std::string& text) const {
    return screenDump().find(text) != std::string::npos;
  }

  std::vector<VideoMemory> seen;
  std::function<void()> afterListing;  // runs once, after a listing whose pattern holds...
  std::string listingToChange;         // ...this text ("" for any)
};

// Keys from the title screen: main-menu choice 2 and the first file of the list opened.
FaultPlatform& OpenFirstBank(FaultPlatform& platform) {
  platform.press(key::kEnter).type("2").press(key::kEnter).press(key::kEnter);
  return platform;
}
// Keys from the title screen: a new bank 3 of one channel typed in, then the utility menu.
FaultPlatform& TypeNewBank(FaultPlatform& platform) {
  platform.press(key::kEnter).type("1").press(key::kEnter);
  platform.type("NEW BANK").press(key::kEnter).type("3").press(key::kEnter);
  platform.type("2").press(key::kEnter).type("1").press(key::kPageDown);
  platform.type("1").press(key::kEnter).type("460.5").press(key::kPageDown).type("N");
  return platform;
}
// Utility-menu choice 1 and the name.
FaultPlatform& SaveAs(FaultPlatform& platform, const std::string& name) {
  platform.type("1").press(key::kEnter).type(name).press(key::kEnter);
  return platform;
}

// Every file of a directory tree with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& directory) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory, error)) {
    if (entry.is_regular_file(error)) files[entry.path().string()] = ReadBytes(entry.path());
  }
  return files;
}

class FaultInjection : public ::testing::Test {
 protected:
  void SetUp() override {
    home = directory.path();
    working = home + "/scanner";
    std::filesystem::create_directories(working);
  }

  // Runs the program to the end of the script: it must end as a script that runs out ends.
  void Run(FaultPlatform& platform) {
    const ProgramEnd end = RunProgram(platform);
    EXPECT_EQ(end.status, 0) << end.faultLine << "\n" << platform.screenDump();
    EXPECT_EQ(end.faultLine, "");
  }

  testing::TempDir directory;
  std::string home;
  std::string working;
};

// A tmpfs of its own at a directory, where root may mount one; unmounted at the end.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& at, const char* options) : at_(at) {
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
    if (!mounted_) why_ = std::string("mount: ") + std::strerror(errno);
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  bool RemountReadOnly() {
    if (::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0) return true;
    why_ = std::string("remount read-only: ") + std::strerror(errno);
    return false;
  }

 private:
  std::string at_;
  bool mounted_ = false;
  std::string why_;
};

// Writes until the file system is full.
void FillUp(const std::string& path) {
  std::ofstream filler(path, std::ios::binary);
  const std::string block(4096, 'x');
  for (int i = 0; i < 100000 && filler; ++i) filler.write(block.data(), block.size()) << std::flush;
}

TEST_F(FaultInjection, SavingOntoAFullFileSystemKeepsTheOldFile) {
  SmallFileSystem disk(working, "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs for a full disk (" << disk.why() << ")";
  WriteSampleBank(working, SampleBanks()[0]);  // POLICE.#3
  FillUp(working + "/FILLER");
  const auto before = Snapshot(working);

  FaultPlatform platform(home, working);
  TypeNewBank(platform);
  SaveAs(platform, "POLICE").type(" ");  // a different bank 3 over the old file
  Run(platform);

  EXPECT_TRUE(platform.Showed(kUnidentified)) << platform.screenDump();
  EXPECT_TRUE(platform.ShowsNow("UTILITY MENU")) << platform.screenDump();
  EXPECT_EQ(Snapshot(working), before) << "the old file stands, no temporary file is left";
  EXPECT_EQ(UnreadableBankFiles(working), std::vector<std::string>{});
}

struct InjectedSaveCase {
  const char* name;
  FaultPlatform& (*reachUtilityMenu)(FaultPlatform&);
  FaultNumber number;
  const char* message;
};
void PrintTo(const InjectedSaveCase& test, std::ostream* out) {
  *out << test.name << ": fault " << test.number;
}

class InjectedSaveFault : public FaultInjection,
                          public ::testing::WithParamInterface<InjectedSaveCase> {};

// Where no file system can be filled, the platform layer's own ENOSPC (and the other faults
// of a write) stand in; before and after the open dialog has run once.
TEST_P(InjectedSaveFault, ShowsTheMessageKeepsTheFileAndTheBankCanStillBeSaved) {
  WriteSampleBank(working, SampleBanks()[0]);
  const auto before = Snapshot(working);
  FaultPlatform platform(home, working);
  platform.writeFault = GetParam().number;
  GetParam().reachUtilityMenu(platform);
  SaveAs(platform, "POLICE").type(" ");  // fails
  SaveAs(platform, "OTHER");             // the bank is still there and saves elsewhere
  Run(platform);

  EXPECT_TRUE(platform.Showed(GetParam().message)) << platform.screenDump();
  EXPECT_TRUE(platform.ShowsNow("UTILITY MENU")) << platform.screenDump();
  std::map<std::string, std::string> after = Snapshot(working);
  ASSERT_EQ(after.erase(working + "/OTHER.#3"), 1u) << "the second save went through";
  EXPECT_EQ(after, before);
  EXPECT_EQ(UnreadableBankFiles(working), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, InjectedSaveFault,
    ::testing::Values(InjectedSaveCase{"NoSpaceAfterOpening", OpenFirstBank, 61, kUnidentified},
                      InjectedSaveCase{"NoSpaceForANewBank", TypeNewBank, 61, kUnidentified},
                      InjectedSaveCase{"ReadOnlyAfterOpening", OpenFirstBank, 70, kUnidentified},
                      InjectedSaveCase{"DiskNotReady", TypeNewBank, 71,
                                       "DISK ERROR:  DISK NOT READY Press any key.."},
                      InjectedSaveCase{"InputOutputError", OpenFirstBank, 57, kUnidentified}),
    [](const ::testing::TestParamInfo<InjectedSaveCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(FaultInjection, SavingIntoAReadOnlyDirectoryKeepsTheOldFile) {
  WriteSampleBank(working, SampleBanks()[0]);
  SmallFileSystem disk(working, "size=1m");
  if (::geteuid() == 0) {
    // Root writes through any mode bits; only a read-only mount stops it.
    if (!disk.mounted()) GTEST_SKIP() << "root, and no read-only mount (" << disk.why() << ")";
    WriteSampleBank(working, SampleBanks()[0]);
    if (!disk.RemountReadOnly()) GTEST_SKIP() << disk.why();
  } else {
    std::filesystem::permissions(
        working, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  const auto before = Snapshot(working);

  FaultPlatform platform(home, working);
  OpenFirstBank(platform);
  SaveAs(platform, "POLICE").type(" ");
  SaveAs(platform, "NEWNAME").type(" ");
  Run(platform);

  EXPECT_TRUE(platform.Showed(kUnidentified)) << platform.screenDump();
  EXPECT_TRUE(platform.ShowsNow("UTILITY MENU")) << platform.screenDump();
  EXPECT_EQ(Snapshot(working), before);
  EXPECT_EQ(CurrentBank().description, "CITY POLICE") << "the bank stays in memory";
}

TEST_F(FaultInjection, AFileThatVanishesBetweenTheListAndTheOpen) {
  WriteSampleBank(working, SampleBanks()[1]);  // BIG.#0, first in the list
  WriteSampleBank(working, SampleBanks()[0]);  // POLICE.#3
  FaultPlatform platform(home, working);
  platform.afterListing = [&] { std::filesystem::remove(working + "/BIG.#0"); };
  OpenFirstBank(platform).type(" ").press(key::kEnter);  // the message, then POLICE
  Run(platform);

  EXPECT_TRUE(platform.Showed(kUnidentified)) << platform.screenDump();
  EXPECT_TRUE(platform.ShowsNow("UTILITY MENU")) << platform.screenDump();
  EXPECT_EQ(CurrentBank().description, "CITY POLICE");
  EXPECT_EQ(ReadBytes(working + "/POLICE.#3"), BytesOf(SampleBanks()[0]));
}

TEST_F(FaultInjection, ADirectoryRemovedWhileItIsListed) {
  WriteSampleBank(working, SampleBanks()[0]);
  std::filesystem::create_directories(working + "/sub");
  WriteSampleBank(working + "/sub", SampleBanks()[3]);  // FIRE.#12
  FaultPlatform platform(home, working);
  platform.listingToChange = "SUB";
  platform.afterListing = [&] { std::filesystem::remove_all(working + "/sub"); };
  platform.press(key::kEnter).type("2").press(key::kEnter);
  platform.press(key::kEscape).type("SUB").press(key::kEnter);  // the path field: SUB\ listed
  platform.press(key::kEnter).type(" ");                        // FIRE.#12 picked: gone
  platform.press(key::kEnter);                                  // the dialog again: POLICE
  Run(platform);

  EXPECT_TRUE(platform.Showed("FIRE.#12")) << "the directory was listed";
  EXPECT_TRUE(platform.Showed(kPathNotFound)) << platform.screenDump();
  EXPECT_TRUE(platform.ShowsNow("UTILITY MENU")) << platform.screenDump();
  EXPECT_EQ(CurrentBank().description, "CITY POLICE");
  EXPECT_EQ(ReadBytes(working + "/POLICE.#3"), BytesOf(SampleBanks()[0]));
}

TEST_F(FaultInjection, TheCurrentDirectoryRemovedWhileItIsListed) {
  WriteSampleBank(working, SampleBanks()[0]);
  WriteSampleBank(home, SampleBanks()[2]);  // TINY.#15, in the home directory
  FaultPlatform platform(home, working);
  platform.afterListing = [&] { std::filesystem::remove_all(working); };
  OpenFirstBank(platform).type(" ");  // POLICE picked: its directory is gone
  platform.type(" ");                 // the dialog cannot list its directory: the path field
  platform.type("C:\\").press(key::kEnter).press(key::kEnter);
  Run(platform);

  EXPECT_TRUE(platform.Showed(kPathNotFound)) << platform.screenDump();
  EXPECT_TRUE(platform.ShowsNow("UTILITY MENU")) << platform.screenDump();
  EXPECT_EQ(CurrentBank().description, "ONE");
  EXPECT_EQ(ReadBytes(home + "/TINY.#15"), BytesOf(SampleBanks()[2]));
}

struct PrinterCase {
  const char* name;
  FaultPlatform& (*reachUtilityMenu)(FaultPlatform&);
  FaultNumber number;
};
void PrintTo(const PrinterCase& test, std::ostream* out) {
  *out << test.name << ": fault " << test.number;
}

class PrinterGoesAway : public FaultInjection, public ::testing::WithParamInterface<PrinterCase> {};

TEST_P(PrinterGoesAway, ShowsTheMessageAndThePrintingOptionsComeBack) {
  WriteSampleBank(working, SampleBanks()[0]);
  const auto before = Snapshot(working);
  FaultPlatform platform(home, working);
  platform.printerFault = GetParam().number;
  GetParam().reachUtilityMenu(platform);
  platform.type("5").press(key::kEnter).type("R").type(" ");  // the printer is gone
  platform.type("R");                                         // back: it prints now
  Run(platform);

  EXPECT_TRUE(platform.Showed(kPrinter)) << platform.screenDump();
  EXPECT_EQ(platform.printJobs.size(), 1u);
  EXPECT_TRUE(platform.ShowsNow("UTILITY MENU")) << platform.screenDump();
  EXPECT_EQ(Snapshot(working), before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PrinterGoesAway,
    ::testing::Values(PrinterCase{"DeviceFaultAfterOpening", OpenFirstBank, 25},
                      PrinterCase{"TimeOutAfterOpening", OpenFirstBank, 24},
                      PrinterCase{"DeviceFaultForANewBank", TypeNewBank, 25}),
    [](const ::testing::TestParamInfo<PrinterCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvaro::robustness
