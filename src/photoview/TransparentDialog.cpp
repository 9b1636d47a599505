/*
 * Lets the user click a colour in the preview and shows the picture with that colour made
 * see-through. A press goes to PickAt, which turns the preview position into a picture pixel and
 * calls the base class's Render, which comes back to Effect with the new point; a move only
 * recolours the second swatch. The picture and pick point are set before Execute, which releases
 * the picture on closing; the point, the tolerance and the check box state can still be read
 * afterwards.
 */
#include "photoview/TransparentDialog.h"

#include "imaging/BitmapHelpers.h"
#include "common/ResourceText.h"
#include "objects/PictureRules.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>

#include <algorithm>
#include <cmath>

TTransparentDialog::TTransparentDialog(QWidget* parent)
    : TToleranceDialog(parent, Res::Text("TransparencyOptions"), Res::Text("Transparent"), "cbTransparent",
          QStringLiteral("12"), 25)
{
    cbTransparent = EffectBox();
    // The hint lies over the top of the preview; the mouse reaches the preview through it.
    lblHint = new QLabel(Res::Text("ClickColorHint"), pnPreview);
    QFont bold = lblHint->font();
    bold.setBold(true);
    lblHint->setFont(bold);
    lblHint->setAlignment(Qt::AlignCenter);
    lblHint->setAutoFillBackground(true);
    lblHint->setAttribute(Qt::WA_TransparentForMouseEvents, true);

    auto swatch = [this](const char* name) {
        auto* frame = new QFrame(this);
        frame->setObjectName(name);
        frame->setFrameShape(QFrame::Box);
        frame->setFixedSize(24, 24);
        frame->setAutoFillBackground(true);
        return frame;
    };
    shTransparentColor = swatch("shTransparentColor");
    shSelectedColor = swatch("shSelectedColor");
    // The extras land in the bar in the order of these calls, each gap and label ahead of its
    // swatch.
    AddBarSpace(8);
    AddToBar(new QLabel(Res::Text("TransparentColor"), this));
    AddToBar(shTransparentColor);
    AddBarSpace(8);
    AddToBar(new QLabel(Res::Text("SelectedColor"), this));
    AddToBar(shSelectedColor);
    AddBarSpace(8);

    TPreviewImage* preview = pnPreview->Preview();
    connect(preview, &TPreviewImage::Pressed, this, [this](QPoint p) { PickAt(p); });
    connect(preview, &TPreviewImage::Moved, this, [this](QPoint p) { HoverAt(p); });
    // The hint gives up its text and background while the pointer is over the preview, so that it
    // does not cover the top of the picture; leaving brings both back.
    connect(preview, &TPreviewImage::Entered, this, [this] {
        lblHint->setText(QString());
        lblHint->setAutoFillBackground(false);
    });
    connect(preview, &TPreviewImage::Left, this, [this] {
        lblHint->setText(Res::Text("ClickColorHint"));
        lblHint->setAutoFillBackground(true);
    });
}

void TTransparentDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceHint();
}

void TTransparentDialog::PlaceHint()
{
    lblHint->setGeometry(0, 0, pnPreview->width(), lblHint->sizeHint().height() + 4);
    // The hint and the preview are siblings inside pnPreview, so stacking order decides which one
    // is visible.
    lblHint->raise();
}

void TTransparentDialog::SetPicture(const QImage& picture)
{
    // Picture objects are stored at most at 1,920,000 pixels: the dialog works on the picture
    // itself, so the chosen point is a pixel of the picture.
    SetShownPicture(picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB888));
    PlaceHint();
}

bool TTransparentDialog::Transparent() const { return cbTransparent->isChecked(); }

QColor TTransparentDialog::PixelColor(QPoint p) const
{
    // A point outside the picture gives an invalid colour, which PaintSwatch shows as the button
    // colour.
    if (Picture().isNull() || !Picture().rect().contains(p))
        return QColor();
    return Picture().pixelColor(p);
}

void TTransparentDialog::PaintSwatch(QFrame* swatch, const QColor& color)
{
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, color.isValid() ? color : palette.color(QPalette::Button));
    swatch->setPalette(palette);
}

QPoint TTransparentDialog::PicturePoint(QPoint previewPos) const
{
    const QSize preview = pnPreview->Preview()->size();
    const QImage& picture = Picture();
    if (picture.isNull() || preview.isEmpty())
        return QPoint();
    // Rounded as the mouse maps onto the picture; the last column and row stay on it.
    const int x = int(std::nearbyint(double(picture.width()) * previewPos.x() / preview.width()));
    const int y = int(std::nearbyint(double(picture.height()) * previewPos.y() / preview.height()));
    // Rounding can reach one past the end: with a picture 100 wide and a preview 200 wide,
    // position 199 gives 99.5, rounded to 100 and clamped to 99.
    return QPoint(std::clamp(x, 0, picture.width() - 1), std::clamp(y, 0, picture.height() - 1));
}

void TTransparentDialog::PickAt(QPoint previewPos)
{
    if (Picture().isNull())
        return;
    {
        // A click also turns the effect on. Unblocked, the toggled signal would render once with
        // the old point before the render below.
        const QSignalBlocker block(cbTransparent);
        cbTransparent->setChecked(true);
    }
    // Must be set before Render, because Effect reads FPick.
    FPick = PicturePoint(previewPos);
    Render();
    // Read from the picture, not from the preview, so a pixel that is already see-through still
    // gives its own colour.
    FTransparentColor = PixelColor(FPick);
    PaintSwatch(shTransparentColor, FTransparentColor);
}

void TTransparentDialog::HoverAt(QPoint previewPos)
{
    FSelectedColor = PixelColor(PicturePoint(previewPos));
    PaintSwatch(shSelectedColor, FSelectedColor);
}

QImage TTransparentDialog::Effect(const QImage& picture) const
{
    QImage keyed;
    // The effect depends on the point and the tolerance; FTransparentColor serves only the swatch
    // and its getter.
    MakeColorTransparent(picture, TPixelPick{FPick.x(), FPick.y(), Tolerance()}, keyed);
    return DrawnPicture(keyed, true);
}

bool TTransparentDialog::Execute()
{
    // SetPickPoint stores just the point, so the swatch catches up here, while the picture is
    // still held.
    FTransparentColor = PixelColor(FPick);
    PaintSwatch(shTransparentColor, FTransparentColor);
    return RunModal();
}
