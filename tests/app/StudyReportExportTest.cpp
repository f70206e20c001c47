// The desktop program's study report command without its window: which
// files the report names and when the case counts as unsaved, the name the
// page is written under, the settings of the case's last run carried into the
// report, and a page that cannot be written said in an error box.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/CaseCommands.h"
#include "app/StudyReportExport.h"
#include "files/CaseLoad.h"
#include "files/RFiles.h"
#include "support/CaseBuilder.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CaseBuilder;

CaseBuilder Panel() {
  return CaseBuilder()
      .item("S1", "UNI", 15.0f)
      .item("S2", "UNI", 25.0f)
      .item("S3", "LOG", 4.2f)
      .item("T1", "UNI")
      .expert("A")
      .expert("B")
      .assess("A", "S1", {10, 15.5f, 20})
      .assess("A", "S2", {20, 26, 30})
      .assess("A", "S3", {3, 4, 6})
      .assess("A", "T1", {1, 2, 3})
      .assess("B", "S1", {12, 16, 22})
      .assess("B", "S2", {18, 24, 33})
      .assess("B", "S3", {1, 2.5f, 3.5f})
      .assess("B", "T1", {2, 3, 5});
}

// The pair written under `dir`/study, and the case read back from it.
std::unique_ptr<TCase> WrittenAndRead(const test::ScratchDir& dir, bool realisationsOnly = false) {
  auto c = Panel().build();
  const std::string base = (dir / "study").string();
  if (!realisationsOnly) {
    EXPECT_TRUE(WriteAssessmentsFile(*c, base + ".dtt").Ok);
  }
  EXPECT_TRUE(WriteRealisationsFile(*c, base + ".rls").Ok);
  auto read = std::make_unique<TCase>();
  EXPECT_TRUE(LoadCasePair(*read, base + ".rls").ok());
  return read;
}

TEST(StudyReportExport, TheInputsAreTheCasesFilesOnDisk) {
  test::ScratchDir dir;
  const std::string dtt = (dir / "study.dtt").string();
  const std::string rls = (dir / "study.rls").string();
  const struct {
    const char* name;
    std::function<std::unique_ptr<TCase>()> make;
    std::vector<std::string> files;
    bool unsaved;
  } rows[] = {
      {"as read", [&] { return WrittenAndRead(dir); }, {dtt, rls}, false},
      {"the items only", [&] { return WrittenAndRead(dir, true); }, {rls}, false},
      {"an edit not saved",
       [&] {
         auto c = WrittenAndRead(dir);
         c->FileData.Files[FileRealisations].Modified = true;
         return c;
       },
       {dtt, rls},
       true},
      {"its files gone from the disk",
       [&] {
         auto c = WrittenAndRead(dir);
         std::filesystem::remove(dtt);
         std::filesystem::remove(rls);
         return c;
       },
       {},
       true},
      // A new case is named after files it never had, in the current folder.
      {"a new case",
       [] {
         auto c = Panel().build();
         c->FileData.CaseName = NewCaseName;
         c->FileData.CaseFile = std::string(NewCaseName) + ".rls";
         return c;
       },
       {},
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(dtt);
    std::filesystem::remove(rls);
    const auto c = row.make();
    const TStudyInputs in = StudyInputsOf(*c);
    EXPECT_EQ(in.Unsaved, row.unsaved);
    std::vector<std::string> paths;
    for (const TInputFile& f : in.Files) {
      paths.push_back(f.Path);
      EXPECT_EQ(f.Sha256, Sha256Hex(test::ReadFileBytes(f.Path))) << f.Path;
    }
    EXPECT_EQ(paths, row.files);
  }
}

TEST(StudyReportExport, ThePageIsAnHtmlFile) {
  const struct {
    const char* chosen;
    const char* written;
  } rows[] = {
      {"/data/study", "/data/study.html"},           {"/data/study.html", "/data/study.html"},
      {"/data/study.HTM", "/data/study.HTM"},        {"/data/study.txt", "/data/study.txt.html"},
      {"/data/v1.2/study", "/data/v1.2/study.html"},
  };
  for (const auto& row : rows) EXPECT_EQ(StudyReportPath(row.chosen), row.written) << row.chosen;
}

// Without a run window the report runs with the settings the case's last run
// was made with: the same settings as that run's, whatever differs from a
// run window's defaults.
TEST(StudyReportExport, TheCasesLastRunSettingsCarryOver) {
  test::ScratchDir dir;
  const auto c = WrittenAndRead(dir);
  TBatchRunOptions last;
  last.WeightMethod = WeightItem;
  last.NoOptimisation = true;
  last.SignificanceLevel = "0.1";
  last.CalibrationPower = "0.5";
  last.IntrinsicRange = "0.2";
  last.ChiSquareNew = false;
  last.InfoNew = false;
  TViewState view;
  const TBatchRunResult lastRun = PerformBatchRun(*c, view, last);
  ASSERT_TRUE(lastRun.Ok) << lastRun.Message;

  auto again = WrittenAndRead(dir);
  TViewState v;
  const TBatchRunResult report = PerformBatchRun(*again, v, StudyRunOptions(*c, nullptr));
  ASSERT_TRUE(report.Ok) << report.Message;
  EXPECT_EQ(report.Settings, lastRun.Settings);
  EXPECT_EQ(report.Results["significance_level"], lastRun.Results["significance_level"]);
}

// The report is made, but the page cannot be written where the user chose:
// the system's message in an error box, no status line.
TEST(StudyReportExport, APageThatCannotBeWrittenIsSaid) {
  test::ScratchDir dir;
  const auto c = WrittenAndRead(dir);
  test::ScriptedPrompts prompts;
  prompts.file((dir / "no-such-folder" / "study.html").string());
  const TStudyExport r = ExportStudyReport(*c, nullptr, prompts, nullptr);
  EXPECT_EQ(r.Status, TOutputOutcome::Failed);
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_NE(prompts.Messages[0].find("no-such-folder"), std::string::npos) << prompts.Messages[0];
  EXPECT_TRUE(prompts.Statuses.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

}  // namespace
}  // namespace orvane
