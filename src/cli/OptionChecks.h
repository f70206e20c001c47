// The checks of the batch program's number options: one check and one
// message for each option, whichever command takes it. A check runs on the
// text before it is converted, so that a number beyond the type's range is
// refused in the same words as one beyond the option's.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

namespace orvane::cli {

// A whole number from low to high: "expected a whole number from {low}{note}
// to {high}, got \"{text}\"" otherwise (CLI11 puts "{option}: " before it).
CLI::Validator WholeNumberFrom(std::int64_t low, std::uint64_t high, const std::string& note = "");

// A number (a fraction) from low to high.
CLI::Validator NumberFrom(double low, double high);

// The limits of the options that more than one command takes.
inline constexpr int MaxThreads = 1024;
inline constexpr std::int64_t MaxSplitsLimit = 2147483647;

// --threads N: 0 for the machine's cores, up to MaxThreads.
CLI::Validator ThreadsCheck();

// "--train: expected a training size K, ...": the message for a --train text
// that is not a size, a range or a list of them.
std::string TrainSizesMessage(const std::string& text);

}  // namespace orvane::cli
