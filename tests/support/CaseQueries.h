// What the tests read back from a case: the identifiers of the occupied
// slots in order and the number of assessment slots an expert uses.
#pragma once

#include <string>
#include <vector>

#include "case/Globals.h"

namespace orvane::test {

using Ids = std::vector<std::string>;

// The ids of the items, and of the experts and decision makers, from slot 1
// up to the first empty slot.
Ids ItemIds(const TCase& c);
Ids ExpertIds(const TCase& c);

// The occupied slots of the expert's assessment list, gaps included.
int CountOccupied(const TExpertRec& x);

}  // namespace orvane::test
