// The progress window: cursor, Cancel flag and event processing while an operation runs.
#include "widgets/MessageDialog.h"
#include "widgets/ProgressDialog.h"

#include "support/DialogDriver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

bool BusyCursorShown()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

TEST(ProgressDialog, StartsWithWaitTextAndBusyCursorUntilCancelIsOffered)
{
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
    QTimer::singleShot(0, cancel, &QPushButton::click);

    int stepsDone = 0;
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
    EXPECT_EQ(dialog.Position(), 4);
}

bool OnTop(const QWidget& w)
{
    return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint) && w.windowHandle() &&
           w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}

// A question asked while the progress window is up is seen above it: the progress window
// leaves the stay-on-top layer while the question is shown (before it is mapped) and goes back
// once the last question has gone. Questions of both kinds the suite asks: its own message
// dialog and the platform's box.
TEST(ProgressDialog, QuestionsAskedDuringTheOperationAreAboveIt)
{
    QMainWindow main;
    main.show();
    TProgressDialog progress(&main);
    progress.ShowCancel(true);
    progress.SetMax(4);
    progress.Start();
    ASSERT_TRUE(OnTop(progress));
    EXPECT_EQ(progress.windowHandle()->transientParent(), main.windowHandle());

    struct {
        const char* Name;
        std::function<void()> Ask;
    } questions[] = {
        {"platform box",
         [&] { QMessageBox::question(&main, "Glimmora", "Do you want to cancel open photos"); }},
        {"message dialog",
         [] { MessageDialog().Execute("Photo already opened. Open this photo again in a new window?", mkAttention,
                                      dbYes | dbNo, 0); }},
    };
    for (const auto& q : questions) {
        bool progressOnTop = true, questionModal = false, questionShown = false;
        DialogDriver::InspectNext([&](QWidget* w) {
            progressOnTop = OnTop(progress);
            questionModal = w->isModal();
            questionShown = w->isVisible() && w != &progress;
            QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
        });
        q.Ask();
        EXPECT_TRUE(questionShown) << q.Name;
        EXPECT_TRUE(questionModal) << q.Name;
        EXPECT_FALSE(progressOnTop) << q.Name << ": the progress window stays above the question";
        EXPECT_TRUE(OnTop(progress)) << q.Name << ": on top again once the question is answered";
        EXPECT_TRUE(progress.isVisible());
    }

    // Nested questions: on top again only when the last one has gone; a question destroyed
    // while shown counts as gone.
    {
        auto* first = new QDialog(&main);
        first->setModal(true);
        first->show();
        EXPECT_FALSE(OnTop(progress));
        QDialog second(&main);
        second.setModal(true);
        second.show();
        first->hide();
        EXPECT_FALSE(OnTop(progress)) << "the second question is still up";
        first->show();
        second.hide();
        EXPECT_FALSE(OnTop(progress));
        delete first;
        EXPECT_TRUE(OnTop(progress));
    }

    // A window that is not modal (the help window, a tool window) leaves the order alone.
    QWidget tool(&main, Qt::Window);
    tool.show();
    EXPECT_TRUE(OnTop(progress));
}

// A progress window started above a modal dialog (an import run from its dialog) stays above
// that dialog; only questions opened after it lower it.
TEST(ProgressDialog, StaysAboveTheModalDialogItWasStartedFrom)
{
    QDialog import;
    import.setModal(true);
    import.show();
    TProgressDialog progress(&import);
    progress.Start();
    EXPECT_TRUE(OnTop(progress));
    QDialog question(&import);
    question.setModal(true);
    question.show();
    EXPECT_FALSE(OnTop(progress));
    question.hide();
    EXPECT_TRUE(OnTop(progress));
    progress.hide();
    progress.show();
    EXPECT_TRUE(OnTop(progress)) << "the dialog it runs above was already up";
}

} // namespace
