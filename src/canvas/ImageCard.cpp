// The image card: loading, fitting, frame, highlight, caption strip and album icon.
#include "canvas/ImageCard.h"
#include "imaging/PlainPixels.h"

#include "imaging/BitmapHelpers.h"
#include "canvas/CanvasTexts.h"
#include "canvas/CardObject.h"
#include "imaging/Codecs.h"
#include "imaging/PictureLoader.h"
#include "common/Paths.h"
#include "common/SizeFit.h"
#include "platform/BusyCursor.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

// The cover photo on a selected album card.
constexpr QSize AlbumIconSize(50, 70);

namespace {

// Pictures shrink in these steps; 80-bit arithmetic keeps the results of the original
// extended-precision computation.
int TruncScaled(long long value, long double factor)
{
    // The conversion cuts toward zero: 150 * 0.99 = 148.5 gives 148, and 1 gives 0, so repeated
    // shrinking does come to an end.
    return int(static_cast<long double>(value) * factor);
}

template <typename F, typename... A>
void Call(const F& handler, A... args)
{
    // A copy, so a handler that replaces itself keeps running safely.
    if (handler) {
        const F copy = handler;
        copy(args...);
    }
}

} // namespace


// ---------------------------------------------------------------- TCardControl

TCardControl::TCardControl(QWidget* parent) : QWidget(parent) {}

void TCardControl::mousePressEvent(QMouseEvent* event)
{
    // Accepting keeps the press from going on to the parent widget, where the card would handle it
    // a second time.
    event->accept();
    if (event->button() == Qt::LeftButton)
        FClickPending = true;
    Call(OnMouseDown, event->button(), event->modifiers(), event->position().toPoint());
}

void TCardControl::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    Call(OnMouseMove, event->modifiers(), event->position().toPoint());
}

void TCardControl::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint pos = event->position().toPoint();
    // OnClick may delete this control, so the pointer is checked before anything of it is used
    // again.
    QPointer<TCardControl> self(this);
    if (event->button() == Qt::LeftButton && FClickPending) {
        FClickPending = false;
        // A press that is released outside the control makes no click, but OnMouseUp is still
        // reported.
        if (rect().contains(pos))
            Call(OnClick);
        if (!self)
            return;
    }
    Call(OnMouseUp, event->button(), event->modifiers(), pos);
}

void TCardControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // The second press of a double-click makes no click of its own.
    FClickPending = false;
    QPointer<TCardControl> self(this);
    Call(OnDblClick);
    // The double-click takes the place of the second press, so it is passed on as a mouse down
    // too, unless its handler deleted the control.
    if (self)
        Call(OnMouseDown, event->button(), event->modifiers(), event->position().toPoint());
}

// ---------------------------------------------------------------- TInnerPanel

TInnerPanel::TInnerPanel(QWidget* parent) : TCardControl(parent) {}

void TInnerPanel::SetText(const QString& text)
{
    FText = text;
    update();
}

void TInnerPanel::SetColor(unsigned color)
{
    FColor = color;
    update();
}

void TInnerPanel::SetHint(const QString& hint, bool show)
{
    // The text is kept even when it is not shown as a tooltip, so Hint still returns it.
    FHint = hint;
    setToolTip(show ? hint : QString());
}

void TInnerPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ColorFromTColor(FColor));
    if (!FText.isEmpty())
        p.drawText(rect(), Qt::AlignCenter, FText);
}

// ---------------------------------------------------------------- TPaintControl

TPaintControl::TPaintControl(QWidget* parent) : TCardControl(parent) {}

void TPaintControl::paintEvent(QPaintEvent*)
{
    if (OnPaint) {
        QPainter p(this);
        OnPaint(p);
    }
}

// ---------------------------------------------------------------- TCardImage

TCardImage::TCardImage(QWidget* parent) : TCardControl(parent) {}

void TCardImage::SetPicture(const QImage& picture, bool isJpeg)
{
    FPicture = picture;
    FIsJpeg = isJpeg;
    // Has to follow the two assignments: the mask is made from the new picture, and the stretched
    // copy of the old one is dropped.
    UpdateMasked();
    update();
}

void TCardImage::SetTransparent(bool on)
{
    if (FTransparent == on)
        return;
    FTransparent = on;
    UpdateMasked();
    update();
}

