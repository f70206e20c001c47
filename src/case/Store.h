// The records of the case in their slots: creating records in free slots,
// lookups and the assessment map, inserting and removing with the shifting
// and gap closing that keep every slot array occupied from slot 1 on, the
// alignment of the assessment lists, and the decision-maker record.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "case/Globals.h"

namespace orvane {

// Slot arrays as the operations see them: index = slot number, slot 0 unused.
using TItemSlots = std::span<std::unique_ptr<TItemRec>>;
using TExpertSlots = std::span<std::unique_ptr<TExpertRec>>;

// --- Creating a record in a free slot ----------------------------------------
TItemRec* NewItemAt(TCase& c, std::string_view id, std::string_view fullName, int slot);
TExpertRec* NewExpertAt(TCase& c, std::string_view id, std::string_view fullName, int slot);
TAssessRec* NewAssessmentAt(TExpertRec& expert, int slot);

// --- Lookups and maps ------------------------------------------------------------
TAssessRec* FindAssessment(TExpertRec* expert, const TItemRec* item);
// How many items, and how many expert and decision-maker records, the case
// holds: its slot arrays are filled from slot 1 on without a gap.
int CountItemRecords(const TCase& c);
int CountExpertRecords(const TCase& c);
int SlotOfItem(const TCase& c, const TItemRec* item);
// The expert or decision-maker slot that holds `record`; 0 when it is not in
// the case.
int SlotOfExpert(const TCase& c, const TExpertRec* record);
void BuildAssessMap(TCase& c);
void BuildReducedMap(const TCase& c, int leftOut, TAssessMap& target);
// The record of expert or DM slot e for item position i, through ActiveMap.
inline TAssessRec* AssessmentOf(const TCase& c, int e, int i) {
  if (e < 1 || e > MaxExpertSlots || i < 1 || i > MaxItems || !c.Experts[e]) return nullptr;
  const int slot = (*c.ActiveMap)[i];
  if (slot < 1 || slot > MaxAssessments) return nullptr;
  return c.Experts[e]->Assess[slot].get();
}

// --- Inserting -------------------------------------------------------------------
void InsertAssessmentSlot(TCase& c, TExpertRec& expert, int at, int itemSlot, bool create);
int InsertItem(TCase& c, std::string_view id, std::string_view fullName, int at);
int InsertItems(TCase& c, int at, int from, int to, TItemSlots buffer);
int InsertExpert(TCase& c, std::string_view id, std::string_view fullName, int at);
int InsertExperts(TCase& c, int at, int from, int to, TExpertSlots buffer);

// --- Removing and closing gaps ---------------------------------------------------
void CompactAssessments(TExpertRec& expert, int from);
void CompactItems(TCase& c, int from);
void CompactExperts(TCase& c, int from);
void DeleteAssessmentsOf(TExpertRec& expert, int from, int to, TItemSlots items);
// Every expert and decision maker loses its assessment of the item in the
// slot; decision makers' lists close the slot where expert 1 keeps the item.
void DeleteAssessmentsOfItem(TCase& c, int itemSlot);
// The same for an item wherever it is kept: every expert and decision maker,
// every expert set aside by filtering and every record waiting in the
// experts undo record loses its assessment of the item.
void DeleteAssessmentsOfItemRecord(TCase& c, const TItemRec* item);
void DeleteAssessmentsOfItemRecords(TCase& c, std::span<const TItemRec* const> items);
void RemoveItems(TCase& c, bool keepAssessments, int from, int to, TItemSlots* target);
void RemoveExperts(TCase& c, int from, int to, TExpertSlots source, TExpertSlots* target);

// --- Aligning the assessment lists -----------------------------------------------
// Gives every expert (slots 1..ExpertCount, or every slot up to the first
// empty one among 1..1000 while uncounted) an assessment of each item that
// expert 1's list or Items holds, in expert 1's list order followed by the
// items expert 1 lacks, so that slot k of every list refers to the same item
// and the assessment map is right for all experts. Missing assessments are
// made empty; assessments of other items stay after the aligned ones. An
// expert whose first assessment has no item is left as it is. False when a
// record could not be allocated (the lists are then still consistent).
bool AlignAssessments(TCase& c);

// --- Decision maker --------------------------------------------------------------
bool CreateDecisionMaker(TCase& c, std::string_view name);

}  // namespace orvane
