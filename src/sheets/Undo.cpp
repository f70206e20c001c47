// The undo records of the row commands: what each command does to the slot
// arrays and the buffer, and how undoing and dropping it return or destroy
// the records. Records only ever move between the arrays and the buffers;
// they are freed when a create is undone or a deletion becomes final.
#include "sheets/Undo.h"

#include <algorithm>

#include "case/Utils.h"
#include "engine/RunCalc.h"

namespace orvane {
namespace {

template <class Record, int Slots>
int Waiting(const TUndoRecord<Record, Slots>& u) {
  int n = 0;
  for (int i = std::max<int>(u.First, 1); i <= u.First + u.Count - 1 && i <= Slots; ++i) {
    n += u.Buffer[i] != nullptr;
  }
  return n;
}

// Pastes a pending cut at `at`: the records go in one after the other, so a
// record of the cut that went meanwhile (an empty row dropped) leaves no gap,
// and the undo record becomes the paste's. `insert(to, from)` moves the
// buffer's record `from` into the array at `to`.
template <class Record, int Slots, class Insert>
int PasteWaiting(TUndoRecord<Record, Slots>& u, TUndoKind kind, int at, Insert insert) {
  std::array<Record*, Slots + 1> placed{};
  int n = 0;
  for (int i = u.First; i <= u.First + u.Count - 1; ++i) {
    if (!u.Buffer[i]) continue;
    placed[n] = u.Buffer[i].get();
    insert(at + n, i);
    ++n;
  }
  u.Kind = kind;
  u.CutFirst = u.First;
  u.First = static_cast<Int16>(at);
  u.Count = static_cast<Int16>(n);
  u.Placed = placed;
  return n;
}

template <class Record, int Slots>
void Clear(TUndoRecord<Record, Slots>& u) {
  u.Kind = TUndoKind::None;
  u.First = u.Count = u.CutFirst = 0;
  u.ExpertCountBefore = u.DmCounterBefore = 0;
  u.Placed.fill(nullptr);
}

// The record of a create: the one new record, at `at`.
template <class Record, int Slots>
int RecordCreate(TUndoRecord<Record, Slots>& u, int at, Record* created) {
  u.Kind = TUndoKind::Create;
  u.First = static_cast<Int16>(at);
  u.Count = 1;
  u.Placed[0] = created;
  return at;
}

// The record of a delete or cut, once the records from..to are in the buffer.
template <class Record, int Slots>
int RecordTaken(TUndoRecord<Record, Slots>& u, TUndoKind kind, int from, int to) {
  u.Kind = kind;
  u.First = static_cast<Int16>(from);
  u.Count = static_cast<Int16>(to - from + 1);
  return u.Count;
}

// Undoes a paste: the pasted records still in the array go back into the
// buffer where the cut left them, so the cut is pending again with what it
// had before. `slotOf(record)` is the array index of a pasted record, 0 when
// it is gone; `takeBack(slot, to)` moves the array's record at `slot` into
// buffer entry `to`.
template <class Record, int Slots, class SlotOf, class TakeBack>
void TakeBackPasted(TUndoRecord<Record, Slots>& u, SlotOf slotOf, TakeBack takeBack) {
  const int cutFirst = u.CutFirst;
  const int count = u.Count;
  const Int16 countBefore = u.ExpertCountBefore;
  const Int16 counterBefore = u.DmCounterBefore;
  for (int k = 0; k < count; ++k) {
    if (const int slot = slotOf(u.Placed[k])) takeBack(slot, cutFirst + k);
  }
  Clear(u);
  u.Kind = TUndoKind::Cut;
  u.First = static_cast<Int16>(cutFirst);
  u.Count = static_cast<Int16>(count);
  u.ExpertCountBefore = countBefore;
  u.DmCounterBefore = counterBefore;
}

// The experts a new row would join: the counted experts (or every record
// while none are counted) and those set aside by filtering.
int ExpertTotal(const TCase& c) {
  int n = c.ExpertCount > 0 ? c.ExpertCount : CountExpertRecords(c);
  for (const auto& x : c.ExpertsSetAside) n += x != nullptr;
  return n;
}

void ForgetCurrent(TViewState* view, const TExpertRec* record) {
  if (view && view->CurrentExpert == record) view->CurrentExpert = nullptr;
}

void ClearMarksAfterRobustness(TCase& c) {
  if (c.Settings.RobustnessDone) ClearRobustnessMarks(c);
}

// After a delete or cut the experts are uncounted again when no record
// follows them. Bayesian updates find every record's own quantiles whether the
// experts are counted or not.
void UncountWithoutDecisionMakers(TCase& c) {
  if (c.Experts[std::max<int>(c.ExpertCount, 0) + 1]) return;
  c.ExpertCount = 0;
  c.DmCounter = 0;
}

void ClearResultsForExperts(TCase& c, TViewState& view, TRowListener* listener) {
  if (c.ExpertCount <= 0) return;
  const bool dataLayout =
      view.ExpertsView == ExpertsDataView && view.LayoutExpertsView == ExpertsDataView;
  if (listener == nullptr || !listener->ResetRunWindow()) {
    ResetRunResults(c, view, listener ? listener->Results() : nullptr);
  }
  // The sheet stays in its data view: the reset is no change of view, which
  // would drop the undo record this command is about to write.
  if (dataLayout && view.ExpertsView == ExpertsDataView) view.LayoutExpertsView = ExpertsDataView;
}

}  // namespace

void ResetRunResults(TCase& c, TViewState& view, TResultsListener* listener) {
  DropDecisionMakers(c, &view, listener);
  if (c.Settings.BayesianUpdates) SwitchBayesianOff(c);
  ResetRunState(c);
}

// --- Items -------------------------------------------------------------------------

int RecordItemsUndo(TCase& c, TUndoKind kind, int index, int count) {
  TItemsUndo& u = c.ItemsUndo;
  switch (kind) {
    case TUndoKind::Create: {
      if (CountItemRecords(c) >= MaxItems) return 0;
      ClearMarksAfterRobustness(c);
      DropItemsUndo(c);
      const int at = std::clamp(index, 1, CountItemRecords(c) + 1);
      if (InsertItem(c, "", "", at) == 0) return 0;
      return RecordCreate(u, at, c.Items[at].get());
    }
    case TUndoKind::Paste: {
      if (u.Kind != TUndoKind::Cut) return 0;
      const int waiting = Waiting(u);
      if (waiting == 0 || CountItemRecords(c) + waiting > MaxItems) return 0;
      ClearMarksAfterRobustness(c);
      const int at = std::clamp(index, 1, CountItemRecords(c) + 1);
      return PasteWaiting(u, kind, at, [&](int to, int from) {
        InsertItems(c, to, from, from, TItemSlots(u.Buffer));
      });
    }
    case TUndoKind::Delete:
    case TUndoKind::Cut: {
      if (std::max(index, 1) > std::min(index + count - 1, CountItemRecords(c))) return 0;
      ClearMarksAfterRobustness(c);
      DropItemsUndo(c);
      const int from = std::max(index, 1);
      const int to = std::min(index + count - 1, CountItemRecords(c));
      if (from > to) return 0;
      TItemSlots target(u.Buffer);
      RemoveItems(c, true, from, to, &target);
      return RecordTaken(u, kind, from, to);
    }
    case TUndoKind::None:
      break;
  }
  return 0;
}

TUndone ApplyItemsUndo(TCase& c) {
  TItemsUndo& u = c.ItemsUndo;
  TUndone done{u.Kind, u.First, u.Count};
  switch (u.Kind) {
    case TUndoKind::None:
      return done;
    case TUndoKind::Create:
      for (int k = 0; k < u.Count; ++k) {
        if (const int slot = SlotOfItem(c, u.Placed[k])) RemoveItems(c, false, slot, slot, nullptr);
      }
      Clear(u);
      return done;
    case TUndoKind::Paste:
      TakeBackPasted(
          u, [&](const TItemRec* item) { return SlotOfItem(c, item); },
          [&](int slot, int to) {
            u.Buffer[to] = std::move(c.Items[slot]);
            CompactItems(c, slot);
          });
      return done;
    case TUndoKind::Delete:
    case TUndoKind::Cut: {
      if (CountItemRecords(c) + Waiting(u) > MaxItems) return TUndone{};
      // Each item back at its former index, or after the last item when the
      // array has become shorter since.
      for (int i = u.First; i <= u.First + u.Count - 1; ++i) {
        if (!u.Buffer[i]) continue;
        const int at = std::min(i, CountItemRecords(c) + 1);
        InsertItems(c, at, i, i, TItemSlots(u.Buffer));
      }
      Clear(u);
      return done;
    }
  }
  return done;
}

void DropItemsUndo(TCase& c) {
  TItemsUndo& u = c.ItemsUndo;
  // Only a delete or cut leaves items here; whatever a paste could not place
  // goes the same way, so that no buffer entry outlives the record.
  std::array<const TItemRec*, MaxItems + 1> gone{};
  int n = 0;
  for (const auto& item : u.Buffer) {
    if (item) gone[n++] = item.get();
  }
  if (n > 0) {
    DeleteAssessmentsOfItemRecords(c, std::span<const TItemRec* const>(gone.data(), n));
    for (auto& hidden : c.RobustHiddenItems) {
      if (std::find(gone.begin(), gone.begin() + n, hidden) != gone.begin() + n) hidden = nullptr;
    }
    for (auto& item : u.Buffer) item.reset();
  }
  Clear(u);
}

// --- Experts -----------------------------------------------------------------------

int RecordExpertsUndo(TCase& c, TViewState& view, TRowListener* listener, TUndoKind kind, int index,
                      int count, bool dataView) {
  TExpertsUndo& u = c.ExpertsUndo;
  switch (kind) {
    case TUndoKind::Create: {
      if (ExpertTotal(c) >= MaxExperts || CountExpertRecords(c) >= MaxExpertSlots) return 0;
      if (dataView) ClearResultsForExperts(c, view, listener);
      ClearMarksAfterRobustness(c);
      c.ExpertCount = 0;
      DropExpertsUndo(c, &view);
      const int at = std::clamp(index, 1, CountExpertRecords(c) + 1);
      if (InsertExpert(c, "", "", at) == 0) return 0;
      return RecordCreate(u, at, c.Experts[at].get());
    }
    case TUndoKind::Paste: {
      if (u.Kind != TUndoKind::Cut) return 0;
      const int waiting = Waiting(u);
      if (waiting == 0 || CountExpertRecords(c) + waiting > MaxExpertSlots) return 0;
      if (dataView && ExpertTotal(c) + waiting > MaxExperts) return 0;
      ClearMarksAfterRobustness(c);
      const int at = std::clamp(index, 1, CountExpertRecords(c) + 1);
      return PasteWaiting(u, kind, at, [&](int to, int from) {
        InsertExperts(c, to, from, from, TExpertSlots(u.Buffer));
      });
    }
    case TUndoKind::Delete:
    case TUndoKind::Cut: {
      if (std::max(index, 1) > std::min(index + count - 1, CountExpertRecords(c))) return 0;
      if (dataView) ClearResultsForExperts(c, view, listener);
      ClearMarksAfterRobustness(c);
      DropExpertsUndo(c, &view);
      const int from = std::max(index, 1);
      const int to = std::min(index + count - 1, CountExpertRecords(c));
      if (from > to) return 0;
      for (int e = from; e <= to; ++e) ForgetCurrent(&view, c.Experts[e].get());
      u.ExpertCountBefore = c.ExpertCount;
      u.DmCounterBefore = c.DmCounter;
      TExpertSlots target(u.Buffer);
      RemoveExperts(c, from, to, TExpertSlots(c.Experts), &target);
      RecordTaken(u, kind, from, to);
      UncountWithoutDecisionMakers(c);
      return u.Count;
    }
    case TUndoKind::None:
      break;
  }
  return 0;
}

TUndone ApplyExpertsUndo(TCase& c, TViewState* view) {
  TExpertsUndo& u = c.ExpertsUndo;
  TUndone done{u.Kind, u.First, u.Count};
  switch (u.Kind) {
    case TUndoKind::None:
      return done;
    case TUndoKind::Create:
      for (int k = 0; k < u.Count; ++k) {
        const int slot = SlotOfExpert(c, u.Placed[k]);
        if (slot == 0) continue;
        ForgetCurrent(view, u.Placed[k]);
        RemoveExperts(c, slot, slot, TExpertSlots(c.Experts), nullptr);
      }
      Clear(u);
      return done;
    case TUndoKind::Paste:
      // A pasted record among the counted experts is counted no more.
      TakeBackPasted(
          u, [&](const TExpertRec* record) { return SlotOfExpert(c, record); },
          [&](int slot, int to) {
            ForgetCurrent(view, c.Experts[slot].get());
            u.Buffer[to] = std::move(c.Experts[slot]);
            CompactExperts(c, slot);
            if (c.ExpertCount > 0 && c.ExpertCount >= slot) --c.ExpertCount;
          });
      return done;
    case TUndoKind::Delete:
    case TUndoKind::Cut: {
      if (CountExpertRecords(c) + Waiting(u) > MaxExpertSlots) return TUndone{};
      for (int i = u.First; i <= u.First + u.Count - 1; ++i) {
        if (!u.Buffer[i]) continue;
        const int at = std::min(i, CountExpertRecords(c) + 1);
        InsertExperts(c, at, i, i, TExpertSlots(u.Buffer));
      }
      c.ExpertCount = u.ExpertCountBefore;
      c.DmCounter = u.DmCounterBefore;
      Clear(u);
      return done;
    }
  }
  return done;
}

bool ExpertsUndoable(const TCase& c, Int16 expertsView) {
  const TExpertsUndo& u = c.ExpertsUndo;
  if (expertsView == ExpertsRobustnessView) return false;
  if (expertsView == ExpertsScoresView) return u.Waiting() && u.First >= c.ExpertCount - 1;
  return u.Kind != TUndoKind::None;
}

void DropExpertsUndo(TCase& c, TViewState* view) {
  TExpertsUndo& u = c.ExpertsUndo;
  const bool waiting = u.Waiting();
  for (auto& x : u.Buffer) {
    if (!x) continue;
    ForgetCurrent(view, x.get());
    x.reset();  // with all its assessments
  }
  Clear(u);
  if (waiting) UncountWithoutDecisionMakers(c);
}

void KillUndos(TCase& c, TViewState* view) {
  DropItemsUndo(c);
  DropExpertsUndo(c, view);
}

}  // namespace orvane
