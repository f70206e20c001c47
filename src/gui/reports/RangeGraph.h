// The range graph windows: the text of one graph (expertwise or itemwise),
// built once when the window opens, read-only in a fixed-pitch font; and the
// pair of them the main window keeps, at most one per kind, opened, reused,
// replaced and saved as the run window and the File menu ask.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "case/Globals.h"
#include "case/Prompts.h"
#include "engine/RunCalc.h"
#include "reports/RangeGraph.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QPlainTextEdit;

namespace orvane::gui {

class TRangeGraphWindow : public QWidget {
  Q_OBJECT

 public:
  // Builds the graph of `mode` (RangeExpertwise or RangeItemwise) from the
  // case; the items keep the intrinsic ranges it computed.
  TRangeGraphWindow(TCase& c, const TEngine& eng, TNumFormat& format, int mode,
                    QWidget* parent = nullptr);

  int Mode() const { return mode_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  // The view holds fewer lines than the graph.
  bool Truncated() const { return !RangeGraphFitsView(lines_); }
  QPlainTextEdit* TextView() const { return text_; }

  // "Save Range&Graph": the file is asked for, with the overwrite question.
  TOutputOutcome Save(TOutputChannel& out, IOutputPrompts& prompts, const std::string& caseName);

 private:
  int mode_;
  std::vector<std::string> lines_;
  QPlainTextEdit* text_ = nullptr;
  QLabel* hint_ = nullptr;
};

// The main window's two range graph windows.
class TRangeGraphs : public QObject {
  Q_OBJECT

 public:
  TRangeGraphs(QMdiArea& area, TCase& c, TNumFormat& format, QObject* parent = nullptr);
  ~TRangeGraphs() override;

  // The run window's range graph command: the window of `mode` is brought to
  // the front when `reuse` holds and it exists; otherwise a new one replaces
  // it (a graph longer than the view is told through `prompts`).
  void Show(int mode, bool reuse, const TEngine& eng, IPrompts& prompts);
  // Both windows are closed and forgotten.
  void CloseAll();
  // "Save Range&Graph": the window of the current mode (the other when that
  // one is closed). Nothing happens without a window.
  TOutputOutcome Save(TOutputChannel& out, IOutputPrompts& prompts, const std::string& caseName);

  TRangeGraphWindow* Window(int mode) const;
  QMdiSubWindow* SubWindow(int mode) const;
  const TRangeGraphWindows& State() const { return state_; }
  bool AnyOpen() const { return state_.CanSave(); }

 Q_SIGNALS:
  // A window opened or closed (the main window's menus follow).
  void Changed();

 private:
  void Activated(QMdiSubWindow* w);
  // The window of `mode` leaves the pair (closed by the user, or replaced).
  void Forget(int mode);
  void Drop(int mode);
  int Index(int mode) const { return mode == RangeExpertwise ? 1 : 0; }

  QMdiArea& area_;
  TCase& c_;
  TNumFormat& format_;
  TRangeGraphWindows state_;
  // Cleared when a window leaves the pair, before it is destroyed.
  QMdiSubWindow* windows_[2] = {nullptr, nullptr};
};

}  // namespace orvane::gui
