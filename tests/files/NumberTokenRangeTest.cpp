// The edges of the single range in number tokens: subnormal values keep their
// value, values below any representable magnitude are a zero of their sign,
// and values that round beyond the largest single are not numbers. Bit
// patterns checked with C strtof and Python's struct.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>

#include "files/NumberToken.h"

namespace orvane {
namespace {

TEST(NumberTokenRange, SubnormalsZerosAndOverflow) {
  struct Row {
    const char* token;
    std::optional<std::uint32_t> bits;
  };
  const Row rows[] = {
      {"1e-40", 0x000116C2},          {"1.4e-45", 0x00000001},  {"7e-46", 0x00000000},
      {"11e-5500", 0x00000000},       {"-1e-5000", 0x80000000}, {"3.4028235e38", 0x7F7FFFFF},
      {"3.4028236e38", std::nullopt}, {"-1e39", std::nullopt},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.token);
    const auto got = ParseNumberToken(r.token);
    ASSERT_EQ(got.has_value(), r.bits.has_value());
    if (got) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(*got), *r.bits);
    }
  }
}

}  // namespace
}  // namespace orvane
