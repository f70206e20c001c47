// The questions and messages of the core's commands as real dialogs: message
// boxes with the named buttons, the open and save file dialogs, the busy
// cursor and the main window's title; and the system clipboard as text.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "case/Prompts.h"
#include "reports/OutputChannel.h"

class QWidget;

namespace orvane::gui {

// Texts of the case are 8-bit (Latin-1) and go through these two at the
// window boundary.
QString FromCase(const std::string& text);
std::string ToCase(const QString& text);
// File names are the file system's bytes.
QString FromPath(const std::string& path);
std::string ToPath(const QString& path);
// A message of the core may hold both: a file name (the file system's UTF-8)
// and texts of the case (Latin-1). Valid UTF-8 is read as such, anything
// else as Latin-1.
QString FromMessage(const std::string& text);

inline constexpr const char* WarningsHeading = "The case was read with these warnings:";

// "Name (.ext)|*.ext|Other (.xyz)|*.xyz" as a Qt file dialog filter list.
QString QtFilter(const std::string& filter);

class QtPrompts final : public IPrompts {
 public:
  // `parent` is the window the dialogs belong to, which RepaintMainWindow
  // repaints; `setTitle` carries out SetTitle on it.
  QtPrompts(QWidget* parent, std::function<void(const QString&)> setTitle);
  ~QtPrompts() override;

  void ShowMessage(const std::string& text, TBoxKind kind) override;
  TButton Ask(const std::string& text, TBoxKind kind, const std::vector<TButton>& buttons) override;
  std::optional<std::string> ChooseOpenFile(const std::string& initialName,
                                            const std::string& filter) override;
  std::optional<std::string> ChooseSaveFile(const std::string& fileName,
                                            const std::string& filter) override;
  // One box listing every warning, scrollable when there are many.
  void ShowWarnings(const std::vector<std::string>& warnings) override;
  void BusyCursor(bool busy) override;
  void SetTitle(const std::string& title) override;
  void RepaintMainWindow() override;
  // The parent's status bar, when it is a main window.
  void ShowStatus(const std::string& text) override;
  // The work on a BackgroundJob; after a moment a box over the parent shows
  // what it does with a progress bar and Cancel, and takes the input meanwhile.
  bool RunLongWork(const std::string& what,
                   const std::function<void(const TStep& step)>& work) override;
  // How long the work runs before its box shows (tests show it at once).
  void SetLongWorkDelay(int ms) { longWorkDelayMs_ = ms; }

 private:
  QWidget* parent_;
  std::function<void(const QString&)> setTitle_;
  int busy_ = 0;  // override cursors pushed by BusyCursor(true)
  int longWorkDelayMs_ = 300;
};

class QtClipboard final : public IClipboard {
 public:
  std::string GetText() const override;
  void SetText(std::string text) override;
};

}  // namespace orvane::gui
