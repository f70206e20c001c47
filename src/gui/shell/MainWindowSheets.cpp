// The main window's part of the sheets: creating, finding, activating and
// closing the experts sheet and the items sheets, the Items, Experts and
// Assessments commands, and the sheets' side of the run control's listener.
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include "app/CaseCommands.h"
#include "case/Utils.h"
#include "files/RFiles.h"
#include "gui/common/QtPrompts.h"
#include "gui/distributions/DistribDialog.h"
#include "gui/sheets/ExpertsSheetWindow.h"
#include "gui/sheets/ItemsSheetWindow.h"
#include "gui/shell/EditCommands.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/QuantileSetDialog.h"

namespace orvane::gui {

// --- Finding the sheets ----------------------------------------------------------------------

QList<QMdiSubWindow*> MainWindow::ChildWindows() const {
  // Creation order, so the result doesn't change as windows are raised or activated. A closed
  // sheet can still be in the work space's list for a while; leaving it out here keeps it out of
  // every lookup built on this method, such as ItemsSheets and SheetWindowOf.
  QList<QMdiSubWindow*> out;
  for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder)) {
    if (auto* items = qobject_cast<ItemsSheetWindow*>(w); items && items->IsClosed()) continue;
    if (auto* experts = qobject_cast<ExpertsSheetWindow*>(w); experts && experts->IsClosed())
      continue;
    // A window that is neither kind of sheet fails both casts and is kept.
    out << w;
  }
  return out;
}

// Null both when there is no experts sheet and when it has closed but its object still exists, so
// callers need only one test.
ExpertsSheetWindow* MainWindow::ExpertsSheet() const {
  ExpertsSheetWindow* sheet = expertsSheet_.data();
  return sheet && !sheet->IsClosed() ? sheet : nullptr;
}

QList<ItemsSheetWindow*> MainWindow::ItemsSheets() const {
  QList<ItemsSheetWindow*> out;
  for (QMdiSubWindow* w : ChildWindows())
    if (auto* sheet = qobject_cast<ItemsSheetWindow*>(w)) out << sheet;
  return out;
}

// Matches by the model's address, not its content. The early return matters because table slots
// may be empty: an empty slot then gives null without a search.
ItemsSheetWindow* MainWindow::SheetWindowOf(const TItemsSheetModel* model) const {
  if (model == nullptr) return nullptr;
  for (ItemsSheetWindow* sheet : ItemsSheets())
    if (&sheet->Model() == model) return sheet;
  return nullptr;
}

// Slot 0 is the case's own items sheet; the slots from 1 up are for sheets bound to an expert
// record.
ItemsSheetWindow* MainWindow::ItemsDataSheet() const {
  return SheetWindowOf(app_->Sheets[0].get());
}

TScreenMetrics MainWindow::Screen() const {
  TScreenMetrics s;
  const QFontMetrics fm(QApplication::font());
  // Column widths are (characters + 1) x (font size + k) pixels: the size
  // that makes a character of the grid's font fit.
  s.FontSize = fm.horizontalAdvance(QLatin1Char('0')) + 3;
  s.RowHeight = fm.height() + 6;
  const QSize area = mdi_->viewport()->size();
  // The lower limits keep the metrics usable for a tiny work space: 250 x 180 pixels is reported
  // as 400 x 300.
  s.MainWidth = std::max(area.width(), 400);
  s.MainHeight = std::max(area.height(), 300);
  return s;
}

void MainWindow::PlaceNewWindow(QMdiSubWindow* window, QMdiSubWindow* from) {
  // A little below and right of the window it was opened from, and inside
  // the work space as far as it fits.
  const QSize room = mdi_->viewport()->size();
  QPoint at = from ? from->pos() + QPoint(30, 30) : QPoint(0, 0);
  // From the experts sheet the step to the right is 60 pixels instead of 30; the step down stays
  // at 30.
  if (from && qobject_cast<ExpertsSheetWindow*>(from)) at = QPoint(from->x() + 60, from->y() + 30);
  // The outer max wins when the window is larger than the room. With a room of 800 and a window of
  // 500, a wanted x of 400 becomes 300; with a window of 900 the limit is -100 and x becomes 0, so
  // the left edge stays in sight.
  at.setX(std::max(0, std::min(at.x(), room.width() - window->width())));
  at.setY(std::max(0, std::min(at.y(), room.height() - window->height())));
  window->move(at);
}

