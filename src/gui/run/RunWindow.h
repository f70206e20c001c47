// The run window "Run Parameters": every control bound to the core's run
// control (TRunDlg); RUN and the robustness analyses done on a worker thread
// with a progress bar and a Cancel button; RESET, CANCEL and the result area
// with its six commands, which switch what the sheets show.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "run/RunDlg.h"
#include "run/RunWork.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace orvane::gui {

class BackgroundJob;

class RunWindow : public QWidget {
  Q_OBJECT

 public:
  // Messages and window effects go to `listener` (the main window).
  RunWindow(TCase& c, TViewState& view, TRunListener& listener, QWidget* parent = nullptr);
  ~RunWindow() override;

  TRunDlg& Dlg() { return dlg_; }
  // A command is working on its thread.
  bool Working() const;
  // What the progress bar shows while it works.
  TWorkProgress Progress() const;

  // The main window locks its menus and tool bar while a command works
  // (true) and frees them afterwards (false).
  void SetLockHandler(std::function<void(bool)> handler) { lock_ = std::move(handler); }
  // The analyses beyond RUN: the comparison of weight methods, cross-validation,
  // and the robustness buttons with more than one record left out (K > 1).
  struct AnalysisHandlers {
    std::function<void()> Compare;
    std::function<void()> CrossValidate;
    std::function<void(bool onExperts, int k)> LeaveOut;
  };
  void SetAnalysisHandlers(AnalysisHandlers handlers) { analyses_ = std::move(handlers); }
  // Called on the worker thread at each progress report (tests hold the
  // command at a chosen step with it).
  void SetProgressHook(std::function<void(const TWorkProgress&)> hook) { hook_ = std::move(hook); }

  // The window was activated: captions reset, the DM name emptied.
  void Activated();
  // The controls show the run control's state again.
  void Sync();

  // --- The controls, each named as its object ---------------------------
  QRadioButton* GlButton = nullptr;
  QRadioButton* EqButton1 = nullptr;
  QRadioButton* ItButton = nullptr;
  QRadioButton* UsButton = nullptr;
  QCheckBox* DMOptBox = nullptr;
  QCheckBox* BayUpdBox = nullptr;
  QCheckBox* DiscrBox = nullptr;
  QRadioButton* Chi2NewButton = nullptr;
  QRadioButton* Chi2OldButton = nullptr;
  QRadioButton* InfNewButton = nullptr;
  QRadioButton* InfOldButton = nullptr;
  QLineEdit* CalPowerEdit = nullptr;
  QLineEdit* IntRangeEdit = nullptr;
  QLineEdit* DMname = nullptr;
  QLabel* SignLevelLabel = nullptr;
  QLabel* SignLevelLabelMin = nullptr;
  QLabel* SignLevelLabelMax = nullptr;
  QLineEdit* SignLevelEdit = nullptr;
  QPushButton* RunButton = nullptr;
  QPushButton* RobItButton = nullptr;
  QPushButton* RobExButton = nullptr;
  QPushButton* ResetButton = nullptr;
  QPushButton* CancelButton = nullptr;
  // How many records the robustness buttons leave out at a time (1: the
  // robustness analysis), and the analyses beyond RUN.
  QSpinBox* RobKBox = nullptr;
  QPushButton* CompareButton = nullptr;
  QPushButton* CrossValButton = nullptr;
  QWidget* ResultArea = nullptr;
  QLabel* SearchNoteLabel = nullptr;
  QLabel* DisplayLabel = nullptr;
  QPushButton* DSolutionButton = nullptr;
  QPushButton* DEScoresButton = nullptr;
  QPushButton* DBLossButton = nullptr;
  QPushButton* DRobustnessButton = nullptr;
  QPushButton* RangeExpertsButton = nullptr;
  QPushButton* RangeItemsButton = nullptr;
  // Shown while a command works.
  QWidget* WorkArea = nullptr;
  QProgressBar* WorkProgress = nullptr;
  QPushButton* WorkCancelButton = nullptr;

 Q_SIGNALS:
  // The window's caption changed (the sub-window shows it).
  void CaptionChanged(const QString& caption);
  // A command's results were taken into the case.
  void WorkFinished(bool applied);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  QLayout* BuildOptions();
  QLayout* BuildFields();
  QLayout* BuildCommands(const QFont& bold);
  void BuildWorkArea();
  void BuildResultArea(const QFont& bold);
  void Connect();
  void Start(TRunCommand cmd);
  void WorkDone();
  void ShowProgress();
  void ShowWorking(bool working);
  void Leave(QLineEdit* edit);
  void SetCaption(const std::string& caption);

  TCase& c_;
  TViewState& view_;
  TRunListener& listener_;
  TRunDlg dlg_;
  // The command at work until WorkDone finishes it, and the job that runs
  // it, which goes first: it may still pass a cancel on to the command.
  std::unique_ptr<TRunWork> work_;
  std::unique_ptr<BackgroundJob> job_;
  std::function<void(bool)> lock_;
  AnalysisHandlers analyses_;
  std::function<void(const TWorkProgress&)> hook_;
  QTimer* progressTimer_ = nullptr;
  bool syncing_ = false;
  bool closeWhenDone_ = false;
  std::array<QPushButton*, ResultCommandCount> results_{};
  QButtonGroup* weights_ = nullptr;
};

}  // namespace orvane::gui
