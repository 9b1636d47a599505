// Every modal dialog with the keyboard alone: Enter confirms with the default button, Escape
// cancels, and Tab reaches every enabled control.
#include "DialogTestSupport.h"
#include "photoview/AboutBox.h"
#include "photoview/BlackWhiteDialog.h"
#include "dialogs/NameDialog.h"
#include "dialogs/PhotoDialogs.h"
#include "photoview/TipDialog.h"
#include "photoview/TransparentDialog.h"
#include "support/Sandbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace DialogTest;

namespace {

struct TKeyCase {
    const char* Name;
    // Builds a fresh dialog for each run, filled in where the case needs it, so nothing typed or
    // closed under one key carries over to the next.
    std::function<std::unique_ptr<QDialog>()> Make;
};

QImage Picture() { return GradientPhoto(40, 30); }

const TKeyCase Dialogs[] = {
    {"swap and rotate", [] { return std::make_unique<TRotateDialog>(); }},
    {"new photo", [] {
         auto d = std::make_unique<TFNewPhotoDialog>();
         d->Fields->SetValues(640, 480);
         return std::unique_ptr<QDialog>(std::move(d));
     }},
    {"photo size", [] {
         auto d = std::make_unique<TFResizePhoto>();
         d->Fields->SetValues(640, 480);
         return std::unique_ptr<QDialog>(std::move(d));
     }},
    {"picture size", [] { return std::make_unique<TImageOptions>(); }},
    {"black and white", [] {
         auto d = std::make_unique<TBlackWhiteDialog>();
         d->SetPicture(Picture());
         return std::unique_ptr<QDialog>(std::move(d));
     }},
    {"transparency", [] {
         auto d = std::make_unique<TTransparentDialog>();
         d->SetPicture(Picture());
         return std::unique_ptr<QDialog>(std::move(d));
     }},
    {"name", [] {
         auto d = std::make_unique<TSaveDialog>();
         d->edtName->setText("keyboard");
         return std::unique_ptr<QDialog>(std::move(d));
     }},
    {"tip", [] { return std::make_unique<TShowTipDialog>(); }},
    {"about", [] { return std::make_unique<TAboutBox>(); }},
};

class KeyboardTest : public ::testing::Test {
protected:
    // A key or answer still waiting when a test ends is dropped here; otherwise it could act on
    // the first dialog of the following test.
    void TearDown() override { DialogDriver::CancelPending(); }
    TSandbox Sandbox;
};

} // namespace

TEST_F(KeyboardTest, EnterConfirmsAndEscapeCancelsEveryDialog)
{
    for (const TKeyCase& c : Dialogs) {
        SCOPED_TRACE(c.Name);
        // Both pairs hold the result as int, the type exec() returns, so one comparison serves
        // Enter (Accepted) and Escape (Rejected).
        for (const auto& [key, result] : {std::pair{Qt::Key_Return, int(QDialog::Accepted)}, std::pair{Qt::Key_Escape, int(QDialog::Rejected)}}) {
            std::unique_ptr<QDialog> dialog = c.Make();
            // Has to be queued before exec(), which returns only once the dialog has closed.
            DialogDriver::PressKeyInNext(key);
            EXPECT_EQ(dialog->exec(), result) << (key == Qt::Key_Return ? "Enter" : "Escape");
        }
    }
}

TEST_F(KeyboardTest, TabReachesEveryEnabledButtonOfEveryDialog)
{
    for (const TKeyCase& c : Dialogs) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<QDialog> dialog = c.Make();
        dialog->show();
        // Stops the test early when the window does not appear, because focus could not be
        // followed in it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QApplication::setActiveWindow(dialog.get());
        std::set<QWidget*> reached;
        // The focus is noted before the Tab, so the control focused at the start counts too. Going
        // round the dialog more than once does no harm, as the set ignores duplicates; a dialog
        // with more than 60 stops would need a higher limit.
        for (int i = 0; i < 60; ++i) {
            if (QWidget* w = QApplication::focusWidget())
                reached.insert(w);
            // With no focus widget yet, the dialog itself takes the key and can move the focus on.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.get(), Qt::Key_Tab);
        }
        // Visibility is asked relative to the dialog, so a button on a hidden page is skipped.
        // Edits and lists are not checked here, just buttons.
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
            if (!b->isVisibleTo(dialog.get()) || !b->isEnabled() || b->focusPolicy() == Qt::NoFocus)
                continue;
            // Radio buttons of one group take the focus one for all (the arrow keys move in it).
            if (b->inherits("QRadioButton") && !b->isChecked())
                continue;
            EXPECT_TRUE(reached.count(b)) << qPrintable(b->text());
        }
        dialog->hide();
    }
}