// Makes the see-through version of the picture: pixels with the colour of the bottom left pixel
// become transparent. A JPEG, an empty picture or a control with transparency off has no such
// version, and painting then uses the picture itself.
void TCardImage::UpdateMasked()
{
    // Cleared before the early return as well, because paintEvent compares sizes only and would go
    // on showing the old picture if the new one has the same size.
    FScaled = QImage();
    if (!FTransparent || FIsJpeg || FPicture.isNull()) {
        FMasked = QImage();
        return;
    }
    FMasked = FPicture.convertToFormat(QImage::Format_ARGB32);
    // Alpha is forced to opaque here and in the comparison, so colour alone decides: 0x80FF0000
    // and 0xFFFF0000 both count as 0xFFFF0000. The match is exact, and a slightly different shade
    // stays visible.
    const QRgb key = FMasked.pixel(0, FMasked.height() - 1) | 0xFF000000u;
    for (int y = 0; y < FMasked.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(FMasked.scanLine(y));
        for (int x = 0; x < FMasked.width(); ++x)
            if ((row[x] | 0xFF000000u) == key)
                row[x] = 0;
    }
}

void TCardImage::paintEvent(QPaintEvent*)
{
    if (FPicture.isNull() || width() <= 0 || height() <= 0)
        return;
    // The stretched picture is kept, so repaints of an unchanged card cost a blit. It is made
    // at the screen's device pixels, so a HiDPI screen shows the display copy's own pixels.
    const qreal ratio = devicePixelRatioF();
    // A 60 x 40 control at a ratio of 1.5 gets a copy of 90 x 60 pixels.
    const QSize device = (QSizeF(size()) * ratio).toSize();
    if (FScaled.size() != device) {
        const QImage& source = FMasked.isNull() ? FPicture : FMasked;
        // A source that already has the wanted size is not resampled. Both branches end in a
        // format Qt draws quickly, with premultiplied alpha only when there is a mask.
        FScaled = source.size() == device
            ? source.convertToFormat(FMasked.isNull() ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied)
            : source.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(FMasked.isNull() ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    }
    FScaled.setDevicePixelRatio(ratio);
    QPainter p(this);
    // The target is in widget units, the source rectangle in the copy's own pixels.
    p.drawImage(QRectF(0, 0, width(), height()), FScaled, QRectF(0, 0, FScaled.width(), FScaled.height()));
}

// ---------------------------------------------------------------- TCardFrame

TCardFrame::TCardFrame(QWidget* parent) : QWidget(parent)
{
    // Mouse events pass through the frame to the controls below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TCardFrame::SetPenColor(const QColor& color)
{
    // UpdateFrame sets the colour during paints, and an update without a change would make each
    // paint ask for the next.
    if (FPenColor == color)
        return;
    FPenColor = color;
    update();
}

void TCardFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(FPenColor, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // A one pixel pen draws one pixel beyond the given width and height: at a width of 50 the
    // right edge falls on column 49, the last one.
    p.drawRect(0, 0, width() - 1, height() - 1);
}

// ---------------------------------------------------------------- TClientImageCard

TClientImageCard::TClientImageCard(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

// Deleting the panel here takes its child controls along while the card's members still exist.
// Left to the QWidget destructor, they would go after those members.
TClientImageCard::~TClientImageCard()
{
    // The objects on the photo go first, while the card can still hear them leave.
    delete FInnerPanel.data();
}

// Before the image control exists just the name and its JPEG flag are kept; the first paint then
// gets to LoadImage through PaintCard.
void TClientImageCard::SetFilename(const QString& name)
{
    // Taken as it is: a double quote is a character of a file name like any other.
    FFilename = name;
    FIsJpeg = name.toUpper().contains(QStringLiteral(".JPG"));
    if (FImage)
        LoadImage();
}

void TClientImageCard::SetHint(const QString& hint)
{
    if (hint == FHint)
        return;
    // FHint stays empty when no hint is wanted, so the upper-case file name can be put in afresh
    // each time the panel's hint is set.
    FHint = hint;
    // A broken card's panel tells why it is broken instead.
    if (FInnerPanel && !FBroken)
        FInnerPanel->SetHint(FHint.isEmpty() ? FileNameOfPath(FFilename).toUpper() : FHint, FShowHint);
}

void TClientImageCard::SetBorderSize(int size)
{
    FBorderSize = size;
    if (FInnerPanel) {
        // The panel is moved first, as FitImage measures it to place the photo.
        PlaceInnerPanel();
        FitImage();
    }
    update();
}

void TClientImageCard::SetTransparant(bool on)
{
    // Remembered as well, because BuildInnerControls and ReplaceImage hand it to the image
    // controls they make later.
    FTransparant = on;
    if (FImage)
        FImage->SetTransparent(on);
}

void TClientImageCard::SetHighQuality(bool on)
{
    FHighQuality = on;
}

void TClientImageCard::SetBroken(bool on)
{
    // From here on CanLoad refuses, and FitImage and PaintCard leave the card's contents alone.
    FBroken = on;
    update();
}

void TClientImageCard::SetSelected(bool on)
{
    FSelected = on;
    // Without the paint layer the colour is left alone; BuildInnerControls calls SetSelected again
    // for a card that was selected before its controls were built.
    if (FPaintLayer) {
        if (on)
            SetColor(SelectedColor);
        else
            SetParentColor();
    }
    // Also before the first paint: a deselected card must not keep a stale number.
    if (!on)
        SelectionNumber = 0;
    // Called last, so the derived card sees the new selection state and colour.
    SelectedChanged();
}

void TClientImageCard::SetCaption(const QString& text)
{
    FCaptionText = text;
}

void TClientImageCard::SetImageText(const QString& text)
{
    // The text lives in the inner panel alone, so this takes effect once BuildInnerControls has
    // run; until then ImageText is empty.
    if (FInnerPanel)
        FInnerPanel->SetText(text);
}

QString TClientImageCard::ImageText() const
{
    return FInnerPanel ? FInnerPanel->Text() : QString();
}

QString TClientImageCard::PanelHint() const
{
    return FInnerPanel ? FInnerPanel->Hint() : QString();
}

void TClientImageCard::SetDoubleBuffer(bool on)
{
    if (FInnerPanel)
        FInnerPanel->DoubleBuffered = on;
}

void TClientImageCard::DoSendToBack()
{
    // The photo is lowered first and the frame after it, so the frame ends up at the very bottom.
    // It stays in sight because it is one pixel larger than the photo on each side.
    if (FImage)
        FImage->lower();
    if (FFrame)
        FFrame->lower();
}

void TClientImageCard::setVisible(bool visible)
{
    // Fitted before the card appears, so the photo is not first seen at an old size.
    if (visible)
        FitImage();
    QFrame::setVisible(visible);
}

unsigned TClientImageCard::Color() const
{
    // A card without a colour of its own follows its parent's background, or its own palette when
    // it has no parent.
    if (FColor)
        return *FColor;
    const QWidget* source = parentWidget() ? parentWidget() : this;
    return TColorFromColor(source->palette().color(source->backgroundRole()));
}

void TClientImageCard::SetColor(unsigned color)
{
    FColor = color;
    update();
}

void TClientImageCard::SetParentColor()
{
    FColor.reset();
    update();
}

// ---------------------------------------------------------------- building

void TClientImageCard::PlaceInnerPanel()
{
    if (!FInnerPanel)
        return;
    // A border wider than half the card would give a negative size: 6 - 2 * 5 = -4 becomes 0. A
    // 100 pixel card with a border of 5 gets a panel of 90.
    FInnerPanel->setGeometry(FBorderSize, FBorderSize, std::max(0, width() - 2 * FBorderSize),
                             std::max(0, height() - 2 * FBorderSize));
    if (FPaintLayer)
        FPaintLayer->setGeometry(FInnerPanel->rect());
}

// Creates whichever of the panel, the paint layer and the image control is missing, so it can be
// called repeatedly. The panel is made hidden and shown at the end, when its contents are in
// place.
void TClientImageCard::BuildInnerControls()
{
    bool built = false;
    if (!FInnerPanel) {
        auto* panel = new TInnerPanel(this);
        panel->hide();
        panel->SetColor(Color());
        panel->DoubleBuffered = !FHighQuality;
        FInnerPanel = panel;
        PlaceInnerPanel();
        built = true;
    }
    if (!FPaintLayer) {
        auto* layer = new TPaintControl(FInnerPanel);
        layer->hide();
        layer->OnDblClick = [this] { emit OnDblClick(); };
        FPaintLayer = layer;
        PlaceInnerPanel();
    }
    if (!FImage) {
        auto* image = new TCardImage(FInnerPanel);
        // A starting size that lasts until FitImage or ReplaceImage gives the control its real
        // place.
        image->setGeometry(0, 0, 1600, 1200);
        image->SetTransparent(FTransparant);
        WireImage(image);
        image->lower();
        image->show();
        FImage = image;
    }
    if (built) {
        // Now that the paint layer exists, a selection made earlier can get its colour.
        if (FSelected)
            SetSelected(true);
        FInnerPanel->show();
    }
}

// Forwards the control's handlers to the card's signals. The positions passed on are relative to
// the image control, not to the card.
void TClientImageCard::WireImage(TCardImage* image)
{
    image->OnClick = [this] { emit OnClick(); };
    image->OnDblClick = [this] { emit OnDblClick(); };
    image->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) { CardMouseDown(b, m, p); };
    image->OnMouseMove = [this](Qt::KeyboardModifiers m, QPoint p) { CardMouseMove(m, p); };
    image->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) { CardMouseUp(b, m, p); };
}

// Puts a fresh image control of the given size, in widget units, in the middle of the panel and
// retires the old one. Its picture is still empty; the caller sets it afterwards.
void TClientImageCard::ReplaceImage(QSize size)
{
    if (!FInnerPanel)
        BuildInnerControls();
    auto* image = new TCardImage(FInnerPanel);
    if (TCardImage* old = FImage) {
        // The handlers move over as they are, so the routing a derived card has set up survives
        // the change of control.
        image->OnClick = old->OnClick;
        image->OnDblClick = old->OnDblClick;
        image->OnMouseDown = old->OnMouseDown;
        image->OnMouseMove = old->OnMouseMove;
        image->OnMouseUp = old->OnMouseUp;
        // The old one may be inside its own event handler right now.
        old->hide();
        // Takes the control out of the panel's children at once, while the deletion itself waits
        // for the event loop.
        old->setParent(nullptr);
        old->deleteLater();
    } else {
        WireImage(image);
    }
    image->SetTransparent(FTransparant);
    const QSize panel = FInnerPanel->size();
    // Centred by whole halves: 60 wide in a panel of 90 starts at 45 - 30 = 15.
    image->setGeometry(panel.width() / 2 - size.width() / 2, panel.height() / 2 - size.height() / 2,
                       size.width(), size.height());
    // Objects on the photo stay in front of it.
    image->lower();
    if (FFrame)
        FFrame->lower();
    image->show();
    FImage = image;
}

QImage TClientImageCard::DisplayPicture() const
{
    return FImage ? FImage->Picture() : QImage();
}

void TClientImageCard::SetDisplayPicture(const QImage& picture)
{
    if (!FImage)
        ReplaceImage(picture.deviceIndependentSize().toSize());
    // The copy is kept as 24-bit RGB, without alpha; a picture already in that format is not
    // converted.
    FImage->SetPicture(picture.format() == QImage::Format_RGB888 ? picture
                                                                 : picture.convertToFormat(QImage::Format_RGB888));
}

// ---------------------------------------------------------------- loading

bool TClientImageCard::CanLoad() const
{
    // isVisible also needs the parents to be shown, so a card in a hidden window puts its loading
    // off until it is painted.
    return isVisible() && isEnabled() && !FBroken && !FLoading;
}

// Builds the controls and sets the hint. The pixels arrive separately, through ShowPhoto or
// SetDisplayPicture.
void TClientImageCard::LoadImage()
{
    if (!CanLoad())
        return;
    BuildInnerControls();
    if (FFilename.isEmpty())
        return;
    FInnerPanel->SetHint(FHint.isEmpty() ? FileNameOfPath(FFilename).toUpper() : FHint, FShowHint);
}

void TClientImageCard::ShowPhoto(const QImage& photo, const QImage& made)
{
    BuildInnerControls();
    // The size of the photo itself, not of the smaller copy that is put on the screen.
    FPictureSize = photo.size();
    // At the screen's device pixels: a HiDPI screen shows the photo as sharp as its pixels allow.
    const qreal ratio = TDisplayCopy::DisplayRatio();
    const QSize display = TDisplayCopy::SizeFor(photo.size(), TDisplayCopy::ScreenSize(), ratio);
    QImage copy = TDisplayCopy::Make(photo, display, made);
    copy.setDevicePixelRatio(TDisplayCopy::CopyRatio(photo.size(), TDisplayCopy::ScreenSize(), ratio));
    // Compared in pixels, but the control is made in widget units: a copy 1200 pixels wide at a
    // ratio of 2 needs a control 600 wide. A copy of unchanged size keeps its control.
    if (!FImage || FImage->Picture().size() != display)
        ReplaceImage(copy.deviceIndependentSize().toSize());
    SetDisplayPicture(copy);
    // Runs after the picture is set, because FitImage gives up while the control's picture has no
    // height.
    FitImage();
    FImage->update();
    if (!FFilename.isEmpty())
        FInnerPanel->SetHint(FHint.isEmpty() ? FileNameOfPath(FFilename).toUpper() : FHint, FShowHint);
}

// Turns the card into a panel with an error text in place of the photo. The inner panel has to
// exist already, since it takes the text, the hint and the mouse handlers.
void TClientImageCard::ShowLoadError(bool tooLarge)
{
    FBroken = true;
    if (FPaintLayer)
        FPaintLayer->hide();
    if (TCardImage* image = FImage) {
        // The panel takes over the photo's mouse handlers, so presses and moves on a broken card
        // are still reported.
        FInnerPanel->OnMouseDown = image->OnMouseDown;
        FInnerPanel->OnMouseMove = image->OnMouseMove;
        FInnerPanel->OnMouseUp = image->OnMouseUp;
        // Cleared before the control is retired, so the card's methods no longer reach it while
        // its deletion is pending.
        FImage = nullptr;
        image->hide();
        image->setParent(nullptr);
        image->deleteLater();
    }
    FInnerPanel->OnClick = [this] { emit OnClick(); };
    if (tooLarge) {
        FInnerPanel->SetText(CanvasText::TooLarge());
        // The reason is shown even when the card's own hints are switched off.
        FInnerPanel->SetHint(CanvasText::TooLargeHint(FileNameOfPath(FFilename).toUpper()), true);
    } else {
        FInnerPanel->SetText(CanvasText::LoadError());
        FInnerPanel->SetHint(CanvasText::CannotOpenHint(FFilename.toUpper()), true);
    }
}

// ---------------------------------------------------------------- fitting and frame

void TClientImageCard::FitImage()
{
    // A picture height of 0 would lead to a division by zero below.
    if (FBroken || !FImage || !FInnerPanel || FImage->PictureSize().height() == 0)
        return;
    const long long pw = FImage->PictureSize().width(), ph = FImage->PictureSize().height();
    const long long panelW = FInnerPanel->width(), panelH = FInnerPanel->height();
    if (panelW <= 0 || panelH <= 0)
        return;
    long long bw = panelW, bh = panelH;
    // A high-quality card never enlarges a photo smaller than its area.
    if (FHighQuality && (pw < bw || ph < bh)) {
        // The start is then the photo's own size, at 100 percent. A 50 x 200 photo in a 100 x 100
        // panel starts at 50 x 200, and the loop below brings its height under 100.
        bw = pw;
        bh = ph;
    }
    // The longer side sets the scale. A 400 x 300 photo in a 90 x 90 panel gives 90 / 400 * 100 =
    // 22.5 percent, which makes 90 x 67 after truncation.
    const long double percent = ph < pw ? static_cast<long double>(bw) / pw * 100 : static_cast<long double>(bh) / ph * 100;
    long long w = static_cast<long long>(static_cast<long double>(pw) / 100 * percent);
    long long h = static_cast<long long>(static_cast<long double>(ph) / 100 * percent);
    // Always at least one pixel smaller than the panel.
    while ((h >= panelH || w >= panelW) && (w > 0 || h > 0)) {
        // Both sides shrink together, about keeping the proportions: 90 x 67 becomes 89 x 66,
        // which fits a panel of 90, and is placed at x = 45 - 44 = 1, y = 45 - 33 = 12. A panel
        // much flatter than the photo takes several rounds.
        w = TruncScaled(w, 0.99L);
        h = TruncScaled(h, 0.99L);
    }
    FImage->setGeometry(int(panelW / 2 - w / 2), int(panelH / 2 - h / 2), int(w), int(h));
    UpdateFrame();
}

void TClientImageCard::UpdateFrame()
{
    // Cards without high quality get no frame from here.
    if (!FHighQuality || !FInnerPanel)
        return;
    if (!FFrame)
        FFrame = new TCardFrame(FInnerPanel);
    FFrame->SetPenColor(FFrameColor == 1 ? QColor(Qt::red) : QColor(Qt::black));
    // One pixel outside the photo on each side, so the dotted line surrounds it without covering
    // it.
    if (FImage)
        FFrame->setGeometry(FImage->geometry().adjusted(-1, -1, 1, 1));
    // Restacking repaints the panel; UpdateFrame runs from every paint, so only when needed.
    if (FInnerPanel->children().value(0) != FFrame)
        FFrame->lower();
    // Asks for visibility relative to the panel, so a panel that is itself hidden does not look
    // like a difference.
    if (FFrame->isVisibleTo(FInnerPanel) != FFrameVisible)
        FFrame->setVisible(FFrameVisible);
}

void TClientImageCard::SetFrameColor(int color)
{
    if (color == FFrameColor)
        return;
    if (!FFrame && FInnerPanel)
        FFrame = new TCardFrame(FInnerPanel);
    // Set before UpdateFrame, which reads it: 1 gives red, other values black.
    FFrameColor = color;
    UpdateFrame();
}

void TClientImageCard::SetFrameVisible(bool on)
{
    FFrameVisible = on;
    if (FFrame)
        FFrame->setVisible(on);
}

// ---------------------------------------------------------------- queries

int TClientImageCard::ImageLeft() const { return FImage ? FImage->x() : 0; }
// Relative to the inner panel, so in the card's own coordinates the border size has to be added.
// Without an image control the answer is 0.
int TClientImageCard::ImageTop() const { return FImage ? FImage->y() : 0; }
int TClientImageCard::ImageWidth() const { return FImage ? FImage->width() : 0; }
int TClientImageCard::ImageHeight() const { return FImage ? FImage->height() : 0; }

QString TClientImageCard::ImageName() const
{
    // Drops just the last extension: "trip.day1.jpg" gives "trip.day1".
    return QFileInfo(FFilename).completeBaseName();
}

// ---------------------------------------------------------------- objects

void TClientImageCard::AddCardObject(TCardObject* object)
{
    // Null and objects already listed are ignored. The list holds bare pointers, so an object must
    // be removed with RemoveCardObject before it dies.
    if (object && !FCardObjects.contains(object))
        FCardObjects.append(object);
}

void TClientImageCard::RemoveCardObject(TCardObject* object)
{
    FCardObjects.removeAll(object);
}

// ---------------------------------------------------------------- painting and mouse

bool TClientImageCard::PaintCard()
{
    // False tells the caller that the card is broken and shows its error panel instead of a photo.
    if (FBroken)
        return false;
    if (!FImage)
        LoadImage(); // builds the inner controls first; a failure leaves the card Broken
    // Asked again because LoadImage may just have marked the card broken.
    if (FBroken)
        return false;
    // Fitting on each paint is what adapts the photo to a new card size, as resizeEvent moves the
    // panel alone. At an unchanged size the geometry stays the same and causes no further paint.
    FitImage();
    if (!FFrame && FFrameVisible)
        UpdateFrame();
    return true;
}

void TClientImageCard::paintEvent(QPaintEvent*)
{
    {
        // The inner block ends this painter before PaintCard, which may create and show child
        // controls. The fill remains visible as the border around the panel.
        QPainter p(this);
        p.fillRect(rect(), ColorFromTColor(Color()));
    }
    PaintCard();
}

void TClientImageCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    PlaceInnerPanel();
}

