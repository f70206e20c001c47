// The batch run's results as CSV tables, made from its JSON document so that
// both always say the same.
#include <string>
#include <vector>

#include "batch/BatchRun.h"
#include "files/CaseTables.h"
#include "files/CsvFormat.h"

namespace orvane {

namespace {

using Json = nlohmann::ordered_json;

// A missing key and a parent that is no object both give the same shared null, so lookups can be
// nested without checks in between. The contains test has to come first, because the library
// leaves the const operator[] undefined for an absent key. The result refers into the document, so
// it must not outlive it.
const Json& Member(const Json& object, const char* key) {
  static const Json kNull;
  return object.is_object() && object.contains(key) ? object[key] : kNull;
}

std::string Cell(const Json& object, const char* key) { return JsonCellText(Member(object, key)); }

// The ids of a list joined by blanks.
std::string Joined(const Json& list) {
  std::string text;
  // Anything but an array gives an empty text. The blank goes in front of an id once there is text
  // before it, so the result has none at either end through the joining itself.
  if (list.is_array())
    for (const Json& v : list) text += (text.empty() ? "" : " ") + JsonCellText(v);
  return text;
}

std::vector<std::string> LevelNames(const Json& doc) {
  std::vector<std::string> names;
  const Json& levels = Member(doc, "levels");
  if (!levels.is_array()) return names;
  // A level that is no number still takes a place, with an empty name. Names are matched to values
  // by position, and dropping one would shift every later column.
  for (const Json& level : levels)
    names.push_back(level.is_number() ? LevelColumnName(static_cast<float>(level.get<double>()))
                                      : std::string());
  return names;
}

// The k-th value of a list, or an empty cell.
std::string At(const Json& list, std::size_t k) {
  // A list shorter than its header still fills its columns, which keeps the cells after it under
  // the right names.
  return list.is_array() && k < list.size() ? JsonCellText(list[k]) : std::string();
}

std::string ExpertsTable(const Json& doc) {
  // The levels cut the range into one more bin than there are levels: 3 levels give bin_1 to
  // bin_4. Without levels one bin column remains.
  const std::size_t bins = LevelNames(doc).size() + 1;
  std::vector<std::string> header = {"record",
                                     "slot",
                                     "id",
                                     "name",
                                     "calibration",
                                     "mean_info_total",
                                     "mean_info_realization",
                                     "seed_count",
                                     "calibration_seed_count"};
  for (std::size_t k = 1; k <= bins; ++k) header.push_back("bin_" + std::to_string(k));
  for (const char* key :
       {"unnormalized_weight", "normalized_weight_without_dm", "normalized_weight_with_dm",
        "rel_info_to_dm_total", "rel_info_to_dm_realization"})
    header.emplace_back(key);
  std::string text = CsvRow(header);
  // Experts and the decision maker share this row, told apart by the first cell. The keys are
  // spelled out here a second time, so a column added to the header needs its key at the same
  // place here.
  const auto row = [&](const char* record, const Json& r) {
    std::vector<std::string> cells = {record};
    for (const char* key : {"slot", "id", "name", "calibration", "mean_info_total",
                            "mean_info_realization", "seed_count", "calibration_seed_count"})
      cells.push_back(Cell(r, key));
    // Counted from 0 here and from 1 in the header: bin_1 holds bin_counts[0]. Counts beyond the
    // last bin column are left out.
    for (std::size_t k = 0; k < bins; ++k) cells.push_back(At(Member(r, "bin_counts"), k));
    for (const char* key :
         {"unnormalized_weight", "normalized_weight_without_dm", "normalized_weight_with_dm",
          "rel_info_to_dm_total", "rel_info_to_dm_realization"})
      cells.push_back(Cell(r, key));
    return CsvRow(cells);
  };
  // The direct doc["experts"] is allowed only after this check, which proves that the key exists.
  if (Member(doc, "experts").is_array())
    for (const Json& e : doc["experts"]) text += row("expert", e);
  if (Member(doc, "decision_maker").is_object()) text += row("dm", doc["decision_maker"]);
  return text;
}

std::string QuantilesTable(const Json& doc) {
  const std::vector<std::string> levels = LevelNames(doc);
  std::vector<std::string> header = {"item"};
  header.insert(header.end(), levels.begin(), levels.end());
  std::string text = CsvRow(header);
  // Without a decision maker the inner lookup gives null, the outer one too, and the table is its
  // header alone.
  const Json& quantiles = Member(Member(doc, "decision_maker"), "quantiles");
  if (!quantiles.is_array()) return text;
  for (const Json& q : quantiles) {
    std::vector<std::string> cells = {Cell(q, "item")};
    // The loop runs over the levels, not over the values, so each row has as many cells as the
    // header whatever the length of its list.
    for (std::size_t k = 0; k < levels.size(); ++k) cells.push_back(At(Member(q, "values"), k));
    text += CsvRow(cells);
  }
  return text;
}

// One row per item and point of the DM's distribution.
std::string DistributionTable(const Json& doc) {
  std::string text = CsvRow({"item", "percent", "value"});
  const Json& dm = Member(doc, "decision_maker");
  const Json& percents = Member(dm, "distribution_percents");
  const Json& quantiles = Member(dm, "quantiles");
  // Both lists are needed, since the percents are held once for the decision maker and the values
  // once per item, paired by position.
  if (!quantiles.is_array() || !percents.is_array()) return text;
  for (const Json& q : quantiles) {
    const Json& values = Member(q, "distribution");
    if (!values.is_array()) continue;
    // With 2 items and 3 percents this gives 6 rows. A percent without a value keeps its row with
    // an empty value cell, while an item without a distribution list gets no rows.
    for (std::size_t k = 0; k < percents.size(); ++k)
      text += CsvRow({Cell(q, "item"), JsonCellText(percents[k]), At(values, k)});
  }
  return text;
}

std::string ItemsTable(const Json& doc) {
  // One list serves as header and as lookup keys, so the column names are the JSON keys and the
  // two cannot drift apart.
  static const char* const kKeys[] = {"slot", "id",          "name",          "scale",
                                      "seed", "realization", "intrinsic_low", "intrinsic_high"};
  std::string text = CsvRow(std::vector<std::string>(std::begin(kKeys), std::end(kKeys)));
  const Json& items = Member(doc, "items");
  if (!items.is_array()) return text;
  for (const Json& it : items) {
    std::vector<std::string> cells;
    for (const char* key : kKeys) cells.push_back(Cell(it, key));
    text += CsvRow(cells);
  }
  return text;
}

std::string AssessmentsTable(const Json& doc) {
  const std::vector<std::string> levels = LevelNames(doc);
  std::vector<std::string> header = {"expert", "item"};
  header.insert(header.end(), levels.begin(), levels.end());
  static const char* const kKeys[] = {"valid",  "information",    "bin",
                                      "weight", "weight_with_dm", "rel_info_to_dm"};
  // The keys follow the level columns, and the rows below are filled in the same three steps: the
  // two ids, the values by level, then these keys.
  header.insert(header.end(), std::begin(kKeys), std::end(kKeys));
  std::string text = CsvRow(header);
  const Json& rows = Member(doc, "assessments");
  if (!rows.is_array()) return text;
  for (const Json& a : rows) {
    std::vector<std::string> cells = {Cell(a, "expert"), Cell(a, "item")};
    for (std::size_t k = 0; k < levels.size(); ++k) cells.push_back(At(Member(a, "values"), k));
    for (const char* key : kKeys) cells.push_back(Cell(a, key));
    text += CsvRow(cells);
  }
  return text;
}

// Shared by the rows table and the totals table, so that their figures stand in the same columns
// order; a change here alters both.
const char* const kSix[] = {"rel_info_total", "rel_info_realization", "combined_score",
                            "calibration",    "rel_info_to_dm_total", "rel_info_to_dm_realization"};

std::string RobustnessTable(const Json& rob) {
  std::vector<std::string> header = {"on",       "leave_out", "set",    "id",
                                     "left_out", "error",     "message"};
  header.insert(header.end(), std::begin(kSix), std::end(kSix));
  std::string text = CsvRow(header);
  // Looping over a null runs no rounds, so a document without rows leaves only the header.
  for (const Json& r : Member(rob, "rows")) {
    // What was left out and how many at a time come from the enclosing object and are repeated on
    // each row, so a row can be read by itself. The list of left-out ids becomes one cell.
    std::vector<std::string> cells = {
        Cell(rob, "on"),   Cell(rob, "leave_out"),        Cell(r, "set"),
        Cell(r, "id"),     Joined(Member(r, "left_out")), Cell(r, "error"),
        Cell(r, "message")};
    for (const char* key : kSix) cells.push_back(Cell(r, key));
    text += CsvRow(cells);
  }
  return text;
}

std::string RobustnessTotalsTable(const Json& rob) {
  std::vector<std::string> header = {"on", "leave_out", "total", "count"};
  header.insert(header.end(), std::begin(kSix), std::end(kSix));
  std::string text = CsvRow(header);
  const Json& totals = Member(rob, "totals");
  // Both rows are written even when the totals are missing; their figures are then the cells of a
  // null. The count belongs to the totals as a whole and is the same in both rows.
  for (const char* total : {"worst", "median"}) {
    std::vector<std::string> cells = {Cell(rob, "on"), Cell(rob, "leave_out"), total,
                                      Cell(totals, "count")};
    for (const char* key : kSix) cells.push_back(Cell(Member(totals, total), key));
    text += CsvRow(cells);
  }
  return text;
}

std::string ResultTable(const Json& doc) {
  std::string levels;
  // The level names share one cell, parted by blanks, so this table keeps its four columns for any
  // number of levels.
  for (const std::string& name : LevelNames(doc)) levels += (levels.empty() ? "" : " ") + name;
  return CsvRow({"error", "message", "levels", "significance_level"}) +
         CsvRow(
             {Cell(doc, "error"), Cell(doc, "message"), levels, Cell(doc, "significance_level")});
}

}  // namespace

// The list is kept by hand beside ResultsCsv: a table added there needs its name here at the same
// place. The two agree when the flag is true exactly for documents that hold a robustness object.
std::vector<std::string> ResultsCsvNames(bool robustness) {
  std::vector<std::string> names = {"experts.csv", "dm_quantiles.csv", "dm_distribution.csv",
                                    "items.csv", "assessments.csv"};
  if (robustness) {
    names.push_back("robustness.csv");
    names.push_back("robustness_totals.csv");
  }
  names.push_back("results.csv");
  names.push_back("settings.csv");
  return names;
}

std::vector<TResultsTable> ResultsCsv(const Json& doc) {
  std::vector<TResultsTable> tables;
  tables.push_back({"experts.csv", ExpertsTable(doc)});
  tables.push_back({"dm_quantiles.csv", QuantilesTable(doc)});
  tables.push_back({"dm_distribution.csv", DistributionTable(doc)});
  tables.push_back({"items.csv", ItemsTable(doc)});
  tables.push_back({"assessments.csv", AssessmentsTable(doc)});
  const Json& rob = Member(doc, "robustness");
  // Tested on the document itself and not on the run's options, so a null or missing robustness
  // gives no tables in place of empty ones.
  if (rob.is_object()) {
    tables.push_back({"robustness.csv", RobustnessTable(rob)});
    tables.push_back({"robustness_totals.csv", RobustnessTotalsTable(rob)});
  }
  tables.push_back({"results.csv", ResultTable(doc)});
  tables.push_back({"settings.csv", SettingsCsv(doc).Text()});
  return tables;
}

}  // namespace orvane
