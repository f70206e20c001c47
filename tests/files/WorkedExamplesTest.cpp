// The two worked example files, read into an empty case and written back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "files/RFiles.h"
#include "support/CommaLocale.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::ReadFileBytes;
using test::ScratchDir;
using test::WriteFileBytes;

// Two items (Seed1 UNI, Target1 LOG), two experts, the default quantile set,
// no names or marks. Each assessment line is 84 characters with its final
// space; each item line is 214.
const std::string kExampleDtt =
    "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95\r\n"
    "    1     Exp1    1          Seed1 UNI  2.50000E+0000  1.00000E+0001  4.00000E+0001 \r\n"
    "    1     Exp1    2        Target1 LOG  1.00000E-0003  5.00000E-0002  2.00000E+0000 \r\n"
    "    2     Exp2    1          Seed1 UNI  5.00000E+0000  1.25000E+0001  2.00000E+0001 \r\n"
    "    2     Exp2    2        Target1 LOG  1.00000E-0002  1.00000E-0001  1.00000E+0000 \r\n";

const std::string kExampleRls = "    1          Seed1  2.00000E+0001 UNI " + std::string(173, ' ') +
                                " \r\n" + "    2        Target1 -9.99600E+0002 LOG " +
                                std::string(173, ' ') + " \r\n";

// Writes both files of the example into dir and reads them into c, the
// assessments first as opening a case does.
void ReadExampleCase(const ScratchDir& dir, TCase& c) {
  WriteFileBytes(dir / "ex.dtt", kExampleDtt);
  WriteFileBytes(dir / "ex.rls", kExampleRls);
  ASSERT_TRUE(ReadAssessmentsFile(c, dir / "ex.dtt").ok());
  ASSERT_TRUE(ReadRealisationsFile(c, dir / "ex.rls").ok());
}

TEST(WorkedExamples, FixturesHaveTheDocumentedLineLengths) {
  // Guards the fixtures themselves: 84 + CR LF per assessment line, 214 + CR LF per item line.
  EXPECT_EQ(kExampleDtt.size(), 52u + 2 + 4 * (84 + 2));
  EXPECT_EQ(kExampleRls.size(), 2u * (214 + 2));
}

TEST(WorkedExamples, AssessmentsFileReadsIntoTheDocumentedCase) {
  test::InEachLocale([&] {
    ScratchDir dir;
    WriteFileBytes(dir / "ex.dtt", kExampleDtt);
    auto c = std::make_unique<TCase>();
    const TReadResult r = ReadAssessmentsFile(*c, dir / "ex.dtt");
    ASSERT_TRUE(r.ok()) << r.Line << " " << r.IoError;
    EXPECT_TRUE(r.Warnings.empty());

    ASSERT_EQ(c->Quantiles.Count, 3);
    EXPECT_EQ(c->Quantiles.Levels[1], 0.05f);
    EXPECT_EQ(c->Quantiles.Levels[2], 0.5f);
    EXPECT_EQ(c->Quantiles.Levels[3], 0.95f);
    EXPECT_EQ(c->Quantiles.Mass[4], static_cast<float>(1.0L - 0.95f));
    ASSERT_TRUE(c->Items[1] && c->Items[2]);
    EXPECT_FALSE(c->Items[3]);
    EXPECT_EQ(c->Items[1]->Id.str(), "Seed1");
    EXPECT_EQ(c->Items[1]->Scale.str(), "UNI");
    EXPECT_EQ(c->Items[2]->Id.str(), "Target1");
    EXPECT_EQ(c->Items[2]->Scale.str(), "LOG");
    ASSERT_TRUE(c->Experts[1] && c->Experts[2]);
    EXPECT_FALSE(c->Experts[3]);
    EXPECT_EQ(c->Experts[1]->Id.str(), "Exp1");
    EXPECT_EQ(c->Experts[2]->Id.str(), "Exp2");
    EXPECT_EQ(c->ExpertCount, 0);  // not counted until the check runs

    const TAssessRec& a = *c->Experts[2]->Assess[1];
    EXPECT_EQ(a.Item, c->Items[1].get());
    EXPECT_EQ(a.Values[1], 5.0f);
    EXPECT_EQ(a.Values[2], 12.5f);
    EXPECT_EQ(a.Values[3], 20.0f);
    EXPECT_EQ(c->Experts[1]->Assess[2]->Values[1], 0.001f);
    EXPECT_EQ(c->Experts[1]->Assess[2]->Item, c->Items[2].get());
  });
}

TEST(WorkedExamples, RealisationsAfterAssessmentsCompleteTheItems) {
  ScratchDir dir;
  auto c = std::make_unique<TCase>();
  ASSERT_NO_FATAL_FAILURE(ReadExampleCase(dir, *c));

  EXPECT_FALSE(c->Items[3]);  // both found by identifier
  const TItemRec& seed = *c->Items[1];
  EXPECT_TRUE(seed.HasRealization);
  EXPECT_EQ(seed.Realization, 20.0f);
  // The written -999.6 is a number: the flag is set, but it is no seed item.
  const TItemRec& target = *c->Items[2];
  EXPECT_TRUE(target.HasRealization);
  EXPECT_EQ(target.Realization, MissingValue);
  EXPECT_FALSE(target.Realization > MissingThreshold);
  // No assessment was added: both experts already had both.
  for (int e = 1; e <= 2; ++e) {
    EXPECT_FALSE(c->Experts[e]->Assess[3]) << e;
  }
}

TEST(WorkedExamples, WritingTheReadCaseGivesTheSameBytes) {
  test::InEachLocale([&] {
    ScratchDir dir;
    auto c = std::make_unique<TCase>();
    ASSERT_NO_FATAL_FAILURE(ReadExampleCase(dir, *c));

    ASSERT_TRUE(WriteAssessmentsFile(*c, dir / "out.dtt").Ok);
    ASSERT_TRUE(WriteRealisationsFile(*c, dir / "out.rls").Ok);
    EXPECT_EQ(ReadFileBytes(dir / "out.dtt"), kExampleDtt);
    EXPECT_EQ(ReadFileBytes(dir / "out.rls"), kExampleRls);
  });
}

}  // namespace
}  // namespace orvane
