/*
 * Checks how quantiles and percentile distributions of expert and item pairs are exported as
 * tabbed text. The first tests cover the parts on their own: ids made fit for headers and file
 * names, row labels, the progress caption, the dialog's choices and the interpolation of
 * percentile points. ExportFixture then puts them together: ticked lists select the pairs, and the
 * table goes to the clipboard, one file or a file per pair. The interpolation needs each item's
 * intrinsic range, so these tests set the ranges by hand before they export distributions. The
 * last test covers ComputeMissingRanges, which supplies such ranges when a case has none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "case/Utils.h"
#include "reports/ItemsBox.h"
#include "support/CaseBuilder.h"
#include "support/CommaLocale.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CaseBuilder;

// Works on its own copy of the list and returns it, so the call can stand as an argument. A name
// that is not in the list is passed over without a failure, and a name that occurs twice is ticked
// twice.
TCheckList Ticked(TCheckList list, std::vector<std::string> names) {
  for (std::size_t n = 0; n < list.Names.size(); ++n)
    for (const auto& name : names)
      if (list.Names[n] == name) list.Ticked[n] = true;
  return list;
}

// Cuts at CR LF. A final CR LF adds no empty line, so the size is the number of terminated lines;
// a tail without its CR LF gets a marker, which makes a comparison with that line fail.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(FileSafe, KeepsDollarDigitsLettersRangeAndTildeOnly) {
  struct Case {
    const char* name;
    std::string id;
    std::string header;
    std::string fileName;
  };
  // Each id is tried in both forms. The two differ in the backslash alone, which a header may keep
  // but a file name may not, since it would separate folders there.
  const Case cases[] = {
      {"blank", "A B", "A_B", "A_B"},
      {"backslash stays in headers only", "a\\b", "a\\b", "a_b"},
      {"path characters", "x/y.z", "x_y_z", "x_y_z"},
      {"kept set", "$~09Az[^_`", "$~09Az[^_`", "$~09Az[^_`"},
      {"colon, hash, braces", ":#{}", "____", "____"},
      {"8-bit letter", "caf\xe9", "caf_", "caf_"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileSafe(c.id, false), c.header);
    EXPECT_EQ(FileSafe(c.id, true), c.fileName);
  }
  // Both ids are changed as for a file name and joined with one more underscore: "A B" gives
  // "A_B", "..\x" gives "___x", so four underscores stand before the x.
  EXPECT_EQ(PairFileName("A B", "..\\x"), "A_B____x.dis");
}

TEST(ExportLabels, QuantileAndPercentileRowLabels) {
  test::InEachLocale([&] {
    // A one-digit percentage is padded with a blank, which WithLeadingZero turns into a zero for
    // the tables with header rows.
    EXPECT_EQ(QuantileRowLabel(0.05f), " 5%");
    EXPECT_EQ(QuantileRowLabel(0.5f), "50%");
    EXPECT_EQ(WithLeadingZero(QuantileRowLabel(0.05f)), "05%");
    // The 101 points are the whole percents 1 to 99 with 0.25 and 99.75 at the ends in place of 0
    // and 100.
    EXPECT_EQ(PercentileRowLabel(0), " 0.25");
    EXPECT_EQ(PercentileRowLabel(1), " 1.00");
    EXPECT_EQ(PercentileRowLabel(50), "50.00");
    EXPECT_EQ(PercentileRowLabel(100), "99.75");
    EXPECT_EQ(WithLeadingZero(PercentileRowLabel(0)), "00.25");
  });
}

TEST(ExportCaption, ExpertIdIsCutSoThatTheCaptionStartStaysWithin18Characters) {
  EXPECT_EQ(ExportCaption("Ex01", "I001"), "Exporting Ex01/I001");
  EXPECT_EQ(ExportCaption("ABCDEFGH", "I"), "Exporting ABCDEFGH/I");
  // "Exporting " takes 10 characters, which leaves 8 of the 18 for the expert's id, so the
  // ten-letter id loses its last two. The slash and the item's id come after that limit.
  EXPECT_EQ(ExportCaption("ABCDEFGHIJ", "I"), "Exporting ABCDEFGH/I");
}

TEST(ExportDialog, ListsAndDestinationChoices) {
  auto c = CaseBuilder().item("A").item("B").expert("E1").expert("E2").build();
  TExportDialog quantiles(*c, TExportKind::Quantiles);
  EXPECT_EQ(quantiles.Items.Names, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(quantiles.Experts.Names, (std::vector<std::string>{"E1", "E2"}));
  EXPECT_EQ(quantiles.Items.Ticked, (std::vector<bool>{false, false}));
  EXPECT_FALSE(quantiles.SingleFileVisible());
  EXPECT_FALSE(quantiles.ClosesAtOnce());
  quantiles.SingleFile = false;  // hidden: the quantiles always go to one file
  EXPECT_EQ(quantiles.Destination(), TExportDestination::SingleFile);

  TExportDialog dist(*c, TExportKind::Distributions);
  EXPECT_TRUE(dist.SingleFileVisible());
  EXPECT_TRUE(dist.SingleFile);
  dist.SingleFile = false;
  EXPECT_EQ(dist.Destination(), TExportDestination::PerPair);
  // The clipboard takes a single table, so choosing it ticks the single file box, although it was
  // cleared just before, and locks it.
  dist.SetToClipboard(true);
  EXPECT_TRUE(dist.SingleFile);
  EXPECT_FALSE(dist.SingleFileEnabled);
  EXPECT_EQ(dist.Destination(), TExportDestination::Clipboard);
  // Leaving the clipboard unlocks the box but does not bring back the earlier choice of a file per
  // pair: the box stays ticked.
  dist.SetToClipboard(false);
  EXPECT_TRUE(dist.SingleFileEnabled);
  EXPECT_EQ(dist.Destination(), TExportDestination::SingleFile);

  // With no expert there is no pair to choose, so the dialog has nothing to show.
  auto empty = CaseBuilder().item("A").build();
  EXPECT_TRUE(TExportDialog(*empty, TExportKind::Quantiles).ClosesAtOnce());
}

TEST(CheckList, F3SwitchesAllAndF4Inverts) {
  TCheckList list({"a", "b", "c"});
  list.Ticked[1] = true;
  list.Invert();
  EXPECT_EQ(list.Ticked, (std::vector<bool>{true, false, true}));
  // With one box still empty the switch ticks them all; when all are ticked, the next switch
  // clears them.
  list.ToggleAll();
  EXPECT_EQ(list.Ticked, (std::vector<bool>{true, true, true}));
  list.ToggleAll();
  EXPECT_EQ(list.Ticked, (std::vector<bool>{false, false, false}));
}

struct PointCase {
  int point;
  long double expected;
};

// The tolerance is relative, one millionth of the expected value, so that it suits small and large
// values alike. An expected value of 0 would leave no tolerance at all.
void ExpectPoints(const TPercentileValues& v, std::initializer_list<PointCase> points) {
  for (const auto& p : points) {
    SCOPED_TRACE("point " + std::to_string(p.point));
    EXPECT_NEAR(static_cast<double>(v[p.point]), static_cast<double>(p.expected),
                1e-6 * std::fabs(static_cast<double>(p.expected)));
  }
}

// Expected values computed independently with mpmath.
TEST(PercentileValues, UniItemRunsLinearlyThroughRangeAndQuantiles) {
  // The three values stand at 5, 50 and 95 %. Point 27 lies 22 of 45 percent into the second
  // segment: 10 + 10 * 22 / 45 = 14.889.
  auto c = CaseBuilder().item("I", "UNI").expert("E").assess("E", "I", {10, 20, 30}).build();
  TItemRec& item = *c->Items[1];
  item.IntrinsicLow = 5;
  item.IntrinsicHigh = 35;
  TPercentileValues v;
  ASSERT_TRUE(PercentileValues(*c->Experts[1]->Assess[1], item, c->Quantiles, v));
  // The range's ends stand at 0.25 and 99.75 %, so the outer segments are 4.75 percent wide, not
  // 5. Point 1 is 5 + 5 * 0.75 / 4.75 = 5.789.
  ExpectPoints(v, {{0, 5},
                   {1, 5.78947368421052631L},
                   {3, 7.89473684210526316L},
                   {5, 10},
                   {27, 14.8888888888888889L},
                   {50, 20},
                   {95, 30},
                   {97, 32.1052631578947368L},
                   {99, 34.2105263157894737L},
                   {100, 35}});
}

TEST(PercentileValues, LogItemRunsLinearlyInTheLogarithms) {
  // The values are one decade apart, so the results are easy to check: point 27 is 10 to the power
  // 22 / 45, which is 3.082, and point 97 is 100 times 10 to the power 2 / 4.75, which is 263.67.
  auto c = CaseBuilder().item("I", "LOG").expert("E").assess("E", "I", {1, 10, 100}).build();
  TItemRec& item = *c->Items[1];
  item.IntrinsicLow = 0.1f;
  item.IntrinsicHigh = 1000;
  TPercentileValues v;
  ASSERT_TRUE(PercentileValues(*c->Experts[1]->Assess[1], item, c->Quantiles, v));
  ExpectPoints(v, {{0, 0.1L},
                   {1, 0.143844988828766283L},
                   {3, 0.379269019073224966L},
                   {5, 1},
                   {27, 3.08239923974514326L},
                   {50, 10},
                   {95, 100},
                   {97, 263.665089873035827L},
                   {99, 695.192796177560601L},
                   {100, 1000}});
}

TEST(PercentileValues, SegmentsOfZeroPointsAddNone) {
  struct Case {
    const char* name;
    std::vector<float> levels;
    std::vector<float> values;
    std::vector<PointCase> points;
  };
  // In the second case 5 % and 5.2 % both fall on point 5. The segment to 50 % then starts from
  // 11, so point 6 is 11 + 9 / 45 = 11.2; a start from 10 would give 10.22.
  const Case cases[] = {
      // First level 1 %, last 99 %: the outer segments have no points.
      {"1 % and 99 %",
       {0.01f, 0.5f, 0.99f},
       {10, 20, 30},
       {{0, 0}, {1, 10}, {25, 14.8979591836734694L}, {50, 20}, {99, 30}, {100, 40}}},
      // Two levels on 5 %: point 5 keeps the first, the next segment starts
      // from the second.
      {"two levels on one percent",
       {0.05f, 0.052f, 0.5f, 0.95f},
       {10, 11, 20, 30},
       {{5, 10}, {6, 11.2L}, {50, 20}, {95, 30}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cs = CaseBuilder()
                  .quantiles(c.levels)
                  .item("I", "UNI")
                  .expert("E")
                  .assess("E", "I", c.values)
                  .build();
    cs->Items[1]->IntrinsicLow = 0;
    cs->Items[1]->IntrinsicHigh = 40;
    TPercentileValues v;
    ASSERT_TRUE(PercentileValues(*cs->Experts[1]->Assess[1], *cs->Items[1], cs->Quantiles, v));
    // Looks at all points, not just the listed ones: a segment whose two ends fall on the same
    // percent could otherwise bring in a division by zero.
    for (long double x : v) EXPECT_TRUE(std::isfinite(x));
    for (const auto& p : c.points) {
      SCOPED_TRACE("point " + std::to_string(p.point));
      // The tolerance is absolute here because point 0 of the first case is expected to be 0.
      EXPECT_NEAR(static_cast<double>(v[p.point]), static_cast<double>(p.expected), 1e-5);
    }
  }
}

TEST(PercentileValues, RefusedForMissingOrUnloggableValues) {
  auto c = CaseBuilder()
               .item("U", "UNI")
               .item("L", "LOG")
               .expert("E")
               .assess("E", "U", {10, 20})  // third quantile missing
               .assess("E", "L", {-1, 20, 30})
               .build();
  // Both ranges are positive and not empty, so a refusal can come from the assessed values alone
  // and not from a range without a logarithm.
  for (int i = 1; i <= 2; ++i) {
    c->Items[i]->IntrinsicLow = 1;
    c->Items[i]->IntrinsicHigh = 40;
  }
  TPercentileValues v;
  EXPECT_FALSE(PercentileValues(*c->Experts[1]->Assess[1], *c->Items[1], c->Quantiles, v));
  EXPECT_FALSE(PercentileValues(*c->Experts[1]->Assess[2], *c->Items[2], c->Quantiles, v));
}

// Gives the export tests a small case, a scratch folder for the files and a number format. The
// format is a member so that a test can see whether an export changed it.
class ExportFixture : public ::testing::Test {
 protected:
  // E2 has no values for "Item 2", but the builder still makes the assessment record, so that pair
  // is exported with missing values. The ids differ in length on purpose, to show the padding to
  // the longest one.
  std::unique_ptr<TCase> Case() {
    auto c = CaseBuilder()
                 .item("I001", "UNI")
                 .item("Item 2", "UNI")
                 .expert("Ex01")
                 .expert("E2")
                 .assess("Ex01", "I001", {1.5f, 20, 300})
                 .assess("Ex01", "Item 2", {1, 2, 3})
                 .assess("E2", "I001", {4, 5, 6})
                 .build();
    // Files per pair are written to the folder of the case file, so this path keeps them inside
    // the scratch folder.
    c->FileData.CaseFile = (dir / "dam.rls").string();
    c->FileData.CaseName = "dam";
    for (int i = 1; i <= 2; ++i) {
      c->Items[i]->IntrinsicLow = 0;
      c->Items[i]->IntrinsicHigh = 400;
    }
    return c;
  }

  // Exports the ticked pairs to a clipboard of its own and returns what that clipboard holds
  // afterwards.
  std::string Export(const TCase& c, TExportKind kind, std::vector<std::string> experts,
                     std::vector<std::string> items) {
    TTextClipboard clip;
    // The clipboard is not empty at the start, so a table added to the old text instead of
    // replacing it would fail the comparisons.
    clip.SetText("earlier");
    TOutputChannel out;
    out.Clipboard = &clip;
    TFixedPrompts prompts(std::nullopt, false);
    const TExportOutcome r =
        ExportItems(c, out, prompts, format, kind, TExportDestination::Clipboard,
                    Ticked(ExportExpertList(c), experts), Ticked(ExportItemList(c), items));
    EXPECT_EQ(r.Status, TOutputOutcome::Written);
    return clip.GetText();
  }

  test::ScratchDir dir;
  TNumFormat format;
};

TEST_F(ExportFixture, SinglePairQuantilesHaveNoTabsInTheHeaderRows) {
  auto c = CaseBuilder()
               .item("I001", "UNI")
               .expert("Ex01")
               .assess("Ex01", "I001", {1.5f, 20, 300})
               .build();
  // The column width is that of the longest id, here 4, and the values are padded to it as well: "
  // 1.5" and "  20".
  EXPECT_EQ(ExportIdWidth(*c), 4);
  // The header rows begin with as many blanks as the row label has characters, three for "05%".
  // With one pair the id follows directly; with several pairs a tab stands before each id.
  EXPECT_EQ(Export(*c, TExportKind::Quantiles, {"Ex01"}, {"I001"}),
            "   Ex01\r\n"
            "   I001\r\n"
            "05%\t 1.5\r\n"
            "50%\t  20\r\n"
            "95%\t 300\r\n");
  EXPECT_EQ(format.FieldWidth, 10);  // restored
}

TEST_F(ExportFixture, SeveralPairsByExpertThenItemWithTabbedHeaders) {
  test::InEachLocale([&] {
    auto c = Case();
    // W = 6, the length of "Item 2"; the blank of that id becomes "_".
    EXPECT_EQ(Export(*c, TExportKind::Quantiles, {"Ex01", "E2"}, {"I001", "Item 2"}),
              "   \t  Ex01\t  Ex01\t    E2\t    E2\r\n"
              "   \t  I001\tItem_2\t  I001\tItem_2\r\n"
              "05%\t   1.5\t     1\t     4\t-999.6\r\n"
              "50%\t    20\t     2\t     5\t-999.6\r\n"
              "95%\t   300\t     3\t     6\t-999.6\r\n");
  });
}

TEST_F(ExportFixture, ExpertWithoutAnAssessmentOfAnItemGivesNoColumnForIt) {
  auto c = Case();
  // Removes the record itself. This differs from a record with missing values, which keeps its
  // column and fills it with -999.6.
  c->Experts[2]->Assess[2].reset();  // E2 never assessed "Item 2"
  const auto pairs = ExportPairs(*c, Ticked(ExportExpertList(*c), {"Ex01", "E2"}),
                                 Ticked(ExportItemList(*c), {"I001", "Item 2"}));
  // Pairs go by expert, then by item: both items of Ex01, then I001 of E2.
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[2].Expert->Id.str(), "E2");
  EXPECT_EQ(pairs[2].Item->Id.str(), "I001");
}

TEST_F(ExportFixture, DistributionsSingleFileLayout) {
  test::InEachLocale([&] {
    auto c = Case();
    // The path has no extension; the export adds ".dis", as the file read back below shows.
    TFixedPrompts prompts((dir / "all").string(), true);
    TOutputChannel out;
    const TExportOutcome r = ExportItems(
        *c, out, prompts, format, TExportKind::Distributions, TExportDestination::SingleFile,
        Ticked(ExportExpertList(*c), {"E2"}), Ticked(ExportItemList(*c), {"I001"}));
    EXPECT_EQ(r.Status, TOutputOutcome::Written);
    EXPECT_EQ(prompts.OfferedFilter, "Output files (*.dis)|*.dis");
    const auto lines = SplitLines(test::ReadFileBytes(dir / "all.dis"));
    ASSERT_EQ(lines.size(), 103u);
    EXPECT_EQ(lines[0], "         E2");  // 5 blanks, then the id in W = 6
    EXPECT_EQ(lines[1], "       I001");
    // E2's quantiles 4, 5, 6 on [0, 400]: point 1 = 4 - 4 * 4 / 4.75.
    EXPECT_EQ(lines[2], "00.25\t     0");
    EXPECT_EQ(lines[3], "01.00\t0.6316");
    EXPECT_EQ(lines[7], "05.00\t     4");
    EXPECT_EQ(lines[52], "50.00\t     5");
    EXPECT_EQ(lines[102], "99.75\t   400");
  });
}

// Cuts a row at its tabs and keeps empty cells, also at the end, so that a row with n tabs gives n
// + 1 cells. The columns of pairs without values depend on this: dropping their cells would shift
// the others.
std::vector<std::string> SplitCells(const std::string& row) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = row.find('\t', start);
    cells.push_back(row.substr(start, tab == std::string::npos ? tab : tab - start));
    if (tab == std::string::npos) return cells;
    start = tab + 1;
  }
}

// The table goes row by row, each pair's value at a point computed from the
// segment the point lies on; column by column it holds what PercentileValues
// gives each pair, or nothing for a pair without values. Level sets whose
// whole percents meet, start at 0 % or end at 100 % put points on other
// segments; the pairs include LOG and UNI items and unusable assessments.
TEST_F(ExportFixture, DistributionColumnsAreEachPairsPercentileValues) {
  const std::vector<std::vector<float>> levelSets = {{0.05f, 0.5f, 0.95f},
                                                     {0.05f, 0.052f, 0.5f, 0.95f},
                                                     {0.003f, 0.5f, 0.997f},
                                                     {0.01f, 0.99f},
                                                     {0.5f},
                                                     {0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.9f}};
  for (const auto& levels : levelSets) {
    SCOPED_TRACE("levels from " + std::to_string(levels.front()));
    // Three rising sets of usable values: ordinary ones, very large ones and very small ones. The
    // last two test the LOG interpolation far out in the range of a float, whose largest value is
    // about 3.4e38.
    std::vector<float> low(levels.size()), high(levels.size()), tiny(levels.size());
    for (std::size_t k = 0; k < levels.size(); ++k) {
      low[k] = 1.5f + static_cast<float>(k);
      high[k] = 1e30f * static_cast<float>(k + 1);
      tiny[k] = 1e-30f * static_cast<float>(k + 1);
    }
    // Each of these copies of the ordinary values has one entry that makes the whole assessment
    // unusable where it is assigned below: a missing value, a negative one for the LOG item and an
    // infinite one.
    std::vector<float> missing = low;
    missing.back() = MissingValue;
    std::vector<float> negative = low;
    negative.front() = -2.0f;
    std::vector<float> infinite = low;
    infinite.back() = std::numeric_limits<float>::infinity();
    auto c = CaseBuilder()
                 .quantiles(levels)
                 .item("U", "UNI")
                 .item("L", "LOG")
                 .item("Z", "LOG")  // its range starts at 0: no logarithm
                 .expert("A")
                 .expert("B")
                 .expert("C")
                 .assess("A", "U", low)
                 .assess("A", "L", high)
                 .assess("A", "Z", low)
                 .assess("B", "U", infinite)
                 .assess("B", "L", tiny)
                 .assess("B", "Z", high)
                 .assess("C", "U", missing)
                 .assess("C", "L", negative)
                 .build();
    // The ranges of U, L and Z in that order. U starts below 0, which is no obstacle for a UNI
    // item; Z starts at 0, which rules out its logarithm whatever the experts gave.
    const float ranges[][2] = {{-10, 100}, {1e-31f, 3e38f}, {0, 1e31f}};
    for (int i = 1; i <= 3; ++i) {
      c->Items[i]->IntrinsicLow = ranges[i - 1][0];
      c->Items[i]->IntrinsicHigh = ranges[i - 1][1];
    }
    TCheckList experts = ExportExpertList(*c), items = ExportItemList(*c);
    experts.ToggleAll();
    items.ToggleAll();
    const std::vector<TExportPair> pairs = ExportPairs(*c, experts, items);
    // Three experts times three items. C gave nothing for Z, but the pair still counts and gets an
    // empty column.
    ASSERT_EQ(pairs.size(), 9u);
    const TNumFormat wide{0, 8, 'g'};
    const std::string text = ExportTableText(*c, TExportKind::Distributions, pairs, wide);
    const auto rows = SplitLines(text);
    // Unusable pairs take away no rows: the label column runs through all points whatever the
    // pairs hold.
    ASSERT_EQ(rows.size(), 2u + PercentilePoints);
    int usable = 0;
    for (std::size_t n = 0; n < pairs.size(); ++n) {
      SCOPED_TRACE(pairs[n].Expert->Id.str() + " " + pairs[n].Item->Id.str());
      TPercentileValues v;
      const bool ok = PercentileValues(*pairs[n].Assess, *pairs[n].Item, c->Quantiles, v);
      usable += ok;
      for (int point = 0; point < PercentilePoints; ++point) {
        // The first two rows hold the ids, so the points start at row 2.
        const auto cells = SplitCells(rows[2 + static_cast<std::size_t>(point)]);
        // The label comes first, then one cell for each pair, which is why pair n is read from
        // cell n + 1.
        ASSERT_EQ(cells.size(), pairs.size() + 1);
        // The expected text is made with the same number format as the table, so the cells can be
        // compared as strings without a tolerance.
        EXPECT_EQ(cells[n + 1], ok ? FormatNumber(static_cast<double>(v[point]), wide) : "")
            << "point " << point;
      }
    }
    EXPECT_EQ(usable, 3);  // A's U and L, B's L
    // The file gets the same bytes, written as the rows are made.
    TFixedPrompts prompts((dir / "all").string(), true);
    TOutputChannel out;
    TNumFormat fileFormat{0, 8, 'g'};
    ASSERT_EQ(ExportItems(*c, out, prompts, fileFormat, TExportKind::Distributions,
                          TExportDestination::SingleFile, experts, items)
                  .Status,
              TOutputOutcome::Written);
    // The export sets the width to that of the longest id while it writes and puts the old width
    // back afterwards. The table made in memory needs the same width, or the padding would differ.
    fileFormat.FieldWidth = static_cast<Int16>(ExportIdWidth(*c));
    EXPECT_EQ(test::ReadFileBytes(dir / "all.dis"),
              ExportTableText(*c, TExportKind::Distributions, pairs, fileFormat));
  }
}

TEST_F(ExportFixture, PerPairFilesInTheCaseFolderAreAppendedTo) {
  auto c = Case();
  for (int n = 0; n < 2; ++n) {
    TFixedPrompts prompts(std::nullopt, false);  // no dialog for per-pair files
    TOutputChannel out;
    const TExportOutcome r = ExportItems(
        *c, out, prompts, format, TExportKind::Distributions, TExportDestination::PerPair,
        Ticked(ExportExpertList(*c), {"Ex01"}), Ticked(ExportItemList(*c), {"I001", "Item 2"}));
    EXPECT_EQ(r.Status, TOutputOutcome::Written);
    EXPECT_TRUE(r.FailedFiles.empty());
    EXPECT_EQ(r.Columns, 2);
    // The names follow the order of the pairs, and the blank in "Item 2" becomes an underscore as
    // in the header rows.
    EXPECT_EQ(r.WrittenFiles, (std::vector<std::string>{(dir / "Ex01_I001.dis").string(),
                                                        (dir / "Ex01_Item_2.dis").string()}));
  }
  const auto lines = SplitLines(test::ReadFileBytes(dir / "Ex01_Item_2.dis"));
  ASSERT_EQ(lines.size(), 202u);
  EXPECT_EQ(lines[0], " 0.25\t     0");  // leading blank kept, no header rows
  EXPECT_EQ(lines[1], " 1.00\t0.1579");  // 1 - 1 * 4 / 4.75
  EXPECT_EQ(lines[100], "99.75\t   400");
  EXPECT_EQ(lines[101], lines[0]);
  EXPECT_EQ(SplitLines(test::ReadFileBytes(dir / "Ex01_I001.dis")).size(), 202u);
}

TEST_F(ExportFixture, PerPairFileThatCannotBeOpenedIsReportedAndTheOthersWritten) {
  auto c = Case();
  // A folder that already has the file's name makes opening it for writing fail on any platform,
  // without a need to change access rights.
  std::filesystem::create_directory(dir / "Ex01_I001.dis");  // a folder in the way
  TFixedPrompts prompts(std::nullopt, false);
  TOutputChannel out;
  const TExportOutcome r = ExportItems(
      *c, out, prompts, format, TExportKind::Distributions, TExportDestination::PerPair,
      Ticked(ExportExpertList(*c), {"Ex01"}), Ticked(ExportItemList(*c), {"I001", "Item 2"}));
  ASSERT_EQ(r.FailedFiles.size(), 1u);
  // The pair that failed comes first, so this also shows that the export goes on after a failure.
  // The file is new, hence one run's 101 lines.
  EXPECT_EQ(SplitLines(test::ReadFileBytes(dir / "Ex01_Item_2.dis")).size(), 101u);
}

TEST_F(ExportFixture, CancelledSingleFileWritesNothingAndKeepsTheWidth) {
  auto c = Case();
  // No path from the prompts stands for a cancelled file dialog.
  TFixedPrompts prompts(std::nullopt, false);
  TOutputChannel out;
  const TExportOutcome r =
      ExportItems(*c, out, prompts, format, TExportKind::Quantiles, TExportDestination::SingleFile,
                  Ticked(ExportExpertList(*c), {"Ex01"}), Ticked(ExportItemList(*c), {"I001"}));
  EXPECT_EQ(r.Status, TOutputOutcome::Cancelled);
  // The width must still be 10 on this way out too, since the same format serves later output.
  EXPECT_EQ(format.FieldWidth, 10);
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

// S1 (UNI, realisation 15) assessed 10.5/15.5/20.5 and 12.5/16.5/21.5
// (no whole numbers, which the run nudges): with the run's overshoot of 0.1
// its range is [10.5 - 1.1, 21.5 + 1.1].
test::CaseBuilder TwoExpertsOnUniItems() {
  // Returns the builder and not a finished case, so that a test can replace an assessment before
  // it builds.
  return test::CaseBuilder()
      .item("S1", "UNI", 15.0f)
      .item("S2", "UNI", 25.0f)
      .expert("A")
      .expert("B")
      .assess("A", "S1", {10.5f, 15.5f, 20.5f})
      .assess("B", "S1", {12.5f, 16.5f, 21.5f})
      .assess("A", "S2", {20.5f, 24.5f, 30.5f})
      .assess("B", "S2", {21.5f, 26.5f, 29.5f});
}

TEST(ComputeMissingRanges, ItemsWithoutARangeGetTheRunsRangesAndComputedOnesStay) {
  auto fresh = TwoExpertsOnUniItems().build();
  ASSERT_TRUE(ComputeMissingRanges(*fresh));
  // The lowest and highest values of both experts are 10.5 and 21.5, a span of 11. A tenth of it,
  // 1.1, is added at both ends: 9.4 and 22.6.
  EXPECT_FLOAT_EQ(fresh->Items[1]->IntrinsicLow, 9.4f);
  EXPECT_FLOAT_EQ(fresh->Items[1]->IntrinsicHigh, 22.6f);

  // Ranges left by a run or a range graph are the ones the export reads.
  auto computed = TwoExpertsOnUniItems().build();
  // These bounds differ from the 9.4 and 22.6 that a computation would give, so a range that was
  // overwritten would show.
  computed->Items[1]->IntrinsicLow = 10;
  computed->Items[1]->IntrinsicHigh = 22;
  computed->Items[2]->IntrinsicLow = 20;
  computed->Items[2]->IntrinsicHigh = 30;
  ASSERT_TRUE(ComputeMissingRanges(*computed));
  EXPECT_EQ(computed->Items[1]->IntrinsicLow, 10.0f);
  EXPECT_EQ(computed->Items[2]->IntrinsicHigh, 30.0f);

  // Assessments the check refuses get no range.
  auto refused = TwoExpertsOnUniItems().assess("B", "S2", {29.5f, 26.5f, 21.5f}).build();
  // B's values for S2 now fall instead of rising, so the check refuses them and the call reports
  // failure.
  EXPECT_FALSE(ComputeMissingRanges(*refused));
  // S1 has valid assessments but gets no range either: one refused assessment leaves the other
  // item's range unset too.
  EXPECT_EQ(refused->Items[1]->IntrinsicHigh, 0.0f);
}

}  // namespace
}  // namespace orvane
