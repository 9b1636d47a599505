// The object properties window among the editor's windows: the dialogs it opens (Scale...,
// Swap and rotate..., the transparency dialog) open centred on the editor's window, not on the
// small properties window at the screen's corner; its disabled buttons look disabled.
#include "DialogTestSupport.h"
#include "widgets/DialogPlacement.h"
#include "photoview/OptionsDialog.h"
#include "dialogs/PhotoDialogs.h"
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
        DialogDriver::InspectNext([&](QWidget* w) {
            frame = w->frameGeometry();
            kind = w->metaObject()->className();
            w->close();
        });
        b.Button->click();
        ASSERT_TRUE(frame.isValid());
        EXPECT_TRUE(area.contains(frame)) << kind.toStdString();
        EXPECT_EQ(frame.center(), main.frameGeometry().center()) << kind.toStdString();
    }
    DialogDriver::CancelPending();
}

int DarkestLevel(QWidget* w)
{
    const QImage image = w->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

// A balloon leaves Scale, Rotate and Transp... disabled, a picture leaves Color disabled: as
// drawn, each disabled caption is lighter than the enabled captions beside it.
TEST(PropertiesWindowLook, DisabledButtonsLookDisabled)
{
    TSandbox sandbox;
    TPhotoDocument doc;
    OpenPhoto(doc);
    QImage picture(40, 20, QImage::Format_RGB888);
    picture.fill(Qt::green);
    const int balloon = AddBalloon(doc, btTalk);
    const int pictureId = AddPicture(doc, picture);
    TOptionsDialog properties;
    const struct {
        const char* Name;
        int Object;
        QPushButton* Enabled;
        QList<QPushButton*> Disabled;
    } cases[] = {{"balloon", balloon, properties.sbColor,
                  {properties.sbScalePicture, properties.sbRotate, properties.sbAdvanced}},
                 {"picture", pictureId, properties.sbScalePicture, {properties.sbColor}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        properties.SelectionChanged(&doc, c.Object);
        properties.ShowPage(2);
        ASSERT_TRUE(c.Enabled->isVisible());
        ASSERT_TRUE(c.Enabled->isEnabled());
        const int enabled = DarkestLevel(c.Enabled);
        for (QPushButton* b : c.Disabled) {
            ASSERT_FALSE(b->isEnabled()) << b->text().toStdString();
            EXPECT_GT(DarkestLevel(b), enabled + 40) << b->text().toStdString() << " looks enabled";
        }
    }
}

} // namespace
