/*
 * Passes each action on the controls to logic_ and then copies the logic's texts and chosen letter
 * back through ShowControls, so the widgets hold no state of their own. The signals used fire for
 * the user's actions only, which keeps ShowControls from feeding its own changes back in. OK,
 * Cancel and the loss of activation each tell the logic first and then go through Finish. There
 * finishing_ lets only the first of them close the window, because closing itself brings further
 * events.
 */
#include "gui/shell/NumberFormatDialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane::gui {

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

QToolButton* ArrowButton(Qt::ArrowType arrow, const char* name, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setArrowType(arrow);
  // A held arrow keeps sending clicks, and each one is a step.
  b->setAutoRepeat(true);
  // Clicking an arrow leaves the focus in the edit, so typing can go on.
  b->setFocusPolicy(Qt::NoFocus);
  b->setFixedSize(18, 12);
  return b;
}

// An edit with its up-down control, the two arrows stacked at its right.
QHBoxLayout* EditWithUpDown(QLineEdit* edit, QToolButton* up, QToolButton* down) {
  // Neither layout has a parent yet. The row takes over the arrows here, and the caller must add
  // the returned row to a layout of its own.
  auto* arrows = new QVBoxLayout;
  arrows->setSpacing(0);
  arrows->addWidget(up);
  arrows->addWidget(down);
  auto* row = new QHBoxLayout;
  row->setSpacing(1);
  row->addWidget(edit);
  row->addLayout(arrows);
  return row;
}

}  // namespace

NumberFormatDialog::NumberFormatDialog(TNumFormat& format, std::function<void()> invalidateGrids,
                                       QWidget* parent)
    : QDialog(parent), logic_(format, std::move(invalidateGrids)) {
  setObjectName(QStringLiteral("FlpointDlg"));
  setWindowTitle(QString::fromLatin1(TFlpointDlg::Caption));
  // Must stay non-modal: changeEvent relies on the user being able to activate another window.
  setModal(false);

  auto* group = new QGroupBox(QStringLiteral("Format"), this);
  fixed_ = new QRadioButton(QStringLiteral("Fixed Point"), group);
  scientific_ = new QRadioButton(QStringLiteral("Scientific"), group);
  mixed_ = new QRadioButton(QStringLiteral("Mixed (compact)"), group);
  auto* radios = new QVBoxLayout(group);
  radios->addWidget(fixed_);
  radios->addWidget(scientific_);
  radios->addWidget(mixed_);

  fwEdit_ = new QLineEdit(this);
  fwEdit_->setObjectName(QStringLiteral("FWEdit"));
  dpEdit_ = new QLineEdit(this);
  dpEdit_->setObjectName(QStringLiteral("DPEdit"));
  for (QLineEdit* e : {fwEdit_, dpEdit_}) {
    e->setFixedWidth(48);
    e->setAlignment(Qt::AlignRight);
    e->installEventFilter(this);
  }
  fwUp_ = ArrowButton(Qt::UpArrow, "FWUpDownUp", this);
  fwDown_ = ArrowButton(Qt::DownArrow, "FWUpDownDown", this);
  dpUp_ = ArrowButton(Qt::UpArrow, "DPUpDownUp", this);
  dpDown_ = ArrowButton(Qt::DownArrow, "DPUpDownDown", this);
  auto* fwLabel = new QLabel(QStringLiteral("Field &width"), this);
  fwLabel->setBuddy(fwEdit_);
  auto* dpLabel = new QLabel(QStringLiteral("&Dec.places"), this);
  dpLabel->setBuddy(dpEdit_);
  auto* fields = new QGridLayout;
  fields->addWidget(fwLabel, 0, 0);
  fields->addLayout(EditWithUpDown(fwEdit_, fwUp_, fwDown_), 0, 1);
  fields->addWidget(dpLabel, 1, 0);
  fields->addLayout(EditWithUpDown(dpEdit_, dpUp_, dpDown_), 1, 1);
  fields->setColumnStretch(2, 1);

  cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
  resetButton_ = new QPushButton(QStringLiteral("Reset"), this);
  okButton_ = new QPushButton(QStringLiteral("OK"), this);
  okButton_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancelButton_);
  buttons->addWidget(resetButton_);
  buttons->addWidget(okButton_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Uses clicked, not toggled, because setChecked in ShowControls emits toggled and would call the
  // logic again.
  const auto letter = [this](QRadioButton* b, char l) {
    connect(b, &QRadioButton::clicked, this, [this, l] {
      logic_.SelectLetter(l);
      ShowControls();
    });
  };
  letter(fixed_, 'f');
  letter(scientific_, 'e');
  letter(mixed_, 'g');
  // textEdited reports typing only. The setText in ShowControls doesn't emit it, so a text the
  // logic has corrected isn't sent back as input.
  connect(fwEdit_, &QLineEdit::textEdited, this, [this](const QString& t) {
    logic_.TypeFieldWidth(t.toStdString());
    ShowControls();
  });
  connect(dpEdit_, &QLineEdit::textEdited, this, [this](const QString& t) {
    logic_.TypeDecimals(t.toStdString());
    ShowControls();
  });
  // One handler for all four arrows: the member pointer picks the value, and by gives the
  // direction, 1 or -1.
  const auto step = [this](QToolButton* b, void (TFlpointDlg::*op)(int), int by) {
    connect(b, &QToolButton::clicked, this, [this, op, by] {
      (logic_.*op)(by);
      ShowControls();
    });
  };
  step(fwUp_, &TFlpointDlg::StepFieldWidth, 1);
  step(fwDown_, &TFlpointDlg::StepFieldWidth, -1);
  step(dpUp_, &TFlpointDlg::StepDecimals, 1);
  step(dpDown_, &TFlpointDlg::StepDecimals, -1);
  connect(okButton_, &QPushButton::clicked, this, &NumberFormatDialog::OkClick);
  connect(cancelButton_, &QPushButton::clicked, this, &NumberFormatDialog::reject);
  connect(resetButton_, &QPushButton::clicked, this, &NumberFormatDialog::ResetClick);

  ShowControls();
}

