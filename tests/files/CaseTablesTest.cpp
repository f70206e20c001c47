// A case as two CSV tables and back: case files -> tables -> case files give
// the same bytes, tables -> case -> tables the same text; what the case files
// cannot hold is refused with its row and column.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "case/Utils.h"
#include "files/CaseLoad.h"
#include "files/CaseTables.h"
#include "files/RFiles.h"
#include "support/CaseBuilder.h"
#include "support/CaseFileText.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CaseBuilder;

// A case read from the two files: what the tables are made from.
std::unique_ptr<TCase> Reopened(const std::string& dtt, const std::string& rls) {
  // Both files get the same stem, and the load is given only that stem, so one name without an
  // extension has to lead to both halves of the case.
  test::ScratchDir dir;
  test::WriteFileBytes(dir / "c.dtt", dtt);
  test::WriteFileBytes(dir / "c.rls", rls);
  auto c = std::make_unique<TCase>();
  // A gtest ASSERT macro returns without a value and so cannot stand in a function that returns
  // the case. A failed load is therefore recorded as a failure, and the caller still gets the case
  // and goes on with it.
  EXPECT_TRUE(LoadCasePair(*c, (dir / "c").string()).ok());
  return c;
}

// The names a.csv and r.csv are labels only: no file is opened here, and they turn up again at the
// head of the messages and warnings the tests compare. Without levels the quantile levels have to
// come from the headings of the assessments table.
TTablesRead FromTables(TCase& c, const TCaseTables& t,
                       const std::vector<std::string>& levels = {}) {
  return CaseFromTables(c, t.Assessments, "a.csv", t.Realisations, "r.csv", levels);
}

// A case with what the tables must carry: names with commas and quotes, marks,
// a lower-case scale, missing values and realisations, 8-bit bytes, a level
// of 12.5 %.
CaseBuilder RichBuilder() {
  // The literals with 8-bit bytes are cut before the "e" because a hex escape takes in every hex
  // digit that follows: \xDFe would be read as one escape too large for a char. "M\xFCller" needs
  // no cut, since "l" is no hex digit. The gaps come from what is not called: the LOG item is
  // given no realisation and B no values for S2. Each assessment lists four values, one for each
  // of the four levels.
  return CaseBuilder()
      .quantiles({0.05f, 0.125f, 0.5f, 0.95f})
      .item("S1", "UNI", 15.0f)
      .itemName("S1", "Flow, as measured \"on site\"")
      .item("S2", "uni", 2.5e-7f)
      .item(
          "Gr\xF6\xDF"
          "e",
          "LOG")
      .itemName(
          "Gr\xF6\xDF"
          "e",
          "Gr\xF6\xDF"
          "e des Rohrs")
      .expert("A", "Hans M\xFCller, engineer")
      .expert("B")
      .assess("A", "S1", {10, 12, 15.5f, 20})
      .assess("A", "S2", {1e-7f, 2e-7f, 3.25e-7f, 9e-7f})
      .assess("A",
              "Gr\xF6\xDF"
              "e",
              {0.001f, 0.002f, 0.05f, 2})
      .assess("B", "S1", {12, 14, 16, 22})
      .assess("B",
              "Gr\xF6\xDF"
              "e",
              {0.01f, 0.02f, 0.1f, 1})
      .filteredItem("S2")
      .filteredExpert("B");
}

// The round trip runs from file bytes to a case, to two table texts, to a second case and back to
// file bytes. The last step is compared with the bytes it began with, so a change in number
// format, order or line ends on either side shows up here.
TEST(CaseTables, CaseFilesToTablesAndBackGiveTheSameBytes) {
  const auto example = test::SourceDir() / "examples" / "reactor";
  auto built = RichBuilder().build();
  struct Source {
    const char* name;
    std::string dtt, rls;
  };
  // The example is taken as it stands on disk, so it has to be in exactly the form the writers
  // give. The built case is turned into file text first, so both sources enter the loop the same
  // way.
  const Source sources[] = {
      {"the example case", test::ReadFileBytes(example.string() + ".dtt"),
       test::ReadFileBytes(example.string() + ".rls")},
      {"names, marks, missing values, 8-bit bytes", AssessmentsText(*built),
       RealisationsText(*built)},
  };
  for (const Source& s : sources) {
    SCOPED_TRACE(s.name);
    // The tables are made from the case as read from its files and not from the one in memory,
    // since the files keep fewer digits than a float can hold and may already have rounded a
    // value.
    auto c = Reopened(s.dtt, s.rls);
    const TCaseTables tables = CaseTablesText(*c);
    auto back = std::make_unique<TCase>();
    const TTablesRead r = FromTables(*back, tables);
    ASSERT_TRUE(r.Ok) << r.Message;
    // The streamed part is evaluated only when the check fails, that is when there is a warning,
    // so front() is not called on an empty list.
    EXPECT_TRUE(r.Warnings.empty()) << WarningLine(r.Warnings.front());
    EXPECT_EQ(AssessmentsText(*back), s.dtt);
    EXPECT_EQ(RealisationsText(*back), s.rls);
  }
}

