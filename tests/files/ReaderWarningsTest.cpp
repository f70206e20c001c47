// The readers' warnings: what reads without error but is almost certainly a
// mistake, one fixture line per mistake, each warning with its file, line,
// field and text. The values are still read as the files define them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "case/Utils.h"
#include "files/CaseLoad.h"
#include "files/CaseWarnings.h"
#include "support/CaseFileText.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CrLf;
using test::DttLine;
using test::kDefaultHeader;
using test::RlsLine;

// Writes small pairs of case files with one kind of mistake in them, loads them, and compares the
// warnings that come back with an expected list. The table rows start from a sound case of two
// experts and two items, built line by line by the helpers, so that warnings come from the change
// made to it. Later tests check that the warnings agree with the values stored in the case, that a
// long list of one kind is cut to a count, and how a warning is laid out as one line of text.
// Order matters: the expected warnings are listed in the order the loader returns them.
enum class In { Dtt, Rls };

// One warning a row expects. The file is an enum and not a path, because the scratch directory,
// and with it the path, exists only once the test runs.
struct Expected {
  TWarningKind kind;
  In file;
  int line;
  // Empty when the warning is about a whole line or the whole file and not one field.
  std::string field;
  // Compared character by character, so a change of wording in the readers needs the same change
  // here.
  std::string text;
};

// One pair of files and the full list of warnings loading it must give. An empty list means that
// no warning at all may appear.
struct WarningRow {
  const char* name;
  std::vector<std::string> dtt;  // the lines of case.dtt (header first)
  std::vector<std::string> rls;  // the lines of case.rls
  std::vector<Expected> warnings;
};

// The scale is fixed to UNI; rows that test the scale word call DttLine themselves. n and i are
// the expert and item numbers, which stand in the line beside the ids.
std::string Uni(int n, const std::string& expert, int i, const std::string& item,
                const std::vector<std::string>& values) {
  return DttLine(n, expert, i, item, "UNI", values);
}

// A sound case: experts A and B, seed items S1 and S2 on the UNI scale.
std::vector<std::string> Dtt() {
  return {kDefaultHeader, Uni(1, "A", 1, "S1", {"1", "2", "3"}),
          Uni(1, "A", 2, "S2", {"10", "20", "30"}), Uni(2, "B", 1, "S1", {"1.5", "2.5", "3.5"}),
          Uni(2, "B", 2, "S2", {"12", "22", "32"})};
}
std::vector<std::string> Rls() {
  return {RlsLine(1, "S1", "2", "UNI"), RlsLine(2, "S2", "21", "UNI")};
}

// The sound case with line n (1-based, the header is line 1) replaced.
std::vector<std::string> DttWith(std::size_t n, const std::string& line) {
  std::vector<std::string> lines = Dtt();
  lines[n - 1] = line;
  return lines;
}
// The same for the realisations, where line n is also item n; n must be 1 or 2.
std::vector<std::string> RlsWith(std::size_t n, const std::string& line) {
  std::vector<std::string> lines = Rls();
  lines[n - 1] = line;
  return lines;
}
// The list is taken by value, so the caller's stays as it was. T is deduced from both arguments:
// with a list of strings, the added line must already be a std::string, as a bare literal would
// not compile.
template <class T>
std::vector<T> Plus(std::vector<T> lines, const T& more) {
  lines.push_back(more);
  return lines;
}

// Goes after the quoted token. Tokens with a comma get a longer text that names the decimal
// separator, so those rows spell theirs out.
const std::string kNaN = "is not a number; read as missing";

// The warning of an assessment with only some of its three quantiles: the
// run leaves it out, which a value read as missing would not say.
Expected Partial(int line, const std::string& expert, const std::string& item, int given) {
  // The text comes from the readers' own PartialAssessmentText, so these rows check the ids and
  // the count rather than its wording. given is how many of the 3 values were read: for "10",
  // "2,5", "30" it is 2.
  return {TWarningKind::PartialAssessment, In::Dtt, line, "",
          PartialAssessmentText(expert, item, given, 3)};
}

