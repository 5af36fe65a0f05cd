// Zephal: the plotter's window. Five windows live for the whole run; the main
// window initialises itself at its first activation, loading "default.grf"
// from the program's folder when it is there.
#include <QApplication>
#include <QLocale>

#include "dialogs/aboutbox.h"
#include "ui/appwindows.h"
#include "ui/mainwindow.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  QApplication::setWindowIcon(ZephalIcon());
  ReadLocaleSeparators(QLocale::system());

  TAppWindows windows;
  windows.Form1->showMaximized();
  return application.exec();
}
