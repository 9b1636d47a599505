/*
 * Lays the objects of a photo document as widgets over the scaled photo in an image card, and
 * turns mouse and frame input into document edits. The document's Changed signal starts a pass
 * that shows the photo first and then brings controls, selection and handles in line with it;
 * input handlers edit the document rather than keep results in the widgets, except for the preview
 * while a pointer's tip is dragged. Widgets work in shown pixels and the document in photo pixels,
 * so every handler converts before it edits. Controls are kept by object id, and id 0 means no
 * object.
 */
#include "photoview/PhotoView.h"

#include "canvas/ImageCard.h"
#include "document/PhotoDocument.h"
#include "photoview/ImageBalloon.h"
#include "photoview/TextBalloon.h"
#include "photoview/SelectWindow.h"

#include <QEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// The pieces of a picture object that decide the picture it shows.
qint64 PictureKey(const TPhotoObject& o)
{
    // Unsigned, so the mixing wraps instead of overflowing.
    quint64 key = quint64(o.Source.cacheKey());
    // Multiplying before each addition makes the order count, so PickX 1, PickY 2 and PickX 2,
    // PickY 1 give different keys. A new property that alters the shown picture must join this
    // list, or PlaceControl will keep showing the old one.
    for (qint64 v : {qint64(o.PictureMirrored), qint64(o.PictureTurns), qint64(o.BlackWhite), qint64(o.Transparent),
                     qint64(o.Level), qint64(o.PickX), qint64(o.PickY)})
        key = key * 1000003u + quint64(v);
    return qint64(key);
}

} // namespace

TPhotoView::TPhotoView(TImageCard* card, TPhotoDocument* document, QObject* parent)
    : QObject(parent)
    , FCard(card)
    , FDocument(document)
    , FFrame(new THICSelectWindow(this))
{
    connect(FDocument, &TPhotoDocument::Changed, this, &TPhotoView::DocumentChanged);
    connect(FFrame, &THICSelectWindow::OnChange, this, &TPhotoView::FrameChanged);
    connect(FFrame, &THICSelectWindow::OnMove, this, &TPhotoView::FrameMove);
    FCard->installEventFilter(this);
    // The first pass fills the view from the document as it stands; FShownBefore is not yet set,
    // so none of the objects it finds gets selected.
    DocumentChanged();
}

TPhotoView::~TPhotoView()
{
    // These widgets are children of the card's widgets, not of this view, so they would outlive
    // it. A pointer already cleared because the card went first is null, and deleting null does
    // nothing.
    delete FTailHandle.data();
    for (const QPointer<TClientTextBalloon>& control : std::as_const(FControls))
        delete control.data();
}

// ---------------------------------------------------------------- scale

QRect TPhotoView::ShownPhoto() const
{
    if (!FCard || !FCard->Image())
        return QRect();
    // In the coordinates of the image's parent, the same ones the controls are placed in by adding
    // this rectangle's top-left corner.
    return FCard->Image()->geometry();
}

double TPhotoView::PhotoPerShown() const
{
    const QRect shown = ShownPhoto();
    if (shown.width() <= 0 || !FDocument || !FDocument->HasPhoto())
        return 1.0;
    // A photo 4000 pixels wide shown 1000 wide gives 4.0. Only the width is used; the fallback of
    // 1.0 above avoids a division by zero.
    return double(FDocument->PhotoSize().width()) / shown.width();
}

void TPhotoView::Refit()
{
    if (FCard && FCard->Image())
        FCard->FitImage();
}

QPoint TPhotoView::PhotoPoint(QPoint shown) const
{
    const QRect photo = ShownPhoto();
    if (photo.isEmpty() || !FDocument->HasPhoto())
        return shown;
    const double fx = double(FDocument->PhotoSize().width()) / photo.width();
    const double fy = double(FDocument->PhotoSize().height()) / photo.height();
    // Rounded up, so that the place shown again from the photo (truncated) is this one.
    auto back = [](int v, double f) { return int(std::ceil(v * f - 1e-9)); };
    // With a photo 1000 wide shown at 300, shown 10 is 33.3 and becomes 34; 34 * 0.3 truncates
    // back to 10, where 33 would give 9. The 1e-9 keeps a product that is whole but for
    // floating-point error from being pushed up a pixel. The result is not limited to the photo: a
    // point left of it gives a negative x.
    return QPoint(back(shown.x() - photo.x(), fx), back(shown.y() - photo.y(), fy));
}

