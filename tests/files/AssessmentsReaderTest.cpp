// Reading the assessments file: the header, the assessment lines and their
// fields, bad lines and their numbers, and what reading keeps or discards.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "case/Utils.h"
#include "files/RFiles.h"
#include "support/CaseFileText.h"

namespace orvane {
namespace {

using test::CrLf;
using test::DttLine;
using test::DttTail;
using test::kDefaultHeader;
using test::ReadDttText;

// Three values, to match the three levels of the default header.
const std::vector<std::string> kValues = {"1.0", "2.0", "3.0"};

// Both numbers in the line stay 1 whatever the names are. Experts and items are told apart by
// their identifiers, so GoodLine("E2") still brings in a new expert.
std::string GoodLine(const std::string& expert = "Exp1", const std::string& item = "Seed1") {
  return DttLine(1, expert, 1, item, "UNI", kValues);
}

// The expected line counts from 1 and includes blank lines, which are skipped but numbered.
struct BadFileCase {
  const char* name;
  std::string text;
  int line;
};

TEST(AssessmentsReader, BadLinesStopReadingWithTheirLineNumber) {
  // About 5.2 million characters without a blank, still below the length at which a line is
  // refused for its size, so this one is rejected for its contents.
  const std::string longJunk(5 << 20, 'x');
  // The count and the levels are read from fields of four characters. In "NQ=  3QU=" the field is
  // "  3Q", and with a blank after the 3 it is "  3 "; both are refused. The same holds for " 50 "
  // among the levels. Strings with NUL bytes are built with an explicit length, as they would
  // otherwise end at the first NUL, and the literal after \x7f is split so that the E is not taken
  // as another hex digit.
  const BadFileCase rows[] = {
      {"NQ 0", CrLf({"* NQ=   0   QU=   5"}), 1},
      {"NQ 26", CrLf({"* NQ=  26   QU=   5"}), 1},
      {"NQ run into QU=", CrLf({"* TALEM ASCII OUTPUT FILE. NQ=  3QU=   5  50  95"}), 1},
      {"NQ not a number", CrLf({"* NQ= abc   QU=   5  50  95"}), 1},
      {"NQ with trailing space in its field", CrLf({"* NQ=  3    QU=   5  50  95"}), 1},
      {"no QU=", CrLf({"* TALEM ASCII OUTPUT FILE. NQ=   3"}), 1},
      {"no NQ=", CrLf({"* TALEM ASCII OUTPUT FILE.   QU=   5  50  95"}), 1},
      {"decreasing levels", CrLf({"* NQ=   2   QU=  50   5"}), 1},
      {"level not a number", CrLf({"* NQ=   3   QU=   5  5x  95"}), 1},
      {"level field ends in a space", CrLf({"* NQ=   2   QU=   5 50 "}), 1},
      {"bad header after blank lines", CrLf({"", "   ", "* NQ=   0   QU="}), 3},
      {"values without any quantile set", CrLf({GoodLine()}), 1},
      {"no item number", CrLf({kDefaultHeader, " 1 Exp1"}), 2},
      {"no scale word", CrLf({kDefaultHeader, DttLine(1, "Exp1", 1, "Seed1", "", {})}), 2},
      {"bad line after good ones", CrLf({kDefaultHeader, GoodLine(), "", GoodLine("E2"), "  7"}),
       5},
      {"NUL byte in a line", CrLf({kDefaultHeader, GoodLine(), std::string("\0\0\0", 3)}), 3},
      {"binary contents",
       kDefaultHeader + "\r\n" +
           std::string("\x7f"
                       "ELF\x02\x01\x01\0\0\0",
                       10) +
           "\x03\0>\0\x01\n",
       2},
      {"line of five megabytes", CrLf({kDefaultHeader, longJunk}), 2},
  };
  for (const BadFileCase& row : rows) {
    SCOPED_TRACE(row.name);
    // A new case for each row matters: a quantile set left by an earlier row would make the values
    // without a header readable.
    auto c = std::make_unique<TCase>();
    const TReadResult r = ReadDttText(*c, row.text);
    EXPECT_EQ(r.Line, row.line);
    // Bad contents are reported through Line alone; IoError is kept for files that could not be
    // read.
    EXPECT_TRUE(r.IoError.empty());
  }
}

TEST(AssessmentsReader, ALineBeyondSixtyFourMegabytesIsBad) {
  // A large file without line ends (a binary or a zero-filled one) must not
  // be gathered into memory whole. Shorter, this line would be good: its
  // tail is only blanks.
  std::string text = kDefaultHeader + "\n" + GoodLine() + "\n" + GoodLine("E2");
  // The blanks alone exceed 64 MB by 10 bytes, so the third line is over the limit whatever its
  // start contains.
  text.append((64u << 20) + 10, ' ');
  auto c = std::make_unique<TCase>();
  EXPECT_EQ(ReadDttText(*c, text).Line, 3);
}

TEST(AssessmentsReader, LineNumbersCountPastSixteenBits) {
  // A full-size case has about a million lines; a bad one near the end must
  // still be reported at its own number.
  std::string text = kDefaultHeader + "\r\n";
  // One header and 40000 good lines put the bad line at 40002, beyond the 32767 of a signed 16-bit
  // counter, which would show it as -25534. The good lines repeat one expert and one item, so the
  // record limits play no part.
  for (int i = 0; i < 40000; ++i) text += GoodLine() + "\r\n";
  text += "   9\r\n";
  auto c = std::make_unique<TCase>();
  EXPECT_EQ(ReadDttText(*c, text).Line, 40002);
}

TEST(AssessmentsReader, DataBeforeABadLineStays) {
  auto c = std::make_unique<TCase>();
  const TReadResult r =
      ReadDttText(*c, CrLf({kDefaultHeader, GoodLine("Exp1", "Seed1"), "bad", GoodLine("E2")}));
  EXPECT_EQ(r.Line, 3);
  // The pointers are used just below, so the test has to stop here if a record is absent.
  ASSERT_TRUE(c->Experts[1] && c->Items[1]);
  EXPECT_EQ(c->Experts[1]->Assess[1]->Values[3], 3.0f);
  // The good line after the bad one is not read, so its expert must not appear.
  EXPECT_FALSE(c->Experts[2]);
}

TEST(AssessmentsReader, FilesThatCannotBeReadGiveTheSystemMessage) {
  test::ScratchDir dir;
  std::filesystem::create_directory(dir / "folder.dtt");
  struct Row {
    const char* name;
    std::string path;
    const char* systemText;
  };
  // The texts are those of a POSIX system. On Linux a folder can be opened for reading and fails
  // only at the first read, so errors must be noticed there as well as on opening.
  const Row rows[] = {
      {"missing file", dir / "none.dtt", "No such file or directory"},
      {"a folder", dir / "folder.dtt", "Is a directory"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto c = std::make_unique<TCase>();
    const TReadResult r = ReadAssessmentsFile(*c, row.path);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.Line, 0);
    EXPECT_NE(r.IoError.find(row.path), std::string::npos) << r.IoError;
    EXPECT_NE(r.IoError.find(row.systemText), std::string::npos) << r.IoError;
  }
}

TEST(AssessmentsReader, LoneLineFeedsReadLikeCrLf) {
  const std::vector<std::string> lines = {
      kDefaultHeader, GoodLine("Exp1", "Seed1"),
      DttLine(1, "Exp1", 2, "Target1", "LOG", {"1", "2", "3"}, DttTail("Second item", "Ann")),
      GoodLine("Exp2", "Seed1")};
  std::string lf, mixed;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lf += lines[i] + "\n";
    // Lines at even indices end in CR LF, the others in a lone LF. The fourth and last line
    // therefore has a single LF, which is why removing one character below takes away its whole
    // line end.
    mixed += lines[i] + (i % 2 ? "\n" : "\r\n");
  }
  mixed.erase(mixed.size() - 1);  // the last line without a line end
  auto ref = std::make_unique<TCase>();
  ASSERT_TRUE(ReadDttText(*ref, CrLf(lines)).ok());
  // Comparing the text written back covers all that the writer puts out, so a stray carriage
  // return left in such a field would show.
  const std::string expected = AssessmentsText(*ref);
  for (const std::string& text : {lf, mixed}) {
    auto c = std::make_unique<TCase>();
    ASSERT_TRUE(ReadDttText(*c, text).ok());
    EXPECT_EQ(AssessmentsText(*c), expected);
    EXPECT_EQ(c->Items[2]->FullName.str(), "Second item");
  }
}

// The levels are given as fractions, while the header line holds percentages.
struct HeaderCase {
  const char* name;
  std::string line;
  std::vector<float> levels;
};

TEST(AssessmentsReader, HeaderGivesTheQuantileSet) {
  // Level fields are four wide and need no blank between them: "12.5  5087.5" splits into 12.5, 50
  // and 87.5. Reading ends after NQ levels, so text behind them is ignored. Equal neighbours are
  // allowed; only a decrease is refused.
  const HeaderCase rows[] = {
      {"default", kDefaultHeader, {0.05f, 0.5f, 0.95f}},
      {"dialog form with final blank", kDefaultHeader + " ", {0.05f, 0.5f, 0.95f}},
      {"lower case markers", "* talem nq=   2   qu=  10  90", {0.1f, 0.9f}},
      {"upper case wins over lower", "* qu=  77 NQ=   1   QU=  25", {0.25f}},
      {"decimal levels", "* NQ=   3   QU=12.5  5087.5", {0.125f, 0.5f, 0.875f}},
      {"equal neighbours", "* NQ=   3   QU=   5  50  50", {0.05f, 0.5f, 0.5f}},
      {"other text is free", "*x NQ=   2 anything QU=   5  95 more", {0.05f, 0.95f}},
  };
  for (const HeaderCase& row : rows) {
    SCOPED_TRACE(row.name);
    auto c = std::make_unique<TCase>();
    ASSERT_TRUE(ParseHeaderLine(*c, row.line));
    // The header is kept character for character, including a final blank.
    EXPECT_EQ(c->HeaderLine, row.line);
    ASSERT_EQ(c->Quantiles.Count, static_cast<int>(row.levels.size()));
    for (std::size_t k = 0; k < row.levels.size(); ++k) {
      // The percentage is stored as single, then divided by 100 and stored again.
      const float percent = row.levels[k] * 100.0f;
      EXPECT_EQ(c->Quantiles.Levels[k + 1],
                static_cast<float>(static_cast<long double>(percent) / 100.0L));
    }
    const int n = c->Quantiles.Count;
    // The n levels bound n + 1 bins, and the last one holds what lies above the highest level: for
    // 0.95 that is about 0.05. The difference is rounded to single only once, so the expected
    // value must be formed the same way.
    EXPECT_EQ(c->Quantiles.Mass[n + 1], static_cast<float>(1.0L - c->Quantiles.Levels[n]));
  }
}

TEST(AssessmentsReader, RejectedHeaderKeepsTheQuantileSet) {
  // In the last line the fault comes after a good level: 5 is read before x. The case's set must
  // therefore stay untouched until the whole line has been accepted.
  const char* lines[] = {"* NQ=   0   QU=", "* NQ=  26   QU=   5", "* NQ=   2   QU=  50   5",
                         "* NQ=   3   QU=   5   x  95"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    auto c = std::make_unique<TCase>();
    ASSERT_TRUE(ParseHeaderLine(*c, kDefaultHeader));
    const TQuantileSet before = c->Quantiles;
    EXPECT_FALSE(ParseHeaderLine(*c, line));
    // The rejected line is stored all the same, so after a failure HeaderLine no longer describes
    // the quantile set in force.
    EXPECT_EQ(c->HeaderLine, line);
    EXPECT_EQ(c->Quantiles.Count, before.Count);
    EXPECT_EQ(c->Quantiles.Levels, before.Levels);
    EXPECT_EQ(c->Quantiles.Mass, before.Mass);
  }
}

// The windows parse the header line the quantile dialog stored in the case;
// the text handed over is then the very string the call replaces.
TEST(AssessmentsReader, TheCasesOwnHeaderLineParses) {
  auto c = std::make_unique<TCase>();
  c->HeaderLine = "* TALEM ASCII OUTPUT FILE. NQ=   5   QU=   5  25  50  75  95 ";
  ASSERT_TRUE(ParseHeaderLine(*c, c->HeaderLine));
  EXPECT_EQ(c->Quantiles.Count, 5);
  EXPECT_EQ(c->Quantiles.Levels[2], 0.25f);
  // The stored string must survive being both source and target, with its final blank.
  EXPECT_EQ(c->HeaderLine, "* TALEM ASCII OUTPUT FILE. NQ=   5   QU=   5  25  50  75  95 ");
}

TEST(AssessmentsReader, OnlyTheFirstHeaderCounts) {
  auto c = std::make_unique<TCase>();
  // The second header has a count of 0, which would be an error in a first one. Reading on to E2
  // shows that it is skipped without being parsed.
  const TReadResult r = ReadDttText(
      *c, CrLf({kDefaultHeader, GoodLine(), "* NQ=   0 broken second header", GoodLine("E2")}));
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(c->HeaderLine, kDefaultHeader);
  EXPECT_TRUE(c->Experts[2]);
}

TEST(AssessmentsReader, AFileWithoutHeaderUsesTheQuantileSetInMemory) {
  auto c = std::make_unique<TCase>();
  // This sets the quantile set beforehand, because the text read next has no header. With two
  // levels only the first two values are filled, and the third stays missing.
  ASSERT_TRUE(ParseHeaderLine(*c, "* NQ=   2   QU=  10  90"));
  ASSERT_TRUE(ReadDttText(*c, CrLf({DttLine(1, "A", 1, "I", "UNI", {"4", "8"})})).ok());
  EXPECT_EQ(c->Experts[1]->Assess[1]->Values[1], 4.0f);
  EXPECT_EQ(c->Experts[1]->Assess[1]->Values[2], 8.0f);
  EXPECT_EQ(c->Experts[1]->Assess[1]->Values[3], MissingValue);
}

TEST(AssessmentsReader, FieldsFallBackAndNormalise) {
  auto c = std::make_unique<TCase>();
  // The identifier field is all blanks here, so the expert's number 42 has to serve as the
  // identifier.
  const std::string blankExpertId = " 42" + std::string(15, ' ') + "   1          Seed1 UNI 1 2 3";
  const TReadResult r =
      ReadDttText(*c, CrLf({kDefaultHeader,
                            blankExpertId,                              // id from the number
                            DttLine(2, "B", 2, "Odd", "XYZ", kValues),  // other word -> LOG
                            DttLine(2, "B", 3, "Low", "uni", kValues),  // kept as written
                            DttLine(2, "B", 4, "Few", "UNI", {"7"}),    // missing values
                            DttLine(2, "B", 5, "Junk", "UNI", {"1", "two", "inf"}),  // not numbers
                            // A tab is no separator: it stays in the first token.
                            "    7\t " + std::string(8, ' ') + "    1 " + test::Right("Seed1", 14) +
                                " UNI 1 2 3"}));
  ASSERT_TRUE(r.ok()) << r.Line;
  // Slots follow the order of first appearance, not the numbers in the lines: 42 comes first, B
  // second, and the line with the tab third.
  EXPECT_EQ(c->Experts[1]->Id.str(), "42");
  ASSERT_TRUE(c->Experts[3]);
  // The tab is part of the token, but the id taken from it is trimmed like
  // an id field, as writing and reading back would trim it.
  EXPECT_EQ(c->Experts[3]->Id.str(), "7");
  EXPECT_EQ(c->Items[2]->Scale.str(), "LOG");
  EXPECT_EQ(c->Items[3]->Scale.str(), "uni");
  // The scale word is compared without regard to letter case, so "uni" is not replaced by LOG as
  // the unknown "XYZ" is.
  EXPECT_FALSE(IsLogScale(c->Items[3]->Scale));
  const TAssessRec& few = *FindAssessment(c->Experts[2].get(), c->Items[4].get());
  EXPECT_EQ(few.Values[1], 7.0f);
  EXPECT_EQ(few.Values[2], MissingValue);
  EXPECT_EQ(few.Values[3], MissingValue);
  // Many number parsers accept "inf", but it must count as missing like "two"; an infinite value
  // would spoil later calculations.
  const TAssessRec& junk = *FindAssessment(c->Experts[2].get(), c->Items[5].get());
  EXPECT_EQ(junk.Values[1], 1.0f);
  EXPECT_EQ(junk.Values[2], MissingValue);
  EXPECT_EQ(junk.Values[3], MissingValue);
}

TEST(AssessmentsReader, TheFirstLineForAnExpertAndItemWins) {
  auto c = std::make_unique<TCase>();
  const TReadResult r = ReadDttText(
      *c, CrLf({kDefaultHeader, DttLine(1, "A", 1, "I", "UNI", {"1", "2", "3"}),
                DttLine(1, "a", 1, "i", "LOG", {"7", "8", "9"}, DttTail("Name", "Ann", true))}));
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(c->Experts[2]);  // identifiers compare without letter case
  EXPECT_FALSE(c->Items[2]);
  const TAssessRec& a = *c->Experts[1]->Assess[1];
  EXPECT_EQ(a.Values[1], 1.0f);
  EXPECT_EQ(a.Values[3], 3.0f);
  // The repeated line is not used to fill gaps either: its names and its mark are dropped although
  // the first line had none.
  EXPECT_TRUE(c->Items[1]->FullName.empty());
  EXPECT_TRUE(c->Experts[1]->FullName.empty());
  EXPECT_FALSE(c->Experts[1]->Filtered);
  EXPECT_EQ(c->Items[1]->Scale.str(), "LOG");  // every line sets the scale
}

TEST(AssessmentsReader, NamesAndMarkComeFromTheTail) {
  auto c = std::make_unique<TCase>();
  const TReadResult r = ReadDttText(
      *c, CrLf({kDefaultHeader,
                DttLine(1, "A", 1, "I1", "UNI", kValues, DttTail("First item", "Ann Lee", true)),
                DttLine(1, "A", 2, "I2", "UNI", kValues, DttTail("Second item", "")),
                DttLine(2, "B", 1, "I1", "UNI", kValues, DttTail("Other name", "Bo f", false)),
                DttLine(3, "C", 1, "I1", "UNI", kValues, DttTail("", "") + " f")}));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(c->Items[1]->FullName.str(), "First item");  // the first name wins
  EXPECT_EQ(c->Items[2]->FullName.str(), "Second item");
  // The second line for A has an empty expert name and no mark, and it clears neither the name nor
  // the mark taken from the first.
  EXPECT_EQ(c->Experts[1]->FullName.str(), "Ann Lee");
  EXPECT_TRUE(c->Experts[1]->Filtered);
  EXPECT_EQ(c->Experts[2]->FullName.str(), "Bo f");
  // The name itself ends in " f", which must not be taken for the mark; the mark counts only
  // behind the name field.
  EXPECT_FALSE(c->Experts[2]->Filtered);
  EXPECT_TRUE(c->Experts[3]->Filtered);  // a lower-case mark counts
}

TEST(AssessmentsReader, EveryExpertGetsAnAssessmentOfEveryItemInItemOrder) {
  // Lines in any order, and B has no line for I1 and I3: every list still
  // refers to item k in slot k, so that the map built from expert 1 finds
  // each expert's own values. B's missing ones are empty.
  auto c = std::make_unique<TCase>();
  ASSERT_TRUE(
      ReadDttText(*c, CrLf({kDefaultHeader, DttLine(2, "B", 2, "I2", "UNI", {"4", "5", "6"}),
                            DttLine(1, "A", 1, "I1", "UNI", kValues),
                            DttLine(1, "A", 3, "I3", "UNI", kValues),
                            DttLine(1, "A", 2, "I2", "UNI", kValues),
                            DttLine(2, "B", 4, "I4", "UNI", {"7", "8", "9"})}))
          .ok());
  // Slots as first met: experts B, A; items I2, I1, I3, I4.
  for (int e = 1; e <= 2; ++e) {
    for (int k = 1; k <= 4; ++k) {
      SCOPED_TRACE(std::to_string(e) + "/" + std::to_string(k));
      ASSERT_TRUE(c->Experts[e]->Assess[k]);
      EXPECT_EQ(c->Experts[e]->Assess[k]->Item, c->Items[k].get());
    }
    // The lists end with the last known item, so slot 5 is empty for both experts.
    EXPECT_FALSE(c->Experts[e]->Assess[5]);
  }
  // The map has to be built before AssessmentOf is used, and only after reading, when the order of
  // the items is settled.
  BuildAssessMap(*c);
  EXPECT_EQ(AssessmentOf(*c, 1, 1)->Values[3], 6.0f);  // B, I2
  EXPECT_EQ(AssessmentOf(*c, 1, 2)->Values[1], MissingValue);
  EXPECT_EQ(AssessmentOf(*c, 1, 4)->Values[2], 8.0f);  // B, I4
  EXPECT_EQ(AssessmentOf(*c, 2, 3)->Values[2], 2.0f);  // A, I3
  EXPECT_EQ(AssessmentOf(*c, 2, 4)->Values[2], MissingValue);

  // The realisations file adds nothing twice.
  ASSERT_TRUE(test::ReadRlsText(*c, CrLf({test::RlsLine(1, "I3", "1", "UNI"),
                                          test::RlsLine(2, "I4", "1", "UNI")}))
                  .ok());
  // The realisations give I3 and I4 the numbers 1 and 2 though they sit in slots 3 and 4. They are
  // found by identifier, so no fifth assessment is added.
  EXPECT_FALSE(c->Experts[1]->Assess[5]);
  EXPECT_FALSE(c->Experts[2]->Assess[5]);
}

TEST(AssessmentsReader, RecordsBeyondTheLimitsAreDiscardedWithOneWarning) {
  std::string text = kDefaultHeader + "\r\n";
  // A brings 1003 items, three too many. With A in the first slot, E2 to E1002 make 1002 experts,
  // two too many, so each limit is passed more than once but may warn only once.
  for (int i = 1; i <= 1003; ++i) text += GoodLine("A", "I" + std::to_string(i)) + "\r\n";
  for (int e = 2; e <= 1002; ++e) text += GoodLine("E" + std::to_string(e), "I1") + "\r\n";
  test::ScratchDir dir;
  const std::string path = dir / "big.dtt";
  test::WriteFileBytes(path, text);
  auto c = std::make_unique<TCase>();
  const TReadResult r = ReadAssessmentsFile(*c, path);
  // Going over the limits is no error: reading continues to the end of the file.
  EXPECT_EQ(r.Line, 0);
  // The overflow warnings, among those of the experts that lack lines.
  std::vector<TCaseWarning> overflow;
  for (const TCaseWarning& w : r.Warnings)
    if (w.Kind == TWarningKind::TooManyExperts || w.Kind == TWarningKind::TooManyItems)
      overflow.push_back(w);
  // The experts' warning comes first although the surplus items stand earlier in the file, so the
  // order of warnings does not follow the lines.
  ASSERT_EQ(overflow.size(), 2u);
  EXPECT_EQ(overflow[0].Text, path +
                                  " contains more experts than this version of the program can "
                                  "support (max 1000).\n\rThe extraneous experts are discarded.");
  EXPECT_EQ(overflow[1].Text, path +
                                  " contains more items than this version of the program can "
                                  "support (max 1000).\n\rThe extraneous items are discarded.");
  EXPECT_TRUE(c->Items[1000]);
  EXPECT_EQ(c->Items[1000]->Id.str(), "I1000");
  EXPECT_TRUE(c->Experts[1000]);
  EXPECT_EQ(c->Experts[1000]->Id.str(), "E1000");
  // The limit is inclusive: slot 1000 is filled, and the first surplus expert, E1001, leaves no
  // record.
  EXPECT_FALSE(c->Experts[1001]);
}

}  // namespace
}  // namespace orvane
