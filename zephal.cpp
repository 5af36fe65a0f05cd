// Zephal: the plotter's window. Five windows live for the whole run; the main
// window initialises itself at its first activation, loading the chart named
// on the command line, or else "default.grf" from the program's folder.
#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/folders.h"
#include "dialogs/aboutbox.h"
#include "ui/appwindows.h"
#include "ui/mainwindow.h"
#include "zephalversion.h"

namespace {

const char* const kUsage =
    "usage: zephal [FILE.grf]\n"
    "       zephal --help | --version\n"
    "\n"
    "Opens the plotter's window with the chart FILE.grf, or without FILE with\n"
    "default.grf from the program's folder. A FILE that does not exist opens as\n"
    "a new chart under that name, which Save creates.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Qt's own options, such as -platform NAME, are accepted too.\n";

std::vector<std::string> Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

}  // namespace

int main(int argc, char** argv) {
  // Answered before the toolkit starts: they need no display.
  const TStartArguments early = ParseStartArguments(Arguments(argc, argv));
  if (early.Action == TStartArguments::TAction::Help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (early.Action == TStartArguments::TAction::Version) {
    std::printf("zephal %s\n", kZephalVersion);
    return 0;
  }
  // A relative name means the folder the program was started in; start-up
  // later makes the program folder current.
  const std::string startFolder = SystemFolders().CurrentFolder();

  QApplication application(argc, argv);  // takes Qt's own options out of argv
  const TStartArguments arguments = ParseStartArguments(Arguments(argc, argv));
  if (arguments.Action == TStartArguments::TAction::Fail) {
    std::fprintf(stderr, "zephal: %s\n%s", arguments.Error.c_str(), kUsage);
    return 2;
  }
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  QApplication::setApplicationVersion(QString::fromLatin1(kZephalVersion));
  QApplication::setWindowIcon(ZephalIcon());
  ReadLocaleSeparators(QLocale::system());

  TAppWindows windows;
  if (!arguments.ChartFile.empty())
    windows.Form1->OpenAtStart(QString::fromStdString(AbsolutePath(arguments.ChartFile, startFolder)));
  windows.Form1->showMaximized();
  return application.exec();
}
