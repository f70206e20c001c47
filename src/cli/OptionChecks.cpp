/*
 * Builds the CLI11 validators that test number options as text, each returning an empty string to
 * accept or the message to refuse. WholeNumberFrom and NumberFrom word the expected range once and
 * copy it, with the limits, into a lambda that runs later, during parsing; ThreadsCheck is a fixed
 * case of the first. The conversion must use up the whole text, so "12x" is refused, as is a
 * number too large for the type.
 */
#include "cli/OptionChecks.h"

#include <charconv>
#include <string_view>

namespace orvane::cli {

namespace {

std::string Got(const std::string& text) { return ", got \"" + text + "\""; }

// The shortest text of a bound ("0", "1", "0.5").
std::string BoundText(double v) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
}

}  // namespace

CLI::Validator WholeNumberFrom(std::int64_t low, std::uint64_t high, const std::string& note) {
  const std::string expected =
      "expected a whole number from " + std::to_string(low) + note + " to " + std::to_string(high);
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        std::string_view digits = text;
        const bool negative = !digits.empty() && digits.front() == '-';
        if (negative || (!digits.empty() && digits.front() == '+')) digits.remove_prefix(1);
        std::uint64_t value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        const bool whole =
            !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
        // The sign was taken off above, so value is the magnitude. With low 0 and high 1024, "-0"
        // and "+7" pass, while "-1" fails since low is not negative; with low -5, "-5" passes
        // because 5 <= 5.
        const bool inRange =
            whole &&
            (negative ? value == 0 || (low < 0 && value <= static_cast<std::uint64_t>(-low))
                      : value <= high && (low <= 0 || value >= static_cast<std::uint64_t>(low)));
        return inRange ? std::string() : expected + Got(text);
      },
      "", "");
}

CLI::Validator NumberFrom(double low, double high) {
  const std::string expected =
      "expected a number from " + BoundText(low) + " to " + BoundText(high);
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        double value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // A text read as NaN fails the range comparisons and is refused.
        const bool ok = !text.empty() && ec == std::errc() && end == text.data() + text.size() &&
                        value >= low && value <= high;
        return ok ? std::string() : expected + Got(text);
      },
      "", "");
}

CLI::Validator ThreadsCheck() { return WholeNumberFrom(0, MaxThreads, " (the machine's cores)"); }

std::string TrainSizesMessage(const std::string& text) {
  return "--train: expected a training size K, a range A..B or a list of them (N stands for the "
         "number of seed items: 2..N-1)" +
         Got(text);
}

}  // namespace orvane::cli