QRect TPhotoView::PhotoRect(const QRect& shown) const
{
    const QPoint topLeft = PhotoPoint(shown.topLeft());
    // The end is the first pixel past the rectangle, converted as a point of its own, so
    // rectangles that touch on screen also touch on the photo.
    const QPoint end = PhotoPoint(shown.topLeft() + QPoint(shown.width(), shown.height()));
    // QRect takes an inclusive bottom-right corner, hence the one pixel less. At two photo pixels
    // per shown one, x 10 and width 5 give 20 to 29, a width of 10.
    return QRect(topLeft, end - QPoint(1, 1));
}

QRect TPhotoView::ShownRect(const QRect& photo) const
{
    const QRect shown = ShownPhoto();
    if (shown.isEmpty() || !FDocument->HasPhoto())
        return photo;
    const double fx = double(shown.width()) / FDocument->PhotoSize().width();
    const double fy = double(shown.height()) / FDocument->PhotoSize().height();
    // Truncation here is the counterpart of the rounding up in PhotoPoint and PhotoLength;
    // changing one without the other makes objects creep by a pixel when they are edited.
    return QRect(int(photo.x() * fx), int(photo.y() * fy), int(photo.width() * fx), int(photo.height() * fy))
        .translated(shown.topLeft());
}

// ---------------------------------------------------------------- showing the document

void TPhotoView::DocumentChanged()
{
    if (!FCard || !FDocument)
        return;
    // The photo goes first, because it may replace or refit the image whose geometry places every
    // object.
    ShowPhoto();
    ShowObjects();
}

void TPhotoView::ShowPhoto()
{
    const QImage& photo = FDocument->Photo();
    // Most edits touch only objects; comparing the cache key and size spares them a new display
    // copy. A null photo leaves the card as it is.
    if (photo.isNull() || (photo.cacheKey() == FShownPhotoKey && photo.size() == FShownPhotoSize))
        return;
    FShownPhotoKey = photo.cacheKey();
    FShownPhotoSize = photo.size();
    FCard->BuildInnerControls();
    FCard->SetPictureSize(photo.size());
    // At the screen's device pixels: a HiDPI screen shows the photo as sharp as its pixels allow.
    const qreal ratio = TDisplayCopy::DisplayRatio();
    const QSize display = TDisplayCopy::SizeFor(photo.size(), TDisplayCopy::ScreenSize(), ratio);
    QImage copy = TDisplayCopy::Make(photo, display, FDocument->OpenedDisplayCopy());
    copy.setDevicePixelRatio(TDisplayCopy::CopyRatio(photo.size(), TDisplayCopy::ScreenSize(), ratio));
    // The picture's size is compared in device pixels, but the widget is sized in logical ones: a
    // copy 2000 pixels wide with a pixel ratio of 2 needs a widget 1000 wide.
    if (!FCard->Image() || FCard->Image()->Picture().size() != display)
        FCard->ReplaceImage(copy.deviceIndependentSize().toSize());
    FCard->SetDisplayPicture(copy);
    // Installed each time because the image may be a new widget by now. Qt does not add a filter
    // twice to the same object, so repeating this does not double the events.
    FCard->Image()->installEventFilter(this);
    FCard->InnerPanel()->installEventFilter(this);
    // Must be done before ShowObjects, which reads the fitted geometry.
    FCard->FitImage();
    FCard->Image()->update();
}

