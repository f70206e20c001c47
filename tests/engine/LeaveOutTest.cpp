// Leave-k-out robustness against the robustness analysis and plain runs: with
// K = 1 every row is the analysis's row exactly; with K = 2 every row equals a
// plain RUN of a copy of the case without the two records, compared with the
// full run's DM on the full run's ranges. Also the sets (all of them or a
// sample that repeats with its seed), the totals, the threads and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "case/Utils.h"
#include "engine/LeaveOut.h"
#include "engine/RunCalc.h"
#include "run/RunDlg.h"
#include "support/CaseBuilder.h"
#include "support/RobustnessPanel.h"

namespace orvane {
namespace {

using test::CaseBuilder;
using test::ExpectSameRow;

// The robustness tests' panel: four experts, five seed items and two
// targets, LOG and UNI.
std::unique_ptr<TCase> Panel(const std::set<std::string>& without = {},
                             const std::set<std::string>& filtered = {}) {
  return test::RobustnessPanel(without, filtered);
}

bool Ran(TCase& c, TRunDlg& dlg, Int16 method) {
  if (!CalculateCheckPassed(CalculateCheck(c, nullptr))) return false;
  if (method != WeightGlobal) dlg.NewWeight(method);
  return dlg.RunCase();
}

struct PanelSetup {
  const char* name;
  Int16 method;
  std::set<std::string> filtered;
};
const PanelSetup kSetups[] = {
    {"global weights", WeightGlobal, {}},
    {"item weights", WeightItem, {}},
    {"global weights, S3 and B filtered", WeightGlobal, {"S3", "B"}},
};

TEST(LeaveOut, OneAtATimeGivesTheRobustnessRowsExactly) {
  for (const PanelSetup& s : kSetups) {
    for (const bool onExperts : {false, true}) {
      SCOPED_TRACE(std::string(s.name) + (onExperts ? ", experts" : ", items"));
      auto c = Panel({}, s.filtered);
      ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
      TViewState view;
      TRunDlg dlg(*c, view);
      if (s.method != WeightGlobal) dlg.NewWeight(s.method);
      ASSERT_TRUE(onExperts ? dlg.RobustnessOnExperts() : dlg.RobustnessOnItems());
      TLeaveOutOptions o;
      o.OnExperts = onExperts;
      o.K = 1;
      o.Threads = 2;
      const TLeaveOut l = LeaveOut(*c, dlg.Engine(), o);
      ASSERT_EQ(l.Code, RunOk) << l.Message;
      EXPECT_FALSE(l.Sampled);
      // The rows in the analysis's order: its experts, or its seed items.
      std::vector<const TRobustRec*> want;
      std::vector<std::string> ids;
      if (onExperts) {
        for (int e = 1; e <= c->ExpertCount; ++e) {
          want.push_back(&c->Experts[e]->Robust);
          ids.push_back(c->Experts[e]->Id.str());
        }
      } else {
        for (int i = 1; c->Items[i]; ++i) {
          if (!IsSeedItem(*c->Items[i])) continue;
          want.push_back(&c->Items[i]->Robust);
          ids.push_back(c->Items[i]->Id.str());
        }
      }
      EXPECT_EQ(l.Records, ids);
      ASSERT_EQ(l.Rows.size(), want.size());
      for (std::size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE(ids[k]);
        ASSERT_EQ(l.Rows[k].Code, RunOk);
        EXPECT_EQ(l.Rows[k].Left, (std::vector<int>{static_cast<int>(k)}));
        ExpectSameRow(l.Rows[k].Row, *want[k]);
      }
    }
  }
}

// The row of a set, from a plain run of a copy without its records (and
// without the filtered ones), against the full run's DM on its ranges.
TRobustRec ExpectedRow(const TCase& full, const std::set<std::string>& without, Int16 method) {
  auto reduced = Panel(without);
  TViewState view;
  TRunDlg dlg(*reduced, view);
  EXPECT_TRUE(Ran(*reduced, dlg, method));
  return test::RowAgainstFullDm(full, *reduced, without);
}

TEST(LeaveOut, TwoAtATimeEqualsPlainRunsWithoutTheTwo) {
  for (const Int16 method : {WeightGlobal, WeightItem}) {
    for (const bool onExperts : {false, true}) {
      SCOPED_TRACE(std::string(method == WeightGlobal ? "global" : "item") +
                   (onExperts ? ", experts" : ", items"));
      auto c = Panel();
      TViewState view;
      TRunDlg dlg(*c, view);
      ASSERT_TRUE(Ran(*c, dlg, method));
      TLeaveOutOptions o;
      o.OnExperts = onExperts;
      o.K = 2;
      const TLeaveOut l = LeaveOut(*c, dlg.Engine(), o);
      ASSERT_EQ(l.Code, RunOk) << l.Message;
      const std::size_t n = onExperts ? 4 : 5;
      EXPECT_EQ(l.Rows.size(), n * (n - 1) / 2);
      EXPECT_EQ(l.PossibleSets, n * (n - 1) / 2);
      std::set<std::vector<int>> sets;
      int compared = 0;
      for (const TLeaveOutRow& row : l.Rows) {
        SCOPED_TRACE(LeftOutText(l, row));
        ASSERT_EQ(row.Left.size(), 2u);
        sets.insert(row.Left);
        const std::set<std::string> without = {l.Records[row.Left[0]], l.Records[row.Left[1]]};
        ASSERT_TRUE(row.Ok()) << row.Code;
        ExpectSameRow(row.Row, ExpectedRow(*c, without, method));
        EXPECT_FLOAT_EQ(row.Calibration, row.Row.CombinedScore / row.Row.RelInfoRealiz);
        ++compared;
      }
      EXPECT_EQ(compared, static_cast<int>(l.Rows.size()));  // every reduced run succeeds here
      EXPECT_EQ(sets.size(), l.Rows.size());
      // The case is as the full run left it: no DM more, no record moved.
      EXPECT_EQ(c->ExpertCount, 4);
      EXPECT_EQ(c->Experts[6], nullptr);
    }
  }
}

TEST(LeaveOut, AReducedRunThatFailsIsARowWithItsCodeAndTheOthersGoOn) {
  // Only A and B assessed T1: without both, no expert with weight assessed it.
  auto panel = [](const std::set<std::string>& without) {
    auto c = Panel(without);
    for (int e = 1; c->Experts[e]; ++e) {
      const std::string id = c->Experts[e]->Id.str();
      if (id != "C" && id != "D") continue;
      for (int a = 1; c->Experts[e]->Assess[a]; ++a)
        if (c->Experts[e]->Assess[a]->Item->Id == "T1")
          c->Experts[e]->Assess[a]->Values.fill(MissingValue);
    }
    return c;
  };
  auto c = panel({});
  TViewState view;
  TRunDlg dlg(*c, view);
  dlg.SetDmOptimisation(false);  // every expert weighted at level 0
  ASSERT_TRUE(Ran(*c, dlg, WeightGlobal));
  TLeaveOutOptions o;
  o.OnExperts = true;
  o.K = 2;
  const TLeaveOut l = LeaveOut(*c, dlg.Engine(), o);
  ASSERT_EQ(l.Code, RunOk);
  EXPECT_EQ(l.Failed, 1);
  for (const TLeaveOutRow& row : l.Rows) {
    if (LeftOutText(l, row) != "A+B") {
      EXPECT_TRUE(row.Ok()) << LeftOutText(l, row);
      continue;
    }
    auto reduced = panel({"A", "B"});
    TViewState v2;
    TRunDlg d2(*reduced, v2);
    d2.SetDmOptimisation(false);
    EXPECT_FALSE(Ran(*reduced, d2, WeightGlobal));
    EXPECT_EQ(row.Code, d2.LastCode);
    EXPECT_EQ(row.Code, ItemCode(3));  // T1, the third item
    // The row keeps what failed, for its message.
    EXPECT_EQ(row.Failure.Item, 3);
    EXPECT_EQ(row.Failure.ItemId, "T1");
  }
  EXPECT_EQ(l.Totals.Count, 5);
}

TEST(LeaveOut, TotalsAreTheWorstAndTheMedianOfEachColumn) {
  auto c = Panel();
  TViewState view;
  TRunDlg dlg(*c, view);
  ASSERT_TRUE(Ran(*c, dlg, WeightGlobal));
  TLeaveOutOptions o;
  o.K = 2;
  const TLeaveOut l = LeaveOut(*c, dlg.Engine(), o);
  ASSERT_EQ(l.Code, RunOk);
  std::vector<float> toDm, combined;
  for (const TLeaveOutRow& r : l.Rows) {
    if (!r.Ok()) continue;
    toDm.push_back(r.Row.RelInfoToDmTotal);
    combined.push_back(r.Row.CombinedScore);
  }
  ASSERT_EQ(l.Totals.Count, static_cast<int>(toDm.size()));
  EXPECT_EQ(l.Failed, static_cast<int>(l.Rows.size() - toDm.size()));
  std::sort(toDm.begin(), toDm.end());
  std::sort(combined.begin(), combined.end());
  EXPECT_EQ(l.Totals.Worst.RelInfoToDmTotal, toDm.back());    // the largest is worst
  EXPECT_EQ(l.Totals.Worst.CombinedScore, combined.front());  // the smallest is worst
  const std::size_t m = combined.size() / 2;
  EXPECT_FLOAT_EQ(l.Totals.Median.CombinedScore,
                  combined.size() % 2 ? combined[m] : (combined[m - 1] + combined[m]) / 2);
}

bool SameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

TEST(LeaveOut, SampledSetsRepeatAndThreadsChangeNothing) {
  auto c = Panel();
  TViewState view;
  TRunDlg dlg(*c, view);
  ASSERT_TRUE(Ran(*c, dlg, WeightGlobal));
  TLeaveOutOptions o;
  o.K = 3;
  o.MaxSets = 6;  // of 10
  o.Threads = 1;
  const TLeaveOut one = LeaveOut(*c, dlg.Engine(), o);
  ASSERT_EQ(one.Code, RunOk);
  EXPECT_TRUE(one.Sampled);
  EXPECT_EQ(one.PossibleSets, 10);
  ASSERT_EQ(one.Rows.size(), 6u);
  for (const int threads : {2, 4}) {
    o.Threads = threads;
    const TLeaveOut many = LeaveOut(*c, dlg.Engine(), o);
    ASSERT_EQ(many.Rows.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) {
      EXPECT_EQ(many.Rows[k].Left, one.Rows[k].Left);
      const TRobustRec& a = many.Rows[k].Row;
      const TRobustRec& b = one.Rows[k].Row;
      EXPECT_TRUE(SameBits(a.RelInfoToDmTotal, b.RelInfoToDmTotal) &&
                  SameBits(a.RelInfoToDmRealiz, b.RelInfoToDmRealiz) &&
                  SameBits(a.RelInfoTotal, b.RelInfoTotal) &&
                  SameBits(a.RelInfoRealiz, b.RelInfoRealiz) &&
                  SameBits(a.CombinedScore, b.CombinedScore));
    }
  }
  o.Seed = 77;
  bool differs = false;
  const TLeaveOut other = LeaveOut(*c, dlg.Engine(), o);
  for (std::size_t k = 0; k < 6; ++k) differs = differs || other.Rows[k].Left != one.Rows[k].Left;
  EXPECT_TRUE(differs);
}

TEST(LeaveOut, KMustLeaveARecord) {
  auto c = Panel();
  TViewState view;
  TRunDlg dlg(*c, view);
  ASSERT_TRUE(Ran(*c, dlg, WeightGlobal));
  struct Row {
    bool onExperts;
    int k;
    const char* message;
  };
  const Row rows[] = {
      {false, 0, "Leaving out 0 of 5 seed items is not possible: at least 1 and at most 4"},
      {false, 5, "Leaving out 5 of 5 seed items is not possible: at least 1 and at most 4"},
      {true, 4, "Leaving out 4 of 4 experts is not possible: at least 1 and at most 3"},
  };
  for (const Row& r : rows) {
    TLeaveOutOptions o;
    o.OnExperts = r.onExperts;
    o.K = r.k;
    const TLeaveOut l = LeaveOut(*c, dlg.Engine(), o);
    EXPECT_EQ(l.Code, LeaveOutBadSize);
    EXPECT_EQ(l.Message, r.message);
    EXPECT_TRUE(l.Rows.empty());
  }
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

// Which threads report finished runs, and what the progress line says.
class ThreadsHeard : public TWorkCallback {
 public:
  bool Step(int done, int, const std::string& what) override {
    if (done > 0) threads.insert(std::this_thread::get_id());
    if (!what.empty()) said = what;
    return true;
  }
  std::set<std::thread::id> threads;
  std::string said;
};

struct BudgetCase {
  const char* name;
  bool crossValidation, onExperts;
  std::size_t budget;
  std::size_t threads;  // that report the runs
  const char* said;
};

const BudgetCase kBudgetCases[] = {
    {"leave 2 seed items out, views that fit", false, false, DefaultViewsBudget, 4,
     "Leaving out 2 seed items"},
    {"leave 2 seed items out, no room for two views", false, false, 1, 1,
     "Leaving out 2 seed items (1 of 4 threads at once: each takes a 0 MB copy of the case)"},
    {"leave 2 experts out, no room for two views", false, true, 1, 1,
     "Leaving out 2 experts (1 of 4 threads at once: each takes a 0 MB copy of the case)"},
    {"cross-validation, views that fit", true, false, DefaultViewsBudget, 4,
     "Cross-validation: training on 3 of 5 seed items"},
    {"cross-validation, no room for two views", true, false, 1, 1,
     "Cross-validation: training on 3 of 5 seed items (1 of 4 threads at once: each takes a 0 MB "
     "copy of the case)"},
};

// A view of the case per thread: as many threads work at once as their views
// fit in the budget, the progress line says when they are fewer than asked,
// and the results are those of one thread.
TEST(LeaveOut, FewerThreadsWorkAtOnceWhereTheirViewsDoNotFit) {
  auto c = Panel();
  TViewState view;
  TRunDlg dlg(*c, view);
  ASSERT_TRUE(Ran(*c, dlg, WeightGlobal));
  auto results = [&](const BudgetCase& b, int threads, std::size_t budget, TWorkCallback* work) {
    std::vector<std::uint32_t> found;
    auto put = [&found](float x) { found.push_back(std::bit_cast<std::uint32_t>(x)); };
    if (b.crossValidation) {
      TCrossValOptions o;
      o.TrainSizes = {3};
      o.Threads = threads;
      o.ViewsBudget = budget;
      o.Work = work;
      const TCrossValidation cv = CrossValidate(*c, dlg.Engine(), o);
      EXPECT_EQ(cv.Code, RunOk);
      for (const TSplitResult& s : cv.Sizes[0].Splits) put(s.Performance.Combined);
    } else {
      TLeaveOutOptions o;
      o.OnExperts = b.onExperts;
      o.K = 2;
      o.Threads = threads;
      o.ViewsBudget = budget;
      o.Work = work;
      const TLeaveOut l = LeaveOut(*c, dlg.Engine(), o);
      EXPECT_EQ(l.Code, RunOk);
      for (const TLeaveOutRow& r : l.Rows) put(r.Row.CombinedScore);
    }
    return found;
  };
  for (const BudgetCase& b : kBudgetCases) {
    SCOPED_TRACE(b.name);
    ThreadsHeard heard;
    const auto found = results(b, 4, b.budget, &heard);
    EXPECT_LE(heard.threads.size(), b.threads);
    if (b.threads == 1) {
      EXPECT_EQ(heard.threads.size(), 1u);
    }
    EXPECT_EQ(heard.said, b.said);
    EXPECT_EQ(found, results(b, 1, DefaultViewsBudget, nullptr));
  }
}

}  // namespace
}  // namespace orvane
