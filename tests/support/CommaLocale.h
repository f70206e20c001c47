// The comma-decimal locale the locale tests run under. The desktop program runs
// in the user's locale (Qt sets it at start), so every number text of the core
// must come out the same under it as under "C".
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace orvane::test {

inline constexpr const char* kCommaLocale = "de_DE.UTF-8";

// Sets the comma-decimal locale for the whole process (LC_ALL) while the
// object lives and restores the previous locale afterwards. When the locale
// is not installed, or does not use "," as its decimal separator, active() is
// false and the test has already failed with a message saying how to install
// it: a missing locale must never let a locale test pass unseen.
class CommaDecimalLocale {
 public:
  CommaDecimalLocale();
  ~CommaDecimalLocale();
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  bool active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

// Runs the checks of body once in the locale the test program runs in ("C")
// and once more under the comma-decimal locale: the rules a table states hold
// in both.
template <typename Body>
void InEachLocale(Body&& body) {
  {
    SCOPED_TRACE("in the C locale");
    body();
  }
  const CommaDecimalLocale comma;
  if (!comma.active()) return;
  SCOPED_TRACE(std::string("under ") + kCommaLocale);
  body();
}

// The environment prefix that runs a program under the comma-decimal locale
// for numbers, character classes and messages, but the "C" locale's dates
// (the report's date is the user's short date on purpose).
inline constexpr const char* kCommaLocaleEnvironment =
    "env -u LC_ALL LANG=de_DE.UTF-8 LC_NUMERIC=de_DE.UTF-8 LC_CTYPE=de_DE.UTF-8 "
    "LC_MESSAGES=de_DE.UTF-8 LC_TIME=C ";

// Whether the comma-decimal locale can be set in this process; a failure
// (with the message above) when it cannot.
bool CommaLocaleInstalled();

}  // namespace orvane::test
