/*
 * Writes the ticked experts and items as CSV rows, experts outermost, then items, then quantile
 * levels. Each ticked name is looked up in the case, and a name or pair that isn't found is passed
 * over without a message, so after the heading the text holds pairs times levels rows.
 */
#include "reports/QuantilesTable.h"

#include "case/Utils.h"
#include "files/CsvFormat.h"

namespace orvane {

namespace {

const TExpertRec* RecordNamed(const TCase& c, const std::string& id) {
  for (int e = 1; e <= MaxExpertSlots; ++e)
    if (c.Experts[e] && c.Experts[e]->Id.str() == id) return c.Experts[e].get();
  return nullptr;
}

// An empty slot ends the search, so assessments must fill the slots from 1 without gaps; expert
// slots may have gaps.
const TAssessRec* AssessmentNamed(const TExpertRec& x, const std::string& item) {
  for (int k = 1; k <= MaxAssessments; ++k) {
    const TAssessRec* a = x.Assess[k].get();
    if (a == nullptr) break;
    if (a->Item != nullptr && a->Item->Id.str() == item) return a;
  }
  return nullptr;
}

}  // namespace

std::string LongQuantilesCsv(const TCase& c, const TCheckList& experts, const TCheckList& items,
                             int* pairs) {
  std::string text = CsvRow({"expert", "item", "level", "value"});
  int n = 0;
  for (std::size_t e = 0; e < experts.Names.size(); ++e) {
    if (!experts.Ticked[e]) continue;
    const TExpertRec* x = RecordNamed(c, experts.Names[e]);
    if (x == nullptr) continue;
    // Ids are compared as stored, blanks included, and trimmed just for the output.
    const std::string expert(TrimSpaces(x->Id.str()));
    for (std::size_t i = 0; i < items.Names.size(); ++i) {
      if (!items.Ticked[i]) continue;
      const TAssessRec* a = AssessmentNamed(*x, items.Names[i]);
      if (a == nullptr) continue;
      ++n;
      const std::string item(TrimSpaces(a->Item->Id.str()));
      for (int k = 1; k <= c.Quantiles.Count; ++k)
        text += CsvRow({expert, item, ShortestText(c.Quantiles.Levels[static_cast<std::size_t>(k)]),
                        CsvNumber(a->Values[static_cast<std::size_t>(k)])});
    }
  }
  if (pairs != nullptr) *pairs = n;
  return text;
}

}  // namespace orvane
