// Every field of a case as text lines, one per field ("Items[2].IntrinsicLow
// = 0x41200000"), so that two cases compare field by field and a difference
// names the field. Reals are written as their bits (NaN and -0 included);
// a record pointer is written as the slot that holds the record.
#pragma once

#include <string>
#include <vector>

#include "case/Globals.h"

namespace orvane::test {

std::vector<std::string> CaseDump(const TCase& c);

// The lines in which two dumps differ, at most `limit` of them, for a message.
std::string DumpDifferences(const std::vector<std::string>& a, const std::vector<std::string>& b,
                            std::size_t limit = 12);

}  // namespace orvane::test
