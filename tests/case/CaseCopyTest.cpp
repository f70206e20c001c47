// The working copy of a case and the way back: the copy equals the case and
// shares no record with it; taking a changed copy back gives the case the
// copy's state while every record that survives keeps its address.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "case/CaseCopy.h"
#include "case/Utils.h"
#include "files/CaseLoad.h"
#include "run/RunDlg.h"
#include "support/CaseDump.h"
#include "support/GeneratedStudy.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

// The fields in which two cases differ ("" when none).
std::string Differences(const TCase& a, const TCase& b) {
  return test::DumpDifferences(test::CaseDump(a), test::CaseDump(b));
}

std::unique_ptr<TCase> LoadReactor() {
  auto c = std::make_unique<TCase>();
  const LoadResult r = LoadCasePair(*c, (test::SourceDir() / "examples" / "reactor").string());
  EXPECT_TRUE(r.ok()) << r.Message;
  return c;
}

// The example case after a robustness analysis on items with one item and
// one expert filtered: records in both side arrays, decision makers, the
// robustness list of hidden items and robustness results.
std::unique_ptr<TCase> ReactorAfterRobustness(TViewState& view) {
  auto c = LoadReactor();
  c->Items[2]->Filtered = true;
  c->Experts[5]->Filtered = true;
  EXPECT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
  TRunDlg dlg(*c, view);
  EXPECT_TRUE(dlg.RunCase()) << dlg.LastMessage;
  EXPECT_TRUE(dlg.RobustnessOnItems()) << dlg.LastMessage;
  return c;
}

template <class Slots, class Set>
void AddRecords(const Slots& slots, Set& out) {
  for (const auto& p : slots)
    if (p) out.insert(static_cast<const void*>(p.get()));
}

std::set<const void*> Records(const TCase& c) {
  std::set<const void*> out;
  AddRecords(c.Items, out);
  AddRecords(c.ItemsSetAside, out);
  AddRecords(c.Experts, out);
  AddRecords(c.ExpertsSetAside, out);
  for (const auto& x : c.Experts)
    if (x) AddRecords(x->Assess, out);
  for (const auto& x : c.ExpertsSetAside)
    if (x) AddRecords(x->Assess, out);
  return out;
}

TEST(CaseCopy, EqualsTheCaseFieldByFieldAndSharesNoRecord) {
  TViewState view;
  auto c = ReactorAfterRobustness(view);
  ASSERT_TRUE(c->ItemsSetAside[2]) << "the filtered item is set aside";
  ASSERT_TRUE(c->ExpertsSetAside[5]) << "the filtered expert is set aside";
  ASSERT_NE(c->RobustHiddenItems[11], nullptr) << "an item without realisation is hidden";
  c->ValueSnapshot = TValueSnapshot::Of(3, {1.5f, -999.6f, 3.25f});
  c->Experts[2]->Assess[3]->OwnValues = 1;
  // An assessment whose item is held outside the case (a cut row waiting to
  // be pasted) keeps pointing at it.
  TItemRec outside;
  outside.Id = "Outside";
  c->Experts[1]->Assess[20] = std::make_unique<TAssessRec>();
  c->Experts[1]->Assess[20]->Item = &outside;

  TCaseCopy copy = CopyCase(*c);
  EXPECT_EQ(Differences(*c, *copy.Copy), "");

  const std::set<const void*> own = Records(*c);
  for (const void* p : Records(*copy.Copy)) EXPECT_EQ(own.count(p), 0u) << "a shared record";
  EXPECT_EQ(copy.Copy->ActiveMap, &copy.Copy->AssessMap);
  // The snapshot of the experts' own quantiles, which nothing changes, is
  // shared: at full size it is as large as all the quantiles together.
  EXPECT_EQ(copy.Copy->ValueSnapshot.Values, c->ValueSnapshot.Values);
  EXPECT_EQ(copy.Copy->Experts[1]->Assess[20]->Item, &outside);
  EXPECT_EQ(copy.Copy->RobustHiddenItems[11], copy.Items.at(c->RobustHiddenItems[11]));
  EXPECT_EQ(copy.Copy->ExpertsSetAside[5]->Assess[1]->Item, copy.Copy->Items[1].get());
  EXPECT_EQ(copy.Items.size(), 14u);
  EXPECT_EQ(copy.Experts.size(), 6u + 1u);  // six experts and the full run's DM "None"
}

// Where each record of the case lives: expert, item and assessment records by
// id and slot, so that a later look finds the same addresses.
std::map<std::string, const void*> Addresses(const TCase& c) {
  std::map<std::string, const void*> out;
  const auto items = [&](const auto& slots) {
    for (const auto& p : slots)
      if (p) out["item " + p->Id.str()] = p.get();
  };
  const auto experts = [&](const auto& slots) {
    for (const auto& x : slots) {
      if (!x) continue;
      out["expert " + x->Id.str()] = x.get();
      for (std::size_t k = 0; k < x->Assess.size(); ++k)
        if (x->Assess[k])
          out["assess " + x->Id.str() + "/" + std::to_string(k)] = x->Assess[k].get();
    }
  };
  items(c.Items);
  items(c.ItemsSetAside);
  experts(c.Experts);
  experts(c.ExpertsSetAside);
  return out;
}

