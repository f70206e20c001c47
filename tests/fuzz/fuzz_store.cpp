// Random sequences of the case store operations the sheets, the readers and
// the run control perform: inserting and removing items and experts, cut and
// paste through a buffer, filter marks, setting aside and restoring, naming
// or dropping empty rows, the check, decision makers, and Bayesian updates
// switched on and off around all of them. After every step the slot arrays
// have no gaps, every assessment refers to a record of the case, expert lists
// are aligned, decision makers' lists follow expert 1's slots, and every
// number of an assessment names its own entry of the snapshot; switching the
// mode off gives every record its own answers back, and records made or
// moved meanwhile keep what they hold. Each input byte pair is one operation
// and its argument.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "FuzzSupport.h"
#include "case/Utils.h"

using namespace orvane;

namespace {

int CountItems(const TCase& c) {
  int n = 0;
  while (n < MaxItems && c.Items[n + 1]) ++n;
  return n;
}

int CountRecords(const TCase& c) {
  int n = 0;
  while (n < MaxExpertSlots && c.Experts[n + 1]) ++n;
  return n;
}

// The data view of the sheets: everything set aside is back.
void DataView(TCase& c) {
  RestoreItems(c);
  RestoreExperts(c);
  BuildAssessMap(c);
}

// What the experts sheet does before creating or deleting rows: the run
// window's reset drops the decision makers, and the experts count again.
void DropDecisionMakers(TCase& c) {
  if (c.ExpertCount > 0 && c.Experts[c.ExpertCount + 1]) {
    const Int16 count = c.ExpertCount;
    RemoveExperts(c, count + 1, MaxExpertSlots, TExpertSlots(c.Experts), nullptr);
    c.ExpertCount = count;
  }
  c.ExpertCount = 0;
  c.DmCounter = 0;
}

// Setting aside every counted expert leaves ExpertCount 0, which means
// "not counted yet", and the decision makers would then count as experts.
// The run control refuses a run without an unfiltered expert before it sets
// anything aside, so this target leaves that case out too.
bool WouldSetAsideEveryExpert(const TCase& c) {
  if (!c.ExpertFilterOn || c.ExpertCount <= 0) return false;
  for (int e = 1; e <= c.ExpertCount && c.Experts[e]; ++e) {
    if (!c.Experts[e]->Filtered) return false;
  }
  return true;
}

void SetAside(TCase& c) {
  SetAsideFilteredItems(c);
  if (!WouldSetAsideEveryExpert(c)) SetAsideFilteredExperts(c);
  BuildAssessMap(c);
}

struct Buffers {
  std::array<std::unique_ptr<TItemRec>, MaxItems + 1> items;
};

using TValues = std::vector<float>;

// The quantiles of every assessment the case holds, in the slots or set aside.
std::unordered_map<const TAssessRec*, TValues> HeldValues(const TCase& c) {
  std::unordered_map<const TAssessRec*, TValues> out;
  const int nq = std::clamp<int>(c.Quantiles.Count, 0, MaxQuantiles);
  const auto add = [&](const TExpertRec& x) {
    for (const auto& a : x.Assess)
      if (a) out[a.get()] = TValues(a->Values.begin() + 1, a->Values.begin() + 1 + nq);
  };
  for (const auto& x : c.Experts)
    if (x) add(*x);
  for (const auto& x : c.ExpertsSetAside)
    if (x) add(*x);
  return out;
}

// Bayesian updates at the level of the store: the snapshot, and in place of
// the update a shift of every value it took, so that a value in the wrong
// record shows.
struct BayesMode {
  bool on = false;
  std::unordered_map<const TAssessRec*, TValues> own;  // the answers of the numbered records

  static float Updated(float v) { return v + 1000.0f; }

  void SwitchOn(TCase& c) {
    if (!TakeSnapshot(c)) return;
    on = true;
    own.clear();
    for (const auto& [a, values] : HeldValues(c)) {
      if (a->OwnValues == 0) continue;
      own[a] = values;
      auto* rewritten = const_cast<TAssessRec*>(a);
      for (std::size_t k = 0; k < values.size(); ++k) rewritten->Values[k + 1] = Updated(values[k]);
    }
  }

