#include <gtest/gtest.h>

#include <map>

#include "case/Utils.h"
#include "reports/RangeGraph.h"
#include "support/CaseBuilder.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CaseBuilder;

// A label followed by `width` scale columns: blanks, the span character from
// column `from` to `to` (1-based, none when from is 0), then the marks.
std::string Row(const std::string& label, int width, int from, int to, char span,
                const std::map<int, char>& marks) {
  std::string scale(width, ' ');
  for (int p = from; from > 0 && p <= to; ++p) scale[p - 1] = span;
  for (const auto& [p, ch] : marks) scale[p - 1] = ch;
  return label + scale;
}

std::string RightTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Three experts and one decision maker (slot 4, ExpertCount 3) on two items:
//   "Flow"  UNI, realisation 39, range [0, 75]: itemwise a value x lands in
//           column x + 1 (75 columns), expertwise in N(72 x / 75 + 0.50001);
//   "Depth" LOG, no realisation, range [1, 1000]: 10, 100 and 1000 land in
//           itemwise columns 26, 51 and 75 (a third and two thirds of the logs).
// Expert 3's assessments are not valid. The columns below were worked out by
// hand (and checked with single-precision arithmetic in Python).
class RangeGraphFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    c = CaseBuilder()
            .item("Flow", "UNI", 39.0f)
            .item("Depth", "LOG")
            .expert("E1")
            .expert("E2")
            .expert("E3")
            .expert("DMaker 1")
            .assess("E1", "Flow", {9, 29, 59})
            .assess("E1", "Depth", {10, 100, 1000})
            .assess("E2", "Flow", {20, 20.2f, 20.4f})
            .assess("E2", "Depth", {10, 100, 1000})
            .assess("E3", "Flow", {1, 2, 3})
            .assess("DMaker 1", "Flow", {0, 37, 75})
            .assess("DMaker 1", "Depth", {100, 200, 1000})
            .build();
    c->ExpertCount = 3;
    for (int e = 1; e <= 4; ++e)
      for (int k = 1; k <= 2; ++k) c->Experts[e]->Assess[k]->Valid = e != 3;
    c->Items[1]->IntrinsicLow = 0;
    c->Items[1]->IntrinsicHigh = 75;
    c->Items[2]->IntrinsicLow = 1;
    c->Items[2]->IntrinsicHigh = 1000;
    format.FieldWidth = 2;
  }

  std::unique_ptr<TCase> c;
  TNumFormat format;
};

TEST_F(RangeGraphFixture, ItemwiseBlocks) {
  const auto lines = RangeGraphLines(*c, format, RangeItemwise);
  const std::vector<std::string> expected = {
      "                          Range graph of input data",
      "Item no.:   1 Item name: Flow Scale: UNI",
      "Experts",
      Row("  1 ", 75, 10, 60, '-', {{10, '['}, {30, '*'}, {60, ']'}}),
      Row("  2 ", 75, 0, 0, ' ', {{21, '|'}}),
      "  3 " + std::string(75, ' '),
      // The id replaces "DM  " and the first two scale columns.
      "DMaker" + Row("", 75, 1, 75, '=', {{38, '*'}, {75, ']'}}).substr(2),
      Row("Real", 75, 1, 75, ':', {{40, '#'}}),
      std::string(4 + 39, ' ') + "39",
      "     0" + std::string(70, ' ') + "75",
      "",
      "Item no.:   2 Item name: Depth Scale: LOG",
      "Experts",
      Row("  1 ", 75, 26, 75, '-', {{26, '['}, {51, '*'}, {75, ']'}}),
      Row("  2 ", 75, 26, 75, '-', {{26, '['}, {51, '*'}, {75, ']'}}),
      "  3 " + std::string(75, ' '),
      // 100, 200 and 1000: columns 51, N(75 ln 200 / ln 1000 + 0.50001) = 58, 75.
      "DMaker" + Row("", 75, 51, 75, '=', {{51, '['}, {58, '*'}, {75, ']'}}).substr(2),
      "    " + std::string(75, '~'),
      "     1" + std::string(68, ' ') + "1000",
      "",
  };
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t n = 0; n < lines.size(); ++n) {
    SCOPED_TRACE("line " + std::to_string(n));
    EXPECT_EQ(lines[n], expected[n]);
    EXPECT_LE(lines[n].size(), 79u);
  }
  // The high value of every scale line ends in column 78.
  EXPECT_EQ(lines[9].size(), 78u);
  EXPECT_EQ(lines[18].size(), 78u);
}

