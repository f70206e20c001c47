/*
 * Turns values and texts into CSV cells and splits CSV text back into cells. When reading, a line
 * source hands lines to the row reader, which settles the separator at the first line that is not
 * blank, splits each line and checks its width against the header; ReadHeader therefore has to
 * come before NextRow. When writing, cells are quoted and guarded with an apostrophe as needed.
 * CellTextOf undoes that apostrophe, a step the row reader leaves to its caller. The guard setting
 * and the formula count are kept per thread.
 */
#include "files/CsvFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "case/Utils.h"
#include "files/NumberToken.h"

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

// A line of nothing but blanks and separators: a blank row whatever the
// separator turns out to be.
bool OnlySeparators(std::string_view line) {
  return line.find_first_not_of(" \t,;") == std::string_view::npos;
}

// The separator of a table whose header row is `line`.
char SeparatorOf(std::string_view line) {
  if (line.find(',') != std::string_view::npos) return ',';
  if (line.find(';') != std::string_view::npos) return ';';
  if (line.find('\t') != std::string_view::npos) return '\t';
  return ',';
}

// The cells of one line of a table (row `row`); `ended` tells whether a line
// end followed the line, for the message of a quoted cell that runs into it.
// Blanks around a quoted cell are passed over; a tab is a blank only where it
// is not the separator.
class CsvLine {
 public:
  CsvLine(std::string_view line, bool ended, int row, char separator)
      : text_(line), ended_(ended), row_(row), separator_(separator) {}

  // Each pass reads one cell and stops on a separator or the end of the line. A trailing separator
  // still opens one more cell: "a,b," gives three, the last empty, and an empty line gives one
  // empty cell.
  bool Cells(std::vector<std::string>& cells, TCsvProblem& problem) {
    cells.clear();
    for (;;) {
      std::string cell;
      const int column = static_cast<int>(cells.size()) + 1;
      if (!ReadCell(cell, column, problem)) return false;
      cells.push_back(std::move(cell));
      if (pos_ >= text_.size()) return true;
      ++pos_;  // the separator
    }
  }

 private:
  bool Fail(TCsvProblem& problem, int column, std::string text) {
    problem = {row_, column, std::move(text)};
    return false;
  }

  bool Blank(char ch) const { return ch == ' ' || (ch == '\t' && separator_ != '\t'); }

  bool ReadCell(std::string& cell, int column, TCsvProblem& problem) {
    // Looks past blanks for an opening quote. Without one the position goes back to start, so an
    // unquoted cell keeps its blanks and a quote further inside it is plain text.
    std::size_t start = pos_;
    while (pos_ < text_.size() && Blank(text_[pos_])) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '"') return ReadQuoted(cell, column, problem);
    pos_ = start;
    while (pos_ < text_.size() && text_[pos_] != separator_) {
      if (text_[pos_] == '\0') return Fail(problem, column, "the cell holds a NUL byte");
      ++pos_;
    }
    cell.assign(text_.substr(start, pos_ - start));
    return true;
  }

  // Separators between the quotes are plain text. On success the position rests on a separator or
  // the end of the line, where Cells expects it.
  bool ReadQuoted(std::string& cell, int column, TCsvProblem& problem) {
    ++pos_;  // the opening quote
    for (;;) {
      if (pos_ >= text_.size()) {
        if (ended_)
          return Fail(problem, column,
                      "the quoted cell holds a line end, which no id or name of a case can hold");
        return Fail(problem, column, "the quoted cell has no closing quote");
      }
      const char ch = text_[pos_++];
      if (ch == '"') {
        if (pos_ < text_.size() && text_[pos_] == '"') {
          cell.push_back('"');
          ++pos_;
          continue;
        }
        break;
      }
      if (ch == '\0') return Fail(problem, column, "the cell holds a NUL byte");
      cell.push_back(ch);
    }
    while (pos_ < text_.size() && Blank(text_[pos_])) ++pos_;
    if (pos_ < text_.size() && text_[pos_] != separator_)
      return Fail(problem, column, "text follows the closing quote of the cell");
    return true;
  }

  std::string_view text_;
  bool ended_;
  int row_;
  char separator_;
  std::size_t pos_ = 0;
};

}  // namespace

namespace {

thread_local bool tGuardFormulas = false;
thread_local TFormulaCells tFormulas;

std::size_t LeadingQuotes(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && text[n] == '\'') ++n;
  return n;
}

}  // namespace

bool RunsAsFormula(std::string_view text) {
  return !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@') &&
         !HasNumberForm(text);
}

void GuardFormulaCells(bool on) { tGuardFormulas = on; }

TFormulaCells TakeFormulaCells() { return std::exchange(tFormulas, TFormulaCells{}); }

