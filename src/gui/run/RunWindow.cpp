/*
 * Shows the run parameters, starts the calculations in the background and offers the result
 * commands. The choices and rules live in dlg_: a handler passes the user's input to it and Sync()
 * copies its state back to the widgets, with syncing_ set so that the handlers ignore the changes
 * Sync() makes. Start() creates work_, which marks the window as working until WorkDone() takes
 * it; in between the controls are disabled, a timer shows the progress, and closing the window
 * only asks for a cancel.
 */
#include "gui/run/RunWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <new>

#include "files/WeightsFile.h"
#include "gui/common/BackgroundJob.h"
#include "gui/common/QtPrompts.h"

namespace orvane::gui {

namespace {

QPushButton* MakeButton(const char* caption, const char* name, QWidget* parent) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

QLineEdit* MakeEdit(const char* name, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setFixedWidth(80);
  return e;
}

QLabel* MakeLabel(const char* text, QWidget* parent, const char* name = nullptr) {
  auto* l = new QLabel(QString::fromLatin1(text), parent);
  if (name) l->setObjectName(QString::fromLatin1(name));
  return l;
}

// White when valid, red when not; a disabled edit looks disabled.
void Colour(QLineEdit* edit, bool valid) {
  QPalette p = edit->palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::Base, valid ? QColor(255, 255, 255) : QColor(255, 0, 0));
    // The base colours are fixed, so the text is too; the light text of a dark theme could not be
    // read on white.
    p.setColor(g, QPalette::Text, QColor(0, 0, 0));
  }
  edit->setPalette(p);
}

void SetText(QLineEdit* edit, const std::string& text) {
  const QString t = FromCase(text);
  // setText() moves the cursor to the end and drops the selection and the edit's undo steps, so an
  // unchanged text is left alone.
  if (edit->text() != t) edit->setText(t);
}

}  // namespace

RunWindow::RunWindow(TCase& c, TViewState& view, TRunListener& listener, QWidget* parent)
    : QWidget(parent), c_(c), view_(view), listener_(listener), dlg_(c, view, &listener) {
  setObjectName(QStringLiteral("RunDlgFrm"));
  // The global weights' side file in the current working folder, as the
  // desktop program has always kept it.
  dlg_.SideFilePath = WeightsFileName;
  // Creates the widgets that LockInput(), Connect() and Sync() use below, so it comes first.
  Build();
  // While a command works, the program takes no input but the Cancel
  // button's; the command hears of a cancel at its next step.
  job_ = std::make_unique<BackgroundJob>();
  job_->LockInput(WorkCancelButton);
  // Queued, so WorkDone() runs from the event loop after the code that emitted Finished has
  // returned; it destroys the work and may close the window.
  connect(job_.get(), &BackgroundJob::Finished, this, &RunWindow::WorkDone, Qt::QueuedConnection);
  Connect();
  progressTimer_ = new QTimer(this);
  progressTimer_->setInterval(80);
  connect(progressTimer_, &QTimer::timeout, this, &RunWindow::ShowProgress);
  // Comes last: it replaces the texts and states the widgets were built with by those of dlg_.
  Sync();
}

RunWindow::~RunWindow() = default;

