/*
 * Checks the questionnaire sent to experts, from its parts up to the saved file.
 * QuestionnaireSentence and AnswerLine turn the quantile levels into the opening request and the
 * blanks, and QuestionnaireText joins them with the numbered items of a case. ExportQuestionnaire
 * gets a missing quantile set through a callback, asks the prompts for a path and writes the text
 * through a TOutputChannel. Its status tells a written file from a cancelled export.
 */
#include <gtest/gtest.h>

#include "case/Utils.h"
#include "reports/Questionnaire.h"
#include "support/CaseBuilder.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CaseBuilder;

// Builds a quantile set from plain fractions. Levels are stored from index 1, and UpdateMasses
// comes last because it needs the count and the levels in place.
TQuantileSet Levels(std::vector<float> levels) {
  TQuantileSet q;
  q.Count = static_cast<Int16>(levels.size());
  for (std::size_t k = 0; k < levels.size(); ++k) q.Levels[k + 1] = levels[k];
  UpdateMasses(q);
  return q;
}

TEST(Questionnaire, SentenceJoinsTheLevelsWithCommasAndAnd) {
  struct Case {
    const char* name;
    std::vector<float> levels;
    const char* expected;
  };
  // Percentages are padded to two digits, which gives the double space before 5% but a single one
  // before 10%. Commas separate the levels up to the last, which is joined by "and".
  const Case cases[] = {
      {"three levels",
       {0.05f, 0.5f, 0.95f},
       "Please fill in your  5%, 50% and 95% quantiles for the following uncertain values"},
      {"five levels",
       {0.05f, 0.25f, 0.5f, 0.75f, 0.95f},
       "Please fill in your  5%, 25%, 50%, 75% and 95% quantiles for the following uncertain "
       "values"},
      {"two levels, no comma",
       {0.1f, 0.9f},
       "Please fill in your 10% and 90% quantiles for the following uncertain values"},
      {"one level",
       {0.5f},
       "Please fill in your  and 50% quantiles for the following uncertain values"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QuestionnaireSentence(Levels(c.levels)), c.expected);
  }
}

TEST(Questionnaire, NumbersOnlyItemsWithAWordingAndGivesEachAnAnswerLine) {
  // B has no wording and is passed over without using up a number, so C becomes question 2.
  auto c = CaseBuilder()
               .item("A")
               .itemName("A", "Height of the dam")
               .item("B")
               .item("C")
               .itemName("C", "Flow in m3/s")
               .expert("E1")
               .build();
  // Each level is right-aligned in five columns: four spaces before 5, three before 50.
  const std::string answers = "    5%_______   50%_______   95%_______";
  EXPECT_EQ(AnswerLine(c->Quantiles), answers);
  const std::string expected =
      "Please fill in your  5%, 50% and 95% quantiles for the following uncertain values\r\n"
      "\r\n"
      " 1. Height of the dam:\r\n"
      "\r\n" +
      answers +
      "\r\n"
      "\r\n"
      " 2. Flow in m3/s:\r\n"
      "\r\n" +
      answers + "\r\n\r\n";
  EXPECT_EQ(QuestionnaireText(*c), expected);
}

// Without a single wording the questionnaire would ask nothing: it asks for
// every item by its id instead.
TEST(Questionnaire, AsksByIdWhenNoItemHasAWording) {
  auto c = CaseBuilder().item("S1").item("T2").expert("E1").build();
  EXPECT_TRUE(QuestionnaireAsksByIds(*c));
  const std::string answers = "    5%_______   50%_______   95%_______";
  EXPECT_EQ(QuestionnaireText(*c),
            "Please fill in your  5%, 50% and 95% quantiles for the following uncertain "
            "values\r\n\r\n 1. S1:\r\n\r\n" +
                answers + "\r\n\r\n 2. T2:\r\n\r\n" + answers + "\r\n\r\n");
  // A single wording switches the fallback off for the whole case: S1 would then not be asked at
  // all.
  auto named = CaseBuilder().item("S1").item("T2").itemName("T2", "Flow").expert("E1").build();
  EXPECT_FALSE(QuestionnaireAsksByIds(*named)) << "one wording: the others are left out";
}

