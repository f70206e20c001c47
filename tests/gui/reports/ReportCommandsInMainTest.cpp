// The main window's report commands: "&Questionnaire" writes the batch
// program's questionnaire (asking for the quantile set first when the case
// has no experts), and the export commands open their dialog only when both
// of its lists have entries.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "files/CaseLoad.h"
#include "gui/reports/ItemsBoxDialog.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/QuantileSetDialog.h"
#include "support/CaseBuilder.h"
#include "support/CliRunner.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPaths.h"

namespace orvane::gui {
namespace {

using orvane::test::ReadFileBytes;
using orvane::test::ScratchDir;
using orvane::test::ScriptedPrompts;

struct ReportCommands : ::testing::Test {
  ScratchDir dir;
  ScriptedPrompts prompts;
  std::unique_ptr<MainWindow> main = std::make_unique<MainWindow>();

  void SetUp() override {
    main->SetPrompts(&prompts);
    main->show();
  }
  // The command as the menu gives it once the items sheet is open.
  void Questionnaire() {
    main->Questionnaire1->setEnabled(true);
    main->Questionnaire1->trigger();
  }
  void LoadReactor() {
    for (const char* ext : {".dtt", ".rls"})
      std::filesystem::copy_file(
          orvane::test::SourceDir() / "examples" / ("reactor" + std::string(ext)),
          dir / ("reactor" + std::string(ext)));
    ASSERT_TRUE(LoadCasePair(main->Case(), (dir / "reactor").string()).ok());
  }
  // Answers the modal quantile set dialog once it is up.
  void AnswerQuantileDialog(bool ok) {
    QTimer::singleShot(0, [ok] {
      auto* dlg = qobject_cast<QuantileSetDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      QTest::mouseClick(ok ? dlg->OkButton() : dlg->CancelButton(), Qt::LeftButton);
    });
  }
};

TEST_F(ReportCommands, TheQuestionnaireIsTheBatchProgramsAndNeverReplacesAFileUnasked) {
  LoadReactor();
  prompts.file((dir / "questions").string());
  Questionnaire();
  ASSERT_EQ(prompts.Dialogs.size(), 1u);
  EXPECT_EQ(prompts.Dialogs.back().second, "Questionnaire save files (*.txt)|*.txt");
  const auto cli = orvane::test::RunCliIn(dir.path(), {"questionnaire", "reactor", "cli"});
  ASSERT_EQ(cli.exitCode, 0) << cli.err;
  const std::string written = ReadFileBytes(dir / "questions.txt");
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(written, ReadFileBytes(dir / "cli.txt"));

  prompts.file((dir / "questions").string()).answer(TButton::Cancel);
  Questionnaire();
  EXPECT_EQ(prompts.Questions.back(), "Output file QUESTIONS.TXT already exists. Overwrite?");
  EXPECT_EQ(ReadFileBytes(dir / "questions.txt"), written);
  EXPECT_TRUE(prompts.Exhausted());
}

TEST_F(ReportCommands, ACaseWithoutExpertsAsksForItsQuantileSetFirst) {
  auto built = orvane::test::CaseBuilder()
                   .item("Depth", "UNI")
                   .itemName("Depth", "Depth of the deepest crack [mm]")
                   .build();
  main->Case().Items[1] = std::move(built->Items[1]);
  main->Case().FileData.CaseName = "cracks";
  main->Case().Quantiles = TQuantileSet{};  // a new case, no set chosen yet

  // Cancelled: the case keeps having no quantile set, and nothing is asked.
  AnswerQuantileDialog(false);
  Questionnaire();
  EXPECT_EQ(main->Case().Quantiles.Count, 0);
  EXPECT_TRUE(prompts.Dialogs.empty());

  // "OK" with the dialog's 5 %, 50 % and 95 %: they become the case's.
  AnswerQuantileDialog(true);
  prompts.file((dir / "cracks").string());
  Questionnaire();
  EXPECT_EQ(main->Case().Quantiles.Count, 3);
  EXPECT_EQ(ReadFileBytes(dir / "cracks.txt"),
            "Please fill in your  5%, 50% and 95% quantiles for the following uncertain "
            "values\r\n\r\n 1. Depth of the deepest crack [mm]:\r\n\r\n    5%_______   "
            "50%_______   95%_______\r\n\r\n");
}

TEST_F(ReportCommands, TheExportDialogOpensOnlyWithItemsAndExpertsToChoose) {
  main->Quantiles1->setEnabled(true);
  main->Quantiles1->trigger();
  QApplication::processEvents();
  EXPECT_EQ(main->findChild<ItemsBoxDialog*>(), nullptr) << "no case: nothing to choose";

  LoadReactor();
  main->Distributions1->setEnabled(true);
  main->Distributions1->trigger();
  auto* dlg = main->findChild<ItemsBoxDialog*>();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->Model().Kind, TExportKind::Distributions);
  EXPECT_TRUE(dlg->SingleFileBox()->isVisible());
  dlg->close();
}

}  // namespace
}  // namespace orvane::gui