std::vector<WarningRow> Rows() {
  // Begins with a blank because it follows the ";" of the message. The row with the long item id
  // is filled in by the test and carries its own copy of this text.
  const std::string overflowTail =
      " the line is read as if it ended there and the rest shifts into the next fields";
  // A bad value usually gives two warnings: one for the token, then one for the assessment it
  // leaves incomplete. A row about the scale in one file must keep the other file quiet: where two
  // assessment lines differ, the realisation line of S1 has a blank scale, or the comparison
  // between the files could add a warning of its own.
  return {
      {"a sound case", Dtt(), Rls(), {}},
      {"a comma decimal",
       DttWith(3, Uni(1, "A", 2, "S2", {"10", "2,5", "30"})),
       Rls(),
       {{TWarningKind::NotANumber, In::Dtt, 3, "value 2",
         "\"2,5\" is not a number (the decimal separator is \".\"); read as missing"},
        Partial(3, "A", "S2", 2)}},
      {"a hexadecimal number",
       DttWith(3, Uni(1, "A", 2, "S2", {"0x10", "20", "30"})),
       Rls(),
       {{TWarningKind::NotANumber, In::Dtt, 3, "value 1", "\"0x10\" " + kNaN},
        Partial(3, "A", "S2", 2)}},
      {"a number too large for a stored value",
       DttWith(2, Uni(1, "A", 1, "S1", {"1", "2", "1e39"})),
       Rls(),
       {{TWarningKind::OutOfRange, In::Dtt, 2, "value 3",
         "\"1e39\" is beyond the range of a stored value; read as missing"},
        Partial(2, "A", "S1", 2)}},
      {"a value at or below -999.5 that is not the marker",
       DttWith(2, Uni(1, "A", 1, "S1", {"-1000", "2", "3"})),
       Rls(),
       {{TWarningKind::MissingRange, In::Dtt, 2, "value 1",
         "\"-1000\" is at or below -999.5, where values count as missing; read as missing"},
        {TWarningKind::PartialAssessment, In::Dtt, 2, "", PartialAssessmentText("A", "S1", 2, 3)}}},
      {"the missing marker itself",
       DttWith(2, Uni(1, "A", 1, "S1", {"-9.99600E+0002", "2", "3"})),
       Rls(),
       {Partial(2, "A", "S1", 2)}},
      {"every value missing: no answer, which is no mistake",
       DttWith(2, Uni(1, "A", 1, "S1", {"-9.99600E+0002", "-9.99600E+0002", "-9.99600E+0002"})),
       Rls(),
       {}},
      {"a line that ends before its last value",
       DttWith(5, Uni(2, "B", 2, "S2", {"12", "22"})),
       Rls(),
       {{TWarningKind::ValuesMissing, In::Dtt, 5, "value 3",
         "the line ends before value 3 of 3; the values from there on are read as missing"},
        Partial(5, "B", "S2", 2)}},
      {"an expert id longer than its column",
       Plus(Dtt(), " " + test::Right("3", 4) + " ABCDEFGHIJ " + test::Right("1", 4) + " " +
                       test::Right("S1", 14) + " UNI  1 2 3 "),
       Rls(),
       // The rest of the id is read as the item number, the item number as
       // the item, the item as the scale, the scale as a value: junk that
       // the other warnings show.
       {{TWarningKind::FieldOverflow, In::Dtt, 6, "expert id",
         "\"ABCDEFGHIJ\" runs past the 8 columns of the field (7 to 14);" + overflowTail},
        {TWarningKind::UnknownScale, In::Dtt, 6, "scale",
         "\"S1\" is neither UNI nor LOG; item `1` is read as LOG"},
        {TWarningKind::NotANumber, In::Dtt, 6, "value 1", "\"UNI\" " + kNaN},
        Partial(6, "ABCDEFGH", "1", 2),
        {TWarningKind::NoAssessment, In::Dtt, 0, "",
         "expert `A` has no line for item `1`; its values are missing"},
        {TWarningKind::NoAssessment, In::Dtt, 0, "",
         "expert `B` has no line for item `1`; its values are missing"},
        {TWarningKind::NoAssessment, In::Dtt, 0, "",
         "expert `ABCDEFGH` has no line for 2 items (`S1`, `S2`); their values are missing"},
        {TWarningKind::NotInOtherFile, In::Rls, 0, "",
         "item `1` of the assessments file has no line here, so it has no realisation"}}},
      {"an item id longer than its column in the realisations file",
       Plus(Rls(), " " + test::Right("3", 4) + " Pressure_drop_45 2 UNI"),
       {},  // set below
       {}},
      {"a scale word that is neither UNI nor LOG",
       DttWith(2, DttLine(1, "A", 1, "S1", "LIN", {"1", "2", "3"})),
       Rls(),
       {{TWarningKind::UnknownScale, In::Dtt, 2, "scale",
         "\"LIN\" is neither UNI nor LOG; item `S1` is read as LOG"}}},
      {"an item's scale differs between two assessment lines",
       DttWith(4, DttLine(2, "B", 1, "S1", "LOG", {"1.5", "2.5", "3.5"})),
       {RlsLine(1, "S1", "2", ""), RlsLine(2, "S2", "21", "UNI")},
       {{TWarningKind::ScaleDiffers, In::Dtt, 4, "scale",
         "item `S1` has the scale LOG here and UNI on line 2; the last line read decides"}}},
      {"an item's scale differs between the files",
       Dtt(),
       RlsWith(2, RlsLine(2, "S2", "21", "LOG")),
       {{TWarningKind::ScaleDiffers, In::Rls, 2, "scale",
         "item `S2` has the scale LOG here and UNI in the assessments file; LOG is used"}}},
      {"a repeated assessment line",
       Plus(Dtt(), Uni(1, "A", 1, "S1", {"1", "2", "3"})),
       Rls(),
       {{TWarningKind::RepeatedLine, In::Dtt, 6, "",
         "repeats line 2 for expert `A` and item `S1`; this line is ignored"}}},
      {"a conflicting assessment line",
       Plus(Dtt(), Uni(1, "A", 1, "S1", {"1", "2", "4"})),
       Rls(),
       {{TWarningKind::RepeatedLine, In::Dtt, 6, "",
         "expert `A` and item `S1` already have their values from line 2; this line, with "
         "other values, is ignored (the first line wins)"}}},
      {"an expert without a line for an item",
       {kDefaultHeader, Uni(1, "A", 1, "S1", {"1", "2", "3"}),
        Uni(1, "A", 2, "S2", {"10", "20", "30"}), Uni(2, "B", 1, "S1", {"1.5", "2.5", "3.5"})},
       Rls(),
       {{TWarningKind::NoAssessment, In::Dtt, 0, "",
         "expert `B` has no line for item `S2`; its values are missing"}}},
      {"an item of the realisations file that no expert assessed",
       Dtt(),
       Plus(Rls(), RlsLine(3, "Seed3", "5", "UNI")),
       {{TWarningKind::NotInOtherFile, In::Rls, 3, "item id",
         "item `Seed3` is not in the assessments file: no expert has assessed it"}}},
      {"an item of the assessments file without a line in the realisations file",
       Dtt(),
       {RlsLine(1, "S1", "2", "UNI")},
       {{TWarningKind::NotInOtherFile, In::Rls, 0, "",
         "item `S2` of the assessments file has no line here, so it has no realisation"}}},
      {"two equal quantile levels",
       DttWith(1, "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  50"),
       Rls(),
       {{TWarningKind::EqualLevels, In::Dtt, 1, "quantile levels",
         "levels 2 and 3 are both 50%: the bin between them has no mass"}}},
      {"levels of 0 % and 100 %",
       DttWith(1, "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   0  50 100"),
       Rls(),
       {{TWarningKind::EqualLevels, In::Dtt, 1, "quantile levels",
         "level 1 is 0%: the bin below it has no mass"},
        {TWarningKind::EqualLevels, In::Dtt, 1, "quantile levels",
         "level 3 is 100%: the bin above it has no mass"}}},
      {"ids and names a spreadsheet runs as formulas",
       {kDefaultHeader, Uni(1, "=A", 1, "S1", {"1", "2", "3"}),
        Uni(1, "=A", 2, "@S2", {"10", "20", "30"}), Uni(2, "B", 1, "S1", {"1.5", "2.5", "3.5"}),
        Uni(2, "B", 2, "@S2", {"12", "22", "32"})},
       {RlsLine(1, "S1", "2", "UNI"), RlsLine(2, "@S2", "21", "UNI")},
       {{TWarningKind::FormulaText, In::Rls, 0, "",
         "the item id `@S2` begins with \"@\", which a spreadsheet runs as a formula in a CSV "
         "table"},
        {TWarningKind::FormulaText, In::Dtt, 0, "",
         "the expert id `=A` begins with \"=\", which a spreadsheet runs as a formula in a CSV "
         "table"}}},
      {"a LOG item with a realisation at or below 0",
       {kDefaultHeader, DttLine(1, "A", 1, "S1", "LOG", {"1", "2", "3"}),
        Uni(1, "A", 2, "S2", {"10", "20", "30"}),
        DttLine(2, "B", 1, "S1", "LOG", {"1.5", "2.5", "3.5"}),
        Uni(2, "B", 2, "S2", {"12", "22", "32"})},
       RlsWith(1, RlsLine(1, "S1", "-1", "LOG")),
       {{TWarningKind::LogRealisation, In::Rls, 1, "realisation",
         "item `S1` is on the LOG scale, whose values are above 0, but its realisation is "
         "\"-1\""}}},
      {"a realisation with a comma",
       Dtt(),
       RlsWith(2, RlsLine(2, "S2", "21,5", "UNI")),
       {{TWarningKind::NotANumber, In::Rls, 2, "realisation",
         "\"21,5\" is not a number (the decimal separator is \".\"); read as missing"}}},
      {"a repeated item line",
       Dtt(),
       Plus(Rls(), RlsLine(3, "S1", "2", "UNI")),
       {{TWarningKind::RepeatedLine, In::Rls, 3, "", "repeats line 1 for item `S1`"}}},
      {"an item line with another realisation",
       Dtt(),
       Plus(Rls(), RlsLine(3, "S1", "7", "UNI")),
       {{TWarningKind::RepeatedLine, In::Rls, 3, "",
         "item `S1` already has its realisation from line 1; the realisation \"7\" of this "
         "line is ignored (its scale and mark still apply)"}}},
  };
}

