// One key, from the moment the program takes it to the moment it has presented the screen
// and waits for the next, on the test platform. The keys that only bring a screen back to
// where the measured key can be pressed again are pressed with the timer stopped.
#include <benchmark/benchmark.h>
#include <ucontext.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "program_session.h"

namespace kelvaro::bench {
namespace {

bool ScreenShows(ScriptedPlatform& platform, const std::string& text) {
  return platform.screenDump().find(text) != std::string::npos;
}

// The bar moves down the five items of the main menu and from the last back to the first.
void BM_KeyMainMenuBarMove(benchmark::State& state) {
  ScratchDirectory directory;
  ProgramSession session(directory.path());
  session.press(key::kEnter);  // past the title screen
  if (!ScreenShows(session.platform(), "MAIN MENU")) {
    state.SkipWithError("the main menu did not show");
    return;
  }
  for (auto _ : state) session.press(key::kDown);
}
BENCHMARK(BM_KeyMainMenuBarMove);

// PgDn through the channel list of a full bank: every key shows a new page. At the last
// channel Home goes back to the top, unmeasured.
void BM_KeyChannelListPageDown(benchmark::State& state) {
  ScratchDirectory directory;
  WriteFullBankFile(directory.path());
  ProgramSession session(directory.path());
  session.press(key::kEnter);  // title screen
  session.type("2");           // main menu: modify an existing bank
  session.press(key::kEnter);
  session.press(key::kEnter);  // the open dialog's list: the one file
  session.type("2");           // utility menu: modify a channel
  session.press(key::kEnter);
  if (!ScreenShows(session.platform(), "DISPATCH TAC 0")) {
    state.SkipWithError("the channel list did not show");
    return;
  }
  // From the first line, 14 PgDn reach channel 105.
  constexpr int kPagesToTheEnd = 14;
  int pressed = 0;
  for (auto _ : state) {
    session.press(key::kPageDown);
    if (++pressed == kPagesToTheEnd) {
      state.PauseTiming();
      session.press(key::kHome);
      pressed = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_KeyChannelListPageDown);

// One character typed into the bank description field (27 columns, insert mode). Before the
// field is full the characters are taken back with Backspace, unmeasured.
void BM_KeyTextFieldCharacter(benchmark::State& state) {
  ScratchDirectory directory;
  ProgramSession session(directory.path());
  session.press(key::kEnter);  // title screen
  session.press(key::kEnter);  // main menu: create a new bank
  if (!ScreenShows(session.platform(), "ENTER THE BANK DESCRIPTION")) {
    state.SkipWithError("the bank description screen did not show");
    return;
  }
  constexpr int kTypedBeforeErasing = 20;
  int typed = 0;
  for (auto _ : state) {
    session.press('K');
    if (++typed == kTypedBeforeErasing) {
      state.PauseTiming();
      session.press(key::kBackspace, typed);
      typed = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_KeyTextFieldCharacter);

// What the harness adds to each key above: a switch to the program and one back.
ucontext_t gBenchmarkSide;
ucontext_t gProgramSide;

void PingPong() {
  for (;;) swapcontext(&gProgramSide, &gBenchmarkSide);
}

void BM_KeyHarnessSwitches(benchmark::State& state) {
  static std::vector<char> stack(64 * 1024);
  getcontext(&gProgramSide);
  gProgramSide.uc_stack.ss_sp = stack.data();
  gProgramSide.uc_stack.ss_size = stack.size();
  gProgramSide.uc_link = nullptr;
  makecontext(&gProgramSide, &PingPong, 0);
  for (auto _ : state) swapcontext(&gBenchmarkSide, &gProgramSide);
}
BENCHMARK(BM_KeyHarnessSwitches);

}  // namespace
}  // namespace kelvaro::bench
