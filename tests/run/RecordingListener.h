// A run listener for the tests: records every message and window effect in
// the order they happen.
#pragma once

#include <string>
#include <vector>

#include "run/RunDlg.h"

namespace orvane::test {

// Turns each callback of the run window into a short string, so that a test can compare what was
// asked for with a plain vector of strings. Messages, effects and step captions go to separate
// lists, so the order is kept within a list but not between them. Nothing here empties the lists;
// a test that wants the effects of one action clears them just before it.
class RecordingListener : public TRunListener {
 public:
  std::vector<std::string> messages;
  std::vector<std::string> effects;
  std::vector<std::string> captions;

  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  // The names of the named steps.
  void Progress(int /*done*/, int /*total*/, const std::string& what) override {
    // Steps without a name are dropped, so captions holds no empty strings.
    if (!what.empty()) captions.push_back(what);
  }
  void ShowAssessment(int e, int slot) override {
    effects.push_back("assessment " + std::to_string(e) + "/" + std::to_string(slot));
  }
  void OpenExpertsWindow() override { effects.push_back("open experts"); }
  void RefreshExpertsWindow(bool toFront, int row) override {
    // A row of 0 or less is left out: (true, 1) gives "refresh experts front row 1", (true, 0)
    // gives "refresh experts front".
    effects.push_back(std::string("refresh experts") + (toFront ? " front" : "") +
                      (row > 0 ? " row " + std::to_string(row) : ""));
  }
  void DisplaySolution(TExpertRec& dm) override { effects.push_back("solution " + dm.Id.str()); }
  void CloseDmSheets(const TExpertRec& dm) override { effects.push_back("close " + dm.Id.str()); }
  void ExpertsViewReset() override { effects.push_back("experts data view"); }
  void CloseRangeGraphs() override { effects.push_back("close range graphs"); }
  void ShowRangeGraph(int kind, bool reuse) override {
    effects.push_back("range graph " + std::to_string(kind) + (reuse ? " reuse" : " new"));
  }
  void ShowRunWindow() override { effects.push_back("run window"); }
  void ShowItemsDataWindow() override { effects.push_back("items data"); }
  void ShowExpertLosses() override { effects.push_back("expert losses"); }

  // Compares whole strings, so "close" does not find "close DMaker 1".
  bool Has(const std::string& effect) const {
    for (const auto& e : effects)
      if (e == effect) return true;
    return false;
  }
};

}  // namespace orvane::test