TEST(Questionnaire, MoreThan99ItemsWidenTheNumber) {
  CaseBuilder b;
  // The number is padded to two places, as " 9." and "99." show, and 100 must take a third place
  // rather than be cut.
  for (int i = 1; i <= 100; ++i) {
    const std::string n = std::to_string(i);
    b.item(std::string("I").append(n))
        .itemName(std::string("I").append(n), std::string("q").append(n));
  }
  auto c = b.expert("E").build();
  const std::string text = QuestionnaireText(*c);
  EXPECT_NE(text.find("\r\n 9. q9:\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n99. q99:\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n100. q100:\r\n"), std::string::npos);
}

TEST(ExportQuestionnaire, AsksForTheQuantileSetWhenThereAreNoExperts) {
  test::ScratchDir dir;
  auto c = CaseBuilder().item("A").itemName("A", "x").build();
  c->FileData.CaseName = "dam";
  int asked = 0;
  // Stands in for the dialog: it counts its calls and sets 10% and 90%, which the written text
  // must then show.
  auto choose = [&](TCase& cs) {
    ++asked;
    cs.Quantiles = Levels({0.1f, 0.9f});
  };
  // The path has no extension, so the export has to add ".txt" for the file to be found as q.txt.
  TFixedPrompts prompts((dir / "q").string(), true);
  TOutputChannel out;
  EXPECT_EQ(ExportQuestionnaire(*c, out, prompts, choose).Status, TOutputOutcome::Written);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(prompts.OfferedName, "dam");
  EXPECT_EQ(prompts.OfferedFilter, "Questionnaire save files (*.txt)|*.txt");
  EXPECT_EQ(test::ReadFileBytes(dir / "q.txt"),
            "Please fill in your 10% and 90% quantiles for the following uncertain values\r\n\r\n"
            " 1. x:\r\n\r\n   10%_______   90%_______\r\n\r\n");
}

TEST(ExportQuestionnaire, ReplacesAnExistingFileOnlyAfterTheQuestion) {
  test::ScratchDir dir;
  auto c = CaseBuilder().item("A").itemName("A", "x").expert("E").build();
  int asked = 0;
  // This callback only counts. The case has an expert and a quantile set, so neither export may
  // call it.
  auto choose = [&](TCase&) { ++asked; };
  test::WriteFileBytes(dir / "q.txt", "old");
  TOutputChannel out;
  TFixedPrompts refuse((dir / "q.txt").string(), false);
  EXPECT_EQ(ExportQuestionnaire(*c, out, refuse, choose).Status, TOutputOutcome::Cancelled);
  EXPECT_EQ(refuse.Asked.size(), 1u);
  EXPECT_EQ(test::ReadFileBytes(dir / "q.txt"), "old");
  // The second export uses the channel of the refused one, so a refusal must leave it fit for
  // another opening.
  TFixedPrompts accept((dir / "q.txt").string(), true);
  EXPECT_EQ(ExportQuestionnaire(*c, out, accept, choose).Status, TOutputOutcome::Written);
  EXPECT_EQ(test::ReadFileBytes(dir / "q.txt"), QuestionnaireText(*c));
  EXPECT_EQ(asked, 0);  // experts and a quantile set: no dialog
}

TEST(ExportQuestionnaire, WritesNothingWithoutAQuantileSet) {
  test::ScratchDir dir;
  auto c = CaseBuilder().item("A").itemName("A", "x").build();
  // The set is emptied and the callback leaves it so, like a dialog that was closed without a
  // choice. The export must end as cancelled and create no file, although the prompts would supply
  // a path.
  c->Quantiles = TQuantileSet{};
  TFixedPrompts prompts((dir / "q.txt").string(), true);
  TOutputChannel out;
  EXPECT_EQ(ExportQuestionnaire(*c, out, prompts, [](TCase&) {}).Status, TOutputOutcome::Cancelled);
  EXPECT_FALSE(std::filesystem::exists(dir / "q.txt"));
}

}  // namespace
}  // namespace orvane
