/*
 * Puts text into a sheet grid by key events and reads cells back through the grid's model. An edit
 * moves between widgets: keys may first reach the grid and later an editor, so TypeInto asks
 * KeyTarget again before the finishing key. Settle runs between steps so that queued work is done
 * before the next one looks at the result.
 */
#include "support/GuiSupport.h"

#include <QLineEdit>
#include <filesystem>

#include "gui/sheets/GridTableModel.h"

namespace orvane::gui::test {

void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

QWidget* KeyTarget(SheetGrid* grid) {
  Settle();
  if (grid->EditorOpen()) {
    // Focus inside the grid wins; the search below covers an open editor that lacks it, as when
    // the window is not active.
    if (QWidget* focus = QApplication::focusWidget(); focus && grid->isAncestorOf(focus))
      return focus;
    if (auto* editor = grid->viewport()->findChild<QLineEdit*>()) return editor;
  }
  return grid;
}

void TypeInto(SheetGrid* grid, int gridRow, int col, const QString& text, int end) {
  grid->setFocus();
  grid->SetCursor({gridRow, col});
  Settle();
  QWidget* target = KeyTarget(grid);
  if (auto* line = qobject_cast<QLineEdit*>(target)) {
    // With the old text selected, the first typed character replaces it. Empty text types nothing,
    // so Delete does the clearing; without a line editor, empty text sends no Delete.
    line->selectAll();
    if (text.isEmpty()) QTest::keyClick(line, Qt::Key_Delete);
  }
  if (!text.isEmpty()) QTest::keyClicks(target, text);
  if (end != 0) QTest::keyClick(KeyTarget(grid), static_cast<Qt::Key>(end));
  Settle();
}

QString CellText(SheetGrid* grid, int gridRow, int col) {
  auto* model = grid->GridModel();
  return model->index(model->ModelRow(gridRow), col).data(Qt::DisplayRole).toString();
}

QColor CellColour(SheetGrid* grid, int gridRow, int col) {
  auto* model = grid->GridModel();
  // A cell without a foreground role gives a default QBrush, so its colour reads as black.
  return model->index(model->ModelRow(gridRow), col)
      .data(Qt::ForegroundRole)
      .value<QBrush>()
      .color();
}

MainWindowFixture::MainWindowFixture() {
  main.SetPrompts(&prompts);
  main.SetSettingsFolders(QString::fromStdString(dir.path().string()),
                          QString::fromStdString((dir / "config").string()));
  main.resize(1200, 900);
  main.show();
  Settle();
}

MainWindowFixture::~MainWindowFixture() {
  // Whatever the test left open goes with the window, without questions.
  main.SetPrompts(nullptr);
}

std::string MainWindowFixture::CopyExample(const std::string& base) {
  namespace fs = std::filesystem;
  const fs::path src = orvane::test::SourceDir() / "examples";
  fs::copy_file(src / "reactor.dtt", dir / (base + ".dtt"), fs::copy_options::overwrite_existing);
  fs::copy_file(src / "reactor.rls", dir / (base + ".rls"), fs::copy_options::overwrite_existing);
  return (dir / (base + ".dtt")).string();
}

void MainWindowFixture::Open(const std::string& path) {
  main.OpenCaseAtStart(QString::fromStdString(path));
  Settle();
}

}  // namespace orvane::gui::test
