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

// S is given slot 1 and T slot 2. The text is three lines long with its header, which the line
// numbers expected further down rely on.
const std::string kDtt = CrLf({kDefaultHeader, DttLine(1, "A", 1, "S", "UNI", {"1", "2", "3"}),
                               DttLine(1, "A", 2, "T", "LOG", {"1", "2", "3"})});
// Lists T first: read after the assessments, it keeps the slots they gave.
const std::string kRls = CrLf({RlsLine(1, "T", "7", "LOG"), RlsLine(2, "S", "1.5", "UNI")});

// A slot without a record is a null pointer, so the case counts as empty when no expert and no
// item slot holds one. The file names and settings of the case are not looked at.
bool IsEmpty(const TCase& c) {
  for (const auto& e : c.Experts) {
    if (e) return false;
  }
  for (const auto& i : c.Items) {
    if (i) return false;
  }
  return true;
}

// If the realisations were read first, T would take slot 1, as it is listed first there. Finding S
// in slot 1 with 1.5, and T in slot 2 with 7, shows both the order of reading and that
// realisations are matched by item id and not by position.
TEST(CaseLoad, AnyNameOfThePairReadsTheAssessmentsFirst) {
  ScratchDir dir;
  WriteFileBytes(dir / "case1.dtt", kDtt);
  WriteFileBytes(dir / "case1.rls", kRls);
  for (const std::string name : {"case1", "case1.rls", "case1.dtt"}) {
    SCOPED_TRACE(name);
    auto c = std::make_unique<TCase>();
    const std::string arg = dir / name;
    const LoadResult r = LoadCasePair(*c, arg);
    ASSERT_TRUE(r.ok()) << r.Message;
    EXPECT_TRUE(r.AssessmentsRead);
    EXPECT_TRUE(r.RealisationsRead);
    // Only the name ending in .rls marks the realisations as the chosen file; the bare name and
    // the .dtt name do not. All three load the same two files.
    EXPECT_EQ(r.RealisationsChosen, name == "case1.rls");
    EXPECT_EQ(r.Files.Assessments, dir / "case1.dtt");
    EXPECT_EQ(r.Files.Realisations, dir / "case1.rls");
    // CaseFile keeps the argument just as it was passed, while CaseName drops the folder and the
    // extension.
    EXPECT_EQ(c->FileData.CaseFile, arg);
    EXPECT_EQ(c->FileData.CaseName, "case1");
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
  const LoadResult items = LoadCasePair(*c, dir / "items.dtt");
  ASSERT_TRUE(items.ok());
  EXPECT_FALSE(items.AssessmentsRead);
  EXPECT_TRUE(items.RealisationsRead);
  EXPECT_FALSE(c->Experts[1]);
  // No assessments have handed out slots here, so the items take the order of the realisations
  // file and T comes first.
  EXPECT_EQ(c->Items[1]->Id.str(), "T");

  auto d = std::make_unique<TCase>();
  const LoadResult experts = LoadCasePair(*d, dir / "experts");
  ASSERT_TRUE(experts.ok());
  EXPECT_TRUE(experts.AssessmentsRead);
  EXPECT_FALSE(experts.RealisationsRead);
}

TEST(CaseLoad, FailuresNameTheFileAndLineAndLeaveTheCaseEmpty) {
  ScratchDir dir;
  // The three blank lines are skipped as data but still counted: 3 lines of good text and 3 blank
  // ones put the bad line at 7.
  const std::string badDtt = kDtt + CrLf({"", "", "", "  9"});  // line 7 is bad
  const std::string badRls = kRls + CrLf({"   3"});             // line 3 is bad
  const struct {
    const char* name;
    std::string dtt, rls;
    std::string message;
  } rows[] = {
      {"bad assessments line", badDtt, kRls,
       "Failed to load Experts file " + (dir / "c.dtt").string() +
           ". Check if this file exists and has proper format, at line 7: the line has no item "
           "number after the expert id"},
      {"bad realisations line", kDtt, badRls,
       "Failed to load Items file " + (dir / "c.rls").string() +
           ". Check if this file exists and has proper format, at line 3: the item id (columns 7 "
           "to 20) is empty"},
  };
  // In the second row the assessments load without trouble before the realisations fail, so the
  // empty case at the end shows that experts and items already read are thrown away again.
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

// A file that stops the reading says, after its line, which field of the
// line is wrong and how: what the user needs to mend it.
TEST(CaseLoad, AFailedReadNamesTheFieldAndWhatWasWrong) {
  // The number after NQ= and each level after QU= fill exactly 4 characters. That is why "NQ=
  // three" is reported as " thr", the 4 characters that follow the equals sign.
  const std::string header = "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95";
  const std::string line = DttLine(1, "A", 1, "S1", "UNI", {"1", "2", "3"});
  const std::string item = RlsLine(1, "S1", "2", "UNI");
  // Each row spoils one file and keeps the other valid, so the failure can only come from the
  // spoilt one. The row with the NUL byte passes its length of 14, since a string made from the
  // bare literal would end at the NUL; counted from 1, that byte stands in column 9.
  const struct {
    const char* name;
    std::string dtt, rls;
    int line;
    std::string cause;
  } rows[] = {
      {"a NUL byte", CrLf({header, line, std::string("    1  A\0    2", 14)}), CrLf({item}), 3,
       "the line holds a NUL byte in column 9, which no text file has: this looks like a binary "
       "file"},
      {"a byte order mark", "\xEF\xBB\xBF" + CrLf({header, line}), CrLf({item}), 1,
       "the file begins with a UTF-8 byte order mark: it was saved as UTF-8 text, and case files "
       "are 8-bit text; save it as plain text without the mark"},
      {"a byte order mark in the realisations", CrLf({header, line}), "\xEF\xBB\xBF" + CrLf({item}),
       1,
       "the file begins with a UTF-8 byte order mark: it was saved as UTF-8 text, and case files "
       "are 8-bit text; save it as plain text without the mark"},
      {"NQ = 4 with three levels",
       CrLf({"* TALEM ASCII OUTPUT FILE. NQ=   4   QU=   5  50  95", line}), CrLf({item}), 1,
       "NQ= 4 but QU= gives 3 levels"},
      {"NQ = 0", CrLf({"* NQ=   0   QU=   5  50  95", line}), CrLf({item}), 1,
       "NQ= 0 is not a number of levels from 1 to 25"},
      {"NQ not a number", CrLf({"* NQ= three QU=   5  50  95", line}), CrLf({item}), 1,
       "NQ= is followed by \" thr\", not the number of levels right-aligned in 4 characters"},
      {"a level that is no number", CrLf({"* NQ=   3   QU=   5 50%  95", line}), CrLf({item}), 1,
       "level 2 of QU= is \" 50%\", not a percentage right-aligned in 4 characters"},
      {"levels that decrease", CrLf({"* NQ=   3   QU=  50   5  95", line}), CrLf({item}), 1,
       "level 2 of QU= is 5%, below level 1"},
      {"no QU=", CrLf({"* NQ=   3  levels 5 50 95", line}), CrLf({item}), 1,
       "the header has no QU= (the levels)"},
      {"no header", CrLf({line}), CrLf({item}), 1,
       "no header line (\"* ... NQ= ... QU= ...\") comes before this line: without the quantile "
       "levels its values cannot be read"},
      {"a line separated by tabs", CrLf({header, "1\tA\t1\tS1\tUNI\t1\t2\t3"}), CrLf({item}), 2,
       "the line has no item number after the expert id (the line holds a tab, which is no "
       "separator in a case file: its fields stand in fixed columns, padded with blanks)"},
  };
  ScratchDir dir;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteFileBytes(dir / "c.dtt", row.dtt);
    WriteFileBytes(dir / "c.rls", row.rls);
    auto c = std::make_unique<TCase>();
    const LoadResult r = LoadCasePair(*c, dir / "c");
    EXPECT_EQ(r.Status, LoadStatus::LoadFailed);
    // The name of a row is more than a label: the word "realisations" in it selects the Items
    // message and the .rls path. A new row that spoils the realisations file needs that word, and
    // other rows must avoid it.
    const bool inRls = std::string(row.name).find("realisations") != std::string::npos;
    // The whole message is compared, so a change to the fixed wording in the loader shows up in
    // every row here.
    EXPECT_EQ(r.Message, std::string("Failed to load ") + (inRls ? "Items" : "Experts") + " file " +
                             (dir / (inRls ? "c.rls" : "c.dtt")).string() +
                             ". Check if this file exists and has proper format, at line " +
                             std::to_string(row.line) + ": " + row.cause);
  }
}

// A missing pair has its own status, apart from a file that exists but cannot be read. The message
// must give both paths that were tried, with the extensions added to the bare name.
TEST(CaseLoad, NeitherFileFoundIsReported) {
  ScratchDir dir;
  auto c = std::make_unique<TCase>();
  const LoadResult r = LoadCasePair(*c, dir / "nothing");
  EXPECT_EQ(r.Status, LoadStatus::NotFound);
  EXPECT_NE(r.Message.find((dir / "nothing.dtt").string()), std::string::npos) << r.Message;
  EXPECT_NE(r.Message.find((dir / "nothing.rls").string()), std::string::npos) << r.Message;
}

TEST(CaseLoad, OverflowWarningsArePassedOnWithoutFailing) {
  ScratchDir dir;
  std::string rls;
  // 1001 items are more than a case can hold. The surplus gives a warning and not a failure, so
  // the load still counts as ok.
  for (int i = 1; i <= 1001; ++i) rls += RlsLine(i, "I" + std::to_string(i), "1", "UNI") + "\r\n";
  WriteFileBytes(dir / "big.rls", rls);
  auto c = std::make_unique<TCase>();
  const LoadResult r = LoadCasePair(*c, dir / "big.rls");
  EXPECT_TRUE(r.ok());
  // The size is asserted before the entries are used, as the lines below index the list directly.
  // The warning about surplus items comes first, the one about the absent assessments file second.
  ASSERT_EQ(r.Warnings.size(), 2u);
  // Searching backwards from position 0 can match only at the start, so this tests that the text
  // begins with the path and the phrase, whatever follows.
  EXPECT_EQ(r.Warnings[0].Text.rfind((dir / "big.rls").string() + " contains more items", 0), 0u);
  EXPECT_EQ(WarningLine(r.Warnings[1]), "Warning: " + (dir / "big.dtt").string() +
                                            ": no such file; the case is read without experts");
}

}  // namespace
}  // namespace orvane
