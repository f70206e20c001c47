// Reading the realisations file: item lines, what the first line decides,
// the assessments it adds, and bad lines.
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
using test::kDefaultHeader;
using test::ReadDttText;
using test::ReadRlsText;
using test::RlsLine;

// A bad line is reported by its number in Line. IoError stays empty, as it is kept for files that
// could not be read at all.
TEST(RealisationsReader, BadLinesStopReadingWithTheirLineNumber) {
  const struct {
    const char* name;
    std::string text;
    int line;
  } rows[] = {
      {"number without identifier", CrLf({RlsLine(1, "A", "1", "UNI"), "    2"}), 2},
      {"identifier field blank", CrLf({"    3" + std::string(16, ' ') + "  1.0 UNI"}), 1},
      {"NUL byte", CrLf({"", RlsLine(1, "A", "1", "UNI") + std::string(1, '\0')}), 2},
      {"line of five megabytes", CrLf({std::string(5 << 20, 'z')}), 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto c = std::make_unique<TCase>();
    const TReadResult r = ReadRlsText(*c, row.text);
    EXPECT_EQ(r.Line, row.line);
    EXPECT_TRUE(r.IoError.empty());
  }
}

TEST(RealisationsReader, TheFirstRealisationWinsLaterLinesAddScaleAndMark) {
  auto c = std::make_unique<TCase>();
  const TReadResult r = ReadRlsText(
      *c,
      CrLf({RlsLine(1, "S", "2.5", "UNI", "Flow [m3/s]"),
            RlsLine(2, "s", "9.0", "LOG", "Another name", true), RlsLine(3, "T", "n/a", "UNI"),
            RlsLine(4, "T", "4", "", ""), "    5          Bare", RlsLine(6, "Bare", "7", "", "")}));
  ASSERT_TRUE(r.ok()) << r.Line;
  // Slot 4 stays empty: S, T and Bare take slots 1 to 3, and the repeated lines open no new ones.
  ASSERT_FALSE(c->Items[4]);
  const TItemRec& s = *c->Items[1];
  EXPECT_EQ(s.Realization, 2.5f);
  EXPECT_TRUE(s.HasRealization);
  EXPECT_EQ(s.Scale.str(), "LOG");
  EXPECT_EQ(s.FullName.str(), "Flow [m3/s]");
  EXPECT_TRUE(s.Filtered);
  // Not a number: no realisation, so the next line's realisation is taken.
  const TItemRec& t = *c->Items[2];
  EXPECT_TRUE(t.HasRealization);
  EXPECT_EQ(t.Realization, 4.0f);
  EXPECT_EQ(t.Scale.str(), "UNI");
  // A line with nothing after the identifier is good and sets no realisation.
  const TItemRec& bare = *c->Items[3];
  EXPECT_EQ(bare.Scale.str(), "LOG");  // a new item's default
  EXPECT_TRUE(bare.HasRealization);    // from the line after it
  EXPECT_EQ(bare.Realization, 7.0f);
}

// This file has no comment lines: the star is passed over in place of the item number, and the
// word behind it becomes the id.
TEST(RealisationsReader, AStarLineIsAnItemLine) {
  auto c = std::make_unique<TCase>();
  ASSERT_TRUE(ReadRlsText(*c, CrLf({"* comment"})).ok());
  ASSERT_TRUE(c->Items[1]);
  EXPECT_EQ(c->Items[1]->Id.str(), "comment");
}

// With the scale column blank, the next word is taken as the scale, here the first word of the
// name. It is kept in lower case as written, and only the rest becomes the full name.
TEST(RealisationsReader, AnEmptyScaleIsReadFromTheFullName) {
  auto c = std::make_unique<TCase>();
  ASSERT_TRUE(ReadRlsText(*c, CrLf({RlsLine(1, "I", "1", "", "uni flow rate")})).ok());
  EXPECT_EQ(c->Items[1]->Scale.str(), "uni");
  EXPECT_EQ(c->Items[1]->FullName.str(), "flow rate");
}

TEST(RealisationsReader, NewItemsGiveEveryExpertAnEmptyAssessment) {
  auto c = std::make_unique<TCase>();
  ASSERT_TRUE(ReadDttText(*c, CrLf({kDefaultHeader, DttLine(1, "A", 1, "S", "UNI", {"1", "2", "3"}),
                                    DttLine(2, "B", 1, "S", "UNI", {"1", "2", "4"})}))
                  .ok());
  ASSERT_TRUE(
      ReadRlsText(*c, CrLf({RlsLine(1, "S", "2", "UNI"), RlsLine(2, "New", "5", "LOG")})).ok());
  ASSERT_TRUE(c->Items[2]);
  EXPECT_EQ(c->Items[2]->Id.str(), "New");
  for (int e = 1; e <= 2; ++e) {
    SCOPED_TRACE(e);
    ASSERT_TRUE(c->Experts[e]->Assess[2]);
    const TAssessRec& a = *c->Experts[e]->Assess[2];
    EXPECT_EQ(a.Item, c->Items[2].get());
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(a.Values[k], MissingValue);
    // The two experts differ in this value, 3 and 4, so a mix-up of their lists would show.
    EXPECT_EQ(c->Experts[e]->Assess[1]->Values[3], e == 1 ? 3.0f : 4.0f);  // untouched
  }
}

TEST(RealisationsReader, ItemsBeyondTheLimitAreIgnoredWithOneWarning) {
  std::string text;
  // Two items more than the limit of 1000, to show that the warning comes once and not once for
  // each dropped item.
  for (int i = 1; i <= 1002; ++i) text += RlsLine(i, "I" + std::to_string(i), "1", "UNI") + "\r\n";
  test::ScratchDir dir;
  const std::string path = dir / "many.rls";
  test::WriteFileBytes(path, text);
  auto c = std::make_unique<TCase>();
  const TReadResult r = ReadRealisationsFile(*c, path);
  // Too many items are not an error: reading goes on to the end, and the first 1000 are kept.
  EXPECT_EQ(r.Line, 0);
  ASSERT_EQ(r.Warnings.size(), 1u);
  EXPECT_EQ(r.Warnings[0].Text, path +
                                    " contains more items than this version of the program can "
                                    "support (max 1000).\n\rThe extraneous items are discarded.");
  EXPECT_EQ(c->Items[1000]->Id.str(), "I1000");
}

TEST(RealisationsReader, AMissingFileGivesTheSystemMessage) {
  auto c = std::make_unique<TCase>();
  const TReadResult r = ReadRealisationsFile(*c, "/nonexistent-folder/x.rls");
  // No line is to blame when the file cannot be opened, so Line stays 0 and only IoError tells of
  // the failure.
  EXPECT_EQ(r.Line, 0);
  EXPECT_NE(r.IoError.find("No such file or directory"), std::string::npos) << r.IoError;
}

}  // namespace
}  // namespace orvane
