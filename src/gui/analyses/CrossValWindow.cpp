/*
 * Lets the user set up a cross-validation, runs it in the background and shows totals per training
 * size, a curve and the splits of one chosen size. Run checks the inputs and starts the job, which
 * fills pending_. ShowResults accepts that into result_ and redraws everything, while picking
 * another size only rebuilds the splits table from result_. A cancelled or failed job leaves
 * result_ as it was.
 */
#include "gui/analyses/CrossValWindow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "batch/BatchAnalyses.h"
#include "case/CLocale.h"
#include "gui/graphics/PlotCanvas.h"
#include "gui/shell/QtPrompts.h"
#include "reports/AnalysisReports.h"
#include "reports/PlotData.h"

namespace orvane::gui {

TCrossValWindow::TCrossValWindow(TAnalysisContext context, QWidget* parent)
    : TAnalysisWindow(std::move(context), parent) {
  setObjectName(QStringLiteral("CrossValWindow"));
  setWindowTitle(QStringLiteral("Cross-validation"));
  RunButton->setText(QStringLiteral("Run"));

  SizesEdit = new QLineEdit(this);
  SizesEdit->setObjectName(QStringLiteral("SizesEdit"));
  SizesEdit->setPlaceholderText(QStringLiteral("0.8 of the seed items"));
  SizesEdit->setToolTip(
      QStringLiteral("K, a range A..B or a list; N is the number of seed items (2..N-1)"));
  MaxSplitsBox = new QSpinBox(this);
  MaxSplitsBox->setObjectName(QStringLiteral("MaxSplitsBox"));
  MaxSplitsBox->setRange(1, 1000000);
  MaxSplitsBox->setValue(DefaultMaxSplits);
  SeedEdit = new QLineEdit(QString::number(DefaultSplitSeed), this);
  SeedEdit->setObjectName(QStringLiteral("SeedEdit"));
  auto* form = new QFormLayout;
  // Counted once for the label; Run counts again when it resolves the sizes.
  const int seeds = CrossValSeedCount(*Context().Case);
  form->addRow(QStringLiteral("Training sizes (of %1 seed items):").arg(seeds), SizesEdit);
  form->addRow(QStringLiteral("At most this many splits:"), MaxSplitsBox);
  form->addRow(QStringLiteral("Seed of a sample of splits:"), SeedEdit);
  Body()->addLayout(form);

  TotalsTable = MakeTable(this);
  TotalsTable->setObjectName(QStringLiteral("TotalsTable"));
  SizeBox = new QComboBox(this);
  SizeBox->setObjectName(QStringLiteral("SizeBox"));
  SplitsTable = MakeTable(this);
  SplitsTable->setObjectName(QStringLiteral("SplitsTable"));
  Curve = new TPlotCanvas(this);
  Curve->setMinimumSize(400, 260);
  Curve->hide();
  auto* splitsBar = new QHBoxLayout;
  splitsBar->addWidget(new QLabel(QStringLiteral("Splits of the training size:"), this));
  splitsBar->addWidget(SizeBox);
  splitsBar->addStretch(1);
  Body()->addWidget(TotalsTable, 1);
  Body()->addWidget(Curve, 2);
  Body()->addLayout(splitsBar);
  Body()->addWidget(SplitsTable, 3);

  connect(RunButton, &QPushButton::clicked, this, [this] { Run(); });
  // Picking a size starts no new job; it only shows another part of result_.
  connect(SizeBox, &QComboBox::currentIndexChanged, this, [this] { ShowSplits(); });
  Summary->setText(QStringLiteral(
      "Scores the decision maker built on training seed items on the other seed items, "
      "against the equal-weight decision maker"));
  resize(1000, 760);
}

bool TCrossValWindow::Run() {
  TCrossValOptions o;
  o.MaxSplits = MaxSplitsBox->value();
  bool seedOk = false;
  o.Seed = SeedEdit->text().trimmed().toULongLong(&seedOk);
  // The conversion fails for empty text, a negative number, anything that is not a whole number,
  // and a value too large for 64 bits.
  if (!seedOk) {
    Context().Prompts->ShowMessage("The seed must be a whole number of 0 or more");
    return false;
  }
  const std::string text = ToCase(SizesEdit->text());
  // A blank field is valid: TrainSizes then keeps its default.
  if (!SizesEdit->text().trimmed().isEmpty()) {
    const auto ranges = ParseTrainSizes(text);
    // Checking takes two steps: parsing needs only the text, while resolving needs the number of
    // seed items in the case. Either failure returns before any state of the window changes.
    if (!ranges) {
      Context().Prompts->ShowMessage(
          "The training sizes are a number K, a range A..B or a list of them, with N for the "
          "number of seed items (2..N-1)");
      return false;
    }
    std::string message;
    const auto sizes = ResolveTrainSizes(*ranges, CrossValSeedCount(*Context().Case), message);
    if (!sizes) {
      Context().Prompts->ShowMessage(message);
      return false;
    }
    o.TrainSizes = *sizes;
  }
  const TRunControls controls = Context().Controls();
  // Held apart from ran_ until the job succeeds, because ran_ belongs to the results on show and
  // Header still reads it.
  running_ = controls;
  bayes_ = Context().Case->Settings.BayesianUpdates;
  power_ = Context().Case->Settings.CalibrationPower;
  Summary->setText(QStringLiteral("Cross-validating..."));
  return StartJob([this, controls, o](TCase& view, TWorkCallback& work) {
    // The callback exists only once the job runs, and the captured options are const in this
    // lambda, so a copy takes the pointer.
    TCrossValOptions withWork = o;
    withWork.Work = &work;
    pending_ = CrossValidateWithControls(view, controls, withWork);
  });
}

TCrossValHeader TCrossValWindow::Header() const {
  // The significance level comes from the result itself, the weight choice and optimisation
  // setting from the controls of the accepted run.
  return {bayes_, ran_.WeightChoice, ran_.DmOptBox, result_.Run.SigLevel, power_};
}

void TCrossValWindow::ShowResults() {
  // Has to precede the move below, or a cancelled job would overwrite the results on show.
  if (!JobGaveResults(pending_.Code(), pending_.Message())) return;
  result_ = std::move(pending_);
  ran_ = running_;
  const TCrossValidation& cv = result_.CrossVal;
  int higher = 0, ran = 0;
  for (const TTrainSizeResult& s : cv.Sizes) {
    higher += s.PerformanceHigher;
    // Failed splits are left out of the total. Sizes with 20 splits, 1 of them failed, and 10
    // splits, none failed, give 19 + 10 = 29.
    ran += static_cast<int>(s.Splits.size()) - s.Failed;
  }
  Summary->setText(QStringLiteral("%1 seed items; the performance DM scores higher than the "
                                  "equal-weight DM in %2 of %3 splits")
                       .arg(cv.SeedIds.size())
                       .arg(higher)
                       .arg(ran));
  ShowTable(TotalsTable,
            std::make_unique<TResultTable>(CrossValSizesTable(cv, Header(), *Context().Format)));
  // Clearing and refilling the box changes its current index, and each change would call
  // ShowSplits while the list is half built. With signals blocked, the one explicit call below
  // does the work.
  SizeBox->blockSignals(true);
  SizeBox->clear();
  for (const TTrainSizeResult& s : cv.Sizes) SizeBox->addItem(QString::number(s.Train));
  SizeBox->setCurrentIndex(0);
  SizeBox->blockSignals(false);
  ShowSplits();
  // A single training size makes no curve, so the plot is hidden and keeps its old data.
  Curve->setVisible(cv.Sizes.size() > 1);
  if (cv.Sizes.size() > 1) Curve->SetResult(CrossValCurvePlot(cv));
}

void TCrossValWindow::ShowSplits() {
  const int at = SizeBox->currentIndex();
  const TCrossValidation& cv = result_.CrossVal;
  // The index is -1 when the box is empty. Otherwise it is also the position in cv.Sizes, because
  // ShowResults adds the items in that order.
  if (at < 0 || static_cast<std::size_t>(at) >= cv.Sizes.size()) {
    ShowTable(SplitsTable, nullptr);
    return;
  }
  ShowTable(SplitsTable, std::make_unique<TResultTable>(CrossValSplitsTable(
                             cv, static_cast<std::size_t>(at), Header(), *Context().Format)));
}

void TCrossValWindow::WriteReport(TOutputChannel& out) {
  // Covers all training sizes, not just the one picked in SizeBox, and works from result_, so an
  // unaccepted run never reaches the file.
  WriteCrossValReport(result_.CrossVal, Header(), out, Context().Case->FileData.CaseName,
                      *Context().Format, UserShortDate);
}

// The job writes to pending_, a member of this class that is gone by the time the base destructor
// runs.
TCrossValWindow::~TCrossValWindow() { StopJob(); }

}  // namespace orvane::gui
