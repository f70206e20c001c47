// The Calculate command's messages for the codes of the assessment check,
// with the expert and item where the check stopped.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "case/Utils.h"
#include "run/CheckMessages.h"
#include "support/CaseBuilder.h"

namespace orvane {
namespace {

using test::CaseBuilder;

// Two seed items and a target, two experts with good assessments; each row
// spoils one thing.
std::unique_ptr<TCase> GoodCase() {
  // The values rise and are above zero, so they pass on both UNI and LOG items. Rows below rely on
  // the order here: Ann is expert 1, Bob 2, and slots 1 to 3 hold S1, S2 and T1.
  return CaseBuilder()
      .item("S1", "UNI", 2.0f)
      .item("S2", "LOG", 3.0f)
      .item("T1", "LOG")
      .expert("Ann")
      .expert("Bob")
      .assess("Ann", "S1", {1, 2, 3})
      .assess("Ann", "S2", {1, 2, 3})
      .assess("Ann", "T1", {1, 2, 3})
      .assess("Bob", "S1", {1, 2, 3})
      .assess("Bob", "S2", {1, 2, 3})
      .assess("Bob", "T1", {1, 2, 3})
      .build();
}

// Indices count from 1, and slot is a place in the expert's own list: (c, 2, 2, 1, 1, 2) gives Bob
// equal lower quantiles on S2.
void SetValues(TCase& c, int e, int slot, float a, float b, float d) {
  auto& v = c.Experts[e]->Assess[slot]->Values;
  v[1] = a;
  v[2] = b;
  v[3] = d;
}

TEST(CheckMessages, EachStoppingCodeNamesWhereTheCheckStopped) {
  const struct {
    const char* name;
    std::function<void(TCase&)> spoil;
    int code;
    const char* message;
  } rows[] = {
      {"expert without id", [](TCase& c) { c.Experts[2]->Id = ""; }, -1,
       "Some Expert IDs are not defined"},
      {"item without id", [](TCase& c) { c.Items[3]->Id = ""; }, -2,
       "Some Item IDs are not defined for the expert `Ann`"},
      {"expert without items", [](TCase& c) { c.Experts[2]->Assess[1]->Item = nullptr; }, -3,
       "No items defined for the expert Bob"},
      {"equal quantiles", [](TCase& c) { SetValues(c, 2, 2, 1, 1, 2); }, -4,
       "Non-increasing or empty quantiles found, expert `Bob`, item `S2`"},
      {"zero on a LOG item", [](TCase& c) { SetValues(c, 1, 3, -1, 0, 1); }, -8,
       "Negative or zero quantiles are illegal for the LOG scale, expert `Ann`, item `T1`"},
      {"nothing valid",
       [](TCase& c) {
         // One missing quantile in each assessment leaves neither expert with a valid one, so the
         // check returns 0 instead of a negative code.
         for (int e = 1; e <= 2; ++e) {
           for (int s = 1; s <= 3; ++s) SetValues(c, e, s, MissingValue, 2, 3);
         }
       },
       0, "Empty ExpertsData list or no active experts found"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto c = GoodCase();
    row.spoil(*c);
    // The message calls get only the case and this code, so the check must run first, on the same
    // case.
    const int code = CheckAll(*c);
    ASSERT_EQ(code, row.code);
    EXPECT_FALSE(CheckAllowsRun(code));
    EXPECT_EQ(CalculateCheckMessage(*c, code), row.message);
    EXPECT_EQ(CalculateCheckWarning(*c, code), "");
  }
}

TEST(CheckMessages, CodesThatLetTheRunStartHaveNoMessage) {
  auto good = GoodCase();
  const int code = CheckAll(*good);
  // Here the code is a count: both experts have valid assessments.
  EXPECT_EQ(code, 2);
  EXPECT_TRUE(CheckAllowsRun(code));
  EXPECT_EQ(CalculateCheckMessage(*good, code), "");
  EXPECT_EQ(CalculateCheckWarning(*good, code), "");

  auto oneSeed = GoodCase();
  // Without its realisation S2 stops being a seed item. S1 remains, assessed by both experts: 1
  // seed item, 2 seed assessments.
  oneSeed->Items[2]->HasRealization = false;
  const int few = CheckAll(*oneSeed);
  EXPECT_EQ(few, -5);
  // A negative code does not by itself bar a run: -5 only warns.
  EXPECT_TRUE(CheckAllowsRun(few));
  EXPECT_EQ(CalculateCheckMessage(*oneSeed, few), "");
  const std::string warning = CalculateCheckWarning(*oneSeed, few);
  EXPECT_NE(warning.find("1 seed item"), std::string::npos) << warning;
  EXPECT_NE(warning.find("2 seed assessment"), std::string::npos) << warning;
}

}  // namespace
}  // namespace orvane
