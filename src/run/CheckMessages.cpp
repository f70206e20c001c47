/*
 * Turns the codes of the assessment check into texts for the user. The expert and item named in
 * them are looked up through CheckedExpert and CheckedSlot, so a text has to be made before
 * another check moves that position. A position that leads nowhere gives an empty name rather than
 * a failure.
 */
#include "run/CheckMessages.h"

namespace orvane {

namespace {

const TExpertRec* CheckedExpertOf(const TCase& c) {
  // Slots count from 1, so the 0 that Calculate sets before its check gives null here and an empty
  // id in the message.
  if (c.CheckedExpert < 1 || c.CheckedExpert > MaxExpertSlots) return nullptr;
  return c.Experts[c.CheckedExpert].get();
}

std::string CheckedExpertId(const TCase& c) {
  const TExpertRec* e = CheckedExpertOf(c);
  return e != nullptr ? e->Id.str() : std::string();
}

std::string CheckedItemId(const TCase& c) {
  const TExpertRec* e = CheckedExpertOf(c);
  if (e == nullptr || c.CheckedSlot < 1 || c.CheckedSlot > MaxAssessments) return {};
  const TAssessRec* a = e->Assess[c.CheckedSlot].get();
  // An assessment may be absent or have no item attached; either way the message is still made,
  // with an empty item id.
  if (a == nullptr || a->Item == nullptr) return {};
  return a->Item->Id.str();
}

}  // namespace

std::string CalculateCheckMessage(const TCase& c, int code) {
  switch (code) {
    case 0:
      return "Empty ExpertsData list or no active experts found";
    case -1:
      return "Some Expert IDs are not defined";
    case -2:
      return "Some Item IDs are not defined for the expert `" + CheckedExpertId(c) + "`";
    case -3:
      return "No items defined for the expert " + CheckedExpertId(c);
    case -4:
      return "Non-increasing or empty quantiles found, expert `" + CheckedExpertId(c) +
             "`, item `" + CheckedItemId(c) + "`";
    case -8:
      return "Negative or zero quantiles are illegal for the LOG scale, expert `" +
             CheckedExpertId(c) + "`, item `" + CheckedItemId(c) + "`";
    default:
      // Codes that let a run start end here too, so an empty text does not tell a passing code
      // from an unknown one.
      return {};
  }
}

std::string CalculateCheckWarning(const TCase& c, int code) {
  if (code != -5) return {};
  return "Warning: " + std::to_string(c.Settings.SeedItemCount) + " seed item(s) and " +
         std::to_string(c.Settings.SeedAssessCount) +
         " seed assessment(s): calibration needs at least two seed items and more than one "
         "seed assessment";
}

}  // namespace orvane
