// The range graph windows in the main window: after a RUN their text is the
// batch program's graph of the same case, "Save Range&Graph" writes the
// batch program's file; a second request reuses the window, a new RUN makes
// both stale; a graph longer than the view says so and is saved whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <memory>

#include "case/Utils.h"
#include "files/CaseLoad.h"
#include "files/WeightsFile.h"
#include "gui/reports/RangeGraph.h"
#include "gui/run/RunDlg.h"
#include "gui/shell/Main.h"
#include "support/CaseDump.h"
#include "support/CliRunner.h"
#include "support/GeneratedStudy.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPaths.h"
#include "support/WaitUntil.h"

namespace orvane::gui {
namespace {

using orvane::test::ReadFileBytes;
using orvane::test::RunCliIn;
using orvane::test::ScratchDir;
using orvane::test::ScriptedPrompts;
using test::WaitUntil;

// The example case copied into a scratch folder, open in a main window with
// its experts sheet counted as open, and run once from its run window.
struct GraphSession : ::testing::Test {
  ScratchDir dir;
  ScriptedPrompts prompts;
  std::unique_ptr<TMainForm> main;

  void SetUp() override {
    for (const char* ext : {".dtt", ".rls"})
      std::filesystem::copy_file(
          orvane::test::SourceDir() / "examples" / ("reactor" + std::string(ext)),
          dir / ("reactor" + std::string(ext)));
    main = std::make_unique<TMainForm>();
    main->SetPrompts(&prompts);
    main->resize(1200, 900);
    main->show();
    ASSERT_TRUE(LoadCasePair(main->Case(), (dir / "reactor").string()).ok());
    main->View().Flags.ExpertsSheetOpen = true;
    ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(main->Case(), main.get())));
    ASSERT_NE(main->RunWindow(), nullptr);
    main->RunWindow()->Dlg().SideFilePath = (dir / WeightsFileName).string();
    Run();
  }
  void TearDown() override { main.reset(); }

  TRunDlgFrm& Frm() { return *main->RunWindow(); }
  void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  void Run() {
    Click(Frm().RunButton);
    ASSERT_TRUE(WaitUntil([this] { return !Frm().Working(); }));
  }
  int GraphWindows() const {
    int n = 0;
    for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
      if (qobject_cast<TRangeGraphWindow*>(w->widget())) ++n;
    return n;
  }
};

