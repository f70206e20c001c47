// Results as CSV tables for spreadsheets and scripts: a header row, then one
// row per record, fields separated by commas, a field quoted ("...", with
// inner quotes doubled) when it holds a comma, a quote, a line break or a
// blank at either end; numbers with "." as decimal separator whatever the
// locale, 9 significant digits (a stored single reads back exactly), an empty
// field for a missing value; CR LF line ends.
#pragma once

#include <string>
#include <vector>

namespace orvane {

struct TCsvTable {
  std::string FileName;  // the name the table is written under, "crossval_splits.csv"
  std::vector<std::string> Header;
  std::vector<std::vector<std::string>> Rows;

  // The whole file.
  std::string Text() const;
};

// A field as the table writes it.
std::string CsvField(const std::string& text);
// A stored real: 9 significant digits; "" when missing or not finite.
std::string CsvNumber(float value);
std::string CsvCount(long long value);

}  // namespace orvane