void RunWindow::Build() {
  auto* banner1 = MakeLabel("Set the desired parameters ", this);
  auto* banner2 = MakeLabel("and click on CALCULATE/RUN", this);
  QFont bold = banner1->font();
  bold.setBold(true);
  banner1->setFont(bold);
  banner2->setFont(bold);

  QLayout* top = BuildOptions();
  QLayout* fields = BuildFields();
  QLayout* commands = BuildCommands(bold);
  BuildWorkArea();
  BuildResultArea(bold);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(banner1);
  layout->addWidget(banner2);
  layout->addLayout(top);
  layout->addLayout(fields);
  layout->addLayout(commands);
  layout->addWidget(WorkArea);
  layout->addWidget(ResultArea);
  // Ties the window's size to its contents, so showing or hiding an area resizes the window at
  // once; resizeEvent() passes that on to the subwindow.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The weight methods, the boxes and the chi-square and information variants.
QLayout* RunWindow::BuildOptions() {
  auto* weightsGroup = new QGroupBox(QStringLiteral("Weights"), this);
  weightsGroup->setObjectName(QStringLiteral("WeightsGroup"));
  GlButton = new QRadioButton(QStringLiteral("Global"), weightsGroup);
  GlButton->setObjectName(QStringLiteral("GlButton"));
  EqButton1 = new QRadioButton(QStringLiteral("Equal"), weightsGroup);
  EqButton1->setObjectName(QStringLiteral("EqButton1"));
  ItButton = new QRadioButton(QStringLiteral("Item"), weightsGroup);
  ItButton->setObjectName(QStringLiteral("ItButton"));
  UsButton = new QRadioButton(QStringLiteral("User"), weightsGroup);
  UsButton->setObjectName(QStringLiteral("UsButton"));
  // The ids are the weight constants themselves: a click sends its id to NewWeight(), and Sync()
  // finds the button to check by dlg_.WeightChoice.
  weights_ = new QButtonGroup(this);
  weights_->addButton(GlButton, WeightGlobal);
  weights_->addButton(EqButton1, WeightEqual);
  weights_->addButton(ItButton, WeightItem);
  weights_->addButton(UsButton, WeightUser);
  auto* weightsLayout = new QVBoxLayout(weightsGroup);
  for (QRadioButton* b : {GlButton, EqButton1, ItButton, UsButton}) weightsLayout->addWidget(b);

  DMOptBox = new QCheckBox(QStringLiteral("DM optimisation"), this);
  DMOptBox->setObjectName(QStringLiteral("DMOptBox"));
  BayUpdBox = new QCheckBox(QStringLiteral("Bayesian Updates"), this);
  BayUpdBox->setObjectName(QStringLiteral("BayUpdBox"));
  DiscrBox = new QCheckBox(QStringLiteral("Discrepancy"), this);
  DiscrBox->setObjectName(QStringLiteral("DiscrBox"));

  auto* chi2Box = new QGroupBox(QStringLiteral("Chi2"), this);
  chi2Box->setObjectName(QStringLiteral("Chi2Box"));
  // Radio buttons exclude each other within one parent, so the Chi2 and Inf pairs each need their
  // own group box.
  Chi2NewButton = new QRadioButton(QStringLiteral("New"), chi2Box);
  Chi2NewButton->setObjectName(QStringLiteral("Chi2NewButton"));
  Chi2OldButton = new QRadioButton(QStringLiteral("Old"), chi2Box);
  Chi2OldButton->setObjectName(QStringLiteral("Chi2OldButton"));
  auto* chi2Layout = new QVBoxLayout(chi2Box);
  chi2Layout->addWidget(Chi2NewButton);
  chi2Layout->addWidget(Chi2OldButton);

  auto* infBox = new QGroupBox(QStringLiteral("Inf"), this);
  infBox->setObjectName(QStringLiteral("InfGroupBox"));
  InfNewButton = new QRadioButton(QStringLiteral("New"), infBox);
  InfNewButton->setObjectName(QStringLiteral("InfNewButton"));
  InfOldButton = new QRadioButton(QStringLiteral("Old"), infBox);
  InfOldButton->setObjectName(QStringLiteral("InfOldButton"));
  auto* infLayout = new QVBoxLayout(infBox);
  infLayout->addWidget(InfNewButton);
  infLayout->addWidget(InfOldButton);

  auto* boxes = new QVBoxLayout;
  boxes->addWidget(DMOptBox);
  boxes->addWidget(BayUpdBox);
  boxes->addWidget(DiscrBox);
  auto* methods = new QHBoxLayout;
  methods->addWidget(chi2Box);
  methods->addWidget(infBox);
  boxes->addLayout(methods);
  boxes->addStretch(1);

  auto* top = new QHBoxLayout;
  top->addWidget(weightsGroup);
  top->addLayout(boxes);

  return top;
}

// The typed parameters with their bounds.
QLayout* RunWindow::BuildFields() {
  CalPowerEdit = MakeEdit("CalPowerEdit", this);
  IntRangeEdit = MakeEdit("IntRangeEdit", this);
  DMname = MakeEdit("DMname", this);
  // Keeps a typed name within the length of an expert id.
  DMname->setMaxLength(ExpertIdLen);
  SignLevelEdit = MakeEdit("SignLevelEdit", this);
  // Unlike the other bounds, these labels are members, because Sync() hides them together with the
  // edit and rewrites their limits.
  SignLevelLabel = MakeLabel("Significance Level", this, "SignLevelLabel");
  SignLevelLabelMin = MakeLabel("0.0 <= ", this, "SignLevelLabelMin");
  SignLevelLabelMax = MakeLabel("<= 1.0", this, "SignLevelLabelMax");
  auto* fields = new QGridLayout;
  fields->addWidget(MakeLabel("Calibration Power", this), 0, 0);
  fields->addWidget(MakeLabel("0.1 <= ", this), 0, 1, Qt::AlignRight);
  fields->addWidget(CalPowerEdit, 0, 2);
  fields->addWidget(MakeLabel(" <= 1.0", this), 0, 3);
  fields->addWidget(MakeLabel("Intrinsic Range", this), 1, 0);
  fields->addWidget(MakeLabel("0.01 <= ", this), 1, 1, Qt::AlignRight);
  fields->addWidget(IntRangeEdit, 1, 2);
  fields->addWidget(MakeLabel("<= 100.0", this), 1, 3);
  fields->addWidget(MakeLabel("Decision Maker name", this), 2, 0);
  fields->addWidget(DMname, 2, 2);
  fields->addWidget(SignLevelLabel, 3, 0);
  fields->addWidget(SignLevelLabelMin, 3, 1, Qt::AlignRight);
  fields->addWidget(SignLevelEdit, 3, 2);
  fields->addWidget(SignLevelLabelMax, 3, 3);
  // The empty fifth column takes up spare width, which keeps the four real columns together.
  fields->setColumnStretch(4, 1);

  return fields;
}

// RUN, the robustness buttons with their leave-out count, RESET, CANCEL and
// the analyses.
QLayout* RunWindow::BuildCommands(const QFont& bold) {
  RunButton = MakeButton("RUN", "RunButton", this);
  RunButton->setMinimumWidth(90);
  QFont runFont = RunButton->font();
  runFont.setBold(true);
  RunButton->setFont(runFont);
  RobItButton = MakeButton("Robustness (items) ", "RobItButton", this);
  RobExButton = MakeButton("Robustness (experts)", "RobExButton", this);
  ResetButton = MakeButton("RESET", "ResetButton", this);
  CancelButton = MakeButton("CANCEL", "CancelButton", this);
  auto* calculate = MakeLabel("CALCULATE", this);
  calculate->setFont(bold);
  auto* commands = new QGridLayout;
  commands->addWidget(calculate, 0, 0, Qt::AlignHCenter);
  commands->addWidget(RunButton, 1, 0);
  commands->addWidget(RobItButton, 1, 1);
  commands->addWidget(RobExButton, 1, 2);
  commands->addWidget(ResetButton, 2, 1);
  commands->addWidget(CancelButton, 2, 2);
  RobKBox = new QSpinBox(this);
  RobKBox->setObjectName(QStringLiteral("RobKBox"));
  // The value 1 means the plain robustness analysis; from 2 on the buttons ask for the leave-out
  // window.
  RobKBox->setRange(1, MaxExperts);
  RobKBox->setValue(1);
  RobKBox->setToolTip(QStringLiteral("Records the robustness buttons leave out at a time"));
  auto* leaveOut = new QHBoxLayout;
  leaveOut->addWidget(MakeLabel("Leave out", this));
  leaveOut->addWidget(RobKBox);
  leaveOut->addStretch(1);
  commands->addLayout(leaveOut, 0, 1, 1, 2);
  CompareButton = MakeButton("Compare Weights", "CompareButton", this);
  CrossValButton = MakeButton("Cross-validation", "CrossValButton", this);
  commands->addWidget(CompareButton, 3, 1);
  commands->addWidget(CrossValButton, 3, 2);

  return commands;
}

// The progress bar and Cancel of a command at work, hidden until one runs.
void RunWindow::BuildWorkArea() {
  // A direct child of the window, which lets ShowWorking() leave it enabled, with its Cancel
  // button, while the other direct children are disabled.
  WorkArea = new QWidget(this);
  WorkArea->setObjectName(QStringLiteral("WorkArea"));
  WorkProgress = new QProgressBar(WorkArea);
  WorkProgress->setObjectName(QStringLiteral("WorkProgress"));
  WorkProgress->setTextVisible(true);
  WorkCancelButton = MakeButton("Cancel", "WorkCancelButton", WorkArea);
  auto* workLayout = new QHBoxLayout(WorkArea);
  workLayout->setContentsMargins(0, 0, 0, 0);
  workLayout->addWidget(WorkProgress, 1);
  workLayout->addWidget(WorkCancelButton);
  WorkArea->hide();
}

// The result commands, shown after a run.
void RunWindow::BuildResultArea(const QFont& bold) {
  ResultArea = new QWidget(this);
  ResultArea->setObjectName(QStringLiteral("ResultArea"));
  // Where the optimisation had to stop, when it did.
  SearchNoteLabel = MakeLabel("", ResultArea, "SearchNoteLabel");
  SearchNoteLabel->setWordWrap(true);
  // Sync() shows it when dlg_.SearchNote has a text.
  SearchNoteLabel->hide();
  DisplayLabel = MakeLabel("DISPLAY", ResultArea, "DisplayLabel");
  DisplayLabel->setFont(bold);
  DSolutionButton = MakeButton("Solution", "DSolutionButton", ResultArea);
  DEScoresButton = MakeButton("Expert Scores", "DEScoresButton", ResultArea);
  DBLossButton = MakeButton("Bilinear Loss", "DBLossButton", ResultArea);
  DRobustnessButton = MakeButton("Robustness", "DRobustnessButton", ResultArea);
  RangeExpertsButton = MakeButton("Range Graph (expertswise)", "RangeExpertsButton", ResultArea);
  RangeItemsButton = MakeButton("Range Graph (itemwise)", "RangeItemsButton", ResultArea);
  auto* results = new QGridLayout(ResultArea);
  results->setContentsMargins(0, 4, 0, 0);
  // Two columns, so that the area unfolds downwards within the window's width.
  results->addWidget(SearchNoteLabel, 0, 0, 1, 2);
  results->addWidget(DisplayLabel, 1, 0, 1, 2, Qt::AlignHCenter);
  results->addWidget(DSolutionButton, 2, 0);
  results->addWidget(DEScoresButton, 2, 1);
  results->addWidget(DBLossButton, 3, 0);
  results->addWidget(DRobustnessButton, 3, 1);
  results->addWidget(RangeExpertsButton, 4, 0);
  results->addWidget(RangeItemsButton, 4, 1);
  ResultArea->hide();
  // The order must be that of TResultCommand, since Connect() and Sync() turn an index into the
  // command by a cast. A button moved here without its command would run another one.
  results_ = {DSolutionButton,   DEScoresButton,     DBLossButton,
              DRobustnessButton, RangeExpertsButton, RangeItemsButton};
}

void RunWindow::Connect() {
  connect(weights_, &QButtonGroup::idClicked, this, [this](int id) {
    if (syncing_) return;
    dlg_.NewWeight(static_cast<Int16>(id));
    Sync();
  });
  // toggled is also emitted when Sync() calls setChecked(); without the syncing_ check that would
  // go back into dlg_ and start a second Sync() inside the first.
  connect(DMOptBox, &QCheckBox::toggled, this, [this](bool on) {
    if (syncing_) return;
    dlg_.SetDmOptimisation(on);
    Sync();
  });
  connect(BayUpdBox, &QCheckBox::toggled, this, [this](bool on) {
    if (syncing_) return;
    dlg_.SetBayesianUpdates(on);
    Sync();
  });
  connect(DiscrBox, &QCheckBox::toggled, this, [this](bool on) {
    if (!syncing_) dlg_.DiscrBox = on;
  });
  // Only New is connected. The two buttons exclude each other, so choosing Old switches New off
  // and arrives here as false.
  connect(Chi2NewButton, &QRadioButton::toggled, this, [this](bool on) {
    if (!syncing_) dlg_.SetChi2New(on);
  });
  connect(InfNewButton, &QRadioButton::toggled, this, [this](bool on) {
    if (!syncing_) dlg_.SetInfNew(on);
  });
  // Stores the raw text in dlg_ at each keystroke; it is checked when the edit loses the focus, in
  // Leave(). textEdited is not emitted by setText(), so no syncing_ check is needed.
  const auto bindText = [this](QLineEdit* edit, std::string TRunControls::*field) {
    connect(edit, &QLineEdit::textEdited, this,
            [this, field](const QString& text) { dlg_.*field = ToCase(text); });
    edit->installEventFilter(this);
  };
  bindText(CalPowerEdit, &TRunControls::CalPowerText);
  bindText(IntRangeEdit, &TRunControls::IntRangeText);
  bindText(SignLevelEdit, &TRunControls::SignLevelText);
  bindText(DMname, &TRunControls::DmNameText);

  connect(RunButton, &QPushButton::clicked, this, [this] { Start(TRunCommand::Run); });
  // With more than one record left out at a time the buttons open the
  // leave-k-out window; with one they run the robustness analysis.
  connect(RobItButton, &QPushButton::clicked, this, [this] {
    // With 3 in the box and a LeaveOut callback set, this calls LeaveOut(false, 3); without the
    // callback the plain analysis runs. The first argument is false for items and true for
    // experts.
    if (RobKBox->value() > 1 && analyses_.LeaveOut)
      analyses_.LeaveOut(false, RobKBox->value());
    else
      Start(TRunCommand::RobustnessItems);
  });
  connect(RobExButton, &QPushButton::clicked, this, [this] {
    if (RobKBox->value() > 1 && analyses_.LeaveOut)
      analyses_.LeaveOut(true, RobKBox->value());
    else
      Start(TRunCommand::RobustnessExperts);
  });
  // The callback may be unset, in which case the click does nothing; the same holds for
  // cross-validation below.
  connect(CompareButton, &QPushButton::clicked, this, [this] {
    if (analyses_.Compare && !Working()) analyses_.Compare();
  });
  connect(CrossValButton, &QPushButton::clicked, this, [this] {
    if (analyses_.CrossValidate && !Working()) analyses_.CrossValidate();
  });
  connect(ResetButton, &QPushButton::clicked, this, [this] {
    dlg_.ResetRunDialog();
    Sync();
  });
  connect(CancelButton, &QPushButton::clicked, this, [this] {
    // Inside an MDI area the subwindow has to be closed, since closing just this widget would
    // leave its empty frame.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
      sub->close();
    else
      close();
  });
  for (int k = 0; k < ResultCommandCount; ++k) {
    connect(results_[static_cast<std::size_t>(k)], &QPushButton::clicked, this, [this, k] {
      dlg_.ResultCommand(static_cast<TResultCommand>(k));
      Sync();
    });
  }
  connect(WorkCancelButton, &QPushButton::clicked, this, [this] {
    // This only asks for the cancel; the window stays in its working state until WorkDone(). The
    // button goes off so that a click is seen to have counted, and ShowWorking() turns it on for
    // the next command.
    if (Working()) job_->RequestCancel();
    WorkCancelButton->setEnabled(false);
  });
}

bool RunWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Switching to another window or opening a popup menu does not end the typing, so the text is
    // not checked yet. The cast relies on this filter being installed on line edits only, as
    // bindText does.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      Leave(static_cast<QLineEdit*>(watched));
  }
  return QWidget::eventFilter(watched, event);
}

