// The messages of the Calculate command for the codes of the assessment check
// (CheckAll), naming the expert and item where the check stopped.
#pragma once

#include <string>

#include "case/Globals.h"

namespace orvane {

inline constexpr const char* NoExpertsMessage = "Can`t run without experts data";

// The message for a CheckAll code that stops a run: 0, -1, -2, -3, -4, -8.
// Codes that let the run start (> 0 and -5) and unknown codes give "".
// The expert is Experts[CheckedExpert]; for -4 and -8 the item is that of the
// expert's assessment at CheckedSlot.
std::string CalculateCheckMessage(const TCase& c, int code);

// The warning for code -5, which does not stop a run: too few seed items or
// seed assessments for the calibration scores to say much. "" for other codes.
std::string CalculateCheckWarning(const TCase& c, int code);

// True when Calculate lets the run window open for this code.
inline bool CheckAllowsRun(int code) { return code > 0 || code == -5; }

}  // namespace orvane
