// The frame both case file readers share: open the file, hand each text line
// to the reader of its records, stop at the first bad line; and the string
// output of both writers.
#pragma once

#include <string>
#include <string_view>

#include "files/LineFields.h"
#include "files/LineReader.h"
#include "files/RFiles.h"

namespace orvane {

// Why a line that stops the reading cannot be read, when the reason lies in
// its bytes rather than in its fields: a NUL byte, an overlong line, a byte
// order mark at the start of the file. Empty when none of them.
std::string LineBytesProblem(std::string_view line, int lineNo, bool tooLong);

// The note for a line that holds a tab, put after its problem: a tab is no
// separator in a case file.
std::string TabNote(std::string_view line);

// Reads path line by line into the case, starting cur afresh. readLine gets
// every non-blank line with its number and returns false for a line it
// cannot read; reading stops there, result.Line names it and result.Cause
// says why (describe gives the cause of a line readLine refused). A NUL byte,
// an overlong line or a byte order mark stops reading too: text files of a
// case hold none of them. False when the file could not be opened
// (result.IoError says why); a read error later on also lands in
// result.IoError.
template <class ReadLine, class Describe>
bool ReadCaseFileLines(TCase& c, const std::string& path, TReadCursor& cur, TReadResult& result,
                       ReadLine readLine, Describe describe) {
  LineReader reader(path);
  if (!reader.ok()) {
    result.IoError = reader.error();
    return false;
  }
  ResetReadCursor(c, cur);
  std::string_view line;
  int lineNo = 0;
  while (reader.Next(line)) {
    ++lineNo;
    const bool bytesBad = reader.LineHasNul() || reader.LineTooLong() || lineNo == 1;
    if (bytesBad) {
      result.Cause = LineBytesProblem(line, lineNo, reader.LineTooLong());
      if (!result.Cause.empty()) {
        result.Line = lineNo;
        break;
      }
    }
    if (lines::IsBlankLine(line)) continue;
    if (!readLine(line, lineNo)) {
      result.Line = lineNo;
      result.Cause = describe(line) + TabNote(line);
      break;
    }
  }
  if (!reader.ok()) result.IoError = reader.error();
  return true;
}

// Output of the writers into a string, beside SafeFileWriter for a file.
struct StringSink {
  std::string text;
  void Write(std::string_view bytes) { text.append(bytes); }
};

}  // namespace orvane
