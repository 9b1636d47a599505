/*
 * Shows a handed-over picture at a size that needs no scaling while painting. The full picture
 * stays in FPicture and an RGB32 copy reduced to the area goes to the image control; a resize
 * makes a new copy from the full picture, so repeated resizes do not add up their losses.
 * FShownPanel remembers the area the current copy was made for, FLastPanel the area last announced
 * by the signal.
 */
#include "canvas/SlideCard.h"

#include "common/SizeFit.h"

// ---------------------------------------------------------------- TSlideCard

TSlideCard::TSlideCard(QWidget* parent)
    : TClientImageCard(parent)
{
    SetHighQuality(true);
    SetBorderSize(0);
    SetFrameVisible(false);
}

void TSlideCard::SetBackground(unsigned color)
{
    SetColor(color);
    BuildInnerControls();
    InnerPanel()->SetColor(color);
    // The card's short texts ("ERROR") in black or white, whichever stands out from the colour.
    QPalette palette = InnerPanel()->palette();
    palette.setColor(QPalette::WindowText, TextColorOn(color));
    InnerPanel()->setPalette(palette);
}

QColor TextColorOn(unsigned color)
{
    const int r = int(color & 0xFF), g = int((color >> 8) & 0xFF), b = int((color >> 16) & 0xFF);
    // The weights add up to 1000, so the limit is a brightness of 128. Pure red (0x0000FF) gives
    // 299 * 255 = 76245, below 128000, so its text is white; pure green gives 149685 and black
    // text.
    return 299 * r + 587 * g + 114 * b < 128 * 1000 ? QColor(Qt::white) : QColor(Qt::black);
}

void TSlideCard::ShowPicture(const QImage& picture, const QString& name)
{
    ShowPicture(picture, QImage(), QSize(), name);
}

void TSlideCard::ShowPicture(const QImage& picture, const QImage& display, QSize panel, const QString& name)
{
    if (picture.isNull()) {
        ShowError(name, false);
        return;
    }
    FFilename = name;
    SetBroken(false);
    BuildInnerControls();
    InnerPanel()->SetText(QString());
    FPicture = picture;
    // A copy prepared in advance can be out of date if the area changed meanwhile, so both the
    // area and the exact size must agree; otherwise the copy is made again here.
    if (!display.isNull() && panel == InnerPanel()->size() && display.size() == SlideDisplaySize(picture.size(), panel))
        Show(display, panel);
    else
        MakeDisplayCopy();
}

QSize TSlideCard::PanelSize()
{
    BuildInnerControls();
    return InnerPanel()->size();
}

void TSlideCard::ShowError(const QString& name, bool tooLarge)
{
    FPicture = QImage();
    FFilename = name;
    BuildInnerControls();
    ShowLoadError(tooLarge);
}

void TSlideCard::ClearPicture()
{
    FPicture = QImage();
    FFilename.clear();
    BuildInnerControls();
    InnerPanel()->SetText(QString());
    InnerPanel()->SetHint(QString(), false);
    if (TCardImage* image = Image())
        image->hide();
    // Nothing to load until the next picture is handed over.
    SetBroken(true);
    FShownPanel = QSize();
}

QSize SlideDisplaySize(QSize picture, QSize panel)
{
    if (picture.isEmpty())
        return QSize(1, 1);
    // Only a picture smaller than the area in both directions keeps its size. One of 800 x 600 in
    // an area of 800 x 600 is fitted into 799 x 599, because FitImage centres only copies that
    // stay below the area each way and passes others to the base class.
    if (panel.isEmpty() || (picture.width() < panel.width() && picture.height() < panel.height()))
        return picture;
    const QSize fitted = FitInBox(picture, qMax(1, panel.width() - 1), qMax(1, panel.height() - 1));
    return fitted.expandedTo(QSize(1, 1));
}

void TSlideCard::MakeDisplayCopy()
{
    if (FPicture.isNull() || !InnerPanel())
        return;
    const QSize panel = InnerPanel()->size();
    const QSize size = SlideDisplaySize(FPicture.size(), panel);
    Show(size == FPicture.size() ? FPicture : TDisplayCopy::Make(FPicture, size), panel);
}

void TSlideCard::Show(const QImage& display, QSize panel)
{
    ReplaceImage(display.size());
    // In the format a paint draws, so the paint only copies it to the screen.
    Image()->SetPicture(display.format() == QImage::Format_RGB32 ? display : display.convertToFormat(QImage::Format_RGB32));
    FShownPanel = panel;
    FitImage();
}

void TSlideCard::FitImage()
{
    TCardImage* image = Image();
    if (Broken() || !image || !InnerPanel() || image->Picture().isNull()) {
        TClientImageCard::FitImage();
        return;
    }
    const QSize panel = InnerPanel()->size();
    const QSize picture = image->Picture().size();
    // A copy made for another area (the area is changing) is fitted as any card fits it.
    if (picture.width() >= panel.width() || picture.height() >= panel.height()) {
        TClientImageCard::FitImage();
        return;
    }
    // Each half is rounded down separately: a 500 wide copy in an 801 wide area starts at 400 -
    // 250 = 150 and leaves 151 on the right.
    image->setGeometry(
        panel.width() / 2 - picture.width() / 2, panel.height() / 2 - picture.height() / 2, picture.width(), picture.height());
    UpdateFrame();
}

void TSlideCard::resizeEvent(QResizeEvent* event)
{
    TClientImageCard::resizeEvent(event);
    if (!InnerPanel())
        return;
    const QSize panel = InnerPanel()->size();
    if (HasPicture() && panel != FShownPanel)
        MakeDisplayCopy();
    // Comes after the copy is remade, so a receiver finds the card already fitted to the new area.
    // FLastPanel is stored before the signal, so a resize caused by a receiver that leaves the
    // area as it is does not announce it twice.
    if (panel != FLastPanel) {
        FLastPanel = panel;
        emit PanelResized(panel);
    }
}