// The controls show the logic's texts; an edit is rewritten only when its
// text differs, so typing keeps its cursor.
void NumberFormatDialog::ShowControls() {
  const auto show = [](QLineEdit* e, const std::string& text) {
    if (e->text() != Text(text)) e->setText(Text(text));
  };
  show(fwEdit_, logic_.FWEdit());
  show(dpEdit_, logic_.DPEdit());
  // The radio buttons exclude each other within the group box, so the order of these calls doesn't
  // matter. Going from 'f' to 'e', unchecking the first has no effect by itself; checking the
  // second clears it.
  fixed_->setChecked(logic_.CheckedLetter() == 'f');
  scientific_->setChecked(logic_.CheckedLetter() == 'e');
  mixed_->setChecked(logic_.CheckedLetter() == 'g');
}

void NumberFormatDialog::OkClick() {
  logic_.Ok();
  ShowControls();
  Finish(Accepted);
}

void NumberFormatDialog::ResetClick() {
  logic_.Reset();
  ShowControls();
}

// Escape, "Cancel" and the window's close box.
void NumberFormatDialog::reject() {
  // The test comes before Cancel, so that a reject arriving while the window closes can't undo a
  // format just accepted.
  if (finishing_) return;
  logic_.Cancel();
  Finish(Rejected);
}

void NumberFormatDialog::Finish(int result) {
  if (finishing_) return;
  // Set before done(), which hides the window and can cause an activation change; changeEvent then
  // returns early. It is not reset, so a dialog object serves one showing.
  finishing_ = true;
  done(result);
}

void NumberFormatDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange || finishing_) return;
  // Gaining activation tells the logic and refreshes the controls. Losing it counts only while the
  // window is visible.
  if (isActiveWindow()) {
    logic_.Activate();
    ShowControls();
  } else if (isVisible()) {
    // Another window became active: the format stays as it is now.
    logic_.Deactivate();
    Finish(Accepted);
  }
}

// The arrow keys in an edit work its up-down control.
bool NumberFormatDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == fwEdit_ || watched == dpEdit_)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      const int by = key == Qt::Key_Up ? 1 : -1;
      if (watched == fwEdit_) {
        logic_.StepFieldWidth(by);
      } else {
        logic_.StepDecimals(by);
      }
      ShowControls();
      // The key is used up here and doesn't reach the edit; other keys go on to it as usual.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace orvane::gui
