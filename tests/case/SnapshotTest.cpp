// The snapshot of the experts' own quantiles around Bayesian updates: taken
// from the assessments the update rewrites, each numbered with its entry, and
// put back into the records wherever they moved meanwhile.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "case/Utils.h"
#include "support/CaseBuilder.h"

namespace orvane {
namespace {

using test::CaseBuilder;

// Experts A and B on items S1 and S2, counted as the check counts them.
std::unique_ptr<TCase> TwoByTwo() {
  return CaseBuilder()
      .item("S1")
      .item("S2")
      .expert("A")
      .expert("B")
      .assess("A", "S1", {1, 2, 3})
      .assess("A", "S2", {4, 5, 6})
      .assess("B", "S1", {7, 8, 9})
      .assess("B", "S2", {10, 11, 12})
      .countExperts()
      .build();
}

// The first three values of every assessment with an item, by expert and
// item id, wherever the expert record is kept.
std::map<std::string, std::vector<float>> Values(const TCase& c) {
  std::map<std::string, std::vector<float>> out;
  const auto add = [&out](const TExpertRec& x) {
    for (const auto& a : x.Assess)
      if (a && a->Item)
        out[x.Id.str() + " " + a->Item->Id.str()] = {a->Values[1], a->Values[2], a->Values[3]};
  };
  for (const auto& x : c.Experts)
    if (x) add(*x);
  for (const auto& x : c.ExpertsSetAside)
    if (x) add(*x);
  return out;
}

// What the update would do: every assessment it reaches gets new values.
void Overwrite(TCase& c) {
  for (int e = 1; e <= c.ExpertCount; ++e)
    for (int i = 1; AssessmentOf(c, e, i); ++i)
      for (int k = 1; k <= 3; ++k) AssessmentOf(c, e, i)->Values[k] += 100.0f;
}

TEST(Snapshot, TakesTheQuantilesOfEveryUpdatedAssessmentAndNumbersThem) {
  auto c = TwoByTwo();
  c->Experts[2]->Assess[2]->Values[1] = MissingValue;
  ASSERT_TRUE(TakeSnapshot(*c));
  const TValueSnapshot& s = c->ValueSnapshot;
  EXPECT_EQ(s.Count, 3);
  ASSERT_EQ(s.Entries(), 4u);
  // Expert order, then item order: A S1, A S2, B S1, B S2.
  const float expected[4][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {MissingValue, 11, 12}};
  for (int e = 1; e <= 2; ++e) {
    for (int i = 1; i <= 2; ++i) {
      SCOPED_TRACE(std::to_string(e) + "/" + std::to_string(i));
      const int entry = (e - 1) * 2 + i;
      EXPECT_EQ(AssessmentOf(*c, e, i)->OwnValues, entry);
      for (int k = 1; k <= 3; ++k) EXPECT_EQ(s.Entry(entry)[k - 1], expected[entry - 1][k - 1]);
    }
  }
  EXPECT_EQ(s.Entry(0), nullptr);
  EXPECT_EQ(s.Entry(5), nullptr);
}

TEST(Snapshot, UncountedExpertsGiveAnEmptySnapshot) {
  auto c = CaseBuilder().item("S1").expert("A").assess("A", "S1", {1, 2, 3}).build();
  ASSERT_TRUE(TakeSnapshot(*c));
  EXPECT_TRUE(c->ValueSnapshot.empty());
  EXPECT_EQ(c->Experts[1]->Assess[1]->OwnValues, 0);
}

TEST(Snapshot, RestoreGivesEveryRecordItsOwnQuantilesWhereverItMoved) {
  const struct {
    const char* name;
    std::function<void(TCase&)> move;
  } rows[] = {
      {"nothing moved", [](TCase&) {}},
      {"the experts changed places", [](TCase& c) { std::swap(c.Experts[1], c.Experts[2]); }},
      {"an expert set aside by filtering",
       [](TCase& c) {
         c.Experts[1]->Filtered = true;
         SetAsideFilteredExperts(c);
       }},
      {"an item set aside and the map rebuilt",
       [](TCase& c) {
         c.Items[1]->Filtered = true;
         SetAsideFilteredItems(c);
         BuildAssessMap(c);
       }},
      {"an item removed with its assessments, which closes the lists",
       [](TCase& c) {
         RemoveItems(c, false, 1, 1, nullptr);
         BuildAssessMap(c);
       }},
      {"the first expert freed",
       [](TCase& c) { RemoveExperts(c, 1, 1, TExpertSlots(c.Experts), nullptr); }},
      {"a new expert in front, which keeps what it holds",
       [](TCase& c) {
         ASSERT_EQ(InsertExpert(c, "N", "", 1), 1);
         c.Experts[1]->Assess[1]->Values[1] = 0.5f;
       }},
      {"an assessment list in another order",
       [](TCase& c) { std::swap(c.Experts[2]->Assess[1], c.Experts[2]->Assess[2]); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto c = TwoByTwo();
    const auto own = Values(*c);
    ASSERT_TRUE(TakeSnapshot(*c));
    Overwrite(*c);
    r.move(*c);
    auto held = Values(*c);
    RestoreSnapshot(*c);
    for (const auto& [key, values] : Values(*c)) {
      SCOPED_TRACE(key);
      EXPECT_EQ(values, own.count(key) ? own.at(key) : held.at(key));
    }
    EXPECT_TRUE(c->ValueSnapshot.empty());
    for (const auto& x : c->Experts) {
      if (!x) continue;
      for (const auto& a : x->Assess) EXPECT_TRUE(!a || a->OwnValues == 0);
    }
  }
}

TEST(Snapshot, RestoreLeavesTheValuesBeyondTheSnapshotsCount) {
  // A merged header with more levels while the mode is on: the levels the
  // snapshot did not take stay as they are.
  auto c = TwoByTwo();
  ASSERT_TRUE(TakeSnapshot(*c));
  Overwrite(*c);
  c->Quantiles.Count = 5;
  AssessmentOf(*c, 1, 1)->Values[4] = 44.0f;
  RestoreSnapshot(*c);
  const auto& v = AssessmentOf(*c, 1, 1)->Values;
  EXPECT_EQ(v[3], 3.0f);
  EXPECT_EQ(v[4], 44.0f);
}

TEST(Snapshot, ANewSnapshotForgetsTheNumbersOfAnEarlierOne) {
  // Expert B, set aside when the second snapshot is taken, still carries a
  // number of the first: the second one must not restore through it.
  auto c = TwoByTwo();
  ASSERT_TRUE(TakeSnapshot(*c));
  c->Experts[2]->Filtered = true;
  SetAsideFilteredExperts(*c);
  ASSERT_TRUE(TakeSnapshot(*c));
  EXPECT_EQ(c->ValueSnapshot.Entries(), 2u);
  EXPECT_EQ(c->ExpertsSetAside[2]->Assess[1]->OwnValues, 0);
  c->ExpertsSetAside[2]->Assess[1]->Values[1] = 70.0f;
  RestoreSnapshot(*c);
  EXPECT_EQ(c->ExpertsSetAside[2]->Assess[1]->Values[1], 70.0f);
}

TEST(Snapshot, OwnValueReadsTheSnapshotWhileTheRecordIsNumbered) {
  auto c = TwoByTwo();
  ASSERT_TRUE(TakeSnapshot(*c));
  Overwrite(*c);
  const TAssessRec& a = *AssessmentOf(*c, 2, 1);
  EXPECT_EQ(a.Values[2], 108.0f);
  EXPECT_EQ(OwnValue(*c, a, 2), 8.0f);
  EXPECT_EQ(OwnValue(*c, a, 4), MissingValue);  // beyond the snapshot: the record's own
  RestoreSnapshot(*c);
  EXPECT_EQ(OwnValue(*c, a, 2), 8.0f);
}

}  // namespace
}  // namespace orvane