void TClientImageCard::enterEvent(QEnterEvent* event)
{
    QFrame::enterEvent(event);
    // Without a border there is no edge to highlight, and a selected card keeps its own colour.
    if (FBorderSize == 0 || FSelected)
        return;
    // Saved before the highlight replaces it; an empty value means the parent's colour and is
    // restored as such by leaveEvent.
    FSavedColor = FColor;
    if (FBorderSize > 0)
        SetColor(MouseOverColor);
}

void TClientImageCard::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    if (FBorderSize == 0)
        return;
    // A card selected while the mouse was over it keeps the selected colour rather than going back
    // to the saved one.
    if (FSelected) {
        SetColor(SelectedColor);
    } else {
        FColor = FSavedColor;
        update();
    }
}

void TClientImageCard::CardMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos)
{
    // The position goes out as it came in: in card coordinates from the card's own events, in the
    // image control's coordinates when the photo was pressed.
    emit OnMouseDown(button, modifiers, pos);
}

void TClientImageCard::CardMouseMove(Qt::KeyboardModifiers modifiers, QPoint pos)
{
    emit OnMouseMove(modifiers, pos);
}

void TClientImageCard::CardMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos)
{
    emit OnMouseUp(button, modifiers, pos);
}

void TClientImageCard::mousePressEvent(QMouseEvent* event)
{
    // Presses on the inner controls are accepted there, so the ones arriving here were made on the
    // border. Clicks follow the same rules as in TCardControl.
    event->accept();
    if (event->button() == Qt::LeftButton)
        FClickPending = true;
    CardMouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void TClientImageCard::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    CardMouseMove(event->modifiers(), event->position().toPoint());
}