// Creates the control and registers it under the object's id, but neither places nor shows it;
// PlaceControl has to follow.
TClientTextBalloon* TPhotoView::MakeControl(const TPhotoObject& object)
{
    TClientTextBalloon* control = nullptr;
    if (object.Kind == okPicture)
        control = new TImageBaloon(FCard);
    else
        control = new TTextBaloon(FCard);
    control->setFocusPolicy(Qt::ClickFocus);
    control->PopupMenu = object.Kind == okPicture ? FPictureMenu : FTextMenu;
    control->OnMouseDown = [this](TClientTextBalloon* sender, Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
        ControlPressed(sender, button);
    };
    control->OnMouseUp = [this](TClientTextBalloon* sender, Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
        ControlReleased(sender, button);
    };
    // SetBusy reaches only the controls that exist when it is called, so one made in the meantime
    // takes over the state here.
    control->SetPrinting(FBusy);
    FControls.insert(object.Id, control);
    return control;
}

// Brings one control in line with the given object, which need not be the document's own:
// TailHandleEvent passes a changed copy to preview a drag.
void TPhotoView::PlaceControl(TClientTextBalloon* control, const TPhotoObject& object)
{
    const QRect shown = ShownPhoto();
    if (shown.isEmpty()) {
        control->hide();
        return;
    }
    // The scale is worked out anew on each call, so the same path serves edits of the object and
    // resizes of the photo.
    const TFlattenScale scale = FlattenScaleFor(FDocument->PhotoSize(), shown.size(), 1.0);
    QRect area;
    TBalloonShape shape = OutputShapeOf(object, scale, area);
    shape.ScalePerc = 1.0;
    // A control that is being dragged stays where the mouse has it until it is released.
    if (FDragged != object.Id || !control->MouseIsDown())
        control->setGeometry(area.translated(shown.topLeft()));
    else
        control->resize(area.size());
    const bool transparent = object.Kind == okPicture ? object.DrawnTransparent() : object.Transparent;
    control->ShowState(shape, object.Look, transparent, object.BalloonFocusVisible, object.Sequence);
    if (object.Kind == okPicture) {
        const qint64 key = PictureKey(object);
        // The picture is handed over only when something that decides it has changed; moving or
        // restyling the object does not rebuild it.
        if (FShownPictures.value(object.Id, -1) != key) {
            FShownPictures.insert(object.Id, key);
            // The cast relies on MakeControl creating a TImageBaloon for exactly the okPicture
            // objects.
            static_cast<TImageBaloon*>(control)->ShowPicture(object.Picture());
        }
    }
    control->show();
}

void TPhotoView::ShowObjects()
{
    // Placing controls can lead back here, for instance through a move or resize event. A nested
    // pass would change FControls while the outer one is working on it.
    if (FShowing)
        return;
    FShowing = true;
    // The document's lengths in shown pixels (the corner slider, a saved pointer's base)
    // follow the scale the photo is shown at now.
    if (!ShownPhoto().isEmpty())
        FDocument->SetShownScale(PhotoPerShown());
    QSet<int> present;
    int appeared = 0; // the newest object that has no control yet
    for (const TPhotoObject& o : FDocument->Objects()) {
        present.insert(o.Id);
        TClientTextBalloon* control = FControls.value(o.Id);
        if (!control) {
            control = MakeControl(o);
            // If objects 4 and 7 appear in one pass, 7 is kept and will be selected.
            appeared = std::max(appeared, o.Id);
        }
        PlaceControl(control, o);
    }
    // Drops the controls whose object is gone and entries whose widget has been destroyed. The
    // iterator advances either by hand or through erase, never both.
    for (auto it = FControls.begin(); it != FControls.end();) {
        if (present.contains(it.key()) && it.value()) {
            ++it;
            continue;
        }
        if (TClientTextBalloon* gone = it.value()) {
            gone->hide();
            gone->OnMouseDown = nullptr;
            gone->OnMouseUp = nullptr;
            // Deleted later, not at once, because the change may have been started from an event
            // handler of this very control. The callbacks are cleared first so that it can no
            // longer report presses in the meantime.
            gone->deleteLater();
        }
        FShownPictures.remove(it.key());
        it = FControls.erase(it);
    }
    // Each raise puts a control on top of the ones before, so the last in drawing order ends up in
    // front. The handles are dealt with after this, or the controls would cover them.
    for (int id : FDocument->DrawingOrder())
        if (TClientTextBalloon* control = FControls.value(id))
            control->raise();
    // Cleared before the selection is settled, so that a change made in answer to SelectionChanged
    // gets a pass of its own.
    FShowing = false;
    const bool first = !FShownBefore;
    FShownBefore = true;

    // An object that comes (back) after the view first showed the document, added or
    // brought back by an undo, is the one selected.
    if (appeared && !first && FControls.value(appeared))
        SelectObject(appeared);
    else if (FSelected && !present.contains(FSelected))
        SelectObject(0);
    else if (FSelected) {
        TClientTextBalloon* control = FControls.value(FSelected);
        // The selected object may have been given a new control in this pass; the frame must
        // follow it.
        if (FFrame->Target() != control)
            FFrame->Attach(control);
        if (!FBusy && !FFrame->ObjectIsPressed())
            FFrame->RefreshHandles();
    }
    UpdateFrameColor();
    PlaceTailHandle();
}

