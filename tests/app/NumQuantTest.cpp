// The quantile set dialog's logic: the count box, the level cells with their
// colours, the check on "OK" and the header line it builds.
#include <gtest/gtest.h>

#include <vector>

#include "app/NumQuant.h"
#include "case/Globals.h"
#include "files/RFiles.h"

namespace orvane {
namespace {

// Sets the count and the first levels as a user would: through the combo box
// and the cells.
TQuantilesForm FormWith(const std::vector<int>& levels) {
  TQuantilesForm form;
  // The count goes first because a cell beyond it takes no text: with the starting count of 3, the
  // fourth level of a longer set would be dropped. The set must hold 3 to 25 levels for the count
  // to be accepted.
  form.ChangeCountText(std::to_string(levels.size()));
  for (std::size_t c = 0; c < levels.size(); ++c) {
    // Columns count from 0 and levels from 1, so column c fills Level(c + 1).
    form.CommitCell(static_cast<int>(c), std::to_string(levels[c]));
  }
  return form;
}

TEST(QuantilesForm, StartsWithThreeQuantilesAtFiveFiftyNinetyFive) {
  TQuantilesForm form;
  EXPECT_EQ(form.Count(), 3);
  EXPECT_EQ(form.Level(1), 5);
  EXPECT_EQ(form.Level(2), 50);
  EXPECT_EQ(form.Level(3), 95);
  // Unused levels start at 0, which is what new columns show when the count is raised.
  for (int k = 4; k <= MaxQuantiles; ++k) EXPECT_EQ(form.Level(k), 0) << k;
  EXPECT_EQ(form.WindowCaption(), "Quantiles");
  EXPECT_EQ(form.CountTextOnExit(), " 3");
}

// The line is "* TALEM ASCII OUTPUT FILE. NQ=  ", the count in 2 characters,
// "   QU=", every level in 4 characters and one blank; written out by hand.
struct HeaderRow {
  const char* name;
  std::vector<int> levels;
  const char* line;
};
// The widths show in the blanks: a count of 3 is padded to two characters, giving three blanks
// after "NQ=", while 12 fills both places and leaves two. The final blank is part of the expected
// text.
const HeaderRow kHeaderRows[] = {
    {"defaults", {5, 50, 95}, "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95 "},
    {"four", {5, 25, 75, 95}, "* TALEM ASCII OUTPUT FILE. NQ=   4   QU=   5  25  75  95 "},
    {"five", {1, 10, 50, 90, 99}, "* TALEM ASCII OUTPUT FILE. NQ=   5   QU=   1  10  50  90  99 "},
    {"twelve",
     {2, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95},
     "* TALEM ASCII OUTPUT FILE. NQ=  12   QU=   2   5  10  20  30  40  50  60  70  80  90  95 "},
};

TEST(QuantilesForm, OkBuildsTheHeaderLineWithItsFinalBlank) {
  for (const auto& row : kHeaderRows) {
    SCOPED_TRACE(row.name);
    TQuantilesForm form = FormWith(row.levels);
    TCase c;
    // This is the default set without the final blank, so even the defaults row fails if Ok leaves
    // the old line in place.
    c.HeaderLine = "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95";
    ASSERT_TRUE(form.Ok(c));
    EXPECT_EQ(c.HeaderLine, row.line);
    EXPECT_EQ(form.WindowCaption(), "Quantiles");
  }
}

// The assessments file's reader takes the line back as the chosen set, and
// the writer's own line for that set is the same text.
TEST(QuantilesForm, TheHeaderLineReadsBackAsTheChosenSet) {
  std::vector<int> all25;
  // With 25 levels this gives 3, 6, up to 75: the largest set, still rising and below 100, so Ok
  // accepts it.
  for (int k = 1; k <= MaxQuantiles; ++k) all25.push_back(k * 3);
  for (const auto& levels : {std::vector<int>{5, 50, 95}, std::vector<int>{5, 25, 75, 95},
                             std::vector<int>{1, 2, 3, 97, 98, 99}, all25}) {
    SCOPED_TRACE(levels.size());
    TQuantilesForm form = FormWith(levels);
    TCase c;
    ASSERT_TRUE(form.Ok(c));
    // Copied before the case goes to the parser, so the last comparison is against the text that
    // Ok built.
    const std::string line = c.HeaderLine;
    ASSERT_TRUE(ParseHeaderLine(c, line));
    ASSERT_EQ(c.Quantiles.Count, static_cast<Int16>(levels.size()));
    for (std::size_t k = 0; k < levels.size(); ++k) {
      // The dialog holds whole percentages and the case holds fractions from index 1, so a 5 in
      // the first column becomes 0.05 in Levels[1].
      EXPECT_FLOAT_EQ(c.Quantiles.Levels[k + 1], static_cast<float>(levels[k]) / 100.0f) << k;
    }
    EXPECT_EQ(HeaderLineFor(c.Quantiles), line);
  }
}

// Refused sets keep the dialog open with the reason in the caption; every
// offending cell is red, purple when it is 0.
constexpr auto N = TLevelColour::Normal;
constexpr auto R = TLevelColour::Red;
constexpr auto P = TLevelColour::Purple;
struct RefusalRow {
  const char* name;
  std::vector<int> levels;
  const char* caption;
  std::vector<TLevelColour> colours;
};
// A cell is marked when it is not positive, not above its left neighbour, or 100 or more. In 5,
// 60, 50, 95 only the 50 is marked, not the 60 before it. In 5, 120, 110 both large values are
// red, but the caption names the order problem because that one takes precedence.
const RefusalRow kRefusals[] = {
    {"increasing", {5, 50, 95}, "Quantiles", {N, N, N}},
    {"equal neighbours", {5, 50, 50}, "Quantiles: must be positive and increasing!", {N, N, R}},
    {"falling", {5, 60, 50, 95}, "Quantiles: must be positive and increasing!", {N, N, R, N}},
    {"zero after others", {5, 50, 0}, "Quantiles: must be positive and increasing!", {N, N, P}},
    {"zero first", {0, 50, 95}, "Quantiles: must be positive and increasing!", {P, N, N}},
    {"negative first", {-5, 50, 95}, "Quantiles: must be positive and increasing!", {R, N, N}},
    {"negative rising", {-5, -3, 95}, "Quantiles: must be positive and increasing!", {R, R, N}},
    {"one is the least", {1, 2, 3}, "Quantiles", {N, N, N}},
    {"99 is the most", {5, 50, 99}, "Quantiles", {N, N, N}},
    {"a hundred", {5, 50, 100}, "Quantiles: must be less than 100!", {N, N, R}},
    {"above a hundred", {50, 95, 150}, "Quantiles: must be less than 100!", {N, N, R}},
    {"falling wins over a hundred",
     {5, 120, 110},
     "Quantiles: must be positive and increasing!",
     {N, R, R}},
};

TEST(QuantilesForm, RefusedLevelsKeepTheDialogOpenAndMarkTheCells) {
  for (const auto& row : kRefusals) {
    SCOPED_TRACE(row.name);
    TQuantilesForm form = FormWith(row.levels);
    TCase c;
    c.HeaderLine = "unchanged";
    // The plain caption doubles as the sign of an accepted row, so the table needs no separate
    // column for it.
    const bool valid = std::string(row.caption) == "Quantiles";
    EXPECT_EQ(form.Ok(c), valid);
    EXPECT_EQ(form.WindowCaption(), row.caption);
    // Compares two truths: the header line stays untouched exactly when the set is refused.
    EXPECT_EQ(c.HeaderLine == "unchanged", !valid);
    for (std::size_t col = 0; col < row.colours.size(); ++col) {
      EXPECT_EQ(form.CellColour(static_cast<int>(col)), row.colours[col]) << col;
    }
  }
}

TEST(QuantilesForm, AValidOkAfterARefusalRestoresTheCaption) {
  TQuantilesForm form = FormWith({5, 50, 50});
  TCase c;
  EXPECT_FALSE(form.Ok(c));
  // Column 2 is the third level; changing it from 50 to 95 removes the equal neighbours.
  form.CommitCell(2, "95");
  EXPECT_TRUE(form.Ok(c));
  EXPECT_EQ(form.WindowCaption(), "Quantiles");
}

// The count box takes whole numbers from 3 to 25, whether the list offers
// them or not; anything else leaves the count as it was.
struct CountRow {
  const char* text;
  int count;
};
// A fresh form starts at 3, so 3 in the second column means the text changed nothing. A leading
// blank or plus sign is accepted, while "4." and "4.0" are refused although their value is whole.
constexpr CountRow kCounts[] = {
    {"4", 4},  {"5", 5},   {"12", 12}, {"25", 25}, {" 7", 7}, {"3", 3},
    {"2", 3},  {"26", 3},  {"0", 3},   {"-4", 3},  {"", 3},   {"x", 3},
    {"4.", 3}, {"4.0", 3}, {"1e", 3},  {"+6", 6},  {"99", 3}, {" ", 3},
};

TEST(QuantilesForm, TheCountBoxTakesWholeNumbersFromThreeToTwentyFive) {
  for (const auto& row : kCounts) {
    SCOPED_TRACE(row.text);
    TQuantilesForm form;
    // The result tells whether the count changed: "3" is a legal count, yet it gives false because
    // the form already holds it.
    EXPECT_EQ(form.ChangeCountText(row.text), row.count != 3);
    EXPECT_EQ(form.Count(), row.count);
  }
}

TEST(QuantilesForm, LeavingTheCountBoxWritesTheCountTwoCharactersWide) {
  TQuantilesForm form;
  form.ChangeCountText("4");
  EXPECT_EQ(form.CountTextOnExit(), " 4");
  form.ChangeCountText("12");
  EXPECT_EQ(form.CountTextOnExit(), "12");
  // A refused text leaves the last good count, which the box then shows.
  form.ChangeCountText("1");
  EXPECT_EQ(form.CountTextOnExit(), "12");
}

TEST(QuantilesForm, RaisingTheCountAddsColumnsShowingZeroInPurple) {
  TQuantilesForm form;
  ASSERT_TRUE(form.ChangeCountText("5"));
  // The new columns are levels 4 and 5, still 0. They stay purple until each gets a value above
  // its left neighbour: 97 after 95, then 99 after 97.
  EXPECT_EQ(form.CellText(3), " 0");
  EXPECT_EQ(form.CellText(4), " 0");
  EXPECT_EQ(form.CellColour(3), TLevelColour::Purple);
  EXPECT_EQ(form.CellColour(4), TLevelColour::Purple);
  form.CommitCell(3, "97");
  EXPECT_EQ(form.CellColour(3), TLevelColour::Normal);
  EXPECT_EQ(form.CellColour(4), TLevelColour::Purple);
  form.CommitCell(4, "99");
  for (int col = 0; col < 5; ++col) EXPECT_EQ(form.CellColour(col), TLevelColour::Normal) << col;
}

TEST(QuantilesForm, LevelsBeyondALoweredCountAreKeptButNotChecked) {
  TQuantilesForm form = FormWith({5, 25, 75, 95});
  // Lowering the count only hides the fourth level. Ok checks and writes the first three, and the
  // 95 shows again once the count is back at 4.
  form.ChangeCountText("3");
  TCase c;
  EXPECT_TRUE(form.Ok(c));
  EXPECT_EQ(form.Level(4), 95);
  EXPECT_EQ(c.HeaderLine, "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  25  75 ");
  form.ChangeCountText("4");
  EXPECT_EQ(form.CellText(3), "95");
}

struct CellRow {
  const char* text;
  int level;
};
// The second level starts at 50, so 50 here means the text was refused; an accepted text of 50
// could not be told apart and must not be added. The last entries probe the 16-bit limits: 32767
// and -32768 fit, 32768 does not.
constexpr CellRow kCellTexts[] = {
    {"25", 25},    {" 25 ", 25},     {"7", 7},           {"-5", -5},    {"+8", 8},  {"100", 100},
    {"", 50},      {"  ", 50},       {"2 5", 50},        {"x", 50},     {"5%", 50}, {"12.5", 50},
    {"99999", 50}, {"32767", 32767}, {"-32768", -32768}, {"32768", 50},
};

TEST(QuantilesForm, ACellTakesOnlyAnIntegerText) {
  for (const auto& row : kCellTexts) {
    SCOPED_TRACE(row.text);
    TQuantilesForm form;
    // Committing checks only that the text is an integer in range. Values such as -5 and 100 are
    // stored here and refused later by Ok.
    EXPECT_EQ(form.CommitCell(1, row.text), row.level != 50);
    EXPECT_EQ(form.Level(2), row.level);
  }
}

TEST(QuantilesForm, CellsBeyondTheCountTakeNothing) {
  TQuantilesForm form;
  // With three quantiles the columns are 0 to 2, so 3 is the first one past the end.
  EXPECT_FALSE(form.CommitCell(3, "97"));
  EXPECT_FALSE(form.CommitCell(-1, "1"));
  EXPECT_EQ(form.Level(4), 0);
}

TEST(QuantilesForm, HeadingsAndCellsAreTwoCharactersWide) {
  TQuantilesForm form = FormWith({5, 50, 95});
  // Raised to the maximum so that the last heading, column 24, exists; headings show the column
  // plus one.
  form.ChangeCountText("25");
  EXPECT_EQ(form.HeadingText(0), " 1");
  EXPECT_EQ(form.HeadingText(8), " 9");
  EXPECT_EQ(form.HeadingText(9), "10");
  EXPECT_EQ(form.HeadingText(24), "25");
  EXPECT_EQ(form.CellText(0), " 5");
  EXPECT_EQ(form.EditText(0), " 5");
  EXPECT_EQ(form.CellText(2), "95");
  form.CommitCell(0, "-5");
  // The sign takes one of the two characters, so no blank is added.
  EXPECT_EQ(form.CellText(0), "-5");
}

}  // namespace
}  // namespace orvane
