// The window's pictures and printing into a file: the printer's page layout,
// and on a full disk the old file whole and the error box saying what failed.
#include <QPageLayout>
#include <QPrinter>
#include <QRegularExpression>

#include "app/numtext.h"
#include "tests/app/faults.h"
#include "tests/ui/window_testkit.h"
#include "ui/chartoutput.h"

namespace {

// Runs the "Save pic" and "Print" commands from a script and reads the files they leave on disk.
// SetUp starts the window, defines series 1 so that there is a curve to put out, and empties
// Modal.Seen, so the tests count just the boxes of their own commands. An answer is queued with
// Modal.Then before the Trigger that needs it.
class FileOutputWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    Start();
    DefineSeries("ExpressionSet11", TSeriesFields{});
    Modal.Seen.clear();
  }
};

TEST_F(FileOutputWindowTest, SavePicAndPrintIntoAFileKeepTheOldFileOnAFullDisk) {
  TSmallDisk disk(4096);
  disk.Place(kPictureFileName, "the old picture");
  disk.Place("chart.pdf", "the old print");
  ASSERT_EQ(chdir(disk.Dir.Path.c_str()), 0);  // Save pic writes into the current folder

  Modal.Then(Press(QMessageBox::Ok));
  Trigger("Savepic1");
  Modal.Then(Press(QMessageBox::Ok));
  Form().Printer().setOutputFormat(QPrinter::PdfFormat);
  Form().Printer().setOutputFileName(QString::fromStdString(disk.File("chart.pdf")));
  Trigger("Print1");

  // One box for each of the two commands, in the order they ran.
  ASSERT_EQ(Modal.Seen.size(), 2u);
  EXPECT_EQ(Modal.Seen[0], BoxEntry(FormatText(kCannotWriteFileMessage, kPictureFileName)));
  EXPECT_EQ(Modal.Seen[1], BoxEntry(FormatText(kCannotWriteFileMessage, disk.File("chart.pdf"))));
  EXPECT_EQ(ReadFile(disk.File(kPictureFileName)), "the old picture");
  EXPECT_EQ(ReadFile(disk.File("chart.pdf")), "the old print");
}

TEST_F(FileOutputWindowTest, PrintIntoAFileTakesThePrintersPageLayout) {
  const QString pdf = Path("a5.pdf");
  Form().Printer().setOutputFormat(QPrinter::PdfFormat);
  Form().Printer().setOutputFileName(pdf);
  Form().Printer().setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                             QPageLayout::Millimeter));
  Trigger("Print1");
  EXPECT_TRUE(Modal.Seen.empty());
  const std::string text = ReadFile(pdf.toStdString());
  // With position 0, rfind can match at the start only, so this is a starts-with test.
  ASSERT_EQ(text.rfind("%PDF", 0), 0u);
  EXPECT_NE(text.rfind("%%EOF"), std::string::npos);
  // A5 landscape: 210 by 148 mm, 595.3 by 419.5 points.
  const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
  // Latin-1 turns each byte into one character, so the PDF's binary parts cannot upset the
  // decoding.
  const QRegularExpressionMatch box = mediaBox.match(QString::fromLatin1(text.data(), static_cast<int>(text.size())));
  ASSERT_TRUE(box.hasMatch());
  // 210 mm / 25.4 * 72 = 595.28 and 148 mm / 25.4 * 72 = 419.53; the larger number first shows
  // that the landscape setting arrived.
  EXPECT_NEAR(box.captured(1).toDouble(), 595.3, 0.5);
  EXPECT_NEAR(box.captured(2).toDouble(), 419.5, 0.5);
}

}  // namespace