void MainWindow::BringToFront(QMdiSubWindow* window) {
  if (!window) return;
  // Restored first, since raising and activating alone would leave a minimized sheet as an icon.
  if (window->isMinimized()) window->showNormal();
  window->show();
  window->raise();
  mdi_->setActiveSubWindow(window);
  // The work space may not be active (a dialog, or no focus at all): the
  // window becomes the sheets' active one all the same.
  ChildActivated(window);
}

void MainWindow::ShowAtStart() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Nine tenths of the free screen area, centred by a margin of one twentieth on each side: 1920
    // pixels give a width of 1728 and a left margin of 96.
    resize(area.width() * 9 / 10, area.height() * 9 / 10);
    move(area.x() + area.width() / 20, area.y() + area.height() / 20);
  }
  show();
}

// --- Creating the sheets ---------------------------------------------------------------------

ItemsSheetWindow* MainWindow::OpenItemsSheet(int slot) {
  // The slot's model must already be in the table. An empty slot gives null, and a model that
  // already has an open window gets that window brought to the front instead of a second one.
  TItemsSheetModel* model = app_->Sheets[static_cast<std::size_t>(slot)].get();
  if (!model) return nullptr;
  if (ItemsSheetWindow* open = SheetWindowOf(model)) {
    BringToFront(open);
    return open;
  }
  // The old sheet is deactivated by hand, because activeChild_ is switched directly below. When
  // ChildActivated is then called for the new sheet it finds no change and skips its own
  // Deactivate and Activate.
  if (activeChild_) Deactivate(activeChild_);
  // Taken before activeChild_ is overwritten: PlaceNewWindow needs the window the new one was
  // opened from.
  QMdiSubWindow* from = activeChild_.data();
  auto* sheet = new ItemsSheetWindow(*this, *model);
  mdi_->addSubWindow(sheet);
  sheet->FormCreate();
  activeChild_ = sheet;
  // Only a sheet bound to an expert record is placed relative to the previous window; the case's
  // data sheet is not moved here.
  if (model->BoundRecord != nullptr) PlaceNewWindow(sheet, from);
  sheet->show();
  mdi_->setActiveSubWindow(sheet);
  sheet->ItemsGrid()->setFocus();
  UpdateMenuItems();
  return sheet;
}

ItemsSheetWindow* MainWindow::OpenItemsDataSheet() {
  if (ItemsSheetWindow* open = ItemsDataSheet()) {
    BringToFront(open);
    return open;
  }
  // The model goes into slot 0 before the window is opened, since OpenItemsSheet returns null for
  // an empty slot. The last argument is the bound record: null for the case's own data.
  app_->Sheets[0] =
      std::make_unique<TItemsSheetModel>(app_->Case, app_->View, app_->Format, nullptr);
  return OpenItemsSheet(0);
}

ExpertsSheetWindow* MainWindow::OpenExpertsSheet() {
  if (ExpertsSheetWindow* open = ExpertsSheet()) {
    BringToFront(open);
    return open;
  }
  if (activeChild_) Deactivate(activeChild_);
  auto* sheet = new ExpertsSheetWindow(*this);
  // Set before FormCreate, so that ExpertsSheet() already finds the new window while it is being
  // set up.
  expertsSheet_ = sheet;
  mdi_->addSubWindow(sheet);
  sheet->FormCreate();
  activeChild_ = sheet;
  if (ItemsSheetWindow* items = ItemsDataSheet()) {
    // Beside the case's items window rather than over it.
    const int room = mdi_->viewport()->width();
    // Three places are tried: beside, below, then overlapping at the right edge. With a room of
    // 1000 and an items window 600 wide at x 0, beside is 604: a sheet 380 wide ends at 984 and
    // fits, one 420 wide would end at 1024 and goes below. If the height is short too, it goes to
    // x 580, 40 pixels under the items window's top.
    const int beside = items->x() + items->width() + 4;
    const int below = items->y() + items->height() + 4;
    if (beside + sheet->width() <= room)
      sheet->move(beside, items->y());
    else if (below + sheet->height() <= mdi_->viewport()->height())
      sheet->move(items->x(), below);
    else
      sheet->move(std::max(0, room - sheet->width()), items->y() + 40);
  }
  sheet->show();
  mdi_->setActiveSubWindow(sheet);
  sheet->ExpertsGrid()->setFocus();
  UpdateMenuItems();
  return sheet;
}

void MainWindow::OpenCaseExpertsWindow() {
  ResetCase(*app_);
  // The data sheet comes first, and only for a case that has an item in slot 1, so that
  // OpenExpertsSheet can place its window next to it.
  if (!ItemsDataSheet() && app_->Case.Items[1]) {
    app_->View.ResultMode = ResultData;
    OpenItemsDataSheet();
  }
  OpenExpertsSheet();
}

