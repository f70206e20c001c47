// The two readers of an assessment line: the one for the writer's layout,
// which reads the fixed columns and the 14-character values directly, takes
// a line only when it gives what the full reader gives, field for field and
// bit for bit, without any warning. Checked on every line of the fuzz corpus
// and of a written case, and on many random changes of each.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "files/AssessmentLine.h"
#include "files/RFiles.h"
#include "support/CaseBuilder.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char ch : text) {
    if (ch == '\r' || ch == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line.push_back(ch);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Lines of the assessments files of the fuzz corpus (the cases of the run
// target hold one before their "#####"), and of a case the writer wrote with
// negative, tiny, huge, missing and zero values, names and filter marks.
std::vector<std::string> SampleLines() {
  std::vector<std::string> lines;
  const auto corpus = test::SourceDir() / "tests" / "fuzz" / "corpus";
  for (const char* folder : {"read_assessments", "run"}) {
    for (const auto& entry : std::filesystem::directory_iterator(corpus / folder)) {
      std::string text = test::ReadFileBytes(entry.path());
      if (const auto end = text.find("#####"); end != std::string::npos) text.resize(end);
      for (const std::string& line : LinesOf(text))
        if (line[0] != '*') lines.push_back(line);
    }
  }
  auto c = test::CaseBuilder()
               .item("S1", "UNI", 4.0f)
               .item("a long item id", "LOG")
               .item("S3", "uni", -1e-20f)
               .itemName("a long item id", "The second item, by its full name")
               .expert("E1", "Expert One")
               .expert("Longest1")
               .filteredExpert("Longest1")
               .assess("E1", "S1", {-1.5f, 0.0f, 2.5e7f})
               .assess("E1", "a long item id", {1e-30f, 3.4e38f, MissingValue})
               .assess("E1", "S3", {-999.4f, 123456.5f, 9.999995f})
               .assess("Longest1", "S1", {1.0f, 2.0f, 3.0f})
               .assess("Longest1", "a long item id", {0.1f, 0.2f, 0.3f})
               .assess("Longest1", "S3", {-3.0f, -2.0f, -1.0f})
               .build();
  for (const std::string& line : LinesOf(AssessmentsText(*c)))
    if (line[0] != '*') lines.push_back(line);
  return lines;
}

// Random changes of a line at the places that decide which reader takes it:
// a character replaced, removed or added, the line cut short.
std::string Mutated(const std::string& line, std::mt19937& random) {
  static constexpr char kAlphabet[] = " -+.,Ee0159FfxLOGUNI\t\x01\x7f";
  std::string s = line;
  const auto at = static_cast<std::size_t>(random() % (s.size() + 1));
  const char ch = kAlphabet[random() % (sizeof kAlphabet - 1)];
  switch (random() % 4) {
    case 0:
      if (at < s.size()) s[at] = ch;
      break;
    case 1:
      if (at < s.size()) s.erase(at, 1);
      break;
    case 2:
      s.insert(at, 1, ch);
      break;
    default:
      s.resize(at);
  }
  return s;
}

// The fast reader took the line: the full reader must give the same fields
// and no warning. Returns false (with a failure) where they differ.
bool SameAsFullReader(const std::string& line, int nq, const TAssessmentLine& fast) {
  const TAssessmentLine full = ReadAssessmentLineFields(line, nq);
  bool same = full.Complete && full.ExpertId == fast.ExpertId && full.ItemId == fast.ItemId &&
              full.ScaleToken == fast.ScaleToken && full.Scale == fast.Scale &&
              full.ItemName == fast.ItemName && full.ExpertName == fast.ExpertName &&
              full.Filtered == fast.Filtered && !full.IdOverflow && full.ValueWarnings.empty() &&
              !full.TailOverflow;
  for (int k = 1; k <= nq; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    same = same && std::bit_cast<std::uint32_t>(full.Values[kk]) ==
                       std::bit_cast<std::uint32_t>(fast.Values[kk]);
  }
  if (!same)
    ADD_FAILURE() << "the two readers differ on \"" << line << "\" with " << nq << " values";
  return same;
}

TEST(AssessmentLine, FastReaderAgreesWithTheFullReaderOnFuzzedLines) {
  const std::vector<std::string> lines = SampleLines();
  std::mt19937 random(28);
  int taken = 0, checked = 0, failures = 0;
  for (const std::string& original : lines) {
    std::vector<std::string> variants = {original};
    for (int n = 0; n < 300; ++n) {
      std::string s = Mutated(original, random);
      if (n % 3 == 0) s = Mutated(s, random);
      variants.push_back(std::move(s));
    }
    for (const std::string& line : variants) {
      for (int nq = 1; nq <= 4; ++nq) {
        ++checked;
        TAssessmentLine fast;
        if (!ReadWrittenAssessmentLine(line, nq, fast)) continue;
        ++taken;
        if (!SameAsFullReader(line, nq, fast) && ++failures >= 20) return;
      }
    }
  }
  // The fast reader must take a fair share, or the comparison says little.
  EXPECT_GT(taken, checked / 50) << taken << " of " << checked;
}

// Every line the writer writes is read by its columns; each line below is
// left to the full reader, which warns about it or reads it another way.
TEST(AssessmentLine, FastReaderTakesWrittenLinesAndLeavesTheRest) {
  const std::string written =
      "    1     Exp1    1          Seed1 UNI  2.50000E+0000 -1.00000E+0001  4.00000E+0039 ";
  TAssessmentLine fields;
  EXPECT_FALSE(ReadWrittenAssessmentLine(written, 3, fields)) << "4E+39 is beyond a single";
  const std::string good =
      "    1     Exp1    1          Seed1 UNI  2.50000E+0000 -1.00000E+0001  4.00000E+0001 ";
  ASSERT_TRUE(ReadWrittenAssessmentLine(good, 3, fields));
  EXPECT_EQ(fields.Values[2], -10.0f);
  struct Row {
    const char* why;
    std::string line;
    int nq;
  };
  const Row rows[] = {
      {"a comma for the point", "    1     Exp1    1          Seed1 UNI  2,50000E+0000 ", 1},
      {"a value at or below -999.5", "    1     Exp1    1          Seed1 UNI -9.99500E+0002 ", 1},
      {"a scale that is neither word", "    1     Exp1    1          Seed1 LIN  2.50000E+0000 ", 1},
      {"an expert id past its column", "    1  Expert99    1          Seed1 UNI  2.50000E+0000 ",
       1},
      {"an item number of five digits", "    1     Exp1 10001         Seed1 UNI  2.50000E+0000 ",
       1},
      {"a value without its blank", "    1     Exp1    1          Seed1 UNI  2.50000E+0000", 1},
      {"fewer values than levels", "    1     Exp1    1          Seed1 UNI  2.50000E+0000 ", 2},
      {"a value in another form", "    1     Exp1    1          Seed1 UNI  25.0000E-0001 ", 1},
      {"an empty item id", "    1     Exp1    1                UNI  2.50000E+0000 ", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_FALSE(ReadWrittenAssessmentLine(row.line, row.nq, fields));
  }
}

}  // namespace
}  // namespace orvane
