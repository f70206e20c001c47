/*
 * Lets the user choose the number of quantiles and their levels, and writes them to the case on
 * OK. The rules, texts and colours come from logic_; the widgets only pass input to it and show
 * its answers. A new count resets the grid's model, and an edited cell reaches the logic through
 * the delegate and the model's setData. The case is handed over only in OkButtonClick, so
 * cancelling leaves it alone.
 */
#include "gui/shell/QuantileSetDialog.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "case/Globals.h"

namespace orvane::gui {

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

// Red and purple marks; a good level keeps the grid's own text colour.
QVariant LevelColour(TLevelColour colour) {
  switch (colour) {
    case TLevelColour::Red:
      return QColor(255, 0, 0);
    case TLevelColour::Purple:
      return QColor(128, 0, 128);
    case TLevelColour::Normal:
      break;
  }
  return {};
}

constexpr int LevelColumnWidth = 40;
// Six columns of 40 pixels make the grid at least 240 pixels wide plus its frame; further levels
// are reached by scrolling.
constexpr int VisibleColumns = 6;

}  // namespace

// One row of level cells and the heading row of column numbers; every text
// and colour comes from the dialog's logic.
class QuantGridModel : public QAbstractTableModel {
 public:
  QuantGridModel(TQuantilesForm& logic, QObject* parent)
      : QAbstractTableModel(parent), logic_(logic) {}

  // A valid parent is a cell, and cells in a table have no children, so both counts are 0 for it.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : logic_.Count();
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    switch (role) {
      case Qt::DisplayRole:
        return Text(logic_.CellText(index.column()));
      case Qt::EditRole:
        // The editor starts from its own text, which the logic may give differently from the one
        // displayed.
        return Text(logic_.EditText(index.column()));
      case Qt::ForegroundRole:
        return LevelColour(logic_.CellColour(index.column()));
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignCenter);
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return Text(logic_.HeadingText(section));
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::EditRole) return false;
    logic_.CommitCell(index.column(), value.toString().toStdString());
    // A level decides its own colour and the next cell's.
    Repaint();
    return true;
  }

  void Repaint() {
    // With no columns the last index would be (0, -1), so nothing is signalled.
    if (logic_.Count() > 0) Q_EMIT dataChanged(index(0, 0), index(0, logic_.Count() - 1));
  }
  // A full reset rather than inserted or removed columns: the view drops its selection and any
  // open editor and reads the count again.
  void CountChanged() {
    beginResetModel();
    endResetModel();
  }

 private:
  TQuantilesForm& logic_;
};

// The in-place editor of a level cell; remembers the open editor so that "OK"
// can commit what is typed in it.
class LevelDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    // The edit value is a string, for which Qt's standard editor is a line edit. The cast gives
    // access to its length limit and alignment.
    auto* editor =
        qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
    if (editor != nullptr) {
      editor->setMaxLength(TQuantilesForm::LevelMaxLength);
      editor->setAlignment(Qt::AlignCenter);
      editor_ = editor;
    }
    return editor;
  }

  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    // The base class deletes the editor only later, so the pointer is cleared here; otherwise "OK"
    // could still commit an editor that is on its way out.
    if (editor == editor_) editor_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
  }

  void CommitOpenEditor() {
    if (editor_ == nullptr) return;
    QWidget* editor = editor_;
    // The view answers this signal by writing the editor's text through setData, which hands it to
    // the logic. The editor itself stays open.
    Q_EMIT commitData(editor);
  }

 private:
  // Mutable because Qt declares createEditor and destroyEditor const.
  mutable QPointer<QLineEdit> editor_;
};

