// A case whose files end their lines with CR alone (or LF alone) is the same
// case to the batch program as its CR LF form: check counts every item, and
// convert writes every line, with CR LF.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/CliRunner.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CliRun;

std::string WithLineEnd(std::string text, const std::string& end) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 2, "\r\n") == 0) {
      out += end;
      ++at;
    } else {
      out += text[at];
    }
  }
  return out;
}

TEST(LineEnds, CrOnlyAndLfOnlyCasesCheckAndConvertAsTheCrLfCase) {
  const std::filesystem::path base = test::SourceDir() / "examples" / "reactor";
  const std::string dtt = test::ReadFileBytes(base.string() + ".dtt");
  const std::string rls = test::ReadFileBytes(base.string() + ".rls");
  for (const char* end : {"\r", "\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR" : "LF");
    const test::ScratchDir dir;
    test::WriteFileBytes(dir / "case.dtt", WithLineEnd(dtt, end));
    test::WriteFileBytes(dir / "case.rls", WithLineEnd(rls, end));
    const CliRun check = test::RunCliIn(dir.path(), {"check", "case"});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    // 6 experts x 14 items, all valid; 10 seed items assessed by all 6.
    EXPECT_EQ(check.out,
              "Experts: 6\nItems: 14\nSeed items: 10\nValid assessments: 84\n"
              "Seed assessments: 60\nCalibration seed count: 10\n");
    const CliRun convert = test::RunCliIn(dir.path(), {"convert", "case", "copy"});
    EXPECT_EQ(convert.exitCode, 0) << convert.err;
    EXPECT_EQ(test::ReadFileBytes(dir / "copy.dtt"), dtt);
    EXPECT_EQ(test::ReadFileBytes(dir / "copy.rls"), rls);
  }
}

}  // namespace
}  // namespace orvane
