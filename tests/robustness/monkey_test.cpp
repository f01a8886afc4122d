// The whole program driven by a seeded random stream of keys, in a directory of bank files,
// with the printer captured and the file system and printer failing now and then. No run may
// end in a kit fault, a crash, a hang or a bank file that no longer reads.
//
// Each session is one run of the program on a fresh key stream; its seed alone replays it:
//   KELVARO_MONKEY_REPLAY=<seed> kelvaro_tests --gtest_filter=MonkeyLongTest.Replay
// A long run: KELVARO_MONKEY_KEYS=<keys> KELVARO_MONKEY_SEED=<seed> with the filter
// MonkeyLongTest.LongRun (make monkey-long runs several of them side by side).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "bank/bank.h"
#include "platform/cp437.h"
#include "platform/scripted.h"
#include "robustness/robustness_support.h"
#include "support/temp_dir.h"

namespace kelvaro::robustness {
namespace {

// A screen the program held for this many platform calls without reading a key is hung.
constexpr long kIdleCallLimit = 5'000'000;
// Without a key read for this long the watchdog stops the process (a loop that never calls
// the platform at all).
constexpr auto kWatchdogLimit = std::chrono::seconds(120);

struct MonkeyHang {};

std::atomic<std::uint64_t> gKeysRead{0};

// The seed of the session in progress, for the watchdog's last words.
std::uint64_t gSessionSeed = 0;

std::uint64_t SplitMix(std::uint64_t value) {
  value += 0x9E3779B97F4A7C15ULL;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
  return value ^ (value >> 31);
}

// Which screens a session reached, told by a text each of them shows.
constexpr std::array<const char*, 17> kScreenMarks = {
    "MAIN MENU",
    "KELVARO (tm)",
    "< BANK DESCRIPTION INFORMATION >",
    "BANK NUMBER CANNOT EXCEED",
    "MAXIMUM NUMBER OF CHANNELS AVAILABLE",
    "YOU MUST ENTER ALL DATA",
    "that is not in this bank.",
    "LOCATION            DESCRIPTION",  // the channel list of changing, inserting, deleting
    " CHN \xb3"
    "FREQUENCY",  // the on-screen view
    "UTILITY MENU",
    "ENTER FILENAME TO SAVE DATABASE AS:",
    "---- SELECT THE FILE TO OPEN ----",
    "NO FILES FOUND IN THE SPECIFIED PATH",
    "PRINTING OPTIONS",
    "Number of channels per card:",
    "DISK ERROR:",
    "PRINTER NOT RESPONDING",
};

// The test platform in a sandbox: a save that would land outside the test's directory is
// refused as the file system refuses a write it does not permit, and the disks and the
// printer fail now and then.
class MonkeyPlatform : public ScriptedPlatform {
 public:
  MonkeyPlatform(const std::string& home, const std::string& workingDirectory, std::uint64_t seed)
      : ScriptedPlatform(home, workingDirectory),
        sandbox_(std::filesystem::weakly_canonical(home).string()),
        faults_(seed) {}

  InputEvent nextInput() override {
    InputEvent event = ScriptedPlatform::nextInput();
    idleCalls_ = 0;
    ++keysRead;
    gKeysRead.fetch_add(1, std::memory_order_relaxed);
    NoteScreen();
    return event;
  }
  void present() override {
    Idle();
    ScriptedPlatform::present();
  }
  void pause(int milliseconds) override {
    Idle();
    NoteScreen();  // messages stand only while the program pauses
    ScriptedPlatform::pause(milliseconds);
  }

  std::vector<std::string> listNames(const std::string& pattern, int attributeMask) override {
    MaybeFail(30, {71, 76, 57});
    return ScriptedPlatform::listNames(pattern, attributeMask);
  }
  std::string readFile(const std::string& dosPath) override {
    MaybeFail(12, {53, 57, 62, 70});
    return ScriptedPlatform::readFile(dosPath);
  }
  void writeFile(const std::string& dosPath, const std::string& bytes) override {
    const std::string host = drives().hostPath(dosPath);
    const std::string directory =
        std::filesystem::weakly_canonical(std::filesystem::path(host).parent_path()).string();
    if (directory != sandbox_ && directory.rfind(sandbox_ + "/", 0) != 0) {
      ++writesOutsideRefused;
      throw Fault(70, "outside the test's directory");
    }
    MaybeFail(8, {61, 70, 57, 71});
    ScriptedPlatform::writeFile(dosPath, bytes);
    ++saves;
  }
  void print(const std::string& stream) override {
    MaybeFail(4, {24, 25});
    ScriptedPlatform::print(stream);
    printJobs.clear();  // only that it came matters; a long run keeps no streams
    screensAtPrint.clear();
    ++prints;
  }

