// What reads without error but is almost certainly a mistake: a value read as
// missing, an id longer than its column, a line that repeats another, an
// expert without a line for an item, and the like. The case file readers and
// the check fill one list of them, each with the file, line and field it is
// about; the batch program prints it on stderr, the desktop program shows it
// when a case is opened.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

enum class TWarningKind {
  TooManyExperts,  // the readers' overflow warnings, in their own words
  TooManyItems,
  FieldOverflow,      // a token runs across the boundary of its fixed field
  NotANumber,         // a value that is not a number, read as missing
  OutOfRange,         // a number beyond the range of a stored value, read as missing
  MissingRange,       // a number at or below -999.5 other than the marker, read as missing
  ValuesMissing,      // a line that ends before its last value
  UnknownScale,       // a scale word neither UNI nor LOG, read as LOG
  ScaleDiffers,       // an item's scale differs between lines or between the files
  RepeatedLine,       // a second line for an expert and item, or for an item
  NoAssessment,       // an expert with no line for some item
  NotInOtherFile,     // an item that only one of the two files names
  EqualLevels,        // two equal quantile levels: a bin without mass
  LogRealisation,     // a realisation at or below 0 on a LOG item
  FewSeeds,           // too few seed items or seed assessments for the calibration
  RunRefusal,         // what a run with some of its options would refuse
  Rounded,            // values with more digits than the case files keep
  Underflow,          // a number nearer to 0 than a single can be, read as 0
  IgnoredColumns,     // columns of a CSV table that the import leaves out
  FormulaText,        // an id or name that a spreadsheet would run as a formula
  ControlCharacter,   // an id or name holding a control character (an ESC)
  MissingFile,        // one file of the pair is not there: the case is read without it
  PartialAssessment,  // an assessment with some but not all of its quantiles
  OptimisationStop,   // the check's run kept a level below one whose weights fail
  More,               // how many warnings of one kind were left out of the list
};

// The text of a PartialAssessment warning: the expert, the item, how many of
// the quantiles are given, and what a run makes of it.
std::string PartialAssessmentText(const std::string& expert, const std::string& item, int given,
                                  int count);

struct TCaseWarning {
  TWarningKind Kind = TWarningKind::More;
  std::string File;   // the path as given to the reader; empty for the case as a whole
  int Line = 0;       // 1-based, every line counted; 0 for the file as a whole
  std::string Field;  // the field the warning is about ("expert id", "value 2"); may be empty
  std::string Text;
};

// One line for a log or stderr: "Warning: {file}, line {line}, {field}: {text}",
// the parts that are empty or 0 left out. The overflow warnings are their
// own texts.
std::string WarningLine(const TCaseWarning& w);

// The warnings of one file as a reader finds them. A long list of one kind
// (a whole file written with "," decimals) keeps its first entries and ends
// in one warning that counts the rest.
class TWarningCollector {
 public:
  static constexpr int KeptPerKind = 20;

  explicit TWarningCollector(std::string file) : file_(std::move(file)) {}

  void Add(TWarningKind kind, int line, std::string field, std::string text);
  // Appends the collected warnings, and the counts of those left out.
  void MoveTo(std::vector<TCaseWarning>& out);
  bool Empty() const { return kept_.empty(); }

 private:
  std::string file_;
  std::vector<TCaseWarning> kept_;
  std::map<TWarningKind, int> counts_;
};

}  // namespace orvane
