// The undo record of the sheets' row commands, one per sheet kind: what the
// last create, paste, delete or cut did and the records it took out, which
// wait in the buffer, each in the slot it came from, until the record is
// dropped. The records live in the case because the experts' assessments
// still refer to waiting items, and the store operations keep every record
// that refers to an item in step, wherever it is kept.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "case/Defs.h"

namespace orvane {

enum class TUndoKind : std::uint8_t { None = 0, Create = 1, Paste = 2, Delete = 3, Cut = 4 };

template <class Record, int Slots>
struct TUndoRecord {
  TUndoKind Kind = TUndoKind::None;
  Int16 First = 0;  // the array index of the first record concerned
  Int16 Count = 0;  // how many records
  // Paste: where the cut took the records from; undoing the paste puts them
  // back into the buffer there, so the cut is pending again.
  Int16 CutFirst = 0;
  // Experts, delete or cut: ExpertCount and DmCounter before the command,
  // which undoing it brings back (decision makers put back are not experts).
  Int16 ExpertCountBefore = 0;
  Int16 DmCounterBefore = 0;
  // Delete or cut: the records taken out, each at its former index.
  std::array<std::unique_ptr<Record>, Slots + 1> Buffer;
  // Create or paste: the records placed, in order (not owned); undoing the
  // command takes out exactly these, wherever they are by then. An entry is
  // cleared when its record is freed by another command.
  std::array<Record*, Slots + 1> Placed{};

  bool Waiting() const { return Kind == TUndoKind::Delete || Kind == TUndoKind::Cut; }

  // The record was freed elsewhere: the undo no longer refers to it.
  void ForgetPlaced(const Record* record) {
    if (record == nullptr) return;
    for (auto& p : Placed) {
      if (p == record) p = nullptr;
    }
  }
};

}  // namespace orvane