  std::uint64_t keysRead = 0;
  int saves = 0;
  int prints = 0;
  int injectedFaults = 0;
  int writesOutsideRefused = 0;
  // Keys read (and pauses) on each screen.
  std::array<std::uint64_t, kScreenMarks.size()> screensSeen{};

 private:
  void Idle() {
    if (++idleCalls_ > kIdleCallLimit) throw MonkeyHang{};
  }
  // One call in `oneIn` fails with one of the numbers.
  void MaybeFail(unsigned oneIn, std::initializer_list<FaultNumber> numbers) {
    if (faults_() % oneIn != 0) return;
    ++injectedFaults;
    throw Fault(*(numbers.begin() + faults_() % numbers.size()), "injected fault");
  }
  void NoteScreen() {
    const auto& cells = video().cells;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      screen_[i] = static_cast<char>(cells[i].character);
    }
    const std::string_view screen(screen_.data(), screen_.size());
    for (std::size_t mark = 0; mark < kScreenMarks.size(); ++mark) {
      if (screen.find(kScreenMarks[mark]) != std::string_view::npos) ++screensSeen[mark];
    }
  }

  std::string sandbox_;
  std::array<char, kScreenRows * kScreenColumns> screen_{};
  std::mt19937_64 faults_;
  long idleCalls_ = 0;
};

// The random keys, weighted toward the keys the screens act on; now and then a burst of
// text that gets a field past its checks (a number, a name, a path).
class KeyStream {
 public:
  explicit KeyStream(std::uint64_t seed) : random_(seed) {}

  std::vector<InputEvent> Take(std::size_t count) {
    std::vector<InputEvent> events;
    events.reserve(count + 16);
    while (events.size() < count) Append(events);
    events.resize(count);
    return events;
  }

 private:
  struct Weighted {
    int weight;
    KeyCode code;  // a key, or a group of keys (the negative codes below)
  };
  static constexpr KeyCode kDigit = -1, kUpper = -2, kLower = -3, kPunctuation = -4, kAnyByte = -5,
                           kMouse = -6, kBurst = -7;

  static constexpr std::array<Weighted, 29> kTable = {{
      {120, kDigit},      {40, kUpper},
      {12, kLower},       {10, 'Y'},
      {10, 'N'},          {6, 'C'},
      {6, 'R'},           {60, key::kEnter},
      {22, key::kEscape}, {40, key::kPageDown},
      {12, key::kF1},     {12, key::kF10},
      {8, key::kUp},      {10, key::kDown},
      {6, key::kLeft},    {6, key::kRight},
      {12, key::kTab},    {3, key::kShiftTab},
      {12, ' '},          {12, key::kBackspace},
      {3, key::kHome},    {3, key::kEnd},
      {3, key::kPageUp},  {2, key::kInsert},
      {3, key::kDelete},  {8, kPunctuation},
      {3, kAnyByte},      {2, kMouse},
      {24, kBurst},
  }};
  static constexpr std::array<KeyCode, 5> kRareKeys = {key::kCtrlHome, key::kCtrlEnd, key::kF2,
                                                       key::kF5, key::kF9};

  unsigned Below(unsigned limit) { return static_cast<unsigned>(random_() % limit); }

  void Text(std::vector<InputEvent>& events, const std::string& text) {
    for (char c : text) events.push_back(InputEvent::Key(static_cast<unsigned char>(c)));
  }