void TClientImageCard::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint pos = event->position().toPoint();
    // A slot connected to OnClick may delete the card, so nothing of it is used afterwards without
    // this check.
    QPointer<TClientImageCard> self(this);
    if (event->button() == Qt::LeftButton && FClickPending) {
        FClickPending = false;
        if (rect().contains(pos))
            emit OnClick();
        if (!self)
            return;
    }
    CardMouseUp(event->button(), event->modifiers(), pos);
}

void TClientImageCard::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // The release that follows a double-click must not count as another click.
    FClickPending = false;
    QPointer<TClientImageCard> self(this);
    emit OnDblClick();
    if (self)
        CardMouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

// ---------------------------------------------------------------- TImageCard

TImageCard::TImageCard(QWidget* parent) : TClientImageCard(parent)
{
    // Parentless until the card is first shown selected.
    auto* icon = new TCardImage(nullptr);
    // A click on the cover is reported directly and not through CardClick, so it asks for no
    // change of the selection.
    icon->OnClick = [this] { emit OnClick(); };
    icon->OnDblClick = [this] { emit OnDblClick(); };
    icon->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) { emit OnMouseDown(b, m, p); };
    FAlbumIcon = icon;
}

TImageCard::~TImageCard()
{
    // Withdrawn first, so no cover is delivered to a card that is going away. An icon already
    // placed on the inner panel is deleted with the panel; one without a parent has to be deleted
    // here.
    CancelAlbumIcon();
    if (FAlbumIcon && !FAlbumIcon->parent())
        delete FAlbumIcon.data();
}

