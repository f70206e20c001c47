// The snapshot of the experts' own quantiles taken when Bayesian updates
// replace them, and putting them back. Every assessment the update rewrites
// keeps the number of its entry, so each answer goes back to the record it
// came from, however runs, views, row commands or merges moved the records
// between the slots meanwhile.
#include "case/Snapshot.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <vector>

#include "case/Utils.h"

namespace orvane {

namespace {

// Every assessment of every expert and decision-maker record the case holds:
// in the slots, set aside by filtering, or deleted or cut and waiting in the
// experts undo record.
template <typename Visit>
void ForEachHeldAssessment(TCase& c, Visit&& visit) {
  const auto visitRecord = [&visit](TExpertRec* x) {
    if (x == nullptr) return;
    for (auto& a : x->Assess) {
      if (a) visit(*a);
    }
  };
  for (auto& x : c.Experts) visitRecord(x.get());
  for (auto& x : c.ExpertsSetAside) visitRecord(x.get());
  for (auto& x : c.ExpertsUndo.Buffer) visitRecord(x.get());
}

// The assessments the update rewrites, in its order: experts 1..ExpertCount
// (stopping at an empty slot), each through the assessment map.
template <typename Visit>
void ForEachUpdated(TCase& c, Visit&& visit) {
  const int experts = std::min<int>(c.ExpertCount, MaxExpertSlots);
  for (int e = 1; e <= experts && c.Experts[e]; ++e) {
    for (int i = 1; i <= MaxItems; ++i) {
      TAssessRec* a = AssessmentOf(c, e, i);
      if (a == nullptr) break;
      visit(*a);
    }
  }
}

}  // namespace

bool TakeSnapshot(TCase& c) {
  // Numbers left from an earlier snapshot name nothing any more.
  ForEachHeldAssessment(c, [](TAssessRec& a) { a.OwnValues = 0; });
  c.ValueSnapshot.clear();
  const int nq = std::clamp<int>(c.Quantiles.Count, 0, MaxQuantiles);
  std::size_t count = 0;
  ForEachUpdated(c, [&count](TAssessRec&) { ++count; });
  if (count == 0 || nq == 0) return true;
  std::vector<float> values;
  try {
    values.reserve(count * nq);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  std::vector<TAssessRec*> numbered;
  try {
    numbered.reserve(count);
    ForEachUpdated(c, [&](TAssessRec& a) {
      if (a.OwnValues != 0) return;  // an assessment reached twice keeps its first entry
      numbered.push_back(&a);
      a.OwnValues = static_cast<Int32>(numbered.size());
      values.insert(values.end(), a.Values.begin() + 1, a.Values.begin() + 1 + nq);
    });
    c.ValueSnapshot = TValueSnapshot::Of(static_cast<Int16>(nq), std::move(values));
  } catch (const std::bad_alloc&) {
    for (TAssessRec* a : numbered) a->OwnValues = 0;
    c.ValueSnapshot.clear();
    return false;
  }
  return true;
}

void RestoreSnapshot(TCase& c) {
  const TValueSnapshot& snapshot = c.ValueSnapshot;
  ForEachHeldAssessment(c, [&snapshot](TAssessRec& a) {
    if (const float* own = snapshot.Entry(a.OwnValues))
      std::copy_n(own, snapshot.Count, a.Values.begin() + 1);
    a.OwnValues = 0;
  });
  c.ValueSnapshot.clear();
}

float OwnValue(const TCase& c, const TAssessRec& a, int k) {
  const float* own = c.ValueSnapshot.Entry(a.OwnValues);
  if (own != nullptr && k >= 1 && k <= c.ValueSnapshot.Count) return own[k - 1];
  return a.Values[k];
}

}  // namespace orvane