  void Append(std::vector<InputEvent>& events) {
    static const int total = [] {
      int sum = 0;
      for (const Weighted& entry : kTable) sum += entry.weight;
      return sum;
    }();
    int pick = static_cast<int>(Below(static_cast<unsigned>(total)));
    KeyCode code = 0;
    for (const Weighted& entry : kTable) {
      if (pick < entry.weight) {
        code = entry.code;
        break;
      }
      pick -= entry.weight;
    }
    switch (code) {
      case kDigit:
        events.push_back(InputEvent::Key('0' + static_cast<int>(Below(10))));
        return;
      case kUpper:
        events.push_back(InputEvent::Key('A' + static_cast<int>(Below(26))));
        return;
      case kLower:
        events.push_back(InputEvent::Key('a' + static_cast<int>(Below(26))));
        return;
      case kPunctuation: {
        static constexpr char kMarks[] = ".-:\\/*?_\"',;+=<>|#@!";
        events.push_back(InputEvent::Key(kMarks[Below(sizeof kMarks - 1)]));
        return;
      }
      case kAnyByte:
        events.push_back(InputEvent::Key(1 + static_cast<int>(Below(255))));
        return;
      case kMouse: {
        InputEvent event;
        event.kind = InputEvent::Kind::Mouse;
        event.leftButton = Below(3) == 0;
        event.rightButton = !event.leftButton && Below(3) == 0;
        event.motionX = static_cast<int>(Below(33)) - 16;
        event.motionY = static_cast<int>(Below(65)) - 32;
        events.push_back(event);
        return;
      }
      case kBurst:
        Burst(events);
        return;
      default:
        if (Below(40) == 0) {
          events.push_back(InputEvent::Key(kRareKeys[Below(kRareKeys.size())]));
        } else {
          events.push_back(InputEvent::Key(code));
        }
        return;
    }
  }

  void Burst(std::vector<InputEvent>& events) {
    switch (Below(12)) {
      case 0:
      case 1:  // a small number: a bank number, a channel count, a channel
        Text(events, std::to_string(Below(Below(4) == 0 ? 200 : 20)));
        return;
      case 2:  // a first channel
        Text(events, std::to_string(Below(3) == 0 ? 100 * Below(10) : 1 + Below(999)));
        return;
      case 3:
      case 4: {  // a frequency
        std::string text = std::to_string(25 + Below(1300)) + "." + std::to_string(Below(10000));
        Text(events, text);
        return;
      }
      case 5: {  // the name of something already there: a bank, a pipe, a directory, a link
        static constexpr const char* kNames[] = {"POLICE", "BIG", "TINY", "FIRE",
                                                 "PIPE",   "DIR", "GONE", "BROKEN"};
        Text(events, kNames[Below(sizeof kNames / sizeof kNames[0])]);
        return;
      }
      case 6: {  // a word: a description, a file name
        const unsigned length = 1 + Below(12);
        std::string word;
        for (unsigned i = 0; i < length; ++i) word += static_cast<char>('A' + Below(26));
        Text(events, word);
        return;
      }
      case 7: {  // a path for the open dialog
        static constexpr const char* kPaths[] = {"SUB\\",
                                                 "C:\\",
                                                 "..\\",
                                                 "NOSUCH\\",
                                                 "C:\\SCANNER\\SUB",
                                                 "Q:\\",
                                                 "C:\\NOSUCH\\X",
                                                 "SCANNER",
                                                 ".\\",
                                                 "EMPTY",
                                                 "Z:\\",
                                                 "..\\EMPTY",
                                                 "C:\\SCANNER\\EMPTY\\",
                                                 "MANY"};
        Text(events, kPaths[Below(sizeof kPaths / sizeof kPaths[0])]);
        return;
      }
      case 8:  // a new bank from the main menu, as far as the random keys after it take it
        events.push_back(InputEvent::Key(key::kEscape));
        Text(events, "1");
        events.push_back(InputEvent::Key(key::kEnter));
        return;
      case 9:  // a whole header typed in
        Text(events, "BANK" + std::to_string(Below(100)));
        events.push_back(InputEvent::Key(key::kEnter));
        Text(events, std::to_string(Below(17)));
        events.push_back(InputEvent::Key(key::kEnter));
        Text(events, std::to_string(Below(4) == 0 ? Below(120) : 1 + Below(30)));
        events.push_back(InputEvent::Key(key::kEnter));
        Text(events, std::to_string(Below(3) == 0 ? 100 * Below(10) : 1 + Below(300)));
        events.push_back(InputEvent::Key(key::kPageDown));
        return;
      case 10:  // a channel typed in
        Text(events, std::to_string(Below(40)));
        events.push_back(InputEvent::Key(key::kEnter));
        Text(events, std::to_string(100 + Below(900)) + "." + std::to_string(Below(1000)));
        events.push_back(InputEvent::Key(key::kPageDown));
        return;
      default:  // a long run of one key: held down, or pasted
        events.insert(events.end(), 5 + Below(60),
                      InputEvent::Key(Below(2) == 0 ? key::kDown : 'A' + Below(26)));
        return;
    }
  }

