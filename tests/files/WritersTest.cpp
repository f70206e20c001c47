// The writers of both case files: column layout, where the names and marks
// go, what is left out, and that written files read back to the same case.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <memory>
#include <string>

#include "case/Utils.h"
#include "files/RFiles.h"
#include "support/CaseBuilder.h"
#include "support/CaseFileText.h"
#include "support/CommaLocale.h"

namespace orvane {
namespace {

using test::CaseBuilder;
using test::CrLf;
using test::DttLine;
using test::kDefaultHeader;
using test::Right;
using test::RlsLine;

// Each entry is 14 characters with a blank in the sign column, the same width as "-9.99600E+0002",
// so expected lines keep their columns whichever kind of value they carry.
const std::vector<std::string> kV123 = {" 1.00000E+0000", " 2.00000E+0000", " 3.00000E+0000"};

// The records cover the combinations the writers must tell apart: expert A has a name and no mark,
// B a mark and no name, C both, while item I2 between two named items has neither.
std::unique_ptr<TCase> NamedCase() {
  auto c = CaseBuilder()
               .item("I1", "UNI", 5.0f)
               .itemName("I1", "First item [m]")
               .item("I2", "LOG")
               .item("I3", "LOG")
               .itemName("I3", "Third item")
               .expert("A", "Ann Lee")
               .expert("B")
               .expert("C", "Cy Dorn")
               .filteredExpert("B")
               .filteredExpert("C")
               .build();
  // Every expert is taken to have an assessment of every item here, since the records are
  // dereferenced unchecked. Slots and values count from 1, so Values[0] is left alone.
  for (int e = 1; e <= 3; ++e) {
    for (int i = 1; i <= 3; ++i) {
      TAssessRec& a = *c->Experts[e]->Assess[i];
      a.Values[1] = 1.0f;
      a.Values[2] = 2.0f;
      a.Values[3] = 3.0f;
    }
  }
  return c;
}

TEST(AssessmentsWriter, NamesAndMarksGoWhereTheReaderLooks) {
  auto c = NamedCase();
  // Item names: on the first line that carries the item, and on every
  // expert's first line. Expert name and mark: on the expert's first line;
  // the mark stays in its own column on later lines too.
  const std::string f50(50, ' ');
  // I3's name appears only on A's third line, because B and C repeat an item that has been named
  // already. I1's name comes back three times, once on each expert's first line. B's missing name
  // is still written as 50 blanks, otherwise its mark would slide into the name columns.
  const std::string expected = CrLf({
      kDefaultHeader,
      DttLine(1, "A", 1, "I1", "UNI", kV123,
              Right("First item [m]", 173) + " " + Right("Ann Lee", 50)),
      DttLine(1, "A", 2, "I2", "LOG", kV123),
      DttLine(1, "A", 3, "I3", "LOG", kV123, Right("Third item", 173) + " "),
      DttLine(2, "B", 1, "I1", "UNI", kV123, Right("First item [m]", 173) + " " + f50 + " F"),
      DttLine(2, "B", 2, "I2", "LOG", kV123),
      DttLine(2, "B", 3, "I3", "LOG", kV123),
      DttLine(3, "C", 1, "I1", "UNI", kV123,
              Right("First item [m]", 173) + " " + Right("Cy Dorn", 50) + " F"),
      DttLine(3, "C", 2, "I2", "LOG", kV123),
      DttLine(3, "C", 3, "I3", "LOG", kV123),
  });
  EXPECT_EQ(AssessmentsText(*c), expected);
}

TEST(AssessmentsWriter, AFilteredExpertWithoutNameKeepsItsMarkWhenReadBack) {
  auto c =
      CaseBuilder().item("I1", "UNI").item("I2", "UNI").expert("B").filteredExpert("B").build();
  const std::string text = AssessmentsText(*c);
  // Item I1 has no name: 173 + 1 spaces, 50 spaces for the missing expert
  // name, then the mark in column P + 225 (P = 85).
  const std::string first = text.substr(text.find("\r\n") + 2);
  // Offset 84 is column 85, just after the three values. 174 + 50 = 224 blanks and one more put
  // the F at offset 309, which is column 310 = 85 + 225.
  EXPECT_EQ(first.substr(84, 174 + 50 + 2), std::string(224, ' ') + " F");
  auto back = std::make_unique<TCase>();
  ASSERT_TRUE(test::ReadDttText(*back, text).ok());
  EXPECT_TRUE(back->Experts[1]->Filtered);
  EXPECT_TRUE(back->Experts[1]->FullName.empty());
}

TEST(AssessmentsWriter, WrittenCaseReadsBackToTheSameBytes) {
  test::InEachLocale([&] {
    auto c = NamedCase();
    // Three values that could get lost on the way: a scale in lower case, a missing value between
    // two present ones, and a negative number that fills the sign column.
    c->Items[2]->Scale = "uni";
    c->Experts[1]->Assess[2]->Values[2] = MissingValue;
    c->Experts[2]->Assess[3]->Values[1] = -0.5f;
    const std::string dtt = AssessmentsText(*c);
    const std::string rls = RealisationsText(*c);
    // The assessments are read first, so the items already exist when the realisations look for
    // them by identifier. Comparing the rewritten text also covers I2, whose missing realisation
    // is written as -999.6 and comes back as a number.
    auto back = std::make_unique<TCase>();
    ASSERT_TRUE(test::ReadDttText(*back, dtt).ok());
    ASSERT_TRUE(test::ReadRlsText(*back, rls).ok());
    EXPECT_EQ(AssessmentsText(*back), dtt);
    EXPECT_EQ(RealisationsText(*back), rls);
    EXPECT_EQ(back->Experts[3]->FullName.str(), "Cy Dorn");
    EXPECT_TRUE(back->Experts[3]->Filtered);
    EXPECT_FALSE(back->Experts[1]->Filtered);
    EXPECT_EQ(back->Items[1]->FullName.str(), "First item [m]");
    EXPECT_EQ(back->Items[1]->Realization, 5.0f);
    EXPECT_EQ(back->Experts[2]->Assess[3]->Values[1], -0.5f);
  });
}

TEST(AssessmentsWriter, SkipsUnnamedExpertsDecisionMakersAndUnassessedItems) {
  auto c = CaseBuilder()
               .item("I1", "UNI")
               .item("I2", "UNI")
               .item("i1", "UNI")  // same identifier as slot 1
               .item("Gone", "UNI")
               .expert("A")
               .expert("X")
               .expert("B")
               .build();
  c->Experts[2]->Id = "";            // not written, uses up no number
  c->Experts[3]->Assess[4].reset();  // B has no assessment of item 4
  // The count marks where the experts end: slots 1 to 3 are experts, and the record put into slot
  // 4 next counts as a decision maker, which the writer leaves out.
  c->ExpertCount = 3;
  NewExpertAt(*c, "DMaker 1", "", 4);  // a decision maker above the experts
  const std::string text = AssessmentsText(*c);
  EXPECT_EQ(text.find("DMaker"), std::string::npos);
  EXPECT_EQ(text.find(" X "), std::string::npos);
  const std::vector<std::string> missing(3, "-9.99600E+0002");
  // The item number is the slot of the first item with that identifier, ignoring case: i1 sits in
  // slot 3 but is written as 1, while Gone keeps its 4. Experts are numbered as they are written,
  // so B in slot 3 becomes 2 once the unnamed one is skipped.
  const std::string expected =
      CrLf({kDefaultHeader, DttLine(1, "A", 1, "I1", "UNI", missing),
            DttLine(1, "A", 2, "I2", "UNI", missing), DttLine(1, "A", 1, "i1", "UNI", missing),
            DttLine(1, "A", 4, "Gone", "UNI", missing), DttLine(2, "B", 1, "I1", "UNI", missing),
            DttLine(2, "B", 2, "I2", "UNI", missing), DttLine(2, "B", 1, "i1", "UNI", missing)});
  EXPECT_EQ(text, expected);
}

TEST(AssessmentsWriter, AMissingHeaderLineIsBuiltFromTheQuantileSet) {
  auto c =
      CaseBuilder().quantiles({0.05f, 0.25f, 0.75f, 0.95f}).item("I", "UNI").expert("A").build();
  c->HeaderLine.clear();
  // The leading 0 fills the unused index 0, so quantiles 1 to 4 hold 1 to 4 and the last check can
  // tell whether the fourth column was read.
  c->Experts[1]->Assess[1]->Values = {0, 1, 2, 3, 4};
  const std::string text = AssessmentsText(*c);
  // The levels are written as percentages in fields of four characters, so 0.05 becomes three
  // blanks and a 5. The count before them has a field of four as well.
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "* TALEM ASCII OUTPUT FILE. NQ=   4   QU=   5  25  75  95");
  auto back = std::make_unique<TCase>();
  ASSERT_TRUE(test::ReadDttText(*back, text).ok());
  EXPECT_EQ(back->Quantiles.Count, 4);
  EXPECT_EQ(back->Experts[1]->Assess[1]->Values[4], 4.0f);
}

TEST(AssessmentsWriter, DialogHeaderLineReadsBackToTheSameQuantileSet) {
  test::InEachLocale([&] {
    // The second row shows why the levels must be read by column and not split at blanks: "12.5",
    // "  50" and "87.5" fill their four characters, so 50 and 87.5 run together as "5087.5". In
    // the third row 0.25 percent is the level 0.0025.
    const struct {
      const char* header;
      std::vector<float> levels;
    } rows[] = {
        {"* TALEM ASCII OUTPUT FILE. NQ=   4   QU=   5  25  75  95 ", {0.05f, 0.25f, 0.75f, 0.95f}},
        {"* TALEM ASCII OUTPUT FILE. NQ=   3   QU=12.5  5087.5 ", {0.125f, 0.5f, 0.875f}},
        {"* TALEM ASCII OUTPUT FILE. NQ=   2   QU=0.25  99 ", {0.0025f, 0.99f}},
    };
    for (const auto& row : rows) {
      SCOPED_TRACE(row.header);
      auto c = CaseBuilder().quantiles(row.levels).build();
      EXPECT_EQ(HeaderLineFor(c->Quantiles), row.header);
      auto back = std::make_unique<TCase>();
      ASSERT_TRUE(ParseHeaderLine(*back, row.header));
      EXPECT_EQ(back->Quantiles.Count, c->Quantiles.Count);
      // The levels are compared exactly, so turning a percentage back into a fraction has to give
      // the very same float, not just a close one.
      EXPECT_EQ(back->Quantiles.Levels, c->Quantiles.Levels);
    }
  });
}

TEST(AssessmentsWriter, WithoutAnyQuantileSetTheHeaderLineStaysEmpty) {
  auto c = std::make_unique<TCase>();
  NewItemAt(*c, "I", "", 1);
  NewExpertAt(*c, "A", "", 1);
  // The assessment is linked to its item by hand, and the line takes its item number, identifier
  // and scale from that link.
  NewAssessmentAt(*c->Experts[1], 1)->Item = c->Items[1].get();
  // The empty header still takes up a line of its own, so the assessments start on line two as
  // usual. With no quantiles the assessment line ends after the scale and its blank.
  EXPECT_EQ(AssessmentsText(*c), CrLf({"", " " + Right("1", 4) + " " + Right("A", 8) + " " +
                                               Right("1", 4) + " " + Right("I", 14) + " LOG "}));
}

TEST(AssessmentsWriter, HeaderLineIsWrittenRightTrimmed) {
  // A case without experts has no assessment lines, so the header is all that is written and its
  // trailing blanks are easy to check.
  auto c = CaseBuilder().item("I", "UNI").build();
  c->HeaderLine = kDefaultHeader + "   ";
  EXPECT_EQ(AssessmentsText(*c), kDefaultHeader + "\r\n");
}

TEST(RealisationsWriter, LinesHaveFixedColumns) {
  auto c = CaseBuilder()
               .item("Seed1", "UNI", 20.0f)
               .itemName("Seed1", "Flow [m3/s]")
               .item("T", "LOG")
               .item("NoScale", "")
               .filteredItem("T")
               .build();
  NewItemAt(*c, "", "unnamed items are not written", 4);
  const std::string text = RealisationsText(*c);
  EXPECT_EQ(text, CrLf({RlsLine(1, "Seed1", " 2.00000E+0001", "UNI", "Flow [m3/s]"),
                        RlsLine(2, "T", "-9.99600E+0002", "LOG", "", true),
                        RlsLine(3, "NoScale", "-9.99600E+0002", "", "")}));
  // A line is 214 characters before its CR LF even when the item has a name; the name is set
  // inside its column and does not lengthen the line.
  EXPECT_EQ(text.find("\r\n"), 214u);
}

TEST(Writers, AFailedWriteKeepsTheOldFiles) {
  test::ScratchDir dir;
  const std::string dtt = dir / "case.dtt", rls = dir / "case.rls";
  test::WriteFileBytes(dtt, "old assessments\r\n");
  test::WriteFileBytes(rls, "old items\r\n");
  auto c = NamedCase();
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // By default this signal ends the process when a write passes the size limit. Ignored, it lets
  // the write fail with an error that the writers can report.
  auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Nine assessment lines of at least 86 bytes make 774, and three item lines of 216 make 648, so
  // both writes run into the limit. Only the soft limit changes; the hard one is kept, which
  // allows raising it again below.
  small.rlim_cur = 512;  // smaller than either new file, as on a full disk
  setrlimit(RLIMIT_FSIZE, &small);
  const TWriteResult a = WriteAssessmentsFile(*c, dtt);
  const TWriteResult r = WriteRealisationsFile(*c, rls);
  // The limit and the signal handler are put back before the first check, so that a failure
  // message going to a file is not cut off by the limit.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, handler);
  EXPECT_FALSE(a.Ok);
  EXPECT_FALSE(r.Ok);
  EXPECT_NE(a.Message.find(dtt), std::string::npos) << a.Message;
  EXPECT_EQ(test::ReadFileBytes(dtt), "old assessments\r\n");
  EXPECT_EQ(test::ReadFileBytes(rls), "old items\r\n");
  // And with room again, the same writes succeed.
  EXPECT_TRUE(WriteAssessmentsFile(*c, dtt).Ok);
  EXPECT_EQ(test::ReadFileBytes(dtt), AssessmentsText(*c));
}

}  // namespace
}  // namespace orvane