// What the batch program prints for the case: its text with the line ends a
// text view shows.
std::string ViewTextOf(std::string crlf) {
  std::string out;
  for (std::size_t i = 0; i < crlf.size(); ++i)
    if (!(crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n')) out += crlf[i];
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST_F(GraphSession, TheGraphsAreTheBatchProgramsAndSaveWithTheirExtension) {
  struct Kind {
    const char* name;
    QPushButton* TRunDlgFrm::*button;
    int mode;
    const char* file;
  };
  const Kind kinds[] = {{"experts", &TRunDlgFrm::RangeExpertsButton, RangeExpertwise, "graph.rge"},
                        {"items", &TRunDlgFrm::RangeItemsButton, RangeItemwise, "graph.rgi"}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    Click(Frm().*k.button);
    TRangeGraphWindow* w = main->RangeGraphs().Window(k.mode);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(main->RangeGraphs().SubWindow(k.mode)->windowTitle(),
              k.mode == RangeExpertwise ? "Range Graph (Experts)" : "Range Graph (Items)");
    EXPECT_TRUE(w->TextView()->isReadOnly());
    EXPECT_EQ(w->TextView()->lineWrapMode(), QPlainTextEdit::NoWrap);

    const auto printed = RunCliIn(dir.path(), {"rangegraph", k.name, "reactor"});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_EQ(w->TextView()->toPlainText().toStdString(), ViewTextOf(printed.out));

    // The window just shown is the current one: Save writes its graph.
    prompts.file((dir / "graph").string());
    main->SaveRangeGraph1->trigger();
    const auto saved = RunCliIn(dir.path(), {"rangegraph", k.name, "reactor", "--out", "cli"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const std::string cliFile = std::string("cli") + (k.mode == RangeExpertwise ? ".rge" : ".rgi");
    EXPECT_EQ(ReadFileBytes(dir / k.file), ReadFileBytes(dir / cliFile));
    EXPECT_EQ(prompts.Dialogs.back().second, k.mode == RangeExpertwise
                                                 ? "RangeGraph files (*.rge)|*.rge"
                                                 : "RangeGraph files (*.rgi)|*.rgi");
  }
  EXPECT_TRUE(main->SaveRangeGraph1->isEnabled());

  // Saving again under the same name asks first; Cancel leaves the file.
  const std::string before = ReadFileBytes(dir / "graph.rgi");
  prompts.file((dir / "graph").string()).answer(TButton::Cancel);
  main->SaveRangeGraph1->trigger();
  EXPECT_EQ(prompts.Questions.back(), "Output file GRAPH.RGI already exists. Overwrite?");
  EXPECT_EQ(ReadFileBytes(dir / "graph.rgi"), before);
  EXPECT_TRUE(prompts.Exhausted());
}

TEST_F(GraphSession, ASecondRequestReusesTheWindowAndANewRunMakesBothStale) {
  Click(Frm().RangeExpertsButton);
  QMdiSubWindow* experts = main->RangeGraphs().SubWindow(RangeExpertwise);
  ASSERT_NE(experts, nullptr);
  Click(Frm().RangeItemsButton);
  QMdiSubWindow* items = main->RangeGraphs().SubWindow(RangeItemwise);
  ASSERT_NE(items, nullptr);
  Click(Frm().RangeExpertsButton);
  EXPECT_EQ(main->RangeGraphs().SubWindow(RangeExpertwise), experts) << "reused";
  EXPECT_EQ(main->MdiArea()->activeSubWindow(), experts) << "brought to the front";
  EXPECT_EQ(GraphWindows(), 2);

  // A graph drawn before the new run's DM is stale: the next request closes
  // both windows and draws this kind again, with the new DM: one line more
  // for each of the fourteen items.
  const std::size_t linesBefore = main->RangeGraphs().Window(RangeItemwise)->Lines().size();
  Run();
  EXPECT_EQ(GraphWindows(), 2) << "a run alone changes no open graph";
  QPointer<QMdiSubWindow> oldExperts(experts), oldItems(items);
  Click(Frm().RangeItemsButton);
  QApplication::processEvents();
  ASSERT_TRUE(WaitUntil([&] { return oldExperts.isNull() && oldItems.isNull(); }));
  EXPECT_EQ(main->RangeGraphs().Window(RangeExpertwise), nullptr);
  TRangeGraphWindow* fresh = main->RangeGraphs().Window(RangeItemwise);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(GraphWindows(), 1);
  EXPECT_EQ(fresh->Lines().size(), linesBefore + 14);

  // Closing the last window leaves nothing to save.
  main->RangeGraphs().SubWindow(RangeItemwise)->close();
  ASSERT_TRUE(WaitUntil([&] { return !main->RangeGraphs().AnyOpen(); }));
  EXPECT_EQ(GraphWindows(), 0);
  EXPECT_FALSE(main->SaveRangeGraph1->isEnabled());
}

TEST(RangeGraphWindow, AGraphLongerThanTheViewSaysSoAndIsSavedWhole) {
  // 1000 items of 110 experts: well over the lines a window shows.
  auto c = orvane::test::GeneratedStudy(110, 1000);
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
  BuildAssessMap(*c);
  TNumFormat format;
  QMdiArea area;
  TRangeGraphs graphs(area, *c, format);
  ScriptedPrompts prompts;
  const TEngine engine;
  graphs.Show(RangeItemwise, false, engine, prompts);
  TRangeGraphWindow* w = graphs.Window(RangeItemwise);
  ASSERT_NE(w, nullptr);
  ASSERT_GT(w->Lines().size(), RangeGraphViewLines);
  EXPECT_EQ(prompts.Messages, std::vector<std::string>{RangeGraphTooLong});
  EXPECT_EQ(static_cast<std::size_t>(w->TextView()->blockCount()), RangeGraphViewLines);
  EXPECT_EQ(w->TextView()->document()->lastBlock().text().toStdString(),
            w->Lines()[RangeGraphViewLines - 1]);

  ScratchDir dir;
  TOutputChannel out;
  prompts.file((dir / "long").string());
  ASSERT_EQ(graphs.Save(out, prompts, "study").Status, TOutputOutcome::Written);
  const std::string saved = ReadFileBytes(dir / "long.rgi");
  std::size_t lines = 0;
  for (std::size_t at = saved.find("\r\n"); at != std::string::npos;
       at = saved.find("\r\n", at + 2))
    ++lines;
  EXPECT_EQ(lines, w->Lines().size());
  EXPECT_EQ(saved.substr(saved.size() - 2), "\r\n");
}

}  // namespace
}  // namespace orvane::gui
