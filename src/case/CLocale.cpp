/*
 * Formats and parses numbers independently of the user's locale through one shared locale object.
 * The parsers and the error text hand that object straight to the `_l` functions, while CFormat
 * switches the calling thread to it for the length of a call. The ASCII case functions consult no
 * locale.
 */
#include "case/CLocale.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace orvane {

namespace {

// Switches the calling thread to the "C" locale for its lifetime; other
// threads keep theirs.
class TCLocaleScope {
 public:
  TCLocaleScope() : previous_(uselocale(CLocale())) {}
  ~TCLocaleScope() { uselocale(previous_); }
  TCLocaleScope(const TCLocaleScope&) = delete;
  TCLocaleScope& operator=(const TCLocaleScope&) = delete;

 private:
  locale_t previous_;
};

}  // namespace

locale_t CLocale() {
  // A throw leaves the static unset, so the next call tries again.
  static const locale_t c = [] {
    const locale_t made = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // "C" always exists; only a failed allocation can refuse it.
    if (made == static_cast<locale_t>(nullptr)) throw std::bad_alloc();
    return made;
  }();
  return c;
}

std::string CFormat(const char* pattern, ...) {
  const TCLocaleScope scope;
  std::va_list args;
  va_start(args, pattern);
  std::va_list again;
  // The measuring pass uses up args, so the writing pass needs its own copy.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, pattern, args);
  va_end(args);
  std::string text;
  // Empty output and a formatting error (negative length) both give an empty string.
  if (length > 0) {
    text.resize(length);
    // The extra byte is for the terminator: length 5 passes 6.
    std::vsnprintf(text.data(), text.size() + 1, pattern, again);
  }
  va_end(again);
  return text;
}

double CStrtod(const char* text, char** end) { return strtod_l(text, end, CLocale()); }

float CStrtof(const char* text, char** end) { return strtof_l(text, end, CLocale()); }

long double CStrtold(const char* text, char** end) { return strtold_l(text, end, CLocale()); }

std::string CSystemMessage(int err) { return strerror_l(err, CLocale()); }

std::string AsciiUpper(std::string text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return text;
}

std::string AsciiLower(std::string text) {
  for (char& ch : text)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return text;
}

}  // namespace orvane
