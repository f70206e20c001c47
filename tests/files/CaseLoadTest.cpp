// Loading a case pair as opening does: which files are read in which order,
// the load failure message, and an empty case after any failure.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "files/CaseLoad.h"
#include "support/CaseFileText.h"

namespace orvane {
namespace {

using test::CrLf;
using test::DttLine;
using test::kDefaultHeader;
using test::RlsLine;
using test::ScratchDir;
using test::WriteFileBytes;

// Gives S slot 1 and T slot 2. The text ends with a line break, so the tests below can append
// further lines to it.
const std::string kDtt = CrLf({kDefaultHeader, DttLine(1, "A", 1, "S", "UNI", {"1", "2", "3"}),
                               DttLine(1, "A", 2, "T", "LOG", {"1", "2", "3"})});
// Lists T first: read after the assessments, it keeps the slots they gave.
const std::string kRls = CrLf({RlsLine(1, "T", "7", "LOG"), RlsLine(2, "S", "1.5", "UNI")});

// Looks at the record slots only, and at each of them, so a record left anywhere counts. File
// names and settings are not considered.
bool IsEmpty(const TCase& c) {
  for (const auto& e : c.Experts) {
    if (e) return false;
  }
  for (const auto& i : c.Items) {
    if (i) return false;
  }
  return true;
}

TEST(CaseLoad, AnyNameOfThePairReadsTheAssessmentsFirst) {
  ScratchDir dir;
  WriteFileBytes(dir / "case1.dtt", kDtt);
  WriteFileBytes(dir / "case1.rls", kRls);
  // Without an extension, with the realisations' and with the assessments' one: each names the
  // same pair, and only the second counts as choosing the realisations.
  for (const std::string name : {"case1", "case1.rls", "case1.dtt"}) {
    SCOPED_TRACE(name);
    auto c = std::make_unique<TCase>();
    const std::string arg = dir / name;
    const LoadResult r = LoadCasePair(*c, arg);
    ASSERT_TRUE(r.ok()) << r.Message;
    EXPECT_TRUE(r.AssessmentsRead);
    EXPECT_TRUE(r.RealisationsRead);
    EXPECT_EQ(r.RealisationsChosen, name == "case1.rls");
    EXPECT_EQ(r.Files.Assessments, dir / "case1.dtt");
    EXPECT_EQ(r.Files.Realisations, dir / "case1.rls");
    // The case keeps the name as it was given, even without an extension, while the result holds
    // the full name of each file.
    EXPECT_EQ(c->FileData.CaseFile, arg);
    EXPECT_EQ(c->FileData.CaseName, "case1");
    // The realisations list T first, so S in slot 1 shows that the assessments were read before
    // them. The values 1.5 and 7 then went to their items by id, not by position.
    EXPECT_EQ(c->Items[1]->Id.str(), "S");
    EXPECT_EQ(c->Items[1]->Realization, 1.5f);
    EXPECT_EQ(c->Items[2]->Realization, 7.0f);
  }
}

TEST(CaseLoad, ReadsWhicheverFileExists) {
  ScratchDir dir;
  WriteFileBytes(dir / "items.rls", kRls);
  WriteFileBytes(dir / "experts.dtt", kDtt);
  auto c = std::make_unique<TCase>();
  // The named file does not exist, but items.rls beside it does and is read alone. With no
  // assessments to give slots, T takes slot 1 from its place in the file.
  const LoadResult items = LoadCasePair(*c, dir / "items.dtt");
  ASSERT_TRUE(items.ok());
  EXPECT_FALSE(items.AssessmentsRead);
  EXPECT_TRUE(items.RealisationsRead);
  EXPECT_FALSE(c->Experts[1]);
  EXPECT_EQ(c->Items[1]->Id.str(), "T");

  auto d = std::make_unique<TCase>();
  const LoadResult experts = LoadCasePair(*d, dir / "experts");
  ASSERT_TRUE(experts.ok());
  EXPECT_TRUE(experts.AssessmentsRead);
  EXPECT_FALSE(experts.RealisationsRead);
}

TEST(CaseLoad, FailuresNameTheFileAndLineAndLeaveTheCaseEmpty) {
  ScratchDir dir;
  const std::string badDtt = kDtt + CrLf({"", "", "", "  9"});  // line 7 is bad
  const std::string badRls = kRls + CrLf({"   3"});             // line 3 is bad
  const struct {
    const char* name;
    std::string dtt, rls;
    std::string message;
  } rows[] = {
      {"bad assessments line", badDtt, kRls,
       "Failed to load Experts file " + (dir / "c.dtt").string() +
           ". Check if this file exists and has proper format, at line 7"},
      {"bad realisations line", kDtt, badRls,
       "Failed to load Items file " + (dir / "c.rls").string() +
           ". Check if this file exists and has proper format, at line 3"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteFileBytes(dir / "c.dtt", row.dtt);
    WriteFileBytes(dir / "c.rls", row.rls);
    auto c = std::make_unique<TCase>();
    const LoadResult r = LoadCasePair(*c, dir / "c");
    EXPECT_EQ(r.Status, LoadStatus::LoadFailed);
    EXPECT_EQ(r.Message, row.message);
    EXPECT_TRUE(IsEmpty(*c));
  }
}

TEST(CaseLoad, NeitherFileFoundIsReported) {
  ScratchDir dir;
  auto c = std::make_unique<TCase>();
  const LoadResult r = LoadCasePair(*c, dir / "nothing");
  EXPECT_EQ(r.Status, LoadStatus::NotFound);
  // The name had no extension, so the message has to name both files that were tried.
  EXPECT_NE(r.Message.find((dir / "nothing.dtt").string()), std::string::npos) << r.Message;
  EXPECT_NE(r.Message.find((dir / "nothing.rls").string()), std::string::npos) << r.Message;
}

TEST(CaseLoad, OverflowWarningsArePassedOnWithoutFailing) {
  ScratchDir dir;
  std::string rls;
  // One item more than a case can hold: the last one is dropped with a warning, and the load still
  // succeeds.
  for (int i = 1; i <= 1001; ++i) rls += RlsLine(i, "I" + std::to_string(i), "1", "UNI") + "\r\n";
  WriteFileBytes(dir / "big.rls", rls);
  auto c = std::make_unique<TCase>();
  const LoadResult r = LoadCasePair(*c, dir / "big.rls");
  EXPECT_TRUE(r.ok());
  ASSERT_EQ(r.Warnings.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this checks how the
  // warning begins and leaves the rest of its wording open.
  EXPECT_EQ(r.Warnings[0].Text.rfind((dir / "big.rls").string() + " contains more items", 0), 0u);
}

}  // namespace
}  // namespace orvane
