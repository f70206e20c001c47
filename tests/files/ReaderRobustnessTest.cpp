// Both readers on arbitrary bytes: they never crash and never break the slot
// invariants, whatever they make of the input. Most useful in the sanitizer
// build.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "files/RFiles.h"
#include "support/CaseFileText.h"

namespace orvane {
namespace {

// Random lines built from the characters that matter to the readers.
std::string RandomText(std::mt19937& rng) {
  // The NUL inside the literal is one of the characters to pick, and so is the 0xff after it.
  static constexpr char kChars[] = "  0123456789.eE+-*FfxUNILOG\t\r\0\xff";
  // The length is passed because a string built from the pointer alone would stop at the embedded
  // NUL. The minus 1 drops only the terminator that the compiler adds.
  static const std::string kAlphabet(kChars, sizeof kChars - 1);
  std::uniform_int_distribution<int> lines(0, 40), length(0, 320),
      pick(0, static_cast<int>(kAlphabet.size()) - 1);
  // About half the texts start with a good header, so that random lines are also tried behind it
  // and not just in place of it.
  std::string text = rng() % 2 ? test::kDefaultHeader + "\r\n" : "";
  for (int l = lines(rng); l > 0; --l) {
    for (int n = length(rng); n > 0; --n) text += kAlphabet[pick(rng)];
    text += "\n";
  }
  return text;
}

// A valid file with a few bytes replaced, dropped or doubled.
std::string Mutated(std::mt19937& rng, std::string text) {
  static constexpr char kChars[] = " 09.E-*F\t\r\n\0x";
  static const std::string kBytes(kChars, sizeof kChars - 1);
  // One to four edits. The empty check has to come first: an erase can take the last byte, and the
  // remainder by a size of 0 below is undefined.
  for (int n = 1 + rng() % 4; n > 0 && !text.empty(); --n) {
    const std::size_t at = rng() % text.size();
    switch (rng() % 3) {
      case 0:
        text[at] = kBytes[rng() % kBytes.size()];
        break;
      case 1:
        // A count that runs past the end is cut there by erase, so only the position has to be in
        // range.
        text.erase(at, 1 + rng() % 20);
        break;
      default:
        // substr makes its own copy before the insert starts, so the text can be inserted into
        // itself.
        text.insert(at, text.substr(at, 1 + rng() % 20));
        break;
    }
  }
  return text;
}

std::string ValidDtt() {
  return test::CrLf({test::kDefaultHeader,
                     test::DttLine(1, "Ann", 1, "S1", "UNI", {"1", "2", "3"},
                                   test::DttTail("First", "Ann Lee", true)),
                     test::DttLine(1, "Ann", 2, "T1", "LOG", {"0.1", "2e-3", "3"}),
                     test::DttLine(2, "Bob", 1, "S1", "UNI", {"-1", "2", "30"}),
                     test::DttLine(2, "Bob", 2, "T1", "LOG", {"1", "2", "3"})});
}

// Item N is not in ValidDtt, so reading this after it also covers an item that has to be added to
// a case with experts.
std::string ValidRls() {
  return test::CrLf({test::RlsLine(1, "S1", "2.5", "UNI", "First", true),
                     test::RlsLine(2, "T1", "-999.6", "LOG"), test::RlsLine(3, "N", "7", "UNI")});
}

// Slots are filled from 1 without holes: once an empty slot is seen, gap stays true and a later
// filled slot fails. An expert's own list may have empty slots, but what stands in slot s must
// point to item s.
void ExpectSlotsWithoutGaps(const TCase& c) {
  bool gap = false;
  for (int i = 1; i <= MaxItems; ++i) {
    if (!c.Items[i]) gap = true;
    EXPECT_FALSE(gap && c.Items[i]) << "item slot " << i;
  }
  gap = false;
  for (int e = 1; e <= MaxExperts; ++e) {
    if (!c.Experts[e]) gap = true;
    EXPECT_FALSE(gap && c.Experts[e]) << "expert slot " << e;
    if (!c.Experts[e]) continue;
    for (int s = 1; s <= MaxAssessments; ++s) {
      const TAssessRec* a = c.Experts[e]->Assess[s].get();
      if (a == nullptr) continue;
      // A failed ASSERT leaves this helper only; the calling test goes on with its round.
      ASSERT_NE(a->Item, nullptr);
      EXPECT_EQ(a->Item, c.Items[s].get()) << "expert " << e << " slot " << s;
    }
  }
}

TEST(ReaderRobustness, ArbitraryBytesNeverBreakTheCase) {
  // The fixed seed makes a failing round, named by the trace, come back on the next run of the
  // same build.
  std::mt19937 rng(20261223);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    auto c = std::make_unique<TCase>();
    const bool mutate = round % 2 == 0;
    const TReadResult a =
        test::ReadDttText(*c, mutate ? Mutated(rng, ValidDtt()) : RandomText(rng));
    // The realisations go into the same case even if the assessments were refused, so this reader
    // also meets half-filled cases.
    const TReadResult r =
        test::ReadRlsText(*c, mutate ? Mutated(rng, ValidRls()) : RandomText(rng));
    EXPECT_TRUE(a.IoError.empty());
    EXPECT_TRUE(r.IoError.empty());
    EXPECT_GE(a.Line, 0);
    ExpectSlotsWithoutGaps(*c);
    // Whatever was read is written so that it reads back to the same files.
    const std::string dtt = AssessmentsText(*c);
    const std::string rls = RealisationsText(*c);
    auto back = std::make_unique<TCase>();
    const TReadResult a2 = test::ReadDttText(*back, dtt);
    const TReadResult r2 = test::ReadRlsText(*back, rls);
    // Without a quantile set the written text need not read back without error. The calls above
    // still run in that case, so a crash would show.
    if (c->Quantiles.Count > 0) {
      EXPECT_TRUE(a2.ok()) << a2.Line;
      EXPECT_TRUE(r2.ok()) << r2.Line;
      // The second text is compared with the first, not with the input: junk may be dropped on the
      // first read, but after that nothing may change.
      EXPECT_EQ(AssessmentsText(*back), dtt);
      EXPECT_EQ(RealisationsText(*back), rls);
    }
  }
}

}  // namespace
}  // namespace orvane
