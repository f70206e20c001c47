// A working copy of a case, for a command done off the user-interface thread,
// and the way back: the copy's state taken into the case so that every record
// present in both keeps its place in memory, since the windows point at them.
#pragma once

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "case/Globals.h"
#include "case/ViewState.h"

namespace orvane {

// Every field of `from` but the assessment list.
void CopyExpertFields(TExpertRec& to, const TExpertRec& from);

// The copy and which of its records stands for which record of the case.
struct TCaseCopy {
  std::unique_ptr<TCase> Copy;
  std::unordered_map<const TItemRec*, TItemRec*> Items;        // case record -> copy
  std::unordered_map<const TExpertRec*, TExpertRec*> Experts;  // case record -> copy
  // Copy's assessment -> the case's, sorted by the copy's address.
  std::vector<std::pair<const TAssessRec*, TAssessRec*>> Assessments;
  TAssessRec* OwnAssessment(const TAssessRec* copied) const;
};

// A deep copy: every item and expert record (also those set aside), every
// assessment, the maps, the snapshot and the settings. Pointers into the case
// (an assessment's item, the robustness list, the active map) point into the
// copy; a pointer to a record outside the case is kept as it is.
TCaseCopy CopyCase(const TCase& c);

// Where the records of a copy ended up after TakeBack: the case's own record
// when the copy's stood for one, else the copy's record itself, moved into the
// case. Records the copy no longer holds are not listed.
struct TTakenBack {
  std::unordered_map<const TExpertRec*, TExpertRec*> Experts;  // copy record -> case
  std::unordered_map<const TItemRec*, TItemRec*> Items;
  TExpertRec* Expert(const TExpertRec* copyRecord) const;
  TItemRec* Item(const TItemRec* copyRecord) const;
};

// The case becomes the copy: the slots and side arrays hold what the copy's
// hold; records of the case that the copy stands for (experts, items and the
// experts' assessments) keep their address and take the copy's fields;
// records new in the copy move over; records of the case the copy no longer
// has are freed. The copy is left empty.
TTakenBack TakeBack(TCase& c, TCaseCopy& copy);

// The view state as a run command leaves it: the result views, the layouts,
// the export flags and the current record (mapped back). The window flags
// stay, since only the windows change them.
void TakeBackView(TViewState& view, const TViewState& copy, const TTakenBack& map);

// The view state over the copy: the same, with the current record mapped.
TViewState CopyView(const TViewState& view, const TCaseCopy& copy);

}  // namespace orvane
