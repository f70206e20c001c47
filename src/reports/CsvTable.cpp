/*
 * Joins header and rows through CsvRow; a table without rows still gives its header.
 */
#include "reports/CsvTable.h"

#include "files/CsvFormat.h"

namespace orvane {

std::string CsvCount(long long value) { return std::to_string(value); }

std::string TCsvTable::Text() const {
  std::string out = CsvRow(Header);
  for (const auto& r : Rows) out += CsvRow(r);
  return out;
}

}  // namespace orvane
