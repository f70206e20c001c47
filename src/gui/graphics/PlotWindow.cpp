/*
 * Shows one plot of the case with a save button and, for the plots of one item, a list of items.
 * Refresh is the centre: it refills the list where there is one, has the core make the plot, hands
 * the result to the canvas and enables saving only when a plot came out. The window keeps no
 * result of its own; Save and Result read the one on the canvas. The constructor therefore creates
 * the button and the canvas before its first Refresh.
 */
#include "gui/graphics/PlotWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/QtPrompts.h"
#include "gui/graphics/PlotCanvas.h"
#include "gui/plots/PlotPainter.h"
#include "reports/PictureSave.h"

namespace orvane::gui {

namespace {

bool OfItem(TPlotKind kind) { return kind == TPlotKind::Item || kind == TPlotKind::DmDistribution; }

}  // namespace

QString PlotWindow::CaptionOf(TPlotKind kind) {
  switch (kind) {
    case TPlotKind::Item:
      return QStringLiteral("Item Plot");
    case TPlotKind::DmDistribution:
      return QStringLiteral("DM Distribution");
    case TPlotKind::Scores:
      return QStringLiteral("Calibration and Information");
    case TPlotKind::Robustness:
      return QStringLiteral("Robustness Plot");
  }
  return {};
}

PlotWindow::PlotWindow(TCase& c, TPlotKind kind, IPrompts& prompts, QWidget* parent)
    : QWidget(parent), c_(c), kind_(kind), prompts_(prompts) {
  setObjectName(QStringLiteral("PlotWindow"));
  setWindowTitle(CaptionOf(kind));
  auto* bar = new QHBoxLayout;
  if (OfItem(kind)) {
    auto* label = new QLabel(QStringLiteral("Item:"), this);
    ItemBox = new QComboBox(this);
    ItemBox->setObjectName(QStringLiteral("ItemBox"));
    ItemBox->setMinimumContentsLength(16);
    label->setBuddy(ItemBox);
    bar->addWidget(label);
    bar->addWidget(ItemBox);
    // FillItems empties and refills the list, which emits this signal; without the check on
    // filling_ such a change would call Refresh, and so FillItems, again in the middle of the
    // filling.
    connect(ItemBox, &QComboBox::currentIndexChanged, this, [this] {
      if (!filling_) Refresh();
    });
  }
  bar->addStretch(1);
  SaveButton = new QPushButton(QStringLiteral("Save Picture..."), this);
  SaveButton->setObjectName(QStringLiteral("SaveButton"));
  SaveButton->setAutoDefault(false);
  bar->addWidget(SaveButton);
  connect(SaveButton, &QPushButton::clicked, this, &PlotWindow::Save);
  Canvas = new PlotCanvas(this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(Canvas, 1);
  resize(plots::DefaultPlotWidth, plots::DefaultPlotHeight + 40);
  Refresh();
}

const TPlotResult& PlotWindow::Result() const { return Canvas->Result(); }

void PlotWindow::FillItems() {
  const QString current = ItemBox->currentText();
  filling_ = true;
  ItemBox->clear();
  for (int i = 1; i <= MaxItems && c_.Items[i]; ++i)
    ItemBox->addItem(FromCase(c_.Items[i]->Id.str()).trimmed(), i);
  // The former choice is found by its text, so it survives a change of slot. When it is gone,
  // PlotItemSlot picks a slot for an empty id; without one the index stays -1 and nothing is
  // chosen.
  int at = current.isEmpty() ? -1 : ItemBox->findText(current);
  if (at < 0) {
    const int slot = PlotItemSlot(c_, "");
    at = slot > 0 ? ItemBox->findData(slot) : -1;
  }
  ItemBox->setCurrentIndex(at);
  filling_ = false;
}

bool PlotWindow::ChooseItem(const std::string& id) {
  if (!ItemBox) return false;
  const int at = ItemBox->findText(FromCase(id));
  if (at < 0) return false;
  ItemBox->setCurrentIndex(at);
  // setCurrentIndex signals only a change of index, so this call renews the plot when the item was
  // already chosen.
  Refresh();
  return true;
}

void PlotWindow::Refresh() {
  switch (kind_) {
    case TPlotKind::Item:
    case TPlotKind::DmDistribution: {
      FillItems();
      // The list carries slots counted from 1, which leaves 0 free to mean that nothing is chosen.
      const int slot = ItemBox->currentIndex() >= 0 ? ItemBox->currentData().toInt() : 0;
      TPlotResult r;
      if (slot == 0)
        r.Message = "The case has no items";
      else
        r = kind_ == TPlotKind::Item ? ItemPlot(c_, slot) : DmDistributionPlot(c_, slot);
      Canvas->SetResult(std::move(r));
      break;
    }
    case TPlotKind::Scores:
      Canvas->SetResult(ScoresPlot(c_));
      break;
    case TPlotKind::Robustness:
      Canvas->SetResult(RobustnessPlot(c_));
      break;
  }
  SaveButton->setEnabled(Result().Ok);
}

void PlotWindow::Save() {
  if (!Result().Ok) return;
  // A copy, since Result refers into the canvas and a Refresh before the bytes are made would
  // replace it.
  const TPlot plot = Result().Plot;
  const QSize size = Canvas->size();
  const TOutputOutcome r =
      SavePicture(prompts_, c_.FileData.CaseName + "_" + PlotKindWord(kind_), [&](bool svg) {
        const QByteArray bytes = svg ? plots::PlotSvg(plot, size) : plots::PlotPng(plot, size);
        return bytes.toStdString();
      });
  if (r.Status == TOutputOutcome::Failed) prompts_.ShowMessage(r.Error, TBoxKind::Error);
}

}  // namespace orvane::gui
