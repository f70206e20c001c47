/*
 * Checks how a grid becomes a text report: the header line with name, date and version, the lines
 * about the calculation settings, and the boxed and tab-separated layouts. Most tests pass a small
 * in-memory grid to WriteGridReport or ExportGridAsText and read the result back from a text
 * clipboard or a scratch file. The date comes from a fixed function, which lets whole reports be
 * compared as strings. The last test exports a real items sheet, where column widths, hidden
 * columns and the selection come together.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "reports/FakeGrid.h"
#include "reports/TextReport.h"
#include "sheets/ItSheet.h"
#include "support/CaseBuilder.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::FakeGrid;

// Eight characters long, which the column sums below count on: a date at column 38 ends at 45, and
// 16 blanks lead to the version at 62.
const TDateSource kDate = [] { return std::string("12/23/26"); };

// The last line gets its CRLF too, so a report built with this ends in a line end even after the
// form feed.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

// Four columns, the third narrowed to 8 pixels (hidden); the last row ends in
// blank cells. Export texts carry the blanks that fit them to their columns.
FakeGrid SmallGrid() {
  // The final argument is the number of heading rows. Cell texts differ in width within a column
  // ("  Nr." has 5 characters, "     1" has 6), so the heading's first bar stands one column left
  // of the bars below it.
  FakeGrid grid({{"  Nr.", " Id     ", "HIDDEN", "Value "},
                 {"     1", "Ann     ", "x", "  0.5  "},
                 {"     2", "Bob     ", "y", "       "}},
                1);
  grid.SetPixelWidth(2, 8);
  return grid;
}

// The text before the name takes 13 characters. Date and version each have a column they are
// padded to, and each simply follows the preceding text once that column has been passed.
TEST(ReportHeaderLine, DateAndVersionColumnsDependOnTheNameLength) {
  struct Case {
    const char* name;
    std::string caseName;
    std::string expected;
  };
  // 23 is the longest name that still leaves a blank before the date, and 24 fills the 37
  // characters exactly. With 45 the date itself ends beyond the version's column.
  const std::string n23(23, 'n');
  const std::string n24(24, 'n');
  const std::string n45(45, 'n');
  const Case cases[] = {
      // 13 + 23 = 36 characters: padded to 37, the date at column 38, the
      // version at column 62.
      {"23 characters", n23,
       " Case name : " + n23 + " " + "12/23/26" + std::string(16, ' ') + "TALEM version W4.0"},
      // 37 characters: no padding, the date follows the name at once.
      {"24 characters", n24,
       " Case name : " + n24 + "12/23/26" + std::string(16, ' ') + "TALEM version W4.0"},
      // 58 + 8 = 66 characters: past 60, so the version follows the date.
      {"45 characters", n45, " Case name : " + n45 + "12/23/26" + "TALEM version W4.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = ReportHeaderLine(c.caseName, "12/23/26");
    EXPECT_EQ(line, c.expected);
  }
  const std::string short_ = ReportHeaderLine(n23, "12/23/26");
  EXPECT_EQ(short_.find("12/23/26"), 37u);            // column 38, 1-based
  EXPECT_EQ(short_.find("TALEM version W4.0"), 61u);  // column 62
}

// Uncut, the line would have 13 + 300 + 8 + 18 = 339 characters.
TEST(ReportHeaderLine, IsCutAt255Characters) {
  const std::string line = ReportHeaderLine(std::string(300, 'x'), "12/23/26");
  EXPECT_EQ(line.size(), 255u);
}

// LC_ALL outranks the other locale variables, so setting it alone decides the date format whatever
// the machine uses.
TEST(UserShortDate, UsesTheEnvironmentsTimeLocaleWithoutChangingTheProgramLocale) {
  const char* saved = std::getenv("LC_ALL");
  // The value is copied because the pointer from getenv may no longer be valid after setenv.
  const std::string savedValue = saved ? saved : "";
  setenv("LC_ALL", "C", 1);
  const std::string date = UserShortDate();
  // A variable that was absent before is removed again, not left behind as an empty one.
  if (saved)
    setenv("LC_ALL", savedValue.c_str(), 1);
  else
    unsetenv("LC_ALL");
  // The C locale's short date is MM/DD/YY.
  EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d\d/\d\d/\d\d)"))) << date;
  // A null argument only asks for the current locale. A program starts in "C", so this holds as
  // long as nothing has switched the global locale.
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

THeaderInfo Info(TSheetKind kind, const char* title, bool bayes, Int16 method, bool opt,
                 float level, float power) {
  THeaderInfo info;
  // Without this flag the info yields no lines at all, as the "none" case of the next test shows.
  info.Present = true;
  info.Kind = kind;
  info.Title = title;
  info.BayesianUpdates = bayes;
  info.WeightMethod = method;
  info.DmOptimisation = opt;
  info.SignificanceLevel = level;
  info.CalibrationPower = power;
  return info;
}

// On an experts sheet the two numbers follow the number format, 10 wide by default. On an items
// sheet they have a fixed form, so 0.00123 becomes 0.0012 in 8 characters and 1 becomes 1.0000. An
// empty title still takes up its own line.
TEST(HeaderInfoLines, BothSheetKinds) {
  struct Case {
    const char* name;
    THeaderInfo info;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"none", THeaderInfo{}, {}},
      {"experts sheet, level by the number format",
       Info(TSheetKind::Experts, "Results of scoring experts", false, WeightGlobal, true, 0.05f,
            1.0f),
       {"Results of scoring experts",
        " Bayesian Updates: no      Weights:  global     DM Optimisation:  yes ",
        " Significance Level:       0.05    Calibration Power:          1"}},
      {"experts sheet, empty title in the data view",
       Info(TSheetKind::Experts, "", true, WeightUser, false, 0.5f, 2.0f),
       {"", " Bayesian Updates: yes     Weights:  user       DM Optimisation:  no  ",
        " Significance Level:        0.5    Calibration Power:          2"}},
      {"items sheet, fixed 8 wide with 4 decimals",
       Info(TSheetKind::Items, "Robustness analysis on seed Items", false, WeightEqual, false,
            0.00123f, 1.0f),
       {"Robustness analysis on seed Items",
        " Bayesian Updates: no      Weights:  equal      DM Optimisation:  no  ",
        " Significance Level:   0.0012    Calibration Power:   1.0000"}},
      {"items sheet, item weights",
       Info(TSheetKind::Items, "t", false, WeightItem, true, 0.3f, 1.0f),
       {"t", " Bayesian Updates: no      Weights:  item       DM Optimisation:  yes ",
        " Significance Level:   0.3000    Calibration Power:   1.0000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HeaderInfoLines(c.info, TNumFormat{}), c.expected);
  }
}

// The table rules are as long as the widest row after trimming: 6 + 1 + 8 + 1 + 5 = 21 for Ann's
// row. The rules around the whole report have a fixed length of 80.
TEST(WriteGridReport, BoxedLayoutWithHeaderRulesAndTrailer) {
  FakeGrid grid = SmallGrid();
  grid.header = Info(TSheetKind::Experts, "Results of scoring experts", false, WeightGlobal, true,
                     0.05f, 1.0f);
  TTextClipboard clip;
  // Text put there beforehand shows that the report replaces the clipboard's content and is not
  // added to it.
  clip.SetText("old text");
  TOutputChannel out;
  out.Clipboard = &clip;
  WriteGridReport(grid, ExportBoxedClipboard, out, "demo", TNumFormat{}, kDate);

  // Column ends of the last measured row: 6 and 15, so the heading rule has
  // "|" at 1-based columns 7 and 16, where the data rows have theirs. The
  // hidden column and its separator are left out; trailing blanks are cut.
  const std::string expected = Lines({
      " Case name : demo" + std::string(20, ' ') + "12/23/26" + std::string(16, ' ') +
          "TALEM version W4.0",
      std::string(80, '_'),
      "Results of scoring experts",
      " Bayesian Updates: no      Weights:  global     DM Optimisation:  yes ",
      " Significance Level:       0.05    Calibration Power:          1",
      std::string(21, '_'),
      "  Nr.| Id     |Value",
      "______|________|_____",
      "     1|Ann     |  0.5",
      "     2|Bob     |",
      std::string(21, '_'),
      std::string(80, '_'),
      "\f",
  });
  EXPECT_EQ(clip.GetText(), expected);
  EXPECT_FALSE(grid.exporting);
  // One call raises the flag and one clears it. A grid left in export form would go on giving
  // padded cell texts to its other callers.
  EXPECT_EQ(grid.exportingCalls, 2);
}

// Empty cells inside a row keep their tabs, so the values stay in their columns: "c" and "d" are
// three tabs apart. Those at the end of a row go, and "a " and "b" are left with a single tab. The
// case line, rules and form feed of the boxed layout are missing here.
TEST(WriteGridReport, TabSeparatedRowsHaveNoHeaderRulesOrTrailingTabs) {
  FakeGrid grid({{"h1", "h2", "h3", "h4"}, {"a ", "b", "", ""}, {"c", "", "", "d "}}, 1);
  TTextClipboard clip;
  clip.SetText("earlier clipboard text");
  TOutputChannel out;
  out.Clipboard = &clip;
  WriteGridReport(grid, ExportTabbedClipboard, out, "demo", TNumFormat{}, kDate);
  // The cells keep their fitting blanks inside the row; only the end is trimmed.
  EXPECT_EQ(clip.GetText(), "h1\th2\th3\th4\r\na \tb\r\nc\t\t\td\r\n");
}

TEST(WriteGridReport, SelectionIsHonouredOnlyForThreeOrMoreRowsOutsideResultViews) {
  // One column only, so the rules have no bars and their length is that of the longest text.
  std::vector<std::vector<std::string>> rows = {{"head"}};
  for (int r = 1; r <= 9; ++r) rows.push_back({"row" + std::to_string(r)});
  rows[1][0] = "the longest row";  // skipped by the selection, still measured
  struct Case {
    const char* name;
    TRowRange selection;
    bool resultView;
    std::vector<int> written;
  };
  // Row 0 is the heading and is written whatever is selected. The range {5, 6} counts as no
  // selection and gives all rows, while {5, 9} gives just its five.
  const Case cases[] = {
      {"rows 5 to 9", {5, 9}, false, {0, 5, 6, 7, 8, 9}},
      {"exactly two rows selected", {5, 6}, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"nothing selected", {0, 0}, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"result view", {5, 9}, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeGrid grid(rows, 1);
    grid.selection = c.selection;
    grid.resultView = c.resultView;
    TTextClipboard clip;
    TOutputChannel out;
    out.Clipboard = &clip;
    WriteGridReport(grid, ExportBoxedClipboard, out, "demo", TNumFormat{}, kDate);
    // The rule is 15 long, the length of "the longest row", even in the case where that row is not
    // written.
    std::string body = Lines({std::string(15, '_'), "head", std::string(15, '_')});
    // Row 0 is passed over because the heading already stands between the rules above.
    for (int r : c.written)
      if (r > 0) body += rows[r][0] + "\r\n";
    body += Lines({std::string(15, '_'), std::string(80, '_'), "\f"});
    const std::string text = clip.GetText();
    // Stops the test on too short a text; the unsigned subtraction below would wrap around and
    // substr would throw.
    ASSERT_GE(text.size(), body.size());
    // Only the end is compared, as the lines above the table do not depend on the selection.
    EXPECT_EQ(text.substr(text.size() - body.size()), body);
  }
}

// With no heading rows there is nothing between the two rules. The bar of the second one stands in
// column 3, where "ab|c" has its own.
TEST(WriteGridReport, WithoutFixedRowsTheHeadingRuleFollowsTheTopRule) {
  FakeGrid grid({{"ab", "c"}, {"de", "f"}}, 0);
  TTextClipboard clip;
  TOutputChannel out;
  out.Clipboard = &clip;
  WriteGridReport(grid, ExportBoxedClipboard, out, "demo", TNumFormat{}, kDate);
  const std::string tail =
      Lines({"____", "__|_", "ab|c", "de|f", "____", std::string(80, '_'), "\f"});
  const std::string text = clip.GetText();
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// Two full cells and two tabs take 202 characters, which leaves 53 for the third cell. The CRLF is
// added after the cut and does not count towards the 255.
TEST(WriteGridReport, RowsAreCutAt255Characters) {
  FakeGrid grid({{std::string(100, 'a'), std::string(100, 'b'), std::string(100, 'c')}}, 0);
  TTextClipboard clip;
  TOutputChannel out;
  out.Clipboard = &clip;
  WriteGridReport(grid, ExportTabbedClipboard, out, "demo", TNumFormat{}, kDate);
  const std::string row =
      std::string(100, 'a') + "\t" + std::string(100, 'b') + "\t" + std::string(53, 'c');
  EXPECT_EQ(clip.GetText(), row + "\r\n");
}

// The prompts are set to refuse, so an overwrite question would stop the export; none is asked
// since the file only grows. The name "report" is given without its extension and must reach
// report.txt.
TEST(ExportGridAsText, FileReportsAreAppendedWithoutAnyQuestion) {
  test::ScratchDir dir;
  const std::string path = (dir / "report.txt").string();
  test::WriteFileBytes(path, "earlier\r\n");
  // Grid, prompts and channel are new in each round, so the file is the only thing that carries
  // over.
  for (int n = 0; n < 2; ++n) {
    FakeGrid grid = SmallGrid();
    TFixedPrompts prompts((dir / "report").string(), false);
    TOutputChannel out;
    const TOutputOutcome r =
        ExportGridAsText(grid, ExportBoxedFile, out, prompts, "demo", TNumFormat{}, kDate);
    EXPECT_EQ(r.Status, TOutputOutcome::Written);
    EXPECT_TRUE(prompts.Asked.empty());
    EXPECT_EQ(prompts.OfferedName, "demo");
    EXPECT_EQ(prompts.OfferedFilter, "Output save files (*.txt)|*.txt");
  }
  // The same grid sent to the clipboard supplies the expected text, which also shows that both
  // targets receive the same bytes.
  TTextClipboard clip;
  TOutputChannel viaClip;
  viaClip.Clipboard = &clip;
  FakeGrid grid = SmallGrid();
  WriteGridReport(grid, ExportBoxedClipboard, viaClip, "demo", TNumFormat{}, kDate);
  EXPECT_EQ(test::ReadFileBytes(path), "earlier\r\n" + clip.GetText() + clip.GetText());
}

// The empty optional means that the dialog was closed without a name.
TEST(ExportGridAsText, CancelledDialogWritesNothingAndLeavesTheFlagClear) {
  FakeGrid grid = SmallGrid();
  TFixedPrompts prompts(std::nullopt, true);
  TOutputChannel out;
  const TOutputOutcome r =
      ExportGridAsText(grid, ExportBoxedFile, out, prompts, "demo", TNumFormat{}, kDate);
  EXPECT_EQ(r.Status, TOutputOutcome::Cancelled);
  // No call at all, not even a raise and a clear: the name is asked for before the grid is
  // switched to export form.
  EXPECT_EQ(grid.exportingCalls, 0);
  EXPECT_FALSE(out.IsFileOpen());
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

// Ctrl+C in the items data view of a real items sheet: the hidden bound
// columns 3 and 5 are left out with their separators, the cells keep the
// blanks that fit them to their columns, and only the selected rows 5 to 9
// follow the heading row.
TEST(ExportGridAsText, ItemsDataViewCopiesTheHeadingAndTheSelectedRows) {
  test::CaseBuilder b;
  for (int i = 1; i <= 10; ++i) b.item("I" + std::to_string(i), "UNI");
  // Only the last of the 11 items has a realisation, so the other rows end after their scale.
  auto c = b.item("J", "UNI", 2.5f).build();
  TViewState view;
  TNumFormat format;
  TItemsSheetModel sheet(*c, view, format, nullptr);
  sheet.Selected = {5, 9};
  TTextClipboard clip;
  TOutputChannel out;
  out.Clipboard = &clip;
  // These prompts supply no file name, so the Written result below shows that a clipboard export
  // does not depend on one.
  TFixedPrompts prompts(std::nullopt, false);
  ASSERT_EQ(ExportGridAsText(sheet, ExportTabbedClipboard, out, prompts, "c", format, kDate).Status,
            TOutputOutcome::Written);
  // Headings are fitted to the columns like other cells: " Id" is filled up to 14 characters, and
  // the realisation heading is cut to 10.
  std::string expected =
      " Nr.\t Id" + std::string(11, ' ') + "\tScale\tRealizatio\t  Full Name\r\n";
  // The heading is row 0, so row r holds item r. The empty realisation and name at the end are
  // trimmed with their tabs, along with the blanks after "UNI".
  for (int r = 5; r <= 9; ++r)
    expected +=
        "   " + std::to_string(r) + "\tI" + std::to_string(r) + std::string(12, ' ') + "\tUNI\r\n";
  EXPECT_EQ(clip.GetText(), expected);
  // The sheet keeps its export flag in the shared view state, and it must be clear again
  // afterwards.
  EXPECT_FALSE(view.ItemsExporting);

  // Two selected rows are no selection: the whole grid, and the realisation
  // of the last item right-aligned in its 10 characters.
  sheet.Selected = {5, 6};
  ExportGridAsText(sheet, ExportTabbedClipboard, out, prompts, "c", format, kDate);
  const std::string all = clip.GetText();
  // The line end in front ties the row number, right-aligned in four characters, to the start of a
  // line.
  EXPECT_NE(all.find("\r\n   1\tI1 "), std::string::npos);
  EXPECT_NE(all.find("\r\n  11\tJ" + std::string(13, ' ') + "\tUNI  \t       2.5\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace orvane
