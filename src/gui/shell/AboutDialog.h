// The about box: the program title and the case limits in two bold labels,
// a block of text lines painted on the window in a fixed-pitch font, and OK.
// Not modal; it stays on top of its owner, the main window.
#pragma once

#include <QDialog>
#include <QFont>

class QLabel;
class QPushButton;

namespace orvane::gui {

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* owner = nullptr);

  QLabel* Label1() const { return label1_; }
  QLabel* Label2() const { return label2_; }
  QPushButton* OKButton() const { return okButton_; }
  // The font of the painted text block.
  const QFont& TextFont() const { return textFont_; }
  // The pixel row of each painted line's top edge.
  int LineTop(int spacedTop) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QFont textFont_;
  int pitch_ = 14;
};

}  // namespace orvane::gui