// --- Activation ------------------------------------------------------------------------------

void MainWindow::Deactivate(QMdiSubWindow* window) {
  // A null window or one that is neither kind of sheet is ignored; Activate does the same.
  if (auto* items = qobject_cast<ItemsSheetWindow*>(window))
    items->FormDeactivate();
  else if (auto* experts = qobject_cast<ExpertsSheetWindow*>(window))
    experts->FormDeactivate();
}

void MainWindow::Activate(QMdiSubWindow* window) {
  if (auto* items = qobject_cast<ItemsSheetWindow*>(window))
    items->FormActivate();
  else if (auto* experts = qobject_cast<ExpertsSheetWindow*>(window))
    experts->FormActivate();
}

void MainWindow::ChildActivated(QMdiSubWindow* window) {
  // A dialog taking the focus leaves the work space without an active child;
  // the sheet stays the active one, as an MDI child does.
  if (window == nullptr || app_->Closing) {
    UpdateMenuItems();
    return;
  }
  if (window != activeChild_) {
    // The previous child may have closed in the meantime. ChildWindows leaves closed sheets out,
    // so such a one gets no FormDeactivate.
    if (activeChild_ && ChildWindows().contains(activeChild_.data())) Deactivate(activeChild_);
    activeChild_ = window;
    Activate(window);
  }
  UpdateMenuItems();
}

void MainWindow::SheetClosing(QMdiSubWindow* sheet) {
  if (activeChild_ == sheet) {
    // Deactivated while it is still the active child; clearing the pointer afterwards keeps the
    // next ChildActivated from deactivating it again.
    Deactivate(sheet);
    activeChild_ = nullptr;
  }
}

void MainWindow::SheetClosed() {
  TViewState& view = app_->View;
  // The title follows the case: the base title once no window shows one.
  if (!ExpertsSheet() && ItemsSheets().isEmpty() && !app_->Closing)
    commands_->SetTitle(commands_->CaseTitle());
  bool bound = false;
  // Starts at 1 because slot 0 is the case's data sheet, which is not bound to an expert.
  for (int s = 1; s < SheetSlots; ++s) bound = bound || app_->Sheets[static_cast<std::size_t>(s)];
  view.Flags.BoundSheetOpen = bound;
  if (!bound) view.Flags.BoundSheetActive = false;
  if (!ExpertsSheet() && ItemsSheets().isEmpty()) {
    // No window shows the case: the views start afresh with the next one.
    view.ResultMode = ResultData;
    view.ExpertsView = ExpertsDataView;
    view.LayoutResultMode = view.LayoutExpertsView = -1;
    // Cleared with the last window, so that the view keeps no pointer to an expert of a case that
    // may be replaced.
    view.CurrentExpert = nullptr;
    view.Flags = TWindowFlags{};
  }
  // While the application closes, no other sheet is activated or repainted.
  if (app_->Closing) return;
  // The next window up becomes the active sheet.
  if (QMdiSubWindow* next = mdi_->activeSubWindow(); next && next != activeChild_)
    ChildActivated(next);
  RepaintSheets();
  UpdateMenuItems();
}

// --- Repainting ------------------------------------------------------------------------------

void MainWindow::RepaintSheets(QMdiSubWindow* except) {
  const QList<QMdiSubWindow*> windows = ChildWindows();
  // Newest window first, the reverse of the list's creation order.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (*it == except) continue;
    if (auto* items = qobject_cast<ItemsSheetWindow*>(*it))
      items->Refresh();
    else if (auto* experts = qobject_cast<ExpertsSheetWindow*>(*it))
      experts->Refresh();
    else
      (*it)->update();
  }
}

void MainWindow::InvalidateChildren() {
  for (ItemsSheetWindow* sheet : ItemsSheets()) sheet->Recount();
}

// --- What the sheets hand on -----------------------------------------------------------------

bool MainWindow::RowKey(QMdiSubWindow* sheet, const GridKey& key) {
  // Without edit commands the key counts as not handled.
  return editCommands_ && editCommands_->RowKey(sheet, key);
}

void MainWindow::DropItemsUndo() {
  if (editCommands_) editCommands_->Rows().DropItemsUndo();
}

void MainWindow::DropExpertsUndo() {
  if (editCommands_) editCommands_->Rows().DropExpertsUndo();
}

void MainWindow::KillUndos() {
  DropItemsUndo();
  DropExpertsUndo();
}

