// The study report of a written case: the parts --analyses names and no
// others, a plot drawn where the drawing gives one, the case's 8-bit names as
// escaped UTF-8, a refused analysis said in its place, and a case whose run
// is refused gives no page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/StudyReport.h"
#include "files/RFiles.h"
#include "support/CaseBuilder.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CaseBuilder;

class CountingDrawing : public IPlotDrawing {
 public:
  std::string Svg(const TPlot& plot) override {
    titles.push_back(plot.Title);
    return "<?xml version=\"1.0\"?>\n<svg width=\"10mm\" height=\"5mm\" viewBox=\"0 0 9 6\">"
           "<title>x</title></svg>";
  }
  std::vector<std::string> titles;
};

std::string WrittenCase(const test::ScratchDir& dir, const CaseBuilder& b) {
  auto c = b.build();
  const std::string base = (dir / "study").string();
  EXPECT_TRUE(WriteAssessmentsFile(*c, base + ".dtt").Ok);
  EXPECT_TRUE(WriteRealisationsFile(*c, base + ".rls").Ok);
  return base;
}

CaseBuilder Panel() {
  return CaseBuilder()
      .item("S1", "UNI", 15.0f)
      .itemName("S1", "Flow <max> & \xB5m")
      .item("S2", "UNI", 25.0f)
      .item("S3", "UNI", 4.2f)
      .expert("A", "M\xFCller")
      .expert("B")
      .assess("A", "S1", {10, 15.5f, 20})
      .assess("A", "S2", {20, 26, 30})
      .assess("A", "S3", {3, 4, 6})
      .assess("B", "S1", {12, 16, 22})
      .assess("B", "S2", {18, 24, 33})
      .assess("B", "S3", {1, 2.5f, 3.5f});
}

int Count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST(StudyReport, HoldsThePartsAskedForAndTheCaseAlways) {
  test::ScratchDir dir;
  const std::string base = WrittenCase(dir, Panel());
  const struct {
    const char* analyses;
    std::vector<const char*> present, absent;
    int plots;
  } rows[] = {
      {"scores,quantiles,robustness,compare,crossval,plots",
       {"Expert scores and weights", "The decision maker's quantiles", "Robustness",
        "Comparison of weight methods", "Cross-validation", "Plots"},
       {},
       4},
      {"scores", {"Expert scores and weights"}, {"Robustness", "Plots", "Cross-validation"}, 0},
      {"plots", {"Plots"}, {"Robustness", "Expert scores and weights"}, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.analyses);
    std::string unknown;
    TStudyOptions o;
    o.Analyses = *ParseStudyAnalyses(row.analyses, unknown);
    CountingDrawing drawing;
    const TStudyReport r = MakeStudyReport(base, o, &drawing);
    ASSERT_TRUE(r.Ok) << r.Message;
    for (const char* part : {"The case", "Settings and provenance"})
      EXPECT_NE(r.Html.find(std::string("<h2>") + part + "</h2>"), std::string::npos) << part;
    for (const char* part : row.present)
      EXPECT_NE(r.Html.find(std::string("<h2>") + part + "</h2>"), std::string::npos) << part;
    for (const char* part : row.absent)
      EXPECT_EQ(r.Html.find(std::string("<h2>") + part + "</h2>"), std::string::npos) << part;
    EXPECT_EQ(static_cast<int>(drawing.titles.size()), row.plots);
    // The pictures inline, sized by the page.
    EXPECT_EQ(Count(r.Html, "<svg viewBox=\"0 0 9 6\">"), row.plots);
    EXPECT_EQ(r.Html.find("<?xml"), std::string::npos);
  }
  std::string unknown;
  EXPECT_FALSE(ParseStudyAnalyses("scores,weights", unknown));
  EXPECT_EQ(unknown, "weights");
}

TEST(StudyReport, NamesAreEscapedUtf8AndRefusalsSaidInPlace) {
  test::ScratchDir dir;
  const std::string base = WrittenCase(dir, Panel());
  TStudyOptions o;
  o.Run.WeightMethod = WeightEqual;  // cross-validation refuses equal weights
  o.Run.NoOptimisation = true;
  const TStudyReport r = MakeStudyReport(base, o, nullptr);
  ASSERT_TRUE(r.Ok) << r.Message;
  EXPECT_NE(r.Html.find("Flow &lt;max&gt; &amp; \xC2\xB5m"), std::string::npos);
  EXPECT_NE(r.Html.find("M\xC3\xBCller"), std::string::npos);
  EXPECT_NE(r.Html.find("<p class=\"refused\">Not available: Cross-validation compares global or "
                        "item weights with equal weights"),
            std::string::npos);
  EXPECT_EQ(r.Html.find("<h2>Plots</h2>"), std::string::npos) << "no drawing, no figures";

  o.Run.WeightMethod = WeightUser;  // no user weight given: the run is refused
  const TStudyReport refused = MakeStudyReport(base, o, nullptr);
  EXPECT_FALSE(refused.Ok);
  EXPECT_TRUE(refused.Html.empty());
  EXPECT_FALSE(refused.Message.empty());
}

}  // namespace
}  // namespace orvane
