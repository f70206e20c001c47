// The case commands: opening, new case, closing, saving, Save As, merging and
// the title, with the questions answered from a script. The windows are a
// small stand-in that asks the questions the sheets ask when they close.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "app/CaseCommands.h"
#include "case/Utils.h"
#include "files/CaseLoad.h"
#include "files/CaseTables.h"
#include "files/RFiles.h"
#include "run/RunDlg.h"
#include "sheets/Undo.h"
#include "support/CaseBuilder.h"
#include "support/CaseFileText.h"
#include "support/CaseQueries.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CrLf;
using test::DttLine;
using test::DttTail;
using test::RlsLine;

// The experts window and the case's items window as the commands see them.
// Closing the experts window asks its question, then the items window's, and
// frees the case; the items window alone frees only the items, as its own
// close does (the command has to free the rest).
struct FakeWindows : ICaseWindows {
  explicit FakeWindows(TApp& a) : app(a) {}
  TApp& app;
  // Set by the fixture's constructor once both objects exist, since the commands are built with a
  // reference to these windows and the windows call back into the commands. CloseChildWindows
  // dereferences it without a check, so a fixture that leaves it null cannot close an open window.
  TCaseCommands* commands = nullptr;
  bool items = false;
  bool experts = false;
  bool itemsActive = false;
  int killUndos = 0;
  // Latches to true when a KillUndos call finds a record still set aside by filtering. It lets a
  // test check the order inside a save, which cannot be seen once the save has put the records
  // aside again.
  bool setAsideAtKill = false;
  int saveFinished = 0;
  int rebuilt = 0;
  // Grows with each window opened and is not shortened by a close, so a case opened and then
  // replaced by a new one reads "items", "items".
  std::vector<std::string> opened;

  // A refused question returns before a flag or record has changed, so CaseWindowsOpen stays true
  // and the case is intact. The caller gets no result and has to look at the windows to learn
  // whether they closed.
  void CloseChildWindows() override {
    if (experts) {
      // The experts window speaks for both files: its own question comes first, and the items
      // question is asked only after that one agreed. Both answers are in before the case is
      // freed.
      if (!commands->AskSaveOnClose(FileAssessments)) return;
      if (items && !commands->AskSaveOnClose(FileRealisations)) return;
      items = experts = false;
      FreeCase(app.Case);
      return;
    }
    // Reached only without an experts window, because the branch above returns on every path.
    if (items) {
      if (!commands->AskSaveOnClose(FileRealisations)) return;
      items = false;
      // The null target means the items go to no undo buffer. The expert records stay in app.Case,
      // which is the leftover that the new-case test after an opening by .rls looks for.
      RemoveItems(app.Case, false, 1, MaxItems, nullptr);
    }
  }
  bool CaseWindowsOpen() const override { return items || experts; }
  bool ItemsWindowExists() const override { return items; }
  // Opening the experts window resets the case and brings the items window with it.
  // OpenItemsWindow does neither, and the test of Bayesian updates across two cases depends on
  // that difference.
  void OpenExpertsWindow() override {
    ResetCase(app);
    opened.push_back("experts");
    items = experts = true;
  }
  void OpenItemsWindow() override {
    opened.push_back("items");
    items = true;
  }
  bool ItemsWindowActive() const override { return itemsActive; }
  bool ExpertsWindowExists() const override { return experts; }
  void RebuildExpertsWindow() override { ++rebuilt; }
  void KillUndos() override {
    ++killUndos;
    // The qualification is needed: inside this member the plain name KillUndos finds the member
    // itself and hides the free function of the namespace.
    orvane::KillUndos(app.Case, &app.View);
    // The old value is kept in the expression, so one record found in either array during any call
    // leaves the flag true for the rest of the test.
    for (const auto& e : app.Case.ExpertsSetAside) setAsideAtKill = setAsideAtKill || e != nullptr;
    for (const auto& i : app.Case.ItemsSetAside) setAsideAtKill = setAsideAtKill || i != nullptr;
  }
  void SaveFinished() override { ++saveFinished; }
};

// Member order matters here. The commands take app, prompts and windows by reference, so they are
// declared last: built after what they refer to and destroyed before it. The scratch directory
// comes first and therefore outlives them all. Each TEST_F gets a new fixture, so no case, script
// or file passes from one test to the next.
struct CaseCommandsFixture : ::testing::Test {
  test::ScratchDir dir;
  TApp app;
  test::ScriptedPrompts prompts;
  FakeWindows windows{app};
  TCaseCommands commands{app, prompts, windows};

  // Closes the circle between the two objects: the windows need the commands for their questions,
  // and the commands need the windows in their constructor.
  CaseCommandsFixture() { windows.commands = &commands; }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  // case1: experts A and B, items S1 (seed) and T1.
  void WriteCase1(const std::string& base = "case1") {
    // One header line and then four assessment lines, two items for each of two experts, make five
    // lines. Tests that append a bad line count on from there.
    test::WriteFileBytes(
        dir / (base + ".dtt"),
        CrLf({test::kDefaultHeader, DttLine(1, "A", 1, "S1", "UNI", {"1", "2", "3"}),
              DttLine(1, "A", 2, "T1", "UNI", {"4", "5", "6"}),
              DttLine(2, "B", 1, "S1", "UNI", {"1.5", "2.5", "3.5"}),
              DttLine(2, "B", 2, "T1", "UNI", {"4.5", "5.5", "6.5"})}));
    // Only S1 serves as a seed item; T1 is the item the robustness test below treats as having no
    // realisation.
    test::WriteFileBytes(dir / (base + ".rls"), CrLf({RlsLine(1, "S1", "2.20000E+0000", "UNI"),
                                                      RlsLine(2, "T1", "-9.99600E+0002", "UNI")}));
  }

  // A snapshot of the folder by file name and content. Two equal snapshots show that no file was
  // written, added or removed in between, and the map's ordering makes the comparison independent
  // of the directory's iteration order.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      out[e.path().filename().string()] = test::ReadFileBytes(e.path());
    return out;
  }

  // The file name is queued before the command runs, because the command asks for it at once. When
  // a case is already open, the answer to its closing question has to be queued before this call
  // as well.
  void Open(const std::string& name) {
    prompts.file(Path(name));
    commands.OpenCase();
  }
};