void MainWindow::OpenDistributionDialog(ItemsSheetWindow&) {
  // The dialog works on the view's CurrentExpert. It gets the menu update as a callback, and
  // exec() holds this method until the dialog closes.
  DistribDialog dialog(
      App().DistribForm, Case(), View().CurrentExpert, Format(), [this] { UpdateMenuItems(); },
      this);
  dialog.exec();
}

// --- Menu commands ---------------------------------------------------------------------------

void MainWindow::OpenItemsWindowCommand() {
  TViewState& view = app_->View;
  // Cleared even when the data sheet is already in front and the method returns early below.
  view.CurrentExpert = nullptr;
  if (ItemsSheetWindow* itemsData = ItemsDataSheet()) {
    if (view.Flags.ItemsSheetActive && activeChild_ == itemsData) return;
    // The old mode is saved before ResultMode is overwritten two lines on; swapping the two would
    // lose it.
    view.LayoutResultMode = view.ResultMode;
    view.ItemsExporting = false;
    view.ResultMode = ResultData;
    BringToFront(itemsData);
    view.Flags.ItemsSheetActive = true;
  } else {
    view.ResultMode = ResultData;
    view.ItemsExporting = false;
    // The expert slots count from 1, so a filled slot 1 means that the case has experts. Without
    // any, a new items form is made instead.
    if (app_->Case.Experts[1])
      OpenItemsDataSheet();
    else
      commands_->MakeNewItemsForm();
  }
  UpdateMenuItems();
}

void MainWindow::OpenExpertsWindowCommand() {
  TViewState& view = app_->View;
  TCase& c = app_->Case;
  if (ExpertsSheetWindow* sheet = ExpertsSheet(); sheet && view.Flags.ExpertsSheetOpen) {
    view.Flags.ExpertsSheetActive = true;
    if (view.ExpertsView != ExpertsDataView) {
      view.ExpertsView = ExpertsDataView;
      sheet->Refresh();
    }
    BringToFront(sheet);
  } else if (c.Experts[1]) {
    // Opened first, so that the experts sheet finds an items window to be placed beside.
    if (!ItemsDataSheet()) OpenItemsDataSheet();
    OpenExpertsSheet();
  } else {
    // A case without experts: its quantile set first. Cancelling the dialog
    // leaves the case as it was, its header line included.
    const std::string previous = c.HeaderLine;
    c.HeaderLine = "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95";
    // Compared after the dialog: a header line equal to this copy counts as cancelled and the
    // previous line is put back. Any other text goes on to be parsed.
    const std::string before = c.HeaderLine;
    QuantileSetDialog dialog(c, this);
    dialog.exec();
    if (c.HeaderLine == before) {
      c.HeaderLine = previous;
    } else {
      c.FileData.Files[FileAssessments].ConfirmClose = true;
      // The order matters: the header is parsed, the first expert is inserted and the case is
      // reset before a window shows it.
      ParseHeaderLine(c, c.HeaderLine);
      InsertExpert(c, "", "", 1);
      ResetCase(*app_);
      OpenExpertsSheet();
    }
  }
  update();
  UpdateMenuItems();
}

void MainWindow::AssessmentsCommand() {
  TViewState& view = app_->View;
  ExpertsSheetWindow* sheet = ExpertsSheet();
  if (!sheet || !view.Flags.ExpertsSheetOpen) return;
  // Tested before ResultMode is overwritten, as the old mode decides whether LayoutResultMode is
  // set to -1.
  if (view.ResultMode != ResultData) view.LayoutResultMode = -1;
  view.ResultMode = ResultData;
  sheet->OpenAssessmentsSheet(0);
  UpdateMenuItems();
}

void MainWindow::ChangeAllScales(int scale) {
  // A false result ends the command before the results are marked as outdated or a sheet is
  // touched.
  if (!commands_->ChangeAllScales(scale)) return;
  app_->View.ResultsOutdated = true;
  if (app_->View.Flags.ItemsSheetOpen || app_->View.Flags.BoundSheetOpen) {
    // The items sheets recount before the repaint, which also takes in the experts sheet.
    InvalidateChildren();
    RepaintSheets();
  }
  UpdateMenuItems();
}

// --- The run control's listener: the sheets' part --------------------------------------------

void MainWindow::ShowAssessment(int expertSlot, int assessSlot) {
  ExpertsSheetWindow* sheet = ExpertsSheet();
  if (!sheet) return;
  BringToFront(sheet);
  // The result view has its experts one row lower: slot 3 is row 4 there and row 3 in the data
  // view.
  sheet->SelectRow(sheet->Model().IsResultView() ? expertSlot + 1 : expertSlot);
  sheet->OpenAssessmentsSheet(assessSlot);
}

