/*
 * Lays out small cases for the tests from a chain of calls. The chained calls only record a plan
 * inside the builder; build() turns that plan into a new case, items first, then experts with an
 * assessment of each item, then the quantile values. Ids are looked up as soon as they are named,
 * so an item or expert must be declared before a call that refers to it. The fixtures at the end
 * return filled builders, which a test can still extend before building.
 */
#include "support/CaseBuilder.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "case/Utils.h"

namespace orvane::test {

std::string HeaderLineFor(const std::vector<float>& levels) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d", static_cast<int>(levels.size()));
  std::string line = std::string("* TALEM ASCII OUTPUT FILE. NQ=  ") + buf + "   QU=";
  for (float level : levels) {
    // Rounds instead of truncating: 0.95f times 100 is slightly below 95 and a plain cast would
    // print 94. The width of four supplies the blanks between the levels.
    std::snprintf(buf, sizeof buf, "%4ld", std::lround(static_cast<double>(level) * 100.0));
    line += buf;
  }
  return line;
}

std::string NumberedId(const char* prefix, long number) {
  std::string id(prefix);
  id += std::to_string(number);
  return id;
}

void SetScores(TExpertRec& e, float calibration, float infoTotal, float infoRealiz, Int32 seeds,
               float unnormWeight, float weightWithoutDm, float weightWithDm) {
  e.Calibration = calibration;
  e.MeanInfoTotal = infoTotal;
  e.MeanInfoRealiz = infoRealiz;
  e.SeedCount = seeds;
  e.UnnormWeight = unnormWeight;
  e.UserWeight = weightWithoutDm;
  e.NormWeightDm = weightWithDm;
}

CaseBuilder::CaseBuilder() : levels_{0.05f, 0.5f, 0.95f} {}

CaseBuilder& CaseBuilder::quantiles(std::vector<float> levels) {
  // Level slots in a case run from 1 to MaxQuantiles, so a longer list would not fit. Call this
  // before assess(), which checks its values against the levels set at that moment.
  if (levels.empty() || levels.size() > MaxQuantiles)
    throw std::invalid_argument("bad level count");
  levels_ = std::move(levels);
  return *this;
}

CaseBuilder& CaseBuilder::item(const std::string& id, const std::string& scale,
                               std::optional<float> realization) {
  // Duplicate ids are not rejected here; later lookups by id reach the first one declared.
  items_.push_back({id, "", scale, realization, false});
  return *this;
}

CaseBuilder& CaseBuilder::itemName(const std::string& id, const std::string& fullName) {
  findItem(id).fullName = fullName;
  return *this;
}

CaseBuilder& CaseBuilder::expert(const std::string& id, const std::string& fullName) {
  experts_.push_back({id, fullName, std::nullopt, false});
  return *this;
}

CaseBuilder& CaseBuilder::assess(const std::string& expertId, const std::string& itemId,
                                 std::vector<float> values) {
  // Both lookups are made only for their exception. The unbounded searches in build() rely on
  // every planned assessment naming a declared expert and item.
  findExpert(expertId);
  findItem(itemId);
  // Fewer values than levels are accepted; build() then leaves the remaining quantiles of that
  // assessment untouched.
  if (values.size() > levels_.size()) throw std::invalid_argument("more values than quantiles");
  assessments_.push_back({expertId, itemId, std::move(values)});
  return *this;
}

CaseBuilder& CaseBuilder::filteredItem(const std::string& id) {
  findItem(id).filtered = true;
  return *this;
}

CaseBuilder& CaseBuilder::filteredExpert(const std::string& id) {
  findExpert(id).filtered = true;
  return *this;
}

CaseBuilder& CaseBuilder::userWeight(const std::string& expertId, float weight) {
  // Goes to the same record field that SetScores() fills with the normalised weight without the
  // DM, so a later SetScores() on the built expert replaces it.
  findExpert(expertId).userWeight = weight;
  return *this;
}

CaseBuilder& CaseBuilder::countExperts() {
  countExperts_ = true;
  return *this;
}

// The reference points into items_, so use it at once: the next item() may reallocate the vector.
CaseBuilder::PlannedItem& CaseBuilder::findItem(const std::string& id) {
  for (auto& it : items_) {
    if (it.id == id) return it;
  }
  throw std::invalid_argument("unknown item " + id);
}

CaseBuilder::PlannedExpert& CaseBuilder::findExpert(const std::string& id) {
  for (auto& ex : experts_) {
    if (ex.id == id) return ex;
  }
  throw std::invalid_argument("unknown expert " + id);
}

