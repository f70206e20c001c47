// A copy of a whole case, taken before a command that may be cancelled and put
// back when it is: afterwards the case equals the copy field by field, every
// record in the slot it held. Records that still exist keep their identity,
// so pointers the windows hold to them stay valid; records the command freed
// come back as new records, and records it made are freed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "case/Globals.h"

namespace orvane {

class TCaseBackup {
 public:
  explicit TCaseBackup(const TCase& c);

  // Puts the case back as it was when the backup was taken. A backup is put
  // back at most once.
  void Restore(TCase& c);

  // The record that stands after Restore for an expert or decision-maker
  // record of the backed-up case (itself when it still existed, else the
  // record made again); nullptr for a record the backup does not know.
  TExpertRec* Restored(const TExpertRec* old) const;

 private:
  enum class TPlace : std::uint8_t { Items, ItemsSetAside, Experts, ExpertsSetAside };
  struct TSavedItem {
    TPlace Place;
    int Slot;
    const TItemRec* Record;
    TItemRec Value;
  };
  struct TSavedAssessment {
    int Slot;
    const TAssessRec* Record;
    TAssessRec Value;
  };
  struct TSavedExpert {
    TPlace Place;
    int Slot;
    const TExpertRec* Record;
    TExpertFields Value;
    std::size_t FirstAssessment, EndAssessment;  // into assessments_
  };

  template <typename Record>
  using TPool = std::unordered_map<const Record*, std::unique_ptr<Record>>;
  using TItemsNow = std::unordered_map<const TItemRec*, TItemRec*>;
  // The steps of Restore: the saved item records back in their slots (and the
  // record that stands for each old one), the experts' with their
  // assessments, and the fields of the case that are not records.
  TItemsNow RestoreItems(TCase& c, TPool<TItemRec>& pool) const;
  void RestoreExperts(TCase& c, TPool<TExpertRec>& experts, TPool<TAssessRec>& assessments,
                      const TItemsNow& itemNow);
  void RestoreFields(TCase& c, const TItemsNow& itemNow) const;

  // Every field of the case that is not a record.
  FILEDATA fileData_;
  std::string headerLine_;
  TQuantileSet quantiles_;
  Int16 expertCount_ = 0;
  Int16 dmCounter_ = 0;
  bool itemFilterOn_ = true;
  bool expertFilterOn_ = true;
  TAssessMap assessMap_{};
  bool activeIsOwnMap_ = true;
  const TAssessMap* activeMap_ = nullptr;
  TValueSnapshot valueSnapshot_;
  TRunSettings settings_;
  std::array<TItemRec*, MaxItems + 1> robustHiddenItems_{};
  Int16 checkedExpert_ = 0;
  Int16 checkedSlot_ = 0;

  std::vector<TSavedItem> items_;
  std::vector<TSavedExpert> experts_;
  std::vector<TSavedAssessment> assessments_;
  // After Restore: old expert record -> the record standing for it.
  std::vector<std::pair<const TExpertRec*, TExpertRec*>> restoredExperts_;
  bool restored_ = false;
};

}  // namespace orvane
