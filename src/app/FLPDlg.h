// The logic of the dialog that edits the program-wide number format
// (shell/NumFormat.h), without the window.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "case/Defs.h"
#include "case/NumFormat.h"

namespace orvane {

// The logic of the "Change Floating Point Data Format" window without the
// window: the two edit texts, the checked radio button and the buttons. Every
// change of the format calls the grid-invalidation callback, which makes the
// open sheets rebuild their layout and repaint.
class TFlpointDlg {
 public:
  static constexpr const char* Caption = "Change Floating Point Data Format";

  // Creation: remembers the format for "Cancel" and fills the controls.
  TFlpointDlg(TNumFormat& format, std::function<void()> invalidateGrids);

  void SetControls();
  void Activate() { SetControls(); }
  void Deactivate() { open_ = false; }

  // A radio button: 'f' "Fixed Point", 'e' "Scientific", 'g' "Mixed (compact)".
  void SelectLetter(char letter);

  // Typing into an edit (a key released) stores the text and applies it
  // without clamping.
  void TypeFieldWidth(std::string_view text);
  void TypeDecimals(std::string_view text);
  // A click on an up-down control moves its edit by step within the
  // control's range and applies it without clamping.
  void StepFieldWidth(int step);
  void StepDecimals(int step);

  void SetFWidth(bool clamp);
  void SetDPWidth(bool clamp);

  void Ok();
  void Cancel();
  void Reset();

  const std::string& FWEdit() const { return fwEdit_; }
  const std::string& DPEdit() const { return dpEdit_; }
  char CheckedLetter() const { return checked_; }
  bool IsOpen() const { return open_; }

 private:
  void InvalidateGrids();
  // Applies an edit's text to its field; true when the field changed.
  static bool ApplyEdit(std::string& edit, Int16& field, Int16 low, Int16 high, bool clamp);

  TNumFormat& format_;
  std::function<void()> invalidateGrids_;
  TNumFormat remembered_;
  std::string fwEdit_;
  std::string dpEdit_;
  char checked_ = DefaultLetter;
  bool open_ = true;
};

}  // namespace orvane
