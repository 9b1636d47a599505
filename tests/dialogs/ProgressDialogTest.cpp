// The progress window: cursor, Cancel flag and event processing while an operation runs.
#include "common/ProgressDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Drives a TProgressDialog the way a long operation does: Start(), then one Step() per unit of
// work, with Cancelled() polled in between. The dialog puts a wait cursor on the whole application
// and must take it off again when Cancel is offered or the dialog is destroyed. Clicks and queued
// calls take effect when a Step() processes events.
bool BusyCursorShown()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

TEST(ProgressDialog, StartsWithWaitTextAndBusyCursorUntilCancelIsOffered)
{
    // The override cursor belongs to the application, so one left behind by an earlier test would
    // spoil the checks below.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        TProgressDialog dialog;
        EXPECT_EQ(dialog.windowTitle(), "Progress");
        EXPECT_EQ(dialog.findChild<QLabel*>("Label1")->text(), "Please wait...");
        EXPECT_FALSE(dialog.Cancelled());
        EXPECT_EQ(dialog.height(), 112);
        EXPECT_TRUE(BusyCursorShown());

        dialog.ShowCancel(true);
        EXPECT_EQ(dialog.height(), 132);
        EXPECT_FALSE(dialog.findChild<QPushButton*>("btnCancel")->isHidden());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

        dialog.ShowCancel(false);
        // Repeated on purpose: Qt stacks override cursors, so a second push here would outlive the
        // dialog if it restored just one.
        dialog.ShowCancel(false);
        EXPECT_EQ(dialog.height(), 112);
        EXPECT_TRUE(dialog.findChild<QPushButton*>("btnCancel")->isHidden());
        EXPECT_TRUE(BusyCursorShown());
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "normal cursor once the window is gone";
}

TEST(ProgressDialog, CursorIsRestoredWhenTheOperationFails)
{
    try {
        // Unwinding destroys the dialog before the handler is entered, so its destructor alone has
        // to restore the cursor.
        auto dialog = std::make_unique<TProgressDialog>();
        dialog->Start();
        dialog->Step();
        throw std::runtime_error("read error");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ProgressDialog, EventsAreProcessedEverySecondStep)
{
    TProgressDialog dialog;
    dialog.SetMax(10);
    dialog.SetText("Opening photo(s). Please wait...");
    dialog.Start();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Position(), 0);

    int delivered = 0;
    QObject receiver;
    QList<int> processedAfter;
    for (int step = 1; step <= 10; ++step) {
        const int before = delivered;
        // A queued call waits until events are processed. The call posted before step 1 is
        // therefore delivered during step 2, together with the second one.
        QMetaObject::invokeMethod(&receiver, [&delivered]() { ++delivered; }, Qt::QueuedConnection);
        dialog.Step();
        if (delivered != before)
            processedAfter << step;
    }
    EXPECT_EQ(processedAfter, (QList<int>{2, 4, 6, 8, 10}));
    EXPECT_EQ(dialog.Position(), 10);
    EXPECT_EQ(dialog.findChild<QProgressBar*>("Gauge1")->text(), "100%");
}

TEST(ProgressDialog, CancelOnlySetsTheFlagTheOperationPolls)
{
    TProgressDialog dialog;
    dialog.ShowCancel(true);
    dialog.SetMax(6);
    dialog.Start();
    auto* cancel = dialog.findChild<QPushButton*>("btnCancel");
    // Nothing is clicked yet; the zero timer fires the next time events are processed.
    QTimer::singleShot(0, cancel, &QPushButton::click);

    int stepsDone = 0;
    // Step 1 processes no events and the flag stays false; step 2 delivers the click, so the loop
    // ends with stepsDone at 2.
    for (int i = 0; i < 6 && !dialog.Cancelled(); ++i) {
        dialog.Step();
        ++stepsDone;
    }
    EXPECT_TRUE(dialog.Cancelled());
    EXPECT_EQ(stepsDone, 2) << "the click is seen when events are processed";
    EXPECT_TRUE(dialog.isVisible()) << "Cancel does not close the window";

    dialog.SetCancelled(false); // the user chose to go on
    dialog.Step();
    dialog.Step();
    EXPECT_FALSE(dialog.Cancelled());
    // Clearing the flag keeps the position: two steps before the cancel and two after it make 4.
    EXPECT_EQ(dialog.Position(), 4);
}

} // namespace
