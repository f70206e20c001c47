// CSV tables as analysts keep them in spreadsheets and scripts: a header row,
// cells separated by ",", "." as the decimal separator, a cell in double
// quotes when it holds a comma, a quote or blanks at either end (a quote
// inside written twice). The tables are 8-bit text; rows end in CR LF when
// written, and in CR LF or LF when read. A table read may also have its cells
// separated by ";" or by tabs, as spreadsheets set to other languages write
// them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// --- Cells a spreadsheet runs ----------------------------------------------------
// A cell that begins with "=", "+", "-" or "@" and is no number is run as a
// formula by a spreadsheet that opens the table (=HYPERLINK(...)).
bool RunsAsFormula(std::string_view text);
// Whether such cells written on this thread get a leading "'", which a
// spreadsheet shows as text (OWASP's advice); off until asked for. A text
// that already begins with "'" before such a start gets one more either way,
// so that CellTextOf gives every text back as it was.
void GuardFormulaCells(bool on);
// The cells that run as a formula written unguarded on this thread since the
// last call, with the first of them; the count starts again at 0.
struct TFormulaCells {
  int Count = 0;
  std::string First;
};
TFormulaCells TakeFormulaCells();
// The text a cell read holds: one leading "'" taken back before a text that
// runs as a formula.
std::string CellTextOf(std::string_view cell);

// --- Writing ---------------------------------------------------------------------
// The cell as it is written: quoted only when it has to be, guarded as above.
std::string CsvCell(std::string_view text);
void AppendCsvCell(std::string& out, std::string_view text);
// The cells joined by "," and ended by CR LF.
std::string CsvRow(const std::vector<std::string>& cells);

// The shortest decimal text that reads back as the same single, laid out as
// %g lays it out ("0.1", "0.0004", "1e-05", "12.5"); "" for a value that is
// not finite.
std::string ShortestText(float value);
// A stored real as a cell: its ShortestText, "" when missing or not finite.
std::string CsvNumber(float value);

// --- Reading ---------------------------------------------------------------------
struct TCsvData {
  std::vector<std::string> Header;             // the header row's cells, trimmed
  std::vector<std::vector<std::string>> Rows;  // the other rows, blank rows left out
  std::vector<int> RowNumbers;                 // each row's number in the file (the header is 1)
};

// Where a table cannot be taken and why. Row and Column are 1-based (the
// header is row 1); 0 when the problem is not about one row or column.
struct TCsvProblem {
  int Row = 0;
  int Column = 0;
  std::string Text;
};

// The separator of a table read: ',', ';' or '\t', or 0 to take it from the
// header row: "," when the header has one, else ";" when it has one, else a
// tab when it has one, else ",".
inline constexpr char FindSeparator = 0;

// Reads the text as a table: every row must have as many cells as the header
// (a row of empty cells is passed over), a quoted cell must end in its quote,
// and no cell may hold a line end or a NUL. A UTF-8 byte order mark before
// the header is passed over. False with the problem when the text is not
// such a table.
bool ReadCsvTable(std::string_view text, TCsvData& table, TCsvProblem& problem,
                  char separator = FindSeparator);

// The lines of a table, one by one, without their line ends (CR LF, LF or a
// lone CR). Since no cell may hold a line end, each line is one row.
class ICsvLines {
 public:
  virtual ~ICsvLines() = default;
  // The next line, and whether a line end followed it; false at the end.
  virtual bool Next(std::string_view& line, bool& ended) = 0;
  // The system's message when the lines could not all be read.
  virtual std::string Error() const { return {}; }
};

// The lines of a text held in memory.
class TCsvTextLines final : public ICsvLines {
 public:
  explicit TCsvTextLines(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line, bool& ended) override;

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// A table read row by row, as ReadCsvTable reads it, without holding it: for
// tables of a million rows.
class TCsvRowReader {
 public:
  explicit TCsvRowReader(ICsvLines& lines, char separator = FindSeparator)
      : lines_(lines), separator_(separator) {}

  // The header: the first row that is not blank, its cells trimmed. False
  // with the problem when there is none or it is not well-formed.
  bool ReadHeader(TCsvProblem& problem);
  const std::vector<std::string>& Header() const { return header_; }
  // The separator in use: the one given, or the header's once it is read.
  char Separator() const { return separator_; }

  // The next row that is not blank into cells, with its number in the file
  // (the header is 1). False at the end of the table, and false with the
  // problem (Text not empty) at a row that is not well-formed or has another
  // number of cells than the header; reading ends there.
  bool NextRow(std::vector<std::string>& cells, int& row, TCsvProblem& problem);

 private:
  bool NextCells(std::vector<std::string>& cells, bool& atEnd, TCsvProblem& problem);

  ICsvLines& lines_;
  char separator_;
  std::vector<std::string> header_;
  int row_ = 0;
};

}  // namespace orvane
