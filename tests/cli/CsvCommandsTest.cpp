// The batch program's CSV commands as a user runs them: export-csv and import
// take a case to tables and back byte for byte, refusals name their row and
// column, and run --csv writes the results the JSON holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "files/CaseWarnings.h"
#include "files/CsvFormat.h"
#include "support/CliRunner.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::ReadFileBytes;
using test::ScratchDir;
using test::WriteFileBytes;

// Each test gets its own scratch folder seeded with a copy of the example case, and runs the
// program with that folder as working folder, so the relative names in arguments and messages
// resolve there. A test checks the exit code and the output streams, then reads the files left
// behind, either as raw bytes or parsed by the project's own CSV reader. Runs within one test
// build on each other: an import needs the tables of the export before it, and the refusals of
// existing files need the run that made them.
class CsvCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"reactor.dtt", "reactor.rls"})
      fs::copy_file(test::SourceDir() / "examples" / name, dir / name);
  }
  CliRun Run(const std::vector<std::string>& args) { return test::RunCliIn(dir.path(), args); }

  // ASSERT_ macros need a void function, so a failed read is recorded with the reader's text and
  // the table is returned as it stands.
  TCsvData Table(const std::string& name) {
    TCsvData table;
    TCsvProblem problem;
    EXPECT_TRUE(ReadCsvTable(ReadFileBytes(dir / name), table, problem)) << problem.Text;
    return table;
  }

  ScratchDir dir;
};

TEST_F(CsvCommands, ACaseGoesToTablesAndBackByteForByte) {
  // The arguments name the case without an extension; the output must list the two tables, one a
  // line, with the folder as it was given.
  const CliRun out = Run({"export-csv", "reactor", "tables"});
  ASSERT_EQ(out.exitCode, 0) << out.err;
  EXPECT_EQ(out.out, "tables/assessments.csv\ntables/realisations.csv\n");
  EXPECT_EQ(out.err, "");
  const CliRun in = Run({"import", "tables/assessments.csv", "tables/realisations.csv", "again",
                         "--levels", "5,50,95"});
  ASSERT_EQ(in.exitCode, 0) << in.err;
  EXPECT_EQ(in.out, "again.dtt\nagain.rls\n");
  EXPECT_EQ(in.err, "");
  // Comparing bytes rather than values also catches a changed number format, line end or record
  // order.
  EXPECT_EQ(ReadFileBytes(dir / "again.dtt"), ReadFileBytes(dir / "reactor.dtt"));
  EXPECT_EQ(ReadFileBytes(dir / "again.rls"), ReadFileBytes(dir / "reactor.rls"));
  // And the tables of the new case are the tables again.
  ASSERT_EQ(Run({"export-csv", "again", "tables2"}).exitCode, 0);
  for (const char* name : {"assessments.csv", "realisations.csv"})
    EXPECT_EQ(ReadFileBytes(dir / "tables2" / name), ReadFileBytes(dir / "tables" / name)) << name;
  // The first row of each table, checked against the example case by hand.
  const TCsvData a = Table("tables/assessments.csv");
  // The level columns sit between the two key columns and the expert's details, so index 2 below
  // is the 5% column.
  EXPECT_EQ(a.Header, (std::vector<std::string>{"expert", "item", "5%", "50%", "95%", "expert_name",
                                                "expert_filtered"}));
  EXPECT_EQ(a.Rows.size(), 84u);  // 6 experts x 14 items
  EXPECT_EQ(a.Rows[0][0], "AHansen");
  EXPECT_EQ(a.Rows[0][1], "PumpFailRate");
  // Cells are compared as text, which pins how the number is written as well as its value.
  EXPECT_EQ(a.Rows[0][2], "0.000428");
  const TCsvData r = Table("tables/realisations.csv");
  EXPECT_EQ(r.Rows.size(), 14u);
  EXPECT_EQ(r.Rows[0][1], "0.0032");
  EXPECT_EQ(r.Rows[0][2], "LOG");
}

