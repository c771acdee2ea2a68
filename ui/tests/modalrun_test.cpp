// A modal window and the station's close: the window ended by the close gives no answer, and one
// asked for after the close has begun is not shown at all.
#include "ui/modalrun.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QEvent>
#include <QTimer>

namespace vdl::ui {
namespace {

// Counts the times the dialog was shown.
class ShowCounter : public QObject {
  public:
    int shown = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shown;
        return false;
    }
};

class ModalRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetCloseBegun(false);
        dialog_.installEventFilter(&counter_);
    }
    void TearDown() override { SetCloseBegun(false); }
    QDialog dialog_;
    ShowCounter counter_;
};

TEST_F(ModalRunTest, TheOperatorsAnswerCountsOnlyWhileTheStationIsOpen) {
    QTimer::singleShot(0, &dialog_, [this] { dialog_.accept(); });
    EXPECT_EQ(RunModal(dialog_), QDialog::Accepted);
    QTimer::singleShot(0, &dialog_, [this] { dialog_.reject(); });
    EXPECT_FALSE(RunModalAccepted(dialog_));

    // The close begins while the window is open and ends it (as its quit() would): the window's
    // code, even "accepted", is no answer.
    QTimer::singleShot(0, &dialog_, [this] {
        SetCloseBegun(true);
        dialog_.accept();
    });
    EXPECT_EQ(RunModal(dialog_), std::nullopt);
    EXPECT_EQ(counter_.shown, 3);

    // Once the close has begun no window opens, nor does a window Qt runs itself.
    EXPECT_FALSE(RunModalAccepted(dialog_));
    EXPECT_EQ(counter_.shown, 3);
    bool ran = false;
    EXPECT_EQ(RunModalCall([&ran] {
                  ran = true;
                  return 1;
              }),
              std::nullopt);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace vdl::ui