void TImageCard::SetAlbumImageName(const QString& name)
{
    if (name == FAlbumImageName)
        return;
    FAlbumImageName = name;
    // A cover still being decoded for the earlier name is not wanted any more.
    if (FAlbumIconWanted != name)
        CancelAlbumIcon();
    if (!name.isEmpty() && FAlbumIcon)
        FAlbumIcon->setToolTip(LastFolderName(name));
    // Asks for the new cover (or hides the old one).
    UpdateAlbumIcon();
}

void TImageCard::RequestAlbumIcon()
{
    // Leaves one request at most outstanding for each card.
    CancelAlbumIcon();
    TPictureRequest request;
    request.FileName = FAlbumImageName;
    request.UseDiskCache = false;
    // The icon is small: a JPEG is decoded at the largest reduction that still covers it.
    request.Cover = AlbumIconSize;
    // AlbumIconArrived compares the delivered file name with this one, so it is set before the
    // request is made.
    FAlbumIconWanted = FAlbumImageName;
    FAlbumIconTicket = TPictureLoader::Shared().Request(
        request, this, [this](const TPicture& picture) { AlbumIconArrived(picture); });
}

void TImageCard::CancelAlbumIcon()
{
    if (FAlbumIconTicket)
        TPictureLoader::Shared().Cancel(FAlbumIconTicket);
    // A ticket of 0 means that nothing is being waited for.
    FAlbumIconTicket = 0;
    FAlbumIconWanted.clear();
}