  // A record that holds the update of answers taken at its address gets them
  // back; any other (made meanwhile, perhaps at a freed record's address)
  // keeps what it holds.
  void SwitchOff(TCase& c) {
    if (!on) return;
    const auto held = HeldValues(c);
    RestoreSnapshot(c);
    on = false;
    for (const auto& [a, now] : HeldValues(c)) {
      const TValues& before = held.at(a);
      TValues expected = before;
      const auto it = own.find(a);
      if (it != own.end()) {
        TValues updated = it->second;
        for (float& v : updated) v = Updated(v);
        if (updated.size() <= before.size() &&
            std::equal(updated.begin(), updated.end(), before.begin()))
          std::copy(it->second.begin(), it->second.end(), expected.begin());
      }
      fuzz::Require(now == expected, "switching the mode off gives every record its own answers");
      fuzz::Require(a->OwnValues == 0, "no number is left after the mode");
    }
    fuzz::Require(c.ValueSnapshot.empty(), "the snapshot is released");
  }
};

// Every number names an entry of the snapshot, and no two records share one.
void CheckNumbers(const TCase& c) {
  std::unordered_set<Int32> seen;
  for (const auto& [a, values] : HeldValues(c)) {
    if (a->OwnValues == 0) continue;
    fuzz::Require(c.ValueSnapshot.Entry(a->OwnValues) != nullptr, "a number names an entry");
    fuzz::Require(seen.insert(a->OwnValues).second, "an entry belongs to one record");
  }
}

// Items a paste could not place stay in the buffer; they go back at the end
// so that no record the experts refer to is lost.
void RestoreItemsBuffer(TCase& c, Buffers& buf) {
  for (int i = 1; i <= MaxItems; ++i) {
    if (buf.items[i]) InsertItems(c, CountItems(c) + 1, i, i, TItemSlots(buf.items));
  }
}

void Step(TCase& c, Buffers& buf, BayesMode& mode, std::uint8_t op, std::uint8_t arg) {
  const int items = CountItems(c);
  const int records = CountRecords(c);
  const int at = 1 + arg % (items + 1);
  switch (op % 14) {
    case 0:  // create an item row
      DataView(c);
      InsertItem(c, (arg & 1) ? "" : "I", "", at);
      break;
    case 1:  // create an expert row
      DataView(c);
      DropDecisionMakers(c);
      InsertExpert(c, (arg & 1) ? "" : "E", "", 1 + arg % (CountRecords(c) + 1));
      break;
    case 2:  // delete item rows
      DataView(c);
      if (items > 0) RemoveItems(c, false, at, std::min(items, at + (arg >> 6)), nullptr);
      break;
    case 3:  // delete expert rows
      DataView(c);
      DropDecisionMakers(c);
      if (CountRecords(c) > 0) {
        const int from = 1 + arg % CountRecords(c);
        RemoveExperts(c, from, from + (arg >> 6), TExpertSlots(c.Experts), nullptr);
      }
      break;
    case 4: {  // cut item rows and paste them back somewhere
      DataView(c);
      if (items == 0) break;
      const int to = std::min(items, at + (arg >> 6));
      TItemSlots target(buf.items);
      RemoveItems(c, true, at, to, &target);
      InsertItems(c, 1 + (arg >> 3) % (CountItems(c) + 1), at, to, target);
      RestoreItemsBuffer(c, buf);
      break;
    }
    case 5:
      if (items > 0) c.Items[at > items ? items : at]->Filtered ^= true;
      break;
    case 6:
      if (records > 0) c.Experts[1 + arg % records]->Filtered ^= true;
      break;
    case 7:
      SetAside(c);
      break;
    case 8:
      DataView(c);
      break;
    case 9:
      DataView(c);
      NameOrDropEmptyItems(c);
      NameOrDropEmptyExperts(c);
      break;
    case 10:
      c.ItemFilterOn = arg & 1;
      c.ExpertFilterOn = arg & 2;
      break;
    case 11:  // a RUN's record keeping: set aside, check, new decision maker
      SetAside(c);
      if (CheckAll(c) > 0 || c.ExpertCount > 0) {
        BuildAssessMap(c);
        if (c.DmCounter < MaxDmCounter) CreateDecisionMaker(c, (arg & 1) ? "" : "DM");
      }
      break;
    case 12:  // the run window's box, while the results view keeps records aside or not
      if (arg & 1) SetAside(c);
      if (mode.on)
        mode.SwitchOff(c);
      else
        mode.SwitchOn(c);
      break;
    case 13:
      CheckAll(c);
      BuildAssessMap(c);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 400) return 0;
  auto c = fuzz::ExampleCase();
  Buffers buf;
  BayesMode mode;
  for (std::size_t k = 0; k + 1 < size; k += 2) {
    Step(*c, buf, mode, data[k], data[k + 1]);
    fuzz::CheckInvariants(*c, true);
    CheckNumbers(*c);
    DataView(*c);
    fuzz::CheckInvariants(*c, true);
    // Every record an assessment refers to is alive: reading its id is
    // where AddressSanitizer would see a freed item.
    (void)fuzz::Fingerprint(*c);
  }
  mode.SwitchOff(*c);
  return 0;
}
