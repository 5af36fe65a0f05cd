// The window's pictures and printing into a file on a full disk: the old file
// stays whole and the error box says what failed.
#include <QPrinter>

#include "app/numtext.h"
#include "tests/app/faults.h"
#include "tests/ui/window_testkit.h"
#include "ui/chartoutput.h"

namespace {

class WriteFailureWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    Start();
    DefineSeries("ExpressionSet11", TSeriesFields{});
    Modal.Seen.clear();
  }
};

TEST_F(WriteFailureWindowTest, SavePicAndPrintIntoAFileKeepTheOldFileOnAFullDisk) {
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

  ASSERT_EQ(Modal.Seen.size(), 2u);
  EXPECT_EQ(Modal.Seen[0], BoxEntry(FormatText(kCannotWriteFileMessage, kPictureFileName)));
  EXPECT_EQ(Modal.Seen[1], BoxEntry(FormatText(kCannotWriteFileMessage, disk.File("chart.pdf"))));
  EXPECT_EQ(ReadFile(disk.File(kPictureFileName)), "the old picture");
  EXPECT_EQ(ReadFile(disk.File("chart.pdf")), "the old print");
}

}  // namespace
