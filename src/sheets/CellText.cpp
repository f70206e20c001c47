/*
 * Builds cell strings from record texts and numbers, keeping no state; the number helpers test the
 * value first and leave its formatting to FormatNumber.
 */
#include "sheets/CellText.h"

#include <cstdio>

#include "case/Utils.h"

namespace orvane::sheets {

std::string Trimmed(std::string_view text) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
  // trimmed as blanks.
  auto isBlank = [](char ch) { return static_cast<unsigned char>(ch) <= ' '; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string RightAligned(long n, int width) {
  char buffer[32];
  // The width is only a minimum: 42 in width 5 gets three leading blanks, 1234 in width 3 stays
  // "1234".
  std::snprintf(buffer, sizeof buffer, "%*ld", width, n);
  return buffer;
}

std::string Number(float x, const TNumFormat& format) { return FormatNumber(x, format); }

std::string PresentNumber(float x, const TNumFormat& format) {
  return IsPresent(x) ? FormatNumber(x, format) : std::string();
}

std::string NonMarkerNumber(float x, const TNumFormat& format) {
  return IsNotMarker(x) ? FormatNumber(x, format) : std::string();
}

std::string ForForm(std::string text, int width, bool exporting) {
  if (!exporting || width < 0) return text;
  return FitToWidth(text, width);
}

}  // namespace orvane::sheets
