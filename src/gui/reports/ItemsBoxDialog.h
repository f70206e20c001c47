// The export dialog "Exporting Case Data" of the quantile and distribution
// exports: the items and experts to tick (F3 all on or off, F4 inverted),
// "To Clipboard", "Single File" (distributions only) and "Export". It stays
// on top and closes after the export or when it loses the focus.
#pragma once

#include <QDialog>

#include "case/Prompts.h"
#include "reports/ItemsBox.h"

class QCheckBox;
class QListWidget;
class QPushButton;

namespace orvane::gui {

class ItemsBoxDialog : public QDialog {
  Q_OBJECT

 public:
  ItemsBoxDialog(TCase& c, TExportKind kind, TNumFormat& format, TOutputChannel& out,
                 IPrompts& prompts, QWidget* parent = nullptr);

  TExportDialog& Model() { return model_; }
  QListWidget* ItemsListBox() const { return items_; }
  QListWidget* ExpertsListBox() const { return experts_; }
  QCheckBox* ToClipboardBox() const { return toClipboard_; }
  QCheckBox* SingleFileBox() const { return singleFile_; }
  QPushButton* ExportButton() const { return export_; }
  QPushButton* CancelButton() const { return cancel_; }
  // How the last "Export" ended (Cancelled before any).
  const TExportOutcome& Outcome() const { return outcome_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ShowChecks(QListWidget* view, const TCheckList& list);
  void ShowBoxes();
  void ExportClicked();

  TCase& c_;
  TNumFormat& format_;
  TOutputChannel& out_;
  IPrompts& prompts_;
  TExportDialog model_;
  TExportOutcome outcome_;
  bool exporting_ = false;
  bool wasActive_ = false;
  bool showing_ = false;  // the checks are being set from the model

  QListWidget* items_ = nullptr;
  QListWidget* experts_ = nullptr;
  QCheckBox* toClipboard_ = nullptr;
  QCheckBox* singleFile_ = nullptr;
  QPushButton* export_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace orvane::gui
