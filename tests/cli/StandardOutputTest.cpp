// What the batch program prints reaches its reader or the command fails:
// output lost to a full disk is an error, and 8-bit ids and names arrive in
// the JSON without a crash and without a lost byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/CaseFileText.h"
#include "support/CliRunner.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CliRun;
using test::ScratchDir;

class StandardOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"reactor.dtt", "reactor.rls"})
      std::filesystem::copy_file(test::SourceDir() / "examples" / name, dir / name);
  }
  test::ScratchDir dir;
};

TEST_F(StandardOutput, OutputThatCannotBeWrittenFailsTheCommand) {
  // A write to /dev/full fails with ENOSPC; a file size limit (with SIGXFSZ
  // ignored, so the write itself fails) stops a file that is being written
  // half-way, as a nearly full disk does.
  const std::string full = "/dev/full";
  const std::string limited = "trap '' XFSZ; ulimit -f 4;";
  const std::string noSpace = "Cannot write the standard output: No space left on device\n";
  const std::string tooLarge = "Cannot write the standard output: File too large\n";
  const struct {
    const char* name;
    std::string setup;
    std::vector<std::string> args;
    std::string target;
    std::string err;
  } rows[] = {
      {"run, JSON to /dev/full", "", {"run", "reactor"}, full, noSpace},
      {"run, JSON cut by the size limit", limited, {"run", "reactor"}, "r.json", tooLarge},
      {"run, reports to /dev/full", "", {"run", "reactor", "--report", "-"}, full, noSpace},
      {"check", "", {"check", "reactor"}, full, noSpace},
      {"convert prints the file names", "", {"convert", "reactor", "copy"}, full, noSpace},
      {"distribution", "", {"distribution", "Normal", "0", "1"}, full, noSpace},
      {"export to the standard output",
       "",
       {"export", "quantiles", "reactor", "--out", "-"},
       full,
       noSpace},
      {"range graph", "", {"rangegraph", "items", "reactor"}, full, noSpace},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CliRun r = test::RunCliShell(dir.path(), row.setup, row.args, row.target);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, row.err);
  }
  // The limit let the start of the document through, and the command said so.
  const std::string whole = test::RunCliIn(dir.path(), {"run", "reactor"}).out;
  const std::string cut = test::ReadFileBytes(dir / "r.json");
  EXPECT_LT(cut.size(), whole.size());
  EXPECT_EQ(whole.substr(0, cut.size()), cut);
}

TEST_F(StandardOutput, EightBitTextReachesTheJsonAsLatin1Characters) {
  using test::DttLine;
  // "Müller", "Größe" and the case name "fäll" in Latin-1; the DM name is
  // UTF-8 "Déééé", whose cut at 8 bytes splits the last "é".
  const std::string expert = "M\xFCller";
  const std::string item =
      "Gr\xF6\xDF"
      "e";
  test::WriteFileBytes(dir / "f\xE4ll.dtt",
                       test::CrLf({test::kDefaultHeader,
                                   DttLine(1, expert, 1, item, "UNI", {"1", "2", "3"},
                                           test::DttTail("Gr\xF6\xDF"
                                                         "e des Rohrs",
                                                         "Hans M\xFCller")),
                                   DttLine(1, expert, 2, "S2", "UNI", {"10", "20", "30"}),
                                   DttLine(2, "Bob", 1, item, "UNI", {"1.5", "2.5", "3.5"}),
                                   DttLine(2, "Bob", 2, "S2", "UNI", {"12", "22", "32"})}));
  test::WriteFileBytes(dir / "f\xE4ll.rls", test::CrLf({test::RlsLine(1, item, "2.2", "UNI"),
                                                        test::RlsLine(2, "S2", "21", "UNI")}));
  const CliRun r = test::RunCliIn(
      dir.path(), {"run", "f\xE4ll", "--dm-name", "D\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  // Each byte of 128 or more is the two-byte UTF-8 form of the same code.
  EXPECT_EQ(j["case"], "f\xC3\xA4ll");
  EXPECT_EQ(j["experts"][0]["id"], "M\xC3\xBCller");
  EXPECT_EQ(j["items"][0]["id"],
            "Gr\xC3\xB6\xC3\x9F"
            "e");
  EXPECT_EQ(j["decision_maker"]["quantiles"][0]["item"],
            "Gr\xC3\xB6\xC3\x9F"
            "e");
  // D, then C3 A9 C3 A9 C3 A9 C3: "Ã" is C3 83 and "©" is C2 A9.
  EXPECT_EQ(j["decision_maker"]["id"], "D\xC3\x83\xC2\xA9\xC3\x83\xC2\xA9\xC3\x83\xC2\xA9\xC3\x83");
}

}  // namespace
}  // namespace orvane