TEST_F(CaseCommandsFixture, ChoosingTheAssessmentsFileOpensTheExpertsWindow) {
  WriteCase1();
  // The last chosen name seeds the dialog, and the checks below expect it to be replaced by the
  // newly chosen path after a successful opening.
  app.OpenDialogName = "/last/case.rls";
  Open("case1.dtt");
  ASSERT_EQ(prompts.Dialogs.size(), 1u);
  EXPECT_EQ(prompts.Dialogs[0].first, "/last/case.rls");
  EXPECT_EQ(prompts.Dialogs[0].second,
            "Expert Assessment  Files (.dtt)|*.dtt|Item Realizations Files (.rls)|*.rls");
  EXPECT_EQ(windows.opened, (std::vector<std::string>{"experts"}));
  EXPECT_EQ(test::ExpertIds(app.Case), (test::Ids{"A", "B"}));
  EXPECT_EQ(test::ItemIds(app.Case), (test::Ids{"S1", "T1"}));
  EXPECT_TRUE(app.Case.Items[1]->HasRealization);
  // The current expert is a plain pointer into the experts array, so the comparison is by address
  // with the record in slot 1, not by id.
  EXPECT_EQ(app.View.CurrentExpert, app.Case.Experts[1].get());
  EXPECT_EQ(prompts.Titles,
            (std::vector<std::string>{"Reading Experts file...", "Reading Items file...",
                                      "Orvane v1.0: case1"}));
  // Two separate pairs, one for each file read, so the busy state is ended after the experts file
  // and entered again for the items file.
  EXPECT_EQ(prompts.Log, (std::vector<std::string>{"busy", "idle", "busy", "idle"}));
  EXPECT_EQ(app.Case.FileData.CaseName, "case1");
  EXPECT_EQ(app.Case.FileData.CaseFile, Path("case1.dtt"));
  EXPECT_EQ(app.OpenDialogName, Path("case1.dtt"));
  // This mark makes even an unmodified case ask before it closes; the test of closing an
  // unmodified experts window shows its effect.
  EXPECT_TRUE(app.Case.FileData.Files[FileAssessments].ConfirmClose);
  EXPECT_TRUE(prompts.Messages.empty());
}

// The chosen extension decides which window opens, not which files are read: the experts are in
// memory here although only the items window exists.
TEST_F(CaseCommandsFixture, ChoosingTheRealisationsFileReadsBothAndOpensTheItemsWindow) {
  WriteCase1();
  Open("case1.rls");
  EXPECT_EQ(windows.opened, (std::vector<std::string>{"items"}));
  EXPECT_EQ(test::ExpertIds(app.Case), (test::Ids{"A", "B"}));
  EXPECT_EQ(prompts.Titles.front(), "Reading Experts file...");
}

// A missing assessments file is no error as long as its partner exists. The titles show that
// reading the experts is not even announced, and the window follows the file that was found.
TEST_F(CaseCommandsFixture, ChoosingTheAssessmentsNameWithOnlyRealisationsReadsTheItems) {
  WriteCase1();
  std::filesystem::remove(dir / "case1.dtt");
  Open("case1.dtt");
  EXPECT_EQ(windows.opened, (std::vector<std::string>{"items"}));
  EXPECT_EQ(test::ItemIds(app.Case), (test::Ids{"S1", "T1"}));
  EXPECT_EQ(app.Case.Experts[1], nullptr);
  EXPECT_EQ(prompts.Titles,
            (std::vector<std::string>{"Reading Items file...", "Orvane v1.0: case1"}));
}

// With neither file of the pair present the name typed is dropped: the case is called NONAME, not
// "nothing", and its file name carries no folder.
TEST_F(CaseCommandsFixture, ANameOfNoFileStartsANewCase) {
  Open("nothing.dtt");
  EXPECT_EQ(windows.opened, (std::vector<std::string>{"items"}));
  EXPECT_EQ(app.Case.FileData.CaseName, "NONAME");
  EXPECT_EQ(app.Case.FileData.CaseFile, "NONAME.rls");
  EXPECT_EQ(prompts.Titles.back(), "Orvane v1.0: NONAME");
}

TEST_F(CaseCommandsFixture, ABadLineEmptiesTheCaseAndNamesTheLine) {
  WriteCase1();
  std::string dtt = test::ReadFileBytes(dir / "case1.dtt");
  dtt += CrLf({DttLine(2, "B", 3, "T2", "UNI", {"1", "2", "3"}),
               DttLine(2, "B", 4, "T3", "UNI", {"1", "2", "3"}), "this is no assessment line"});
  test::WriteFileBytes(dir / "case1.dtt", dtt);
  Open("case1.dtt");
  EXPECT_EQ(prompts.Messages,
            (std::vector<std::string>{
                "Failed to load Experts file " + Path("case1.dtt") +
                ". Check if this file exists and has proper format, at line 8: the line "
                "has no scale (UNI or LOG) after the item id"}));
  EXPECT_TRUE(windows.opened.empty());
  EXPECT_EQ(app.Case.Items[1], nullptr);
  EXPECT_EQ(app.Case.Experts[1], nullptr);
  // The pointer has to go together with the records, or the view would keep the address of a freed
  // expert.
  EXPECT_EQ(app.View.CurrentExpert, nullptr);
  EXPECT_EQ(prompts.Titles.back(), "Orvane v1.0");
  EXPECT_EQ(app.Title, "Orvane v1.0");
}

// The desktop program's message says what was wrong at the line, as the
// batch program's does: the readers' cause follows the line number.
TEST_F(CaseCommandsFixture, TheLoadFailureSaysWhatWasWrongAtTheLine) {
  WriteCase1();
  const std::string dtt = test::ReadFileBytes(dir / "case1.dtt");
  test::WriteFileBytes(dir / "case1.dtt", "\xEF\xBB\xBF" + dtt);
  Open("case1.dtt");
  EXPECT_EQ(prompts.Messages,
            (std::vector<std::string>{
                "Failed to load Experts file " + Path("case1.dtt") +
                ". Check if this file exists and has proper format, at line 1: the file begins "
                "with a UTF-8 byte order mark: it was saved as UTF-8 text, and case files are "
                "8-bit text; save it as plain text without the mark"}));
  EXPECT_EQ(app.Case.Experts[1], nullptr);
}

