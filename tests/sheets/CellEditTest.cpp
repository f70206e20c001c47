// Cell texts going into the records: the number form, the id shortening, the
// scale words, the value rules and which file each change marks modified.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>

#include "case/Utils.h"
#include "sheets/CellEdit.h"
#include "support/CaseBuilder.h"
#include "support/CommaLocale.h"

namespace orvane {
namespace {

using test::CaseBuilder;

// The flag is kept per file of the case, so each test can check both that the right file is marked
// and that the other is not.
bool Modified(const TCase& c, int file) { return c.FileData.Files[file].Modified; }

// The expected values are float bit patterns, which tell -0 from 0 where an ordinary comparison
// would not. Running in each locale shows that "1,5" stays invalid even where the comma is the
// decimal sign.
TEST(ParseCellNumber, AcceptsTrimmedDecimalRealsOnly) {
  test::InEachLocale([&] {
    struct Row {
      const char* text;
      TNumberText kind;
      std::uint32_t bits;
    };
    const auto V = TNumberText::Value, E = TNumberText::Empty, X = TNumberText::Invalid;
    // Too small and too large are treated differently: "1e-50" is accepted and becomes zero, while
    // "1e39" lies beyond the largest float, 3.4028235e38, and is invalid. Blank text is a kind of
    // its own, because the commit functions use it to clear a value.
    const Row rows[] = {
        {"1.5", V, 0x3FC00000},
        {"  1.5 \t", V, 0x3FC00000},
        {"-2e3", V, 0xC4FA0000},
        {".5", V, 0x3F000000},
        {"5.", V, 0x40A00000},
        {"+3", V, 0x40400000},
        {"0.1", V, 0x3DCCCCCD},
        {"1E+2", V, 0x42C80000},
        {"-0", V, 0x80000000},
        {"1e-50", V, 0x00000000},
        {"3.4028235e38", V, 0x7F7FFFFF},
        {"", E, 0},
        {"   ", E, 0},
        {" \t\r\n", E, 0},
        {"1e39", X, 0},
        {"1,5", X, 0},
        {"inf", X, 0},
        {"nan", X, 0},
        {"0x10", X, 0},
        {"1e", X, 0},
        {"1 2", X, 0},
        {"e5", X, 0},
        {".", X, 0},
        {"-", X, 0},
        {"1.5x", X, 0},
        {"--1", X, 0},
        {"1e+", X, 0},
        {"1.2.3", X, 0},
    };
    for (const auto& r : rows) {
      SCOPED_TRACE(r.text);
      const TCellNumber n = ParseCellNumber(r.text);
      EXPECT_EQ(n.Kind, r.kind);
      // The number is compared only for the Value kind; for empty and invalid texts the test fixes
      // nothing about it.
      if (r.kind == V) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(n.Value), r.bits);
      }
    }
  });
}

TEST(ParseCellNumber, NeverReadsPastTheText) {
  // The view covers "12" of "123": the third digit must not be read.
  const char text[] = "123";
  EXPECT_EQ(ParseCellNumber(std::string_view(text, 2)).Value, 12.0f);
  const char dangling[] = "1e5";
  // The view ends after "1e", an exponent without digits. Reading on to the "5" would wrongly make
  // it a valid 100000.
  EXPECT_EQ(ParseCellNumber(std::string_view(dangling, 2)).Kind, TNumberText::Invalid);
}

// The steps edit item 3 of one case in order, each starting from the id the step before left.
// "ABC" equals item 2 ignoring case, "AB" equals item 1, so "A" is stored. Empty text is refused
// and keeps the old id.
TEST(CommitItemId, ShortensUntilUniqueAndIgnoresCaseChanges) {
  auto c = CaseBuilder().item("ab").item("abc").item("aB2").build();

  struct Step {
    const char* typed;
    const char* stored;
    bool marked;
  };
  const Step
      steps[] =
          {
              {"ABC", "A", true},      {"a", "A", false},  {"  new  ", "new", true},
              {"", "new", false},      {"abc", "a", true}, {"abcX", "abcX", true},
              {"ABCx", "abcX", false},  // a change of letter case alone is not stored
          };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.typed);
    // Cleared before each step so that the mark belongs to this step. The flag of the assessments
    // file is not cleared, as no step may set it: only the file passed in is marked.
    c->FileData.Files[FileRealisations].Modified = false;
    EXPECT_EQ(CommitItemId(*c, 3, s.typed, FileRealisations), s.marked);
    EXPECT_EQ(c->Items[3]->Id, s.stored);
    EXPECT_EQ(Modified(*c, FileRealisations), s.marked);
    EXPECT_FALSE(Modified(*c, FileAssessments));
  }
}

