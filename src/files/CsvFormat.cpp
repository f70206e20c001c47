/*
 * Writes cells, rows and numbers as CSV text and parses such text back into a header and rows.
 * ReadCsvTable drives a CsvRows cursor: Next splits one row at the current position, and ReadCell
 * hands a cell that opens with a quote to ReadQuoted. The first failure fills the problem and ends
 * the reading, so a table may be partly filled when false comes back. Blank rows are dropped but
 * still counted, which keeps the row numbers in messages true to the text.
 */
#include "files/CsvFormat.h"

#include <charconv>
#include <cmath>

#include "case/Utils.h"

namespace orvane {

namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool AllEmpty(const std::vector<std::string>& cells) {
  for (const std::string& cell : cells)
    if (!Trimmed(cell).empty()) return false;
  return true;
}

// Reads the rows of the text one by one.
class CsvRows {
 public:
  explicit CsvRows(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  int Row() const { return row_; }

  // The next row's cells; false with the problem when the row is not well-formed.
  bool Next(std::vector<std::string>& cells, TCsvProblem& problem) {
    cells.clear();
    // Counted before the cells are read, so a failure inside the row already carries its number.
    // As no cell may hold a line end, row and line numbers agree.
    ++row_;
    for (;;) {
      std::string cell;
      const int column = static_cast<int>(cells.size()) + 1;
      if (!ReadCell(cell, column, problem)) return false;
      cells.push_back(std::move(cell));
      // The test comes after the cell is stored, so a last row "a," without a line end gives two
      // cells, the second empty.
      if (pos_ >= text_.size()) return true;
      const char ch = text_[pos_++];
      if (ch == ',') continue;
      // A line end: CR LF, LF, or a lone CR.
      if (ch == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
      return true;
    }
  }

 private:
  bool Fail(TCsvProblem& problem, int column, std::string text) {
    problem = {row_, column, std::move(text)};
    return false;
  }

  bool IsRowEnd(char ch) const { return ch == ',' || ch == '\n' || ch == '\r'; }

  bool ReadCell(std::string& cell, int column, TCsvProblem& problem) {
    std::size_t start = pos_;
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '"') return ReadQuoted(cell, column, problem);
    // No opening quote: go back to keep the leading blanks as part of the cell. A quote further on
    // in such a cell is plain text.
    pos_ = start;
    while (pos_ < text_.size() && !IsRowEnd(text_[pos_])) {
      if (text_[pos_] == '\0') return Fail(problem, column, "the cell holds a NUL byte");
      ++pos_;
    }
    cell.assign(text_.substr(start, pos_ - start));
    return true;
  }

  bool ReadQuoted(std::string& cell, int column, TCsvProblem& problem) {
    ++pos_;  // the opening quote
    for (;;) {
      if (pos_ >= text_.size())
        return Fail(problem, column, "the quoted cell has no closing quote");
      const char ch = text_[pos_++];
      if (ch == '"') {
        // A doubled quote stands for one and the cell goes on; a single one closes it. The cell
        // "a""b" in its outer quotes thus yields a"b.
        if (pos_ < text_.size() && text_[pos_] == '"') {
          cell.push_back('"');
          ++pos_;
          continue;
        }
        break;
      }
      if (ch == '\n' || ch == '\r')
        return Fail(problem, column,
                    "the quoted cell holds a line end, which no id or name of a case can hold");
      if (ch == '\0') return Fail(problem, column, "the cell holds a NUL byte");
      cell.push_back(ch);
    }
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    if (pos_ < text_.size() && !IsRowEnd(text_[pos_]))
      return Fail(problem, column, "text follows the closing quote of the cell");
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int row_ = 0;
};

}  // namespace

std::string CsvCell(std::string_view text) {
  // Blanks at the ends force quotes because an unquoted cell is trimmed by some readers, the
  // header here among them.
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back())));
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (const char ch : text) {
    if (ch == '"') out.push_back('"');
    out.push_back(ch);
  }
  return out + "\"";
}

std::string CsvRow(const std::vector<std::string>& cells) {
  std::string row;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (k > 0) row.push_back(',');
    row += CsvCell(cells[k]);
  }
  return row + "\r\n";
}

std::string ShortestText(float value) {
  if (!std::isfinite(value)) return {};
  // Negative zero compares equal to 0, so this assignment drops its sign.
  if (value == 0) value = 0;  // no "-0"
  char text[32];
  // The shortest digits, in the %g layout: 0.0004 rather than 4e-04.
  const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::general);
  // to_chars writes no terminating NUL, so the string's end must come from r.ptr.
  return std::string(text, r.ptr);
}

std::string CsvNumber(float value) {
  return IsPresent(value) ? ShortestText(value) : std::string();
}

bool ReadCsvTable(std::string_view text, TCsvData& table, TCsvProblem& problem) {
  table = TCsvData{};
  CsvRows rows(text);
  std::vector<std::string> cells;
  // The header: the first row that is not blank.
  while (table.Header.empty()) {
    if (rows.AtEnd()) {
      problem = {0, 0, "the table has no header row"};
      return false;
    }
    if (!rows.Next(cells, problem)) return false;
    if (AllEmpty(cells)) continue;
    // Next gives at least one cell, so this fills Header and ends the loop. Only header cells are
    // trimmed; those of later rows keep their blanks.
    for (const std::string& cell : cells) table.Header.emplace_back(Trimmed(cell));
  }
  while (!rows.AtEnd()) {
    if (!rows.Next(cells, problem)) return false;
    // Tested before the cell count, so an empty line or a row such as ",," passes whatever the
    // header's width.
    if (AllEmpty(cells)) continue;
    if (cells.size() != table.Header.size()) {
      problem = {rows.Row(), 0,
                 "the row has " + std::to_string(cells.size()) + " cells and the header " +
                     std::to_string(table.Header.size())};
      return false;
    }
    table.Rows.push_back(cells);
    table.RowNumbers.push_back(rows.Row());
  }
  return true;
}

}  // namespace orvane
