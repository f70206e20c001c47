// One line of the assessments file cut into what the reader takes from it:
// the ids, the scale, the values and the tail, with the warnings the line
// gives on its own. Two readers give it: the full one, which takes any line,
// and the one for lines in the layout the writer makes, which reads the
// fixed columns directly and hands every other line to the full one.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "case/Defs.h"
#include "files/LineChecks.h"

namespace orvane {

struct TAssessmentLine {
  // False when the line lacks the expert's or the item's number or id, or
  // the scale: such a line cannot be read, and Missing says which of them.
  bool Complete = false;
  const char* Missing = nullptr;
  std::string_view ExpertId, ItemId;
  std::string_view ScaleToken;  // the scale as written
  std::string_view Scale;       // as the case keeps it: UNI or LOG as written, else LOG
  bool UnknownScale = false;    // the scale as written is neither UNI nor LOG
  std::array<float, MaxQuantiles + 2> Values{};  // [1..nq]
  std::string_view ItemName, ExpertName;
  bool Filtered = false;
  // A word running past the column of the expert's or the item's id.
  std::optional<lines::TLineWarning> IdOverflow;
  // Values read as missing although something was written, and a line that
  // ends before its last value; then a word running past the item's or the
  // expert's name. Given only for the line that sets the assessment.
  std::vector<lines::TLineWarning> ValueWarnings;
  std::optional<lines::TLineWarning> TailOverflow;
};

// Any line, with nq values: the fields as the fixed columns and the blanks
// between the words give them.
TAssessmentLine ReadAssessmentLineFields(std::string_view line, int nq);

// A line in the writer's layout (the number, the ids and the scale in their
// columns, every value in the 14-character form followed by a blank) that
// gives no warning of its own, into `out`, as ReadAssessmentLineFields
// would read it; false for any other line.
bool ReadWrittenAssessmentLine(std::string_view line, int nq, TAssessmentLine& out);

}  // namespace orvane
