// The robustness analysis against plain runs: every row equals the run of a
// copy of the case without the left-out record (and without the records the
// user's filtering takes out), compared with the full run's DM on the full
// run's intrinsic ranges, whatever the filter marks and switches are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "case/Utils.h"
#include "engine/Robustness.h"
#include "engine/RunCalc.h"
#include "run/RunDlg.h"
#include "support/CaseBuilder.h"
#include "support/RobustnessPanel.h"

namespace orvane {
namespace {

using test::CaseBuilder;
using test::ExpectSameRow;

std::unique_ptr<TCase> Panel(const std::set<std::string>& without,
                             const std::set<std::string>& marks = {}) {
  return test::RobustnessPanel(without, marks);
}

// A plain RUN with the default settings (or another weight method); false
// when the run failed.
bool PlainRun(TCase& c, TViewState& view, Int16 method = WeightGlobal) {
  if (!CalculateCheckPassed(CalculateCheck(c, nullptr))) return false;
  TRunDlg dlg(c, view);
  if (method != WeightGlobal) dlg.NewWeight(method);
  return dlg.RunCase();
}

// A maker of the panel without the records named.
using PanelMaker = std::unique_ptr<TCase> (*)(const std::set<std::string>& without);
std::unique_ptr<TCase> FixedPanel(const std::set<std::string>& without) { return Panel(without); }

struct FullRun {
  std::unique_ptr<TCase> c;
  TViewState view;
  std::vector<std::string> itemOrder;  // ids of the items of the full run
  std::vector<std::string> expertOrder;
  TExpertRec* dm = nullptr;
  const TItemRec* Item(const std::string& id) const {
    for (int i = 1; c->Items[i]; ++i)
      if (c->Items[i]->Id == id) return c->Items[i].get();
    return nullptr;
  }
};

void StartFullRun(FullRun& f, const std::set<std::string>& without, PanelMaker make = FixedPanel,
                  Int16 method = WeightGlobal) {
  f.c = make(without);
  ASSERT_TRUE(PlainRun(*f.c, f.view, method));
  for (int i = 1; f.c->Items[i]; ++i) f.itemOrder.push_back(f.c->Items[i]->Id);
  for (int e = 1; e <= f.c->ExpertCount; ++e) f.expertOrder.push_back(f.c->Experts[e]->Id);
  f.dm = f.c->Experts[f.c->ExpertCount + 1].get();
}

const TAssessRec* DmAssessmentOf(const TCase& c, const std::string& itemId) {
  const TExpertRec& dm = *c.Experts[c.ExpertCount + 1];
  for (int i = 1; c.Items[i]; ++i)
    if (c.Items[i]->Id == itemId)
      return AssessmentOf(c, c.ExpertCount + 1, i) ? dm.Assess[c.AssessMap[i]].get() : nullptr;
  return nullptr;
}

// The five values of the row of `leftOut`, computed from a plain run of the
// full copy without it.
TRobustRec ExpectedRow(const FullRun& full, const std::set<std::string>& without,
                       const std::string& leftOut, PanelMaker make = FixedPanel,
                       Int16 method = WeightGlobal) {
  std::set<std::string> reducedWithout = without;
  reducedWithout.insert(leftOut);
  auto reduced = make(reducedWithout);
  TViewState view;
  EXPECT_TRUE(PlainRun(*reduced, view, method)) << "reduced run without " << leftOut;
  return test::RowAgainstFullDm(*full.c, *reduced, {leftOut});
}

// Where every record is: ids of Items, ItemsSetAside, Experts, ExpertsSetAside
// by slot, with their marks.
std::vector<std::string> Layout(const TCase& c) {
  std::vector<std::string> out;
  for (int i = 1; i <= MaxItems; ++i) {
    if (c.Items[i])
      out.push_back("I" + std::to_string(i) + c.Items[i]->Id.str() +
                    (c.Items[i]->Filtered ? "F" : ""));
    if (c.ItemsSetAside[i])
      out.push_back("i" + std::to_string(i) + c.ItemsSetAside[i]->Id.str() +
                    (c.ItemsSetAside[i]->Filtered ? "F" : ""));
  }
  for (int e = 1; e <= MaxExpertSlots; ++e) {
    if (c.Experts[e])
      out.push_back("E" + std::to_string(e) + c.Experts[e]->Id.str() +
                    (c.Experts[e]->Filtered ? "F" : ""));
    if (e <= MaxExperts && c.ExpertsSetAside[e])
      out.push_back("e" + std::to_string(e) + c.ExpertsSetAside[e]->Id.str());
  }
  return out;
}

class LayoutAtFullRun : public TRunListener {
 public:
  explicit LayoutAtFullRun(const TCase& c) : c_(c) {}
  void RunFinished(bool ok) override {
    if (ok) layout = Layout(c_);
  }
  std::vector<std::string> layout;

