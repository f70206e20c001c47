// The "Distribution Parameters" dialog over the core's dialog state: the
// family's parameters in up to four rows, checked on leaving an edit and on
// "OK", which writes the distribution's quantiles into the assessment;
// "Cancel", Esc or closing put the former distribution back.
#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "distributions/DistribForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane::gui {

class DistribDialog : public QDialog {
  Q_OBJECT

 public:
  // `form` has been prepared by the items sheet (current item, saved copy,
  // the chosen family stored in the assessment). `closed` runs after the
  // assessment took the result, so that the sheets show it.
  DistribDialog(TDistribForm& form, TCase& c, TExpertRec* currentExpert, const TNumFormat& format,
                std::function<void()> closed, QWidget* parent = nullptr);

  TDistribForm& Form() { return form_; }
  QLineEdit* ParamEdit(int i) const { return edits_[static_cast<std::size_t>(i)]; }
  QLabel* ParamLabel(int i) const { return labels_[static_cast<std::size_t>(i)]; }
  QLabel* HeadingLabel() const { return heading_; }
  QLabel* OutOfBoundsLabel() const { return outOfBounds_; }
  QLabel* ErrStringLabel() const { return errString_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 public Q_SLOTS:
  void reject() override;

 private:
  void Show();
  void Leave(int i);
  void OkClicked();
  // The assessment takes the result (or its former distribution back), once.
  void Finish();

  TDistribForm& form_;
  TCase& c_;
  std::function<void()> closed_;
  bool done_ = false;

  QLabel* heading_ = nullptr;
  std::array<QLabel*, MaxDistParams + 1> labels_{};
  std::array<QLineEdit*, MaxDistParams + 1> edits_{};
  QLabel* outOfBounds_ = nullptr;
  QLabel* errString_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace orvane::gui