void RunWindow::Leave(QLineEdit* edit) {
  // Sync() may hide the edit that has the focus, which sends a focus loss from inside Sync().
  // ShowWorking() causes another when it disables the edits, and dlg_ must not change then.
  if (syncing_ || Working()) return;
  if (edit == CalPowerEdit)
    dlg_.CalPowerCheck();
  else if (edit == IntRangeEdit)
    dlg_.IntRangeCheck();
  else if (edit == SignLevelEdit)
    dlg_.SignLevelCheck();
  else if (edit == DMname)
    dlg_.DMnameExit();
  // Shows what the check made of the text, such as the red colour of an invalid value.
  Sync();
}

void RunWindow::Activated() {
  // While a command works, dlg_ is left as it is; WorkDone() calls Sync() itself.
  if (Working()) return;
  dlg_.Activate();
  Sync();
}

// Copies the state of dlg_ to the widgets and changes nothing in dlg_. It is called after each
// step that may alter more than the one widget the user touched.
void RunWindow::Sync() {
  syncing_ = true;
  // The lookup gives null when the choice matches none of the four ids; the buttons then stay as
  // they are.
  if (QAbstractButton* b = weights_->button(dlg_.WeightChoice)) b->setChecked(true);
  DMOptBox->setChecked(dlg_.DmOptBox);
  BayUpdBox->setChecked(dlg_.BayUpdBox);
  DiscrBox->setChecked(dlg_.DiscrBox);
  (dlg_.Chi2New ? Chi2NewButton : Chi2OldButton)->setChecked(true);
  (dlg_.InfNew ? InfNewButton : InfOldButton)->setChecked(true);
  SetText(CalPowerEdit, dlg_.CalPowerText);
  SetText(IntRangeEdit, dlg_.IntRangeText);
  SetText(SignLevelEdit, dlg_.SignLevelText);
  SetText(DMname, dlg_.DmNameText);
  Colour(CalPowerEdit, dlg_.CalPowerValid);
  Colour(IntRangeEdit, dlg_.IntRangeValid);
  Colour(SignLevelEdit, dlg_.SignLevelValid);
  for (QWidget* w :
       {static_cast<QWidget*>(SignLevelEdit), static_cast<QWidget*>(SignLevelLabel),
        static_cast<QWidget*>(SignLevelLabelMin), static_cast<QWidget*>(SignLevelLabelMax)})
    w->setVisible(dlg_.SignLevelVisible);
  SignLevelLabelMin->setText(FromCase(dlg_.SignLevelLabelMin));
  SignLevelLabelMax->setText(FromCase(dlg_.SignLevelLabelMax));
  // Also what turns the result buttons on again after a command, because ShowWorking() leaves them
  // off.
  for (int k = 0; k < ResultCommandCount; ++k)
    results_[static_cast<std::size_t>(k)]->setEnabled(
        dlg_.IsEnabled(static_cast<TResultCommand>(k)));
  DBLossButton->setText(FromCase(dlg_.BLossCaption));
  DRobustnessButton->setText(FromCase(dlg_.RobustnessCaption));
  DEScoresButton->setText(FromCase(dlg_.EScoresCaption));
  SearchNoteLabel->setText(FromCase(dlg_.SearchNote));
  SearchNoteLabel->setVisible(!dlg_.SearchNote.empty());
  ResultArea->setVisible(dlg_.ResultAreaShown);
  SetCaption(dlg_.Caption);
  syncing_ = false;
}

void RunWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The contents keep their own size: the window grows by the result area
  // (or the progress bar) when it unfolds and shrinks by it when it folds
  // away.
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  // The first resize has no valid old size to take a difference from, and a window outside an MDI
  // area needs no help.
  if (!sub || !event->oldSize().isValid()) return;
  const QSize d = event->size() - event->oldSize();
  // If the contents grow from 400 x 500 to 400 x 620, the subwindow gets 120 more in height and
  // keeps the size of its frame.
  sub->resize(sub->size() + d);
}

void RunWindow::SetCaption(const std::string& caption) {
  const QString text = FromCase(caption);
  // ShowProgress() comes here at each timer tick; an unchanged caption must not emit
  // CaptionChanged each time.
  if (windowTitle() == text) return;
  setWindowTitle(text);
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->setWindowTitle(text);
  Q_EMIT CaptionChanged(text);
}

bool RunWindow::Working() const { return work_ != nullptr; }

// Without a command at work, this gives a count of 0 of 0 with the dialog's own caption.
TWorkProgress RunWindow::Progress() const {
  return work_ ? work_->Progress() : TWorkProgress{0, 0, dlg_.Caption};
}

void RunWindow::Start(TRunCommand cmd) {
  // One command at a time: a second one would replace work_ while the job still uses it.
  if (Working()) return;
  // A click on a button takes the focus from an edit first; a key does not.
  if (DMname->hasFocus()) dlg_.DMnameExit();
  // Starting a run makes deleted and cut rows final, as the Calculate check does.
  listener_.DiscardUndoHistory();
  // Built in a local first, so a failed allocation leaves work_ null and the window ready for
  // input.
  std::unique_ptr<TRunWork> work;
  try {
    work = std::make_unique<TRunWork>(c_, view_, dlg_, cmd);
  } catch (const std::bad_alloc&) {
    // No room for the working copy: nothing ran, nothing changed.
    listener_.ShowMessage(EngineErrorMessage(ErrEngineException, 0, 0));
    return;
  }
  // Set before the job starts, since Execute() may report progress from then on.
  work->OnProgress = hook_;
  // Must come before ShowWorking(), which reads the first progress from work_ and moves the focus;
  // Leave() ignores that focus change because Working() already holds.
  work_ = std::move(work);
  ShowWorking(true);
  // An optional callback, called with true here and with false in WorkDone(); the two calls must
  // stay paired.
  if (lock_) lock_(true);
  // The job gets the bare pointer, while work_ keeps the object alive until WorkDone() takes it.
  // Nothing else may reset work_ while the job runs.
  TRunWork* running = work_.get();
  job_->Start([running](TWorkCallback&) { running->Execute(); },
              [running] { running->RequestCancel(); });
}

