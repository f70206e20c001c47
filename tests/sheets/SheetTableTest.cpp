// Finding the decision-maker sheets in the table of items sheets.
#include <gtest/gtest.h>

#include "SheetFixture.h"
#include "sheets/SheetTable.h"

namespace orvane {
namespace {

struct SheetTableLookups : ::testing::Test, test::SheetCase {
  TSheetTable table;
  // Puts a new sheet in the slot, destroying one already there; a null record is enough where only
  // occupancy matters.
  void Open(int slot, TExpertRec* record) {
    table[slot] = std::make_unique<TItemsSheetModel>(*c, view, format, record);
  }
};

TEST_F(SheetTableLookups, FreeSlotIsTheFirstEmptyOneElseTheLast) {
  EXPECT_EQ(FreeDMSheetSlot(table), 1001);
  Open(1001, nullptr);
  Open(1002, nullptr);
  EXPECT_EQ(FreeDMSheetSlot(table), 1003);
  // Refills 1001 and 1002 as well and leaves 1032 as the one empty slot, so the next result is
  // still a free slot, while the last one is not.
  for (int s = 1001; s <= 1031; ++s) Open(s, nullptr);
  EXPECT_EQ(FreeDMSheetSlot(table), 1032);
  Open(1032, nullptr);
  EXPECT_EQ(FreeDMSheetSlot(table), 1032);  // replaced
}

TEST_F(SheetTableLookups, DecisionMakerSheetIsFoundByExactId) {
  TExpertRec& dm = AddDecisionMaker();
  Open(1, &Expert(1));  // an assessments sheet is not looked at
  EXPECT_EQ(FindDMSheet(*c, table, 3), 0);
  Open(1004, &dm);
  EXPECT_EQ(FindDMSheet(*c, table, 3), 1004);
  EXPECT_EQ(FindSheetOfRecord(table, &dm), 1004);
  // Expert 1's sheet is open in slot 1, outside the range searched, hence 0.
  EXPECT_EQ(FindSheetOfRecord(table, &Expert(1)), 0);
  EXPECT_EQ(FindSheetOfRecord(table, nullptr), 0);
  // Expert 1 now has the id DM1 and the sheet's record dm1, so a lookup ignoring case would
  // wrongly return 1004 for expert 1.
  dm.Id = "dm1";  // ids compare byte-wise here
  Expert(1).Id = "DM1";
  EXPECT_EQ(FindDMSheet(*c, table, 1), 0);
  EXPECT_EQ(FindDMSheet(*c, table, 3), 1004);
  EXPECT_EQ(FindDMSheet(*c, table, 999), 0);
}

}  // namespace
}  // namespace orvane