 private:
  const TCase& c_;
};

struct Variant {
  const char* name;
  std::set<std::string> marks;
  bool itemFilterOn;
  std::set<std::string> takenOut;  // what the full run does not see
};

const Variant kVariants[] = {
    {"no filter marks", {}, true, {}},
    {"one filtered item and expert", {"S3", "B"}, true, {"S3", "B"}},
    {"item filtering switched off", {"S3", "B"}, false, {"B"}},
};

void CheckAnalysis(const Variant& v, bool onExperts) {
  FullRun full;
  StartFullRun(full, v.takenOut);
  auto c = Panel({}, v.marks);
  c->ItemFilterOn = v.itemFilterOn;
  TViewState view;
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
  LayoutAtFullRun listener(*c);
  TRunDlg dlg(*c, view, &listener);
  const bool ok = onExperts ? dlg.RobustnessOnExperts() : dlg.RobustnessOnItems();
  ASSERT_TRUE(ok) << dlg.LastMessage;

  // One row per record of the full run, each equal to its plain run.
  int rows = 0;
  if (onExperts) {
    ASSERT_EQ(c->ExpertCount, static_cast<int>(full.expertOrder.size()));
    for (int e = 1; e <= c->ExpertCount; ++e) {
      const std::string id = c->Experts[e]->Id;
      SCOPED_TRACE("without expert " + id);
      EXPECT_EQ(id, full.expertOrder[e - 1]);
      ExpectSameRow(c->Experts[e]->Robust, ExpectedRow(full, v.takenOut, id));
      ++rows;
    }
  } else {
    for (const std::string& id : full.itemOrder) {
      const TItemRec* item = full.Item(id);
      if (!IsSeedItem(*item)) continue;
      SCOPED_TRACE("without item " + id);
      const TItemRec* mine = nullptr;
      for (int i = 1; c->Items[i]; ++i)
        if (c->Items[i]->Id == id) mine = c->Items[i].get();
      ASSERT_NE(mine, nullptr);
      ExpectSameRow(mine->Robust, ExpectedRow(full, v.takenOut, id));
      ++rows;
    }
    EXPECT_EQ(rows, v.takenOut.count("S3") ? 4 : 5);
  }

  // The full DM stays the newest, as "None", with the full run's quantiles.
  TExpertRec* none = c->Experts[c->ExpertCount + 1].get();
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->Id, "None");
  EXPECT_EQ(c->Experts[c->ExpertCount + 2], nullptr) << "the scratch DM is gone";
  for (const std::string& id : full.itemOrder) {
    const TAssessRec* mine = DmAssessmentOf(*c, id);
    const TAssessRec* theirs = DmAssessmentOf(*full.c, id);
    ASSERT_TRUE(mine && theirs);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(mine->Values[k], theirs->Values[k]) << id;
  }

  // Every record back where the full run left it, with its marks; on items the
  // items without realisation are marked and listed in addition.
  std::vector<std::string> expected = listener.layout;
  if (!onExperts) {
    for (auto& entry : expected)
      if (entry[0] == 'I' && entry.find('T') != std::string::npos && entry.back() != 'F')
        entry += "F";
  }
  EXPECT_EQ(Layout(*c), expected);
  for (int i = 1; c->Items[i]; ++i) {
    const bool hidden =
        !onExperts && !IsSeedItem(*c->Items[i]) && !(v.marks.count(c->Items[i]->Id));
    EXPECT_EQ(c->RobustHiddenItems[i], hidden ? c->Items[i].get() : nullptr) << i;
  }