// Loads each row's pair and compares the whole list, so a missing, extra or misplaced warning
// fails the row just as a wrong text does.
TEST(ReaderWarnings, EachMistakeIsNamedWithItsFileLineAndField) {
  // A copy that can be changed, since one row is completed below before the loop over the files.
  std::vector<WarningRow> rows = Rows();
  // The realisations row with the long id: its own case.
  for (WarningRow& row : rows) {
    // The row is found by this part of its name, so renaming it means changing the search too. "an
    // expert id longer" does not match.
    if (std::string(row.name).find("item id longer") == std::string::npos) continue;
    // The table holds this row's realisation lines in its dtt member. They must be moved to rls
    // before the next statement overwrites dtt with the sound assessments.
    row.rls = row.dtt;
    row.dtt = Dtt();
    row.warnings = {{TWarningKind::FieldOverflow, In::Rls, 3, "item id",
                     "\"Pressure_drop_45\" runs past the 14 columns of the field (7 to 20); the "
                     "line is read as if it ended there and the rest shifts into the next "
                     "fields"},
                    // The rest of the id is read as the realisation, the
                    // realisation as the scale.
                    {TWarningKind::NotInOtherFile, In::Rls, 3, "item id",
                     "item `Pressure_drop_` is not in the assessments file: no expert has "
                     "assessed it"},
                    {TWarningKind::UnknownScale, In::Rls, 3, "scale",
                     "\"2\" is neither UNI nor LOG; item `Pressure_drop_` is read as LOG"}};
  }
  for (const WarningRow& row : rows) {
    SCOPED_TRACE(row.name);
    test::ScratchDir dir;
    const std::string dtt = dir / "case.dtt";
    const std::string rls = dir / "case.rls";
    test::WriteFileBytes(dtt, CrLf(row.dtt));
    test::WriteFileBytes(rls, CrLf(row.rls));
    auto c = std::make_unique<TCase>();
    // The path is given with its extension here, while the tests below pass the name without it;
    // both load the pair.
    const LoadResult r = LoadCasePair(*c, dtt);
    // Holds for every row: a mistake that gives a warning does not make the load fail.
    ASSERT_TRUE(r.ok()) << r.Message;
    std::vector<std::string> got, expected;
    // Both lists are flattened to "kind|file|line|field|text", so one comparison covers count,
    // order and content, and a failure prints readable strings.
    for (const TCaseWarning& w : r.Warnings)
      got.push_back(std::to_string(static_cast<int>(w.Kind)) + "|" + w.File + "|" +
                    std::to_string(w.Line) + "|" + w.Field + "|" + w.Text);
    // The enum becomes the path of this row's scratch file, which is what a warning carries as its
    // file.
    for (const Expected& w : row.warnings)
      expected.push_back(std::to_string(static_cast<int>(w.kind)) + "|" +
                         (w.file == In::Dtt ? dtt : rls) + "|" + std::to_string(w.line) + "|" +
                         w.field + "|" + w.text);
    EXPECT_EQ(got, expected);
  }
}

