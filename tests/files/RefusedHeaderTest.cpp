// A merged file whose header is refused leaves its text in HeaderLine; saving
// must still give a file that reads back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "files/RFiles.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::ScratchDir;
using test::WriteFileBytes;

// The header to write must come from the levels in the case and not from the refused text, or the
// saved file would be refused in turn.
TEST(RefusedHeader, SavedCaseGetsTheHeaderOfItsQuantileSet) {
  ScratchDir dir;
  WriteFileBytes(
      dir / "a.dtt",
      "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=  10  50  90\r\n"
      "    1     Exp1    1          Seed1 UNI  2.50000E+0000  1.00000E+0001  4.00000E+0001 \r\n");
  // Refused for its count of 99; the levels behind it are in order.
  WriteFileBytes(dir / "bad.dtt", "* TALEM ASCII OUTPUT FILE. NQ=  99   QU=   5  50  95\r\n");
  auto c = std::make_unique<TCase>();
  ASSERT_TRUE(ReadAssessmentsFile(*c, (dir / "a.dtt").string()).ok());
  // Reading into a case that already holds data merges the file. The failure must leave the
  // quantile set of the first file alone, as the next check shows.
  EXPECT_EQ(ReadAssessmentsFile(*c, (dir / "bad.dtt").string()).Line, 1);  // the merge fails
  EXPECT_EQ(c->Quantiles.Count, 3);

  const std::string text = AssessmentsText(*c);
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=  10  50  90");
  WriteFileBytes(dir / "back.dtt", text);
  auto back = std::make_unique<TCase>();
  ASSERT_TRUE(ReadAssessmentsFile(*back, (dir / "back.dtt").string()).ok());
  EXPECT_EQ(back->Quantiles.Levels, c->Quantiles.Levels);
  EXPECT_EQ(back->Experts[1]->Assess[1]->Values[3], 40.0f);
}

TEST(RefusedHeader, AValidHeaderIsWrittenAsItWasRead) {
  auto c = std::make_unique<TCase>();
  ASSERT_TRUE(ParseHeaderLine(*c, "* my own words nq=   2   qu=  25  75  and more   "));
  // The reader's own words and lower-case keys are kept, and only the spaces at the end go. With
  // no experts in the case, the header is the whole file.
  const std::string text = AssessmentsText(*c);
  EXPECT_EQ(text, "* my own words nq=   2   qu=  25  75  and more\r\n");
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

TEST(RefusedHeader, LevelsMustBeProbabilities) {
  // A refused header keeps the 3 levels set before it.
  struct Row {
    const char* line;
    bool accepted;
    int count;
  };
  // 0 and 100 are still accepted, 101 and -5 are not. A level takes four columns, so 99.9 directly
  // behind the equals sign is one level.
  const Row rows[] = {
      {"* NQ=   2   QU=   0 100", true, 2},        {"* NQ=   2   QU=  50 101", false, 3},
      {"* NQ=   3   QU=   66666666666", false, 3},  // 6 %, 6666 %, 6666 %
      {"* NQ=   2   QU=  -5  50", false, 3},       {"* NQ=   1   QU=99.9", true, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    auto c = std::make_unique<TCase>();
    // Gives the case three levels first, so that a refused header can be told from an accepted one
    // by the count.
    ASSERT_TRUE(ParseHeaderLine(*c, "* NQ=   3   QU=   5  50  95"));
    EXPECT_EQ(ParseHeaderLine(*c, r.line), r.accepted);
    EXPECT_EQ(c->Quantiles.Count, r.count);
    // There is one bin more than there are levels. The bound is 0 and not above it, because levels
    // 0 and 100 leave the outer bins empty. Had 50 and 101 been taken over, the last bin would be
    // negative.
    for (int k = 1; k <= c->Quantiles.Count + 1; ++k) EXPECT_GE(c->Quantiles.Mass[k], 0.0f);
  }
}

}  // namespace
}  // namespace orvane
