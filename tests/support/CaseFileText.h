// Case file texts for the tests: assessment and item lines in their fixed
// columns, and reading a text through a scratch file into a fresh case.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "files/RFiles.h"
#include "support/TestPaths.h"

namespace orvane::test {

inline const std::string kDefaultHeader = "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95";

inline std::string Right(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// An assessment line as the writer lays it out; values are given as the
// tokens to place in the 14-character columns.
inline std::string DttLine(int expertNo, const std::string& expertId, int itemNo,
                           const std::string& itemId, const std::string& scale,
                           const std::vector<std::string>& values, const std::string& tail = "") {
  std::string line = " " + Right(std::to_string(expertNo), 4) + " " + Right(expertId, 8) + " " +
                     Right(std::to_string(itemNo), 4) + " " + Right(itemId, 14) + " " +
                     Right(scale, 3) + " ";
  for (const std::string& v : values) line += Right(v, 14) + " ";
  return line + tail;
}

// The tail of an assessment line: item name, expert name and mark.
inline std::string DttTail(const std::string& itemName, const std::string& expertName,
                           bool filtered = false) {
  return Right(itemName, 173) + " " + Right(expertName, 50) + (filtered ? " F" : "");
}

inline std::string RlsLine(int itemNo, const std::string& id, const std::string& value,
                           const std::string& scale, const std::string& name = "",
                           bool filtered = false) {
  return " " + Right(std::to_string(itemNo), 4) + " " + Right(id, 14) + " " + Right(value, 14) +
         " " + Right(scale, 3) + " " + Right(name, 173) + " " + (filtered ? "F" : "");
}

inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// Reads `text` as an assessments file into `c` (a fresh case by default).
inline TReadResult ReadDttText(TCase& c, const std::string& text) {
  ScratchDir dir;
  WriteFileBytes(dir / "case.dtt", text);
  return ReadAssessmentsFile(c, dir / "case.dtt");
}

inline TReadResult ReadRlsText(TCase& c, const std::string& text) {
  ScratchDir dir;
  WriteFileBytes(dir / "case.rls", text);
  return ReadRealisationsFile(c, dir / "case.rls");
}

}  // namespace orvane::test
