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

#include "FuzzSupport.h"
#include "case/Utils.h"
#include "engine/RunCalc.h"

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

// Items a paste could not place stay in the buffer; they go back at the end
// so that no record the experts refer to is lost.
void RestoreItemsBuffer(TCase& c, Buffers& buf) {
  for (int i = 1; i <= MaxItems; ++i) {
    if (buf.items[i]) InsertItems(c, CountItems(c) + 1, i, i, TItemSlots(buf.items));
  }
}

void Step(TCase& c, Buffers& buf, fuzz::BayesWatch& bayes, std::uint8_t op, std::uint8_t arg) {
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
      if (c.Settings.BayesianUpdates)
        SwitchBayesianOff(c);
      else
        bayes.SwitchOn(c);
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
  fuzz::BayesWatch bayes;
  for (std::size_t k = 0; k + 1 < size; k += 2) {
    bayes.Before(*c);
    Step(*c, buf, bayes, data[k], data[k + 1]);
    bayes.After(*c);
    fuzz::CheckInvariants(*c, true);
    DataView(*c);
    fuzz::CheckInvariants(*c, true);
    // Every record an assessment refers to is alive: reading its id is
    // where AddressSanitizer would see a freed item.
    (void)fuzz::Fingerprint(*c);
  }
  bayes.Before(*c);
  SwitchBayesianOff(*c);
  bayes.After(*c);
  return 0;
}
