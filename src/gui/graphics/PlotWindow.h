// A plot window of the Graphics menu: one of the four plots of the case's
// last results, drawn by the plots library from the data the core makes; the
// item plot and the DM distribution choose their item in a list. The data is
// asked of the core again whenever the window is refreshed (after a run, on
// activation, when another item is chosen). "Save Picture..." writes the plot
// as PNG or SVG.
#pragma once

#include <QWidget>

#include "case/Globals.h"
#include "case/Prompts.h"
#include "reports/PlotData.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace orvane::gui {

class TPlotCanvas;

class TPlotWindow : public QWidget {
  Q_OBJECT

 public:
  TPlotWindow(TCase& c, TPlotKind kind, IPrompts& prompts, QWidget* parent = nullptr);

  TPlotKind Kind() const { return kind_; }
  // The plot made again from the case; the item list follows the case's
  // items, keeping the item chosen when it is still there.
  void Refresh();
  // Chooses the item of an item plot by its id; false when there is none.
  bool ChooseItem(const std::string& id);
  const TPlotResult& Result() const;

  // The window's caption for a kind of plot.
  static QString CaptionOf(TPlotKind kind);

  QComboBox* ItemBox = nullptr;  // item and DM distribution plots only
  QPushButton* SaveButton = nullptr;
  TPlotCanvas* Canvas = nullptr;

 private:
  void FillItems();
  void Save();

  TCase& c_;
  TPlotKind kind_;
  IPrompts& prompts_;
  bool filling_ = false;
};

}  // namespace orvane::gui
