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

// Reads path line by line into the case, starting cur afresh. readLine gets
// every non-blank line with its number and returns false for a line it
// cannot read; reading
// stops there and result.Line names it. A NUL byte or an overlong line stops
// reading too: text files hold neither, so such a line is part of a binary
// file. False when the file could not be opened (result.IoError says why);
// a read error later on also lands in result.IoError.
template <class ReadLine>
bool ReadCaseFileLines(TCase& c, const std::string& path, TReadCursor& cur, TReadResult& result,
                       ReadLine readLine) {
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
    if (reader.LineHasNul() || reader.LineTooLong()) {
      result.Line = lineNo;
      break;
    }
    if (lines::IsBlankLine(line)) continue;
    if (!readLine(line, lineNo)) {
      result.Line = lineNo;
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
