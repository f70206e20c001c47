// Robustness analyses of the smallest panels: one expert, one seed item.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "case/Utils.h"
#include "engine/Robustness.h"
#include "run/RunDlg.h"
#include "support/CaseBuilder.h"

namespace orvane {
namespace {

using test::CaseBuilder;

// Collects what the dialog shows, so a test can compare exact texts or, by an empty list, prove
// that a failure stayed silent.
class Messages : public TRunListener {
 public:
  std::vector<std::string> shown;
  void ShowMessage(const std::string& t) override { shown.push_back(t); }
};

// The only reduced run drops expert A and has nobody left to weigh. That must return false without
// a message and leave A in its slot.
TEST(RobustnessTiny, LeavingOutTheOnlyExpertFailsSilentlyAndKeepsTheCase) {
  auto c = CaseBuilder()
               .item("S1", "UNI", 15.0f)
               .item("S2", "UNI", 25.0f)
               .expert("A")
               .assess("A", "S1", {10, 15.5f, 20})
               .assess("A", "S2", {20, 26, 30})
               .build();
  // The full case must pass the check first, so the false below comes from the analysis and not
  // from bad input.
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
  TViewState view;
  Messages m;
  TRunDlg dlg(*c, view, &m);
  EXPECT_FALSE(dlg.RobustnessOnExperts());
  EXPECT_TRUE(m.shown.empty());
  EXPECT_EQ(c->ExpertCount, 1);
  EXPECT_EQ(c->Experts[1]->Id, "A");
  // Slots count from 1: A in 1, the None record in ExpertCount + 1 = 2, then the null that ends
  // the list.
  ASSERT_TRUE(c->Experts[2]);
  EXPECT_EQ(c->Experts[2]->Id, "None");
  EXPECT_EQ(c->Experts[3], nullptr);
}

// T1 has no realisation, so without S1 nothing is left to calibrate on and both experts end at
// weight zero.
TEST(RobustnessTiny, LeavingOutTheOnlySeedItemShowsTheEngineMessage) {
  auto c = CaseBuilder()
               .item("S1", "UNI", 15.0f)
               .item("T1", "UNI")
               .expert("A")
               .expert("B")
               .assess("A", "S1", {10, 15.5f, 20})
               .assess("A", "T1", {20, 26, 30})
               .assess("B", "S1", {12, 16, 22})
               .assess("B", "T1", {18, 24, 33})
               .build();
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
  TViewState view;
  Messages m;
  TRunDlg dlg(*c, view, &m);
  EXPECT_FALSE(dlg.RobustnessOnItems());
  EXPECT_EQ(m.shown, std::vector<std::string>{"The reduced run without seed item `S1` failed: All "
                                              "weights are zero. Calculations cancelled."});
  EXPECT_EQ(c->Items[1]->Id, "S1");
  EXPECT_EQ(c->Items[2]->Id, "T1");
  EXPECT_EQ(c->Items[3], nullptr);
  EXPECT_EQ(c->Experts[3]->Id, "None");
  EXPECT_EQ(c->Experts[4], nullptr);
}

}  // namespace
}  // namespace orvane