  std::mt19937_64 random_;
};

// A home with a bank file, the working directory below it with the sample banks, a refused
// file, a directory with one more bank and one with none, and more. Some sessions start in
// the directory without banks, or in one whose path is too long for the path line.
enum class Start { Banks, NoBanks, LongPath };

class Sandbox {
 public:
  explicit Sandbox(Start start = Start::Banks) {
    home_ = directory_.path();
    working_ = home_ + "/scanner";
    const std::string deep = working_ + "/deep1234/deep5678/deeper12/deepest1";
    start_ = start == Start::NoBanks    ? working_ + "/empty"
             : start == Start::LongPath ? deep
                                        : working_;
    std::filesystem::create_directories(working_ + "/sub");
    std::filesystem::create_directories(working_ + "/empty");
    std::filesystem::create_directories(working_ + "/many");
    std::filesystem::create_directories(deep);
    // The banks' bytes are made once: every session starts from the same files.
    static const std::vector<std::pair<std::string, std::string>> kBanks = [] {
      std::vector<std::pair<std::string, std::string>> banks;
      for (const SampleBank& bank : SampleBanks()) banks.emplace_back(bank.fileName, BytesOf(bank));
      return banks;
    }();
    for (const auto& [name, bytes] : kBanks) WriteBytes(working_ + "/" + name, bytes);
    WriteBytes(home_ + "/" + kBanks[2].first, kBanks[2].second);
    WriteBytes(working_ + "/sub/" + kBanks[0].first, kBanks[0].second);
    WriteBytes(deep + "/" + kBanks[3].first, kBanks[3].second);
    // A long list, a path too long for the path line, and entries with a bank file's name
    // that are no bank files: a directory, a pipe, a link to nothing.
    for (std::size_t i = 0; i < 40; ++i) {
      const auto& [name, bytes] = kBanks[i % kBanks.size()];
      WriteBytes(working_ + "/many/M" + std::to_string(i) + name.substr(name.find('.')), bytes);
    }
    std::filesystem::create_directories(working_ + "/DIR.#3");
    ::mkfifo((working_ + "/PIPE.#3").c_str(), 0644);
    std::filesystem::create_symlink(working_ + "/nothing-here", working_ + "/GONE.#3");
    refused_["BROKEN.#4"] = "4,\"CUT SHORT\"\r\n3,1\r\n1\r\n154.1";
    refused_["HUGE.#7"] = "7,\"TOO MANY\"\r\n500,1\r\n\x1a";
    for (const auto& [name, bytes] : refused_) WriteBytes(working_ + "/" + name, bytes);
  }

  const std::string& home() const { return home_; }
  const std::string& working() const { return working_; }
  const std::string& start() const { return start_; }

  std::vector<std::string> Problems() const {
    std::vector<std::string> problems;
    for (const std::string& directory :
         {home_, working_, working_ + "/sub", working_ + "/empty", working_ + "/many",
          working_ + "/deep1234/deep5678/deeper12/deepest1"}) {
      for (std::string& problem : UnreadableBankFiles(directory, refused_)) {
        problems.push_back(std::move(problem));
      }
    }
    return problems;
  }