TEST(CaseTables, TablesToCaseAndBackGiveTheSameText) {
  // Tables as an analyst writes them: levels headed without "%", cells
  // quoted where needed, values with at most 6 significant digits.
  const TCaseTables tables = {
      "expert,item,5%,50%,95%,expert_name,expert_filtered\r\n"
      "Ann,Pump,0.0004,0.002,0.008,\"Ann Lee, analyst\",\r\n"
      "Ann,Leak,1e-05,5e-05,0.0003,\"Ann Lee, analyst\",\r\n"
      "Bob,Pump,0.0003,0.0009,0.004,,F\r\n"
      "Bob,Leak,,,,,F\r\n",
      "item,realisation,scale,full_name,filtered\r\n"
      "Pump,0.0032,LOG,Failure of a pump on demand,\r\n"
      "Leak,,LOG,,F\r\n"};
  auto c = std::make_unique<TCase>();
  const TTablesRead r = FromTables(*c, tables);
  ASSERT_TRUE(r.Ok) << r.Message;
  // The case as written and read again, then as tables.
  auto reopened = Reopened(AssessmentsText(*c), RealisationsText(*c));
  // The tables come from the reopened case, so a value that the case files lost or changed on the
  // way would show as a difference in the text.
  const TCaseTables back = CaseTablesText(*reopened);
  EXPECT_EQ(back.Assessments, tables.Assessments);
  EXPECT_EQ(back.Realisations, tables.Realisations);
  // What the case holds, checked against the tables by hand.
  ASSERT_TRUE(reopened->Experts[2]);
  // Experts, items, values and levels are all counted from 1: Ann is expert 1 and Bob 2, Pump is
  // item 1 and Leak 2. An index counted from 0 would check the wrong entry.
  EXPECT_EQ(reopened->Experts[1]->FullName.str(), "Ann Lee, analyst");
  EXPECT_TRUE(reopened->Experts[2]->Filtered);
  // Bob's row for Leak has only empty level cells. It still makes an assessment, whose values are
  // MissingValue and not 0.
  EXPECT_EQ(reopened->Experts[2]->Assess[2]->Values[1], MissingValue);
  EXPECT_EQ(reopened->Items[1]->Realization, 0.0032f);
  // Leak has an empty realisation cell, and an item without a known realisation is no seed item.
  EXPECT_FALSE(IsSeedItem(*reopened->Items[2]));
  EXPECT_TRUE(reopened->Items[2]->Filtered);
  EXPECT_EQ(reopened->Quantiles.Levels[2], 0.5f);
}

