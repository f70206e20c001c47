// Random sequences of the sheets' row commands as the keys and the Edit menu
// reach them: selecting rows, creating, deleting, cutting, pasting and
// undoing item and expert rows (answering the confirmation yes or no),
// exclusion marks, filtering switches, leaving a sheet, runs' record keeping,
// the results views setting records aside, saving, RESET, robustness marks,
// assessments sheets bound to experts and Bayesian updates switched on and
// off (also by the resets before expert rows change, with records waiting in
// the undo record: every record gets its own answers back when the mode
// ends). After every step: the slot arrays
// have no gaps; every record is kept in exactly one place; every assessment,
// wherever its record waits, refers to a living item; the experts' lists are
// aligned with expert 1's and decision makers' lists follow its slots; no
// sheet and no current expert points at a freed record; and a named record
// disappears only when its deletion became final (or, for a decision maker,
// when the results were cleared, or a created row when its creation is
// undone). Each input byte pair is one step and its
// argument; reading every assessment's item after each step lets
// AddressSanitizer see a freed one, and its leak check sees a lost one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "case/NumFormat.h"
#include "case/Utils.h"
#include "engine/Robustness.h"
#include "engine/RunCalc.h"
#include "sheets/EditMenu.h"
#include "sheets/RowCommands.h"
#include "sheets/Undo.h"

using namespace orvane;
using fuzz::Require;

