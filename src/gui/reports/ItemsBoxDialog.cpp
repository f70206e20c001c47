/*
 * Lets the user tick items and experts of a case and exports the ticked ones. The widgets are
 * views of model_: a click is written to the model at once, and what the model changes itself (F3,
 * F4, To Clipboard) is shown again by ShowChecks() and ShowBoxes(). While these two set the
 * widgets, showing_ holds back the tick and Single File handlers. An export hides the dialog, runs
 * with the model's choices, reports through prompts_ and leaves its result in outcome_.
 */
#include "gui/reports/ItemsBoxDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/QtPrompts.h"

namespace orvane::gui {

namespace {

// Adds one row per name in the list's order, so row r of the view stands for Names[r] and
// Ticked[r]; sorting or filtering the view would break that pairing.
QListWidget* MakeList(const TCheckList& list, const char* name, QWidget* parent) {
  auto* view = new QListWidget(parent);
  view->setObjectName(QString::fromLatin1(name));
  for (const std::string& entry : list.Names) {
    auto* row = new QListWidgetItem(FromCase(entry), view);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // A row shows a check box once it has a check state; the checkable flag alone draws none.
    row->setCheckState(Qt::Unchecked);
  }
  view->setMinimumSize(150, 220);
  return view;
}

}  // namespace

ItemsBoxDialog::ItemsBoxDialog(TCase& c, TExportKind kind, TNumFormat& format, TOutputChannel& out,
                               IPrompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      c_(c),
      format_(format),
      out_(out),
      prompts_(prompts),
      model_(c, kind) {
  setObjectName(QStringLiteral("ItemsListBoxForm"));
  setWindowTitle(QString::fromLatin1(TExportDialog::Caption));
  // Closing the dialog without an export leaves this value for the caller.
  outcome_.Status = TOutputOutcome::Cancelled;

  items_ = MakeList(model_.Items, "ItemsListBox", this);
  experts_ = MakeList(model_.Experts, "ExpertsListBox", this);
  toClipboard_ = new QCheckBox(QStringLiteral("To Clipboard"), this);
  toClipboard_->setObjectName(QStringLiteral("ToClipboardBox"));
  singleFile_ = new QCheckBox(QStringLiteral("Single File"), this);
  singleFile_->setObjectName(QStringLiteral("SingleFileBox"));
  export_ = new QPushButton(QStringLiteral("Export"), this);
  export_->setObjectName(QStringLiteral("ExportButton"));
  // Buttons in a dialog are auto-default, so without this Enter in a list could start the export.
  export_->setAutoDefault(false);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("CancelButton"));
  cancel_->setAutoDefault(false);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Select Items"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Select Experts"), this), 0, 1);
  grid->addWidget(items_, 1, 0);
  grid->addWidget(experts_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("F3 to toggle all on/off"), this), 2, 0);
  grid->addWidget(new QLabel(QStringLiteral("F4 to invert selection"), this), 2, 1);
  auto* boxes = new QVBoxLayout;
  boxes->addWidget(toClipboard_);
  boxes->addWidget(singleFile_);
  grid->addLayout(boxes, 3, 0);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(export_);
  buttons->addWidget(cancel_);
  grid->addLayout(buttons, 3, 1, Qt::AlignRight | Qt::AlignVCenter);
  grid->setSizeConstraint(QLayout::SetFixedSize);

  // Runs before the connections below, so showing the model's first values calls no handler.
  ShowBoxes();
  items_->installEventFilter(this);
  experts_->installEventFilter(this);
  connect(items_, &QListWidget::itemChanged, this, [this](QListWidgetItem* row) {
    if (!showing_)
      model_.Items.Ticked[static_cast<std::size_t>(items_->row(row))] =
          row->checkState() == Qt::Checked;
  });
  connect(experts_, &QListWidget::itemChanged, this, [this](QListWidgetItem* row) {
    if (!showing_)
      model_.Experts.Ticked[static_cast<std::size_t>(experts_->row(row))] =
          row->checkState() == Qt::Checked;
  });
  // The model may change Single File along with this box, so both are shown again. setChecked()
  // emits toggled only on a change, so a value the model took does not come back here.
  connect(toClipboard_, &QCheckBox::toggled, this, [this](bool on) {
    model_.SetToClipboard(on);
    ShowBoxes();
  });
  connect(singleFile_, &QCheckBox::toggled, this, [this](bool on) {
    if (!showing_) model_.SingleFile = on;
  });
  connect(export_, &QPushButton::clicked, this, &ItemsBoxDialog::ExportClicked);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void ItemsBoxDialog::ShowChecks(QListWidget* view, const TCheckList& list) {
  // setCheckState() emits itemChanged, whose handler would write to the model while its ticks are
  // being shown.
  showing_ = true;
  for (int r = 0; r < view->count(); ++r)
    view->item(r)->setCheckState(list.Ticked[static_cast<std::size_t>(r)] ? Qt::Checked
                                                                          : Qt::Unchecked);
  showing_ = false;
}

void ItemsBoxDialog::ShowBoxes() {
  showing_ = true;
  toClipboard_->setChecked(model_.ToClipboard);
  singleFile_->setVisible(model_.SingleFileVisible());
  singleFile_->setChecked(model_.SingleFile);
  singleFile_->setEnabled(model_.SingleFileEnabled);
  showing_ = false;
}

bool ItemsBoxDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // The key acts on the list that has the focus; the other keeps its ticks.
    TCheckList* list = watched == items_     ? &model_.Items
                       : watched == experts_ ? &model_.Experts
                                             : nullptr;
    if (list && (key == Qt::Key_F3 || key == Qt::Key_F4)) {
      if (key == Qt::Key_F3)
        list->ToggleAll();
      else
        list->Invert();
      ShowChecks(static_cast<QListWidget*>(watched), *list);
      // The key is used up here; other keys go on to the list as usual.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void ItemsBoxDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  // A deactivation counts only after the dialog has once been active, and not during an export,
  // whose own file dialog or message box takes the focus.
  if (isActiveWindow()) {
    wasActive_ = true;
  } else if (wasActive_ && !exporting_ && isVisible()) {
    // Like a drop-down: another window taking the focus ends the dialog.
    reject();
  }
}

void ItemsBoxDialog::ExportClicked() {
  // Set before hide(), since hiding can itself bring an activation change that would reject the
  // dialog.
  exporting_ = true;
  // The dialog stays on top of the program's windows: it goes out of the way
  // of the file dialog the export may open.
  hide();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Done before ExportItems(), and for distributions only.
  if (model_.Kind == TExportKind::Distributions) ComputeMissingRanges(c_);
  outcome_ = ExportItems(c_, out_, prompts_, format_, model_.Kind, model_.Destination(),
                         model_.Experts, model_.Items);
  QApplication::restoreOverrideCursor();
  // A cancelled export gives neither a status nor an error message.
  if (outcome_.Status == TOutputOutcome::Written)
    prompts_.ShowStatus(ExportStatus(c_, outcome_, model_.Kind, model_.Destination(), out_.Path()));
  if (outcome_.Status == TOutputOutcome::Failed)
    prompts_.ShowMessage(outcome_.Error, TBoxKind::Error);
  // One box per file, whatever the overall status.
  for (const std::string& failed : outcome_.FailedFiles)
    prompts_.ShowMessage("Cannot write " + failed, TBoxKind::Error);
  exporting_ = false;
  // Accepted also after a failed or cancelled export; Outcome() tells the cases apart.
  accept();
}

}  // namespace orvane::gui