TEST_F(CaseCommandsFixture, ABadRealisationsLineFreesTheAssessmentsReadBefore) {
  WriteCase1();
  // The assessments file is good and is read first; the failure comes on the second line of the
  // realisations. Both halves must then be freed, since experts without their items would be half
  // a case.
  test::WriteFileBytes(dir / "case1.rls", CrLf({RlsLine(1, "S1", "2.2", "UNI"), "x"}));
  Open("case1.dtt");
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_NE(prompts.Messages[0].find("Failed to load Items file"), std::string::npos);
  EXPECT_NE(prompts.Messages[0].find("at line 2"), std::string::npos);
  EXPECT_EQ(app.Case.Experts[1], nullptr);
  EXPECT_EQ(app.Case.Items[1], nullptr);
}

TEST_F(CaseCommandsFixture, TheReadersWarningsAreShownTogetherAfterOpening) {
  // 1001 items: the last is dropped with the reader's warning, and the case opens.
  std::vector<std::string> lines;
  // Runs to MaxItems + 1, that is 1001 lines, so exactly one item is over the limit. The case
  // still opens, unlike after a malformed line.
  for (int i = 1; i <= MaxItems + 1; ++i)
    lines.push_back(RlsLine(i, test::NumberedId("I", i), "1.0", "UNI"));
  test::WriteFileBytes(dir / "big.rls", CrLf(lines));
  Open("big.rls");
  EXPECT_EQ(windows.opened, (std::vector<std::string>{"items"}));
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_EQ(prompts.Messages[0], TooManyItemsWarning(Path("big.rls")));
  EXPECT_EQ(prompts.Titles.back(), "Orvane v1.0: big");
}

TEST_F(CaseCommandsFixture, NewCaseHasOneUnnamedItemInItsItemsWindow) {
  commands.MakeNewItemsForm();
  EXPECT_EQ(windows.opened, (std::vector<std::string>{"items"}));
  EXPECT_EQ(app.Case.FileData.CaseName, "NONAME");
  EXPECT_EQ(app.Case.FileData.CaseFile, "NONAME.rls");
  // Slots count from 1. The new case holds one item with an empty id in slot 1 and nothing in slot
  // 2.
  ASSERT_NE(app.Case.Items[1], nullptr);
  EXPECT_TRUE(app.Case.Items[1]->Id.empty());
  EXPECT_EQ(app.Case.Items[2], nullptr);
  // The title follows the case.
  EXPECT_EQ(prompts.Titles, (std::vector<std::string>{"Orvane v1.0: NONAME"}));
}

TEST_F(CaseCommandsFixture, CancelToTheSaveQuestionOfNewCaseKeepsEverything) {
  WriteCase1();
  Open("case1.dtt");
  const auto before = Files();
  app.Case.Experts[1]->Id = "Changed";
  // Changing a record directly does not mark its file, so the test sets the mark the sheets would
  // set. Without it the question would be the one for closing an unmodified case.
  app.Case.FileData.Files[FileAssessments].Modified = true;
  prompts.answer(TButton::Cancel);
  commands.MakeNewItemsForm();
  EXPECT_EQ(prompts.Questions, (std::vector<std::string>{SaveQuestion(Path("case1.dtt"))}));
  EXPECT_EQ(Files(), before);
  EXPECT_TRUE(windows.experts);
  EXPECT_EQ(app.Case.FileData.CaseName, "case1");
  EXPECT_EQ(app.Case.Experts[1]->Id.str(), "Changed");
  EXPECT_TRUE(app.Case.FileData.Files[FileAssessments].Modified);
  // A script with answers left over would mean that an expected question was not asked.
  EXPECT_TRUE(prompts.Exhausted());
}

TEST_F(CaseCommandsFixture, ClosingAnUnmodifiedExpertsWindowAsksToCloseTheCase) {
  WriteCase1();
  Open("case1.dtt");
  prompts.answer(TButton::No);
  // The first round answers No and must leave everything as it was, ConfirmClose included, so that
  // the second attempt asks again. Only the Yes clears the mark and frees the case.
  EXPECT_FALSE(commands.CloseChildren());
  EXPECT_EQ(prompts.Questions, (std::vector<std::string>{"Close the current case?"}));
  EXPECT_TRUE(windows.experts);
  EXPECT_TRUE(app.Case.FileData.Files[FileAssessments].ConfirmClose);
  prompts.answer(TButton::Yes);
  EXPECT_TRUE(commands.CloseChildren());
  EXPECT_FALSE(app.Case.FileData.Files[FileAssessments].ConfirmClose);
  EXPECT_EQ(app.Case.Experts[1], nullptr);
}

// Both files changed: one question for the case, naming both files. No
// writes neither file; Cancel keeps everything, the marks included.
TEST_F(CaseCommandsFixture, BothFilesChangedAskOneQuestionForTheCase) {
  WriteCase1();
  Open("case1.dtt");
  const auto before = Files();
  // A reference into app.Case, so the checks after the close see the marks as the commands left
  // them and not a copy from before.
  auto& files = app.Case.FileData.Files;
  files[FileAssessments].Modified = files[FileRealisations].Modified = true;
  // The expected text comes from the same function the program offers for this question. The three
  // searches below therefore check its wording and both paths separately, so a fault in that
  // function would not pass unseen.
  const std::string question = SaveCaseQuestion("case1", {Path("case1.rls"), Path("case1.dtt")});
  EXPECT_NE(question.find("Save the changes to case case1?"), std::string::npos);
  EXPECT_NE(question.find(Path("case1.dtt")), std::string::npos);
  EXPECT_NE(question.find(Path("case1.rls")), std::string::npos);
  prompts.answer(TButton::Cancel);
  EXPECT_FALSE(commands.CloseChildren());
  EXPECT_EQ(prompts.Questions, (std::vector<std::string>{question}));
  EXPECT_TRUE(files[FileAssessments].Modified);
  EXPECT_TRUE(files[FileRealisations].Modified);
  EXPECT_TRUE(windows.experts && windows.items);
  // No closes and frees the case and writes nothing, whatever the windows
  // that close with it would have asked.
  prompts.answer(TButton::No);
  EXPECT_TRUE(commands.CloseChildren());
  EXPECT_EQ(prompts.Questions.size(), 2u);
  EXPECT_FALSE(files[FileAssessments].Modified);
  EXPECT_FALSE(files[FileRealisations].Modified);
  EXPECT_EQ(Files(), before);
  EXPECT_TRUE(prompts.Exhausted());
}

