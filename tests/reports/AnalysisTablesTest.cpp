// The leave-k-out table: the sets' rows numbered 1 to N, the full run's
// decision maker numbered N + 1 right after them, then the totals.
#include <gtest/gtest.h>

#include "case/NumFormat.h"
#include "reports/AnalysisReports.h"

namespace orvane {
namespace {

// Strips blanks at both ends and leaves tabs and line ends alone. A text of blanks gives an empty
// string, because substr must not be given npos as its start.
std::string Trim(std::string s) {
  const auto a = s.find_first_not_of(' ');
  const auto b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

TEST(LeaveOutTable, TheDecisionMakerIsNumberedAfterTheSetsAndBeforeTheTotals) {
  TLeaveOut l;
  l.K = 2;
  l.Records = {"S1", "S2", "S3"};
  l.PossibleSets = 3;
  // The three ways to leave two of three records out, so the set rows number 1 to 3 and the full
  // run must get 4.
  for (const std::vector<int>& left : {std::vector<int>{0, 1}, {0, 2}, {1, 2}}) {
    TLeaveOutRow r;
    r.Left = left;
    r.Calibration = 0.5f;
    l.Rows.push_back(r);
  }
  l.Totals.Count = 3;
  const TFullDmRow full{"DMaker 1", 0.4f, 0.3f, 0.55f};
  const TNumFormat format;
  const TResultTable t = LeaveOutTable(l, full, TCrossValHeader{}, format);
  // Three set rows, the decision maker's row, Worst and Median make six.
  ASSERT_EQ(t.DataRows(), 6);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"1", ""}, {"2", ""}, {"3", ""}, {"4", "DMaker 1"}, {"Worst", ""}, {"Median", ""}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // Data row i is grid row i + 2, below two heading rows.
    EXPECT_EQ(Trim(t.Cell(0, i + 2, TCellForm::Screen).Text), expected[i].first);
    if (!expected[i].second.empty())
      EXPECT_EQ(Trim(t.Cell(1, i + 2, TCellForm::Screen).Text), expected[i].second);
  }
}

}  // namespace
}  // namespace orvane
