// Prompts answered from a script, for the tests of commands that ask the user:
// each question takes the next scripted answer (a test fails on a question it
// did not expect), each dialog the next scripted file name, and everything
// shown is recorded in order.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "case/Prompts.h"

namespace orvane::test {

class ScriptedPrompts : public IPrompts {
 public:
  // What the next questions answer and the next dialogs return (nullopt:
  // cancelled), in order.
  ScriptedPrompts& answer(TButton b) {
    answers_.push_back(b);
    return *this;
  }
  ScriptedPrompts& file(std::optional<std::string> name) {
    files_.push_back(std::move(name));
    return *this;
  }

  void ShowMessage(const std::string& text, TBoxKind kind) override;
  TButton Ask(const std::string& text, TBoxKind kind, const std::vector<TButton>& buttons) override;
  std::optional<std::string> ChooseOpenFile(const std::string& initialName,
                                            const std::string& filter) override;
  std::optional<std::string> ChooseSaveFile(const std::string& fileName,
                                            const std::string& filter) override;
  void BusyCursor(bool busy) override { Log.push_back(busy ? "busy" : "idle"); }
  void SetTitle(const std::string& title) override { Titles.push_back(title); }
  void ShowStatus(const std::string& text) override { Statuses.push_back(text); }

  std::vector<std::string> Messages;   // texts of the boxes with OK only
  std::vector<std::string> Questions;  // texts of the questions asked
  std::vector<std::string> Titles;     // every title set, in order
  std::vector<std::string> Statuses;   // every status line, in order
  std::vector<std::string> Log;        // busy cursor changes
  // The name and filter each dialog offered.
  std::vector<std::pair<std::string, std::string>> Dialogs;
  bool Exhausted() const { return answers_.empty() && files_.empty(); }

 private:
  std::deque<TButton> answers_;
  std::deque<std::optional<std::string>> files_;
};

}  // namespace orvane::test