 private:
  testing::TempDir directory_;
  std::string home_;
  std::string working_;
  std::string start_;
  std::map<std::string, std::string> refused_;
};

// Only the current bank's row may hold anything: every other row stays empty.
std::vector<std::string> BankTableProblems() {
  std::vector<std::string> problems;
  const ChannelRecord empty;
  for (int bank = 0; bank < kBankCount; ++bank) {
    if (bank == CurrentBank().bankNumber) continue;
    for (int slot = 0; slot < kSlotCount; ++slot) {
      if (!(Banks().rows[static_cast<std::size_t>(bank)][static_cast<std::size_t>(slot)] ==
            empty)) {
        problems.push_back("row " + std::to_string(bank) + " slot " + std::to_string(slot) +
                           " holds data while bank " + std::to_string(CurrentBank().bankNumber) +
                           " is current");
        return problems;
      }
    }
  }
  return problems;
}

struct Totals {
  std::uint64_t sessions = 0;
  std::uint64_t keys = 0;
  std::uint64_t saves = 0;
  std::uint64_t prints = 0;
  std::uint64_t injectedFaults = 0;
  std::uint64_t exits = 0;
  std::map<std::string, std::uint64_t> screens;
};

// The keys of a session: a few hundred to a few thousand, so a failing one replays quickly.
std::size_t SessionLength(std::uint64_t seed) {
  return 200 + SplitMix(seed ^ 0x5A5A) % 4800;
}

// One run of the program on the session's keys in a fresh sandbox, so the seed alone replays
// it; false (with the failure reported) when it ended badly.
bool RunSession(std::uint64_t seed, Totals& totals) {
  gSessionSeed = seed;
  Sandbox sandbox(static_cast<Start>(SplitMix(seed ^ 0xE3) % 4 % 3));
  KeyStream stream(seed);
  const std::vector<InputEvent> keys = stream.Take(SessionLength(seed));
  MonkeyPlatform platform(sandbox.home(), sandbox.start(), SplitMix(seed));
  for (const InputEvent& event : keys) {
    if (event.kind == InputEvent::Kind::Mouse) {
      platform.mouse(event);
    } else {
      platform.press(event.key);
    }
  }

  std::vector<std::string> problems;
  try {
    // A user who chose the exit starts the program again on the keys that are left.
    do {
      const ProgramEnd end = RunProgram(platform);
      if (end.status != 0 || !end.faultLine.empty()) {
        problems.push_back("the run ended with status " + std::to_string(end.status) + ": " +
                           end.faultLine);
        break;
      }
      if (!end.shellMessage.empty()) ++totals.exits;
    } while (platform.keysLeft() > 0);
  } catch (const MonkeyHang&) {
    problems.push_back("hang: the program stopped reading keys");
  } catch (const std::exception& error) {
    problems.push_back(std::string("an exception left the program: ") + error.what());
  }
  for (std::string& problem : sandbox.Problems()) problems.push_back(std::move(problem));
  if (problems.empty()) {
    for (std::string& problem : BankTableProblems()) problems.push_back(std::move(problem));
  }

  ++totals.sessions;
  totals.keys += platform.keysRead;
  totals.saves += static_cast<std::uint64_t>(platform.saves);
  totals.prints += static_cast<std::uint64_t>(platform.prints);
  totals.injectedFaults += static_cast<std::uint64_t>(platform.injectedFaults);
  for (std::size_t mark = 0; mark < kScreenMarks.size(); ++mark) {
    totals.screens[kScreenMarks[mark]] += platform.screensSeen[mark];
  }

  if (problems.empty()) return true;
  const std::size_t used =
      std::min<std::size_t>(static_cast<std::size_t>(platform.keysRead), keys.size());
  std::string report =
      "monkey session failed; replay with KELVARO_MONKEY_REPLAY=" + std::to_string(seed) + "\n";
  for (const std::string& problem : problems) report += "  " + problem + "\n";
  report += "  keys read: " + std::to_string(used) + " of " + std::to_string(keys.size()) + "\n";
  report += "  keys: " +
            KeyNames(std::vector<InputEvent>(keys.begin(),
                                             keys.begin() + static_cast<std::ptrdiff_t>(used))) +
            "\n";
  report += "  screen at the end:\n" + platform.screenDump();
  std::fprintf(stderr, "%s", report.c_str());
  ADD_FAILURE() << "monkey session " << seed << " failed: " << problems.front();
  return false;
}

// Stops the process when no key has been read for a long time: the seed is the last word.
class Watchdog {
 public:
  Watchdog() : thread_([this] { Watch(); }) {}
  ~Watchdog() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Watch() {
    std::uint64_t seen = gKeysRead.load();
    auto since = std::chrono::steady_clock::now();
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::uint64_t now = gKeysRead.load();
      if (now != seen) {
        seen = now;
        since = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - since > kWatchdogLimit) {
        std::fprintf(stderr,
                     "monkey session hung (no key read for %lld s); replay with "
                     "KELVARO_MONKEY_REPLAY=%llu\n",
                     static_cast<long long>(kWatchdogLimit.count()),
                     static_cast<unsigned long long>(gSessionSeed));
        std::fflush(stderr);
        std::abort();
      }
    }
  }

  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Sessions from a base seed until the keys are spent; stops at the first failure.
Totals RunMonkey(std::uint64_t baseSeed, std::uint64_t keyBudget) {
  Watchdog watchdog;
  Totals totals;
  for (std::uint64_t index = 0; totals.keys < keyBudget; ++index) {
    if (!RunSession(SplitMix(baseSeed * 1000003 + index), totals)) break;
  }
  return totals;
}

std::string Summary(const Totals& totals) {
  std::string text = std::to_string(totals.keys) + " keys in " + std::to_string(totals.sessions) +
                     " sessions, " + std::to_string(totals.saves) + " saves, " +
                     std::to_string(totals.prints) + " printing runs, " +
                     std::to_string(totals.injectedFaults) + " injected faults, " +
                     std::to_string(totals.exits) + " exits\n";
  for (const auto& [screen, keys] : totals.screens) {
    text += "  " + std::to_string(keys) + " keys read on \"" + Cp437ToUtf8(screen) + "\"\n";
  }
  return text;
}

std::uint64_t EnvironmentNumber(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

// The short run of every test: several seeds, each a test of its own so they run side by
// side, about 200,000 keys in all.
class MonkeyTest : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(MonkeyTest, RandomKeysNeverFaultCrashHangOrSpoilAFile) {
  constexpr std::uint64_t kKeysPerSeed = 25'000;
  Totals totals = RunMonkey(GetParam(), kKeysPerSeed);
  std::printf("seed %llu: %s", static_cast<unsigned long long>(GetParam()),
              Summary(totals).c_str());
  EXPECT_GE(totals.keys, kKeysPerSeed);
  // The keys get somewhere: a bank is typed in and the menus beyond the main menu are used.
  EXPECT_GT(totals.screens["MAXIMUM NUMBER OF CHANNELS AVAILABLE"], 0u) << Summary(totals);
  EXPECT_GT(totals.screens["---- SELECT THE FILE TO OPEN ----"], 0u) << Summary(totals);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

// Across the seeds the deep screens are all reached: saving, printing, the fault messages.
TEST(MonkeyCoverageTest, TheKeysReachEveryScreen) {
  Totals totals = RunMonkey(20240601, 60'000);
  std::printf("%s", Summary(totals).c_str());
  for (const char* mark : kScreenMarks) {
    EXPECT_GT(totals.screens[mark], 0u) << "no session reached \"" << mark << "\"\n"
                                        << Summary(totals);
  }
  EXPECT_GT(totals.saves, 0u) << Summary(totals);
  EXPECT_GT(totals.prints, 0u) << Summary(totals);
}

TEST(MonkeyLongTest, LongRun) {
  const std::uint64_t keys = EnvironmentNumber("KELVARO_MONKEY_KEYS", 0);
  if (keys == 0) GTEST_SKIP() << "set KELVARO_MONKEY_KEYS (make monkey-long)";
  const std::uint64_t seed = EnvironmentNumber("KELVARO_MONKEY_SEED", 1);
  const auto start = std::chrono::steady_clock::now();
  Totals totals = RunMonkey(seed, keys);
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
          .count();
  std::printf("monkey base seed %llu, %lld s: %s", static_cast<unsigned long long>(seed),
              static_cast<long long>(seconds), Summary(totals).c_str());
}

TEST(MonkeyLongTest, Replay) {
  const std::uint64_t seed = EnvironmentNumber("KELVARO_MONKEY_REPLAY", 0);
  if (seed == 0) GTEST_SKIP() << "set KELVARO_MONKEY_REPLAY to a failing session's seed";
  Totals totals;
  EXPECT_TRUE(RunSession(seed, totals));
  std::printf("%s", Summary(totals).c_str());
}

}  // namespace
}  // namespace kelvaro::robustness