// ---------------------------------------------------------------- selection

TClientTextBalloon* TPhotoView::Control(int id) const { return FControls.value(id); }

// Returns 0 for a control that is not registered, which the press and release handlers take as a
// reason to ignore the event.
int TPhotoView::ObjectOf(const QWidget* control) const
{
    for (auto it = FControls.begin(); it != FControls.end(); ++it)
        if (it.value() && it.value() == control)
            return it.key();
    return 0;
}

// Selects an object, or none for 0. Calling it again with the same id refreshes the frame and
// focus but emits nothing.
void TPhotoView::SelectObject(int id)
{
    TClientTextBalloon* control = id ? FControls.value(id) : nullptr;
    // An id without a control counts as no selection, so FSelected is not left pointing at
    // something that cannot be framed.
    if (!control)
        id = 0;
    const bool changed = id != FSelected;
    if (changed)
        FDocument->EndNudges(); // arrow presses on the next object are a step of their own
    FSelected = id;
    if (control) {
        if (FFrame->Target() != control)
            FFrame->Attach(control);
        if (!FBusy)
            FFrame->RefreshHandles();
        if (!control->hasFocus() && control->isVisible())
            control->setFocus(Qt::OtherFocusReason);
    } else {
        FFrame->Attach(nullptr);
        FFrame->Clear();
    }
    UpdateFrameColor();
    PlaceTailHandle();
    // Emitted last, so that listeners find the frame, its colour and the tip handle already set
    // for the new selection.
    if (changed)
        emit SelectionChanged(id);
}

int TPhotoView::FrameColor() const
{
    // 1 asks for the warning colour, when some object is not inside the photo; without a photo
    // there is nothing to be outside of, so the result is 0.
    return FDocument && FDocument->HasPhoto() && !FDocument->ObjectsInsidePhoto() ? 1 : 0;
}

void TPhotoView::UpdateFrameColor()
{
    const int color = FrameColor();
    // Compared before the card takes the new colour; afterwards the two would be equal and the
    // signal would never go out.
    const bool changed = FCard && FCard->FrameColor() != color;
    if (FCard)
        FCard->SetFrameColor(color);
    FFrame->SetFrameColor(color == 1 ? fcWarning : fcNormal);
    if (changed)
        emit FrameColorChanged(color);
}

void TPhotoView::SetBusy(bool on)
{
    // Set before anything else, since PlaceTailHandle reads it below. The selection itself is
    // kept, so the handles can return when the view is no longer busy.
    FBusy = on;
    for (const QPointer<TClientTextBalloon>& control : std::as_const(FControls))
        if (control)
            control->SetPrinting(on);
    if (on)
        FFrame->HideHandles();
    else if (FSelected)
        FFrame->RefreshHandles();
    PlaceTailHandle();
}

