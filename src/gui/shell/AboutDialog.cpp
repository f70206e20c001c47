#include "gui/shell/AboutDialog.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "app/About.h"
#include "app/Main.h"

namespace orvane::gui {

namespace {

constexpr int ClientWidth = 439;
constexpr int ClientHeight = 367;
// The text block's font: fixed pitch, about the size of an 8 point font on a
// 96 dpi screen.
constexpr int TextPixelSize = 11;

QLabel* BoldLabel(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  return label;
}

// The platform's fixed-pitch font, or the first fixed-pitch family found when
// the platform names none.
QFont FixedPitchFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(TextPixelSize);
  if (QFontInfo(font).fixedPitch()) return font;
  for (const QString& family : QFontDatabase::families()) {
    if (!QFontDatabase::isFixedPitch(family)) continue;
    font = QFont(family);
    font.setPixelSize(TextPixelSize);
    return font;
  }
  return font;
}

}  // namespace

AboutDialog::AboutDialog(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("About"));
  setWindowTitle(QString::fromLatin1(AboutCaption));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setModal(false);
  setFixedSize(ClientWidth, ClientHeight);
  setSizeGripEnabled(false);

  label1_ = BoldLabel(QString::fromLatin1(BaseTitle), "Label1", this);
  label2_ = BoldLabel(QString::fromStdString(AboutLimitsText()), "Label2", this);
  const int labelHeight = label1_->sizeHint().height();
  label1_->setGeometry(0, 6, ClientWidth, labelHeight);
  label2_->setGeometry(0, 6 + labelHeight + 2, ClientWidth, labelHeight);

  textFont_ = FixedPitchFont();
  // The lines keep their places when the font is no taller than the pitch
  // they were laid out for; a taller font spreads them evenly.
  pitch_ = std::max(AboutLinePitch, QFontMetrics(textFont_).lineSpacing());

  okButton_ = new QPushButton(QStringLiteral("OK"), this);
  okButton_->setObjectName(QStringLiteral("OKButton"));
  okButton_->setDefault(true);
  const QSize button = okButton_->sizeHint().expandedTo(QSize(75, 25));
  okButton_->setGeometry((ClientWidth - button.width()) / 2, ClientHeight - button.height() - 12,
                         button.width(), button.height());
  connect(okButton_, &QPushButton::clicked, this, &QDialog::close);
}

int AboutDialog::LineTop(int spacedTop) const {
  return AboutTextTop + (spacedTop - AboutTextTop) / AboutLinePitch * pitch_;
}

// The whole block is painted on every paint: it lives in no control.
void AboutDialog::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().brush(QPalette::Window));
  painter.setFont(textFont_);
  painter.setPen(palette().color(QPalette::WindowText));
  const int ascent = QFontMetrics(textFont_).ascent();
  for (const TAboutLine& line : AboutTextLines()) {
    painter.drawText(AboutTextLeft, LineTop(line.Top) + ascent, QString::fromLatin1(line.Text));
  }
}

void AboutDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on its owner.
  if (QWidget* owner = parentWidget()) {
    const QRect frame = owner->window()->frameGeometry();
    move(frame.center() - QPoint(width() / 2, height() / 2));
  }
}

}  // namespace orvane::gui
