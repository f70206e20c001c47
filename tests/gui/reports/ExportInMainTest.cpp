// The quantile and distribution exports from the main window after a run
// with an excluded item: the decision maker's pairs after the excluded item
// are exported like the experts', and the dialog has its Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QListWidget>
#include <QPushButton>

#include "files/WeightsFile.h"
#include "gui/reports/ItemsBoxDialog.h"
#include "gui/run/RunWindow.h"
#include "support/GuiSupport.h"
#include "support/WaitUntil.h"

namespace orvane::gui {
namespace {

using test::Settle;

struct ExportInMain : test::ExampleCaseFixture, ::testing::Test {
  ExportInMain() {
    // Item 3 excluded (F4 in row mode), then a run.
    main.BringToFront(Data());
    Settle();
    Data()->SetMyEditor(false);
    DataGrid()->SelectRows(3, 3);
    DataGrid()->setFocus();
    QTest::keyClick(DataGrid(), Qt::Key_F4);
    Settle();
    main.CalculateItem->trigger();
    Settle();
    RunWindow* frm = main.RunWindowIfOpen();
    frm->Dlg().SideFilePath = Path(WeightsFileName);
    QTest::mouseClick(frm->RunButton, Qt::LeftButton);
    EXPECT_TRUE(test::WaitUntil([frm] { return !frm->Working(); }));
    Settle();
  }
  ItemsBoxDialog* OpenDialog(QAction* command) {
    command->trigger();
    Settle();
    return main.findChild<ItemsBoxDialog*>();
  }
  // Every entry of both lists ticked with F3, "To Clipboard", "Export".
  static void ExportAllToClipboard(ItemsBoxDialog* dlg) {
    for (QListWidget* list : {dlg->ItemsListBox(), dlg->ExpertsListBox()}) {
      list->setFocus();
      QTest::keyClick(list, Qt::Key_F3);
    }
    QTest::mouseClick(dlg->ToClipboardBox(), Qt::LeftButton, {},
                      QPoint(6, dlg->ToClipboardBox()->height() / 2));
    QTest::mouseClick(dlg->ExportButton(), Qt::LeftButton);
    Settle();
  }
  // How many columns of the clipboard's first header row name this id.
  static int ColumnsOf(const QString& id) {
    const QStringList rows = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    int n = 0;
    for (const QString& cell : rows.value(0).split(QLatin1Char('\t'))) n += cell.trimmed() == id;
    return n;
  }
};

TEST_F(ExportInMain, EveryPairWithValuesIsExportedTheDecisionMakersToo) {
  const struct {
    const char* name;
    QAction* MainWindow::*command;
  } exports[] = {{"quantiles", &MainWindow::Quantiles1},
                 {"distributions", &MainWindow::Distributions1}};
  // Straight after the run (the excluded item set aside for the results) and
  // with the items window active again (every item back in its slot).
  for (const bool itemsWindow : {false, true})
    for (const auto& e : exports) {
      SCOPED_TRACE(std::string(e.name) + (itemsWindow ? ", items window active" : ", after RUN"));
      if (itemsWindow) {
        main.BringToFront(Data());
        Settle();
      }
      ItemsBoxDialog* dlg = OpenDialog(main.*(e.command));
      ASSERT_NE(dlg, nullptr);
      ExportAllToClipboard(dlg);
      // The decision maker has quantiles for the 13 items of its run, every
      // expert for all 14.
      EXPECT_EQ(ColumnsOf(QStringLiteral("DMaker_1")), 13);
      EXPECT_EQ(ColumnsOf(QStringLiteral("AHansen")), 14);
      EXPECT_EQ(ColumnsOf(QStringLiteral("FBrandt")), 14);
      ASSERT_FALSE(prompts.Statuses.empty());
      EXPECT_NE(prompts.Statuses.back().find("copied to the clipboard"), std::string::npos);
      Settle();
    }
}

TEST_F(ExportInMain, CancelClosesTheDialogAndExportsNothing) {
  QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
  ItemsBoxDialog* dlg = OpenDialog(main.Quantiles1);
  ASSERT_NE(dlg, nullptr);
  QPointer<ItemsBoxDialog> alive(dlg);
  QTest::mouseClick(dlg->CancelButton(), Qt::LeftButton);
  Settle();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull() || !alive->isVisible());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "untouched");
}

}  // namespace
}  // namespace orvane::gui
