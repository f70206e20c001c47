// The Graphics menu and the plot windows in the main window: where the menu
// and the tool bar button are, one window per plot kind that follows the
// case's results, the item chosen, and Save Picture.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "gui/graphics/PlotCanvas.h"
#include "gui/graphics/PlotWindow.h"
#include "gui/run/RunWindow.h"
#include "support/GuiSupport.h"
#include "support/WaitUntil.h"

namespace orvane::gui {
namespace {

using test::Settle;
using test::WaitUntil;

struct PlotsInMain : test::MainWindowFixture, ::testing::Test {
  PlotsInMain() {
    main.resize(1250, 900);
    Open(CopyExample());
  }
  RunWindow* Frm() { return main.RunWindowIfOpen(); }
  void RunWith(QPushButton* RunWindow::*button) {
    if (!Frm()) {
      main.CalculateItem->trigger();
      Settle();
      Frm()->Dlg().SideFilePath.clear();
    }
    main.MdiArea()->setActiveSubWindow(main.RunSubWindow());
    Settle();
    QTest::mouseClick(Frm()->*button, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([this] { return !Frm()->Working(); }));
    Settle();
  }
};

TEST_F(PlotsInMain, TheGraphicsMenuStandsBeforeTheWindowMenuAndTheButtonOpensIt) {
  QStringList menus;
  for (QAction* a : main.menuBar()->actions()) menus << a->text();
  const int graphics = menus.indexOf("&Graphics");
  ASSERT_GE(graphics, 0);
  EXPECT_EQ(menus.at(graphics - 1), "&Calculate");
  EXPECT_EQ(menus.at(graphics + 1), "&Window");
  QStringList entries;
  for (QAction* a : main.Graphics1->actions()) entries << a->text();
  EXPECT_EQ(entries, (QStringList{"&Item Plot", "&DM Distribution", "&Calibration and Information",
                                  "&Robustness"}));
  EXPECT_TRUE(main.GraphicsButton->isVisible());
  EXPECT_TRUE(main.GraphicsButton->isEnabled());
  EXPECT_EQ(main.GraphicsButton->menu(), main.Graphics1);
  auto* button = qobject_cast<QToolButton*>(main.SpeedPanel->widgetForAction(main.GraphicsButton));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
}

TEST_F(PlotsInMain, PlotWindowsFollowTheResultsOfTheCase) {
  // Before any run the windows say what they need.
  main.ScoresPlot1->trigger();
  Settle();
  PlotWindow* scores = main.PlotWindowOf(TPlotKind::Scores);
  ASSERT_NE(scores, nullptr);
  EXPECT_EQ(main.MdiArea()->activeSubWindow()->widget(), scores);
  EXPECT_EQ(scores->windowTitle(), "Calibration and Information");
  EXPECT_FALSE(scores->Result().Ok);
  EXPECT_EQ(scores->Result().Message, "The plots show the results of a run: run the case first");
  EXPECT_FALSE(scores->SaveButton->isEnabled());

  // A RUN's results come in without touching the window.
  RunWith(&RunWindow::RunButton);
  ASSERT_TRUE(scores->Result().Ok) << scores->Result().Message;
  EXPECT_EQ(scores->Result().Plot.Panels[0].Points.size(), 7u);  // six experts and the DM
  EXPECT_TRUE(scores->SaveButton->isEnabled());

  // One window per kind: the command again brings the same one to the front.
  main.ItemPlot1->trigger();
  Settle();
  main.ScoresPlot1->trigger();
  Settle();
  EXPECT_EQ(main.PlotWindowOf(TPlotKind::Scores), scores);
  EXPECT_EQ(main.MdiArea()->activeSubWindow()->widget(), scores);

  // After robustness on items the scores plot refuses and the robustness plot shows it.
  RunWith(&RunWindow::RobItButton);
  EXPECT_FALSE(scores->Result().Ok);
  main.RobustnessPlot1->trigger();
  Settle();
  PlotWindow* robustness = main.PlotWindowOf(TPlotKind::Robustness);
  ASSERT_NE(robustness, nullptr);
  ASSERT_TRUE(robustness->Result().Ok) << robustness->Result().Message;
  EXPECT_EQ(robustness->Result().Plot.Panels[0].X.Ticks.size(), 10u);  // ten seed items
}

TEST_F(PlotsInMain, TheItemPlotsShowTheItemChosen) {
  RunWith(&RunWindow::RunButton);
  main.ItemPlot1->trigger();
  Settle();
  PlotWindow* item = main.PlotWindowOf(TPlotKind::Item);
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->ItemBox, nullptr);
  EXPECT_EQ(item->ItemBox->count(), 14);
  EXPECT_EQ(item->ItemBox->currentText(), "PumpFailRate");  // the first seed item
  ASSERT_TRUE(item->Result().Ok);
  EXPECT_TRUE(item->Result().Plot.Panels[0].X.Log);
  item->ItemBox->setCurrentIndex(item->ItemBox->findText("WeldCrack"));
  Settle();
  EXPECT_EQ(item->Result().Plot.Title,
            "Item WeldCrack: the experts' and the decision makers' ranges");
  EXPECT_FALSE(item->Result().Plot.Panels[0].X.Log);
  // Refreshed, the window keeps the item chosen.
  main.RefreshPlots();
  EXPECT_EQ(item->ItemBox->currentText(), "WeldCrack");

  main.DmPlot1->trigger();
  Settle();
  PlotWindow* dm = main.PlotWindowOf(TPlotKind::DmDistribution);
  ASSERT_TRUE(dm->ChooseItem("CladTemp"));
  EXPECT_EQ(dm->Result().Plot.Panels[0].Curves.size(), 7u);
  EXPECT_FALSE(dm->ChooseItem("Nothing"));
}

TEST_F(PlotsInMain, SavePictureWritesTheFormatOfTheNameChosen) {
  RunWith(&RunWindow::RunButton);
  main.ScoresPlot1->trigger();
  Settle();
  PlotWindow* scores = main.PlotWindowOf(TPlotKind::Scores);
  main.SetPrompts(&prompts);
  prompts.file(Path("scores"));  // no extension: .png
  QTest::mouseClick(scores->SaveButton, Qt::LeftButton);
  QImage png;
  ASSERT_TRUE(png.load(QString::fromStdString(Path("scores.png")), "PNG"));
  EXPECT_EQ(png.size(), scores->Canvas->size());
  ASSERT_EQ(prompts.Dialogs.size(), 1u);
  EXPECT_EQ(prompts.Dialogs[0].first, "reactor_scores");

  prompts.file(Path("scores.svg"));
  QTest::mouseClick(scores->SaveButton, Qt::LeftButton);
  EXPECT_EQ(orvane::test::ReadFileBytes(dir / "scores.svg").rfind("<?xml", 0), 0u);
  // An existing picture is replaced only when the question is answered OK.
  prompts.file(Path("scores.svg")).answer(TButton::Cancel);
  QTest::mouseClick(scores->SaveButton, Qt::LeftButton);
  ASSERT_EQ(prompts.Questions.size(), 1u);
  EXPECT_EQ(prompts.Questions[0], "Output file SCORES.SVG already exists. Overwrite?");
  prompts.file(Path("scores.gif"));
  QTest::mouseClick(scores->SaveButton, Qt::LeftButton);
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_EQ(prompts.Messages[0],
            "Pictures are saved as .png or .svg files, not as " + Path("scores.gif"));
  EXPECT_TRUE(prompts.Exhausted());
  main.SetPrompts(nullptr);
}

}  // namespace
}  // namespace orvane::gui