struct CommandCase {
  const char* name;
  bool (*command)(TRunDlg&);
};

const CommandCase kCommands[] = {
    {"RUN", [](TRunDlg& d) { return d.RunCase(); }},
    {"robustness on items", [](TRunDlg& d) { return d.RobustnessOnItems(); }},
    {"robustness on experts", [](TRunDlg& d) { return d.RobustnessOnExperts(); }},
};

TEST(CaseCopy, TakenBackTheCaseHoldsTheCopysStateInItsOwnRecords) {
  for (const CommandCase& cmd : kCommands) {
    SCOPED_TRACE(cmd.name);
    // Two equal cases: on one the command runs directly, on the other it
    // runs on a copy that is then taken back.
    TViewState viewA, viewB;
    auto a = ReactorAfterRobustness(viewA);
    auto b = ReactorAfterRobustness(viewB);
    viewA.CurrentExpert = a->Experts[3].get();
    viewB.CurrentExpert = b->Experts[3].get();
    const auto before = Addresses(*a);

    TRunDlg direct(*b, viewB);
    const bool okDirect = cmd.command(direct);

    TCaseCopy copy = CopyCase(*a);
    TViewState viewCopy = CopyView(viewA, copy);
    EXPECT_EQ(viewCopy.CurrentExpert, copy.Experts.at(a->Experts[3].get()));
    TRunDlg onCopy(*copy.Copy, viewCopy);
    EXPECT_EQ(cmd.command(onCopy), okDirect);
    const TTakenBack map = TakeBack(*a, copy);
    TakeBackView(viewA, viewCopy, map);

    EXPECT_EQ(Differences(*a, *b), "");
    EXPECT_EQ(copy.Copy, nullptr);
    EXPECT_EQ(viewA.ResultMode, viewB.ResultMode);
    EXPECT_EQ(viewA.ExpertsView, viewB.ExpertsView);
    ASSERT_EQ(viewA.CurrentExpert == nullptr, viewB.CurrentExpert == nullptr);
    if (viewA.CurrentExpert) {
      EXPECT_EQ(viewA.CurrentExpert->Id.str(), viewB.CurrentExpert->Id.str());
    }

    // Experts, items and their assessments keep their addresses; the
    // decision makers the command dropped are gone and the new one is the
    // copy's record.
    const auto after = Addresses(*a);
    for (const auto& [key, address] : before) {
      if (key.find("None") != std::string::npos) continue;
      ASSERT_TRUE(after.count(key)) << key;
      EXPECT_EQ(after.at(key), address) << key;
    }
    std::set<const void*> items;
    AddRecords(a->Items, items);
    AddRecords(a->ItemsSetAside, items);
    const auto pointInto = [&](const auto& experts) {
      for (const auto& x : experts) {
        if (!x) continue;
        for (const auto& y : x->Assess) {
          if (y && y->Item) {
            EXPECT_EQ(items.count(y->Item), 1u) << "an item of the case";
          }
        }
      }
    };
    pointInto(a->Experts);
    pointInto(a->ExpertsSetAside);
  }
}

TEST(CaseCopy, AnAssessmentTheCommandMovesInItsListKeepsItsAddress) {
  // A gap before the last assessment of expert 2: the check of the run
  // closes it, moving that assessment down one slot.
  auto c = LoadReactor();
  TViewState view;
  EXPECT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
  TExpertRec& x = *c->Experts[2];
  x.Assess[15] = std::move(x.Assess[14]);
  const TAssessRec* moved = x.Assess[15].get();
  const TAssessRec* stays = x.Assess[13].get();

  TCaseCopy copy = CopyCase(*c);
  TViewState viewCopy = CopyView(view, copy);
  TRunDlg dlg(*copy.Copy, viewCopy);
  ASSERT_TRUE(dlg.RunCase()) << dlg.LastMessage;
  ASSERT_FALSE(copy.Copy->Experts[2]->Assess[15]) << "the run closed the gap";
  const float relInfo = copy.Copy->Experts[2]->Assess[14]->RelInfo;
  TakeBack(*c, copy);

  EXPECT_EQ(x.Assess[14].get(), moved);
  EXPECT_FALSE(x.Assess[15]);
  EXPECT_EQ(x.Assess[13].get(), stays);
  EXPECT_EQ(x.Assess[14]->RelInfo, relInfo);
  EXPECT_EQ(x.Assess[14]->Item, c->Items[14].get());
}

}  // namespace
}  // namespace orvane