TEST_F(CsvCommands, RefusalsSayWhereAndWhy) {
  // a.csv and r.csv agree on item S1, so a row using both is refused for the reason it names and
  // not for its tables.
  WriteFileBytes(dir / "a.csv", "expert,item,5%,50%,95%\r\nAnn,S1,1,2,3\r\n");
  WriteFileBytes(dir / "r.csv", "item,realisation,scale\r\nS1,2,UNI\r\n");
  // The quotes keep 2,5 in one cell; unquoted, the row would have six cells. The message counts
  // from 1 with the header as row 1: expert 1, item 2, 5% 3, 50% 4, hence row 2, column 4.
  WriteFileBytes(dir / "bad.csv", "expert,item,5%,50%,95%\r\nAnn,S1,1,\"2,5\",3\r\n");
  // Only the .rls of the pair exists, so one existing output file must be enough to refuse the
  // import.
  WriteFileBytes(dir / "taken.rls", "kept");
  const struct {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    // Left empty, the text of stderr is not compared.
    std::string err;
  } rows[] = {
      {"a cell that is not a number",
       {"import", "bad.csv", "r.csv", "out"},
       3,
       "bad.csv, row 2, column 4 (50%): \"2,5\" is not a number (the decimal separator is "
       "\".\")\n"},
      {"a table that is not there",
       {"import", "none.csv", "r.csv", "out"},
       3,
       "Cannot open none.csv: No such file or directory\n"},
      {"a case that exists",
       {"import", "a.csv", "r.csv", "taken"},
       4,
       "taken.rls already exists; use --overwrite to replace it\n"},
      {"levels that do not fit the columns",
       {"import", "a.csv", "r.csv", "out", "--levels", "5,95"},
       3,
       "a.csv: --levels gives 2 levels and the table has 3 level columns\n"},
      {"no case to export", {"export-csv", "none", "t"}, 3, ""},
  };
  // The rows share one folder, and three of them aim at the same case name, out. The checks after
  // the loop therefore cover all three at once.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CliRun r = Run(row.args);
    EXPECT_EQ(r.exitCode, row.exitCode) << r.err;
    if (!row.err.empty()) {
      EXPECT_EQ(r.err, row.err);
    }
    // A successful command lists its files here, so a refusal must list none.
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(fs::exists(dir / "out.dtt"));
  EXPECT_FALSE(fs::exists(dir / "out.rls"));
  EXPECT_EQ(ReadFileBytes(dir / "taken.rls"), "kept");
  // A second export into the same folder needs --overwrite.
  ASSERT_EQ(Run({"export-csv", "reactor", "t"}).exitCode, 0);
  // Both tables exist by now, but the message names just the first.
  const CliRun again = Run({"export-csv", "reactor", "t"});
  EXPECT_EQ(again.exitCode, 4);
  EXPECT_EQ(again.err, "t/assessments.csv already exists; use --overwrite to replace it\n");
  EXPECT_EQ(Run({"export-csv", "reactor", "t", "--overwrite"}).exitCode, 0);
}

// A panel exported from R: row names, NA for a skipped answer, a notes
// column. import takes it and says what it left out; --strict refuses it and
// writes nothing.
TEST_F(CsvCommands, ImportTakesWhatRWritesAndStrictRefusesWhatItLeavesOut) {
  WriteFileBytes(dir / "a.csv",
                 "\"\",\"expert\",\"item\",\"5%\",\"50%\",\"95%\",\"notes\"\n"
                 "\"1\",\"Ann\",\"S1\",1,2,3,\"sure\"\n"
                 "\"2\",\"Ann\",\"S2\",NA,5,6,\"skipped\"\n");
  WriteFileBytes(dir / "r.csv", "item;realisation;scale\nS1;2;UNI\nS2;NA;LOG\n");
  const std::string warning =
      "Warning: a.csv: columns 1 (without a heading) and 7 (notes) are not columns of the "
      "assessments table and are ignored\nWarning: a.csv, line 3: " +
      PartialAssessmentText("Ann", "S2", 2, 3) + "\n";
  const CliRun strict = Run({"import", "a.csv", "r.csv", "panel", "--strict"});
  EXPECT_EQ(strict.exitCode, 1);
  EXPECT_EQ(strict.err, warning + "Refused by --strict: 2 warnings; nothing was written\n");
  EXPECT_FALSE(fs::exists(dir / "panel.dtt"));
  EXPECT_FALSE(fs::exists(dir / "panel.rls"));
  const CliRun taken = Run({"import", "a.csv", "r.csv", "panel"});
  ASSERT_EQ(taken.exitCode, 0) << taken.err;
  EXPECT_EQ(taken.err, warning);
  EXPECT_EQ(taken.out, "panel.dtt\npanel.rls\n");
  const CliRun check = Run({"check", "panel", "--json"});
  const auto j = nlohmann::json::parse(check.out);
  EXPECT_EQ(j["counts"]["valid_assessments"], 1) << check.out;
  const CliRun badSeparator = Run({"import", "a.csv", "r.csv", "other", "--delimiter", "|"});
  EXPECT_EQ(badSeparator.exitCode, 2);
  EXPECT_EQ(badSeparator.err, "--delimiter: expected \",\", \";\" or tab, got \"|\"\n");
}