TEST(ReaderWarnings, ValuesAreStillReadAsTheFilesDefineThem) {
  test::ScratchDir dir;
  // Three different ways to be read as missing in one line: a comma, a value at or below -999.5,
  // and one beyond the single range.
  test::WriteFileBytes(dir / "case.dtt",
                       CrLf(DttWith(2, Uni(1, "A", 1, "S1", {"1,5", "-1000", "1e39"}))));
  test::WriteFileBytes(dir / "case.rls", CrLf(RlsWith(2, RlsLine(2, "S2", "21,5", "UNI"))));
  auto c = std::make_unique<TCase>();
  ASSERT_TRUE(LoadCasePair(*c, (dir / "case").string()).ok());
  // Experts, items, assessments and values are all counted from 1, so this is A's line for S1.
  const TAssessRec& a = *c->Experts[1]->Assess[1];
  EXPECT_EQ(a.Values[1], MissingValue);
  EXPECT_EQ(a.Values[2], MissingValue) << "read as missing, as the warning says";
  EXPECT_EQ(a.Values[3], MissingValue);
  EXPECT_EQ(c->Items[2]->Realization, MissingValue);
  // The flag must agree with the stored marker: a realisation that could not be read must not
  // count as given.
  EXPECT_FALSE(c->Items[2]->HasRealization);
}