void TPhotoView::SetObjectMenus(QMenu* textMenu, QMenu* pictureMenu)
{
    // Remembered for controls made later, as MakeControl reads these members, and then given to
    // those that already exist.
    FTextMenu = textMenu;
    FPictureMenu = pictureMenu;
    for (auto it = FControls.begin(); it != FControls.end(); ++it)
        if (it.value())
            it.value()->PopupMenu = dynamic_cast<TImageBaloon*>(it.value().data()) ? FPictureMenu : FTextMenu;
}

// ---------------------------------------------------------------- input

void TPhotoView::ControlPressed(TClientTextBalloon* control, Qt::MouseButton button)
{
    const int id = ObjectOf(control);
    if (!id)
        return;
    // Must be read before SelectObject, which attaches the frame and would make this false.
    const bool attach = FFrame->Target() != control;
    if (id != FSelected)
        SelectObject(id);
    if (attach && button == Qt::LeftButton)
        FFrame->ObjectPressed(); // the frame watches the object from now on, after this press
    if (button == Qt::LeftButton) {
        // From here until the release PlaceControl leaves the control's position alone, and
        // FDragStart lets the release tell a drag from a plain click.
        FDragged = id;
        FDragStart = control->pos();
        if (FTailHandle)
            FTailHandle->hide(); // back where the object is when it is released
    }
}

void TPhotoView::ControlReleased(TClientTextBalloon* control, Qt::MouseButton button)
{
    const int id = ObjectOf(control);
    if (!id)
        return;
    if (button == Qt::LeftButton && FDragged == id) {
        // Cleared before the document is edited, so that the pass this sets off may put the
        // control at the object's exact place again.
        FDragged = 0;
        if (control->pos() != FDragStart) {
            const TPhotoObject* object = FDocument->Object(id);
            // The dragged control moved by whole shown pixels; the object moves by as many
            // photo pixels as the shown distance covers.
            const QPoint start = PhotoPoint(FDragStart);
            // The distance is added to the object's own position, which keeps photo pixels too
            // fine to show. With 1000 photo pixels shown at 300, a drag from 10 to 20 converts to
            // 34 and 67, so an object at 35 goes to 68.
            const QPoint end = PhotoPoint(control->pos());
            if (object)
                FDocument->MoveObject(id, object->Position + (end - start));
        }
    }
    emit ObjectReleased(id);
    PlaceTailHandle();
}

// Photo pixels that show at least Shown shown pixels (Shown / F rounded up), so that the
// place or length shown again from the photo (truncated) is Shown.
int TPhotoView::PhotoLength(int shown, bool vertical) const
{
    const QRect photo = ShownPhoto();
    if (photo.isEmpty() || !FDocument->HasPhoto())
        return shown;
    const double f = vertical ? double(FDocument->PhotoSize().height()) / photo.height()
                              : double(FDocument->PhotoSize().width()) / photo.width();
    // At 2.5 photo pixels per shown one, 3 gives 7.5 and so 8, which shows as 3 again; 7 would
    // show as 2.
    return int(std::ceil(shown * f - 1e-9));
}

QRect TPhotoView::PhotoBoundsAfter(const QRect& photo, const QRect& shownBefore, const QRect& shownAfter) const
{
    // Only the edges that moved on screen move on the photo; the others keep their photo
    // pixels, so a handle changes only the sides it pulls.
    const QPoint origin = ShownPhoto().topLeft();
    int left = photo.x(), top = photo.y();
    int right = photo.x() + photo.width(), bottom = photo.y() + photo.height();
    if (shownAfter.x() != shownBefore.x())
        left = PhotoLength(shownAfter.x() - origin.x(), false);
    if (shownAfter.y() != shownBefore.y())
        top = PhotoLength(shownAfter.y() - origin.y(), true);
    // Measured from left, so left must be settled first. At 2.5 photo pixels per shown one, take
    // an object at 11, width 20, shown at 4, width 8. Pulling its right edge to a shown width of
    // 10 gives right = 11 + 25 = 36. Pulling its left edge to 6 instead gives left = 15 and keeps
    // right at 31.
    if (shownAfter.x() + shownAfter.width() != shownBefore.x() + shownBefore.width())
        right = left + PhotoLength(shownAfter.width(), false);
    if (shownAfter.y() + shownAfter.height() != shownBefore.y() + shownBefore.height())
        bottom = top + PhotoLength(shownAfter.height(), true);
    return QRect(left, top, right - left, bottom - top);
}

