/*
 * Answers prompts from queues prepared beforehand and records what was shown, so that a test can
 * run without a user and check the texts afterwards. Open and save dialogs draw on one shared
 * queue of files, so its entries must follow the order in which the dialogs appear.
 */
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace orvane::test {

void ScriptedPrompts::ShowMessage(const std::string& text, TBoxKind /*kind*/) {
  Messages.push_back(text);
}

TButton ScriptedPrompts::Ask(const std::string& text, TBoxKind /*kind*/,
                             const std::vector<TButton>& buttons) {
  Questions.push_back(text);
  // An unscripted question fails the test but still gets the last button offered, or Cancel when
  // there is none, so the calling code can continue.
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected question: " << text;
    return buttons.empty() ? TButton::Cancel : buttons.back();
  }
  const TButton b = answers_.front();
  answers_.pop_front();
  return b;
}

std::optional<std::string> ScriptedPrompts::ChooseOpenFile(const std::string& initialName,
                                                           const std::string& filter) {
  Dialogs.emplace_back(initialName, filter);
  if (files_.empty()) {
    ADD_FAILURE() << "unexpected open dialog";
    return std::nullopt;
  }
  auto f = files_.front();
  files_.pop_front();
  return f;
}

std::optional<std::string> ScriptedPrompts::ChooseSaveFile(const std::string& fileName,
                                                           const std::string& filter) {
  Dialogs.emplace_back(fileName, filter);
  if (files_.empty()) {
    ADD_FAILURE() << "unexpected save dialog";
    return std::nullopt;
  }
  auto f = files_.front();
  files_.pop_front();
  return f;
}

}  // namespace orvane::test
