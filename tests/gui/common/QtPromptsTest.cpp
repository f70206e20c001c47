// The window boundary of the core's texts: case texts are 8-bit, file names
// are the file system's bytes, messages may hold both; and the file dialogs'
// filters in Qt's form.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "gui/common/QtPrompts.h"

namespace orvane::gui {
namespace {

TEST(QtPrompts, FiltersBecomeQtsForm) {
  EXPECT_EQ(QtFilter("Expert Assessment  Files (.dtt)|*.dtt|Item Realizations Files (.rls)|*.rls"),
            "Expert Assessment  Files (.dtt) (*.dtt);;Item Realizations Files (.rls) (*.rls)");
  EXPECT_EQ(QtFilter("Expert Assessment  Files (.dtt)|*.dtt"),
            "Expert Assessment  Files (.dtt) (*.dtt)");
  EXPECT_EQ(QtFilter(""), "");
}

TEST(QtPrompts, CaseTextsAreLatin1BothWays) {
  const std::string id = "M\xfcller";  // an 8-bit u umlaut
  EXPECT_EQ(FromCase(id), QString::fromUtf8("M\xc3\xbcller"));
  EXPECT_EQ(ToCase(FromCase(id)), id);
  EXPECT_EQ(ToCase(QStringLiteral("plain")), "plain");
}

TEST(QtPrompts, MessagesShowUtf8FileNamesAndLatin1CaseTexts) {
  // A folder name as the file system keeps it (UTF-8) ...
  EXPECT_EQ(FromMessage("Cannot open /data/\xc3\xa9tude/case.dtt"),
            QString::fromUtf8("Cannot open /data/\xc3\xa9tude/case.dtt"));
  // ... and an expert's id from the case (Latin-1).
  EXPECT_EQ(FromMessage("Expert `M\xfcller` has negative or non-increasing assessments"),
            QString::fromUtf8("Expert `M\xc3\xbcller` has negative or non-increasing assessments"));
}

TEST(QtPrompts, TheClipboardCarriesTheCaseText) {
  QtClipboard clipboard;
  clipboard.SetText("Nr.|Id\r\n 1|M\xfcller\r\n");
  EXPECT_EQ(clipboard.GetText(), "Nr.|Id\r\n 1|M\xfcller\r\n");
}

}  // namespace
}  // namespace orvane::gui
