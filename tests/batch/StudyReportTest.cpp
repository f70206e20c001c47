// The study report of a written case: the parts --analyses names and no
// others, a plot drawn where the drawing gives one, the case's 8-bit names as
// escaped UTF-8, a refused analysis said in its place, and a case whose run
// is refused gives no page. The report of a case in memory is the one its
// files give, whatever ran on it before, and says when it holds unsaved
// changes; the progress covers the whole report, and a stop ends it.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "batch/StudyReport.h"
#include "files/CaseLoad.h"
#include "files/RFiles.h"
#include "support/CaseBuilder.h"
#include "support/CaseDump.h"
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

std::string WrittenCase(const test::ScratchDir& dir, TCase& c) {
  const std::string base = (dir / "study").string();
  EXPECT_TRUE(WriteAssessmentsFile(c, base + ".dtt").Ok);
  EXPECT_TRUE(WriteRealisationsFile(c, base + ".rls").Ok);
  return base;
}

std::string WrittenCase(const test::ScratchDir& dir, const CaseBuilder& b) {
  return WrittenCase(dir, *b.build());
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

struct TLoaded {
  std::unique_ptr<TCase> Case = std::make_unique<TCase>();
  std::vector<TInputFile> Files;
};

TLoaded Load(const std::string& base) {
  TLoaded l;
  const LoadResult r = LoadCasePair(*l.Case, base);
  EXPECT_TRUE(r.ok()) << r.Message;
  l.Files = CaseInputs(r, nullptr);
  return l;
}

TBatchRunOptions RunWith(bool bayes, TRobustnessKind robustness) {
  TBatchRunOptions o;
  o.BayesianUpdates = bayes;
  o.Robustness = robustness;
  return o;
}

// Whatever ran on the case in memory (runs that left their decision makers,
// Bayesian updates that replaced the experts' quantiles, a robustness
// analysis with its marks) stays out of the report: it is the report of the
// case's files, and the case is left as it was.
TEST(StudyReport, ACaseInMemoryGivesTheReportOfItsFiles) {
  test::ScratchDir dir;
  const std::string base = WrittenCase(dir, Panel());
  const struct {
    const char* name;
    std::vector<TBatchRunOptions> before;
    bool bayes;  // of the report
  } rows[] = {
      {"as read", {}, false},
      {"as read, a report with Bayesian updates", {}, true},
      {"after a run with Bayesian updates and robustness on items",
       {RunWith(true, TRobustnessKind::Items)},
       false},
      {"after robustness on experts with Bayesian updates",
       {RunWith(true, TRobustnessKind::Experts)},
       true},
      // Two decision makers in memory; the report's is still "DMaker 1".
      {"after two runs, a report with Bayesian updates",
       {RunWith(false, TRobustnessKind::None), RunWith(false, TRobustnessKind::None)},
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TLoaded l = Load(base);
    for (const TBatchRunOptions& before : row.before) {
      TViewState v;
      ASSERT_TRUE(PerformBatchRun(*l.Case, v, before).Ok);
    }
    const std::vector<std::string> dump = test::CaseDump(*l.Case);
    TStudyOptions o;
    o.Run.BayesianUpdates = row.bayes;
    CountingDrawing inMemory, fromFiles;
    const TStudyReport memory = MakeStudyReport(*l.Case, l.Files, false, o, &inMemory);
    const TStudyReport files = MakeStudyReport(base, o, &fromFiles);
    ASSERT_TRUE(memory.Ok) << memory.Message;
    ASSERT_TRUE(files.Ok) << files.Message;
    EXPECT_EQ(memory.Html, files.Html);
    EXPECT_EQ(inMemory.titles, fromFiles.titles);
    EXPECT_EQ(test::CaseDump(*l.Case), dump)
        << test::DumpDifferences(test::CaseDump(*l.Case), dump);
  }
}

std::string WithoutUnsavedNote(std::string html) {
  const std::size_t at = html.find("<p class=\"unsaved\"");
  if (at != std::string::npos) html.erase(at, html.find("</p>\n", at) + 5 - at);
  return html;
}

// Changes not saved: the page shows the case as it is in memory, which is
// the page its files give once it is saved, and its provenance says that the
// input files (hashed as they are on disk) lack them.
TEST(StudyReport, UnsavedChangesAreReportedAndSaidInTheProvenance) {
  test::ScratchDir dir, savedDir;
  const std::string base = WrittenCase(dir, Panel());
  TLoaded l = Load(base);
  // Expert B's median of S3, typed over 2.5.
  FindAssessment(l.Case->Experts[2].get(), l.Case->Items[3].get())->Values[2] = 3.0f;
  l.Case->FileData.Files[FileAssessments].Modified = true;
  const TStudyOptions o;
  const TStudyReport unsaved = MakeStudyReport(*l.Case, l.Files, true, o, nullptr);
  ASSERT_TRUE(unsaved.Ok) << unsaved.Message;
  EXPECT_NE(unsaved.Html.find("data-unsaved-changes=\"true\"><b>Unsaved changes.</b>"),
            std::string::npos);
  EXPECT_NE(unsaved.Html.find(l.Files[0].Sha256), std::string::npos);
  EXPECT_EQ(WithoutUnsavedNote(unsaved.Html),
            MakeStudyReport(*l.Case, l.Files, false, o, nullptr).Html);
  EXPECT_NE(WithoutUnsavedNote(unsaved.Html), MakeStudyReport(base, o, nullptr).Html);

  const std::string savedBase = WrittenCase(savedDir, *l.Case);
  const TLoaded saved = Load(savedBase);
  const TStudyReport asSaved = MakeStudyReport(*l.Case, saved.Files, false, o, nullptr);
  EXPECT_EQ(asSaved.Html, MakeStudyReport(savedBase, o, nullptr).Html);
  EXPECT_EQ(asSaved.Html.find("data-unsaved-changes"), std::string::npos);
}

// Stops when told to, at the call it was told to stop at, and keeps every
// step it heard.
class StopAt : public TWorkCallback {
 public:
  explicit StopAt(std::size_t call) : call_(call) {}
  bool Step(int done, int total, const std::string&) override {
    steps.emplace_back(done, total);
    return steps.size() < call_;
  }
  std::vector<std::pair<int, int>> steps;

 private:
  std::size_t call_;
};

// The steps of every part go into one measure that only grows and ends
// full; a stop at any step ends the report without a page and leaves the
// case as it was.
TEST(StudyReport, ProgressCoversTheWholeReportAndAStopEndsIt) {
  test::ScratchDir dir;
  const std::string base = WrittenCase(dir, Panel());
  const TLoaded l = Load(base);
  const std::vector<std::string> dump = test::CaseDump(*l.Case);
  TStudyOptions o;
  StopAt never(std::numeric_limits<std::size_t>::max());
  o.Run.Work = &never;
  ASSERT_TRUE(MakeStudyReport(*l.Case, l.Files, false, o, nullptr).Ok);
  ASSERT_GT(never.steps.size(), 10u);
  // The run, robustness on items and on experts, the comparison and the
  // cross-validation.
  const int total = 5 * 1000;
  int last = 0;
  for (const auto& [done, all] : never.steps) {
    EXPECT_EQ(all, total);
    EXPECT_GE(done, last);
    last = done;
  }
  EXPECT_EQ(last, total);

  for (const std::size_t at : {std::size_t{1}, never.steps.size() / 3, never.steps.size() / 2,
                               never.steps.size() - 1, never.steps.size()}) {
    SCOPED_TRACE("stopped at step " + std::to_string(at));
    StopAt stop(at);
    o.Run.Work = &stop;
    const TStudyReport r = MakeStudyReport(*l.Case, l.Files, false, o, nullptr);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Code, ErrCancelled);
    EXPECT_TRUE(r.Html.empty());
    EXPECT_EQ(stop.steps.size(), at) << "no step after the stop";
    EXPECT_EQ(test::CaseDump(*l.Case), dump);
  }
}

}  // namespace
}  // namespace orvane
