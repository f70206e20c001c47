/*
 * Parses a dialog's typed number; the whole trimmed text must be consumed, so "12x" fails.
 */
#include "app/IntegerText.h"

#include <charconv>
#include <system_error>

#include "case/Utils.h"

namespace orvane {

bool ReadInteger(std::string_view text, int& value) {
  text = TrimSpaces(text);
  if (text.empty()) return false;
  // from_chars takes a minus but no plus, hence this step; "+-5" is refused.
  if (text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '-') return false;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace orvane
