// The logic of the "Distribution Parameters" dialog without the window: the
// working state (expert, item, assessment, working distribution and list, the
// saved copy, the accepted flag), the texts and colours the window shows, and
// its steps: creation, leaving an edit, "OK", "Cancel" and closing.
#pragma once

#include <array>
#include <string>

#include "case/Globals.h"
#include "case/NumFormat.h"
#include "distributions/ExcDistr.h"

namespace orvane {

inline constexpr const char* DistribDlgCaption = "Distribution Parameters";
inline constexpr const char* InvalidParameterText = "Invalid Parameter !  Make";
inline constexpr const char* InvalidInputText = "Invalid Input Parameters!";
inline constexpr const char* ResettingText = "          Resetting to defaults";
inline constexpr const char* InitialEditText = "0.0";

// One of the four parameter rows: a label and an edit.
struct TParamRow {
  bool Visible = false;
  std::string Label;
  std::string EditText = InitialEditText;  // the window writes typed text here
  bool Red = false;                        // coloured as the parameter at fault
};

struct TMessageLabel {
  bool Visible = false;
  std::string Text;
};

// The dialog's working state. There is one for the program: the items sheet
// fills CurrentItem and SavedCopy before it opens the window, and reads and
// clears Accepted when it is activated again.
class TDistribForm {
 public:
  // Set by the items sheet (right-click on an assessment).
  TItemRec* CurrentItem = nullptr;
  TDistribution SavedCopy;

  // Reached by the items sheet: true once "OK" succeeded.
  bool Accepted = false;

  // FormCreate: loads the assessment of CurrentItem by currentExpert, decides
  // between the family's defaults and a fit from the quantiles, and fills the
  // texts. With no expert or no such assessment nothing is loaded.
  void Create(TCase& c, TExpertRec* currentExpert, const TNumFormat& format);

  // Leaving edit i (1 to 4): reads its text into the working list; the last
  // parameter also checks the whole set. False when refused.
  bool ValidateParam(int i);

  // "OK": reads every edit in turn. True when the window is to close
  // (accepted); otherwise the two message labels show what to fix.
  bool OkButtonClick();
  // "Cancel" (or Esc): the window is to close.
  void CancelButtonClick() { closeRequested_ = true; }

  // FormClose: writes the parameters and the quantiles into the assessment
  // when accepted, otherwise puts the saved distribution back.
  void Close(TCase& c);

  // --- What the window shows ---------------------------------------------------
  const std::string& Caption() const { return caption_; }
  const std::string& Heading() const { return heading_; }  // EnterParamLabel
  const std::string& FamilyText() const { return familyName_; }
  TParamRow& Row(int i) { return rows_[i]; }  // 1..4
  const TParamRow& Row(int i) const { return rows_[i]; }
  const TMessageLabel& OutOfBoundsLabel() const { return outOfBounds_; }
  const TMessageLabel& ErrStringLabel() const { return errString_; }
  bool CloseRequested() const { return closeRequested_; }

  // --- The working state -----------------------------------------------------------
  TExpertRec* Expert() const { return expert_; }
  TAssessRec* Assessment() const { return assessment_; }
  const TDistribution& Working() const { return working_; }
  const TRealList& List() const { return w_; }

 private:
  void ResetWindow();
  void ResetToDefaults(int nq);
  void ShowResetting();
  void FillTexts(const TNumFormat& format);
  // The assessment is still in the case (the window is not modal: its row may
  // have gone since the dialog opened).
  bool AssessmentStillInCase(const TCase& c) const;

  TExpertRec* expert_ = nullptr;
  TAssessRec* assessment_ = nullptr;
  TDistribution working_;
  TRealList w_{};
  bool closeRequested_ = false;

  std::string caption_ = DistribDlgCaption;
  std::string heading_;
  std::string familyName_;
  std::array<TParamRow, MaxDistParams + 1> rows_{};  // [1..4]
  TMessageLabel outOfBounds_{false, InvalidParameterText};
  TMessageLabel errString_;
};

}  // namespace orvane