// Whatever a value warned as read as missing was written as, the case is the
// one with a value not written at all: the expert has as many seed
// assessments, and a seed item with such a realisation is no seed item.
TEST(ReaderWarnings, AValueWarnedAsReadAsMissingIsMissing) {
  // Loads the sound case with the first value of A's S1 and the realisation of S2 replaced, and
  // returns A's seed count. It uses EXPECT and not ASSERT because a fatal assertion can only stand
  // in a function that returns void.
  const auto seedsOfA = [](const std::string& value, const std::string& realisation) {
    test::ScratchDir dir;
    test::WriteFileBytes(dir / "case.dtt",
                         CrLf(DttWith(2, Uni(1, "A", 1, "S1", {value, "2", "3"}))));
    test::WriteFileBytes(dir / "case.rls", CrLf(RlsWith(2, RlsLine(2, "S2", realisation, "UNI"))));
    auto c = std::make_unique<TCase>();
    EXPECT_TRUE(LoadCasePair(*c, (dir / "case").string()).ok());
    EXPECT_EQ(c->Experts[1]->Assess[1]->Values[1], MissingValue) << value;
    EXPECT_EQ(c->Items[2]->Realization, MissingValue) << realisation;
    EXPECT_FALSE(IsSeedItem(*c->Items[2]));
    // Must come before SeedCount is read, since the count wanted is that of the checked case.
    CheckAll(*c);
    return c->Experts[1]->SeedCount;
  };
  // The count is 0 because each seed item lacks one half: S1 has a realisation but only two of A's
  // three values, and S2 has all three values but no realisation.
  const int unwritten = seedsOfA("n/a", "n/a");
  EXPECT_EQ(unwritten, 0);
  // -999.51 lies just past the -999.5 limit, and the last text is the missing marker itself. Each
  // is written in both files at once, so the rule is checked for values and realisations alike.
  for (const char* written : {"-2000", "-1000", "-999.51", "1e39", "2,5", "-9.99600E+0002"}) {
    SCOPED_TRACE(written);
    EXPECT_EQ(seedsOfA(written, written), unwritten);
  }
}

