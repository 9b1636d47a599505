// The dialogs the object properties window opens (Scale..., Swap and rotate..., the
// transparency dialog) open centred on the editor's window, not on the small properties window
// at the screen's corner.
#include "DialogTestSupport.h"
#include "common/DialogPlacement.h"
#include "photoview/OptionsDialog.h"
#include "photoview/PhotoDialogs.h"
#include "photoview/TransparentDialog.h"
#include "support/Sandbox.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace DialogTest;

namespace {

// Opens three dialogs from the properties window's buttons and checks that each one is centred on
// the main window and lies wholly within the screen's usable area. The main window and the
// properties window are placed first, so that their centres differ, and a handler then notes each
// dialog's frame.
TEST(DialogPlacement, PropertiesWindowDialogsOpenCentredOnTheMainWindow)
{
    InstallDialogPlacement();
    TSandbox sandbox;
    TPhotoDocument doc;
    OpenPhoto(doc);
    QImage picture(40, 20, QImage::Format_RGB888);
    picture.fill(Qt::green);
    const int id = AddPicture(doc, picture);

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QMainWindow main;
    // The centre moves by (6 - 30) / 2 = -12 across and (4 - 16) / 2 = -6 down, so a dialog
    // centred on the screen would fail the check.
    main.setGeometry(area.adjusted(6, 4, -30, -16)); // somewhat off the screen's centre
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    TOptionsDialog properties(&main);
    properties.SelectionChanged(&doc, id);
    ASSERT_TRUE(properties.isVisible());
    const QRect corner = properties.frameGeometry();
    ASSERT_GT(corner.center().x(), area.center().x()) << "the properties window stands at the right";

    const struct {
        const char* Name;
        QPushButton* Button;
    } buttons[] = {{"Swap and rotate...", properties.sbRotate},
                   {"Scale...", properties.sbScalePicture},
                   {"Transp...", properties.sbAdvanced}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.Name);
        ASSERT_TRUE(b.Button->isEnabled());
        QRect frame;
        QString kind;
        // Queued before the click. The frame is read before closing, and closing lets the click
        // return.
        DialogDriver::InspectNext([&](QWidget* w) {
            frame = w->frameGeometry();
            kind = w->metaObject()->className();
            w->close();
        });
        b.Button->click();
        // A default QRect is invalid, so this fails if no dialog opened.
        ASSERT_TRUE(frame.isValid());
        EXPECT_TRUE(area.contains(frame)) << kind.toStdString();
        EXPECT_EQ(frame.center(), main.frameGeometry().center()) << kind.toStdString();
    }
    DialogDriver::CancelPending();
}

} // namespace