// A case opened by its .rls has its experts in memory without an experts
// window; once its items window is closed nothing of it may be left over for
// the next case's files.
TEST_F(CaseCommandsFixture, NewCaseAfterACaseOpenedByItsRealisationsLeavesNoExpertBehind) {
  WriteCase1();
  Open("case1.rls");
  ASSERT_NE(app.Case.Experts[1], nullptr);
  auto& files = app.Case.FileData.Files;
  files[FileAssessments].Modified = files[FileRealisations].Modified = true;  // an item renamed
  prompts.answer(TButton::No);
  commands.MakeNewItemsForm();
  EXPECT_EQ(windows.opened, (std::vector<std::string>{"items", "items"}));
  // The items window's close removed the items alone, so an empty slot here shows that the command
  // itself freed the experts.
  EXPECT_EQ(app.Case.Experts[1], nullptr);
  EXPECT_FALSE(files[FileAssessments].Modified);
  ASSERT_NE(app.Case.Items[1], nullptr);
  EXPECT_TRUE(app.Case.Items[1]->Id.empty());
  // Saving the new case writes no expert.
  prompts.file(Path("trial"));
  EXPECT_TRUE(commands.FileSave(false));
  EXPECT_EQ(test::ReadFileBytes(dir / "trial.dtt").find(" A "), std::string::npos);
  // Reading the file back confirms what the text search above suggests: it is a well-formed
  // assessments file that holds no expert.
  TCase back;
  ASSERT_TRUE(ReadAssessmentsFile(back, Path("trial.dtt")).ok());
  EXPECT_EQ(back.Experts[1], nullptr);
}

TEST_F(CaseCommandsFixture, SaveAfterARealisationsChangeWritesOnlyTheRealisations) {
  WriteCase1();
  Open("case1.dtt");
  const std::string dttBefore = test::ReadFileBytes(dir / "case1.dtt");
  app.Case.Items[1]->Realization = 2.5f;
  // Serves as a tracer: if the assessments file were rewritten, 0.5 would replace A's first value
  // and the byte comparison below would fail.
  app.Case.Experts[1]->Assess[1]->Values[1] = 0.5f;  // in memory only: not marked
  app.Case.FileData.Files[FileRealisations].Modified = true;
  // Drops the titles collected while opening, so the list below holds those of the save alone.
  prompts.Titles.clear();
  EXPECT_TRUE(commands.FileSave(false));
  EXPECT_EQ(test::ReadFileBytes(dir / "case1.dtt"), dttBefore);
  EXPECT_NE(test::ReadFileBytes(dir / "case1.rls").find("2.50000E+0000"), std::string::npos);
  EXPECT_EQ(prompts.Titles,
            (std::vector<std::string>{"Saving Items file...", "Orvane v1.0: case1"}));
  EXPECT_TRUE(prompts.Dialogs.size() == 1u);  // the open dialog only
  EXPECT_FALSE(app.Case.FileData.Files[FileRealisations].Modified);
  EXPECT_EQ(windows.saveFinished, 1);
}

TEST_F(CaseCommandsFixture, SaveAsOverAnExistingCaseAsksOnceAndCancelWritesNothing) {
  WriteCase1();
  WriteCase1("other");
  std::filesystem::remove(dir / "other.dtt");  // only one file of the pair exists
  Open("case1.dtt");
  const auto before = Files();
  // With the items window in front, the Save As dialog is expected to offer the items filter,
  // although the case was opened by its .dtt.
  windows.itemsActive = true;
  prompts.file(Path("other.dtt")).answer(TButton::Cancel);
  EXPECT_FALSE(commands.FileSave(true));
  // Only other.rls is left of the pair, and that is enough for the case to count as existing.
  // There is one question for the case rather than one per file, with the name in capitals.
  EXPECT_EQ(prompts.Questions, (std::vector<std::string>{"Case OTHER already exists. Overwrite?"}));
  // The dialog starts in the case's folder.
  EXPECT_EQ(prompts.Dialogs.back(), std::make_pair(Path("case1"), std::string(ItemsOpenFilter)));
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(app.Case.FileData.CaseName, "case1");
  // OK writes both files under the new name, and the title names it.
  prompts.file(Path("other.dtt")).answer(TButton::Ok);
  EXPECT_TRUE(commands.FileSave(true));
  EXPECT_EQ(app.Case.FileData.CaseName, "other");
  EXPECT_EQ(app.Case.FileData.CaseFile, Path("other.dtt"));
  // Comparing with the text made from memory shows that the whole case was written under the new
  // name, although neither file was marked as modified.
  EXPECT_EQ(test::ReadFileBytes(dir / "other.dtt"), AssessmentsText(app.Case));
  EXPECT_EQ(test::ReadFileBytes(dir / "other.rls"), RealisationsText(app.Case));
  EXPECT_EQ(test::ReadFileBytes(dir / "case1.dtt"), before.at("case1.dtt"));
  EXPECT_EQ(app.Title, "Orvane v1.0: other");
}

TEST_F(CaseCommandsFixture, SaveOfANewCaseGoesThroughTheDialog) {
  commands.MakeNewItemsForm();
  app.Case.Items[1]->Id = "Q1";
  app.Case.FileData.Files[FileRealisations].Modified = true;
  // An empty optional stands for a cancelled dialog. The save then reports false and no file
  // appears.
  prompts.file(std::nullopt);
  EXPECT_FALSE(commands.FileSave(false));
  EXPECT_TRUE(Files().empty());
  // The dialog starts with no name at all; NONAME is not offered as a file name.
  EXPECT_EQ(prompts.Dialogs.back().first, "");
  prompts.file(Path("trial"));
  EXPECT_TRUE(commands.FileSave(false));
  EXPECT_EQ(app.Case.FileData.CaseName, "trial");
  // CaseFile keeps the name exactly as it was entered, without an extension, while the two files
  // on disk receive .dtt and .rls.
  EXPECT_EQ(app.Case.FileData.CaseFile, Path("trial"));
  EXPECT_TRUE(std::filesystem::exists(dir / "trial.dtt"));
  EXPECT_TRUE(std::filesystem::exists(dir / "trial.rls"));
}

