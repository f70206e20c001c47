// Generic moves on 1-based slot arrays of owned records: finding a free slot,
// shifting a range up by one and closing gaps. The store operations build on
// these so that items, experts and assessment lists behave alike.
#pragma once

#include <memory>
#include <span>

namespace orvane::slot_ops {

// The first empty slot in at..last, or 0 when all are occupied.
template <typename T>
int FirstEmpty(std::span<std::unique_ptr<T>> slots, int at, int last) {
  for (int j = at; j <= last && j < static_cast<int>(slots.size()); ++j) {
    if (!slots[j]) return j;
  }
  return 0;
}

// For k = j down to at+1: slot k := slot k-1, leaving slot `at` empty.
template <typename T>
void ShiftUp(std::span<std::unique_ptr<T>> slots, int at, int j) {
  for (int k = j; k > at; --k) slots[k] = std::move(slots[k - 1]);
}

// Moves the occupied slots of from..last down in order so that they fill the
// gaps; every slot after the last moved one ends up empty. Frees nothing.
template <typename T>
void Compact(std::span<std::unique_ptr<T>> slots, int from, int last) {
  if (from < 1) from = 1;
  int write = from;
  for (int read = from; read <= last && read < static_cast<int>(slots.size()); ++read) {
    if (!slots[read]) continue;
    if (read != write) slots[write] = std::move(slots[read]);
    ++write;
  }
}

}  // namespace orvane::slot_ops
