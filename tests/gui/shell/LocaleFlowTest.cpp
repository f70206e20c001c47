// The desktop program under the user's locale: Qt sets it at start, and a
// German one writes numbers with a decimal comma. Opening, editing and saving
// a case under de_DE.UTF-8 must give the same files, byte for byte, as under
// the "C" locale, and the sheets must show "." as the decimal separator.
#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <string>

#include "support/GuiSupport.h"

namespace orvane::gui {
namespace {

using test::CellText;
using test::Settle;
using test::TypeInto;

struct SavedFiles {
  std::string dtt, rls;
  QString shownRealisation, shownQuantile;
};

// Opens a copy of the example, types a realisation, a quantile and a full
// name, saves, and returns the files.
SavedFiles EditAndSave() {
  test::MainWindowFixture f;
  const std::string dtt = f.CopyExample();
  f.Open(dtt);
  SavedFiles out;
  SheetGrid* items = f.main.ItemsDataSheet()->ItemsGrid();
  f.main.BringToFront(f.main.ItemsDataSheet());
  TypeInto(items, 11, 4, "2.5e-5");
  TypeInto(items, 2, 6, "Relief valve leak");
  out.shownRealisation = CellText(items, 11, 4);
  // An expert's quantile through the assessments sheet.
  ExpertsSheetWindow* experts = f.main.ExpertsSheet();
  f.main.BringToFront(experts);
  experts->ExpertsGrid()->SetCursor({3, 1});
  experts->OpenAssessmentsSheet(0);
  Settle();
  ItemsSheetWindow* sheet = f.main.SheetWindowOf(f.main.Sheets()[3].get());
  EXPECT_NE(sheet, nullptr);
  if (sheet) {
    TypeInto(sheet->ItemsGrid(), 4, 4, "44.75");
    out.shownQuantile = CellText(sheet->ItemsGrid(), 4, 4);
  }
  f.main.FileSaveItem->trigger();
  Settle();
  out.dtt = orvane::test::ReadFileBytes(dtt);
  out.rls = orvane::test::ReadFileBytes(f.Path("reactor.rls"));
  return out;
}

TEST(LocaleFlow, AGermanLocaleSavesTheSameBytesAsC) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  const QLocale qtBefore;
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  QLocale::setDefault(QLocale::c());
  const SavedFiles c = EditAndSave();

  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    std::setlocale(LC_ALL, before.c_str());
    GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup-deps.sh installs it)";
  }
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const SavedFiles de = EditAndSave();
  std::setlocale(LC_ALL, before.c_str());
  QLocale::setDefault(qtBefore);

  EXPECT_EQ(c.shownRealisation, "2.5E-5");
  EXPECT_EQ(c.shownQuantile, "44.75");
  EXPECT_EQ(de.shownRealisation, c.shownRealisation);
  EXPECT_EQ(de.shownQuantile, c.shownQuantile);
  EXPECT_NE(c.rls.find("2.50000E-0005"), std::string::npos);
  EXPECT_NE(c.dtt.find("4.47500E+0001"), std::string::npos);
  EXPECT_EQ(de.dtt, c.dtt);
  EXPECT_EQ(de.rls, c.rls);
}

}  // namespace
}  // namespace orvane::gui
