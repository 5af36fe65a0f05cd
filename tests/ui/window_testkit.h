#pragma once
// What the window tests share: a started set of windows in a temporary program
// folder, modal dialogs and boxes answered by script, and mouse gestures.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/mainstate.h"
#include "dialogs/expressiondlg.h"
#include "engine/numberformat.h"
#include "ui/appwindows.h"
#include "ui/mainwindow.h"
#include "ui/plotchart.h"

// Answers the modal widgets that open, in order, and records each one as
// "objectName|window title|text". A modal nobody expected is recorded with a
// leading "unexpected " and rejected, so a test never hangs.
class TModalScript {
 public:
  using THandler = std::function<void(QWidget*)>;

  TModalScript() {
    FTimer.setInterval(5);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer.start();
  }

  void Then(THandler handler) { FHandlers.push_back(std::move(handler)); }
  bool Done() const { return FHandlers.empty(); }

  std::vector<std::string> Seen;

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (FBusy == modal) return;
    FBusy = modal;
    std::string entry = modal->objectName().toStdString() + "|" + modal->windowTitle().toStdString();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) entry += "|" + box->text().toStdString();
    if (FHandlers.empty()) {
      Seen.push_back("unexpected " + entry);
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      else modal->close();
      return;
    }
    Seen.push_back(entry);
    THandler handler = std::move(FHandlers.front());
    FHandlers.pop_front();
    handler(modal);
    // A handler that failed leaves its modal open: close it so the test ends.
    // The same dialog may come back later (the curve dialog lives on).
    QTimer::singleShot(0, &FTimer, [this] {
      if (FBusy && FBusy->isVisible()) {
        Seen.push_back("left open " + FBusy->objectName().toStdString());
        if (auto* dialog = qobject_cast<QDialog*>(FBusy.data())) dialog->reject();
      }
      FBusy = nullptr;
    });
  }

  QTimer FTimer;
  std::deque<THandler> FHandlers;
  QPointer<QWidget> FBusy;
};

// How the script records a message box of this program showing text.
inline std::string BoxEntry(const std::string& text) {
  std::string entry = "|";
  entry += kApplicationTitle;
  entry += "|";
  entry += text;
  return entry;
}

// Handlers for the script.
inline TModalScript::THandler Press(QMessageBox::StandardButton button) {
  return [button](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr) << "expected a message box";
    ASSERT_NE(box->button(button), nullptr);
    box->button(button)->click();
  };
}
inline TModalScript::THandler Reject() {
  return [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); };
}
inline TModalScript::THandler ChooseFile(const QString& path) {
  return [path](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr) << "expected a file dialog";
    dialog->selectFile(path);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept checks the name as a click would
  };
}
inline TModalScript::THandler FillSeries(std::function<void(TExpressionDlg&)> fill) {
  return [fill](QWidget* w) {
    auto* dialog = qobject_cast<TExpressionDlg*>(w);
    ASSERT_NE(dialog, nullptr) << "expected the curve dialog";
    fill(*dialog);
    dialog->OKBtn->click();
  };
}

struct TSeriesFields {
  QString Expression = QStringLiteral("x");
  QString MinV = QStringLiteral("0");
  QString MaxV = QStringLiteral("10");
  QString NbrPoints = QStringLiteral("11");
  QString Title = QString();
  QString Constants = QString();
  bool Adaptive = false;  // the fixed grid, as every chart before adaptive sampling
};
inline TModalScript::THandler FillSeries(const TSeriesFields& f) {
  return FillSeries([f](TExpressionDlg& d) {
    d.ExpressionEdt->setText(f.Expression);
    d.ConstEdt->setText(f.Constants);
    d.MinVEdt->setText(f.MinV);
    d.MaxVEdt->setText(f.MaxV);
    d.NbrPointsEdt->setText(f.NbrPoints);
    d.AngleconvertBox->setChecked(false);
    d.AutoScaleBox->setChecked(true);
    d.AdaptiveBox->setChecked(f.Adaptive);
    d.SeriesTitleEdt->setText(f.Title);
  });
}

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

inline void Drag(QWidget* w, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
  SendMouse(w, QEvent::MouseButtonPress, from, button, button);
  SendMouse(w, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button);
  SendMouse(w, QEvent::MouseMove, to, Qt::NoButton, button);
  SendMouse(w, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

inline void Click(QWidget* w, QPoint pos) {
  SendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

inline void WriteTextFile(const QString& path, const char* text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
}

inline constexpr const char* kTwoCurvesChart =
    "[Expression1]\nExpressionText=y = x^2/10\nConstantText=\nMinV=-10\nMaxV=10\nAutoScale=1\n"
    "LeftScaleMin=-10\nLeftScaleMax=10\nNbrPoints=200\nAnglesInDegrees=0\nTitle=Parabola\n"
    "[expression2]\nExpressionText=X=4*cos(k*t)*cos(t); Y=4*cos(k*t)*sin(t)\nConstantText=k=3\n"
    "MinV=0\nMaxV=3.1416\nAutoScale=1\nLeftScaleMin=-10\nLeftScaleMax=10\nNbrPoints=300\n"
    "AnglesInDegrees=0\nTitle=Rose\n";

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) != nullptr) FSavedCwd = cwd;
    FSavedFormat = FormatSettings();
    FormatSettings() = TFormatSettings{'.', ','};
    // Open recent writes the user's settings: each test has its own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, ConfigFolder.path());
  }
  ~WindowTest() override {
    Windows.reset();
    FormatSettings() = FSavedFormat;
    if (!FSavedCwd.empty()) [[maybe_unused]] int back = chdir(FSavedCwd.c_str());
  }

  // The program's start: with defaultChart, a "default.grf" lies beside it.
  void Start(const char* defaultChart = nullptr) {
    if (defaultChart) WriteTextFile(Path("default.grf"), defaultChart);
    Windows = std::make_unique<TAppWindows>(Folder.path());
    Form().resize(900, 700);
    Form().show();
    Form().FormActivate();  // the offscreen platform may never activate the window
    Settle();
  }

  void Settle() {
    QApplication::processEvents();
    Chart().Refresh();
  }

  // Triggers a menu command as the user would and lets the chart redraw.
  void Trigger(const char* name) {
    QAction* action = Form().findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
    Settle();
  }

  void DefineSeries(const char* command, const TSeriesFields& fields) {
    Modal.Then(FillSeries(fields));
    Trigger(command);
  }

  QString Path(const char* name) const { return QDir(Folder.path()).filePath(QString::fromLatin1(name)); }
  TForm1& Form() { return *Windows->Form1; }
  TMainState& State() { return Form().State(); }
  TPlotChart& Chart() { return *Form().Chart1; }
  std::string Caption() { return Form().windowTitle().toStdString(); }

  QTemporaryDir Folder;
  QTemporaryDir ConfigFolder;
  std::unique_ptr<TAppWindows> Windows;
  TModalScript Modal;

 private:
  std::string FSavedCwd;
  TFormatSettings FSavedFormat;
};
