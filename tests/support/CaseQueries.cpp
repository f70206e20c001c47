/*
 * Read-only walks over the slot arrays of a case; the id lists test the index before the slot, so
 * a full array also ends the loop.
 */
#include "support/CaseQueries.h"

namespace orvane::test {

Ids ItemIds(const TCase& c) {
  Ids ids;
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) ids.push_back(c.Items[i]->Id);
  return ids;
}

Ids ExpertIds(const TCase& c) {
  Ids ids;
  for (int e = 1; e <= MaxExpertSlots && c.Experts[e]; ++e) ids.push_back(c.Experts[e]->Id);
  return ids;
}

int CountOccupied(const TExpertRec& x) {
  int n = 0;
  for (const auto& a : x.Assess) n += a != nullptr;
  return n;
}

}  // namespace orvane::test
