// What the window tests share: the example case in a scratch folder, a main
// window whose questions are answered from a script, and typing into a
// sheet's cells through real key events.
#pragma once

#include <QApplication>
#include <QString>
#include <QTest>
#include <string>

#include "gui/sheets/ExpertsSheetWindow.h"
#include "gui/sheets/ItemsSheetWindow.h"
#include "gui/shell/MainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPaths.h"

namespace orvane::gui::test {

// Lets queued events run (editors opening again, activations).
void Settle();

// The widget that receives keys in a grid: its open editor, else the grid.
QWidget* KeyTarget(SheetGrid* grid);

// Makes grid cell (gridRow, col) current and types `text` into its editor;
// `end` finishes the edit (Tab by default, 0 to leave it open).
void TypeInto(SheetGrid* grid, int gridRow, int col, const QString& text, int end = Qt::Key_Tab);

// The display text and the foreground colour of a grid cell.
QString CellText(SheetGrid* grid, int gridRow, int col);
QColor CellColour(SheetGrid* grid, int gridRow, int col);

// A main window with scripted prompts, its settings file in a scratch folder,
// shown on the offscreen screen.
struct MainWindowFixture {
  orvane::test::ScratchDir dir;
  orvane::test::ScriptedPrompts prompts;
  MainWindow main;

  MainWindowFixture();
  ~MainWindowFixture();
  // Copies examples/reactor.{dtt,rls} into the scratch folder under `base`.
  std::string CopyExample(const std::string& base = "reactor");
  // Opens the case of that file as if chosen in the open dialog.
  void Open(const std::string& path);
  std::string Path(const std::string& name) const { return (dir / name).string(); }
};

// The main window on a copy of the example case, with its items data sheet
// and its experts sheet at hand.
struct ExampleCaseFixture : MainWindowFixture {
  ExampleCaseFixture() { Open(CopyExample()); }

  ItemsSheetWindow* Data() { return main.ItemsDataSheet(); }
  SheetGrid* DataGrid() { return Data()->ItemsGrid(); }
  ExpertsSheetWindow* Experts() { return main.ExpertsSheet(); }
};

}  // namespace orvane::gui::test
