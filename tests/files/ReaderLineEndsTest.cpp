// Line ends of the case files: CR LF, LF and a lone CR each end a line, so a
// file written on a system that ends lines with CR alone reads as the same
// case as its CR LF form.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "case/Utils.h"
#include "files/CaseLoad.h"
#include "files/LineReader.h"
#include "files/RFiles.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::ReadFileBytes;
using test::ScratchDir;
using test::WriteFileBytes;

using Lines = std::vector<std::string>;

Lines ReadLines(const std::string& bytes) {
  ScratchDir dir;
  WriteFileBytes(dir / "f.txt", bytes);
  LineReader reader((dir / "f.txt").string());
  EXPECT_TRUE(reader.ok()) << reader.error();
  Lines lines;
  std::string_view line;
  while (reader.Next(line)) lines.emplace_back(line);
  EXPECT_TRUE(reader.ok()) << reader.error();
  return lines;
}

struct LineCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

const LineCase kLineCases[] = {
    {"CR LF", "a\r\nb\r\n", {"a", "b"}},
    {"LF", "a\nb\n", {"a", "b"}},
    {"lone CR", "a\rb\r", {"a", "b"}},
    {"mixed", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
    {"no final line end", "a\r\nb", {"a", "b"}},
    {"final lone CR", "a\nb\r", {"a", "b"}},
    {"empty lines of each kind", "\r\n\n\r", {"", "", ""}},
    {"CR CR LF: a lone CR, then CR LF", "a\r\r\nb", {"a", "", "b"}},
    {"LF CR: two line ends", "a\n\rb", {"a", "", "b"}},
    {"CR only", "\r", {""}},
    {"empty file", "", {}},
    {"other control characters stay in the line", "a\tb\x0b\x0c\x01\r\n", {"a\tb\x0b\x0c\x01"}},
};

TEST(LineReader, CrLfLfAndALoneCrEachEndALine) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadLines(c.bytes), c.lines);
  }
}

// The reader takes the file in blocks of 1 MiB: a CR that is the last byte of
// a block must wait for the next block to tell CR LF from a lone CR.
TEST(LineReader, LineEndsAcrossTheBlockBoundaryAreReadWhole) {
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  const std::string line(98, 'x');
  for (const char* end : {"\r\n", "\r", "\n"}) {
    SCOPED_TRACE(end == std::string("\r\n") ? "CR LF" : end == std::string("\r") ? "CR" : "LF");
    std::string bytes;
    Lines expected;
    while (bytes.size() + 100 < kBlock) {
      bytes += line + end;
      expected.push_back(line);
    }
    // The line whose end starts at the last byte of the first block.
    const std::string last(kBlock - 1 - bytes.size(), 'y');
    bytes += last + end + "after" + end;
    expected.push_back(last);
    expected.push_back("after");
    ASSERT_EQ(bytes[kBlock - 1], end[0]);
    EXPECT_EQ(ReadLines(bytes), expected);
  }
  // The same at the end of a first line that fills the whole block.
  const std::string full(kBlock - 1, 'z');
  EXPECT_EQ(ReadLines(full + "\r\nnext\r\n"), (Lines{full, "next"}));
  EXPECT_EQ(ReadLines(full + "\rnext\r"), (Lines{full, "next"}));
  EXPECT_EQ(ReadLines(full + "\r"), (Lines{full}));
}

// Each line read with whether it holds a NUL byte and whether a line end
// followed it: "line|N|E".
Lines ReadMarkedLines(const std::string& bytes) {
  ScratchDir dir;
  WriteFileBytes(dir / "f.txt", bytes);
  LineReader reader((dir / "f.txt").string());
  Lines lines;
  std::string_view line;
  while (reader.Next(line)) {
    std::string marked(line.substr(0, 8));
    for (char& ch : marked)
      if (ch == '\0') ch = '0';
    lines.push_back(marked + (reader.LineHasNul() ? "|N" : "|-") +
                    (reader.LineEnded() ? "|E" : "|-"));
  }
  return lines;
}

// The blocks are searched for NUL bytes as they are read: a NUL anywhere in a
// line marks that line only, wherever the block boundaries fall, and several
// NULs in one block mark each of their lines.
TEST(LineReader, TellsEachLineWithANulAndWhetherALineEndFollowed) {
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  const std::string filler(kBlock - 3, 'f');
  const std::string nul(1, '\0');
  const struct {
    const char* name;
    std::string bytes;
    Lines lines;
  } rows[] = {
      {"no NUL", "ab\r\ncd", {"ab|-|E", "cd|-|-"}},
      {"NULs in two lines of one block",
       "a" + nul + "\r\nb\r\n" + nul + "c\n",
       {"a0|N|E", "b|-|E", "0c|N|E"}},
      {"a NUL just after the first block",
       filler + "\r\n" + nul + "x\r\ny\r\n",
       {"ffffffff|-|E", "0x|N|E", "y|-|E"}},
      {"a NUL as the last byte of the first block, in a line across it",
       std::string(kBlock - 1, 'g') + nul + "h\r\ni",
       {"gggggggg|N|E", "i|-|-"}},
      {"a NUL in the last line without a line end", "a\r\nb" + nul, {"a|-|E", "b0|N|-"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ReadMarkedLines(row.bytes), row.lines);
  }
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The example case with each kind of line end reads into the same case: the
// same counts in the check, and written back it gives the CR LF files.
TEST(CaseFiles, EveryKindOfLineEndReadsAsTheSameCase) {
  const std::filesystem::path base = test::SourceDir() / "examples" / "reactor";
  const std::string dtt = ReadFileBytes(base.string() + ".dtt");
  const std::string rls = ReadFileBytes(base.string() + ".rls");
  ASSERT_NE(dtt.find("\r\n"), std::string::npos);
  for (const char* end : {"\r", "\n", "\r\n"}) {
    SCOPED_TRACE(end == std::string("\r\n") ? "CR LF" : end == std::string("\r") ? "CR" : "LF");
    ScratchDir dir;
    WriteFileBytes(dir / "case.dtt", Replaced(dtt, "\r\n", end));
    WriteFileBytes(dir / "case.rls", Replaced(rls, "\r\n", end));
    auto c = std::make_unique<TCase>();
    const LoadResult r = LoadCasePair(*c, (dir / "case").string());
    ASSERT_TRUE(r.ok()) << r.Message;
    EXPECT_EQ(AssessmentsText(*c), dtt);
    EXPECT_EQ(RealisationsText(*c), rls);
    EXPECT_EQ(CheckAll(*c), 6);
    EXPECT_EQ(c->Settings.SeedItemCount, 10);
    EXPECT_EQ(c->Settings.SeedAssessCount, 60);
  }
}

}  // namespace
}  // namespace orvane