void RunWindow::ShowWorking(bool working) {
  // Direct children are enough, as disabling a widget disables what is inside it.
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w != WorkArea) w->setEnabled(!working);
  // Turns the result buttons off at the start and does not turn them on at the end, when
  // isEnabled() is already false. They wait for Sync(), which knows which results exist.
  for (QPushButton* b : results_) b->setEnabled(!working && b->isEnabled());
  WorkCancelButton->setEnabled(working);
  // A range of 0 to 0 shows a busy bar until a total is known.
  WorkProgress->setRange(0, 0);
  WorkProgress->setFormat(QStringLiteral("%v of %m"));
  WorkArea->setVisible(working);
  if (working) {
    // Disabling the other controls takes the focus from them; here the Cancel button can be
    // pressed from the keyboard.
    WorkCancelButton->setFocus();
    progressTimer_->start();
    // Shows the first state now, not one timer interval later.
    ShowProgress();
  } else {
    progressTimer_->stop();
  }
}

void RunWindow::ShowProgress() {
  if (!work_) return;
  const TWorkProgress p = work_->Progress();
  // With Shown 3 and Total 10 the bar reads "3 of 10"; with Total 0 it stays busy. The range is
  // set before the value, because the bar ignores a value outside its range.
  if (p.Total > 0) {
    WorkProgress->setRange(0, p.Total);
    WorkProgress->setValue(p.Shown);
  } else {
    WorkProgress->setRange(0, 0);
  }
  SetCaption(p.Text);
}

