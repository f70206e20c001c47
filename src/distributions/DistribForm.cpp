/*
 * Runs the parameters dialog from loading an assessment to writing it back. Create copies the
 * assessment into a working distribution and list, chooses between stored, fitted and default
 * parameters, and fills the row texts. ValidateParam moves typed texts into the list,
 * OkButtonClick does so for all rows, and Close turns the list into parameters and new quantiles.
 * Until Close the case's assessment is not written here, so CurrentItem and SavedCopy have to be
 * set before Create.
 */
#include "distributions/DistribForm.h"

#include "case/Utils.h"
#include "distributions/ParamText.h"

namespace orvane {

namespace {

constexpr std::size_t ExpertPartLen = 11;
constexpr std::size_t TitleLen = 25;

// Compares addresses without reading through the pointer, so the question can also be asked about
// an assessment that is already gone.
bool HasAssessment(const TExpertRec& expert, const TAssessRec* a) {
  for (int i = 1; i <= MaxAssessments; ++i) {
    if (expert.Assess[i].get() == a) return true;
  }
  return false;
}

// "Expert / Item", the expert part cut to 11 characters, the whole to 25.
std::string TitleText(const TExpertRec& expert, const TItemRec& item) {
  // The cut at 11 falls on the id and separator together: "E1" keeps its " / ", while an id of 11
  // or more characters runs straight into the item's id.
  std::string title = expert.Id.str() + " / ";
  title = title.substr(0, ExpertPartLen) + item.Id.str();
  return title.substr(0, TitleLen);
}

bool AnyValueMissing(const TAssessRec& a, int nq) {
  for (int k = 1; k <= nq; ++k) {
    if (!IsNotMarker(a.Values[k])) return true;
  }
  return false;
}

}  // namespace

// CurrentItem, SavedCopy and Accepted are left alone: the first two were filled for the dialog
// that is just opening.
void TDistribForm::ResetWindow() {
  caption_ = DistribDlgCaption;
  heading_.clear();
  familyName_.clear();
  for (auto& row : rows_) row = TParamRow{};
  outOfBounds_ = {false, InvalidParameterText};
  errString_ = {};
  closeRequested_ = false;
  expert_ = nullptr;
  assessment_ = nullptr;
  working_ = TDistribution{};
  w_.fill(0);
}

void TDistribForm::ResetToDefaults(int nq) {
  SetDefaultParameters(working_.Kind, working_);
  w_ = ParamsToList(working_, nq);
}

void TDistribForm::ShowResetting() {
  outOfBounds_ = {true, InvalidInputText};
  errString_ = {true, ResettingText};
}

void TDistribForm::Create(TCase& c, TExpertRec* currentExpert, const TNumFormat& format) {
  ResetWindow();
  Accepted = false;
  const int e = SlotOfExpert(c, currentExpert);
  if (currentExpert == nullptr || e == 0) return;
  TAssessRec* a = FindAssessment(currentExpert, CurrentItem);
  if (a == nullptr) return;
  expert_ = currentExpert;
  assessment_ = a;
  const std::string title = TitleText(*currentExpert, *CurrentItem);

  const int nq = c.Quantiles.Count;
  working_ = a->Distrib;
  // The list starts out with quantiles, which the fit below takes as its input. It holds
  // parameters only after a reset to defaults or once the edits have been read, which OK does for
  // each row of the family.
  for (int k = 1; k <= nq; ++k) w_[k] = a->Values[k];

  // Missing quantiles reset quietly; a complete assessment of an expert whose
  // check fails (an error or nothing valid) resets with a notice.
  bool reset = AnyValueMissing(*a, nq);
  if (!reset && CheckExpert(c, e) < 1) {
    reset = true;
    ShowResetting();
  }
  if (reset) {
    ResetToDefaults(nq);
  } else if (working_.Kind <= DistLogNormal && !FitFromQuantiles(working_, w_, c.Quantiles)) {
    // The quantiles allow no fit (a logarithm of a value <= 0, equal levels):
    // show the family's defaults instead of whatever the slots held.
    ResetToDefaults(nq);
    ShowResetting();
  }
  FillTexts(format);
  caption_ = title;
}

void TDistribForm::FillTexts(const TNumFormat& format) {
  const int kind = working_.Kind;
  familyName_ = std::string(FamilyName(kind));
  heading_ = "Enter " + familyName_ + " parameters: ";
  for (int i = 1; i <= MaxDistParams; ++i) {
    TParamRow& row = rows_[i];
    row.Label = std::string(ParamLabel(kind, i));
    // An empty label marks a position the family does not use; its row is hidden and its slot is
    // not looked up.
    row.Visible = !row.Label.empty();
    row.EditText =
        row.Visible ? FormatNumber(working_.Param[ParamSlot(kind, i)], format) : InitialEditText;
  }
}

bool TDistribForm::ValidateParam(int i) {
  outOfBounds_.Visible = false;
  errString_.Visible = false;
  const int count = ParamCount(working_.Kind);
  // Rows beyond the family's count pass, which lets OK run over all four rows whatever the family.
  if (i < 1 || i > count) return true;
  rows_[i].Red = false;
  const float remembered = static_cast<float>(w_[i]);
  const auto value = ReadParamText(rows_[i].EditText);
  int fault = i;
  if (value) {
    w_[i] = *value;
    if (i < count) return true;
    // The row at fault may be an earlier one: for Log Normal with median -1 and error factor 3,
    // leaving edit 2 reports parameter 1, so row 1 turns red while entry 2 gets its former value
    // back.
    fault = CheckParameters(working_.Kind, w_);
    if (fault == 0) return true;
  }
  w_[i] = remembered;
  rows_[fault].Red = true;
  return false;
}

bool TDistribForm::OkButtonClick() {
  for (int i = 1; i <= MaxDistParams; ++i) {
    if (!ValidateParam(i)) {
      outOfBounds_ = {true, InvalidParameterText};
      errString_ = {true, std::string(ParamMessage(working_.Kind))};
      return false;
    }
  }
  Accepted = true;
  closeRequested_ = true;
  return true;
}

bool TDistribForm::AssessmentStillInCase(const TCase& c) const {
  const int e = SlotOfExpert(c, expert_);
  return e != 0 && HasAssessment(*c.Experts[e], assessment_);
}

void TDistribForm::Close(TCase& c) {
  closeRequested_ = true;
  if (assessment_ == nullptr || !AssessmentStillInCase(c)) return;
  if (!Accepted) {
    // The family may already have been changed in the assessment by the menu choice before the
    // dialog opened, so closing without OK has to undo that as well.
    assessment_->Distrib = SavedCopy;
    return;
  }
  ListToParams(w_, working_);
  // The list changes its meaning here, from parameters to quantiles, so the parameters must have
  // been stored in the line before.
  w_ = DistQuantiles(working_, c.Quantiles);
  assessment_->Distrib = working_;
  bool changed = false;
  for (int k = 1; k <= c.Quantiles.Count; ++k) {
    // Rounded to single precision before the comparison, so that digits beyond it do not count as
    // an edit.
    const float value = static_cast<float>(w_[k]);
    changed = changed || value != assessment_->Values[k];
    assessment_->Values[k] = value;
  }
  // New quantiles are an edit of the case like typed ones: saving must ask.
  if (changed) c.FileData.Files[FileAssessments].Modified = true;
}

}  // namespace orvane
