// The introduction on the real program: main menu choice 4, paging through the 54 lines and
// every way of closing it.
#include <gtest/gtest.h>

#include <string>

#include "e2e/flows_support.h"

namespace kelvaro::e2e::flows {
namespace {

// Window 5 of the introduction: frame rows 9 to 19, columns 10 to 70; nine text lines on rows
// 10 to 18, the mark column 11, the line's text from column 12, the marker in column 70.
constexpr int kFirstLineRow = 10;
constexpr int kLastLineRow = 18;
constexpr int kMarkColumn = 11;
constexpr int kTextColumn = 12;
constexpr int kInteriorWidth = 59;
constexpr int kMarkerColumn = 70;
constexpr int kFrameAttribute = 14;
constexpr int kTextAttribute = 7;
constexpr int kBarAttribute = 112;  // the text attribute inverted

const std::string kHeading = std::string(24, ' ') + "KELVARO (tm)";
const std::string kRule = std::string(4, ' ') + std::string(49, '-') + "  ";
const std::string kModelLastLine = "  CHANNEL NUMBER and a BANK NUMBER.";
const std::string kCapacityThirdLine = "  to 15 BANKS, with each bank containing up to 100";
const std::string kLastTextLine = "  of BANKS possible are infinite.";

// A whole text line as shown: the mark column, the text, blanks to the frame.
std::string Line(const std::string& text) {
  return Padded(" " + text, kInteriorWidth);
}

class IntroductionFlow : public ::testing::Test {
 protected:
  void openIntroduction() {
    ReachMainMenu(session_);
    session_.sendKeys("4\r");
    ASSERT_TRUE(Shows(session_, "KELVARO (tm)"));
  }
  ::testing::AssertionResult barOn(int row) {
    for (int r = kFirstLineRow; r <= kLastLineRow; ++r) {
      auto colours = AttributeIsAt(session_, r, kMarkColumn, kInteriorWidth,
                                   r == row ? kBarAttribute : kTextAttribute);
      if (!colours) return colours << " (the bar belongs on row " << row << ")";
    }
    return ::testing::AssertionSuccess();
  }

