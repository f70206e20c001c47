// The "Quantiles" dialog: the count box and the grid of percentages of a new
// case's quantile set, over the dialog's logic in app/NumQuant. Modal; on
// "OK" with valid levels it sets the case's header line, on "Cancel" it leaves
// it.
#pragma once

#include <QDialog>

#include "app/NumQuant.h"

class QComboBox;
class QPushButton;
class QTableView;

namespace orvane {
struct TCase;
}

namespace orvane::gui {

class QuantGridModel;
class LevelDelegate;

class QuantileSetDialog : public QDialog {
  Q_OBJECT

 public:
  QuantileSetDialog(TCase& c, QWidget* parent = nullptr);
  ~QuantileSetDialog() override;

  // The working set the dialog ended with: a caller that adopts the count and
  // the levels reads them here.
  const TQuantilesForm& Logic() const { return logic_; }

  QComboBox* NQuantBox() const { return nQuantBox_; }
  QTableView* QuantGrid() const { return quantGrid_; }
  QPushButton* OkButton() const { return okButton_; }
  QPushButton* CancelButton() const { return cancelButton_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void NQuantBoxChange(const QString& text);
  void NQuantBoxExit();
  void OkButtonClick();
  void ShowCaption();

  TCase& case_;
  TQuantilesForm logic_;
  QuantGridModel* model_ = nullptr;
  LevelDelegate* delegate_ = nullptr;
  QComboBox* nQuantBox_ = nullptr;
  QTableView* quantGrid_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};

}  // namespace orvane::gui