TEST_F(RangeGraphFixture, ExpertwiseBlocksListOnlySeedItems) {
  const auto lines = RangeGraphLines(*c, format, RangeExpertwise);
  const std::string real = Row("Real   ", 72, 1, 72, ':', {{38, '#'}});
  const std::vector<std::string> expected = {
      "                          Range graph of input data",
      "Expert no. :    1     Expert name:  E1        ",
      "Items",
      Row("  1(U) ", 72, 9, 57, '-', {{9, '['}, {28, '*'}, {57, ']'}}),
      real,
      "",
      "Expert no. :    2     Expert name:  E2        ",
      "Items",
      // 20, 20.2 and 20.4 all land in column N(19.2 + 0.50001) = 20.
      Row("  1(U) ", 72, 0, 0, ' ', {{20, '|'}}),
      real,
      "",
      "Expert no. :    3     Expert name:  E3        ",
      "Items",
      "  1(U) " + std::string(72, ' '),
      real,
      "",
      "Expert no. :  DM      Expert name:  DMaker 1        ",
      "Items",
      Row("  1(U) ", 72, 1, 72, '=', {{1, '['}, {36, '*'}, {72, ']'}}),
      real,
      "",
  };
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t n = 0; n < lines.size(); ++n) {
    SCOPED_TRACE("line " + std::to_string(n));
    EXPECT_EQ(lines[n], expected[n]);
  }
}

TEST_F(RangeGraphFixture, DecisionMakerIdIsWrittenOverTheLineStart) {
  struct Case {
    const char* id;
    const char* start;  // the first six characters of the line
  };
  const Case cases[] = {
      {"A", "A     "},         // copying ends at 2: positions 2 and 3 blank
      {"AB", "AB    "},        // ends at 3: position 3 blank
      {"ABC", "ABC   "},       //
      {"DMaker 1", "DMaker"},  // stops before the blank that starts "1"
      {"Best DM", "Best  "},   // stops at position 5
      {"Opt", "Opt   "},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.id);
    c->Experts[4]->Id = cs.id;
    // Flow from 37 to 39: columns 38 to 40, so the start is blank.
    for (int k = 1; k <= 3; ++k)
      c->Experts[4]->Assess[1]->Values[k] = 36.0f + static_cast<float>(k);
    const auto lines = RangeGraphLines(*c, format, RangeItemwise);
    EXPECT_EQ(lines[6].substr(0, 6), cs.start);
    EXPECT_EQ(RightTrimmed(lines[6].substr(6)),
              RightTrimmed(Row("", 75, 38, 40, '=', {{38, '['}, {39, '*'}, {40, ']'}}).substr(2)));
  }
}

TEST_F(RangeGraphFixture, ValueLineStaysOnTheScale) {
  struct Case {
    float realisation;
    std::string expected;
  };
  // "75" at column 76 of the scale would pass its end: it starts at pad
  // W - 2g - 1 = 72 instead. Near the left end the pad is 1.
  const Case cases[] = {
      {75.0f, std::string(4 + 72, ' ') + "75"},
      {0.0f, std::string(4 + 1, ' ') + " 0"},
      {0.5f, std::string(4 + 1, ' ') + "0.5"},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.realisation);
    c->Items[1]->Realization = cs.realisation;
    const auto lines = RangeGraphLines(*c, format, RangeItemwise);
    EXPECT_EQ(lines[8], cs.expected);
  }
}

TEST(QuantileMark, MarksByNumberOfLevels) {
  struct Case {
    std::vector<float> levels;
    const char* marks;
  };
  const Case cases[] = {
      {{0.5f}, "|"},
      {{0.05f, 0.95f}, "[]"},
      {{0.05f, 0.5f, 0.95f}, "[*]"},
      {{0.05f, 0.25f, 0.75f, 0.95f}, "[<>]"},
      {{0.05f, 0.25f, 0.5f, 0.75f, 0.95f}, "[<*>]"},
      {{0.05f, 0.25f, 0.4f, 0.6f, 0.75f, 0.95f}, "[<<>>]"},
      {{0.01f, 0.05f, 0.25f, 0.5f, 0.75f, 0.95f, 0.99f}, "[<<*>>]"},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.marks);
    TQuantileSet q;
    q.Count = static_cast<Int16>(cs.levels.size());
    for (std::size_t k = 0; k < cs.levels.size(); ++k) q.Levels[k + 1] = cs.levels[k];
    std::string marks;
    for (int k = 1; k <= q.Count; ++k) marks += QuantileMark(q, k);
    EXPECT_EQ(marks, cs.marks);
  }
}

