#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/introduction.h"
#include "app/program.h"
#include "bank/bank.h"
#include "kit/state.h"
#include "platform/scripted.h"
#include "support/temp_dir.h"

namespace kelvaro {
namespace {

class ShellTest : public ::testing::Test {
 protected:
  ProgramEnd Run() { return RunProgram(platform); }
  std::string Screen() const { return platform.screenDump(); }
  std::string Text(int row, int column, int length) const {
    return platform.video().rowText(row).substr(column - 1, length);
  }
  const Cell& At(int row, int column) const { return platform.video().at(row, column); }

  testing::TempDir directory;
  ScriptedPlatform platform{directory.path()};
};

TEST_F(ShellTest, TitleScreenShowsTheCardTheScannerAndThePrompt) {
  const ProgramEnd end = Run();  // no keys: the run ends while the title waits
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(Text(5, 16, 13), "K E L V A R O") << Screen();
  EXPECT_EQ(At(5, 16).attribute, 113);
  EXPECT_EQ(Text(9, 17, 11), "Version 1.0");
  EXPECT_EQ(At(9, 17).attribute, 121);
  EXPECT_EQ(Text(8, 61, 8), "154.1350");
  EXPECT_EQ(Text(21, 11, 24), "Press RETURN to continue");
  EXPECT_EQ(At(1, 1).character, 176);  // the shaded field
  EXPECT_EQ(At(1, 1).attribute, 1);
  EXPECT_EQ(At(19, 8).attribute, 0);  // the card's shadow is black
}

TEST_F(ShellTest, AnyKeyLeadsToTheMainMenuOnTheBackground) {
  platform.type("x");
  Run();
  EXPECT_EQ(Text(11, 37, 9), "MAIN MENU") << Screen();
  EXPECT_EQ(Text(13, 23, 31), "(1) - CREATE A NEW BANK LISTING") << Screen();
  EXPECT_EQ(Text(17, 23, 10), "(5) - EXIT");
  EXPECT_EQ(At(13, 22).character, 175);  // the "»" of the single-choice menu
  EXPECT_EQ(At(13, 23).attribute, 23);   // the bar
  EXPECT_EQ(At(14, 24).attribute, 116);  // a hot-key digit on an item line
  EXPECT_EQ(Text(3, 36, 7), "KELVARO");  // the background's top band
  EXPECT_EQ(At(3, 36).attribute, 14);
  EXPECT_EQ(At(8, 2).character, 176);
  EXPECT_EQ(At(8, 2).attribute, 30);
  EXPECT_EQ(At(24, 2).character, 219);
  EXPECT_EQ(At(24, 2).attribute, 1);
}

TEST_F(ShellTest, EscapeRedrawsTheMenuAndTheProgramKeepsRunning) {
  platform.press(key::kEnter).press(key::kEscape).press(key::kEscape).press(key::kDown);
  const ProgramEnd end = Run();
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.shellMessage, "");
  EXPECT_EQ(At(14, 23).attribute, 23) << Screen();  // the bar on item 2 of a fresh menu
}

TEST_F(ShellTest, ChoiceFiveEndsAtOnceWithTheClosingMessage) {
  platform.press(key::kEnter).type("5").press(key::kEnter).type("more keys are never read");
  const ProgramEnd end = Run();
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.shellMessage, "Thank you for using KELVARO\n");
  EXPECT_EQ(Text(1, 1, 27), "Thank you for using KELVARO");
  EXPECT_GT(platform.keysLeft(), 0u);
}

TEST_F(ShellTest, HotKeysLookForwardOnly) {
  // "3" from item 1 moves to item 3; Enter there sets the print-only flag.
  platform.press(key::kEnter).type("3").press(key::kEnter);
  Run();
  EXPECT_TRUE(Flags().printOnly);
}

TEST_F(ShellTest, IntroductionClosesOnEscEnterAndSpace) {
  for (KeyCode closing : {key::kEscape, key::kEnter, KeyCode{' '}}) {
    ScriptedPlatform run(directory.path());
    run.press(key::kEnter).type("4").press(key::kEnter).press(closing).press(key::kDown);
    RunProgram(run);
    EXPECT_EQ(run.video().rowText(11).substr(36, 9), "MAIN MENU") << run.screenDump();
    EXPECT_EQ(run.video().at(14, 23).attribute, 23) << run.screenDump();  // bar on item 2
  }
}

TEST_F(ShellTest, IntroductionPagesToItsEndWithoutWrapping) {
  platform.press(key::kEnter).type("4").press(key::kEnter);
  Run();
  EXPECT_EQ(Text(10, 11, 37), std::string(25, ' ') + "KELVARO (tm)") << Screen();
  EXPECT_EQ(At(10, 11).attribute, 0x70);  // the bar, inverse of light grey on black

  ScriptedPlatform paged(directory.path());
  paged.press(key::kEnter).type("4").press(key::kEnter).press(key::kEnd).press(key::kDown);
  RunProgram(paged);
  // The last line, two blanks, is on the bar at the bottom of the page; Down does not wrap.
  EXPECT_EQ(paged.video().at(18, 11).attribute, 0x70) << paged.screenDump();
  EXPECT_EQ(paged.video().rowText(18).substr(10, 3), "   ");
  EXPECT_EQ(paged.video().rowText(17).substr(10, 34), "   of BANKS possible are infinite.");
}

TEST(IntroductionText, MeetsItsLineRules) {
  const auto& text = IntroductionText();
  EXPECT_EQ(text[0], std::string(24, ' ') + "KELVARO (tm)");
  EXPECT_EQ(text[1], "");
  EXPECT_EQ(text[2], "");
  EXPECT_EQ(text[3], std::string(4, ' ') + std::string(49, '-') + "  ");
  EXPECT_EQ(text[4], " ");
  EXPECT_EQ(text[53], "  ");
  for (std::size_t i = 5; i < text.size(); ++i) {
    EXPECT_LE(text[i].size(), 56u) << i;
    EXPECT_TRUE(text[i] == " " || text[i].substr(0, 2) == "  ") << i;
    EXPECT_EQ(text[i].find('@'), std::string::npos) << i;
  }
  // The blocks, each closed by a spacer of one blank.
  const int spacers[] = {13, 18, 21, 27, 40, 45};
  for (int line : spacers) EXPECT_EQ(text[line], " ") << line;
  EXPECT_EQ(text[17], "  CHANNEL NUMBER and a BANK NUMBER.");
  EXPECT_EQ(text[22].substr(0, 50), "  CHANNEL NUMBER:  Every frequency in your scanner");
  EXPECT_EQ(text[28].substr(0, 49), "  BANK NUMBER:  In most scanners the user is able");
  EXPECT_EQ(text[43], "  to 15 BANKS, with each bank containing up to 100");
  EXPECT_EQ(text[52], "  of BANKS possible are infinite.");
}

}  // namespace
}  // namespace kelvaro
