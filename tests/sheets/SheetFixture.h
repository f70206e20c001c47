// A small case for the sheet tests: three seed items (one UNI, one with a
// negative realisation on a lower-case "log" scale, one at 0), one item whose
// realisation was cleared, two experts and, on demand, a decision maker.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "case/Globals.h"
#include "case/NumFormat.h"
#include "case/Utils.h"
#include "case/ViewState.h"
#include "sheets/GridSource.h"
#include "support/CaseBuilder.h"

namespace orvane::test {

// x right-aligned in 10 characters: a number in the start format.
inline std::string R10(const std::string& x) { return std::string(10 - x.size(), ' ') + x; }

// Every row of an exported grid gives each column the same number of
// characters, so that the columns of the text report line up.
inline void ExpectColumnsLineUp(const TGridSource& sheet) {
  for (int col = 0; col < sheet.ColCount(); ++col) {
    const std::size_t width = sheet.CellText(col, 0, TCellForm::Export).size();
    for (int row = 0; row < sheet.RowCount(); ++row) {
      EXPECT_EQ(sheet.CellText(col, row, TCellForm::Export).size(), width)
          << "cell (" << col << ", " << row << ") \"" << sheet.CellText(col, row, TCellForm::Export)
          << "\"";
    }
  }
}

struct SheetCase {
  std::unique_ptr<TCase> c;
  TViewState view;
  TNumFormat format;

  SheetCase() {
    c = CaseBuilder()
            .item("S1", "UNI", 10.0f)
            .itemName("S1", "First seed")
            .item("S2", "log", -2.0f)
            .itemName("S2", "Second")
            .item("T1", "LOG")
            .itemName("T1", "Target")
            .item("S3", "LOG", 0.0f)
            .expert("A", "Alice")
            .expert("B")
            .assess("A", "S1", {8, 10, 12})
            .assess("A", "S2", {-3, -2.5f, -1})
            .assess("A", "T1", {1, 2, 3})
            .assess("B", "S1", {9, 11, 13.5f})
            .assess("B", "S2", {-2.5f, -2, -1.5f})
            .assess("B", "S3", {0.001f, 0.01f, 0.1f})
            .build();
    c->FileData.CaseName = "demo";
    TItemRec& t1 = *c->Items[3];
    t1.HasRealization = true;  // realisation cleared, the flag stays
    t1.Realization = MissingValue;
  }

  TExpertRec& Expert(int slot) { return *c->Experts[slot]; }

  // Counts the experts and adds a decision maker in slot 3 with its own
  // quantiles and scores.
  TExpertRec& AddDecisionMaker(bool robustness = false) {
    c->ExpertCount = 2;
    CreateDecisionMaker(*c, "DM1");
    TExpertRec& dm = *c->Experts[3];
    const float values[4][3] = {
        {7, 10.5f, 14}, {-4, -2, 0.5f}, {0.5f, 2.5f, 4}, {0.002f, 0.02f, 0.2f}};
    for (int i = 1; i <= 4; ++i) {
      TAssessRec* a = FindAssessment(&dm, c->Items[i].get());
      for (int j = 1; j <= 3; ++j) a->Values[j] = values[i - 1][j - 1];
    }
    dm.MeanInfoTotal = 1.5f;
    dm.MeanInfoRealiz = 0.75f;
    dm.Calibration = 0.5f;
    dm.DmSettings.RobustnessDone = robustness;
    dm.DmSettings.WeightMethod = WeightItem;
    dm.DmSettings.SigLevelInForce = 0.05f;
    dm.DmSettings.CalibrationPower = 1.0f;
    dm.DmSettings.DmOptimisation = true;
    return dm;
  }
};

}  // namespace orvane::test