TEST_F(CaseCommandsFixture, RecordsSetAsideByFilteringAreWrittenAndStayAside) {
  WriteCase1();
  Open("case1.dtt");
  TCase& c = app.Case;
  c.Items[2]->Filtered = true;
  c.Experts[2]->Filtered = true;
  // Counts both experts by hand before B is set aside. Setting B aside lowers the count to 1, and
  // the last check expects 1 again after the save has put B back and taken it out once more.
  c.ExpertCount = 2;
  SetAsideFilteredItems(c);
  SetAsideFilteredExperts(c);
  ASSERT_EQ(c.Items[2], nullptr);
  ASSERT_EQ(c.Experts[2], nullptr);
  c.FileData.Files[FileAssessments].Modified = c.FileData.Files[FileRealisations].Modified = true;
  EXPECT_TRUE(commands.FileSave(false));
  EXPECT_EQ(windows.killUndos, 1);
  EXPECT_FALSE(windows.setAsideAtKill);  // the records were back before the undo was dropped
  // Loads into a second case, so the checks concern what the files hold and not what memory still
  // has.
  TCase back;
  ASSERT_EQ(LoadCasePair(back, Path("case1.dtt")).Status, LoadStatus::Ok);
  EXPECT_EQ(test::ExpertIds(back), (test::Ids{"A", "B"}));
  EXPECT_EQ(test::ItemIds(back), (test::Ids{"S1", "T1"}));
  EXPECT_TRUE(back.Experts[2]->Filtered);
  EXPECT_TRUE(back.Items[2]->Filtered);
  // The views that showed the case without them still do.
  EXPECT_EQ(c.Items[2], nullptr);
  // B must be set aside again after the save; left in its slot it would reappear in views that had
  // hidden it.
  EXPECT_EQ(c.Experts[2], nullptr);
  EXPECT_EQ(c.ExpertCount, 1);
}

TEST_F(CaseCommandsFixture, TheRobustnessAnalysisMarksAreNotWrittenAsTheUsersMarks) {
  WriteCase1();
  Open("case1.dtt");
  TCase& c = app.Case;
  // The analysis on items hides the item without realisation; the user's
  // own mark on the seed item stays.
  c.Items[1]->Filtered = true;
  c.Items[2]->Filtered = true;
  // The entry points at the record the analysis hid, and this is how T1's mark differs from the
  // user's own on S1. Both items have Filtered set, but only T1's mark must be left out of the
  // file.
  c.RobustHiddenItems[2] = c.Items[2].get();
  c.FileData.Files[FileRealisations].Modified = true;
  EXPECT_TRUE(commands.FileSave(false));
  TCase back;
  ASSERT_TRUE(ReadRealisationsFile(back, Path("case1.rls")).ok());
  EXPECT_TRUE(back.Items[1]->Filtered);
  EXPECT_FALSE(back.Items[2]->Filtered);
  EXPECT_TRUE(c.Items[2]->Filtered);  // the mark stays while the analysis is shown
}

TEST_F(CaseCommandsFixture, YesToTheExpertsQuestionWritesBothFiles) {
  WriteCase1();
  Open("case1.dtt");
  app.Case.Experts[1]->FullName = "Ann";
  app.Case.Items[1]->Realization = 2.5f;  // not marked, yet written
  app.Case.FileData.Files[FileAssessments].Modified = true;
  prompts.answer(TButton::Yes);
  EXPECT_TRUE(commands.CloseChildren());
  EXPECT_NE(test::ReadFileBytes(dir / "case1.dtt").find("Ann"), std::string::npos);
  EXPECT_NE(test::ReadFileBytes(dir / "case1.rls").find("2.50000E+0000"), std::string::npos);
  EXPECT_EQ(prompts.Questions.size(), 1u);  // the items window was not modified and agrees
}

TEST_F(CaseCommandsFixture, YesForACaseNeverNamedAsksForTheName) {
  const auto cwd = std::filesystem::current_path();
  // The scratch folder becomes the current one so that a NONAME file written by mistake to a
  // relative path would land where Files() looks. The old folder is restored before the first
  // check, so a failing check cannot leave it changed for later tests.
  std::filesystem::current_path(dir.path());
  commands.MakeNewItemsForm();
  app.Case.Items[1]->Id = "Q1";
  app.Case.FileData.Files[FileRealisations].Modified = true;
  // Answers are used in order: Yes to saving, then a cancelled name dialog. Cancelling the name
  // must also cancel the close, or the changes would be lost after the user asked to keep them.
  prompts.answer(TButton::Yes).file(std::nullopt);
  const bool closed = commands.CloseChildren();
  std::filesystem::current_path(cwd);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(Files().empty());  // no NONAME.dtt or NONAME.rls
  EXPECT_TRUE(windows.items);
  EXPECT_TRUE(app.Case.FileData.Files[FileRealisations].Modified);
  prompts.answer(TButton::Yes).file(Path("named"));
  EXPECT_TRUE(commands.CloseChildren());
  EXPECT_TRUE(std::filesystem::exists(dir / "named.rls"));
  EXPECT_TRUE(std::filesystem::exists(dir / "named.dtt"));
}

TEST_F(CaseCommandsFixture, AFailedWriteKeepsTheWindowOpenAndTheMarkSet) {
  WriteCase1();
  Open("case1.dtt");
  app.Case.FileData.Files[FileAssessments].Modified = true;
  // Points the save at a folder that does not exist, so the write fails whatever rights the test
  // runs with.
  app.Case.FileData.CaseFile = Path("missing-folder/case1.dtt");
  prompts.answer(TButton::Yes);
  EXPECT_FALSE(commands.CloseChildren());
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_NE(prompts.Messages[0].find("missing-folder"), std::string::npos);
  EXPECT_TRUE(app.Case.FileData.Files[FileAssessments].Modified);
  EXPECT_TRUE(windows.experts);
  EXPECT_EQ(app.Title, "Orvane v1.0: case1");
}

