// The export dialog through real events: the entries ticked with the keys
// (Space, F3, F4), the check boxes, "Export"; every output is byte for byte
// what the batch program's export writes for the same choice. The dialog
// closes when another window takes the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>

#include "files/CaseLoad.h"
#include "gui/reports/ItemsBoxDialog.h"
#include "support/CliRunner.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPaths.h"

namespace orvane::gui {
namespace {

using orvane::test::ReadFileBytes;
using orvane::test::RunCliIn;
using orvane::test::ScratchDir;
using orvane::test::ScriptedPrompts;

// Copies the two files that make up the example case under their own names. copy_file throws when
// the target already exists, so each folder can receive the case only once.
void CopyReactor(const std::filesystem::path& to) {
  for (const char* ext : {".dtt", ".rls"})
    std::filesystem::copy_file(
        orvane::test::SourceDir() / "examples" / ("reactor" + std::string(ext)),
        to / ("reactor" + std::string(ext)));
}

// Two folders hold the same case, so the dialog and the batch program can write files of the same
// name without touching each other's output. The dialog is declared last and so is destroyed
// before the case, format, channel and prompts given to its constructor.
struct ExportDialog : ::testing::Test {
  ScratchDir dir;     // the desktop program's case folder
  ScratchDir cliDir;  // the batch program's copy of the case
  TCase c;
  TNumFormat format;
  TTextClipboard clipboard;
  TOutputChannel out;
  ScriptedPrompts prompts;
  std::unique_ptr<ItemsBoxDialog> dlg;