// The sixteen letters typed differ from the fourteen of item 1, so nothing is shortened; the cut
// to fourteen comes afterwards and is not tested again.
TEST(CommitItemId, UniquenessIsTestedBeforeTheCut) {
  auto c = CaseBuilder().item("ABCDEFGHIJKLMN").item("X").build();
  EXPECT_TRUE(CommitItemId(*c, 2, "abcdefghijklmnop", FileAssessments));
  EXPECT_EQ(c->Items[2]->Id, "abcdefghijklmn");  // equals item 1 ignoring case after the cut
}

// An empty scale would be written as blanks and read back with the first
// value taken for the scale: it is refused like any other word. An accepted
// word is stored as the files spell it.
TEST(CommitItemScale, AcceptsOnlyTheTwoWords) {
  struct Row {
    const char* typed;
    const char* stored;
    bool marked;
  };
  // The words match in any letter case but blanks are not trimmed, so " UNI" is refused. "LoG"
  // names the scale the item already has, so it changes and marks nothing.
  const Row rows[] = {
      {"uni", "UNI", true},  {"lin", "LOG", false},  {"", "LOG", false},
      {"LoG", "LOG", false}, {" UNI", "LOG", false}, {"UNIX", "LOG", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    // A new case for each row, since an accepted "uni" would otherwise be the starting scale of
    // the rows after it.
    auto c = CaseBuilder().item("S1").build();
    EXPECT_EQ(CommitItemScale(*c, *c->Items[1], r.typed), r.marked);
    EXPECT_EQ(c->Items[1]->Scale, r.stored);
    // A change of scale marks both files, unlike an id or a realization, which marks only the file
    // passed in.
    EXPECT_EQ(Modified(*c, FileAssessments), r.marked);
    EXPECT_EQ(Modified(*c, FileRealisations), r.marked);
  }
}

// Text that is no number leaves the value alone, while blank text clears it by storing
// MissingThreshold.
TEST(CommitRealization, ClearingStoresTheThresholdAndKeepsTheFlag) {
  auto c = CaseBuilder().item("S1", "UNI", 4.0f).build();
  TItemRec& item = *c->Items[1];
  EXPECT_FALSE(CommitRealization(*c, item, "4", FileRealisations));  // same single value
  EXPECT_FALSE(Modified(*c, FileRealisations));
  EXPECT_FALSE(CommitRealization(*c, item, "four", FileRealisations));
  EXPECT_EQ(item.Realization, 4.0f);
  EXPECT_TRUE(CommitRealization(*c, item, " ", FileRealisations));
  EXPECT_EQ(item.Realization, MissingThreshold);
  // The flag stays set after clearing, so it does not tell by itself that there is a value;
  // IsSeedItem does take the missing value into account.
  EXPECT_TRUE(item.HasRealization);
  EXPECT_FALSE(IsSeedItem(item));
  EXPECT_TRUE(Modified(*c, FileRealisations));

  auto d = CaseBuilder().item("T1").build();
  EXPECT_TRUE(CommitRealization(*d, *d->Items[1], "2.5e1", FileRealisations));
  // Entering a number in an item built without a realization sets the flag along with the value.
  EXPECT_TRUE(d->Items[1]->HasRealization);
  EXPECT_EQ(d->Items[1]->Realization, 25.0f);
}

TEST(CommitQuantile, StoresValuesUncheckedAndClears) {
  auto c = CaseBuilder().item("S1").expert("A").assess("A", "S1", {1, 2, 3}).build();
  TAssessRec& a = *c->Experts[1]->Assess[1];
  // The value 0.5 goes in the second place although the first quantile is 1; the text is only read
  // as a number.
  EXPECT_TRUE(CommitQuantile(*c, a, 2, "0.5", FileAssessments));  // order is not tested here
  EXPECT_EQ(a.Values[2], 0.5f);
  EXPECT_TRUE(Modified(*c, FileAssessments));
  c->FileData.Files[FileAssessments].Modified = false;
  // The numbers are compared, not the texts: "0.50" reads as the stored 0.5, so nothing changes.
  EXPECT_FALSE(CommitQuantile(*c, a, 2, "0.50", FileAssessments));
  EXPECT_FALSE(CommitQuantile(*c, a, 3, "x", FileAssessments));
  EXPECT_EQ(a.Values[3], 3.0f);
  EXPECT_TRUE(CommitQuantile(*c, a, 3, "", FileAssessments));
  EXPECT_EQ(a.Values[3], MissingThreshold);
  // Quantile places count from 1. Places 0 and 26 are refused even though the text is a valid
  // number.
  EXPECT_FALSE(CommitQuantile(*c, a, 0, "1", FileAssessments));
  EXPECT_FALSE(CommitQuantile(*c, a, 26, "1", FileAssessments));
}

// The limit is the item's range of 2 to 8, not the bound stored before. A typed lower bound of 3
// becomes 2, and so replaces the earlier 1; a typed upper bound of 5 becomes 8. Bounds outside the
// range, -1 and 100, are stored as typed, and empty text changes nothing.
TEST(CommitBounds, CanOnlyWidenTheRange) {
  TItemRec item;
  item.RangeMin = 2;
  item.RangeMax = 8;
  item.IntrinsicLow = 1;
  item.IntrinsicHigh = 9;
  CommitLowerBound(item, "3");
  EXPECT_EQ(item.IntrinsicLow, 2.0f);
  CommitLowerBound(item, "-1");
  EXPECT_EQ(item.IntrinsicLow, -1.0f);
  CommitLowerBound(item, "");
  EXPECT_EQ(item.IntrinsicLow, -1.0f);
  CommitUpperBound(item, "5");
  EXPECT_EQ(item.IntrinsicHigh, 8.0f);
  CommitUpperBound(item, "1e2");
  EXPECT_EQ(item.IntrinsicHigh, 100.0f);
}

TEST(CommitExpert, UserWeightsMarkNothingFullNamesMarkTheAssessmentsFile) {
  auto c = CaseBuilder().item("S1").expert("A", "Alice").expert("B").build();
  TExpertRec& a = *c->Experts[1];
  // The call gets only the expert record and no case, so it has no file to mark. As with
  // quantiles, a bad text is ignored and an empty one stores MissingThreshold.
  CommitUserWeight(a, "0.25");
  EXPECT_EQ(a.UserWeight, 0.25f);
  CommitUserWeight(a, "abc");
  EXPECT_EQ(a.UserWeight, 0.25f);
  CommitUserWeight(a, "");
  EXPECT_EQ(a.UserWeight, MissingThreshold);
  EXPECT_FALSE(Modified(*c, FileAssessments));
  EXPECT_FALSE(Modified(*c, FileRealisations));

  // The name is trimmed and stored in its new letter case, although the call returns false; an id
  // would have kept its old spelling.
  EXPECT_FALSE(CommitExpertFullName(*c, a, "  ALICE "));  // case change only: stored, no mark
  EXPECT_EQ(a.FullName, "ALICE");
  EXPECT_FALSE(Modified(*c, FileAssessments));
  EXPECT_TRUE(CommitExpertFullName(*c, a, std::string(60, 'z')));
  // Sixty letters are cut to the fifty a full name can hold.
  EXPECT_EQ(a.FullName.size(), 50u);
  EXPECT_TRUE(Modified(*c, FileAssessments));
}

TEST(CommitExpert, IdsAreShortenedAndCutToEight) {
  auto c = CaseBuilder().item("S1").expert("Exp1").expert("B").build();
  // "EXP1" equals the first expert's "Exp1" ignoring case, so it loses its last letter and "EXP"
  // is stored in the letter case typed.
  EXPECT_TRUE(CommitExpertId(*c, 2, "EXP1"));
  EXPECT_EQ(c->Experts[2]->Id, "EXP");
  EXPECT_TRUE(Modified(*c, FileAssessments));
  EXPECT_FALSE(Modified(*c, FileRealisations));
  EXPECT_TRUE(CommitExpertId(*c, 2, "VeryLongName"));
  EXPECT_EQ(c->Experts[2]->Id, "VeryLong");
  // A slot number beyond the experts is refused with false.
  EXPECT_FALSE(CommitExpertId(*c, 1001, "X"));
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

TEST(CommitTexts, StoredTextsSurviveTheCaseFiles) {
  // The files trim fields and refuse lines with a NUL byte: a stored id or
  // name must not end in a blank after the cut, nor hold a NUL.
  auto c = CaseBuilder().item("S1").expert("A").build();
  EXPECT_TRUE(CommitItemId(*c, 1,
                           "Thirteen char "
                           "x",
                           FileRealisations));
  EXPECT_EQ(c->Items[1]->Id, "Thirteen char");  // cut to 14 ends in a blank
  // The first eight characters are "Seven c" and a blank; the blank is trimmed after the cut,
  // leaving seven.
  EXPECT_TRUE(CommitExpertId(*c, 1, "Seven c xyz"));
  EXPECT_EQ(c->Experts[1]->Id, "Seven c");

  // The length is given because a string built from the literal alone would end at the NUL and
  // hold just "A".
  const std::string withNul("A\0B", 3);
  // A text with a NUL is refused whole rather than stored up to the NUL, so the earlier id stays.
  EXPECT_FALSE(CommitItemId(*c, 1, withNul, FileRealisations));
  EXPECT_EQ(c->Items[1]->Id, "Thirteen char");
  EXPECT_FALSE(CommitExpertFullName(*c, *c->Experts[1], withNul));
  EXPECT_TRUE(c->Experts[1]->FullName.empty());
}

}  // namespace
}  // namespace orvane
