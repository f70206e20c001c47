// The "Change Floating Point Data Format" window over the dialog's logic in
// app/FLPDlg: the format's radio buttons, the field width and decimals with
// their up-down controls, "Cancel", "Reset" and "OK". Non-modal and made for
// one showing; it closes when another window becomes active, keeping the
// format as it stands.
#pragma once

#include <QDialog>
#include <functional>

#include "app/FLPDlg.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace orvane::gui {

class NumberFormatDialog : public QDialog {
  Q_OBJECT

 public:
  NumberFormatDialog(TNumFormat& format, std::function<void()> invalidateGrids,
                     QWidget* parent = nullptr);

  QLineEdit* FWEdit() const { return fwEdit_; }
  QLineEdit* DPEdit() const { return dpEdit_; }
  QToolButton* FWUp() const { return fwUp_; }
  QToolButton* FWDown() const { return fwDown_; }
  QToolButton* DPUp() const { return dpUp_; }
  QToolButton* DPDown() const { return dpDown_; }
  QRadioButton* FixedButton() const { return fixed_; }
  QRadioButton* ScientificButton() const { return scientific_; }
  QRadioButton* MixedButton() const { return mixed_; }
  QPushButton* OkButton() const { return okButton_; }
  QPushButton* CancelButton() const { return cancelButton_; }
  QPushButton* ResetButton() const { return resetButton_; }

  // Escape, "Cancel" and the close box: the format that was in force when
  // the window opened.
  void reject() override;

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowControls();
  void OkClick();
  void ResetClick();
  void Finish(int result);

  TFlpointDlg logic_;
  bool finishing_ = false;
  QRadioButton* fixed_ = nullptr;
  QRadioButton* scientific_ = nullptr;
  QRadioButton* mixed_ = nullptr;
  QLineEdit* fwEdit_ = nullptr;
  QLineEdit* dpEdit_ = nullptr;
  QToolButton* fwUp_ = nullptr;
  QToolButton* fwDown_ = nullptr;
  QToolButton* dpUp_ = nullptr;
  QToolButton* dpDown_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* resetButton_ = nullptr;
};

}  // namespace orvane::gui
