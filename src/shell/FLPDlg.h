// The program-wide number format: how every real shown in the sheets, reports
// and exports becomes text (FormatNumber), how a text is fitted to a column of
// the text report (FitToWidth), and the logic of the dialog that edits it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "case/Defs.h"

namespace orvane {

inline constexpr Int16 MinFieldWidth = 5;
inline constexpr Int16 MaxFieldWidth = 20;
inline constexpr Int16 MinDecimals = 2;
inline constexpr Int16 MaxDecimals = 8;

inline constexpr Int16 DefaultFieldWidth = 10;
inline constexpr Int16 DefaultDecimals = 4;
inline constexpr char DefaultLetter = 'g';

// One value for the whole program; callers hold it and pass it by reference.
// Letter: 'f' fixed point, 'e' scientific, 'g' mixed (compact).
struct TNumFormat {
  Int16 FieldWidth = DefaultFieldWidth;
  Int16 Decimals = DefaultDecimals;
  char Letter = DefaultLetter;

  friend bool operator==(const TNumFormat&, const TNumFormat&) = default;
};

// The number as text in the format, right-aligned in FieldWidth characters and
// never cut. The decimal separator is always ".", as in the case files. The
// float form is for record values, the double form for distribution
// parameters; both widen to long double first and give identical texts.
std::string FormatNumber(float x, const TNumFormat& format);
std::string FormatNumber(double x, const TNumFormat& format);

// The text fitted to exactly n characters: padded with blanks on the right, or,
// when too long, stripped of its leading blanks and then cut or padded.
std::string FitToWidth(std::string_view text, int n);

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