// An id a spreadsheet would run as a formula: said where it is read (the
// tables, the case files) and where a CSV table is written with it;
// --csv-safe writes it with a leading ', which import takes back.
TEST_F(CsvCommands, TextsASpreadsheetRunsAreSaidAndGuardedOnRequest) {
  ASSERT_EQ(Run({"export-csv", "reactor", "plain"}).exitCode, 0);
  std::string table = ReadFileBytes(dir / "plain" / "assessments.csv");
  for (auto at = table.find("AHansen"); at != std::string::npos; at = table.find("AHansen"))
    table.replace(at, 7, "=HYP(1)");
  WriteFileBytes(dir / "plain" / "assessments.csv", table);
  const CliRun in = Run({"import", "plain/assessments.csv", "plain/realisations.csv", "formula"});
  ASSERT_EQ(in.exitCode, 0) << in.err;
  EXPECT_EQ(in.err,
            "Warning: plain/assessments.csv, row 2, column 1 (expert): the expert id `=HYP(1)` "
            "begins with \"=\", which a spreadsheet runs as a formula\n");
  const CliRun check = Run({"check", "formula"});
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_EQ(check.err,
            "Warning: formula.dtt: the expert id `=HYP(1)` begins with \"=\", which a spreadsheet "
            "runs as a formula in a CSV table\n");

  const std::string written =
      "Warning: 14 cells of the CSV tables begin with =, +, - or @, which a spreadsheet runs as "
      "a formula (the first: `=HYP(1)`); --csv-safe writes them with a leading '\n";
  const CliRun exported = Run({"export-csv", "formula", "again"});
  ASSERT_EQ(exported.exitCode, 0);
  EXPECT_EQ(exported.err.substr(exported.err.find('\n') + 1), written);
  EXPECT_EQ(ReadFileBytes(dir / "again" / "assessments.csv"), table);
  const CliRun safe = Run({"export-csv", "formula", "safe", "--csv-safe"});
  ASSERT_EQ(safe.exitCode, 0);
  EXPECT_EQ(safe.err.find("CSV tables"), std::string::npos) << safe.err;
  EXPECT_NE(ReadFileBytes(dir / "safe" / "assessments.csv").find("\n'=HYP(1),PumpFailRate,"),
            std::string::npos);
  // Imported again, the guarded tables give the same case files.
  ASSERT_EQ(Run({"import", "safe/assessments.csv", "safe/realisations.csv", "back"}).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(dir / "back.dtt"), ReadFileBytes(dir / "formula.dtt"));
  EXPECT_EQ(ReadFileBytes(dir / "back.rls"), ReadFileBytes(dir / "formula.rls"));
  // The results of a run the same way.
  const CliRun results = Run({"run", "formula", "--csv", "res", "--csv-safe"});
  ASSERT_EQ(results.exitCode, 0) << results.err;
  EXPECT_NE(ReadFileBytes(dir / "res" / "experts.csv").find(",'=HYP(1),"), std::string::npos);
}

