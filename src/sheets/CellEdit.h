// What an edited cell text does to the records: the number form a cell
// accepts, the id rules (shortened until unique), the scale words and the
// realisation, quantile, bound, user weight and full-name rules with their
// modified marks. The sheets decide which rule a cell uses and when.
#pragma once

#include <string>
#include <string_view>

#include "case/Globals.h"

namespace orvane {

// A cell text read as a number: a value, an empty (cleared) cell, or text that
// is not a number. The form is that of the case files' number tokens (optional
// sign, digits with an optional "." part, optional exponent) after trimming
// blanks at both ends; a value beyond the range of a single is not a number.
enum class TNumberText { Value, Empty, Invalid };
struct TCellNumber {
  TNumberText Kind = TNumberText::Invalid;
  float Value = 0;
};
TCellNumber ParseCellNumber(std::string_view text);

// What the status bar says when a number cell refused its text: a comma
// gets "use . as the decimal separator"; other refusals say nothing.
inline constexpr const char* DecimalSeparatorHint = "use . as the decimal separator";
std::string RefusedNumberHint(std::string_view text);

// The text without spaces and control characters at either end.
std::string_view TrimCellText(std::string_view text);

// Another slot (1..1000) holds an item/expert whose Id equals text after both
// are lower-cased.
bool ItemIdTaken(const TCase& c, std::string_view text, int slot);
bool ExpertIdTaken(const TCase& c, std::string_view text, int slot);

// The commits. `markFile` is the FileData.Files entry whose Modified mark a
// change sets (FileAssessments or FileRealisations). Each returns true when it
// set a mark. Refused text changes nothing.
bool CommitItemId(TCase& c, int slot, std::string_view text, int markFile);
bool CommitItemScale(TCase& c, TItemRec& item, std::string_view text);  // marks both files
bool CommitRealization(TCase& c, TItemRec& item, std::string_view text, int markFile);
bool CommitItemFullName(TCase& c, TItemRec& item, std::string_view text, int markFile);
bool CommitQuantile(TCase& c, TAssessRec& a, int j, std::string_view text, int markFile);
// Bayesian updates mode: a typed bound can only widen [RangeMin, RangeMax].
void CommitLowerBound(TItemRec& item, std::string_view text);
void CommitUpperBound(TItemRec& item, std::string_view text);

bool CommitExpertId(TCase& c, int slot, std::string_view text);    // assessments file
void CommitUserWeight(TExpertRec& expert, std::string_view text);  // no mark
bool CommitExpertFullName(TCase& c, TExpertRec& expert, std::string_view text);

}  // namespace orvane