// Leaves the plan unchanged, so one builder can build several independent cases. The plan counts
// from 0 and the case from 1, hence the + 1 on each slot.
std::unique_ptr<TCase> CaseBuilder::build() const {
  auto c = std::make_unique<TCase>();
  c->HeaderLine = HeaderLineFor(levels_);
  c->Quantiles.Count = static_cast<Int16>(levels_.size());
  for (std::size_t k = 0; k < levels_.size(); ++k) c->Quantiles.Levels[k + 1] = levels_[k];
  // Needs the count and the levels in place, since the masses are derived from them.
  UpdateMasses(c->Quantiles);

  for (std::size_t i = 0; i < items_.size(); ++i) {
    const PlannedItem& spec = items_[i];
    TItemRec* item = NewItemAt(*c, spec.id, spec.fullName, static_cast<int>(i + 1));
    item->Scale = spec.scale;
    item->Filtered = spec.filtered;
    if (spec.realization) {
      // Value and flag are set together; an item without a realisation keeps both as NewItemAt
      // left them and serves as a target.
      item->Realization = *spec.realization;
      item->HasRealization = true;
    }
  }
  for (std::size_t e = 0; e < experts_.size(); ++e) {
    const PlannedExpert& spec = experts_[e];
    TExpertRec* expert = NewExpertAt(*c, spec.id, spec.fullName, static_cast<int>(e + 1));
    expert->Filtered = spec.filtered;
    if (spec.userWeight) expert->UserWeight = *spec.userWeight;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      // The assessment points at the item record owned by the case, which is why all items are
      // created before the first expert.
      NewAssessmentAt(*expert, static_cast<int>(i + 1))->Item = c->Items[i + 1].get();
    }
  }
  // Assessments are applied in call order, so a second assess() for the same pair overwrites the
  // values it supplies. For example, B on S2 in the two-expert fixture lands in
  // Experts[2]->Assess[2], with 18, 24 and 33 in Values[1] to Values[3].
  for (const PlannedAssessment& spec : assessments_) {
    int e = 0, i = 0;
    while (experts_[e].id != spec.expertId) ++e;
    while (items_[i].id != spec.itemId) ++i;
    TAssessRec& a = *c->Experts[e + 1]->Assess[i + 1];
    for (std::size_t k = 0; k < spec.values.size(); ++k) a.Values[k + 1] = spec.values[k];
  }
  if (countExperts_) c->ExpertCount = static_cast<Int16>(experts_.size());
  // Comes last because the map is built from the finished experts and assessments.
  BuildAssessMap(*c);
  return c;
}

// Realisation 15 falls between the 5 % and 50 % quantiles of both experts. Realisation 25 does so
// for A (20 to 26) but lies above the median for B (24 to 33), so the two experts hit different
// ranges.
CaseBuilder TwoExpertsTwoSeedsBuilder() {
  return CaseBuilder()
      .item("S1", "UNI", 15.0f)
      .item("S2", "UNI", 25.0f)
      .item("T1", "UNI")
      .expert("A")
      .expert("B")
      .assess("A", "S1", {10, 15.5f, 20})
      .assess("A", "S2", {20, 26, 30})
      .assess("A", "T1", {1, 2, 3})
      .assess("B", "S1", {12, 16, 22})
      .assess("B", "S2", {18, 24, 33})
      .assess("B", "T1", {1.5f, 2.5f, 3.5f});
}

// The realisations are whole numbers and the quantiles are not, so no realisation coincides with a
// quantile.
CaseBuilder BayesHandFixtureBuilder() {
  return CaseBuilder()
      .item("S1", "UNI", 15.0f)
      .item("S2", "UNI", 25.0f)
      .item("T1", "UNI")
      .expert("A")
      .expert("B")
      .assess("A", "S1", {10.5f, 15.5f, 20.5f})
      .assess("A", "S2", {20.5f, 27.5f, 30.5f})
      .assess("A", "T1", {1.5f, 2.5f, 3.5f})
      .assess("B", "S1", {12.5f, 16.5f, 22.5f})
      .assess("B", "S2", {18.5f, 24.5f, 33.5f})
      .assess("B", "T1", {1.25f, 2.75f, 4.25f});
}

// Three experts on a UNI seed item, a LOG seed item, a second UNI seed item
// and a LOG target; 5/25/50/75/95 % so that each range has three inner marks.
// Every quantile is fractional, so no value is nudged.
CaseBuilder PlotFixtureBuilder() {
  // The five levels have to be set first: assess() would reject five values against the default
  // three. The data cover special positions too: A's median for S2 equals the realisation 0.75,
  // and the realisation of S1, 15.5, lies above C's highest quantile, 15.25.
  return CaseBuilder()
      .quantiles({0.05f, 0.25f, 0.5f, 0.75f, 0.95f})
      .item("S1", "UNI", 15.5f)
      .item("S2", "LOG", 0.75f)
      .item("S3", "UNI", 42.5f)
      .item("T1", "LOG")
      .expert("A")
      .expert("B")
      .expert("C")
      .assess("A", "S1", {10.5f, 12.5f, 14.5f, 16.5f, 20.5f})
      .assess("A", "S2", {0.25f, 0.5f, 0.75f, 1.25f, 2.5f})
      .assess("A", "S3", {30.5f, 35.5f, 40.5f, 45.5f, 50.5f})
      .assess("A", "T1", {1.5f, 3.5f, 5.5f, 7.5f, 9.5f})
      .assess("B", "S1", {12.5f, 13.5f, 15.25f, 16.5f, 18.5f})
      .assess("B", "S2", {0.125f, 0.375f, 0.625f, 0.875f, 1.5f})
      .assess("B", "S3", {20.5f, 25.5f, 30.5f, 35.5f, 40.5f})
      .assess("B", "T1", {2.5f, 4.5f, 6.5f, 8.5f, 12.5f})
      .assess("C", "S1", {5.5f, 8.5f, 11.5f, 13.5f, 15.25f})
      .assess("C", "S2", {0.5f, 0.625f, 0.875f, 1.125f, 1.375f})
      .assess("C", "S3", {41.5f, 42.25f, 43.5f, 44.5f, 45.5f})
      .assess("C", "T1", {0.5f, 1.5f, 2.5f, 3.5f, 4.5f});
}

}  // namespace orvane::test
