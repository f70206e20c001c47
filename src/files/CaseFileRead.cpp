/*
 * Words the causes ReadCaseFileLines reports: LineBytesProblem runs before the record reader, its
 * empty result letting the line through, while TabNote only extends the cause of a refused line.
 */
#include "files/CaseFileRead.h"

namespace orvane {

std::string LineBytesProblem(std::string_view line, int lineNo, bool tooLong) {
  if (tooLong)
    return "the line is longer than " + std::to_string(LineReader::MaxLineLength) +
           " characters, which no line of a case file is: this looks like a binary file";
  // find counts from 0, so a NUL in the first byte gives column 1.
  if (const std::size_t nul = line.find('\0'); nul != std::string_view::npos)
    return "the line holds a NUL byte in column " + std::to_string(nul + 1) +
           ", which no text file has: this looks like a binary file";
  if (lineNo != 1) return {};
  // substr stops at the line's end, so an empty or shorter line compares unequal instead of
  // throwing.
  if (line.substr(0, 3) == "\xEF\xBB\xBF")
    return "the file begins with a UTF-8 byte order mark: it was saved as UTF-8 text, and case "
           "files are 8-bit text; save it as plain text without the mark";
  if (line.substr(0, 2) == "\xFF\xFE" || line.substr(0, 2) == "\xFE\xFF")
    return "the file begins with a UTF-16 byte order mark: it was saved as UTF-16 text, and "
           "case files are 8-bit text; save it as plain text";
  return {};
}

std::string TabNote(std::string_view line) {
  // Empty adds nothing to the cause it is appended to.
  if (line.find('\t') == std::string_view::npos) return {};
  return " (the line holds a tab, which is no separator in a case file: its fields stand in "
         "fixed columns, padded with blanks)";
}

}  // namespace orvane
