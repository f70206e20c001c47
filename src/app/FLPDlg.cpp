/*
 * Edits a number format shared by reference, so each accepted change takes effect at once and the
 * grids are told to rebuild. Typing and stepping update an edit text, then pass it through
 * ApplyEdit, which alone writes the width and decimals. The copy taken at construction lets Cancel
 * undo everything, a Reset included.
 */
#include "app/FLPDlg.h"

#include <algorithm>
#include <utility>

#include "app/IntegerText.h"

namespace orvane {

TFlpointDlg::TFlpointDlg(TNumFormat& format, std::function<void()> invalidateGrids)
    : format_(format), invalidateGrids_(std::move(invalidateGrids)), remembered_(format) {
  SetControls();
}

void TFlpointDlg::SetControls() {
  checked_ = format_.Letter;
  fwEdit_ = std::to_string(format_.FieldWidth);
  dpEdit_ = std::to_string(format_.Decimals);
}

void TFlpointDlg::InvalidateGrids() {
  if (invalidateGrids_) invalidateGrids_();
}

void TFlpointDlg::SelectLetter(char letter) {
  checked_ = letter;
  // Choosing the letter already in force must not cost a grid rebuild.
  if (format_.Letter == letter) return;
  format_.Letter = letter;
  InvalidateGrids();
}

void TFlpointDlg::TypeFieldWidth(std::string_view text) {
  fwEdit_ = text;
  SetFWidth(false);
}

void TFlpointDlg::TypeDecimals(std::string_view text) {
  dpEdit_ = text;
  SetDPWidth(false);
}

namespace {
// The up-down control starts from the edit's value (the field's when the edit
// holds no integer) and stays within its range.
void StepEdit(std::string& edit, Int16 field, Int16 low, Int16 high, int step) {
  int value = field;
  ReadInteger(edit, value);
  value = std::clamp(value + step, static_cast<int>(low), static_cast<int>(high));
  edit = std::to_string(value);
}
}  // namespace

void TFlpointDlg::StepFieldWidth(int step) {
  StepEdit(fwEdit_, format_.FieldWidth, MinFieldWidth, MaxFieldWidth, step);
  SetFWidth(false);
}

void TFlpointDlg::StepDecimals(int step) {
  StepEdit(dpEdit_, format_.Decimals, MinDecimals, MaxDecimals, step);
  SetDPWidth(false);
}

// Unreadable text, empty included, is replaced by the field's current value. An out-of-range
// number without clamp stays in the edit while the field keeps its old value, so a half-typed
// number is not overwritten.
bool TFlpointDlg::ApplyEdit(std::string& edit, Int16& field, Int16 low, Int16 high, bool clamp) {
  int value = 0;
  if (!ReadInteger(edit, value)) {
    edit = std::to_string(field);
    return false;
  }
  if (clamp && (value < low || value > high)) {
    value = std::clamp(value, static_cast<int>(low), static_cast<int>(high));
    edit = std::to_string(value);
  }
  // The range test still matters here, since unclamped values reach this point.
  if (value != field && value >= low && value <= high) {
    field = static_cast<Int16>(value);
    return true;
  }
  return false;
}

void TFlpointDlg::SetFWidth(bool clamp) {
  if (ApplyEdit(fwEdit_, format_.FieldWidth, MinFieldWidth, MaxFieldWidth, clamp))
    InvalidateGrids();
}

void TFlpointDlg::SetDPWidth(bool clamp) {
  if (ApplyEdit(dpEdit_, format_.Decimals, MinDecimals, MaxDecimals, clamp)) InvalidateGrids();
}

void TFlpointDlg::Ok() {
  // Clamping on Ok makes the edits and the format agree before the dialog closes.
  SetFWidth(true);
  SetDPWidth(true);
  open_ = false;
}

void TFlpointDlg::Cancel() {
  // Grids are rebuilt only if something really differs from the remembered format.
  if (!(format_ == remembered_)) {
    format_ = remembered_;
    InvalidateGrids();
  }
  open_ = false;
}

void TFlpointDlg::Reset() {
  // remembered_ is left alone, so Cancel can still bring back the earlier format.
  format_ = TNumFormat{};
  SetControls();
  InvalidateGrids();
}

}  // namespace orvane
