// The table model over a sheet: it reports the core's rows, columns and
// cells, and turns the sheet's change notifications into the model signals
// every view repaints by, so that no view keeps a stale row count.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTableView>

#include "case/Utils.h"
#include "gui/sheets/GridTableModel.h"
#include "sheets/ItSheet.h"
#include "support/CaseBuilder.h"

namespace orvane::gui {
namespace {

using orvane::test::CaseBuilder;

// Puts a GridTableModel over the items sheet of a small case and compares its answers, edits and
// signals with the case records. The members are built in the order they are declared, so the
// case, view and format must stand before the sheet that uses them, and the sheet and rules before
// the model. Tests change the case directly and then call a Notify method of the sheet, which is
// when the model catches up. Model rows count from 0, sheet rows and items from 1.
struct GridModel : ::testing::Test {
  std::unique_ptr<TCase> c = CaseBuilder()
                                 .item("S1", "UNI", 2.0f)
                                 .item("S2", "LOG", -1.0f)
                                 .item("T1")
                                 .expert("A")
                                 .assess("A", "S1", {1, 2, 3})
                                 .build();
  TViewState view;
  TNumFormat format;
  TItemsSheetModel sheet{*c, view, format, nullptr};
  std::vector<std::tuple<int, int, std::string>> commits;
  CellRules rules{[](int, int) { return true; }, [](int col, int) { return col > 0; },
                  [this](int col, int row, const std::string& text) {
                    // Noted before it is passed on, so a test sees both the arguments and their
                    // effect on the case.
                    commits.emplace_back(col, row, text);
                    return sheet.SetEditText(col, row, text);
                  }};
  GridTableModel model{sheet, rules};
};

TEST_F(GridModel, ReportsTheSheetWithItsHeadingRowsAsTheHeader) {
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.columnCount(), 7);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Id");
  EXPECT_EQ(model.index(0, 1).data().toString(), "S1");
  EXPECT_EQ(model.index(1, 4).data().toString(), "-1");
  // A padded number lines up on the right; texts on the left.
  EXPECT_EQ(model.index(0, 4).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
            Qt::AlignRight);
  EXPECT_EQ(model.index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
            Qt::AlignLeft);
  EXPECT_EQ(model.index(1, 4).data(Qt::ForegroundRole).value<QBrush>().color(),
            QColor(128, 0, 128));
  EXPECT_TRUE(model.index(0, 1).data(Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(model.index(0, 6).data(Qt::FontRole).value<QFont>().bold());  // the full name
  // The rules allow editing only where the column is greater than 0.
  EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(GridModel, AnEditGoesToTheSheetsCommit) {
  EXPECT_TRUE(model.setData(model.index(2, 4), QStringLiteral("7.5"), Qt::EditRole));
  ASSERT_EQ(commits.size(), 1u);
  // Model row 2 arrives as sheet row 3, with the column given before the row.
  EXPECT_EQ(commits[0], std::make_tuple(4, 3, std::string("7.5")));
  EXPECT_EQ(c->Items[3]->Realization, 7.5f);
  EXPECT_EQ(model.index(2, 4).data().toString(), "7.5");
}

TEST_F(GridModel, NotifiedRowsReachEveryView) {
  QTableView first, second;
  first.setModel(&model);
  second.setModel(&model);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

  // The case changes first and the notification follows, so the views read the new record when the
  // signal reaches them. The order is now S1, N2, S2, T1.
  InsertItem(*c, "N2", "", 2);
  sheet.NotifyRowsInserted(2, 1);
  EXPECT_EQ(model.rowCount(), 4);
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted[0][1].toInt(), 1);  // model row 1 is grid row 2
  EXPECT_EQ(first.model()->rowCount(), 4);
  EXPECT_EQ(model.index(1, 1).data().toString(), "N2");

  RemoveItems(*c, false, 1, 2, nullptr);
  sheet.NotifyRowsRemoved(1, 2);
  EXPECT_EQ(model.rowCount(), 2);
  ASSERT_EQ(removed.count(), 1);
  // Arguments 1 and 2 of the signal are the first and last row, both included: sheet rows 1 to 2
  // become model rows 0 to 1, leaving S2 and T1.
  EXPECT_EQ(removed[0][1].toInt(), 0);
  EXPECT_EQ(removed[0][2].toInt(), 1);
  EXPECT_EQ(model.index(0, 1).data().toString(), "S2");

  // Drops signals from the earlier steps, so the count below belongs to the renaming alone.
  changed.clear();
  c->Items[1]->Id = "Renamed";
  sheet.NotifyCellsChanged(1, 1);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
  EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 0);
}

TEST_F(GridModel, ALayoutChangeCatchesUpWithRowsChangedUnannounced) {
  RemoveItems(*c, false, 3, 3, nullptr);
  InsertItem(*c, "X", "", 1);
  InsertItem(*c, "Y", "", 1);
  // Three items less one plus two make four, but the model holds to the count its views know until
  // it is notified.
  EXPECT_EQ(model.rowCount(), 3);  // not told yet
  sheet.NotifyLayoutChanged();
  EXPECT_EQ(model.rowCount(), 4);
  // Both were inserted at position 1, so Y pushed X down and the order is Y, X, S1, S2.
  EXPECT_EQ(model.index(0, 1).data().toString(), "Y");
}

}  // namespace
}  // namespace orvane::gui
