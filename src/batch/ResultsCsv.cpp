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

// Back from the JSON's UTF-8 to the case's bytes: every character there is
// one byte's Latin-1 character.
std::string Bytes(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80 || i + 1 == utf8.size()) {
      out.push_back(utf8[i]);
      continue;
    }
    const auto next = static_cast<unsigned char>(utf8[++i]);
    out.push_back(static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F)));
  }
  return out;
}

std::string Cell(const Json& v) {
  if (v.is_null()) return {};
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  if (v.is_number()) return ShortestText(static_cast<float>(v.get<double>()));
  if (v.is_string()) return Bytes(v.get<std::string>());
  return v.dump();
}

std::string Table(const std::vector<std::string>& header, const Json& rows) {
  std::string text = CsvRow(header);
  if (!rows.is_array()) return text;
  for (const Json& r : rows) {
    std::vector<std::string> cells;
    for (const std::string& key : header) cells.push_back(r.contains(key) ? Cell(r[key]) : "");
    text += CsvRow(cells);
  }
  return text;
}

const std::vector<std::string> kRecordKeys = {"slot",
                                              "id",
                                              "calibration",
                                              "mean_info_total",
                                              "mean_info_realization",
                                              "seed_count",
                                              "unnormalized_weight",
                                              "normalized_weight_without_dm",
                                              "normalized_weight_with_dm",
                                              "rel_info_to_dm_total",
                                              "rel_info_to_dm_realization"};

std::string ExpertsTable(const Json& doc) {
  std::vector<std::string> header = {"record"};
  header.insert(header.end(), kRecordKeys.begin(), kRecordKeys.end());
  std::string text = CsvRow(header);
  const auto row = [](const char* record, const Json& r) {
    std::vector<std::string> cells = {record};
    for (const std::string& key : kRecordKeys) cells.push_back(r.contains(key) ? Cell(r[key]) : "");
    return CsvRow(cells);
  };
  if (doc["experts"].is_array())
    for (const Json& e : doc["experts"]) text += row("expert", e);
  if (doc["decision_maker"].is_object()) text += row("dm", doc["decision_maker"]);
  return text;
}

std::vector<std::string> LevelNames(const Json& doc) {
  std::vector<std::string> names;
  if (!doc["levels"].is_array()) return names;
  for (const Json& level : doc["levels"])
    names.push_back(level.is_number() ? LevelColumnName(static_cast<float>(level.get<double>()))
                                      : std::string());
  return names;
}

std::string QuantilesTable(const Json& doc) {
  const std::vector<std::string> levels = LevelNames(doc);
  std::vector<std::string> header = {"item"};
  header.insert(header.end(), levels.begin(), levels.end());
  std::string text = CsvRow(header);
  const Json& dm = doc["decision_maker"];
  if (!dm.is_object() || !dm["quantiles"].is_array()) return text;
  for (const Json& q : dm["quantiles"]) {
    std::vector<std::string> cells = {Cell(q["item"])};
    for (std::size_t k = 0; k < levels.size(); ++k)
      cells.push_back(q["values"].is_array() && k < q["values"].size() ? Cell(q["values"][k]) : "");
    text += CsvRow(cells);
  }
  return text;
}

std::string SettingsTable(const Json& doc) {
  std::string text = CsvRow({"setting", "value"});
  for (const char* key : {"case", "error", "message"}) text += CsvRow({key, Cell(doc[key])});
  std::string levels;
  for (const std::string& name : LevelNames(doc)) levels += (levels.empty() ? "" : " ") + name;
  text += CsvRow({"levels", levels});
  text += CsvRow({"significance_level", Cell(doc["significance_level"])});
  if (doc["settings"].is_object())
    for (auto it = doc["settings"].begin(); it != doc["settings"].end(); ++it)
      text += CsvRow({it.key(), Cell(it.value())});
  return text;
}

}  // namespace

std::vector<std::string> ResultsCsvNames(bool robustness) {
  std::vector<std::string> names = {"experts.csv", "dm_quantiles.csv", "items.csv"};
  if (robustness) names.push_back("robustness.csv");
  names.push_back("settings.csv");
  return names;
}

std::vector<TResultsTable> ResultsCsv(const Json& doc) {
  const bool robustness = doc.contains("robustness") && doc["robustness"].is_object();
  std::vector<TResultsTable> tables;
  tables.push_back({"experts.csv", ExpertsTable(doc)});
  tables.push_back({"dm_quantiles.csv", QuantilesTable(doc)});
  tables.push_back(
      {"items.csv", Table({"slot", "id", "scale", "realization", "intrinsic_low", "intrinsic_high"},
                          doc["items"])});
  if (robustness) {
    const Json& rob = doc["robustness"];
    std::string text =
        CsvRow({"on", "id", "rel_info_total", "rel_info_realization", "combined_score",
                "calibration", "rel_info_to_dm_total", "rel_info_to_dm_realization"});
    for (const Json& r : rob["rows"]) {
      std::vector<std::string> cells = {Cell(rob["on"])};
      for (const char* key : {"id", "rel_info_total", "rel_info_realization", "combined_score",
                              "calibration", "rel_info_to_dm_total", "rel_info_to_dm_realization"})
        cells.push_back(Cell(r[key]));
      text += CsvRow(cells);
    }
    tables.push_back({"robustness.csv", std::move(text)});
  }
  tables.push_back({"settings.csv", SettingsTable(doc)});
  return tables;
}

}  // namespace orvane
