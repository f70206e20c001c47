// Field-by-field comparison of two cases, for the tests that require a case
// to be exactly as it was (after a cancelled command) or exactly like another
// (a copy, or the same command done elsewhere). Reals compare by their bits.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "case/Globals.h"

namespace orvane::test {

// Every difference as "where: a vs b" (empty when the cases are equal). Slot
// arrays are compared slot by slot; an assessment's item, the robustness list
// and the active map compare by where they point (array and slot), so a case
// and its copy compare equal.
std::vector<std::string> CaseDifferences(const TCase& a, const TCase& b);

// The differences joined one a line, for a test's failure message.
std::string DifferenceText(const std::vector<std::string>& differences);

// A case of `experts` experts and `items` items (every other a seed item,
// LOG and UNI alternating), with quantiles at 5 %, 50 % and 95 % drawn from
// a fixed seed: the same arguments give the same case.
std::unique_ptr<TCase> GeneratedStudy(int experts, int items, unsigned seed = 7);

}  // namespace orvane::test