void TImageCard::AlbumIconArrived(const TPicture& picture)
{
    // A cover the card no longer has arrived late: the one it has now is on its way.
    if (!FAlbumIcon || picture.FileName != FAlbumIconWanted || FAlbumIconWanted != FAlbumImageName)
        return;
    FAlbumIconTicket = 0;
    FAlbumIconWanted.clear();
    // A missing or unreadable cover leaves the icon empty.
    FAlbumIcon->SetPicture(picture.Ok() ? picture.Image : QImage());
    // Recorded for a cover that failed as well: UpdateAlbumIcon then counts it as held and does
    // not ask for the same file again and again.
    FAlbumIconName = picture.FileName;
    UpdateAlbumIcon();
}

void TImageCard::SetCaption(const QString& text)
{
    if (text == FCaptionText)
        return;
    FCaptionText = text;
    if (FInnerPanel) {
        // The strip has to go first, because UpdateCaptionStrip does nothing while one exists.
        // With an empty text no new strip is made.
        delete FCaptionLabel.data();
        UpdateCaptionStrip();
    }
}

void TImageCard::LoadImage()
{
    TClientImageCard::LoadImage();
    if (FBroken)
        return;
    // Follows the base class call, which creates the controls with plain forwarding; their click
    // handlers are replaced here.
    RouteClicks();
    // The inner panel exists from here on: the caption strip and the album icon go onto it.
    UpdateCaptionStrip();
    UpdateAlbumIcon();
}

