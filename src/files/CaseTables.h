// A case as two CSV tables, the way analysts keep their data, and a case made
// from such tables: the assessments table has one row per expert and item
// with one column per quantile level; the realisations table one row per
// item with its id, realisation, scale, full name and filter mark. A case
// written as tables and made again from them is written to the same bytes of
// its case files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "case/Globals.h"
#include "files/CaseWarnings.h"
#include "files/CsvFormat.h"
#include "files/SafeWrite.h"

namespace orvane {

// The columns of the two tables, in the order they are written.
inline constexpr const char* ExpertColumn = "expert";
inline constexpr const char* ItemColumn = "item";
inline constexpr const char* ExpertNameColumn = "expert_name";
inline constexpr const char* ExpertFilteredColumn = "expert_filtered";
inline constexpr const char* RealisationColumn = "realisation";
inline constexpr const char* ScaleColumn = "scale";
inline constexpr const char* FullNameColumn = "full_name";
inline constexpr const char* FilteredColumn = "filtered";

struct TCaseTables {
  std::string Assessments;   // expert,item,5%,50%,95%,expert_name,expert_filtered
  std::string Realisations;  // item,realisation,scale,full_name,filtered
};

// The heading of a level's column: its percentage, the shortest that gives
// the level back, and "%" ("5%", "12.5%").
std::string LevelColumnName(float level);

// The tables of a case as read from its files. A value that reads as missing
// is an empty cell; every other value is the shortest text that reads back as
// the same single.
TCaseTables CaseTablesText(const TCase& c);
// The same two tables written row by row into the writers.
void WriteCaseTables(const TCase& c, SafeFileWriter& assessments, SafeFileWriter& realisations);

struct TTablesRead {
  bool Ok = false;
  // When not Ok: "{file}, row {r}, column {c} ({name}): {what}", the first
  // thing that cannot be taken.
  std::string Message;
  std::vector<TCaseWarning> Warnings;
};

// Makes the case (c empty) from the two tables' texts, named for the
// messages. `levels` (percentages, "5", "50", "95"), when not empty, gives the
// quantile levels of the level columns, which otherwise come from their
// headings; `separator` is the cells' separator, or FindSeparator to take
// each table's from its header. A missing value is an empty cell, NA or NaN
// (in any letter case); a column of neither table (notes, units, an index
// without a heading) is left out with one warning that names them. Nothing
// is cut to fit the case files: an id or name too long for them, a value
// they cannot hold or a scale that is neither UNI nor LOG is refused with its
// row and column.
TTablesRead CaseFromTables(TCase& c, std::string_view assessments,
                           const std::string& assessmentsName, std::string_view realisations,
                           const std::string& realisationsName,
                           const std::vector<std::string>& levels = {},
                           char separator = FindSeparator);

// The same from the two table files, read row by row: a million rows take
// no more memory than the case they make. The files are named in the
// messages by their paths; one that cannot be opened or read gives the
// system's message ("Cannot open {path}: ...", "Cannot read {path}: ...").
TTablesRead CaseFromTableFiles(TCase& c, const std::string& assessmentsPath,
                               const std::string& realisationsPath,
                               const std::vector<std::string>& levels = {},
                               char separator = FindSeparator);

}  // namespace orvane