  // Clearing the results brings back the case as it was read.
  const auto before = Layout(*Panel({}, v.marks));
  DropDecisionMakers(*c, &view);
  RestoreExperts(*c);
  std::vector<std::string> after = Layout(*c);
  EXPECT_EQ(after, before);
}

TEST(Robustness, ItemRowsEqualPlainRunsWithoutTheLeftOutItem) {
  for (const auto& v : kVariants) {
    SCOPED_TRACE(v.name);
    CheckAnalysis(v, false);
  }
}

TEST(Robustness, ExpertRowsEqualPlainRunsWithoutTheLeftOutExpert) {
  for (const auto& v : kVariants) {
    SCOPED_TRACE(v.name);
    CheckAnalysis(v, true);
  }
}

// A larger panel: eight experts, fourteen items (nine seed items), LOG and
// UNI, with whole-number quantiles (nudged), experts sharing quantile values,
// and experts holding an item's lowest or highest value, so that leaving one
// out changes ranges and breakpoints. Values depend only on the expert and
// item numbers, so a copy without a record has the same values for the rest.
std::unique_ptr<TCase> GeneratedPanel(const std::set<std::string>& without) {
  CaseBuilder b;
  const int experts = 8, items = 14;
  auto itemId = [](int i) { return (i % 3 == 2 ? "T" : "S") + std::to_string(i); };
  for (int i = 1; i <= items; ++i) {
    if (without.count(itemId(i))) continue;
    const bool log = i % 2 == 0;
    const float truth =
        log ? 3.0f + 1.75f * static_cast<float>(i) : -20.0f + 6.5f * static_cast<float>(i);
    if (i % 3 == 2)
      b.item(itemId(i), log ? "LOG" : "UNI");
    else
      b.item(itemId(i), log ? "LOG" : "UNI", truth);
  }
  for (int e = 1; e <= experts; ++e)
    if (!without.count("X" + std::to_string(e))) b.expert("X" + std::to_string(e));
  for (int e = 1; e <= experts; ++e) {
    if (without.count("X" + std::to_string(e))) continue;
    for (int i = 1; i <= items; ++i) {
      if (without.count(itemId(i))) continue;
      const bool log = i % 2 == 0;
      const float truth =
          log ? 3.0f + 1.75f * static_cast<float>(i) : -20.0f + 6.5f * static_cast<float>(i);
      // Expert 3 gives expert 2's values; the others are biased and spread
      // after their number, some on whole numbers.
      const int like = e == 3 ? 2 : e;
      const float bias = 0.125f * static_cast<float>((like * 7 + i * 3) % 9 - 4);
      const float spread = 0.25f + 0.125f * static_cast<float>((like * 5 + i) % 7);
      std::vector<float> v;
      for (float z : {-1.5f, 0.25f, 1.75f}) {
        const float x = truth * (1.0f + (bias + z * spread) * (log ? 0.3f : 0.0f)) +
                        (log ? 0.0f : (bias + z * spread) * 8.0f);
        v.push_back((like + i) % 4 == 0 ? std::round(x) : x);
      }
      if (!(v[1] > v[0])) v[1] = v[0] + 0.5f;
      if (!(v[2] > v[1])) v[2] = v[1] + 0.5f;
      b.assess("X" + std::to_string(e), itemId(i), v);
    }
  }
  return b.build();
}

// Six experts on LOG items where some experts' values are neighbouring
// singles, whose logarithms round to one single: the plans hold intervals of
// no width there, and an expert's bin ends at the first of two equal ends.
// Leaving out the expert that alone gave one of a pair moves which end is the
// first. Values depend only on the expert and item numbers.
std::unique_ptr<TCase> CollidingPanel(const std::set<std::string>& without) {
  CaseBuilder b;
  const int experts = 6, items = 8;
  auto itemId = [](int i) { return (i % 4 == 0 ? "T" : "S") + std::to_string(i); };
  for (int i = 1; i <= items; ++i) {
    if (without.count(itemId(i))) continue;
    const float truth = 40.0f + 15.0f * static_cast<float>(i);
    if (i % 4 == 0)
      b.item(itemId(i), "LOG");
    else
      b.item(itemId(i), i % 3 == 0 ? "UNI" : "LOG", truth);
  }
  for (int e = 1; e <= experts; ++e)
    if (!without.count("X" + std::to_string(e))) b.expert("X" + std::to_string(e));
  for (int e = 1; e <= experts; ++e) {
    if (without.count("X" + std::to_string(e))) continue;
    for (int i = 1; i <= items; ++i) {
      if (without.count(itemId(i))) continue;
      const float truth = 40.0f + 15.0f * static_cast<float>(i);
      const float shift = 0.06f * static_cast<float>((e * 5 + i * 3) % 7 - 3);
      const float width = 0.2f + 0.07f * static_cast<float>((e + 2 * i) % 5);
      std::vector<float> v = {truth * (1 + shift - width), truth * (1 + shift),
                              truth * (1 + shift + width)};
      // Experts 2 and 3 and experts 4 and 5 give medians one unit in the last
      // place apart; expert 6 gives expert 1's 5 % quantile's neighbour.
      if (e == 3) v[1] = std::nextafter(truth, 1e30f);
      if (e == 2) v[1] = truth;
      if (e == 5) v[1] = std::nextafter(truth * 1.1f, 0.0f);
      if (e == 4) v[1] = truth * 1.1f;
      if (e == 6)
        v[0] = std::nextafter(truth * (1 + 0.06f * static_cast<float>((5 + i * 3) % 7 - 3) -
                                       (0.2f + 0.07f * static_cast<float>((1 + 2 * i) % 5))),
                              1e30f);
      if (!(v[1] > v[0])) v[0] = v[1] * 0.8f;
      if (!(v[2] > v[1])) v[2] = v[1] * 1.2f;
      b.assess("X" + std::to_string(e), itemId(i), v);
    }
  }
  return b.build();
}

// Every row of both analyses on the larger panels equals its plain run, under
// global and item weights with DM optimisation: the values the reduced runs
// share (informations, combination plans) give exactly a fresh run's results.
TEST(Robustness, RowsOfALargerPanelEqualPlainRuns) {
  for (PanelMaker make : {&GeneratedPanel, &CollidingPanel})
    for (Int16 method : {WeightGlobal, WeightItem}) {
      for (bool onExperts : {false, true}) {
        SCOPED_TRACE(std::string(make == &GeneratedPanel ? "generated, " : "colliding, ") +
                     (method == WeightGlobal ? "global" : "item") +
                     (onExperts ? ", experts" : ", items"));
        FullRun full;
        StartFullRun(full, {}, make, method);
        auto c = make({});
        TViewState view;
        ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
        TRunDlg dlg(*c, view);
        if (method != WeightGlobal) dlg.NewWeight(method);
        ASSERT_TRUE(onExperts ? dlg.RobustnessOnExperts() : dlg.RobustnessOnItems())
            << dlg.LastMessage;
        int rows = 0;
        if (onExperts) {
          for (int e = 1; e <= c->ExpertCount; ++e) {
            const std::string id = c->Experts[e]->Id;
            SCOPED_TRACE("without expert " + id);
            ExpectSameRow(c->Experts[e]->Robust, ExpectedRow(full, {}, id, make, method));
            ++rows;
          }
          EXPECT_EQ(rows, make == &GeneratedPanel ? 8 : 6);
        } else {
          for (int i = 1; c->Items[i]; ++i) {
            const TItemRec& item = *c->Items[i];
            if (!IsSeedItem(item)) continue;
            SCOPED_TRACE("without item " + item.Id.str());
            ExpectSameRow(item.Robust, ExpectedRow(full, {}, item.Id, make, method));
            ++rows;
          }
          EXPECT_EQ(rows, make == &GeneratedPanel ? 9 : 6);
        }
      }
    }
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

// While the user's excluded item is set aside for the run, every item without
// realisation is marked hidden, also the one that took the excluded item's
// place in the compacted array (it was skipped, and shown normal among grey).
TEST(Robustness, EveryTargetItemIsHiddenWhateverWasSetAside) {
  for (const char* excluded : {"S2", "S4"}) {
    SCOPED_TRACE(excluded);
    test::CaseBuilder b;
    b.item("S1", "UNI", 5.0f)
        .item("S2", "UNI", 12.0f)
        .item("S3", "UNI", 30.0f)
        .item("S4", "UNI", 3);
    b.item("T1", "UNI").item("T2", "UNI");
    for (const char* e : {"A", "B", "C"}) b.expert(e);
    const float shift[] = {0, 1, -1};
    int n = 0;
    for (const char* e : {"A", "B", "C"}) {
      const float d = shift[n++];
      b.assess(e, "S1", {1 + d, 4 + d, 9 + d}).assess(e, "S2", {8 + d, 11 + d, 20 + d});
      b.assess(e, "S3", {10 + d, 25 + d, 40 + d}).assess(e, "S4", {1 + d, 2.5f + d, 6 + d});
      b.assess(e, "T1", {1, 2, 3}).assess(e, "T2", {4, 5, 6});
    }
    b.filteredItem(excluded);
    auto c = b.build();
    ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
    TViewState view;
    TRunDlg dlg(*c, view);
    ASSERT_TRUE(dlg.RobustnessOnItems()) << dlg.LastMessage;
    for (int i = 1; c->Items[i]; ++i) {
      const TItemRec& item = *c->Items[i];
      SCOPED_TRACE(item.Id.str());
      if (IsSeedItem(item)) continue;
      EXPECT_TRUE(item.Filtered);
      EXPECT_EQ(c->RobustHiddenItems[i], &item);
    }
  }
}

}  // namespace
}  // namespace orvane
