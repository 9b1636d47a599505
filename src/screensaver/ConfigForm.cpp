/*
 * Builds two borderless windows: a fixed-size one with a picture and an OK button, and a plain one
 * filled by the logo. The first is laid out once, in its constructor, and the order matters there:
 * the picture's label settles the window's size, and that size places the button. Its photo list
 * is also read just once, at construction.
 */
#include "screensaver/ConfigForm.h"

#include "widgets/ButtonPanel.h"
#include "common/ResourceText.h"
#include "widgets/ProgramWindow.h"
#include "screensaver/Logo.h"
#include "slideshow/Handshake.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>

TCfgFrm::TCfgFrm(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TCfgFrm"));
    setWindowTitle(Res::Text(QStringLiteral("ConfigCaption")));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    const QImage picture = ProgramPicture();
    imgProgram = new QLabel(this);
    imgProgram->setObjectName(QStringLiteral("imgProgram"));
    imgProgram->setScaledContents(true);
    imgProgram->setPixmap(QPixmap::fromImage(picture));
    imgProgram->setGeometry(5, 5, picture.width(), picture.height());
    FitImageToPicture(imgProgram, picture.size());
    // Taken from the label after the fit, not from the picture, with 5 pixels of border on each
    // side.
    setFixedSize(imgProgram->width() + 10, imgProgram->height() + 10);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    btnOK = new TButtonPanel(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->SetCaption(Res::Text(QStringLiteral("OK")));
    // In a window of 370 x 280 the button lies at 147, 240, over the picture's lower edge.
    btnOK->setGeometry((width() - 75) / 2, height() - 5 - 25 - 10, 75, 25);
    connect(btnOK, &TButtonPanel::OnClick, this, [this](TButtonPanel*) { close(); });
    FPhotos = Handshake::PhotoList();
}

void TCfgFrm::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    close();
}

namespace Saver {

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TForm1"));
    // This holds only while paintEvent covers the whole of rect(); gaps would show stale pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TForm1::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), LogoPicture());
}

} // namespace Saver
