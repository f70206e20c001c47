// What a command of the core asks of the user and how it shows that it is
// working: message boxes, questions with named buttons, the open and save
// dialogs, the busy cursor and the main window's title. The desktop program
// answers with real dialogs; the tests answer from a script.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// The questions the output files ask (OpenOutputFile and the picture and
// export writers).
class IOutputPrompts {
 public:
  virtual ~IOutputPrompts() = default;
  // The save dialog, offered `fileName` and `filter`; nullopt when cancelled.
  virtual std::optional<std::string> ChooseSaveFile(const std::string& fileName,
                                                    const std::string& filter) = 0;
  // A warning with the buttons OK (true) and Cancel (false).
  virtual bool ConfirmOverwrite(const std::string& message) = 0;
};

enum class TButton { Ok, Cancel, Yes, No };

// The icon and tone of a box: a plain information box, a warning (the save
// and overwrite questions), an error box, a confirmation (deleting rows).
enum class TBoxKind { Information, Warning, Error, Confirmation };

class IPrompts : public IOutputPrompts {
 public:
  // A modal box with the one button OK.
  virtual void ShowMessage(const std::string& text, TBoxKind kind = TBoxKind::Information) = 0;
  // A modal question with exactly these buttons, in this order; the answer is
  // the button pressed. Closing the box without a button answers Cancel when
  // it is offered, otherwise the last button.
  virtual TButton Ask(const std::string& text, TBoxKind kind,
                      const std::vector<TButton>& buttons) = 0;
  // The open dialog with this filter ("Name (.ext)|*.ext|..."), offering
  // `initialName`; nullopt when cancelled.
  virtual std::optional<std::string> ChooseOpenFile(const std::string& initialName,
                                                    const std::string& filter) = 0;

  // Warnings gathered by one command (the readers' warnings after opening a
  // case), shown together in one box; by default as one message, a line each.
  virtual void ShowWarnings(const std::vector<std::string>& warnings) {
    std::string text;
    for (const std::string& w : warnings) text += (text.empty() ? "" : "\n") + w;
    ShowMessage(text, TBoxKind::Warning);
  }

  // How long work shows itself; the defaults do nothing.
  virtual void BusyCursor(bool /*busy*/) {}
  virtual void SetTitle(const std::string& /*title*/) {}
  virtual void RepaintMainWindow() {}
  // A line in the status bar saying what a command did ("Saved ..."); it asks
  // nothing and waits for nothing.
  virtual void ShowStatus(const std::string& /*text*/) {}

  // Long work of a command (reading a large case file), shown with `what`:
  // `work` may run on a thread of its own, touching nothing but what it
  // owns, and reports its steps through `step` (done of total; a total of 0
  // has no measure), whose false answer asks it to stop. False when the user
  // cancelled: the command then drops what the work made, which may still be
  // running. By default the work runs here, to its end.
  using TStep = std::function<bool(int done, int total)>;
  virtual bool RunLongWork(const std::string& /*what*/,
                           const std::function<void(const TStep& step)>& work) {
    work([](int, int) { return true; });
    return true;
  }

  // IOutputPrompts: the overwrite question of the output files is a warning
  // with OK and Cancel.
  bool ConfirmOverwrite(const std::string& message) override {
    return Ask(message, TBoxKind::Warning, {TButton::Ok, TButton::Cancel}) == TButton::Ok;
  }
};

}  // namespace orvane