TEST_F(CaseCommandsFixture, SavingBothFilesReplacesBothOrNeither) {
  // The realisations file cannot be replaced (a folder has its name): the
  // assessments file, which would be written first, keeps its old bytes.
  WriteCase1();
  Open("case1.dtt");
  const std::string oldDtt = test::ReadFileBytes(dir / "case1.dtt");
  std::filesystem::remove(dir / "case1.rls");
  // A directory under the target's name cannot be replaced by a file. The assessments file alone
  // could be written, which is what makes the check for both or neither meaningful. The expected
  // message ends in the POSIX text for this error.
  std::filesystem::create_directory(dir / "case1.rls");
  app.Case.FileData.Files[FileAssessments].Modified = true;
  app.Case.FileData.Files[FileRealisations].Modified = true;
  app.Case.Experts[1]->FullName = "a change";
  EXPECT_FALSE(commands.FileSave(false));
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_EQ(prompts.Messages[0], "Cannot replace " + Path("case1.rls") + ": Is a directory");
  EXPECT_EQ(test::ReadFileBytes(dir / "case1.dtt"), oldDtt);
  // Both marks stay set after the failure, so the second FileSave knows that both files are still
  // to be written.
  EXPECT_TRUE(app.Case.FileData.Files[FileAssessments].Modified);
  EXPECT_TRUE(app.Case.FileData.Files[FileRealisations].Modified);
  // Once it can be replaced, both files are written.
  std::filesystem::remove(dir / "case1.rls");
  EXPECT_TRUE(commands.FileSave(false));
  EXPECT_NE(test::ReadFileBytes(dir / "case1.dtt").find("a change"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir / "case1.rls"));
  EXPECT_FALSE(app.Case.FileData.Files[FileAssessments].Modified);
}

// The quantiles of every expert, wherever its record is kept.
std::vector<float> AllQuantiles(const TCase& c) {
  std::vector<float> out;
  const auto add = [&](const TExpertRec& x) {
    // Empty assessment slots are skipped, and the values count from 1 up to the case's number of
    // quantiles.
    for (const auto& a : x.Assess)
      if (a)
        for (int k = 1; k <= c.Quantiles.Count; ++k) out.push_back(a->Values[k]);
  };
  for (const auto& x : c.Experts)
    if (x) add(*x);
  // Records set aside follow those in the array, so the result depends on where a record is kept
  // as well as on its values. Compare two results only when each record should be in the same
  // place both times.
  for (const auto& x : c.ExpertsSetAside)
    if (x) add(*x);
  return out;
}

TEST_F(CaseCommandsFixture, SavingWhileBayesianUpdatesAreOnWritesTheExpertsOwnAnswers) {
  // Each entry queues just the prompts its own way of saving will use and returns whether the save
  // succeeded. The loop below then runs the same checks for all of them.
  const struct {
    const char* name;
    std::function<bool(CaseCommandsFixture&, const std::string&)> save;
  } ways[] = {
      {"Save Case",
       [](CaseCommandsFixture& f, const std::string&) { return f.commands.FileSave(false); }},
      {"Save As over the case itself",
       [](CaseCommandsFixture& f, const std::string& base) {
         f.prompts.file(f.Path(base + ".dtt")).answer(TButton::Ok);
         return f.commands.FileSave(true);
       }},
      {"Yes to the experts window's save question",
       [](CaseCommandsFixture& f, const std::string&) {
         f.prompts.answer(TButton::Yes);
         // Asks the window's question directly instead of closing the children, so that the case
         // stays in memory for the checks after the save.
         return f.commands.AskSaveOnClose(FileAssessments);
       }},
  };
  int n = 0;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    // A new name per round, bayes1 to bayes3, keeps a file saved in one round from being read in
    // the next.
    const std::string base = "bayes" + std::to_string(++n);
    // Expert B is filtered, so that RUN sets it aside and saving puts it back.
    auto built = test::TwoExpertsTwoSeedsBuilder()
                     .expert("C")
                     .assess("C", "S1", {14, 17, 19})
                     .assess("C", "S2", {21, 23, 29})
                     .assess("C", "T1", {2, 4, 6})
                     .filteredExpert("B")
                     .build();
    ASSERT_TRUE(WriteAssessmentsFile(*built, Path(base + ".dtt")).Ok);
    ASSERT_TRUE(WriteRealisationsFile(*built, Path(base + ".rls")).Ok);
    Open(base + ".dtt");
    TCase& c = app.Case;
    // The reference for the whole round: the file as it was before a run had changed any quantile.
    // Every save below must reproduce it byte for byte.
    const std::string own = test::ReadFileBytes(dir / (base + ".dtt"));
    const std::string ownTable = CaseTablesText(c).Assessments;

    ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(c, nullptr)));
    TRunDlg dlg(c, app.View);
    ASSERT_TRUE(dlg.SetBayesianUpdates(true));
    ASSERT_TRUE(dlg.RunCase()) << dlg.LastMessage;
    // Confirms that the run did set B aside. Without that, the round would not cover a save that
    // has to bring a record back while Bayesian updates are on.
    ASSERT_NE(c.ExpertsSetAside[2], nullptr);
    // Taken after the run, with B's values included, to show later that writing the own answers
    // left the updated ones in memory.
    const std::vector<float> updated = AllQuantiles(c);
    c.FileData.Files[FileAssessments].Modified = true;
    ASSERT_TRUE(way.save(*this, base));

    EXPECT_EQ(test::ReadFileBytes(dir / (base + ".dtt")), own);
    EXPECT_FALSE(c.FileData.Files[FileAssessments].Modified);
    // Memory keeps the mode, the updated quantiles and the records set aside.
    EXPECT_TRUE(c.Settings.BayesianUpdates);
    EXPECT_TRUE(dlg.BayUpdBox);
    EXPECT_EQ(AllQuantiles(c), updated);
    EXPECT_NE(c.ExpertsSetAside[2], nullptr);
    // The case as CSV tables holds the own answers too.
    RestoreExperts(c);
    EXPECT_EQ(CaseTablesText(c).Assessments, ownTable);
    // The own answers still come back when the mode goes off.
    ASSERT_TRUE(dlg.SetBayesianUpdates(false));
    // The earlier save cleared the mark, so it is set again; otherwise this save would have no
    // reason to write the assessments.
    c.FileData.Files[FileAssessments].Modified = true;
    ASSERT_TRUE(commands.FileSave(false));
    EXPECT_EQ(test::ReadFileBytes(dir / (base + ".dtt")), own);
    // Puts the round away by hand. With the flags cleared and the case freed, the next Open finds
    // no window and asks no closing question, for which no answer is queued.
    windows.experts = windows.items = false;
    FreeCase(c);
  }
}