void TPhotoView::FrameChanged(const QRect& bounds)
{
    const TPhotoObject* object = FSelected ? FDocument->Object(FSelected) : nullptr;
    TClientTextBalloon* control = FControls.value(FSelected);
    if (!object || !control)
        return;
    // The control's geometry serves as the state before the change, so it must not have been given
    // the new bounds yet.
    FDocument->SetObjectBounds(FSelected, PhotoBoundsAfter(object->Bounds(), control->geometry(), bounds));
}

void TPhotoView::FrameMove(const QPoint& delta)
{
    const TPhotoObject* object = FSelected ? FDocument->Object(FSelected) : nullptr;
    TClientTextBalloon* control = FControls.value(FSelected);
    if (!object || !control)
        return;
    // The object goes to the first photo pixel that shows one shown pixel further: every
    // press moves it on screen, by exactly one pixel (ten with Shift).
    const QPoint origin = ShownPhoto().topLeft();
    const QPoint to = control->pos() + delta - origin;
    QPoint position = object->Position;
    // Only the axis that moves is recalculated; the other keeps its photo pixel instead of being
    // rounded. At 2.5 photo pixels per shown one, an object at 11 shows at 4, and one step right
    // goes to 12.5, so 13, which shows at 5.
    if (delta.x())
        position.setX(PhotoLength(to.x(), false));
    if (delta.y())
        position.setY(PhotoLength(to.y(), true));
    FDocument->NudgeObject(FSelected, position);
}

// ---------------------------------------------------------------- the pointer's tip

QWidget* TPhotoView::TailHandle() const { return FTailHandle; }

void TPhotoView::PlaceTailHandle()
{
    TClientTextBalloon* control = FSelected ? FControls.value(FSelected).data() : nullptr;
    QPoint tip;
    // Only a text object at rest whose shape has a pointer gets the handle. TailTipOf stands last
    // and fills in the tip, so the tip is used only when all the conditions hold.
    const bool shown = control && !FBusy && control->isVisible() && !control->MouseIsDown()
        && dynamic_cast<TTextBaloon*>(control) && TailTipOf(control->Shape(), tip);
    if (!shown) {
        // A handle in the middle of a drag stays, because it is the widget that receives the
        // drag's mouse events.
        if (FTailHandle && !FTailDragged)
            FTailHandle->hide();
        return;
    }
    if (FTailDragged)
        return; // the handle follows the mouse
    QWidget* parent = control->parentWidget();
    // The handle is positioned in its parent's coordinates, so it is made anew when the control
    // lives in another parent.
    if (!FTailHandle || FTailHandle->parentWidget() != parent) {
        delete FTailHandle.data();
        auto* handle = new TBlock(0, parent);
        handle->setObjectName(QStringLiteral("TailHandle"));
        handle->setCursor(Qt::CrossCursor);
        handle->installEventFilter(this);
        FTailHandle = handle;
    }
    QPoint at = control->pos() + tip;
    // A directed pointer ends on the bounds, where the frame's handles are: its handle sits
    // on the pointer just inside the tip, clear of them.
    if (!control->Shape().FreeTip) {
        const QPointF out = QPointF(tip) - QRectF(control->rect()).center();
        const double across = std::max(std::abs(out.x()), std::abs(out.y()));
        // Dividing by the longer axis moves the handle by exactly TailHandleInset along it and in
        // proportion along the other. In a control of 200 by 100 with its tip at the top-right
        // corner, out is (100, -50), so the handle goes the full inset left and half of it down. A
        // tip at the centre has no direction and is left alone.
        if (across > 0)
            at -= (out * (TailHandleInset / across)).toPoint();
    }
    FTailHandle->move(at - QPoint(HandleSize / 2, HandleSize / 2));
    FTailHandle->show();
    FTailHandle->raise();
    // The frame's handles stay on top.
    for (int number = 1; number <= HandleCount; ++number)
        if (TBlock* block = FFrame->Handle(number))
            block->raise();
}