TEST(ReaderWarnings, ALongListOfOneKindEndsInACount) {
  // A whole file written with "," decimals: 20 warnings are kept, the rest
  // counted right after the last one kept.
  std::vector<std::string> lines = {kDefaultHeader};
  // Nine lines of three values make 27 bad tokens, of which 20 are kept and 7 counted. No value of
  // a line is readable, so no partial assessment is reported and the list holds one kind only.
  for (int i = 1; i <= 9; ++i)
    lines.push_back(Uni(1, "A", i, "I" + std::to_string(i), {"1,5", "2,5", "3,5"}));
  test::ScratchDir dir;
  test::WriteFileBytes(dir / "case.dtt", CrLf(lines));
  auto c = std::make_unique<TCase>();
  // Only the assessments are read; loading the pair would bring in warnings about the realisations
  // file.
  const TReadResult r = ReadAssessmentsFile(*c, dir / "case.dtt");
  ASSERT_TRUE(r.ok());
  // 20 kept and the one that gives the count. Fatal, because the checks below index the list.
  ASSERT_EQ(r.Warnings.size(), 21u);
  EXPECT_EQ(r.Warnings[19].Line, 8);
  EXPECT_EQ(r.Warnings[19].Field, "value 2");
  EXPECT_EQ(WarningLine(r.Warnings[20]), "Warning: " + (dir / "case.dtt").string() +
                                             ": 7 more warnings of the kind above are left out");
}

TEST(ReaderWarnings, AWarningIsOneLineNamingWhereItIs) {
  // Built by hand, with no file read. A part that is empty or 0 is left out along with its
  // separator. TooManyItems is the exception: its text already names the file, so it is printed
  // alone, without "Warning:" or the file in front.
  const struct {
    TCaseWarning w;
    const char* line;
  } rows[] = {
      {{TWarningKind::NotANumber, "c.dtt", 3, "value 2", "\"2,5\" is not a number"},
       "Warning: c.dtt, line 3, value 2: \"2,5\" is not a number"},
      {{TWarningKind::NoAssessment, "c.dtt", 0, "", "expert `B` has no line"},
       "Warning: c.dtt: expert `B` has no line"},
      {{TWarningKind::RepeatedLine, "c.rls", 4, "", "repeats line 1"},
       "Warning: c.rls, line 4: repeats line 1"},
      {{TWarningKind::RunRefusal, "", 0, "", "no seed items"}, "Warning: no seed items"},
      {{TWarningKind::TooManyItems, "c.rls", 0, "", "c.rls contains more items"},
       "c.rls contains more items"},
  };
  for (const auto& row : rows) EXPECT_EQ(WarningLine(row.w), row.line);
}

}  // namespace
}  // namespace orvane
