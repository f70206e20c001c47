/*
 * Shows a TDistribForm as a dialog: the form holds the rows, their checks and the messages, and
 * the widgets only mirror it. Typing goes straight into the form's row, and leaving an edit or
 * pressing Enter has the form check that row, after which Show redraws labels, colours and
 * messages. OK, Cancel and closing the window all end in Finish, which closes the form once; done_
 * then stops later events from reaching it.
 */
#include "gui/distributions/DistribDialog.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/QtPrompts.h"

namespace orvane::gui {

namespace {

// The object names of the rows' labels and edits, irregular capitals included.
constexpr const char* kLabelNames[] = {"", "Param1Label", "param2Label", "Param3Label",
                                       "param4Label"};
// Entry 0 is a filler, as parameters count from 1. Both tables end at 4, so a larger MaxDistParams
// needs more names here.
constexpr const char* kEditNames[] = {"", "Param1Edit", "Param2Edit", "param3Edit", "param4Edit"};

// Red marks the parameter at fault; otherwise the edit takes the normal colour.
void Colour(QLineEdit* edit, bool red) {
  if (!red) {
    // A default palette drops the edit's own colours, so it follows the inherited ones again.
    edit->setPalette(QPalette());
    return;
  }
  QPalette p = edit->palette();
  p.setColor(QPalette::Base, QColor(255, 0, 0));
  edit->setPalette(p);
}

}  // namespace

DistribDialog::DistribDialog(TDistribForm& form, TCase& c, TExpertRec* currentExpert,
                             const TNumFormat& format, std::function<void()> closed,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      form_(form),
      c_(c),
      closed_(std::move(closed)) {
  setObjectName(QStringLiteral("DistribDlg"));
  // The form must be created before anything below reads its rows, caption or messages.
  form_.Create(c_, currentExpert, format);

  heading_ = new QLabel(this);
  heading_->setObjectName(QStringLiteral("EnterParamLabel"));
  QFont bold = heading_->font();
  bold.setBold(true);
  heading_->setFont(bold);

  auto* rows = new QGridLayout;
  for (int i = 1; i <= MaxDistParams; ++i) {
    const auto k = static_cast<std::size_t>(i);
    labels_[k] = new QLabel(this);
    labels_[k]->setObjectName(QString::fromLatin1(kLabelNames[i]));
    edits_[k] = new QLineEdit(this);
    edits_[k]->setObjectName(QString::fromLatin1(kEditNames[i]));
    edits_[k]->setMinimumWidth(120);
    edits_[k]->installEventFilter(this);
    // textEdited fires for the user's typing only, so the setText calls at the end of the
    // constructor are not written back to the form.
    connect(edits_[k], &QLineEdit::textEdited, this,
            [this, i](const QString& text) { form_.Row(i).EditText = ToCase(text); });
    connect(edits_[k], &QLineEdit::returnPressed, this, [this, i] { Leave(i); });
    rows->addWidget(labels_[k], i - 1, 0);
    rows->addWidget(edits_[k], i - 1, 1);
  }

  outOfBounds_ = new QLabel(this);
  outOfBounds_->setObjectName(QStringLiteral("OutOfBoundsLabel"));
  errString_ = new QLabel(this);
  errString_->setObjectName(QStringLiteral("ErrStringLabel"));
  for (QLabel* l : {outOfBounds_, errString_}) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(255, 0, 0));
    l->setPalette(p);
  }

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("OKButton"));
  // Without this a button with the focus would become the default and take Enter in place of OK.
  ok_->setAutoDefault(false);
  // Enter in a parameter takes the value (returnPressed) and then presses OK.
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("CancelButton"));
  cancel_->setAutoDefault(false);
  connect(ok_, &QPushButton::clicked, this, &DistribDialog::OkClicked);
  connect(cancel_, &QPushButton::clicked, this, &DistribDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading_);
  layout->addLayout(rows);
  layout->addWidget(outOfBounds_);
  layout->addWidget(errString_);
  layout->addLayout(buttons);
  // The dialog keeps to its size hint, so it shrinks or grows when Show hides or reveals rows and
  // messages.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  for (int i = 1; i <= MaxDistParams; ++i)
    edits_[static_cast<std::size_t>(i)]->setText(FromCase(form_.Row(i).EditText));
  Show();
}

// Leaves the edits' text alone, so a rejected entry stays as typed for the user to correct.
void DistribDialog::Show() {
  setWindowTitle(FromCase(form_.Caption()));
  heading_->setText(FromCase(form_.Heading()));
  for (int i = 1; i <= MaxDistParams; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const TParamRow& row = form_.Row(i);
    labels_[k]->setText(FromCase(row.Label));
    labels_[k]->setVisible(row.Visible);
    edits_[k]->setVisible(row.Visible);
    Colour(edits_[k], row.Red);
  }
  outOfBounds_->setText(FromCase(form_.OutOfBoundsLabel().Text));
  outOfBounds_->setVisible(form_.OutOfBoundsLabel().Visible);
  errString_->setText(FromCase(form_.ErrStringLabel().Text));
  errString_->setVisible(form_.ErrStringLabel().Visible);
}

bool DistribDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && !done_) {
    // Leaving an edit for another control checks it; the window losing the
    // focus as a whole does not.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Switching to another program or opening the edit's context menu also takes the focus, but
    // the user is not done with the value then.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      for (int i = 1; i <= MaxDistParams; ++i)
        if (watched == edits_[static_cast<std::size_t>(i)]) Leave(i);
    }
  }
  // The event is only watched; the edit still gets it for its own focus handling.
  return QDialog::eventFilter(watched, event);
}

void DistribDialog::Leave(int i) {
  if (done_) return;
  form_.ValidateParam(i);
  Show();
}

void DistribDialog::OkClicked() {
  if (done_) return;
  // On a refusal the dialog stays open, and Show displays what the form now marks as wrong.
  if (!form_.OkButtonClick()) {
    Show();
    return;
  }
  Finish();
  accept();
}

// Qt also sends Esc and the window's close button here, so these cancel the form just as the
// Cancel button does. After an OK the form is left alone.
void DistribDialog::reject() {
  if (!done_) {
    form_.CancelButtonClick();
    Finish();
  }
  QDialog::reject();
}

void DistribDialog::Finish() {
  if (done_) return;
  // Set before the calls below, so that a focus change or a second close that they cause finds the
  // dialog already done.
  done_ = true;
  form_.Close(c_);
  // Runs before accept or QDialog::reject, which still use this object, so the callback must not
  // delete the dialog directly.
  if (closed_) closed_();
}

}  // namespace orvane::gui