TEST_F(CaseCommandsFixture, OpeningAnotherCaseEndsBayesianUpdates) {
  // The other case is opened by its realisations file, so that only its items
  // window opens and nothing resets the run state on the way.
  for (const char* base : {"first", "second"}) {
    // Both cases have the same content, so anything that differs in the second one afterwards
    // comes from state left by the first.
    auto built = test::TwoExpertsTwoSeedsBuilder().build();
    ASSERT_TRUE(WriteAssessmentsFile(*built, Path(std::string(base) + ".dtt")).Ok);
    ASSERT_TRUE(WriteRealisationsFile(*built, Path(std::string(base) + ".rls")).Ok);
  }
  Open("first.dtt");
  TCase& c = app.Case;
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(c, nullptr)));
  {
    // The dialog holds a reference to the case, so the block ends its life before another case is
    // loaded into the same object.
    TRunDlg dlg(c, app.View);
    ASSERT_TRUE(dlg.SetBayesianUpdates(true));
  }
  prompts.answer(TButton::Yes);  // "Close the current case?"
  Open("second.rls");
  ASSERT_EQ(windows.opened.back(), "items");
  EXPECT_FALSE(c.Settings.BayesianUpdates);
  // The mode and the stored values have to go together: a snapshot kept from the first case would
  // belong to records that no longer exist.
  EXPECT_TRUE(c.ValueSnapshot.empty());

  // A run of the new case computes its own intrinsic ranges: S1's holds
  // every quantile given for it (10 to 22).
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(c, nullptr)));
  TRunDlg dlg(c, app.View);
  EXPECT_FALSE(dlg.BayUpdBox);
  ASSERT_TRUE(dlg.RunCase()) << dlg.LastMessage;
  // Strict comparisons, because the range has to reach beyond the extreme quantiles on both sides
  // and not just touch them.
  EXPECT_LT(c.Items[1]->IntrinsicLow, 10.0f);
  EXPECT_GT(c.Items[1]->IntrinsicHigh, 22.0f);
}

// --- Merging ----------------------------------------------------------------------

struct MergeFixture : CaseCommandsFixture {
  // Writes the file, queues its name and runs the command. A case has to be open already, and the
  // name must differ from that case's own file, which would be overwritten here before the merge.
  void Merge(const std::string& name, const std::string& text) {
    test::WriteFileBytes(dir / name, text);
    prompts.file(Path(name));
    commands.MergeAssessmentsFile();
  }
};

TEST_F(MergeFixture, AddsANewExpertAndKeepsTheCasesOwnName) {
  WriteCase1();
  Open("case1.dtt");
  // The file numbers its expert 1, as case1 numbers A. The merge goes by id, so Exp3 becomes a
  // third expert instead of adding to A.
  Merge("more.dtt", CrLf({DttLine(1, "Exp3", 1, "S1", "UNI", {"1", "2", "3"}),
                          DttLine(1, "Exp3", 2, "T1", "UNI", {"4", "5", "6"})}));
  EXPECT_EQ(prompts.Dialogs.back().second, "Expert Assessment  Files (.dtt)|*.dtt");
  EXPECT_EQ(test::ExpertIds(app.Case), (test::Ids{"A", "B", "Exp3"}));
  EXPECT_EQ(test::CountOccupied(*app.Case.Experts[3]), 2);
  EXPECT_EQ(app.Case.FileData.CaseFile, Path("case1.dtt"));
  EXPECT_EQ(app.Case.FileData.CaseName, "case1");
  EXPECT_TRUE(app.Case.FileData.Files[FileAssessments].Modified);
  // Both files are marked although the merge brought no new item.
  EXPECT_TRUE(app.Case.FileData.Files[FileRealisations].Modified);
  EXPECT_EQ(windows.rebuilt, 1);
  EXPECT_EQ(app.View.CurrentExpert, app.Case.Experts[1].get());
}

// A cut item waits in the undo record while a file with the same item is
// merged: the cut becomes final first, so that undoing it cannot bring back
// a second item of that id.
TEST_F(MergeFixture, ARowCutBeforeTheMergeIsFinal) {
  WriteCase1();
  Open("case1.dtt");
  // Moves T1 from slot 2 into the undo buffer; the result 1 is the number of items moved.
  ASSERT_EQ(RecordItemsUndo(app.Case, TUndoKind::Cut, 2, 1), 1);
  // Opening may have dropped undo records too, so the check below looks at the increase and not at
  // the total.
  const int kills = windows.killUndos;
  Merge("more.dtt", CrLf({DttLine(1, "Exp3", 1, "S1", "UNI", {"1", "2", "3"}),
                          DttLine(1, "Exp3", 2, "T1", "UNI", {"4", "5", "6"})}));
  EXPECT_EQ(windows.killUndos, kills + 1);
  EXPECT_EQ(app.Case.ItemsUndo.Kind, TUndoKind::None);
  // With the record dropped, an undo does nothing. The T1 in the list below therefore comes from
  // the merged file and appears once.
  EXPECT_EQ(ApplyItemsUndo(app.Case).Kind, TUndoKind::None);
  EXPECT_EQ(test::ItemIds(app.Case), (test::Ids{"S1", "T1"}));
}

TEST_F(MergeFixture, MergingTheSameFileTwiceAddsNothingButMarksTheCase) {
  WriteCase1();
  Open("case1.dtt");
  const std::string same = test::ReadFileBytes(dir / "case1.dtt");
  // Merged under another name, so that the case's own file stays out of play. Matching ids add
  // neither an expert nor an item, yet the case counts as changed.
  Merge("same.dtt", same);
  EXPECT_EQ(test::ExpertIds(app.Case), (test::Ids{"A", "B"}));
  EXPECT_EQ(test::ItemIds(app.Case), (test::Ids{"S1", "T1"}));
  EXPECT_TRUE(app.Case.FileData.Files[FileAssessments].Modified);
}