TEST(BuildRangeGraph, UsesRangesWithoutOvershootAndRestoresTheSettings) {
  auto c = CaseBuilder()
               .item("Flow", "UNI", 85.5f)
               .item("Level", "UNI", 2.5f)
               .expert("E1")
               .expert("E2")
               .assess("E1", "Flow", {10.5f, 40.5f, 70.5f})
               .assess("E2", "Flow", {5.5f, 50.5f, 80.5f})
               .assess("E1", "Level", {1.5f, 2.25f, 3.5f})
               .assess("E2", "Level", {1.25f, 2.25f, 3.25f})
               .build();
  ASSERT_GT(CheckAll(*c), 0);
  c->Settings.IntrinsicRange = 0.1f;
  TEngine eng;
  TNumFormat format;
  const auto lines = BuildRangeGraph(*c, eng, format, RangeItemwise);
  EXPECT_EQ(c->Settings.IntrinsicRange, 0.1f);
  EXPECT_EQ(format.FieldWidth, 10);
  // The smallest first quantile and the realisation, the largest value.
  EXPECT_EQ(c->Items[1]->IntrinsicLow, 5.5f);
  EXPECT_EQ(c->Items[1]->IntrinsicHigh, 85.5f);
  // Range 80 over 75 columns: 10.5 lands in N(75 * 5 / 80 + 0.50001) = 5.
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[3].substr(0, 10), "  1     [-");
  EXPECT_EQ(lines[4].substr(0, 5), "  2 [");
  EXPECT_EQ(lines[5], Row("Real", 75, 1, 75, ':', {{75, '#'}}));
  EXPECT_EQ(lines[7], "    5.5" + std::string(67, ' ') + "85.5");
}

TEST(SaveRangeGraph, WritesEveryLineWithCrLfAndAsksBeforeOverwriting) {
  test::ScratchDir dir;
  const std::vector<std::string> lines = {"title", "", "x"};
  TOutputChannel out;
  TFixedPrompts first((dir / "graph").string(), true);
  EXPECT_EQ(SaveRangeGraph(lines, RangeExpertwise, out, first, "dam").Status,
            TOutputOutcome::Written);
  EXPECT_EQ(first.OfferedFilter, "RangeGraph files (*.rge)|*.rge");
  EXPECT_TRUE(first.Asked.empty());
  EXPECT_EQ(test::ReadFileBytes(dir / "graph.rge"), "title\r\n\r\nx\r\n");
  TFixedPrompts second((dir / "graph").string(), false);
  EXPECT_EQ(SaveRangeGraph({"other"}, RangeExpertwise, out, second, "dam").Status,
            TOutputOutcome::Cancelled);
  ASSERT_EQ(second.Asked.size(), 1u);
  EXPECT_EQ(second.Asked[0], "Output file GRAPH.RGE already exists. Overwrite?");
  EXPECT_EQ(test::ReadFileBytes(dir / "graph.rge"), "title\r\n\r\nx\r\n");
  TFixedPrompts items((dir / "graph").string(), true);
  EXPECT_EQ(SaveRangeGraph(lines, RangeItemwise, out, items, "dam").Status,
            TOutputOutcome::Written);
  EXPECT_EQ(items.OfferedFilter, "RangeGraph files (*.rgi)|*.rgi");
  EXPECT_TRUE(std::filesystem::exists(dir / "graph.rgi"));
}

TEST(RangeGraphWindows, ClosingAWindowMakesTheOtherModeCurrent) {
  TRangeGraphWindows w;
  EXPECT_FALSE(w.CanSave());
  EXPECT_EQ(w.CurrentMode(), -1);
  w.Open(RangeItemwise);
  w.Open(RangeExpertwise);
  EXPECT_EQ(w.CurrentMode(), RangeExpertwise);
  w.Activate(RangeItemwise);
  EXPECT_EQ(w.CurrentMode(), RangeItemwise);
  w.Close(RangeItemwise);
  EXPECT_EQ(w.CurrentMode(), RangeExpertwise);
  EXPECT_TRUE(w.CanSave());
  w.Close(RangeExpertwise);
  EXPECT_EQ(w.CurrentMode(), RangeItemwise);
  EXPECT_FALSE(w.CanSave());
  EXPECT_EQ(RangeGraphCaption(RangeExpertwise), "Range Graph (Experts)");
  EXPECT_EQ(RangeGraphCaption(RangeItemwise), "Range Graph (Items)");
}

}  // namespace
}  // namespace orvane
