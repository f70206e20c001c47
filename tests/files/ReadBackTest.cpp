// Cases read from unusual but accepted lines must write and read back as the
// same case; each row is an input that once broke that.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "files/RFiles.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::ScratchDir;
using test::WriteFileBytes;

const std::string kHeader = "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95\r\n";

TEST(ReadBack, IdentifierFallbacksAreTrimmedLikeTheFields) {
  struct Row {
    const char* name;
    std::string line;
    const char* expert;
    const char* item;
  };
  // Columns as the writer lays them out: " " number(4) " " expert(8) " "
  // number(4) " " item(14) " " scale " " values.
  const Row rows[] = {
      // Blank id fields: the ids come from the numbers, whose control
      // characters the written fields would lose.
      {"control character in the expert number",
       " " + std::string("  \v7") + " " + std::string(8, ' ') + " " + "   1" + " " +
           std::string(13, ' ') + "x" + " UNI 1 2 3",
       "7", "x"},
      {"control character in the item number",
       " " + std::string("   1") + " " + "      E1" + " " + std::string("  2\x01") + " " +
           std::string(14, ' ') + " UNI 1 2 3",
       "E1", "2"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ScratchDir dir;
    WriteFileBytes(dir / "a.dtt", kHeader + r.line + "\r\n");
    auto c = std::make_unique<TCase>();
    ASSERT_TRUE(ReadAssessmentsFile(*c, (dir / "a.dtt").string()).ok());
    ASSERT_TRUE(c->Experts[1] && c->Items[1]);
    EXPECT_EQ(c->Experts[1]->Id, r.expert);
    EXPECT_EQ(c->Items[1]->Id, r.item);

    WriteFileBytes(dir / "b.dtt", AssessmentsText(*c));
    auto back = std::make_unique<TCase>();
    ASSERT_TRUE(ReadAssessmentsFile(*back, (dir / "b.dtt").string()).ok());
    EXPECT_EQ(back->Experts[1]->Id, c->Experts[1]->Id.str());
    EXPECT_EQ(back->Items[1]->Id, c->Items[1]->Id.str());
  }
}

}  // namespace
}  // namespace orvane