// A heading counts as a level when it is a number, with or without "%", and is read as a
// percentage: 10 gives 0.1 and 12.5% gives 0.125. Levels from the option can name columns with
// other headings, but they must agree in number and value with any percentages that are there.
// 12.25 is refused because its five characters exceed the four the file header has for a level.
TEST(CaseTables, LevelsComeFromTheHeadingsOrFromTheOption) {
  const std::string items = "item,realisation,scale\r\nS1,2,UNI\r\n";
  const struct {
    const char* name;
    std::string header;
    std::vector<std::string> levels;
    std::vector<float> expected;  // empty: refused with message
    std::string message;
  } rows[] = {
      {"headings with %", "expert,item,5%,50%,95%", {}, {0.05f, 0.5f, 0.95f}, ""},
      {"headings without %", "expert,item,10,50,90", {}, {0.1f, 0.5f, 0.9f}, ""},
      {"a decimal level", "expert,item,5%,12.5%,95%", {}, {0.05f, 0.125f, 0.95f}, ""},
      {"headings named by the option",
       "expert,item,low,mid,high",
       {"5", "50", "95"},
       {0.05f, 0.5f, 0.95f},
       ""},
      {"headings that are no levels",
       "expert,item,low,mid,high",
       {},
       {},
       "a.csv: the table has no quantile level columns (such as 5%, 50%, 95%); the columns low, "
       "mid and high are headed by no percentage: give their levels with --levels (such as "
       "--levels 5,50,95)"},
      {"the option disagrees with a heading",
       "expert,item,5%,50%,95%",
       {"5", "50", "90"},
       {},
       "a.csv, row 1, column 5 (95%): the column is headed 95% and --levels gives 90%"},
      {"the option gives another count",
       "expert,item,5%,95%",
       {"5", "50", "95"},
       {},
       "a.csv: --levels gives 3 levels and the table has 2 level columns"},
      {"levels that do not increase",
       "expert,item,50%,5%",
       {},
       {},
       "a.csv, row 1, column 4 (5%): the quantile levels must increase from column to column"},
      {"a level of 100 %",
       "expert,item,50%,100%",
       {},
       {},
       "a.csv, row 1, column 4 (100%): a quantile level lies between 0% and 100%"},
      {"a level the header cannot hold",
       "expert,item,5%,12.25%,95%",
       {},
       {},
       "a.csv, row 1, column 4 (12.25%): the assessments file's header cannot hold this level (4 "
       "characters of percent)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // One row with as many values as the header has level columns.
    std::string data = "E1,S1";
    // The commas are one fewer than the columns, and two columns are expert and item, so the level
    // columns are the commas less one. "expert,item,5%,50%,95%" has 4 commas and so 3 levels, and
    // the data row becomes E1,S1,1,2,3. The values increase, so the row itself gives no cause for
    // refusal.
    const auto levelColumns = std::count(row.header.begin(), row.header.end(), ',') - 1;
    for (long k = 0; k < levelColumns; ++k) data += "," + std::to_string(k + 1);
    auto c = std::make_unique<TCase>();
    const TTablesRead r = CaseFromTables(*c, row.header + "\r\n" + data + "\r\n", "a.csv", items,
                                         "r.csv", row.levels);
    if (row.expected.empty()) {
      EXPECT_FALSE(r.Ok);
      EXPECT_EQ(r.Message, row.message);
      continue;
    }
    ASSERT_TRUE(r.Ok) << r.Message;
    // The count is checked with ASSERT before the levels are looked at one by one, so a wrong
    // number of levels stops the test here. The comparison below is exact: the level worked out
    // from the heading has to be the same float as the literal, with Levels counted from 1 and
    // expected from 0.
    ASSERT_EQ(c->Quantiles.Count, static_cast<Int16>(row.expected.size()));
    for (std::size_t k = 0; k < row.expected.size(); ++k)
      EXPECT_EQ(c->Quantiles.Levels[k + 1], row.expected[k]) << k;
  }
}

// What R's write.csv and pandas' to_csv write every day, and what European
// spreadsheets write, makes the same case as the plain tables: NA and NaN for
// a skipped answer, an index column, columns such as notes, a byte order
// mark, cells separated by ";" or tabs. What is left out is said once.
TEST(CaseTables, TablesAsRAndPandasWriteThemMakeTheSameCase) {
  // Ann's row for S2 lacks its 5% value, and S2 has no realisation. Each variant below writes
  // these two gaps in its own way and has to end in the same case.
  const std::string plainA =
      "expert,item,5%,50%,95%\r\nAnn,S1,1,2,3\r\nAnn,S2,,5,6\r\nBob,S1,1.5,2.5,3.5\r\n"
      "Bob,S2,4,5,6\r\n";
  const std::string plainR = "item,realisation,scale\r\nS1,2,UNI\r\nS2,,LOG\r\n";
  auto plain = std::make_unique<TCase>();
  ASSERT_TRUE(CaseFromTables(*plain, plainA, "a.csv", plainR, "r.csv").Ok);
  const struct {
    const char* name;
    std::string assessments, realisations;
    // 0 leaves the separator to be found from the header; any other character is taken as given.
    char delimiter;
    std::vector<std::string> warnings;
  } rows[] = {
      {"NA for a skipped answer and an unknown realisation",
       "expert,item,5%,50%,95%\nAnn,S1,1,2,3\nAnn,S2,NA,5,6\nBob,S1,1.5,2.5,3.5\nBob,S2,4,5,6\n",
       "item,realisation,scale,filtered\nS1,2,UNI,NA\nS2,NA,LOG,NA\n",
       0,
       {}},
      {"NaN and nan",
       "expert,item,5%,50%,95%\nAnn,S1,1,2,3\nAnn,S2,NaN,5,6\nBob,S1,1.5,2.5,3.5\n"
       "Bob,S2,4,5,6\n",
       "item,realisation,scale\nS1,2,UNI\nS2,nan,LOG\n",
       0,
       {}},
      {"R's row names and a notes column",
       "\"\",\"expert\",\"item\",\"5%\",\"50%\",\"95%\",\"notes\"\n"
       "\"1\",\"Ann\",\"S1\",1,2,3,\"sure\"\n\"2\",\"Ann\",\"S2\",NA,5,6,\"skipped, no data\"\n"
       "\"3\",\"Bob\",\"S1\",1.5,2.5,3.5,NA\n\"4\",\"Bob\",\"S2\",4,5,6,\"\"\n",
       "\"\",\"item\",\"realisation\",\"scale\",\"units\"\n\"1\",\"S1\",2,\"UNI\",\"mm\"\n"
       "\"2\",\"S2\",NA,\"LOG\",\"1/yr\"\n",
       0,
       {"Warning: r.csv: columns 1 (without a heading) and 5 (units) are not columns of the "
        "realisations table and are ignored",
        "Warning: a.csv: columns 1 (without a heading) and 7 (notes) are not columns of the "
        "assessments table and are ignored"}},
      {"R's NA for a name it has not",
       "expert,item,5%,50%,95%,expert_name\nAnn,S1,1,2,3,NA\nAnn,S2,NA,5,6,NA\n"
       "Bob,S1,1.5,2.5,3.5,NA\nBob,S2,4,5,6,NA\n",
       "item,realisation,scale,full_name\nS1,2,UNI,NA\nS2,NA,LOG,NA\n",
       0,
       {}},
      {"pandas' index",
       ",expert,item,5%,50%,95%\n0,Ann,S1,1.0,2.0,3.0\n1,Ann,S2,,5.0,6.0\n"
       "2,Bob,S1,1.5,2.5,3.5\n3,Bob,S2,4.0,5.0,6.0\n",
       plainR,
       0,
       {"Warning: a.csv: column 1 (without a heading) is not a column of the assessments table "
        "and is ignored"}},
      {"semicolons, found by the header",
       "\xEF\xBB\xBF"
       "expert;item;5%;50%;95%\r\nAnn;S1;1;2;3\r\nAnn;S2;;5;6\r\nBob;S1;1.5;2.5;3.5\r\n"
       "Bob;S2;4;5;6\r\n",
       "\xEF\xBB\xBF"
       "item;realisation;scale\r\nS1;2;UNI\r\nS2;;LOG\r\n",
       0,
       {}},
      {"semicolons, given",
       "expert;item;5%;50%;95%\nAnn;S1;1;2;3\nAnn;S2;;5;6\n"
       "Bob;S1;1.5;2.5;3.5\nBob;S2;4;5;6\n",
       "item;realisation;scale\nS1;2;UNI\nS2;;LOG\n",
       ';',
       {}},
      {"tabs, found by the header",
       "expert\titem\t5%\t50%\t95%\nAnn\tS1\t1\t2\t3\nAnn\tS2\t\t5\t6\nBob\tS1\t1.5\t2.5\t3.5\n"
       "Bob\tS2\t4\t5\t6\n",
       "item\trealisation\tscale\nS1\t 2 \tUNI\nS2\t\tLOG\n",
       0,
       {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto c = std::make_unique<TCase>();
    // The same delimiter argument serves both tables, but with 0 each is judged by its own header.
    const TTablesRead r =
        CaseFromTables(*c, row.assessments, "a.csv", row.realisations, "r.csv", {}, row.delimiter);
    ASSERT_TRUE(r.Ok) << r.Message;
    std::vector<std::string> warnings;
    for (const TCaseWarning& w : r.Warnings) warnings.push_back(WarningLine(w));
    // The assessments table's warnings, its gap as in the plain table among
    // them, then the realisations table's.
    std::vector<std::string> expected;
    // rfind with position 0 looks for the prefix at the start of the text only. A row may list its
    // warnings in any order, as the one with R's row names puts r.csv first, so they are sorted
    // here into the order of the import: those of a.csv about columns, the gap, then those of
    // r.csv.
    for (const std::string& w : row.warnings)
      if (w.rfind("Warning: a.csv", 0) == 0) expected.push_back(w);
    expected.push_back("Warning: a.csv, line 3: " + PartialAssessmentText("Ann", "S2", 2, 3));
    for (const std::string& w : row.warnings)
      if (w.rfind("Warning: r.csv", 0) == 0) expected.push_back(w);
    EXPECT_EQ(warnings, expected);
    // The cases are compared through the text of their files, which takes in ids, names, values
    // and marks at once. An index or notes column that slipped into the case would make the texts
    // differ.
    EXPECT_EQ(AssessmentsText(*c), AssessmentsText(*plain));
    EXPECT_EQ(RealisationsText(*c), RealisationsText(*plain));
  }
}

// With --levels the level columns are the ones headed by percentages when
// there are as many, else the first columns the table does not know; the
// others are left out as above.
TEST(CaseTables, LevelColumnsBesideColumnsOfNotes) {
  const std::string items = "item,realisation,scale\r\nS1,2,UNI\r\n";
  const struct {
    const char* name;
    std::string assessments;
    std::vector<std::string> levels;
    std::vector<float> values;  // empty: refused with message
    // For a table that is accepted this is a piece of its one warning, the column left out, and
    // not the whole message.
    std::string message;
  } rows[] = {
      {"notes after headings named by --levels",
       "expert,item,low,mid,high,notes\nA,S1,1,2,3,x\n",
       {"5", "50", "95"},
       {1, 2, 3},
       "column 6 (notes)"},
      {"notes before percentages",
       "expert,item,notes,5%,50%,95%\nA,S1,x,1,2,3\n",
       {"5", "50", "95"},
       {1, 2, 3},
       "column 3 (notes)"},
      {"notes and percentages without --levels",
       "expert,item,notes,5%,50%,95%\nA,S1,x,1,2,3\n",
       {},
       {1, 2, 3},
       "column 3 (notes)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto c = std::make_unique<TCase>();
    // In the first row no heading is a percentage, so the three levels go to the first three
    // unknown columns, low, mid and high, and notes is left over. In the second the three
    // percentages match the three levels, so notes is passed over although it stands first.
    const TTablesRead r = CaseFromTables(*c, row.assessments, "a.csv", items, "r.csv", row.levels);
    if (row.values.empty()) {
      EXPECT_FALSE(r.Ok);
      EXPECT_EQ(r.Message, row.message);
      continue;
    }
    ASSERT_TRUE(r.Ok) << r.Message;
    ASSERT_EQ(c->Quantiles.Count, 3);
    // The values 1, 2, 3 show that the right columns were read, since a notes cell holds "x". The
    // last level shows that the levels went with them.
    EXPECT_EQ(c->Quantiles.Levels[3], 0.95f);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(c->Experts[1]->Assess[1]->Values[k], row.values[k - 1]);
    ASSERT_EQ(r.Warnings.size(), 1u);
    EXPECT_NE(r.Warnings[0].Text.find(row.message), std::string::npos) << r.Warnings[0].Text;
  }
}

// Each row breaks one rule and keeps the rest of both tables valid, so the message can come only
// from that fault. A refusal is checked word for word, because the place and the advice in it are
// what a user has to go by.
TEST(CaseTables, WhatTheCaseFilesCannotHoldIsRefusedWithItsRowAndColumn) {
  const std::string assessHeader = "expert,item,5%,50%,95%\r\n";
  const std::string itemHeader = "item,realisation,scale,full_name,filtered\r\n";
  const std::string good = "S1,2,UNI,,\r\n";
  // Rows and columns in the messages count from 1 and the header is row 1, so the first data row
  // is row 2. 1e39 is refused because a float ends near 3.4e38, and -1200 because it lies below
  // the -999.5 at which the case files read a value as missing.
  const struct {
    const char* name;
    std::string assessments, realisations, message;
  } rows[] = {
      {"an expert id too long for its column", assessHeader + "Anderson1,S1,1,2,3\r\n",
       itemHeader + good,
       "a.csv, row 2, column 1 (expert): the expert id `Anderson1` has 9 characters; the case "
       "files hold 8: shorten it in the table (the expert's full name, in expert_name, holds "
       "50)"},
      {"an item id too long for its column", assessHeader,
       itemHeader + "Pressure_drop_45,2,UNI,,\r\n",
       "r.csv, row 2, column 1 (item): the item id `Pressure_drop_45` has 16 characters; the "
       "case files hold 14: shorten it in both tables (the item's full name, in full_name, "
       "holds 173)"},
      {"a full name too long for its column", assessHeader,
       itemHeader + "S1,2,UNI," + std::string(174, 'n') + ",\r\n",
       "r.csv, row 2, column 4 (full_name): the full name `" + std::string(174, 'n') +
           "` has 174 characters; the case files hold 173: shorten it in the table"},
      {"an empty expert id", assessHeader + ",S1,1,2,3\r\n", itemHeader + good,
       "a.csv, row 2, column 1 (expert): the expert id is empty"},
      {"a comma decimal", assessHeader + "A,S1,1,\"2,5\",3\r\n", itemHeader + good,
       "a.csv, row 2, column 4 (50%): \"2,5\" is not a number (the decimal separator is \".\")"},
      {"a value too large", assessHeader + "A,S1,1,2,1e39\r\n", itemHeader + good,
       "a.csv, row 2, column 5 (95%): \"1e39\" is beyond the range of a stored value"},
      {"a value that would read as missing", assessHeader + "A,S1,-1200,2,3\r\n", itemHeader + good,
       "a.csv, row 2, column 3 (5%): -1200 cannot be stored: in the case files a value at or "
       "below -999.5 is a missing value; leave the cell empty or write NA for a missing value, "
       "or give the item's values in units that keep them above -999.5"},
      {"a scale that is no scale", assessHeader, itemHeader + "S1,2,LIN,,\r\n",
       "r.csv, row 2, column 3 (scale): \"LIN\" is not a scale; write UNI or LOG"},
      {"a filter mark that is no mark", assessHeader, itemHeader + "S1,2,UNI,,yes\r\n",
       "r.csv, row 2, column 5 (filtered): \"yes\" is not a filter mark; write F or leave the "
       "cell empty"},
      {"an item twice", assessHeader, itemHeader + good + "s1,3,UNI,,\r\n",
       "r.csv, row 3, column 1 (item): item `s1` is on row 2 already, as `S1` (ids are "
       "compared ignoring letter case)"},
      {"an item the realisations do not have", assessHeader + "A,S9,1,2,3\r\n", itemHeader + good,
       "a.csv, row 2, column 2 (item): item `S9` is not in r.csv"},
      {"an expert and item twice", assessHeader + "A,S1,1,2,3\r\nA,S1,1,2,4\r\n", itemHeader + good,
       "a.csv, row 3: expert `A` and item `S1` are on row 2 already"},
      {"an expert and item twice in other letter cases",
       assessHeader + "Ann,S1,1,2,3\r\nANN,s1,1,2,4\r\n", itemHeader + good,
       "a.csv, row 3: expert `ANN` and item `s1` are on row 2 already, as `Ann` and `S1` (ids "
       "are compared ignoring letter case)"},
      {"an expert with two names",
       "expert,item,5%,50%,95%,expert_name\r\nA,S1,1,2,3,Ann\r\nA,S2,1,2,3,Anne\r\n",
       itemHeader + good + "S2,3,UNI,,\r\n",
       "a.csv, row 3, column 6 (expert_name): expert `A` has another name on row 2"},
      {"a row with a cell too few", assessHeader + "A,S1,1,2\r\n", itemHeader + good,
       "a.csv, row 2: the row has 4 cells and the header 5"},
      {"a table separated by semicolons read with commas", assessHeader,
       "item;realisation;scale\r\nS1;2;UNI\r\n",
       "r.csv: the table has no column item (its header is one cell: give --delimiter \";\" for "
       "cells separated by \";\")"},
      {"a column given twice", assessHeader, "item,realisation,scale,realization\r\n",
       "r.csv, row 1, column 4 (realization): the column realisation is given twice"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto c = std::make_unique<TCase>();
    // The comma is given outright. Were the separator left to be found, the table with semicolons
    // would be read correctly, and its one-cell header would give no message.
    const TTablesRead r =
        CaseFromTables(*c, row.assessments, "a.csv", row.realisations, "r.csv", {}, ',');
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Message, row.message);
  }
}

// The message names the first problem in the order the tables are taken: a
// table that is not well-formed (the realisations first) before what a cell
// holds (the realisations first), wherever in the files they stand. The
// tables read from files, row by row, say the same as from their texts.
TEST(CaseTables, TheFirstProblemInTheOrderTheTablesAreTakenIsTheMessage) {
  const std::string assessHeader = "expert,item,5%,50%,95%\r\n";
  const std::string itemHeader = "item,realisation,scale\r\n";
  const std::string items = itemHeader + "S1,2,UNI\r\nS2,3,UNI\r\n";
  // In the first row the bad cell x is on row 2, yet the message is about row 4: the form of both
  // tables is checked to the end before the content of a cell is. In the second the open quote in
  // a.csv wins over "two" in r.csv for the same reason. Only between problems of the same kind do
  // the realisations come first.
  const struct {
    const char* name;
    std::string assessments, realisations, message;
  } rows[] = {
      {"a bad cell before a row with a cell too few",
       assessHeader + "A,S1,1,x,3\r\nA,S2,1,2,3\r\nB,S1,1,2\r\n", items,
       "a.csv, row 4: the row has 4 cells and the header 5"},
      {"a bad realisation before a badly formed assessments table",
       assessHeader + "A,S1,1,2,3\r\n\"A,S2,1,2,3\r\n", itemHeader + "S1,two,UNI\r\n",
       "a.csv, row 3, column 1 (expert): the quoted cell holds a line end, which no id or name of "
       "a case can hold"},
      {"both tables badly formed", assessHeader + "A,S1,1,2\r\n", itemHeader + "S1,2,UNI,extra\r\n",
       "r.csv, row 2: the row has 4 cells and the header 3"},
      {"a bad realisation and a bad assessment", assessHeader + "A,S9,1,2,3\r\n",
       itemHeader + "S1,2,UNI\r\nS2,2,LIN\r\n",
       "r.csv, row 3, column 3 (scale): \"LIN\" is not a scale; write UNI or LOG"},
      {"an assessments table without rows that is not well-formed", "\r\n \r\n", items,
       "a.csv: the table has no header row"},
  };
  test::ScratchDir dir;
  const std::string a = (dir / "a.csv").string();
  const std::string r = (dir / "r.csv").string();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto c = std::make_unique<TCase>();
    // One case object serves the import from text and then the one from files. That works because
    // a refused import leaves it empty, as the checks below confirm.
    const TTablesRead fromText =
        CaseFromTables(*c, row.assessments, "a.csv", row.realisations, "r.csv");
    EXPECT_FALSE(fromText.Ok);
    EXPECT_EQ(fromText.Message, row.message);
    EXPECT_FALSE(c->Items[1]) << "a refused table leaves the case empty";
    EXPECT_FALSE(c->Experts[1]);
    test::WriteFileBytes(a, row.assessments);
    test::WriteFileBytes(r, row.realisations);
    const TTablesRead fromFiles = CaseFromTableFiles(*c, a, r);
    EXPECT_FALSE(fromFiles.Ok);
    std::string expected = row.message;
    // The messages begin with a.csv or r.csv, both five characters long, while an import from
    // files names the table by its full path. Changing those five characters gives the expected
    // text, so the two ways may differ in the name only.
    expected.replace(0, 5, expected[0] == 'a' ? a : r);
    EXPECT_EQ(fromFiles.Message, expected);
    EXPECT_FALSE(c->Items[1]);
  }
}

// The import from files and the import from text are held to the same result, and the case is then
// written out again as tables. The end is compared with the tables of the start, which closes the
// circle through the files.
TEST(CaseTables, TableFilesGiveTheCaseTheirTextsGive) {
  auto built = RichBuilder().build();
  auto c = Reopened(AssessmentsText(*built), RealisationsText(*built));
  const TCaseTables tables = CaseTablesText(*c);
  test::ScratchDir dir;
  test::WriteFileBytes(dir / "a.csv", tables.Assessments);
  test::WriteFileBytes(dir / "r.csv", tables.Realisations);
  auto fromText = std::make_unique<TCase>();
  ASSERT_TRUE(FromTables(*fromText, tables).Ok);
  auto fromFiles = std::make_unique<TCase>();
  const TTablesRead r =
      CaseFromTableFiles(*fromFiles, (dir / "a.csv").string(), (dir / "r.csv").string());
  ASSERT_TRUE(r.Ok) << r.Message;
  EXPECT_EQ(AssessmentsText(*fromFiles), AssessmentsText(*fromText));
  EXPECT_EQ(RealisationsText(*fromFiles), RealisationsText(*fromText));
  // And written back row by row, the tables are the same text again.
  SafeFileWriter assessments((dir / "back-a.csv").string());
  SafeFileWriter realisations((dir / "back-r.csv").string());
  WriteCaseTables(*fromFiles, assessments, realisations);
  // Both writers are committed in one call, so the two tables appear as a pair, and the files are
  // read back only once the commit has reported success.
  ASSERT_TRUE(CommitTogether({&assessments, &realisations}).Ok);
  EXPECT_EQ(test::ReadFileBytes(dir / "back-a.csv"), tables.Assessments);
  EXPECT_EQ(test::ReadFileBytes(dir / "back-r.csv"), tables.Realisations);
}

// The wording after the colon is the system's own text for the error. A folder can be opened for
// reading on Linux and fails only when it is read, hence "Cannot read" there and "Cannot open" for
// a missing file.
TEST(CaseTables, ATableFileThatCannotBeReadIsNamedWithTheSystemsMessage) {
  test::ScratchDir dir;
  const std::string good = (dir / "r.csv").string();
  test::WriteFileBytes(good, "item,realisation,scale\r\nS1,2,UNI\r\n");
  const std::string missing = (dir / "none.csv").string();
  const std::string folder = dir.path().string();
  // The last row has a fault in both tables and names the assessments, the reverse of the order
  // for badly formed tables, where the realisations come first.
  const struct {
    const char* name;
    std::string assessments, realisations, message;
  } rows[] = {
      {"no assessments table", missing, good,
       "Cannot open " + missing + ": No such file or directory"},
      {"a folder for the realisations", good, folder, "Cannot read " + folder + ": Is a directory"},
      {"neither: the assessments table is named", missing, folder,
       "Cannot open " + missing + ": No such file or directory"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto c = std::make_unique<TCase>();
    const TTablesRead r = CaseFromTableFiles(*c, row.assessments, row.realisations);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Message, row.message);
  }
}

// Gaps and rounded values, each said in the table it is in: B's row for S1
// gives only two of its quantiles (a run leaves it out), a.csv and r.csv each
// hold one value with more digits than the case files keep.
TEST(CaseTables, TheImportSaysWhatItMadeOfGaps) {
  // 1e-46 is less than half the smallest float above 0, about 1.4e-45, and so becomes 0.
  // 1.23456789 has nine significant digits and is stored rounded to six. A has no row for S3, B
  // has none for S2 and S3, and so S3 has no row at all, which gives a warning of its own.
  const TCaseTables tables = {
      "expert,item,5%,50%,95%\r\nA,S1,1e-46,2,3\r\nA,S2,1.23456789,2,3\r\nB,S1,,2,3\r\n",
      "item,realisation,scale\r\nS1,2,UNI\r\nS2,2,UNI\r\nS3,1.23456789,UNI\r\n"};
  auto c = std::make_unique<TCase>();
  const TTablesRead r = FromTables(*c, tables);
  ASSERT_TRUE(r.Ok) << r.Message;
  std::vector<std::string> lines;
  for (const TCaseWarning& w : r.Warnings) lines.push_back(WarningLine(w));
  // The whole list is compared, so the order counts too: the partial row first, then missing rows
  // by expert, the item nobody assessed, the rounded values, and last what concerns r.csv. Gaps
  // and rounding are warnings only, and the import still succeeds.
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "Warning: a.csv, line 4: expert `B`, item `S1`: only 2 of 3 quantiles are "
                "given; a run leaves the whole assessment out, and on a seed item that lowers "
                "the seed count that the calibration of every expert uses",
                "Warning: a.csv: expert `A` has no row for item `S3`; its values are missing",
                "Warning: a.csv: expert `B` has no row for 2 items (`S2`, `S3`); their "
                "values are missing",
                "Warning: a.csv: item `S3` of r.csv has no row here: no expert has "
                "assessed it",
                "Warning: a.csv: 1 value has more than the 6 significant digits the case "
                "files keep; the case holds them rounded",
                "Warning: a.csv: 1 value is nearer to 0 than a stored value can be and is read "
                "as 0 (row 2, column 3)",
                "Warning: r.csv: 1 value has more than the 6 significant digits the case "
                "files keep; the case holds them rounded"}));
  // Every expert has an assessment of every item, in item order.
  for (int e = 1; e <= 2; ++e)
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(c->Experts[e]->Assess[i]->Item, c->Items[i].get());
}

}  // namespace
}  // namespace orvane