// A merged expert who skipped an item must keep its list in step with
// expert 1's, or its later values would be read against the wrong items.
TEST_F(MergeFixture, AnExpertWhoSkipsAnItemGetsAnEmptyAssessmentThere) {
  WriteCase1();
  Open("case1.dtt");
  // C answers T1 and the unknown N1 but not S1. N1 becomes the case's third item, and C must end
  // up with three assessments in the order S1, T1, N1, the first of them empty.
  Merge("more.dtt", CrLf({DttLine(1, "C", 2, "T1", "UNI", {"7", "8", "9"}),
                          DttLine(1, "C", 3, "N1", "LOG", {"1", "2", "3"})}));
  const TCase& c = app.Case;
  EXPECT_EQ(test::ItemIds(c), (test::Ids{"S1", "T1", "N1"}));
  EXPECT_FALSE(c.Items[3]->HasRealization);
  const TExpertRec& merged = *c.Experts[3];
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    ASSERT_NE(merged.Assess[k], nullptr);
    // Compares the item pointers, so each position must refer to the very same record and not just
    // to an item with an equal id.
    EXPECT_EQ(merged.Assess[k]->Item, c.Experts[1]->Assess[k]->Item);
  }
  EXPECT_FALSE(IsPresent(merged.Assess[1]->Values[1]));
  // The second of 7, 8, 9: the value landed at T1 and did not slip to the place of the skipped S1.
  EXPECT_EQ(merged.Assess[2]->Values[2], 8.0f);
  // The experts the file does not cover have no values for the new item.
  EXPECT_FALSE(IsPresent(FindAssessment(c.Experts[1].get(), c.Items[3].get())->Values[2]));
}

TEST_F(MergeFixture, IntoACaseWithoutExpertsOpensTheExpertsWindow) {
  test::WriteFileBytes(dir / "items.rls", CrLf({RlsLine(1, "S1", "2.2", "UNI")}));
  Open("items.rls");
  ASSERT_EQ(windows.opened, (std::vector<std::string>{"items"}));
  Merge("answers.dtt",
        CrLf({test::kDefaultHeader, DttLine(1, "A", 1, "S1", "UNI", {"1", "2", "3"})}));
  EXPECT_EQ(windows.opened, (std::vector<std::string>{"items", "experts"}));
  // The case had no experts to protect when it was opened by its .rls, so the merge has to bring
  // this mark along with the window.
  EXPECT_TRUE(app.Case.FileData.Files[FileAssessments].ConfirmClose);
  EXPECT_EQ(test::ExpertIds(app.Case), (test::Ids{"A"}));
  // Closing now asks before the merged experts are lost.
  prompts.answer(TButton::Cancel);
  EXPECT_FALSE(commands.CloseChildren());
  EXPECT_EQ(test::ExpertIds(app.Case), (test::Ids{"A"}));
}

TEST_F(MergeFixture, AHeaderWithMoreLevelsChangesTheQuantileSet) {
  WriteCase1();
  Open("case1.dtt");
  Merge("five.dtt", CrLf({"* TALEM ASCII OUTPUT FILE. NQ=   5   QU=   5  25  50  75  95",
                          DttLine(1, "C", 1, "S1", "UNI", {"1", "2", "3", "4", "5"})}));
  EXPECT_EQ(app.Case.Quantiles.Count, 5);
  // A gave three values, so after the change to five levels its fourth place must read as missing
  // and not hold a number that was never given.
  EXPECT_FALSE(IsPresent(app.Case.Experts[1]->Assess[1]->Values[4]));
  EXPECT_EQ(app.Case.Experts[3]->Assess[1]->Values[5], 5.0f);
}

TEST_F(MergeFixture, DropsTheDecisionMakersFirst) {
  WriteCase1();
  Open("case1.dtt");
  // Counts the experts by hand so that the decision maker is placed behind them, in slot 3, as the
  // check before the merge confirms.
  app.Case.ExpertCount = 2;
  ASSERT_TRUE(CreateDecisionMaker(app.Case, "DM"));
  ++app.Case.DmCounter;
  ASSERT_NE(app.Case.Experts[3], nullptr);
  Merge("more.dtt", CrLf({DttLine(1, "C", 1, "S1", "UNI", {"1", "2", "3"})}));
  // C stands directly after B: the decision maker's slot was freed first, so no calculated record
  // is left among the experts.
  EXPECT_EQ(test::ExpertIds(app.Case), (test::Ids{"A", "B", "C"}));
}

TEST_F(MergeFixture, ABadLineKeepsWhatWasReadAndDoesNotMarkTheCase) {
  WriteCase1();
  Open("case1.dtt");
  Merge("bad.dtt", CrLf({DttLine(1, "C", 1, "S1", "UNI", {"1", "2", "3"}), "bad"}));
  EXPECT_EQ(prompts.Messages,
            (std::vector<std::string>{
                "Failed to load Experts file " + Path("bad.dtt") +
                ". Check if this file exists and has proper format, at line 2: the line "
                "has no item number after the expert id"}));
  EXPECT_EQ(test::ExpertIds(app.Case), (test::Ids{"A", "B", "C"}));
  EXPECT_FALSE(app.Case.FileData.Files[FileAssessments].Modified);
  EXPECT_EQ(app.Case.FileData.CaseFile, Path("case1.dtt"));
}

TEST_F(MergeFixture, AMergedFileWhoseHeaderIsWrongSaysWhy) {
  WriteCase1();
  Open("case1.dtt");
  Merge("bad.dtt", CrLf({"* TALEM ASCII OUTPUT FILE. NQ=   4   QU=   5  50  95",
                         DttLine(1, "C", 1, "S1", "UNI", {"1", "2", "3"})}));
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_NE(prompts.Messages[0].find("at line 1: NQ= 4 but QU= gives 3 levels"), std::string::npos)
      << prompts.Messages[0];
  EXPECT_EQ(test::ExpertIds(app.Case), (test::Ids{"A", "B"}));
}

TEST_F(MergeFixture, CancelOrAMissingFileChangesNothing) {
  WriteCase1();
  Open("case1.dtt");
  prompts.file(std::nullopt);
  commands.MergeAssessmentsFile();
  // A name that belongs to no file ends the merge as quietly as a cancelled dialog, without a
  // message. Opening such a name would start a new case instead.
  prompts.file(Path("absent.dtt"));
  commands.MergeAssessmentsFile();
  EXPECT_EQ(test::ExpertIds(app.Case), (test::Ids{"A", "B"}));
  EXPECT_FALSE(app.Case.FileData.Files[FileAssessments].Modified);
  EXPECT_TRUE(prompts.Messages.empty());
}

}  // namespace
}  // namespace orvane
