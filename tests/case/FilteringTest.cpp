// Setting filtered records aside and back, and naming or dropping unnamed
// rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case/Utils.h"
#include "support/CaseBuilder.h"
#include "support/CaseQueries.h"

namespace orvane {
namespace {

using test::CaseBuilder;
using test::CountOccupied;
using test::ExpertIds;
using test::Ids;
using test::ItemIds;

// Gives item number i the median i, so the value read back tells which item an assessment belongs
// to: I3 holds {0, 3, 10}.
std::unique_ptr<TCase> FiveItems(CaseBuilder b = CaseBuilder()) {
  b.expert("A");
  for (int i = 1; i <= 5; ++i) {
    const std::string id = test::NumberedId("I", i);
    b.item(id, "UNI").assess("A", id, {0, float(i), 10});
  }
  return b.build();
}

TEST(FilteredItems, SetAsideOnceAndRestoredToTheirOldSlots) {
  auto c = FiveItems();
  c->Items[2]->Filtered = c->Items[4]->Filtered = true;
  SetAsideFilteredItems(*c);
  EXPECT_EQ(ItemIds(*c), (Ids{"I1", "I3", "I5"}));
  // Has to follow the move of the items: item slot 2 now holds I3, while A's assessment of it is
  // still in list slot 3.
  BuildAssessMap(*c);
  EXPECT_EQ(AssessmentOf(*c, 1, 2)->Values[2], 3.0f);  // the map skips the set-aside items
  // Only the item records leave the case; the assessments of I2 and I4 stay in the expert's list,
  // ready for the restore.
  EXPECT_EQ(CountOccupied(*c->Experts[1]), 5);

  c->Items[1]->Filtered = true;  // a second call while items are aside does nothing
  SetAsideFilteredItems(*c);
  EXPECT_EQ(ItemIds(*c), (Ids{"I1", "I3", "I5"}));

  // The result counts the records put back, here I2 and I4. I1 was flagged later but not moved, so
  // it does not count, and a second call finds nothing.
  EXPECT_EQ(RestoreItems(*c), 2);
  EXPECT_EQ(ItemIds(*c), (Ids{"I1", "I2", "I3", "I4", "I5"}));
  EXPECT_EQ(RestoreItems(*c), 0);
  BuildAssessMap(*c);
  EXPECT_EQ(AssessmentOf(*c, 1, 4)->Values[2], 4.0f);
}

TEST(FilteredItems, NothingIsSetAsideWhileFilteringIsOff) {
  auto c = FiveItems();
  c->Items[2]->Filtered = true;
  // The switch outranks the flag on the item, so I2 stays in its slot although it is marked.
  c->ItemFilterOn = false;
  SetAsideFilteredItems(*c);
  EXPECT_EQ(ItemIds(*c).size(), 5u);
}

TEST(FilteredExperts, SetAsideUncountAndRestore) {
  auto c = CaseBuilder()
               .item("S1")
               .expert("A")
               .expert("B")
               .expert("C")
               .expert("D")
               .filteredExpert("B")
               .filteredExpert("D")
               .countExperts()
               .build();
  ASSERT_TRUE(CreateDecisionMaker(*c, "DM"));  // slot 5, above the experts
  // B and D are both counted, so ExpertCount drops from 4 to 2. The decision maker is not part of
  // that count.
  SetAsideFilteredExperts(*c);
  EXPECT_EQ(ExpertIds(*c), (Ids{"A", "C", "DM"}));
  EXPECT_EQ(c->ExpertCount, 2);
  SetAsideFilteredExperts(*c);  // already aside
  EXPECT_EQ(ExpertIds(*c), (Ids{"A", "C", "DM"}));
  RestoreExperts(*c);
  EXPECT_EQ(ExpertIds(*c), (Ids{"A", "B", "C", "D", "DM"}));
  EXPECT_EQ(c->ExpertCount, 4);
  EXPECT_EQ(c->ExpertsSetAside[2], nullptr);
}

TEST(NameOrDropItems, DropsEmptyRowsAndNamesRowsWithData) {
  auto c = CaseBuilder().item("Named").item("").item("", "LOG", 4.0f).expert("A").build();
  // Kept to show that the third row moves down to slot 2 as the same record, so pointers to it
  // stay good.
  TItemRec* third = c->Items[3].get();
  EXPECT_TRUE(NameOrDropEmptyItems(*c));
  EXPECT_EQ(ItemIds(*c), (Ids{"Named", "_item  2"}));
  EXPECT_EQ(c->Items[2].get(), third);
  // The dropped row takes its assessment along, which leaves the list in step with the two
  // remaining items.
  EXPECT_EQ(CountOccupied(*c->Experts[1]), 2);
  EXPECT_EQ(c->Experts[1]->Assess[2]->Item, third);
}

TEST(NameOrDropItems, NamingRules) {
  struct Row {
    const char* name;
    Ids ids;
    std::vector<const char*> fullNames;
    Ids after;
    bool dropped;
  };
  // Names are numbered after the empty rows are gone. In the fourth row slot 2 is dropped, the row
  // called "_item  9" moves from slot 3 to 2 and becomes "_item  2".
  const Row rows[] = {
      {"slot 1 is never dropped", {"", "B"}, {"", ""}, {"", "B"}, false},
      {"a full name keeps the row", {"A", ""}, {"", "height"}, {"A", "_item  2"}, false},
      {"blank full name does not", {"A", ""}, {"", " \t "}, {"A"}, true},
      {"generated names follow the rows",
       {"A", "", "_item  9"},
       {"", "", ""},
       {"A", "_item  2"},
       true},
      {"a named case is unchanged", {"A", "B"}, {"", ""}, {"A", "B"}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CaseBuilder b;
    for (std::size_t i = 0; i < r.ids.size(); ++i) b.item(r.ids[i]);
    auto c = b.build();
    for (std::size_t i = 0; i < r.ids.size(); ++i) c->Items[i + 1]->FullName = r.fullNames[i];
    // The result reports dropped rows only; a case that merely had a row named returns false.
    EXPECT_EQ(NameOrDropEmptyItems(*c), r.dropped);
    EXPECT_EQ(ItemIds(*c), r.after);
  }
}

TEST(NameOrDropExperts, DropsTrailingEmptyRowsAndNamesTheOthers) {
  struct Row {
    const char* name;
    Ids ids;
    std::vector<const char*> fullNames;
    Ids after;
    bool dropped;
  };
  // Unlike items, an empty expert row in the middle is kept and named. With A, empty, C, empty,
  // slot 2 becomes "_exp   2" and just slot 4 goes. Slot 1 has no protection here: if all rows are
  // empty, none is left.
  const Row rows[] = {
      {"named, empty, named, empty",
       {"A", "", "C", ""},
       {"", "", "", ""},
       {"A", "_exp   2", "C"},
       true},
      {"trailing row with a name kept", {"A", ""}, {"", "Bob"}, {"A", "_exp   2"}, false},
      {"all empty rows go", {"", ""}, {"", ""}, {}, true},
      {"generated names are renumbered", {"A", "_exp  17"}, {"", ""}, {"A", "_exp   2"}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CaseBuilder b;
    b.item("S1");
    for (std::size_t e = 0; e < r.ids.size(); ++e)
      b.expert(test::NumberedId("X", e), r.fullNames[e]);
    auto c = b.build();
    // Written after the build, so that empty and generated ids reach the records exactly as
    // listed.
    for (std::size_t e = 0; e < r.ids.size(); ++e) c->Experts[e + 1]->Id = r.ids[e];
    EXPECT_EQ(NameOrDropEmptyExperts(*c), r.dropped);
    EXPECT_EQ(ExpertIds(*c), r.after);
  }
}

}  // namespace
}  // namespace orvane
