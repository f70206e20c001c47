// The bundled example case: the committed files are what the writers make of
// the generator's case, they read back unchanged, and the case can run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../examples/ReactorCase.h"
#include "case/Utils.h"
#include "files/CaseLoad.h"
#include "support/CommaLocale.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

const std::string kBase = (test::SourceDir() / "examples" / "reactor").string();

TEST(ExampleCase, CommittedFilesAreTheWritersOutputOfTheGenerator) {
  test::InEachLocale([&] {
    auto c = std::make_unique<TCase>();
    example::BuildReactorCase(*c);
    // Regenerate with: build/make_example examples/reactor
    EXPECT_EQ(test::ReadFileBytes(kBase + ".dtt"), AssessmentsText(*c));
    EXPECT_EQ(test::ReadFileBytes(kBase + ".rls"), RealisationsText(*c));
  });
}

TEST(ExampleCase, ReadsBackUnchangedAndPassesTheCheck) {
  test::InEachLocale([&] {
    auto c = std::make_unique<TCase>();
    const LoadResult r = LoadCasePair(*c, kBase);
    ASSERT_TRUE(r.ok()) << r.Message;
    EXPECT_TRUE(r.Warnings.empty());
    EXPECT_EQ(AssessmentsText(*c), test::ReadFileBytes(kBase + ".dtt"));
    EXPECT_EQ(RealisationsText(*c), test::ReadFileBytes(kBase + ".rls"));

    EXPECT_EQ(CheckAll(*c), 6);  // every expert has valid assessments
    EXPECT_EQ(c->Settings.SeedItemCount, 10);
    EXPECT_EQ(c->Settings.SeedAssessCount, 60);
    int uni = 0, log = 0;
    for (int i = 1; i <= 14; ++i) {
      ASSERT_TRUE(c->Items[i]);
      EXPECT_FALSE(c->Items[i]->FullName.empty()) << i;
      (IsLogScale(c->Items[i]->Scale) ? log : uni) += 1;
    }
    EXPECT_FALSE(c->Items[15]);
    EXPECT_GT(uni, 0);
    EXPECT_GT(log, 0);
    for (int e = 1; e <= 6; ++e) {
      EXPECT_EQ(c->Experts[e]->ValidCount, 14) << e;
      EXPECT_FALSE(c->Experts[e]->FullName.empty()) << e;
    }
  });
}

TEST(ExampleCase, WellCalibratedExpertCatchesMoreRealisationsThanTheOverconfidentOne) {
  // Counts, over the seed items, the realisations inside each expert's 5-95%
  // range: the qualities the example is meant to show.
  auto c = std::make_unique<TCase>();
  example::BuildReactorCase(*c);
  auto inside = [&c](int e) {
    int n = 0;
    for (int i = 1; i <= 14; ++i) {
      const TItemRec& item = *c->Items[i];
      const TAssessRec& a = *c->Experts[e]->Assess[i];
      if (IsSeedItem(item) && a.Values[1] < item.Realization && item.Realization < a.Values[3]) {
        ++n;
      }
    }
    return n;
  };
  EXPECT_GE(inside(1), 8);  // well calibrated: about 90%
  EXPECT_LE(inside(2), 4);  // overconfident: narrow ranges that miss
  EXPECT_LE(inside(3), 6);  // biased
}

}  // namespace
}  // namespace orvane
