// Small text helpers shared by the cell builders of both sheets: trimming
// record texts, right-aligned counters, numbers that are shown only when
// present, and fitting a cell to its export width.
#pragma once

#include <string>
#include <string_view>

#include "case/NumFormat.h"

namespace orvane::sheets {

// Blanks and control characters removed at both ends.
std::string Trimmed(std::string_view text);

// n as a decimal number right-aligned in `width` characters (never cut).
std::string RightAligned(long n, int width);

// The number in the program's format.
std::string Number(float x, const TNumFormat& format);
// The number when it is present (above -999.5), else empty.
std::string PresentNumber(float x, const TNumFormat& format);
// The number when it is not the missing marker (more than 0.1 from -999.5).
std::string NonMarkerNumber(float x, const TNumFormat& format);

// The text fitted to `width` characters while exporting; unchanged on screen
// and for columns without an export width (width < 0).
inline constexpr int NoExportWidth = -1;
std::string ForForm(std::string text, int width, bool exporting);

}  // namespace orvane::sheets