void MainWindow::OpenExpertsWindow() { OpenExpertsSheet(); }

void MainWindow::RefreshExpertsWindow(bool toFront, int cursorRow) {
  ExpertsSheetWindow* sheet = ExpertsSheet();
  if (!sheet) return;
  if (sheet->isMinimized()) app_->View.LayoutExpertsView = -1;
  sheet->Refresh();
  // A cursorRow of 0 or less leaves the selection where the refresh put it.
  if (cursorRow > 0) sheet->SelectRow(cursorRow);
  if (toFront) BringToFront(sheet);
  UpdateMenuItems();
}

void MainWindow::ShowExpertLosses() {
  ExpertsSheetWindow* sheet = ExpertsSheet();
  if (!sheet) return;
  sheet->SelectRow(sheet->CurrentExpertRow());
  sheet->OpenAssessmentsSheet(0);
}

void MainWindow::DisplaySolution(TExpertRec& dm) {
  TCase& c = app_->Case;
  TSheetTable& table = app_->Sheets;
  // The record is looked up by address. Slots count from 1, so 0 can stand for "not in this case",
  // and nothing is shown then.
  int index = 0;
  for (int e = 1; e <= MaxExpertSlots; ++e)
    if (c.Experts[static_cast<std::size_t>(e)].get() == &dm) index = e;
  if (index == 0) return;
  int slot = FindDMSheet(c, table, index);
  ItemsSheetWindow* sheet = nullptr;
  if (slot == 0) {
    slot = FreeDMSheetSlot(table);
    // All decision-maker slots taken: the last one's sheet makes room.
    if (ItemsSheetWindow* old = SheetWindowOf(table[static_cast<std::size_t>(slot)].get()))
      old->close();
    app_->View.CurrentExpert = &dm;
    // The old sheet has to be closed before this line, because the assignment destroys the model
    // that its window shows.
    table[static_cast<std::size_t>(slot)] =
        std::make_unique<TItemsSheetModel>(c, app_->View, app_->Format, &dm);
    sheet = OpenItemsSheet(slot);
  } else {
    sheet = SheetWindowOf(table[static_cast<std::size_t>(slot)].get());
    if (sheet) {
      BringToFront(sheet);
      sheet->Refresh();
    }
  }
  if (ExpertsSheetWindow* experts = ExpertsSheet(); experts && experts->Model().IsResultView()) {
    // Decision makers follow the experts in the result view, with the same one-row shift as in
    // ShowAssessment. With 4 experts, slot 1001 gives 4 + 1 + 1, row 6.
    experts->SelectRow(c.ExpertCount + (slot - 1000) + 1);
    experts->Recount();
  }
  UpdateMenuItems();
}

void MainWindow::RedrawItemsWindows() {
  for (ItemsSheetWindow* sheet : ItemsSheets()) sheet->Refresh();
  UpdateMenuItems();
}

void MainWindow::ShowItemsDataWindow() {
  if (ItemsSheetWindow* itemsData = ItemsDataSheet()) {
    BringToFront(itemsData);
    itemsData->Refresh();
  } else {
    OpenItemsDataSheet();
  }
}

void MainWindow::FixEmptyRows() {
  ItemsSheetWindow* itemsData = ItemsDataSheet();
  // Nothing is redrawn unless the model returns true; then the data sheet refreshes and all open
  // items sheets recount.
  if (itemsData && itemsData->Model().FixEmptyRows()) {
    itemsData->Refresh();
    InvalidateChildren();
  }
}

void MainWindow::CloseDmSheets(const TExpertRec& dm) {
  // The loop goes through the whole range, so each sheet bound to this record is closed, not just
  // the first.
  for (int s = FirstDmSheetSlot; s <= LastDmSheetSlot; ++s) {
    TItemsSheetModel* model = app_->Sheets[static_cast<std::size_t>(s)].get();
    if (model && model->BoundRecord == &dm) {
      // A model with an open window is closed through that window; one without a window has its
      // slot closed directly.
      if (ItemsSheetWindow* sheet = SheetWindowOf(model))
        sheet->close();
      else
        CloseItemsSheet(app_->Case, app_->View, app_->Sheets, s);
    }
  }
}

void MainWindow::ExpertsViewReset() {
  if (ExpertsSheetWindow* sheet = ExpertsSheet()) sheet->Refresh();
}

}  // namespace orvane::gui