namespace {

// Answers the delete confirmation with whatever the input says.
class FuzzPrompts : public IPrompts {
 public:
  TButton Answer = TButton::Yes;
  void ShowMessage(const std::string&, TBoxKind) override {}
  TButton Ask(const std::string&, TBoxKind, const std::vector<TButton>&) override { return Answer; }
  std::optional<std::string> ChooseOpenFile(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> ChooseSaveFile(const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

template <class Slots>
int Count(const Slots& slots, int last) {
  int n = 0;
  while (n < last && slots[n + 1]) ++n;
  return n;
}

// What the windows do for the commands: the sheets of decision makers that
// are deleted close (the commands close the others themselves).
class SheetCloser : public TRowListener, public TResultsListener {
 public:
  SheetCloser(TCase& c, TViewState& view, TSheetTable& sheets)
      : c_(c), view_(view), sheets_(sheets) {}
  TResultsListener* Results() override { return this; }
  void CloseDmSheets(const TExpertRec& dm) override {
    for (int slot = 0; slot < SheetSlots; ++slot) {
      if (sheets_[slot] && sheets_[slot]->BoundRecord == &dm)
        CloseItemsSheet(c_, view_, sheets_, slot);
    }
  }

 private:
  TCase& c_;
  TViewState& view_;
  TSheetTable& sheets_;
};

enum class TActive { Items, Experts, Other };

struct World {
  std::unique_ptr<TCase> c = fuzz::ExampleCase();
  fuzz::BayesWatch bayes;
  TViewState view;
  TNumFormat format;
  TSheetTable sheets;
  FuzzPrompts prompts;
  SheetCloser closer{*c, view, sheets};
  TRowCommands rows{*c, view, sheets, prompts, &closer};
  TExpertsSheetModel experts{*c, view, format};
  TEditMenu menu;
  TActive active = TActive::Other;

  World() {
    // Six items and four experts, every assessment increasing.
    for (int i = 3; i <= 6; ++i) InsertItem(*c, "I" + std::to_string(i), "", i);
    InsertExpert(*c, "E3", "", 3);
    InsertExpert(*c, "E4", "", 4);
    for (int e = 1; e <= 4; ++e) {
      for (int s = 1; s <= MaxAssessments && c->Experts[e]->Assess[s]; ++s) {
        TAssessRec& a = *c->Experts[e]->Assess[s];
        for (int k = 1; k <= 3; ++k) a.Values[k] = static_cast<float>(e + s + k);
      }
    }
    sheets[0] = std::make_unique<TItemsSheetModel>(*c, view, format, nullptr);
    view.Flags.ItemsSheetOpen = view.Flags.ExpertsSheetOpen = true;
  }

  TItemsSheetModel& Items() { return *sheets[0]; }
};

// The decision makers of the experts array: the records after ExpertCount.
bool IsDmSlot(const TCase& c, int e) { return c.ExpertCount > 0 && e > c.ExpertCount; }

// --- Bookkeeping: what may disappear -----------------------------------------------

struct Census {
  std::set<const TItemRec*> items, mayGoItems;
  std::set<const TExpertRec*> experts, mayGoExperts;
};

Census Take(const TCase& c) {
  Census s;
  auto item = [&](const TItemRec* p, bool waiting) {
    s.items.insert(p);
    if (waiting || p->Id.empty()) s.mayGoItems.insert(p);
  };
  for (const auto& p : c.Items)
    if (p) item(p.get(), false);
  for (const auto& p : c.ItemsSetAside)
    if (p) item(p.get(), false);
  for (const auto& p : c.ItemsUndo.Buffer)
    if (p) item(p.get(), true);
  for (int e = 1; e <= MaxExpertSlots; ++e) {
    if (const TExpertRec* x = c.Experts[e].get()) {
      s.experts.insert(x);
      if (IsDmSlot(c, e) || x->Id.empty()) s.mayGoExperts.insert(x);
    }
  }
  for (const auto& p : c.ExpertsSetAside) {
    if (!p) continue;
    s.experts.insert(p.get());
    if (p->Id.empty()) s.mayGoExperts.insert(p.get());
  }
  for (const auto& p : c.ExpertsUndo.Buffer) {
    if (!p) continue;
    s.experts.insert(p.get());
    s.mayGoExperts.insert(p.get());
  }
  // Undoing a creation takes the created row out again, named or not.
  if (c.ItemsUndo.Kind == TUndoKind::Create) s.mayGoItems.insert(c.ItemsUndo.Placed[0]);
  if (c.ExpertsUndo.Kind == TUndoKind::Create) s.mayGoExperts.insert(c.ExpertsUndo.Placed[0]);
  return s;
}

void RequireNothingLost(const Census& before, const Census& after) {
  for (const TItemRec* p : before.items) {
    if (!after.items.count(p)) Require(before.mayGoItems.count(p) > 0, "an item was lost");
  }
  for (const TExpertRec* p : before.experts) {
    if (!after.experts.count(p)) Require(before.mayGoExperts.count(p) > 0, "an expert was lost");
  }
}

// --- The invariants ----------------------------------------------------------------

template <class Slots, class Set>
void AddOnce(const Slots& slots, Set& seen) {
  for (const auto& p : slots) {
    if (p) Require(seen.insert(p.get()).second, "a record is kept in two places");
  }
}

void CheckList(const TCase& c, const TExpertRec& x, bool dm,
               const std::set<const TItemRec*>& live) {
  const TExpertRec* first = c.Experts[1].get();
  for (int s = 1; s <= MaxAssessments; ++s) {
    const TAssessRec* a = x.Assess[s].get();
    if (a && a->Item) {
      Require(live.count(a->Item) > 0, "an assessment refers to a freed item");
      Require(a->Item->Id.size() <= ItemIdLen, "the item is readable");
    }
    if (first == nullptr) continue;
    const TAssessRec* f = first->Assess[s].get();
    if (dm) {
      if (a && a->Item && f)
        Require(f->Item == a->Item, "a decision maker follows expert 1's slots");
    } else {
      Require((a == nullptr) == (f == nullptr), "every list as long as expert 1's");
      if (a && f) Require(a->Item == f->Item, "lists aligned with expert 1's");
    }
  }
}

void Check(const World& w) {
  const TCase& c = *w.c;
  Count(c.Items, MaxItems);
  fuzz::CheckInvariants(c, true);
  std::set<const TItemRec*> items;
  AddOnce(c.Items, items);
  AddOnce(c.ItemsSetAside, items);
  AddOnce(c.ItemsUndo.Buffer, items);
  std::set<const TExpertRec*> experts;
  AddOnce(c.Experts, experts);
  AddOnce(c.ExpertsSetAside, experts);
  AddOnce(c.ExpertsUndo.Buffer, experts);
  for (int e = 1; e <= MaxExpertSlots; ++e) {
    if (c.Experts[e]) CheckList(c, *c.Experts[e], IsDmSlot(c, e), items);
  }
  for (const auto& x : c.ExpertsSetAside)
    if (x) CheckList(c, *x, false, items);
  const int before = c.ExpertsUndo.ExpertCountBefore;
  for (int e = 1; e <= MaxExpertSlots; ++e) {
    if (c.ExpertsUndo.Buffer[e])
      CheckList(c, *c.ExpertsUndo.Buffer[e], before > 0 && e > before, items);
  }
  // A sheet may show an expert that a results view set aside, never one that
  // waits in the undo record or was freed.
  auto holds = [](const auto& slots, const TExpertRec* x) {
    return std::any_of(slots.begin(), slots.end(), [x](const auto& p) { return p.get() == x; });
  };
  for (const auto& sheet : w.sheets) {
    if (sheet && sheet->BoundRecord) {
      Require(holds(c.Experts, sheet->BoundRecord) || holds(c.ExpertsSetAside, sheet->BoundRecord),
              "a sheet is bound to a record outside the arrays");
    }
  }
  Require(w.view.CurrentExpert == nullptr || experts.count(w.view.CurrentExpert) > 0,
          "the current expert was freed");
  for (const TItemRec* hidden : c.RobustHiddenItems) {
    Require(hidden == nullptr || items.count(hidden) > 0, "a hidden item was freed");
  }
  Require(c.ExpertCount >= 0 && c.ExpertCount <= Count(c.Experts, MaxExpertSlots),
          "ExpertCount within the records");
}

// --- The steps -----------------------------------------------------------------------

bool EveryExpertFiltered(const TCase& c) {
  if (!c.ExpertFilterOn) return false;
  const int n = c.ExpertCount > 0 ? c.ExpertCount : Count(c.Experts, MaxExperts);
  for (int e = 1; e <= n && c.Experts[e]; ++e) {
    if (!c.Experts[e]->Filtered) return false;
  }
  return true;
}

// One window is active at a time, and the sheets do their part when it
// changes: the items data sheet drops its empty rows when it is left and puts
// back what a decision maker's sheet set aside when it is activated; the
// experts sheet drops its empty rows when left and enters its view (dropping
// its undo record when the view changed) when activated. The keys and the
// Edit menu reach only the active sheet.
void Leave(World& w) {
  switch (w.active) {
    case TActive::Items:
      w.Items().FormDeactivate();
      break;
    case TActive::Experts:
      w.experts.FormDeactivate(TScreenMetrics{});
      break;
    case TActive::Other:
      break;
  }
  w.active = TActive::Other;
}

void ActivateItems(World& w) {
  if (w.active == TActive::Items) return;
  Leave(w);
  w.Items().FormActivate(TScreenMetrics{});
  w.active = TActive::Items;
}

void ActivateExperts(World& w) {
  if (w.active == TActive::Experts) return;
  Leave(w);
  if (w.experts.FormActivate(TScreenMetrics{}).DropUndo) w.rows.DropExpertsUndo();
  w.active = TActive::Experts;
}

// A decision maker's sheet (which sets the marked items aside) or the run window.
void ActivateOther(World& w, bool dmSheet) {
  Leave(w);
  if (dmSheet) SetAsideFilteredItems(*w.c);
}

TRowRange Range(int rows, std::uint8_t arg) {
  const int first = 1 + arg % std::max(rows, 1);
  return {first, std::min(rows + 1, first + (arg >> 5))};
}

void Step(World& w, std::uint8_t op, std::uint8_t arg) {
  TCase& c = *w.c;
  TItemsSheetModel& items = w.Items();
  const int kind = op % 22;
  if (kind <= 4 || (kind == 19 && (arg & 8) == 0)) ActivateItems(w);
  if ((kind >= 5 && kind <= 9) || (kind == 19 && (arg & 8) != 0)) ActivateExperts(w);
  const int itemRows = items.GridRowCount() - 1;
  const int expertRows = w.experts.GridRowCount() - 1;
  const TCursorPos itemCursor{1 + arg % std::max(itemRows, 1), 1 + (arg >> 4) % 6};
  const TCursorPos expertCursor{std::min(expertRows, 1 + arg % std::max(expertRows, 1)), 1};
  const TKeyShift shift{false, (arg & 2) != 0, (arg & 4) != 0};
  w.prompts.Answer = (arg & 1) ? TButton::No : TButton::Yes;
  switch (kind) {
    case 0:
      items.CellMode = (arg & 8) != 0;
      items.Selected = Range(itemRows, arg);
      break;
    case 1:
      w.rows.ItemsKeyUp(items, (arg & 8) ? TSheetKey::X : TSheetKey::Delete, shift, itemCursor);
      break;
    case 2: {
      const TSheetKey keys[] = {TSheetKey::Enter, TSheetKey::Insert, TSheetKey::V};
      w.rows.ItemsKeyUp(items, keys[(arg >> 3) % 3], shift, itemCursor);
      break;
    }
    case 3:
      w.rows.ItemsKeyUp(items, TSheetKey::Z, {false, true, false}, itemCursor);
      break;
    case 4:
      w.rows.ItemsKeyUp(items, (arg & 8) ? TSheetKey::F5 : TSheetKey::F4, shift, itemCursor);
      break;
    case 5:
      w.experts.CellMode = (arg & 8) != 0;
      w.experts.Selected = Range(expertRows, arg);
      break;
    case 6:
      w.rows.ExpertsKeyUp(w.experts, (arg & 8) ? TSheetKey::X : TSheetKey::Delete, shift,
                          expertCursor);
      break;
    case 7: {
      const TSheetKey keys[] = {TSheetKey::Enter, TSheetKey::Insert, TSheetKey::V};
      w.rows.ExpertsKeyUp(w.experts, keys[(arg >> 3) % 3], shift, expertCursor);
      break;
    }
    case 8:
      w.rows.ExpertsKeyUp(w.experts, TSheetKey::Z, {false, true, false}, expertCursor);
      break;
    case 9:
      w.rows.ExpertsKeyUp(w.experts, (arg & 8) ? TSheetKey::F5 : TSheetKey::F4, shift,
                          expertCursor);
      break;
    case 10:  // an assessments sheet comes to the front
    case 11:
      ActivateOther(w, false);
      break;
    case 12: {  // the Calculate check and a run's record keeping, without the engine
      ActivateOther(w, false);
      items.FixEmptyRows();
      KillUndos(c, &w.view);
      if (!c.Experts[std::max<int>(c.ExpertCount, 0) + 1]) c.ExpertCount = c.DmCounter = 0;
      CheckAll(c);
      if (c.ExpertCount <= 0 || EveryExpertFiltered(c)) break;
      SetAsideFilteredItems(c);
      SetAsideFilteredExperts(c);
      BuildAssessMap(c);
      if (c.DmCounter < MaxDmCounter) CreateDecisionMaker(c, "");
      // UpdateExperts(2): the experts sheet shows the scores.
      w.view.LayoutExpertsView = -1;
      w.view.ExpertsView = ExpertsScoresView;
      if (w.experts.FormPaint(TScreenMetrics{}).DropUndo) w.rows.DropExpertsUndo();
      break;
    }
    case 13:  // the run window switches the experts sheet's view; the sheet repaints
      w.view.LayoutExpertsView = -1;  // UpdateExperts
      if ((arg & 8) && c.ExpertCount > 0 && !EveryExpertFiltered(c)) {
        w.view.ExpertsView = ExpertsScoresView;
      } else {
        w.view.ExpertsView = ExpertsDataView;
      }
      if (w.experts.FormPaint(TScreenMetrics{}).DropUndo) w.rows.DropExpertsUndo();
      break;
    case 14:  // a decision maker's sheet or the items data sheet is activated
      if (arg & 8)
        ActivateOther(w, true);
      else
        ActivateItems(w);
      break;
    case 15:  // saving
      KillUndos(c, &w.view);
      RestoreItems(c);
      RestoreExperts(c);
      break;
    case 16:  // RESET in the run window
      ActivateOther(w, false);
      ResetRunResults(c, w.view, &w.closer);
      RestoreExperts(c);
      break;
    case 17: {  // an assessments sheet bound to an expert of the array
      // Only a record with an id gets a sheet ("Please specify Expert`s Id first").
      const int records = Count(c.Experts, MaxExpertSlots);
      if (records == 0) break;
      const int slot = 1 + arg % 6;
      TExpertRec* x = c.Experts[1 + (arg >> 3) % records].get();
      if (!w.sheets[slot] && !x->Id.empty())
        w.sheets[slot] = std::make_unique<TItemsSheetModel>(c, w.view, w.format, x);
      break;
    }
    case 18: {  // a robustness analysis on items marks an item without realisation
      ActivateOther(w, false);
      const int n = Count(c.Items, MaxItems);
      if (n == 0) break;
      const int i = 1 + arg % n;
      TItemRec* item = c.Items[i].get();
      c.Settings.RobustnessDone = true;
      if (!IsSeedItem(*item) && !item->Filtered && !item->Id.empty() && !c.RobustHiddenItems[i]) {
        item->Filtered = true;
        c.RobustHiddenItems[i] = item;
      }
      break;
    }
    case 19:  // the Edit menu opens and one of its commands runs
    {
      w.view.Flags.ItemsSheetActive = (arg & 8) == 0;
      w.view.Flags.ExpertsSheetActive = (arg & 8) != 0;
      Edit1Click(w.menu, c, w.view, {&items, &w.experts, expertCursor.Row});
      const auto cmd = static_cast<TEditCommand>((arg >> 4) % 7);
      if (w.view.Flags.ExpertsSheetActive)
        w.rows.EditCommand(cmd, w.experts, expertCursor);
      else
        w.rows.EditCommand(cmd, items, itemCursor);
      break;
    }
    case 20:  // the swallowed key after a confirmation, or the run window's Bayesian box
      if (arg & 4) {
        if (c.Settings.BayesianUpdates) {
          SwitchBayesianOff(c);
        } else if (c.ExpertCount > 0) {
          w.bayes.SwitchOn(c);
        }
        break;
      }
      w.view.ItemsSwallowNextKey = w.view.ExpertsSwallowNextKey = false;
      break;
    case 21:
      if (arg & 8) {
        w.rows.DropItemsUndo();
      } else {  // RUN after a robustness analysis
        ActivateOther(w, false);
        DropDecisionMakers(c, &w.view, &w.closer);
      }
      break;
  }
}

// ORVANE_FUZZ_TRACE set: every step and the arrays after it on stderr, for
// reading a failing input.
void Trace(const World& w, std::uint8_t op, std::uint8_t arg) {
  static const bool on = std::getenv("ORVANE_FUZZ_TRACE") != nullptr;
  if (!on) return;
  const TCase& c = *w.c;
  std::string line = "op " + std::to_string(op % 22) + " arg " + std::to_string(arg) + ": items";
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) line += " " + c.Items[i]->Id.str();
  line += " | experts";
  for (int e = 1; e <= MaxExpertSlots && c.Experts[e]; ++e) line += " " + c.Experts[e]->Id.str();
  line += " | E " + std::to_string(c.ExpertCount) + " view " + std::to_string(w.view.ExpertsView);
  if (c.Settings.BayesianUpdates) line += " bayes";
  line += " undo " + std::to_string(static_cast<int>(c.ItemsUndo.Kind)) + "/" +
          std::to_string(static_cast<int>(c.ExpertsUndo.Kind));
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 400) return 0;
  World w;
  Check(w);
  for (std::size_t k = 0; k + 1 < size; k += 2) {
    const Census before = Take(*w.c);
    w.bayes.Before(*w.c);
    Step(w, data[k], data[k + 1]);
    Trace(w, data[k], data[k + 1]);
    w.bayes.After(*w.c);
    Check(w);
    RequireNothingLost(before, Take(*w.c));
    (void)fuzz::Fingerprint(*w.c);
  }
  // The case goes with everything it keeps: the leak check sees a record
  // that nothing owns any more.
  return 0;
}
