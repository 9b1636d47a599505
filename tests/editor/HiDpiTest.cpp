// The editor at a scale factor of 2 on a 1920 x 1080 screen (960 x 540 logical): the photo's
// display copy is made at device pixels and is as sharp as a reference resize, the splash and
// the icons are drawn at device pixels, and the main window fits with its tab bar in view.
// The scale factor is fixed when the application is made, so each check runs in a child
// process of this test program started with QT_SCALE_FACTOR=2.
#include "common/VimoSettings.h"
#include "canvas/ImageCard.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/IniFile.h"
#include "common/StartupSettings.h"
#include "common/StartupGlobals.h"
#include "common/SystemSettings.h"
#include "editor/ImageEditor.h"
#include "editor/MainWindow.h"
#include "editor/Splash.h"
#include "support/ChildHelper.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextStream>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A photo with detail at every place: fine rings over a colour ramp.
QImage DetailedPhoto(QSize size)
{
    QImage photo(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = photo.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const double r = std::hypot(x - size.width() / 2.0, y - size.height() / 2.0);
            const int wave = int(127.5 + 127.5 * std::sin(r / 2.2));
            row[3 * x] = uchar(wave);
            row[3 * x + 1] = uchar(255 * x / size.width());
            row[3 * x + 2] = uchar(255 - wave);
        }
    }
    return photo;
}

double MeanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    if (x.size() != y.size() || x.isNull())
        return 255;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < 3 * x.width(); ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (3.0 * x.width() * x.height());
}

QString SizeText(QSize s) { return QString("%1x%2").arg(s.width()).arg(s.height()); }

void Report(const QString& key, const QString& value)
{
    QTextStream(stdout) << key << '=' << value << '\n';
}

void SetUpEditor()
{
    AppName = "Glimmora";
    ProductKind = 2;
    Res::InstallStringTable(&Res::EditorStringTable());
    CreateMessageDialog();
    ASSERT_TRUE(WriteProductKey(ExeBaseName(), ProgramDir + "/").Ok());
    VimoSettings::SetShowTip(false);
}