QPoint TPhotoView::TailPhotoPoint(QPoint globalPos) const
{
    const QWidget* parent = FTailHandle ? FTailHandle->parentWidget() : nullptr;
    if (!parent)
        return QPoint();
    // Global positions are used because the handle moves during the drag, and positions relative
    // to it would shift along. FTailGrab adds back the distance from the mouse to the handle's
    // centre.
    return PhotoPoint(parent->mapFromGlobal(globalPos) + FTailGrab);
}

bool TPhotoView::TailHandleEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    // Other events, such as painting, go on to the handle itself.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove
        && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (mouse->button() != Qt::LeftButton || !FSelected)
            return true;
        FTailDragged = FSelected;
        const QPoint tipShown = FTailHandle->pos() + QPoint(HandleSize / 2, HandleSize / 2);
        // Keeps the tip from jumping to the mouse. With the handle's centre at (50, 20) and a
        // press at (53, 21) the grab is (-3, -1); moving the mouse to (63, 21) then puts the tip
        // at (60, 20).
        FTailGrab = tipShown - FTailHandle->parentWidget()->mapFromGlobal(mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseMove: {
        const TPhotoObject* object = FTailDragged ? FDocument->Object(FTailDragged) : nullptr;
        TClientTextBalloon* control = FControls.value(FTailDragged);
        // The object can disappear during the drag; the movement is then ignored.
        if (!object || !control)
            return true;
        // Shown as it will be, the document unchanged until the release.
        TPhotoObject preview = *object;
        ObjectRules::SetFreeTip(preview, TailPhotoPoint(mouse->globalPosition().toPoint()));
        PlaceControl(control, preview);
        QPoint tip;
        if (TailTipOf(control->Shape(), tip))
            FTailHandle->move(control->pos() + tip - QPoint(HandleSize / 2, HandleSize / 2));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (mouse->button() != Qt::LeftButton || !FTailDragged)
            return true;
        const int id = FTailDragged;
        // Cleared before the edit, so that PlaceTailHandle may position the handle again.
        FTailDragged = 0;
        const QPoint tip = TailPhotoPoint(mouse->globalPosition().toPoint());
        // The whole drag reaches the document as this single edit, with the tip taken from the
        // release position.
        const bool changed = FDocument->EditObject(id, [tip](TPhotoObject& o) { ObjectRules::SetFreeTip(o, tip); });
        // An edit that changed nothing brings no new pass, so the preview would stay on screen;
        // the control is set back to the document's object here.
        if (!changed)
            if (const TPhotoObject* object = FDocument->Object(id))
                if (TClientTextBalloon* control = FControls.value(id))
                    PlaceControl(control, *object);
        PlaceTailHandle();
        return true;
    }
    default:
        return false;
    }
}

bool TPhotoView::eventFilter(QObject* watched, QEvent* event)
{
    if (FTailHandle && watched == FTailHandle.data())
        return TailHandleEvent(event);
    const QEvent::Type type = event->type();
    // A press on the photo or around it, outside every object, leaves no object selected.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && FCard
        && (watched == FCard->Image() || watched == FCard->InnerPanel() || watched == FCard))
        SelectObject(0);
    if ((type == QEvent::Move || type == QEvent::Resize) && FCard &&
        (watched == FCard->Image() || watched == FCard->InnerPanel() || watched == FCard)) {
        // The photo has moved or changed its scale, so every control is placed anew. The event is
        // then passed on, as is a press that cleared the selection, so the widgets still handle it
        // themselves.
        ShowObjects();
    }
    return QObject::eventFilter(watched, event);
}
