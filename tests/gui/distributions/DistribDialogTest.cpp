// The distribution parameters dialog through real events, opened as the items
// sheet opens it (right-click, family entry): the rows it shows, typing and
// leaving an edit, "OK" writing the quantiles and marking the file modified,
// a refused "OK", and "Cancel", Esc or the close box putting the former
// distribution back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "case/Utils.h"
#include "distributions/DistributionChoice.h"
#include "distributions/ExcDistr.h"
#include "gui/distributions/DistribDialog.h"
#include "support/CaseBuilder.h"

namespace orvane::gui {
namespace {

struct DistributionDialog : ::testing::Test {
  std::unique_ptr<TCase> c = orvane::test::CaseBuilder()
                                 .item("Depth", "UNI")
                                 .expert("Hansen")
                                 .assess("Hansen", "Depth", {10.5f, 15.0f, 19.5f})
                                 .build();
  TViewState view;
  TDistribForm form;
  TNumFormat format;
  int closed = 0;
  std::unique_ptr<DistribDialog> dlg;

  TAssessRec& A() { return *c->Experts[1]->Assess[1]; }

  // The right-click on the row, the family's menu entry, the window.
  void Open(int kind) {
    PrepareDistributionDialog(form, view, c->Experts[1].get(), c->Items[1].get(), A());
    ChooseDistribution(A(), kind, c->Quantiles.Count);
    dlg =
        std::make_unique<DistribDialog>(form, *c, view.CurrentExpert, format, [this] { ++closed; });
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
  }
  void Type(int row, const QString& text) {
    QLineEdit* e = dlg->ParamEdit(row);
    e->setFocus();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e, text);
  }
  QString Shown(int row) const { return dlg->ParamEdit(row)->text().trimmed(); }
  bool Red(int row) const {
    return dlg->ParamEdit(row)->palette().color(QPalette::Base) == QColor(255, 0, 0);
  }
  void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
};

TEST_F(DistributionDialog, UniformFitsTheQuantilesAndOkWritesTheNewOnesBack) {
  Open(DistUniform);
  EXPECT_EQ(dlg->windowTitle(), "Hansen / Depth");
  EXPECT_EQ(dlg->HeadingLabel()->text(), "Enter Uniform parameters: ");
  EXPECT_EQ(dlg->ParamLabel(1)->text(), "Lower Bound");
  EXPECT_EQ(dlg->ParamLabel(2)->text(), "Upper Bound");
  EXPECT_EQ(Shown(1), "10");
  EXPECT_EQ(Shown(2), "20");
  EXPECT_FALSE(dlg->ParamEdit(3)->isVisible());
  EXPECT_FALSE(dlg->ParamEdit(4)->isVisible());
  EXPECT_FALSE(dlg->OutOfBoundsLabel()->isVisible());

  // Uniform on [10, 30] has its 5 %, 50 % and 95 % quantiles at 11, 20, 29.
  Type(2, "30");
  Click(dlg->OkButton());
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(closed, 1);
  EXPECT_FLOAT_EQ(A().Values[1], 11.0f);
  EXPECT_FLOAT_EQ(A().Values[2], 20.0f);
  EXPECT_FLOAT_EQ(A().Values[3], 29.0f);
  EXPECT_EQ(A().Distrib.Kind, DistUniform);
  EXPECT_TRUE(c->FileData.Files[FileAssessments].Modified);
}

// Enter in a parameter takes it and presses the default button, OK.
TEST_F(DistributionDialog, EnterTakesTheValueAndPressesOk) {
  Open(DistUniform);
  EXPECT_TRUE(dlg->OkButton()->isDefault());
  Type(2, "30");
  QTest::keyClick(dlg->ParamEdit(2), Qt::Key_Return);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(closed, 1);
  EXPECT_FLOAT_EQ(A().Values[3], 29.0f);
}

TEST_F(DistributionDialog, OkWithTheFittedParametersGivesTheQuantilesBackUnchanged) {
  Open(DistUniform);
  Click(dlg->OkButton());
  EXPECT_FLOAT_EQ(A().Values[1], 10.5f);
  EXPECT_FLOAT_EQ(A().Values[2], 15.0f);
  EXPECT_FLOAT_EQ(A().Values[3], 19.5f);
  EXPECT_EQ(closed, 1);
}

TEST_F(DistributionDialog, RefusedParametersAreRedAndTheDialogStays) {
  Open(DistGamma);
  EXPECT_EQ(dlg->ParamLabel(1)->text(), "Shape");
  EXPECT_EQ(Shown(1), "10");
  EXPECT_EQ(Shown(2), "0.001");
  EXPECT_EQ(Shown(3), "0");
  Type(2, "0");
  Click(dlg->OkButton());
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_TRUE(Red(2));
  EXPECT_FALSE(Red(1));
  EXPECT_TRUE(dlg->OutOfBoundsLabel()->isVisible());
  EXPECT_EQ(dlg->OutOfBoundsLabel()->text(), "Invalid Parameter !  Make");
  EXPECT_EQ(dlg->ErrStringLabel()->text(), "  Shape > 0, Scale > 0, Location >= 0");
  EXPECT_EQ(closed, 0);
  EXPECT_FLOAT_EQ(A().Values[1], 10.5f) << "nothing written yet";

  // A letter is refused when the edit is left: red, and the list keeps the
  // value it had.
  const long double shape = form.List()[1];
  Type(1, "x");
  QTest::keyClick(dlg->ParamEdit(1), Qt::Key_Tab);
  EXPECT_TRUE(Red(1));
  EXPECT_EQ(form.List()[1], shape);
}

TEST_F(DistributionDialog, CancelEscapeAndTheCloseBoxPutTheFormerDistributionBack) {
  struct Way {
    const char* name;
    void (*close)(DistribDialog&);
  };
  const Way ways[] = {
      {"Cancel", [](DistribDialog& d) { QTest::mouseClick(d.CancelButton(), Qt::LeftButton); }},
      {"Esc", [](DistribDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"close box", [](DistribDialog& d) { d.close(); }},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    closed = 0;
    A().Distrib = TDistribution{};  // no distribution yet
    Open(DistNormal);
    Type(2, "7");
    w.close(*dlg);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(A().Distrib.Kind, NoDistribution);
    EXPECT_FLOAT_EQ(A().Values[1], 10.5f);
    EXPECT_FLOAT_EQ(A().Values[3], 19.5f);
    EXPECT_FALSE(c->FileData.Files[FileAssessments].Modified);
  }
}

}  // namespace
}  // namespace orvane::gui
