/*
 * Holds the switch to the comma-decimal locale and back. The constructor accepts the locale only
 * after checking its decimal separator, and the destructor restores only after an accepted switch.
 */
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

namespace orvane::test {
namespace {

constexpr const char* kMissing =
    " is not installed (or has no comma decimal separator); run scripts/setup-deps.sh, which "
    "generates it";

}  // namespace

CommaDecimalLocale::CommaDecimalLocale() {
  const char* current = std::setlocale(LC_ALL, nullptr);
  // A later setlocale call may overwrite the returned text, so the name is copied before the
  // switch.
  previous_ = current ? current : "C";
  if (std::setlocale(LC_ALL, kCommaLocale) == nullptr) {
    ADD_FAILURE() << "The locale " << kCommaLocale << kMissing;
    return;
  }
  if (std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
    ADD_FAILURE() << "The locale " << kCommaLocale << kMissing;
    // The switch has already happened, and with active_ still false the destructor will not undo
    // it.
    std::setlocale(LC_ALL, previous_.c_str());
    return;
  }
  active_ = true;
}

CommaDecimalLocale::~CommaDecimalLocale() {
  if (active_) std::setlocale(LC_ALL, previous_.c_str());
}

bool CommaLocaleInstalled() {
  const CommaDecimalLocale probe;
  return probe.active();
}

}  // namespace orvane::test
