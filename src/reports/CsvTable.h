// The results of the analyses as CSV tables for spreadsheets and scripts, in
// the form of the batch program's other CSV tables (files/CsvFormat.h): a
// header row, then one row per record; numbers in their shortest text that
// reads back as the same single, "." decimals whatever the locale, an empty
// cell for a missing value; CR LF line ends.
#pragma once

#include <string>
#include <vector>

#include "files/CsvFormat.h"  // CsvNumber

namespace orvane {

struct TCsvTable {
  std::string FileName;  // the name the table is written under, "crossval_splits.csv"
  std::vector<std::string> Header;
  std::vector<std::vector<std::string>> Rows;

  // The whole file.
  std::string Text() const;
};

std::string CsvCount(long long value);

}  // namespace orvane
