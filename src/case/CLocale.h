// Number text whatever locale the process runs in. The desktop program runs in
// the user's locale, where the decimal separator is often ","; every number in
// the case files, grids, reports, fields and exports is "." decimal, so the
// core formats and reads reals through these, never through the C library's
// locale-dependent functions directly.
#pragma once

#include <locale.h>

#include <string>

namespace orvane {

// The "C" locale, made once for the whole program.
locale_t CLocale();

// snprintf in the "C" locale, as a string.
std::string CFormat(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// strtod, strtof and strtold in the "C" locale: same accepted forms, same end
// pointer, "." as the only decimal separator.
double CStrtod(const char* text, char** end = nullptr);
float CStrtof(const char* text, char** end = nullptr);
long double CStrtold(const char* text, char** end = nullptr);

// The system's text for an errno value, in the "C" locale like every other
// message of the program.
std::string CSystemMessage(int err);

// The text with only its ASCII letters made capital (small): what toupper and
// tolower do to the other bytes depends on the process locale.
std::string AsciiUpper(std::string text);
std::string AsciiLower(std::string text);

}  // namespace orvane