void TImageCard::SelectedChanged()
{
    // Selecting brings up the album cover or asks for it, deselecting hides it and shows the
    // caption strip.
    UpdateAlbumIcon();
}

void TImageCard::CardClick()
{
    // The selection request may lead to the card being deleted. It goes out before OnClick, and a
    // card without a list just reports the click.
    QPointer<TImageCard> self(this);
    if (List)
        emit SelectionToggleRequested(this);
    if (self)
        emit OnClick();
}

void TImageCard::RouteClicks()
{
    const auto click = [this] { CardClick(); };
    const auto dblClick = [this] { emit OnDblClick(); };
    if (FImage) {
        FImage->OnClick = click;
        FImage->OnDblClick = dblClick;
        // The control makes clicks from the left button alone, so a right press is turned into one
        // here. This replaces the forwarding of mouse downs that WireImage set up for the photo.
        FImage->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
            if (button == Qt::RightButton)
                CardClick();
        };
    }
    if (FInnerPanel)
        FInnerPanel->OnClick = click;
    if (FPaintLayer) {
        FPaintLayer->OnClick = click;
        FPaintLayer->OnDblClick = dblClick;
    }
}

// For a broken card the panel's click is routed again, because ShowLoadError gave it a handler
// that reports the click without asking for the selection to change.
void TImageCard::paintEvent(QPaintEvent*)
{
    {
        QPainter p(this);
        p.fillRect(rect(), ColorFromTColor(Color()));
    }
    // The caption strip and the album icon follow their changes, never the paint: moving or
    // showing a child here would ask for the next paint, and so on for ever.
    if (!PaintCard() && FBroken && FInnerPanel)
        FInnerPanel->OnClick = [this] { CardClick(); };
}

