// The quantile set dialog through real events: the count box, the in-place
// editor of the level cells, "OK" with good and refused levels, "Cancel".
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "case/Globals.h"
#include "gui/shell/QuantileSetDialog.h"

namespace orvane::gui {
namespace {

constexpr const char* kDefaultHeader = "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95";

struct QuantilesDialog : ::testing::Test {
  TCase c;
  std::unique_ptr<QuantileSetDialog> form;

  void SetUp() override {
    c.HeaderLine = kDefaultHeader;
    form = std::make_unique<QuantileSetDialog>(c);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  void TypeCount(const QString& text) {
    QComboBox* box = form->NQuantBox();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
  }

  // Opens the cell's in-place editor, replaces its text and presses Enter.
  void EditCell(int column, const QString& text, bool enter = true) {
    QTableView* grid = form->QuantGrid();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, column));
    // Moving to another cell opens its editor; the current one opens with F2.
    if (!qobject_cast<QLineEdit*>(QApplication::focusWidget())) QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    if (enter) {
      QTest::keyClick(editor, Qt::Key_Return);
      // The editor hands its text over once the key's events are done.
      QApplication::processEvents();
    }
  }

  QString Cell(int column) const {
    return form->QuantGrid()->model()->index(0, column).data().toString();
  }
  // The mark of a refused level; none for a good one, which keeps the grid's
  // text colour.
  QVariant CellColour(int column) const {
    return form->QuantGrid()->model()->index(0, column).data(Qt::ForegroundRole);
  }
  QString Heading(int column) const {
    return form->QuantGrid()->model()->headerData(column, Qt::Horizontal).toString();
  }
  int Columns() const { return form->QuantGrid()->model()->columnCount(); }
};

TEST_F(QuantilesDialog, OpensWithThreeQuantilesAtFiveFiftyNinetyFive) {
  EXPECT_EQ(form->windowTitle(), "Quantiles");
  EXPECT_EQ(form->NQuantBox()->currentText(), "3");
  EXPECT_EQ(form->NQuantBox()->count(), 3);
  EXPECT_EQ(form->NQuantBox()->itemText(2), "5");
  ASSERT_EQ(Columns(), 3);
  EXPECT_EQ(Heading(0), " 1");
  EXPECT_EQ(Heading(2), " 3");
  EXPECT_EQ(Cell(0), " 5");
  EXPECT_EQ(Cell(1), "50");
  EXPECT_EQ(Cell(2), "95");
  EXPECT_FALSE(CellColour(2).isValid());
}

TEST_F(QuantilesDialog, OkWithTheDefaultsCountsAsAChangeBecauseOfTheFinalBlank) {
  QTest::mouseClick(form->OkButton(), Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(c.HeaderLine, std::string(kDefaultHeader) + " ");
}

TEST_F(QuantilesDialog, FourQuantilesTypedInGiveTheirHeaderLine) {
  TypeCount("4");
  ASSERT_EQ(Columns(), 4);
  EditCell(1, "25");
  EditCell(2, "75");
  EditCell(3, "95");
  EXPECT_EQ(Cell(3), "95");
  QTest::mouseClick(form->OkButton(), Qt::LeftButton);
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(c.HeaderLine, "* TALEM ASCII OUTPUT FILE. NQ=   4   QU=   5  25  75  95 ");
}

TEST_F(QuantilesDialog, RefusedLevelsStayOpenWithTheReasonAndARedCell) {
  EditCell(2, "50");
  EXPECT_EQ(CellColour(2).value<QColor>(), QColor(255, 0, 0));
  QTest::mouseClick(form->OkButton(), Qt::LeftButton);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Quantiles: must be positive and increasing!");
  EXPECT_EQ(c.HeaderLine, kDefaultHeader);
  // Mending the cell and pressing OK again closes with the mended set.
  EditCell(2, "90");
  EXPECT_FALSE(CellColour(2).isValid());
  QTest::mouseClick(form->OkButton(), Qt::LeftButton);
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(c.HeaderLine, "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  90 ");
}

TEST_F(QuantilesDialog, OkTakesWhatIsStillTypedInTheCellEditor) {
  EditCell(2, "99", /*enter=*/false);
  // A click that does not take the focus, like a shortcut, leaves the editor
  // open.
  form->OkButton()->click();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(c.HeaderLine, "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  99 ");
}

TEST_F(QuantilesDialog, RaisingTheCountAddsPurpleZerosAndTwelveGivesTwelveColumns) {
  TypeCount("5");
  ASSERT_EQ(Columns(), 5);
  EXPECT_EQ(Cell(4), " 0");
  EXPECT_EQ(CellColour(3).value<QColor>(), QColor(128, 0, 128));
  EXPECT_EQ(CellColour(4).value<QColor>(), QColor(128, 0, 128));
  TypeCount("12");
  EXPECT_EQ(Columns(), 12);
  EXPECT_EQ(Heading(11), "12");
  // Leaving the box writes the count back two characters wide.
  TypeCount("4");
  form->QuantGrid()->setFocus();
  EXPECT_EQ(form->NQuantBox()->currentText(), " 4");
  EXPECT_EQ(Columns(), 4);
}

TEST_F(QuantilesDialog, ACountOutsideThreeToTwentyFiveIsIgnored) {
  for (const char* text : {"2", "26", "x", "0"}) {
    SCOPED_TRACE(text);
    TypeCount(text);
    EXPECT_EQ(Columns(), 3);
  }
  QTest::mouseClick(form->OkButton(), Qt::LeftButton);
  EXPECT_EQ(c.HeaderLine, std::string(kDefaultHeader) + " ");
}

TEST_F(QuantilesDialog, EnterInTheCountBoxIsOk) {
  TypeCount("4");
  EditCell(3, "99");
  TypeCount("4");
  QTest::keyClick(form->NQuantBox(), Qt::Key_Return);
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(c.HeaderLine, "* TALEM ASCII OUTPUT FILE. NQ=   4   QU=   5  50  95  99 ");
}

TEST_F(QuantilesDialog, CancelAndEscapeLeaveTheHeaderLine) {
  TypeCount("4");
  EditCell(3, "99");
  QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_EQ(c.HeaderLine, kDefaultHeader);

  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTest::keyClick(form->OkButton(), Qt::Key_Escape);
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_EQ(c.HeaderLine, kDefaultHeader);
}

// The way the main window uses it: set the default header, run the dialog
// modally, compare.
TEST(QuantilesDialogModal, ExecReturnsAfterOkWithTheNewHeader) {
  TCase c;
  c.HeaderLine = kDefaultHeader;
  QuantileSetDialog form(c);
  QTimer::singleShot(0, &form, [&form] { QTest::mouseClick(form.OkButton(), Qt::LeftButton); });
  EXPECT_EQ(form.exec(), QDialog::Accepted);
  EXPECT_NE(c.HeaderLine, kDefaultHeader);
  EXPECT_EQ(form.Logic().Count(), 3);
}

}  // namespace
}  // namespace orvane::gui