void RunWindow::WorkDone() {
  // Taking the work out makes Working() false, so the calls below, and a close among them, find
  // the window idle. If no work is left, the rest is skipped.
  std::unique_ptr<TRunWork> work = std::move(work_);
  if (!work) return;
  ShowWorking(false);
  if (lock_) lock_(false);
  // Finish() calls out through the listener, and the window may be destroyed before it returns.
  // The pointer is then null and no member may be touched.
  QPointer<RunWindow> self(this);
  const bool applied = work->Finish(listener_);
  // Frees the work before the window is shown anew or closed.
  work.reset();
  if (!self) return;
  Sync();
  Q_EMIT WorkFinished(applied);
  // Makes good the close that closeEvent() put off; Working() is false by now, so this time it is
  // accepted.
  if (closeWhenDone_) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
      sub->close();
    else
      close();
  }
}

void RunWindow::closeEvent(QCloseEvent* event) {
  if (Working()) {
    // The command stops first; the window closes when it has.
    closeWhenDone_ = true;
    // Only a request: the event loop must go on running so that Finished can reach WorkDone().
    job_->RequestCancel();
    event->ignore();
    return;
  }
  // Reached only when no command is at work, so dlg_ is not closed under a running one.
  dlg_.Close();
  event->accept();
}

}  // namespace orvane::gui
