// A case for the row command tests: ten UNI items I1..I10 (I1 to I6 seed
// items) and three experts A, B and C whose every quantile tells which expert
// and item it belongs to, so that a test sees at once whether an assessment
// stayed with its item. The items data sheet sits in SheetTable slot 0, the
// experts sheet beside it, and the commands ask through scripted prompts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "case/Globals.h"
#include "case/NumFormat.h"
#include "case/Utils.h"
#include "case/ViewState.h"
#include "run/RunDlg.h"
#include "sheets/ExpSheet.h"
#include "sheets/ItSheet.h"
#include "sheets/RowCommands.h"
#include "sheets/SheetTable.h"
#include "support/CaseBuilder.h"
#include "support/CaseQueries.h"
#include "support/ScriptedPrompts.h"

namespace orvane::test {

inline constexpr int kItems = 10;
inline const char* const kExpertIds[] = {"A", "B", "C"};

// The quantile k (1..3) of expert e (1..3) for item i (1..10): e * 1000 + i * 10 + k.
inline float Quantile(int e, int i, int k) { return static_cast<float>(e * 1000 + i * 10 + k); }

inline CaseBuilder RowCaseBuilder(int items = kItems) {
  CaseBuilder b;
  for (int i = 1; i <= items; ++i) {
    const std::string id = NumberedId("I", i);
    if (i <= 6)
      b.item(id, "UNI", static_cast<float>(2000 + i * 10 + 2));
    else
      b.item(id, "UNI");
  }
  for (int e = 1; e <= 3; ++e) {
    b.expert(kExpertIds[e - 1]);
    for (int i = 1; i <= items; ++i) {
      b.assess(kExpertIds[e - 1], NumberedId("I", i),
               {Quantile(e, i, 1), Quantile(e, i, 2), Quantile(e, i, 3)});
    }
  }
  return b;
}

inline Ids NumberedIds(const char* prefix, std::initializer_list<int> numbers) {
  Ids ids;
  for (int n : numbers) ids.push_back(NumberedId(prefix, n));
  return ids;
}

// The item number an id "I<n>" stands for; 0 for any other id.
inline int ItemNumber(const std::string& id) {
  return id.size() > 1 && id[0] == 'I' ? std::stoi(id.substr(1)) : 0;
}

// Every record that may refer to an item: the experts and decision makers,
// those set aside and those waiting in the experts undo record.
template <class Visit>
void ForEachExpertRecord(const TCase& c, Visit&& visit) {
  for (const auto& x : c.Experts)
    if (x) visit(*x);
  for (const auto& x : c.ExpertsSetAside)
    if (x) visit(*x);
  for (const auto& x : c.ExpertsUndo.Buffer)
    if (x) visit(*x);
}

inline bool IsLiveItem(const TCase& c, const TItemRec* item) {
  auto holds = [item](const auto& slots) {
    return std::any_of(slots.begin(), slots.end(),
                       [item](const auto& p) { return p.get() == item; });
  };
  return holds(c.Items) || holds(c.ItemsSetAside) || holds(c.ItemsUndo.Buffer);
}

// Every assessment anywhere refers to an item that is alive; the lists of
// the experts (wherever they are kept) hold the same item in every slot as
// expert 1's; every expert's assessment of an item I<n> holds that expert's
// values for item n.
inline void ExpectConsistent(const TCase& c) {
  const TExpertRec* first = c.Experts[1].get();
  ASSERT_NE(first, nullptr);
  const int experts = c.ExpertCount > 0 ? c.ExpertCount : MaxExpertSlots;
  auto check = [&](const TExpertRec& x, bool dm) {
    for (int s = 1; s <= MaxAssessments; ++s) {
      const TAssessRec* a = x.Assess[s].get();
      if (!dm) {
        ASSERT_EQ(a == nullptr, first->Assess[s] == nullptr) << x.Id.str() << " slot " << s;
      }
      if (a == nullptr || a->Item == nullptr) continue;
      ASSERT_TRUE(IsLiveItem(c, a->Item))
          << x.Id.str() << " slot " << s << " refers to a freed item";
      if (!dm) {
        EXPECT_EQ(a->Item, first->Assess[s]->Item) << x.Id.str() << " slot " << s;
      }
      const int n = ItemNumber(a->Item->Id);
      const int e = x.Id.str() == "A" ? 1 : x.Id.str() == "B" ? 2 : x.Id.str() == "C" ? 3 : 0;
      if (n > 0 && e > 0 && !dm) {
        EXPECT_EQ(a->Values[2], Quantile(e, n, 2)) << x.Id.str();
      }
    }
  };
  for (int e = 1; e <= MaxExpertSlots; ++e) {
    if (c.Experts[e]) check(*c.Experts[e], e > experts);
  }
  for (const auto& x : c.ExpertsSetAside)
    if (x) check(*x, false);
  const int before = c.ExpertsUndo.ExpertCountBefore;
  for (int e = 1; e <= MaxExpertSlots; ++e) {
    if (c.ExpertsUndo.Buffer[e]) check(*c.ExpertsUndo.Buffer[e], before > 0 && e > before);
  }
}

// The engine reads every assessment through the map: item slot i of every
// expert gives that expert's values for the item in slot i.
inline void ExpectMapReadsEveryItem(TCase& c) {
  BuildAssessMap(c);
  const int experts = c.ExpertCount > 0 ? c.ExpertCount : 3;
  for (int e = 1; e <= experts && c.Experts[e]; ++e) {
    const std::string id = c.Experts[e]->Id.str();
    const int expert = id == "A" ? 1 : id == "B" ? 2 : id == "C" ? 3 : 0;
    for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
      const int n = ItemNumber(c.Items[i]->Id);
      const TAssessRec* a = AssessmentOf(c, e, i);
      ASSERT_NE(a, nullptr) << id << " item slot " << i;
      EXPECT_EQ(a->Item, c.Items[i].get());
      if (n > 0 && expert > 0) {
        EXPECT_EQ(a->Values[1], Quantile(expert, n, 1)) << id << " " << i;
      }
    }
  }
}

