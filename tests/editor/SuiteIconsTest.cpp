#include "common/VimoSettings.h"
#include "common/ResourceText.h"
#include "common/IniFile.h"
#include "common/StartupGlobals.h"
#include "editor/MainWindow.h"
#include "editor/SuiteIcons.h"
#include "support/Sandbox.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QImage Render(const QIcon& icon, int size = 24)
{
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// How much of the icon stands out from a background of this grey (0..255): the share of its
// covered pixels whose luminance differs from the background by more than a quarter.
double StandsOut(const QImage& icon, int grey)
{
    int covered = 0, visible = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QColor c = icon.pixelColor(x, y);
            if (c.alpha() < 128)
                continue;
            ++covered;
            const double lum = 0.2126 * c.red() + 0.7152 * c.green() + 0.0722 * c.blue();
            if (std::abs(lum - grey) > 64)
                ++visible;
        }
    return covered ? double(visible) / covered : 0.0;
}

class SuiteIconsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppName = "Glimmora";
        ProductKind = 2;
        Res::InstallStringTable(&Res::EditorStringTable());
        VimoSettings::SetShowTip(false);
    }
    TSandbox Box;
};

TEST_F(SuiteIconsTest, EveryCommandShowsThePictureOfTheSuitesSet)
{
    TFMain main;
    // The commands of the menu bar and the tool bars; the object menus' own items show none.
    QList<QAction*> actions;
    for (QAction* action : main.Actions()) {
        const QList<QObject*> holders = action->associatedObjects();
        const bool objectMenuItem = holders.contains(static_cast<QObject*>(main.TextObjectMenu()))
                                 || holders.contains(static_cast<QObject*>(main.PictureObjectMenu()));
        if (!objectMenuItem || holders.size() > 1)
            actions << action;
    }
    EXPECT_EQ(actions.size(), 51);
    for (QAction* action : {main.actUndo, main.actRedo, main.actExit, main.actAbout})
        EXPECT_TRUE(actions.contains(action)) << action->objectName().toStdString();
    QSet<QString> used;
    for (QAction* action : actions) {
        SCOPED_TRACE(action->objectName().toStdString());
        const QString file = SuiteIconFile(action->objectName());
        ASSERT_FALSE(file.isEmpty());
        ASSERT_FALSE(action->icon().isNull());
        const QImage shown = Render(action->icon());
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown, Render(QIcon(file)));
        used.insert(file);
    }
    // The pictures that differ in meaning differ in look: Print is no computer, Save as no drive.
    EXPECT_NE(Render(main.actPrint->icon()), Render(main.actSaveAs->icon()));
    EXPECT_NE(Render(main.actSave->icon()), Render(main.actSaveAs->icon()));
    EXPECT_GE(used.size(), 38);
}

TEST_F(SuiteIconsTest, EveryPictureIsSharpAtTwiceTheSizeAndReadsOnLightAndDarkBars)
{
    const QStringList files = SuiteIconFiles();
    ASSERT_GE(files.size(), 38);
    const int columns = 10, cell = 56;
    const int rows = int((files.size() + columns - 1) / columns);
    QImage sheet(columns * cell, rows * cell * 2, QImage::Format_ARGB32);
    sheet.fill(QColor(245, 245, 245));
    QPainter p(&sheet);
    p.fillRect(0, rows * cell, sheet.width(), rows * cell, QColor(40, 42, 46));
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        const QIcon icon(files[i]);
        const QImage small = Render(icon, 24), large = Render(icon, 48);
        ASSERT_EQ(small.size(), QSize(24, 24));
        // Drawn from the outline at each size, not blown up from a small bitmap.
        ASSERT_EQ(large.size(), QSize(48, 48));
        EXPECT_NE(large.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), small.scaled(24, 24));
        EXPECT_GT(StandsOut(small, 245), 0.3);
        EXPECT_GT(StandsOut(small, 40), 0.3);
        const int x = (i % columns) * cell + 4, y = (i / columns) * cell + 4;
        p.drawImage(x, y, large);
        p.drawImage(x, y + rows * cell, large);
    }
    p.end();
    const QString out = QDir(ArtifactsDir()).filePath("suite-icons.png");
    EXPECT_TRUE(sheet.save(out));
}

} // namespace