TEST_F(CsvCommands, RunTablesHoldWhatTheJsonHolds) {
  const CliRun r = Run({"run", "reactor", "--csv", "res", "--robustness", "experts"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir / "res")) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"assessments.csv", "dm_distribution.csv", "dm_quantiles.csv",
                                      "experts.csv", "items.csv", "results.csv", "robustness.csv",
                                      "robustness_totals.csv", "settings.csv"}));
  // Every number is the same single as in the JSON; null is an empty cell.
  const auto same = [](const std::string& cell, const nlohmann::json& v) {
    if (v.is_null()) return cell.empty();
    if (v.is_string()) return cell == v.get<std::string>();
    if (v.is_boolean()) return cell == (v.get<bool>() ? "true" : "false");
    if (v.is_number_integer()) return cell == std::to_string(v.get<long long>());
    return std::stof(cell) == v.get<float>();
  };
  const TCsvData experts = Table("res/experts.csv");
  ASSERT_EQ(experts.Rows.size(), j["experts"].size() + 1);
  for (std::size_t e = 0; e < experts.Rows.size(); ++e) {
    const bool dm = e == j["experts"].size();
    const auto& record = dm ? j["decision_maker"] : j["experts"][e];
    EXPECT_EQ(experts.Rows[e][0], dm ? "dm" : "expert");
    for (std::size_t k = 1; k < experts.Header.size(); ++k) {
      const std::string& column = experts.Header[k];
      // bin_1 .. bin_4 are the entries of bin_counts.
      const auto& v = column.rfind("bin_", 0) == 0
                          ? record["bin_counts"][std::stoul(column.substr(4)) - 1]
                          : record[column];
      EXPECT_TRUE(same(experts.Rows[e][k], v)) << column << " of row " << e;
    }
  }
  const TCsvData quantiles = Table("res/dm_quantiles.csv");
  EXPECT_EQ(quantiles.Header, (std::vector<std::string>{"item", "5%", "50%", "95%"}));
  ASSERT_EQ(quantiles.Rows.size(), j["decision_maker"]["quantiles"].size());
  for (std::size_t i = 0; i < quantiles.Rows.size(); ++i) {
    const auto& q = j["decision_maker"]["quantiles"][i];
    EXPECT_EQ(quantiles.Rows[i][0], q["item"]);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_TRUE(same(quantiles.Rows[i][k + 1], q["values"][k]));
  }
  const TCsvData items = Table("res/items.csv");
  ASSERT_EQ(items.Rows.size(), j["items"].size());
  for (std::size_t i = 0; i < items.Rows.size(); ++i)
    for (std::size_t k = 0; k < items.Header.size(); ++k)
      EXPECT_TRUE(same(items.Rows[i][k], j["items"][i][items.Header[k]])) << items.Header[k];
  const TCsvData robustness = Table("res/robustness.csv");
  ASSERT_EQ(robustness.Rows.size(), j["robustness"]["rows"].size());
  EXPECT_EQ(robustness.Rows[0][0], "experts");
  const TCsvData assessments = Table("res/assessments.csv");
  ASSERT_EQ(assessments.Rows.size(), j["assessments"].size());
  for (std::size_t i = 0; i < assessments.Rows.size(); ++i)
    for (const char* key : {"expert", "item", "valid", "information", "bin", "weight"})
      EXPECT_TRUE(same(assessments.Rows[i][static_cast<std::size_t>(
                           std::find(assessments.Header.begin(), assessments.Header.end(), key) -
                           assessments.Header.begin())],
                       j["assessments"][i][key]))
          << key << " of row " << i;
  const TCsvData distribution = Table("res/dm_distribution.csv");
  EXPECT_EQ(distribution.Rows.size(), 101 * j["items"].size());
  const TCsvData settings = Table("res/settings.csv");
  std::map<std::string, std::string> values;
  for (const auto& row : settings.Rows) values[row[0]] = row[1];
  EXPECT_EQ(values["case"], "reactor");
  EXPECT_EQ(values["orvane_version"], "1.0");
  EXPECT_EQ(values["input_assessments_sha256"], j["inputs"][0]["sha256"]);
  EXPECT_EQ(values["weights"], "global");
  EXPECT_EQ(values["robustness"], "experts");
  const TCsvData result = Table("res/results.csv");
  EXPECT_EQ(result.Rows[0][2], "5% 50% 95%");
  EXPECT_TRUE(same(result.Rows[0][3], j["significance_level"]));

  // A second run into the same folder is refused before it runs.
  const CliRun again = Run({"run", "reactor", "--csv", "res"});
  EXPECT_EQ(again.exitCode, 4);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err, "res/experts.csv already exists; use --overwrite to replace it\n");
  EXPECT_EQ(Run({"run", "reactor", "--csv", "res", "--overwrite"}).exitCode, 0);
}

}  // namespace
}  // namespace orvane