  void SetUp() override {
    CopyReactor(dir.path());
    CopyReactor(cliDir.path());
    // The path has no extension: one base name stands for both copied files.
    ASSERT_TRUE(LoadCasePair(c, (dir / "reactor").string()).ok());
    // Clipboard exports land in this member, so tests read the text here and not from the system
    // clipboard.
    out.Clipboard = &clipboard;
  }
  void Open(TExportKind kind) {
    // A second call in the same test builds a new dialog and then destroys the earlier one, so no
    // ticks carry over.
    dlg = std::make_unique<ItemsBoxDialog>(c, kind, format, out, prompts);
    dlg->show();
    // Key events need an active window, and this dialog also closes when it loses activation, so
    // nothing is sent before it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
  }
  // Ticks the entries with these names: each becomes current and takes a Space.
  void Tick(QListWidget* list, const std::vector<QString>& names) {
    list->setFocus();
    for (const QString& name : names) {
      const auto found = list->findItems(name, Qt::MatchExactly);
      // Exactly one match is required before front() is used; a failure leaves Tick at once, with
      // the remaining names unticked.
      ASSERT_EQ(found.size(), 1) << name.toStdString();
      list->setCurrentItem(found.front());
      QTest::keyClick(list, Qt::Key_Space);
    }
  }
  void ClickBox(QCheckBox* box) {
    // The click goes near the left edge, on the indicator, because the centre of a wide box can
    // lie beyond its label, where a click does not count.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  }
  void Export() { QTest::mouseClick(dlg->ExportButton(), Qt::LeftButton); }
  // Runs in the batch program's own folder and returns its standard output. That is the export
  // itself when the arguments end in "--out -"; otherwise the caller compares the files written
  // there.
  std::string Cli(const std::vector<std::string>& args) {
    const auto r = RunCliIn(cliDir.path(), args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  }
};

TEST_F(ExportDialog, QuantilesOfTickedExpertsAndItemsToOneFileAreTheBatchProgramsFile) {
  Open(TExportKind::Quantiles);
  EXPECT_EQ(dlg->windowTitle(), "Exporting Case Data");
  EXPECT_FALSE(dlg->SingleFileBox()->isVisible()) << "one file per pair is for distributions";
  EXPECT_EQ(dlg->ItemsListBox()->count(), 14);
  EXPECT_EQ(dlg->ExpertsListBox()->count(), 6);
  Tick(dlg->ExpertsListBox(), {"AHansen", "BOkafor"});
  Tick(dlg->ItemsListBox(), {"PumpFailRate", "WeldCrack"});
  // The answer must be queued before Export, which asks for the file during the click. It is given
  // without an extension, and the result is read back as gui.dis.
  prompts.file((dir / "gui").string());
  Export();
  EXPECT_FALSE(dlg->isVisible()) << "Export closes the dialog";
  EXPECT_EQ(prompts.Dialogs.back().second, "Output files (*.dis)|*.dis");
  Cli({"export", "quantiles", "reactor", "--experts", "AHansen,BOkafor", "--items",
       "PumpFailRate,WeldCrack", "--out", "cli"});
  const std::string written = ReadFileBytes(dir / "gui.dis");
  // Two empty results would also compare equal, so the content is checked first.
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(written, ReadFileBytes(cliDir / "cli.dis"));
}

TEST_F(ExportDialog, F3TicksAListWholeAndF4InvertsItForTheClipboard) {
  Open(TExportKind::Quantiles);
  dlg->ExpertsListBox()->setFocus();
  QTest::keyClick(dlg->ExpertsListBox(), Qt::Key_F3);
  for (int r = 0; r < 6; ++r) EXPECT_EQ(dlg->ExpertsListBox()->item(r)->checkState(), Qt::Checked);
  Tick(dlg->ItemsListBox(), {"ReliefLeak"});
  // Only ReliefLeak, in row 1, was ticked, so inverting leaves the other 13 of the 14 items
  // ticked.
  QTest::keyClick(dlg->ItemsListBox(), Qt::Key_F4);  // every item but ReliefLeak
  EXPECT_EQ(dlg->ItemsListBox()->item(1)->checkState(), Qt::Unchecked);
  EXPECT_EQ(dlg->ItemsListBox()->item(0)->checkState(), Qt::Checked);
  Tick(dlg->ItemsListBox(), {"ReliefLeak"});  // ticked again: all of them
  ClickBox(dlg->ToClipboardBox());
  // Text put there beforehand shows that the export replaces the clipboard: appending would break
  // the comparison below.
  clipboard.SetText("earlier text");
  Export();
  EXPECT_TRUE(prompts.Dialogs.empty()) << "the clipboard needs no file";
  // With no --experts or --items the batch program exports everything, which matches both lists
  // fully ticked.
  EXPECT_EQ(clipboard.GetText(), Cli({"export", "quantiles", "reactor", "--out", "-"}));

  // F3 again clears the whole list.
  Open(TExportKind::Quantiles);
  dlg->ExpertsListBox()->setFocus();
  QTest::keyClick(dlg->ExpertsListBox(), Qt::Key_F3);
  QTest::keyClick(dlg->ExpertsListBox(), Qt::Key_F3);
  for (int r = 0; r < 6; ++r)
    EXPECT_EQ(dlg->ExpertsListBox()->item(r)->checkState(), Qt::Unchecked);
}

TEST_F(ExportDialog, DistributionsOnePerPairAppendBesideTheCaseAsTheBatchProgramsFiles) {
  Open(TExportKind::Distributions);
  ASSERT_TRUE(dlg->SingleFileBox()->isVisible());
  EXPECT_TRUE(dlg->SingleFileBox()->isChecked());
  // The box starts ticked, so one click selects one file per pair.
  ClickBox(dlg->SingleFileBox());
  EXPECT_FALSE(dlg->Model().SingleFile);
  Tick(dlg->ExpertsListBox(), {"AHansen", "EVargas"});
  Tick(dlg->ItemsListBox(), {"PumpFailRate", "WeldCrack"});
  // No file answer is queued: the names come from expert and item, and the files go to the case's
  // folder.
  Export();
  EXPECT_TRUE(prompts.Dialogs.empty());
  // Before any run the items have no intrinsic range; the export computes
  // them as the batch program does.
  Cli({"export", "distributions", "reactor", "--experts", "AHansen,EVargas", "--items",
       "PumpFailRate,WeldCrack", "--per-pair"});
  // Two experts times two items give four files.
  for (const char* name : {"AHansen_PumpFailRate.dis", "AHansen_WeldCrack.dis",
                           "EVargas_PumpFailRate.dis", "EVargas_WeldCrack.dis"}) {
    SCOPED_TRACE(name);
    const std::string written = ReadFileBytes(dir / name);
    // Each pair's export is 101 lines, the base for the append check below.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 101);
    EXPECT_EQ(written, ReadFileBytes(cliDir / name));
  }

  // A second export appends to the same files.
  Open(TExportKind::Distributions);
  // The new dialog starts with the box ticked again, so the choice has to be repeated.
  ClickBox(dlg->SingleFileBox());
  Tick(dlg->ExpertsListBox(), {"AHansen"});
  Tick(dlg->ItemsListBox(), {"WeldCrack"});
  Export();
  const std::string twice = ReadFileBytes(dir / "AHansen_WeldCrack.dis");
  // Two exports of the same pair make 2 x 101 = 202 lines; an overwritten file would still have
  // 101.
  EXPECT_EQ(std::count(twice.begin(), twice.end(), '\n'), 202);
}

TEST_F(ExportDialog, DistributionsToTheClipboardTickSingleFileAndAreTheBatchProgramsTable) {
  Open(TExportKind::Distributions);
  // Single file is cleared first, so that finding it ticked after the next click proves the
  // clipboard choice set it.
  ClickBox(dlg->SingleFileBox());
  ClickBox(dlg->ToClipboardBox());
  EXPECT_TRUE(dlg->SingleFileBox()->isChecked());
  EXPECT_FALSE(dlg->SingleFileBox()->isEnabled());
  ClickBox(dlg->ToClipboardBox());
  EXPECT_TRUE(dlg->SingleFileBox()->isEnabled());
  // The clipboard box was just cleared to see the other box released; it is ticked again for the
  // export.
  ClickBox(dlg->ToClipboardBox());
  Tick(dlg->ExpertsListBox(), {"CMoreau", "FBrandt"});
  Tick(dlg->ItemsListBox(), {"ConcStrength"});
  Export();
  EXPECT_EQ(clipboard.GetText(), Cli({"export", "distributions", "reactor", "--experts",
                                      "CMoreau,FBrandt", "--items", "ConcStrength", "--out", "-"}));
}

TEST_F(ExportDialog, ClosesWhenAnotherWindowTakesTheFocus) {
  Open(TExportKind::Quantiles);
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  // Handles events still pending after the focus change before the dialog's state is read.
  QApplication::processEvents();
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  EXPECT_TRUE(prompts.Dialogs.empty()) << "nothing was exported";
}

}  // namespace
}  // namespace orvane::gui