// Builds the caption strip once, as soon as there is a text and an inner panel to hold it. An
// existing strip is left as it is, so a new text gets in only after SetCaption has deleted the old
// one.
void TImageCard::UpdateCaptionStrip()
{
    if (FCaptionText.isEmpty() || FCaptionLabel || !FInnerPanel)
        return;
    auto* label = new QLabel(FInnerPanel);
    label->hide();
    label->setFrameShape(QFrame::Box);
    label->setLineWidth(1);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    // The strip has the palette's text field colours (light on a dark palette).
    QPalette pal = label->palette();
    // A label fills its background with the Window colour, so the text field's colour is put in
    // that role.
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Text));
    label->setPalette(pal);
    QFont font = label->font();
    font.setPointSize(6);
    label->setFont(font);
    label->setText(FCaptionText);
    label->adjustSize();
    const int maxWidth = width() - 2 * FBorderSize;
    if (label->width() > maxWidth) {
        QString text = FCaptionText + QStringLiteral("...");
        label->setText(text);
        label->adjustSize();
        // One character fewer each round, until it fits or nothing but the dots is left.
        while (label->width() > maxWidth && text.size() > 3) {
            // Four characters go and three dots come back: "summer.jpg..." has 13, the first 9 are
            // kept, and the result is "summer.jp...".
            text = text.left(text.size() - 4) + QStringLiteral("...");
            label->setText(text);
            label->adjustSize();
        }
    }
    // A short caption is widened, so the strip runs across the whole panel.
    if (label->width() < maxWidth)
        label->resize(maxWidth, label->height());
    // Leaves 20 pixels below the strip, counted from the card's height: a strip 14 high on a card
    // 100 high goes to y = 66 of the panel.
    label->move(0, height() - label->height() - 20);
    label->show();
    FCaptionLabel = label;
}

// Brings the icon in line with the selection and the cover's name. It is called on each change of
// either and again when a cover arrives, so each step checks whether it is still needed.
void TImageCard::UpdateAlbumIcon()
{
    if (!FAlbumIcon)
        return;
    if (FAlbumImageName.isEmpty()) {
        // The album lost its last photo: no cover to show.
        FAlbumIcon->hide();
        return;
    }
    // Held means that the icon already has the result for the current name, be it a picture or a
    // failed load.
    const bool held = FAlbumIconName == FAlbumImageName;
    // The last condition keeps repeated calls from asking again while the same cover is still
    // being decoded.
    if (FSelected && FInnerPanel && !held && FAlbumIconWanted != FAlbumImageName)
        RequestAlbumIcon();
    if (FSelected && FInnerPanel && held && !FAlbumIcon->parent())
        FAlbumIcon->setParent(FInnerPanel);
    if (FSelected && held && FAlbumIcon->parent()) {
        // One geometry, set once: the same call again changes nothing and repaints nothing.
        const QSize fitted = FitImageToPictureSize(AlbumIconSize, FAlbumIcon->Picture().size());
        // Centres the cover in an area of 71 x 75 at (26, 16). A cover fitted to 50 x 70 lands at
        // x = 10 + 26 = 36 and y = 2 + 16 = 18.
        FAlbumIcon->setGeometry(
            QRect(QPoint((71 - fitted.width()) / 2 + 26, (75 - fitted.height()) / 2 + 16), fitted));
        FAlbumIcon->show();
        // The icon has to lie above the photo and the caption strip, which are children of the
        // same panel.
        FAlbumIcon->raise();
    } else {
        // Unselected: the caption strip instead; selected: nothing until the cover arrives.
        if (!FSelected && FCaptionLabel)
            FCaptionLabel->show();
        FAlbumIcon->hide();
    }
}
