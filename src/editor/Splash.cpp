/*
 * Shows the installation's logo picture in the middle of the primary screen for a set time. The
 * constructor loads and places the picture and marks it showable only when that succeeded;
 * ShowSplash relies on the mark and closes at once without it.
 */
#include "editor/Splash.h"
#include "imaging/Codecs.h"
#include "common/StartupSettings.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>

TFSplash::TFSplash(QWidget* parent)
    : QLabel(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("FSplash");
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setScaledContents(true);
    // Closing only hides the splash; the object lives on until it is deleted.
    setAttribute(Qt::WA_DeleteOnClose, false);
    const QString logo = StartupSettings::SplashLogo();
    if (logo.isEmpty() || !QFileInfo(logo).isFile())
        return;
    QImage picture;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? std::max<qreal>(1.0, screen->devicePixelRatio()) : 1.0;
    const TDecodeResult decoded = DecodeImageFile(logo);
    if (decoded.Ok()) {
        picture = decoded.Image;
    } else {
        QImageReader reader(logo); // other picture formats (PNG, SVG) of the installation
        reader.setAllocationLimit(64);
        // A drawing (SVG) is drawn at the screen's device pixels, so it is sharp on HiDPI.
        const QSize size = reader.size();
        // A 300 x 200 drawing at ratio 2 is read as 600 x 400 pixels and marked with that ratio,
        // so the label still measures 300 x 200.
        if (ratio > 1.0 && size.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
            reader.setScaledSize((QSizeF(size) * ratio).toSize());
            picture = reader.read();
            if (!picture.isNull())
                picture.setDevicePixelRatio(ratio);
        } else {
            picture = reader.read();
        }
    }
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return;
    setPixmap(QPixmap::fromImage(picture));
    resize(picture.deviceIndependentSize().toSize());
    if (screen) {
        const QRect area = screen->geometry();
        move(area.x() + area.width() / 2 - width() / 2, area.y() + area.height() / 2 - height() / 2);
    }
    FShowable = true;
}

void TFSplash::ShowSplash()
{
    if (!FShowable) {
        close();
        return;
    }
    show();
    // Paints at once, without waiting for the event loop.
    repaint();
    const int time = StartupSettings::SplashDisplayTime();
    FTimer.setInterval(time);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        FTimer.stop();
        close();
    });
    // With a time of 0 or less no timer runs, and the splash stays until something else closes it.
    if (time > 0)
        FTimer.start();
}