struct RowFixture {
  std::unique_ptr<TCase> c;
  TViewState view;
  TNumFormat format;
  TSheetTable sheets;
  ScriptedPrompts prompts;
  std::unique_ptr<TRowCommands> rows;
  std::unique_ptr<TExpertsSheetModel> experts;

  explicit RowFixture(CaseBuilder builder = RowCaseBuilder()) {
    c = builder.build();
    c->FileData.CaseName = "rows";
    sheets[0] = std::make_unique<TItemsSheetModel>(*c, view, format, nullptr);
    experts = std::make_unique<TExpertsSheetModel>(*c, view, format);
    view.Flags.ItemsSheetOpen = view.Flags.ExpertsSheetOpen = true;
    rows = std::make_unique<TRowCommands>(*c, view, sheets, prompts);
  }

  TItemsSheetModel& Items() { return *sheets[0]; }

  // Row mode with rows first..last selected.
  void SelectItems(int first, int last) {
    Items().CellMode = false;
    Items().Selected = {first, last};
  }
  void SelectExperts(int first, int last) {
    experts->CellMode = false;
    experts->Selected = {first, last};
  }

  std::vector<TItemRec*> ItemPointers() const {
    std::vector<TItemRec*> p;
    for (int i = 1; i <= MaxItems && c->Items[i]; ++i) p.push_back(c->Items[i].get());
    return p;
  }
  std::vector<TExpertRec*> ExpertPointers() const {
    std::vector<TExpertRec*> p;
    for (int e = 1; e <= MaxExpertSlots && c->Experts[e]; ++e) p.push_back(c->Experts[e].get());
    return p;
  }
  bool Modified(int file) const { return c->FileData.Files[file].Modified; }

  // The Calculate command, then RUN with equal weights, as the run window
  // does it: the undo records are dropped first.
  bool Run(TRunDlg& dlg) {
    if (!CalculateCheckPassed(CalculateCheck(*c, nullptr))) return false;
    KillUndos(*c, &view);
    dlg.NewWeight(WeightEqual);
    dlg.SetDmOptimisation(false);
    return dlg.RunCase();
  }
};

}  // namespace orvane::test
