#include "dialogs/aboutbox.h"

#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "dialogs/jpegimage.h"

namespace {

const QString kFeedbackLine = QStringLiteral("Comments welcome: zephal@example.org");

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(x, y);
  label->adjustSize();
  return label;
}

}  // namespace

// The library is static: its resources are registered on first use.
static void InitResources() { Q_INIT_RESOURCE(zephal); }

QImage AboutPicture() {
  InitResources();
  QFile file(QStringLiteral(":/zephal/about.jpg"));
  // A null image, from here or from a failed decode, leaves the picture label blank instead of
  // stopping the box.
  if (!file.open(QIODevice::ReadOnly)) return QImage();
  return DecodeJpeg(file.readAll());
}

QIcon ZephalIcon() {
  InitResources();
  return QIcon(QStringLiteral(":/zephal/zephal.png"));
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(342, 295);
  QFont boxFont(QStringLiteral("MS Sans Serif"));
  boxFont.setPixelSize(11);
  setFont(boxFont);
  QPalette black = palette();
  black.setColor(QPalette::WindowText, Qt::black);
  setPalette(black);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(12, 8, 318, 181);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  ProgramIcon->setGeometry(8, 8, 65, 81);
  // The picture is fitted to the label's 65 by 81 pixels without keeping its proportions, so 358
  // by 480 is reduced a little more in height than in width.
  ProgramIcon->setPixmap(QPixmap::fromImage(
      AboutPicture().scaled(65, 81, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));

  ProductName = NamedLabel(Panel1, "ProductName", QStringLiteral("Zephal"), 104, 16);
  QFont nameFont = boxFont;
  nameFont.setPixelSize(19);
  nameFont.setBold(true);
  nameFont.setItalic(true);
  ProductName->setFont(nameFont);
  QPalette green = ProductName->palette();
  green.setColor(QPalette::WindowText, QColor(0, 128, 0));
  ProductName->setPalette(green);
  // NamedLabel sized the label for the 11 pixel font; the 19 pixel bold text needs more room.
  ProductName->adjustSize();

  Version = NamedLabel(Panel1, "Version", QStringLiteral("Version 1.0"), 120, 40);
  Copyright = NamedLabel(Panel1, "Copyright", QString(), 88, 64);
  Copyright->resize(233, 15);

  Comments = NamedLabel(Panel1, "Comments", kFeedbackLine, 127, 130);
  Comments->setWordWrap(true);
  // heightForWidth gives the wrapped height only once word wrap is on.
  Comments->resize(137, Comments->heightForWidth(137));

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(138, 238, 65, 33);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::FormActivate() { Copyright->setText(QString::fromUtf8(kCopyrightNotice)); }

void TAboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
  OKButton->setFocus();
}

void TAboutBox::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // ActivationChange also arrives when the box loses activation; isActiveWindow leaves that case
  // out.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}
