// The about box and its picture.
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "dialogs/aboutbox.h"
#include "dialogs/jpegimage.h"

namespace {

// JPEG is lossy: a colour is right when each channel is within a few steps.
void ExpectColourNear(const QImage& image, int x, int y, QColor expected) {
  const QColor actual = image.pixelColor(x, y);
  const int tolerance = 24;
  EXPECT_NEAR(actual.red(), expected.red(), tolerance) << "at " << x << "," << y;
  EXPECT_NEAR(actual.green(), expected.green(), tolerance) << "at " << x << "," << y;
  EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << "at " << x << "," << y;
}

TEST(AboutBoxTest, PictureIsDecodedFromTheCompiledInJpeg) {
  const QImage picture = AboutPicture();
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(358, 480));
  const QColor background(0x14, 0x28, 0x5a), rose(0xf0, 0xc0, 0x20), smallRose(0xe0, 0x50, 0x50);
  ExpectColourNear(picture, 4, 4, background);
  ExpectColourNear(picture, 350, 470, background);
  ExpectColourNear(picture, 179, 200, rose);       // every petal passes the centre
  ExpectColourNear(picture, 328, 200, rose);       // the tip of the petal at angle 0
  ExpectColourNear(picture, 228, 420, smallRose);  // the tip of the small rose's petal at angle 0
}

TEST(AboutBoxTest, WindowIconIsCompiledIn) {
  EXPECT_EQ(ZephalIcon().pixmap(64, 64).size(), QSize(64, 64));
}

TEST(AboutBoxTest, DecodingRefusesWhatIsNoJpeg) {
  EXPECT_TRUE(DecodeJpeg(QByteArray()).isNull());
  EXPECT_TRUE(DecodeJpeg(QByteArray("not a picture at all")).isNull());
  // A JPEG start marker followed by garbage: libjpeg's error must not end the process.
  EXPECT_TRUE(DecodeJpeg(QByteArray("\xFF\xD8\xFF\xE0garbage", 12)).isNull());
}

TEST(AboutBoxTest, ShowsNameVersionPictureAndFeedback) {
  TAboutBox box;
  EXPECT_EQ(box.windowTitle(), "About");
  EXPECT_EQ(box.size(), QSize(342, 295));
  EXPECT_EQ(box.findChild<QLabel*>("ProductName")->text(), "Zephal");
  EXPECT_EQ(box.ProductName->palette().color(QPalette::WindowText), QColor(0, 128, 0));
  EXPECT_TRUE(box.ProductName->font().bold());
  EXPECT_TRUE(box.ProductName->font().italic());
  EXPECT_EQ(box.ProductName->font().pixelSize(), 19);
  EXPECT_EQ(box.findChild<QLabel*>("Version")->text(), "Version 1.0");
  EXPECT_TRUE(box.Comments->wordWrap());
  EXPECT_TRUE(box.Comments->text().contains("zephal@example.org"));
  EXPECT_EQ(box.ProgramIcon->pixmap().size(), QSize(65, 81));
  EXPECT_EQ(box.ProgramIcon->parentWidget(), box.Panel1);
  EXPECT_EQ(box.OKButton->text(), "OK");
  EXPECT_TRUE(box.OKButton->isDefault());
}

TEST(AboutBoxTest, CopyrightIsSetAndOkHasTheFocusAtEveryOpening) {
  TAboutBox box;
  for (int opening = 1; opening <= 2; ++opening) {
    box.Copyright->setText("stale");
    QString shown;
    QWidget* focus = nullptr;
    QTimer::singleShot(0, &box, [&] {
      shown = box.Copyright->text();
      focus = box.focusWidget();
      box.OKButton->click();
    });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    EXPECT_EQ(shown, QString::fromUtf8(kCopyrightNotice)) << "opening " << opening;
    EXPECT_EQ(focus, box.OKButton) << "opening " << opening;
  }
}

}  // namespace