QuantileSetDialog::QuantileSetDialog(TCase& c, QWidget* parent) : QDialog(parent), case_(c) {
  setObjectName(QStringLiteral("QuantilesForm"));
  setModal(true);

  auto* label = new QLabel(QString::fromLatin1(TQuantilesForm::CountLabel), this);
  nQuantBox_ = new QComboBox(this);
  nQuantBox_->setObjectName(QStringLiteral("NQuantBox"));
  nQuantBox_->setEditable(true);
  nQuantBox_->setInsertPolicy(QComboBox::NoInsert);
  for (const char* entry : TQuantilesForm::CountEntries) {
    nQuantBox_->addItem(QString::fromLatin1(entry));
  }
  nQuantBox_->lineEdit()->setMaxLength(TQuantilesForm::CountMaxLength);
  // Chosen before editTextChanged is connected below, so the starting entry doesn't run
  // NQuantBoxChange.
  nQuantBox_->setCurrentIndex(0);
  nQuantBox_->installEventFilter(this);
  label->setBuddy(nQuantBox_);

  model_ = new QuantGridModel(logic_, this);
  delegate_ = new LevelDelegate(this);
  quantGrid_ = new QTableView(this);
  quantGrid_->setObjectName(QStringLiteral("QuantGrid"));
  quantGrid_->setModel(model_);
  quantGrid_->setItemDelegate(delegate_);
  quantGrid_->setToolTip(QString::fromLatin1(TQuantilesForm::Hint));
  // Selecting a cell or typing in it opens the editor at once, without a double click.
  quantGrid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
  quantGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
  quantGrid_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  quantGrid_->verticalHeader()->hide();
  quantGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  quantGrid_->horizontalHeader()->setDefaultSectionSize(LevelColumnWidth);
  quantGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  quantGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  const int rowHeight = quantGrid_->verticalHeader()->defaultSectionSize();
  const int frame = 2 * quantGrid_->frameWidth();
  // Room for the heading, the single row and the scroll bar, counted even while the bar is hidden,
  // so that it doesn't cover the row when it appears.
  quantGrid_->setFixedHeight(quantGrid_->horizontalHeader()->sizeHint().height() + rowHeight +
                             quantGrid_->horizontalScrollBar()->sizeHint().height() + frame);
  quantGrid_->setMinimumWidth(VisibleColumns * LevelColumnWidth + frame);

  okButton_ = new QPushButton(QStringLiteral("OK"), this);
  okButton_->setObjectName(QStringLiteral("OkButton"));
  okButton_->setDefault(true);
  cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton_->setObjectName(QStringLiteral("CancelButton"));

  auto* countRow = new QHBoxLayout;
  countRow->addWidget(label);
  countRow->addWidget(nQuantBox_);
  countRow->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(countRow);
  layout->addWidget(quantGrid_);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(nQuantBox_, &QComboBox::editTextChanged, this, &QuantileSetDialog::NQuantBoxChange);
  connect(okButton_, &QPushButton::clicked, this, &QuantileSetDialog::OkButtonClick);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

  quantGrid_->setCurrentIndex(model_->index(0, 0));
  ShowCaption();
}

QuantileSetDialog::~QuantileSetDialog() = default;

void QuantileSetDialog::ShowCaption() { setWindowTitle(Text(logic_.WindowCaption())); }

void QuantileSetDialog::NQuantBoxChange(const QString& text) {
  // On a false result the grid is not reset, and an open editor and the selection stay as they
  // are.
  if (logic_.ChangeCountText(text.toStdString())) model_->CountChanged();
}

void QuantileSetDialog::NQuantBoxExit() {
  const QString text = Text(logic_.CountTextOnExit());
  if (nQuantBox_->currentText() != text) {
    // Without the blocker the corrected text would emit editTextChanged and run NQuantBoxChange
    // again. The text is replaced only if it differs.
    const QSignalBlocker block(nQuantBox_);
    nQuantBox_->setEditText(text);
  }
}

bool QuantileSetDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == nQuantBox_) {
    // Not used up: the box still gets the event and handles the loss of focus itself.
    if (event->type() == QEvent::FocusOut) NQuantBoxExit();
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Enter in the count box works as "OK". It is used up here, so the dialog's default button
      // doesn't act on the same key as well.
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        OkButtonClick();
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void QuantileSetDialog::OkButtonClick() {
  // Has to come first: a level still being typed is not yet in the logic, and Ok would work
  // without it.
  delegate_->CommitOpenEditor();
  const bool valid = logic_.Ok(case_);
  ShowCaption();
  model_->Repaint();
  // An invalid set keeps the dialog open, with the caption and the cell colours already brought up
  // to date by the two lines above.
  if (valid) accept();
}

}  // namespace orvane::gui
