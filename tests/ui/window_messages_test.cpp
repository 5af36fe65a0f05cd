// Message boxes show their text as it is: never as markup, every line end a
// line break, a NUL byte visible instead of the end of the text.
#include "tests/ui/window_testkit.h"

namespace {

// Brings up message boxes directly through ShowMessage and through failing save and open commands,
// then compares the recorded entries with the text a user should see. PressOkNoting makes an
// answer for the script that also notes the text format, because the text alone cannot tell
// whether Qt would read its tags as markup. The vector it fills is held by reference and must
// outlive the queued answer.
class MessageWindowTest : public WindowTest {
 protected:
  void SetUp() override { Start(); }

  // Records the box's text format with its entry, then presses OK.
  TModalScript::THandler PressOkNoting(std::vector<Qt::TextFormat>& formats) {
    return [&formats](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      formats.push_back(box->textFormat());
      box->button(QMessageBox::Ok)->click();
    };
  }
};

TEST_F(MessageWindowTest, PlainMessagesKeepMarkupLineEndsAndNul) {
  // The length 12 is 6 for "before", 1 for the NUL and 5 for "after"; without it the string would
  // end at the NUL. A "\r\n" pair must give one line break, not two.
  const struct {
    std::string Text;
    std::string Shown;
  } cases[] = {
      {"<b>bold</b> &amp; <i>x</i>", "<b>bold</b> &amp; <i>x</i>"},
      {"one\rtwo\r\nthree\nfour", "one\ntwo\nthree\nfour"},
      {std::string("before\0after", 12), "before\\0after"},
  };
  std::vector<Qt::TextFormat> formats;
  for (const auto& c : cases) {
    Modal.Then(PressOkNoting(formats));
    Form().ShowMessage(c.Text);
    Settle();
    ASSERT_FALSE(Modal.Seen.empty());
    EXPECT_EQ(Modal.Seen.back(), BoxEntry(c.Shown));
  }
  ASSERT_EQ(formats.size(), std::size(cases));
  for (Qt::TextFormat format : formats) EXPECT_EQ(format, Qt::PlainText);
}

TEST_F(MessageWindowTest, ErrorBoxShowsAFileNameWithMarkupAsText) {
  // The folder does not exist, so writing fails and the name gets into the error text.
  const QString name = Path("missing") + QStringLiteral("/<b>x</b>\r.grf");
  std::vector<Qt::TextFormat> formats;
  Modal.Then(ChooseFile(name));
  Modal.Then(PressOkNoting(formats));
  Trigger("Saveas1");
  ASSERT_EQ(Modal.Seen.size(), 2u);
  EXPECT_EQ(Modal.Seen[1], BoxEntry("Unable to write to " + Path("missing").toStdString() + "/<b>x</b>\n.grf"));
  ASSERT_EQ(formats.size(), 1u);
  EXPECT_EQ(formats[0], Qt::PlainText);
}

}  // namespace

namespace {

TEST_F(MessageWindowTest, AFileThatCannotBeReadIsSaidSoAndTheChartStays) {
  DefineSeries("ExpressionSet11", TSeriesFields{});
  const std::string caption = Caption();
  const std::size_t points = State().Definition1->NbrPoints;
  Modal.Seen.clear();
  // The series defined above left the chart modified, so Open asks about saving before it shows
  // the file dialog.
  Modal.Then(Press(QMessageBox::No));  // the save prompt
  // This device never reaches an end of file, so reading until the end would not finish.
  Modal.Then(ChooseFile(QStringLiteral("/dev/zero")));
  Modal.Then(Press(QMessageBox::Ok));
  Trigger("Open1");
  ASSERT_EQ(Modal.Seen.size(), 3u);
  EXPECT_EQ(Modal.Seen[2], BoxEntry("Unable to read /dev/zero"));
  EXPECT_EQ(Caption(), caption);
  EXPECT_EQ(State().Definition1->ExpressionText, "x");
  EXPECT_EQ(static_cast<std::size_t>(State().Definition1->NbrPoints), points);
}

}  // namespace
