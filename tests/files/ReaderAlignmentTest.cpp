// Experts whose assessments file does not cover every item: after reading the
// pair, every expert's list must refer to the same items in the same slots, or
// the run would take one item's values for another's.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "case/Utils.h"
#include "files/RFiles.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::ScratchDir;
using test::WriteFileBytes;

// Exp2 has no line for Seed1.
const std::string kGappedDtt =
    "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95\r\n"
    "    1     Exp1    1          Seed1 UNI  2.50000E+0000  1.00000E+0001  4.00000E+0001 \r\n"
    "    1     Exp1    2        Target1 LOG  1.00000E-0003  5.00000E-0002  2.00000E+0000 \r\n"
    "    2     Exp2    2        Target1 LOG  1.00000E-0002  1.00000E-0001  1.00000E+0000 \r\n";

const std::string kRls =
    "    1          Seed1  2.00000E+0001 UNI\r\n"
    "    2        Target1 -9.99600E+0002 LOG\r\n";

TEST(ReaderAlignment, RealisationsCompleteEveryListInItemOrder) {
  ScratchDir dir;
  WriteFileBytes(dir / "g.dtt", kGappedDtt);
  WriteFileBytes(dir / "g.rls", kRls);
  auto c = std::make_unique<TCase>();
  ASSERT_TRUE(ReadAssessmentsFile(*c, (dir / "g.dtt").string()).ok());
  ASSERT_TRUE(ReadRealisationsFile(*c, (dir / "g.rls").string()).ok());
  BuildAssessMap(*c);
  TAssessRec* seed = AssessmentOf(*c, 2, 1);
  TAssessRec* target = AssessmentOf(*c, 2, 2);
  ASSERT_NE(seed, nullptr);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(seed->Item, c->Items[1].get());
  EXPECT_EQ(seed->Values[2], MissingValue);  // made empty: Exp2 gave no values
  EXPECT_EQ(target->Item, c->Items[2].get());
  EXPECT_EQ(target->Values[2], 0.1f);
  EXPECT_EQ(c->Experts[2]->Assess[3], nullptr);  // no second assessment of Target1
}

TEST(ReaderAlignment, AMergedExpertIsAlignedWhenTheCaseIsChecked) {
  // A merge reads only the assessments file: Exp2 covers Target1 only.
  ScratchDir dir;
  WriteFileBytes(dir / "g.dtt", kGappedDtt);
  auto c = std::make_unique<TCase>();
  ASSERT_TRUE(ReadAssessmentsFile(*c, (dir / "g.dtt").string()).ok());
  c->Items[1]->HasRealization = true;
  c->Items[1]->Realization = 20;
  CheckAll(*c);
  BuildAssessMap(*c);
  EXPECT_EQ(AssessmentOf(*c, 2, 1)->Item, c->Items[1].get());
  EXPECT_FALSE(AssessmentOf(*c, 2, 1)->Valid);
  EXPECT_EQ(AssessmentOf(*c, 2, 2)->Values[3], 1.0f);
  EXPECT_EQ(c->Experts[2]->SeedCount, 0);
}

}  // namespace
}  // namespace orvane