// The photo on a photo page, grabbed at device pixels, against the photo resized straight to
// the same device size.
GLIM_CHILD_HELPER(HiDpiPhoto)
{
    TSandbox box;
    SetUpEditor();
    Report("ratio", QString::number(qApp->devicePixelRatio()));
    Report("screen", SizeText(QGuiApplication::primaryScreen()->size()));
    const QImage photo = DetailedPhoto({3000, 2000});
    const QString file = box.Path("detail.jpg");
    if (!photo.save(file, "JPEG", 98))
        return 2;
    TFMain main;
    main.resize(QGuiApplication::primaryScreen()->availableSize());
    main.show();
    if (!QTest::qWaitForWindowExposed(&main))
        return 3;
    main.OpenPhotoFiles({file});
    auto* editor = qobject_cast<TFImageEditor*>(main.ActiveDocument());
    if (!editor)
        return 4;
    TCardImage* image = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        auto* card = main.findChild<TClientImageCard*>();
        for (TClientImageCard* c : main.findChildren<TClientImageCard*>())
            if (c->Image() && !c->Image()->Picture().isNull() && c->isVisible())
                card = c;
        image = card ? card->Image() : nullptr;
        return image && !image->Picture().isNull() && image->width() > 100;
    }, 30000);
    if (!shown) {
        for (TClientImageCard* c : main.findChildren<TClientImageCard*>())
            Report("card", QString("%1 %2 %3").arg(c->isVisible()).arg(c->Image() ? SizeText(c->Image()->Picture().size()) : "-")
                               .arg(c->Image() ? SizeText(c->Image()->size()) : "-"));
        return 5;
    }
    image->repaint();
    const QImage grab = image->grab().toImage();
    Report("copy", SizeText(image->Picture().size()));
    Report("shown", SizeText(image->size()));
    Report("grab", SizeText(grab.size()));
    const QImage reference = photo.scaled(grab.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Report("difference", QString::number(MeanDifference(grab, reference), 'f', 2));
    // What a copy at logical pixels would show: the same photo made at half the size, stretched.
    const QImage soft = photo.scaled(grab.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .scaled(grab.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Report("soft", QString::number(MeanDifference(soft, reference), 'f', 2));
    main.hide();
    DestroyMessageDialog();
    return 0;
}

// The main window, the splash and an icon at the scale factor.
GLIM_CHILD_HELPER(HiDpiWindow)
{
    TSandbox box;
    SetUpEditor();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    Report("available", SizeText(available.size()));
    const QString photo = MakeTestPhoto(box.Path("p.jpg"), 640, 480);
    {
        TFMain main;
        Report("minimum", SizeText(main.minimumSize()));
        Report("minimumHint", SizeText(main.minimumSizeHint()));
        main.showMaximized();
        if (!QTest::qWaitForWindowExposed(&main))
            return 3;
        main.OpenPhotoFiles({photo});
        QTest::qWait(0);
        auto* pages = main.findChild<QTabWidget*>();
        if (!pages)
            return 4;
        const auto tabsOnScreen = [&] {
            const QRect tabs(pages->tabBar()->mapToGlobal(QPoint(0, 0)), pages->tabBar()->size());
            return pages->tabBar()->isVisible() && available.contains(tabs) ? "1" : "0";
        };
        Report("window", SizeText(main.frameGeometry().size()));
        Report("tabsVisible", tabsOnScreen());
        // At its smallest the window still fits the screen, its tabs in view.
        main.showNormal();
        main.setGeometry(QRect(available.topLeft(), main.minimumSize()));
        QTest::qWait(0);
        Report("smallest", available.contains(main.frameGeometry()) ? "1" : "0");
        Report("smallestTabsVisible", tabsOnScreen());
        QTest::qWait(0);
        Report("icon", SizeText(main.actPrint->icon().pixmap(QSize(24, 24)).size()));
        main.hide();
    }
    const QString splash = QDir(qEnvironmentVariable("GLIM_SOURCE_DIR")).filePath("data/splash.svg");
    StartupSettings::SetSplashLogo(splash);
    TFSplash window;
    const QPixmap picture = window.pixmap();
    Report("splashLogical", SizeText(window.size()));
    Report("splashPixels", SizeText(picture.size()));
    Report("splashRatio", QString::number(picture.devicePixelRatio()));
    DestroyMessageDialog();
    return 0;
}

class HiDpiTest : public ::testing::Test {
protected:
    // Runs the helper at a scale factor of 2 on a 1920 x 1080 screen; its key=value report.
    QMap<QString, QString> RunAtScale2(const char* helper)
    {
        const QString config = Box.Path("screen.json");
        QFile f(config);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"screens":[{"name":"hidpi","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
        f.close();
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        QProcessEnvironment env = ChildHelper::Environment(helper);
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
        env.insert("QT_SCALE_FACTOR", "2");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        EXPECT_TRUE(child.waitForFinished(180000));
        EXPECT_EQ(child.exitCode(), 0) << helper;
        QMap<QString, QString> report;
        for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split('\n'))
            if (const qsizetype eq = line.indexOf('='); eq > 0)
                report.insert(line.left(eq), line.mid(eq + 1));
        return report;
    }
    static QSize SizeOf(const QString& text)
    {
        const QStringList parts = text.split('x');
        return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
    }
    TSandbox Box;
};

TEST_F(HiDpiTest, ThePhotoIsShownAtDevicePixelsAndAsSharpAsAReferenceResize)
{
    const auto report = RunAtScale2("HiDpiPhoto");
    ASSERT_EQ(report.value("ratio"), "2");
    ASSERT_EQ(report.value("screen"), "960x540");
    const QSize shown = SizeOf(report.value("shown")), copy = SizeOf(report.value("copy"));
    ASSERT_EQ(SizeOf(report.value("grab")), shown * 2);
    // The display copy has (at least) a device pixel for every shown device pixel.
    EXPECT_GE(copy.width(), shown.width() * 2 - 2) << report.value("copy").toStdString();
    EXPECT_GE(copy.height(), shown.height() * 2 - 2) << report.value("copy").toStdString();
    // As sharp as the reference: far closer to it than a copy at logical pixels would be.
    const double difference = report.value("difference").toDouble(), soft = report.value("soft").toDouble();
    EXPECT_GT(soft, 10.0);
    EXPECT_LT(difference, soft / 2) << difference << " vs " << soft;
}

TEST_F(HiDpiTest, TheWindowFitsWithItsTabsAndTheSplashAndIconsAreDrawnAtDevicePixels)
{
    const auto report = RunAtScale2("HiDpiWindow");
    const QSize available = SizeOf(report.value("available"));
    ASSERT_FALSE(available.isEmpty());
    const QSize minimum = SizeOf(report.value("minimum"));
    EXPECT_LE(minimum.width(), available.width());
    EXPECT_LE(minimum.height(), available.height());
    const QSize window = SizeOf(report.value("window"));
    EXPECT_LE(window.width(), available.width()) << report.value("window").toStdString();
    EXPECT_LE(window.height(), available.height()) << report.value("window").toStdString();
    EXPECT_EQ(report.value("tabsVisible"), "1");
    EXPECT_EQ(report.value("smallest"), "1");
    EXPECT_EQ(report.value("smallestTabsVisible"), "1");
    EXPECT_EQ(report.value("icon"), "48x48");
    EXPECT_EQ(report.value("splashLogical"), "480x300");
    EXPECT_EQ(report.value("splashPixels"), "960x600");
    EXPECT_EQ(report.value("splashRatio"), "2");
}

} // namespace