  TerminalSession session_;
};

TEST_F(IntroductionFlow, OpensOnTheHeadingInItsWindow) {
  ASSERT_NO_FATAL_FAILURE(openIntroduction());
  EXPECT_TRUE(ShownAt(session_, 9, 10, "┌─", kFrameAttribute));
  EXPECT_TRUE(ShownAt(session_, 19, 69, "─┘", kFrameAttribute));
  EXPECT_TRUE(TextIsAt(session_, kFirstLineRow, kMarkColumn, Line(kHeading)));
  EXPECT_TRUE(TextIsAt(session_, 11, kMarkColumn, Line("")));
  EXPECT_TRUE(TextIsAt(session_, 12, kMarkColumn, Line("")));
  EXPECT_TRUE(TextIsAt(session_, 13, kMarkColumn, Line(kRule)));
  EXPECT_TRUE(TextIsAt(session_, 14, kMarkColumn, Line(" ")));
  EXPECT_TRUE(TextIsAt(session_, 15, kTextColumn, "  ")) << "the body is indented by two";
  EXPECT_TRUE(barOn(kFirstLineRow));
  // The position marker on the first line: an arrow down in the frame's attribute.
  EXPECT_TRUE(ShownAt(session_, kFirstLineRow, kMarkerColumn, "↓", kFrameAttribute));
  EXPECT_FALSE(session_.cursor().visible);
}

TEST_F(IntroductionFlow, PagesWithPageKeysHomeAndEnd) {
  ASSERT_NO_FATAL_FAILURE(openIntroduction());

  // PgDn from the first line goes to line 18, the last line of the next page (lines 10-18).
  session_.sendKeys(kPgDn);
  ASSERT_TRUE(session_.waitForTextGone("KELVARO (tm)")) << session_.screenDump();
  session_.settle();
  EXPECT_TRUE(TextIsAt(session_, kLastLineRow, kMarkColumn, Line(kModelLastLine)));
  EXPECT_TRUE(barOn(kLastLineRow));
  EXPECT_TRUE(ShownAt(session_, 13, kMarkerColumn, "↕", kFrameAttribute));
  EXPECT_TRUE(ShownAt(session_, kFirstLineRow, kMarkerColumn, "│", kFrameAttribute));

  // End: lines 46 to 54, the bar on the two-blank end line.
  session_.sendKeys(kEnd);
  ASSERT_TRUE(session_.waitForText(kLastTextLine)) << session_.screenDump();
  session_.settle();
  EXPECT_TRUE(TextIsAt(session_, kFirstLineRow, kMarkColumn, Line(" ")));
  EXPECT_TRUE(TextIsAt(session_, 17, kMarkColumn, Line(kLastTextLine)));
  EXPECT_TRUE(TextIsAt(session_, kLastLineRow, kMarkColumn, Line("  ")));
  EXPECT_TRUE(barOn(kLastLineRow));
  EXPECT_TRUE(ShownAt(session_, kLastLineRow, kMarkerColumn, "↑", kFrameAttribute));

  // Down on the last line does not wrap to the first: the text is longer than a page.
  session_.sendKeys(kDown);
  session_.settle();
  EXPECT_TRUE(TextIsAt(session_, 17, kMarkColumn, Line(kLastTextLine)));
  EXPECT_TRUE(barOn(kLastLineRow));
  EXPECT_FALSE(session_.find("KELVARO (tm)"));

  // PgUp from the last line of the page: the page that starts 17 lines up (lines 37-45).
  session_.sendKeys(kPgUp);
  ASSERT_TRUE(session_.waitForText(kCapacityThirdLine)) << session_.screenDump();
  session_.settle();
  EXPECT_TRUE(TextIsAt(session_, 17, kMarkColumn, Line(kCapacityThirdLine)));
  EXPECT_TRUE(barOn(kFirstLineRow));

  // Home: back on the heading.
  session_.sendKeys(kHome);
  ASSERT_TRUE(session_.waitForText("KELVARO (tm)")) << session_.screenDump();
  session_.settle();
  EXPECT_TRUE(TextIsAt(session_, kFirstLineRow, kMarkColumn, Line(kHeading)));
  EXPECT_TRUE(barOn(kFirstLineRow));
  EXPECT_TRUE(ShownAt(session_, kFirstLineRow, kMarkerColumn, "↓", kFrameAttribute));

  // PgUp on the first line does nothing.
  session_.sendKeys(kPgUp);
  session_.settle();
  EXPECT_TRUE(TextIsAt(session_, kFirstLineRow, kMarkColumn, Line(kHeading)));
  EXPECT_TRUE(barOn(kFirstLineRow));
}

struct CloseKey {
  const char* name;
  const char* bytes;
};

void PrintTo(const CloseKey& key, std::ostream* out) {
  *out << key.name;
}

class IntroductionCloseFlow : public IntroductionFlow,
                              public ::testing::WithParamInterface<CloseKey> {};

TEST_P(IntroductionCloseFlow, ClosesAndTheMainMenuReturns) {
  ASSERT_NO_FATAL_FAILURE(openIntroduction());
  session_.sendKeys(kPgDn);  // away from the first line: closing works from anywhere
  ASSERT_TRUE(session_.waitForTextGone("KELVARO (tm)")) << session_.screenDump();
  session_.settle();
  session_.sendKeys(GetParam().bytes);
  ASSERT_TRUE(session_.waitForTextGone(kModelLastLine)) << session_.screenDump();
  ASSERT_TRUE(Shows(session_, "MAIN MENU"));
  for (const char* item : {"(1) - CREATE A NEW BANK LISTING", "(4) - INTRODUCTION", "(5) - EXIT"}) {
    EXPECT_TRUE(session_.find(item)) << item << "\n" << session_.screenDump();
  }
  // The menu is opened anew, on its first item.
  auto first = session_.find("(1) - CREATE A NEW BANK LISTING");
  ASSERT_TRUE(first);
  EXPECT_TRUE(AttributeIsAt(session_, first->row, first->column + 6, 10, 23));
  EXPECT_TRUE(TextIsAt(session_, first->row, first->column - 1, "»"));
  // And it works: 5 ends the program.
  session_.sendKeys("5\r");
  EXPECT_EQ(session_.waitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryCloseKey, IntroductionCloseFlow,
                         ::testing::Values(CloseKey{"Esc", "\033"}, CloseKey{"Enter", "\r"},
                                           CloseKey{"Space", " "}),
                         [](const ::testing::TestParamInfo<CloseKey>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kelvaro::e2e::flows
