/*
 * Fills a case with values computed from the expert and item numbers alone, without random draws,
 * so an expected value can be worked out by hand. The items are made before the experts because
 * each assessment points to its item, and the assessment map is built last.
 */
#include "support/LargeCase.h"

#include "case/Utils.h"
#include "support/CaseBuilder.h"

namespace orvane::test {

std::unique_ptr<TCase> LargePanel(int experts, int seeds, int targets) {
  auto c = std::make_unique<TCase>();
  const std::vector<float> levels{0.05f, 0.5f, 0.95f};
  c->HeaderLine = HeaderLineFor(levels);
  c->Quantiles.Count = 3;
  for (int k = 1; k <= 3; ++k) c->Quantiles.Levels[k] = levels[k - 1];
  UpdateMasses(c->Quantiles);
  const int items = seeds + targets;
  for (int i = 1; i <= items; ++i) {
    const bool seed = i <= seeds;
    TItemRec* item = NewItemAt(*c, seed ? NumberedId("S", i) : NumberedId("T", i - seeds), "", i);
    item->Scale = "UNI";
    item->Realization = seed ? static_cast<float>(10 * i) : MissingValue;
    item->HasRealization = seed;
  }
  for (int e = 1; e <= experts; ++e) {
    TExpertRec* x = NewExpertAt(*c, NumberedId("E", e), "", e);
    const float spread = static_cast<float>(e % 4 + 1);
    for (int i = 1; i <= items; ++i) {
      TAssessRec* a = NewAssessmentAt(*x, i);
      a->Item = c->Items[i].get();
      // For expert 3 and item 4 the shift is 7 % 5 - 2 = 0 and the spread 3 % 4 + 1 = 4, which
      // gives 36, 40 and 44.
      const float median = static_cast<float>(10 * i + (e + i) % 5 - 2);
      a->Values[1] = median - spread;
      a->Values[2] = median;
      a->Values[3] = median + spread;
    }
  }
  BuildAssessMap(*c);
  return c;
}

}  // namespace orvane::test