std::string CellTextOf(std::string_view cell) {
  const std::size_t quotes = LeadingQuotes(cell);
  // Takes off one apostrophe, and just where a formula follows the run of them: '=A1 gives =A1,
  // ''=A1 gives '=A1, and 'tis stays as it is.
  if (quotes > 0 && RunsAsFormula(cell.substr(quotes))) cell.remove_prefix(1);
  return std::string(cell);
}

void AppendCsvCell(std::string& out, std::string_view text) {
  const std::size_t quotes = LeadingQuotes(text);
  bool guard = false;
  if (RunsAsFormula(text.substr(quotes))) {
    // A text that already has apostrophes before a formula gets one more even with the setting
    // off: '=A1 is written ''=A1, which CellTextOf turns back. Written as it is, it would come
    // back as =A1.
    guard = quotes > 0 || tGuardFormulas;
    if (!guard && tFormulas.Count++ == 0) tFormulas.First.assign(text);
  }
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back())));
  if (quote) out.push_back('"');
  if (guard) out.push_back('\'');
  if (!quote) {
    out.append(text);
    return;
  }
  for (const char ch : text) {
    if (ch == '"') out.push_back('"');
    out.push_back(ch);
  }
  out.push_back('"');
}

std::string CsvCell(std::string_view text) {
  std::string out;
  AppendCsvCell(out, text);
  return out;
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
  if (value == 0) value = 0;  // no "-0"
  char text[32];
  // The shortest digits, in the %g layout: 0.0004 rather than 4e-04.
  const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::general);
  return std::string(text, r.ptr);
}

std::string CsvNumber(float value) {
  return IsPresent(value) ? ShortestText(value) : std::string();
}

bool TCsvTextLines::Next(std::string_view& line, bool& ended) {
  if (pos_ >= text_.size()) return false;
  const std::size_t end = std::min(text_.find_first_of("\r\n", pos_), text_.size());
  line = text_.substr(pos_, end - pos_);
  ended = end < text_.size();
  // Steps past the line end; after a last line without one this is size + 1, which the test at the
  // top takes as the end. A text that ends in a line end yields no extra empty line.
  pos_ = end + 1;
  if (ended && text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  return true;
}

// False means either the end, with atEnd set, or a malformed row, with problem filled. row_ counts
// blank lines too, so row numbers match the lines of the file.
bool TCsvRowReader::NextCells(std::vector<std::string>& cells, bool& atEnd, TCsvProblem& problem) {
  std::string_view line;
  bool ended = false;
  atEnd = !lines_.Next(line, ended);
  if (atEnd) return false;
  ++row_;
  // A byte order mark before the header is no part of it.
  if (row_ == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  if (separator_ == 0) {
    // The separator stays open on such a line: taking it from ";;" above a comma header would
    // split the header wrongly. The one empty cell makes the callers pass the line over.
    if (OnlySeparators(line)) {
      cells.assign(1, std::string());
      return true;
    }
    separator_ = SeparatorOf(line);
  }
  return CsvLine(line, ended, row_, separator_).Cells(cells, problem);
}

bool TCsvRowReader::ReadHeader(TCsvProblem& problem) {
  header_.clear();
  std::vector<std::string> cells;
  bool atEnd = false;
  for (;;) {
    if (!NextCells(cells, atEnd, problem)) {
      if (atEnd) problem = {0, 0, "the table has no header row"};
      return false;
    }
    if (AllEmpty(cells)) continue;
    for (const std::string& cell : cells) header_.emplace_back(Trimmed(cell));
    return true;
  }
}

bool TCsvRowReader::NextRow(std::vector<std::string>& cells, int& row, TCsvProblem& problem) {
  // Cleared first, because an empty Text after false is how the caller tells the end of the table
  // from a bad row.
  problem = TCsvProblem{};
  bool atEnd = false;
  for (;;) {
    if (!NextCells(cells, atEnd, problem)) return false;
    // Tested before the width, so a line such as ",," in a table of five columns is passed over
    // and not refused.
    if (AllEmpty(cells)) continue;
    row = row_;
    if (cells.size() == header_.size()) return true;
    problem = {row_, 0,
               "the row has " + std::to_string(cells.size()) + " cells and the header " +
                   std::to_string(header_.size())};
    return false;
  }
}

bool ReadCsvTable(std::string_view text, TCsvData& table, TCsvProblem& problem, char separator) {
  table = TCsvData{};
  TCsvTextLines lines(text);
  TCsvRowReader rows(lines, separator);
  if (!rows.ReadHeader(problem)) return false;
  table.Header = rows.Header();
  std::vector<std::string> cells;
  int row = 0;
  while (rows.NextRow(cells, row, problem)) {
    table.Rows.push_back(cells);
    table.RowNumbers.push_back(row);
  }
  // The loop stops in both cases; a problem without text means the end was reached. Rows read
  // before a bad one stay in table.
  return problem.Text.empty();
}

}  // namespace orvane
