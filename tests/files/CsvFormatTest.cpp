// CSV tables: cells quoted only where they must be, read back the same; rows
// that are not well-formed refused with their row and column.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "files/CsvFormat.h"

namespace orvane {
namespace {

// A comma, a quote, or a space at either end makes quotes necessary, and a quote inside is
// doubled. Inner spaces and 8-bit bytes do not.
TEST(CsvFormat, CellsAreQuotedOnlyWhereTheyMustBe) {
  const struct {
    const char* text;
    const char* cell;
  } rows[] = {
      {"AHansen", "AHansen"},
      {"", ""},
      {"Dr. Anna Hansen, analyst", "\"Dr. Anna Hansen, analyst\""},
      {"the \"old\" valve", "\"the \"\"old\"\" valve\""},
      {" padded", "\" padded\""},
      {"padded ", "\"padded \""},
      {"in the middle of it", "in the middle of it"},
      {"M\xFCller", "M\xFCller"},
  };
  for (const auto& row : rows) EXPECT_EQ(CsvCell(row.text), row.cell) << row.text;
  // The empty last cell still leaves its comma, so the row keeps three cells when it is read back.
  EXPECT_EQ(CsvRow({"a", "b,c", ""}), "a,\"b,c\",\r\n");
}

// The header has seven names because a row must have as many cells as the header; a cell added to
// the list needs a heading too.
TEST(CsvFormat, WrittenCellsReadBackTheSame) {
  const std::vector<std::string> cells = {"plain",  "a,b", "say \"hi\"",      " lead",
                                          "trail ", "",    "M\xFCller\t(tab)"};
  TCsvData table;
  TCsvProblem problem;
  ASSERT_TRUE(ReadCsvTable(CsvRow({"h1", "h2", "h3", "h4", "h5", "h6", "h7"}) + CsvRow(cells),
                           table, problem))
      << problem.Text;
  ASSERT_EQ(table.Rows.size(), 1u);
  EXPECT_EQ(table.Rows[0], cells);
}

TEST(CsvFormat, LineEndsBlankRowsAndAByteOrderMark) {
  // CR LF, LF and a lone CR end rows; blank rows are passed over and the rows
  // keep their numbers in the file.
  TCsvData table;
  TCsvProblem problem;
  // The literal is split after \xBF because the a that follows is a hex digit and would be taken
  // into the escape.
  ASSERT_TRUE(
      ReadCsvTable("\xEF\xBB\xBF"
                   "a,b\r\n1,2\n\n , \r3,4",
                   table, problem))
      << problem.Text;
  EXPECT_EQ(table.Header, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(table.Rows.size(), 2u);
  EXPECT_EQ(table.Rows[1], (std::vector<std::string>{"3", "4"}));
  // Row 3 is empty and row 4 holds only spaces and a comma, so 3,4 is the second row kept but
  // number 5 in the file.
  EXPECT_EQ(table.RowNumbers, (std::vector<int>{2, 5}));
}

// The cells are separated by "," unless the header has none: then by ";"
// when it has one, else by tabs. A separator given is the one used.
TEST(CsvFormat, TheSeparatorComesFromTheHeaderOrIsGiven) {
  const struct {
    const char* name;
    std::string text;
    char delimiter;
    std::vector<std::string> header, row;
  } rows[] = {
      {"commas", "a,b;c\r\n1,2;3\r\n", 0, {"a", "b;c"}, {"1", "2;3"}},
      {"semicolons", "a;b\r\n\"x;y\";2,5\r\n", 0, {"a", "b"}, {"x;y", "2,5"}},
      {"tabs, blanks kept", "a\tb\r\n x \t\"2\"\r\n", 0, {"a", "b"}, {" x ", "2"}},
      {"semicolons after blank rows", "\r\n;;\r\na;b\r\n1;2\r\n", 0, {"a", "b"}, {"1", "2"}},
      {"semicolons given", "a,b;c\r\n1,2;3\r\n", ';', {"a,b", "c"}, {"1,2", "3"}},
      {"commas given", "a;b\r\n1;2\r\n", ',', {"a;b"}, {"1;2"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TCsvData table;
    TCsvProblem problem;
    ASSERT_TRUE(ReadCsvTable(row.text, table, problem, row.delimiter)) << problem.Text;
    EXPECT_EQ(table.Header, row.header);
    ASSERT_EQ(table.Rows.size(), 1u);
    EXPECT_EQ(table.Rows[0], row.row);
  }
}

TEST(CsvFormat, RowsThatAreNotWellFormedAreRefusedWithTheirPlace) {
  // A row or column of 0 means that the problem has no such place. The NUL case passes its length,
  // since a string built from the bare literal would end at the NUL; its 11 bytes stop after the
  // last CR, which ends the row alone.
  const struct {
    const char* name;
    std::string text;
    int row, column;
    const char* problem;
  } rows[] = {
      {"no header", "\r\n\r\n", 0, 0, "the table has no header row"},
      {"a quote never closed", "a,b\r\n1,\"two\r\n", 2, 2,
       "the quoted cell holds a line end, which no id or name of a case can hold"},
      {"a quote closed by the end", "a,b\r\n1,\"two", 2, 2, "the quoted cell has no closing quote"},
      {"text after the closing quote", "a,b\r\n\"one\"x,2\r\n", 2, 1,
       "text follows the closing quote of the cell"},
      {"too few cells", "a,b,c\r\n1,2\r\n", 2, 0, "the row has 2 cells and the header 3"},
      {"too many cells", "a,b\r\n1,2\r\n3,4,5\r\n", 3, 0, "the row has 3 cells and the header 2"},
      {"a NUL byte", std::string("a,b\r\n1,x\0y\r\n", 11), 2, 2, "the cell holds a NUL byte"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TCsvData table;
    TCsvProblem problem;
    EXPECT_FALSE(ReadCsvTable(row.text, table, problem));
    EXPECT_EQ(problem.Row, row.row);
    EXPECT_EQ(problem.Column, row.column);
    EXPECT_EQ(problem.Text, row.problem);
  }
}

// A cell that begins with "=", "+", "-" or "@" and is no number is run as a
// formula by a spreadsheet. Guarded, it is written with a leading "'"; a text
// that already has one before such a start gets another either way; reading
// takes exactly one back, so that every text comes back as it was.
TEST(CsvFormat, CellsASpreadsheetRunsAreGuardedAndReadBackExactly) {
  const struct {
    const char* text;
    const char* plain;    // written unguarded
    const char* guarded;  // written guarded
    bool formula;         // counted as a cell a spreadsheet runs
  } rows[] = {
      {"=HYPERLINK(\"x\")", "\"=HYPERLINK(\"\"x\"\")\"", "\"'=HYPERLINK(\"\"x\"\")\"", true},
      {"+cmd", "+cmd", "'+cmd", true},
      {"-A", "-A", "'-A", true},
      {"@SUM(A1)", "@SUM(A1)", "'@SUM(A1)", true},
      {"'=x", "''=x", "''=x", false},
      {"''@y", "'''@y", "'''@y", false},
      {"-0.5", "-0.5", "-0.5", false},
      {"+5", "+5", "+5", false},
      {"-1e-05", "-1e-05", "-1e-05", false},
      {"'-5", "'-5", "'-5", false},
      {"'abc", "'abc", "'abc", false},
      {"Ann", "Ann", "Ann", false},
  };
  for (const bool guard : {false, true}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.text) + (guard ? " guarded" : ""));
      GuardFormulaCells(guard);
      TakeFormulaCells();
      const std::string cell = CsvCell(row.text);
      EXPECT_EQ(cell, guard ? row.guarded : row.plain);
      EXPECT_EQ(TakeFormulaCells().Count, row.formula && !guard ? 1 : 0);
      // Read back as a table, and with the leading "'" taken back.
      TCsvData table;
      TCsvProblem problem;
      ASSERT_TRUE(ReadCsvTable("h\r\n" + cell + "\r\n", table, problem)) << problem.Text;
      EXPECT_EQ(CellTextOf(table.Rows[0][0]), row.text);
    }
  }
  GuardFormulaCells(false);
}

// Negative zero loses its sign, and infinities and NaN become an empty cell, which a case table
// reads as a missing value.
TEST(CsvFormat, NumbersAreTheShortestTextOfTheSingle) {
  const struct {
    float value;
    const char* text;
  } rows[] = {
      {0.1f, "0.1"},
      {12.5f, "12.5"},
      {1e-5f, "1e-05"},
      {-0.0f, "0"},
      {0.000428f, "0.000428"},
      {3.4028235e38f, "3.4028235e+38"},
      {std::numeric_limits<float>::infinity(), ""},
      {std::numeric_limits<float>::quiet_NaN(), ""},
  };
  for (const auto& row : rows) EXPECT_EQ(ShortestText(row.value), row.text) << row.text;
}

}  // namespace
}  // namespace orvane
