#pragma once
// The about box: name, version, picture, copyright notice and feedback line.
#include <QDialog>
#include <QIcon>
#include <QImage>

class QFrame;
class QLabel;
class QPushButton;

inline constexpr const char* kCopyrightNotice = "Copyright \u00a9 2026 The Zephal developers";

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  // Sets the copyright notice; runs at every opening and activation of the box.
  void FormActivate();

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Copyright;
  QLabel* Comments;
  QPushButton* OKButton;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
};

// The about picture, 358 by 480 pixels, decoded from the JPEG compiled into
// the program. A null image when the data cannot be decoded.
QImage AboutPicture();

// The program's icon for its windows (the same rose as the desktop entry's).
QIcon ZephalIcon();
