#pragma once
// The editing view of a photo document: the image card shows the document's photo, one object
// control per document object stands on the card at the shown scale, and the selection frame
// marks the selected object. The view owns no state of the photo: every drag, handle pull,
// arrow key and restack becomes an operation of the document, and every change of the
// document (undo and redo included) is shown again from it. Objects are kept in photo pixels,
// so they stay on the same spot of the photo at any window size.
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>

class QMenu;
class TClientTextBalloon;
class THICSelectWindow;
class TImageCard;
class TPhotoDocument;
struct TPhotoObject;

class TPhotoView : public QObject {
    Q_OBJECT
public:
    // Shows Document on Card (both owned by the caller, the card living as long as the view).
    TPhotoView(TImageCard* card, TPhotoDocument* document, QObject* parent = nullptr);
    ~TPhotoView() override;

    TImageCard* Card() const { return FCard; }
    TPhotoDocument* Document() const { return FDocument; }

    // --- shown scale ---
    // The shown photo inside the card's inner panel (the objects' parent).
    QRect ShownPhoto() const;
    QPoint PhotoPoint(QPoint shown) const;
    QRect PhotoRect(const QRect& shown) const;
    QRect ShownRect(const QRect& photo) const;
    // Photo pixels per shown pixel.
    double PhotoPerShown() const;
    // The photo pixels that show at least Shown pixels across (or down): Shown x the scale,
    // rounded up.
    int PhotoLength(int shown, bool vertical) const;
    // An object's bounds on the photo after its shown bounds changed from Before to After:
    // the edges that did not move on screen keep their photo pixels.
    QRect PhotoBoundsAfter(const QRect& photo, const QRect& shownBefore, const QRect& shownAfter) const;
    // Fits the shown photo to the card's present size now (the card does it when it paints).
    void Refit();

    // --- objects ---
    // The control that shows object Id; none when there is no such object.
    TClientTextBalloon* Control(int id) const;
    // The object shown by Control; 0 for anything else.
    int ObjectOf(const QWidget* control) const;
    int SelectedObject() const { return FSelected; }
    // Selects Id (0: none): the frame is put around it, or its handles go.
    void SelectObject(int id);
    THICSelectWindow* SelectionFrame() const { return FFrame; }
    // 1 while some object lies partly off the photo (the frame is drawn red), else 0.
    int FrameColor() const;
    // While busy (saving, printing) the handles are hidden and the objects show no editing aids.
    void SetBusy(bool on);
    // The pop-up menus of text objects and of picture objects (right button on an object).
    void SetObjectMenus(QMenu* textMenu, QMenu* pictureMenu);

signals:
    void SelectionChanged(int id);
    // A mouse button was released on an object (the window selects it).
    void ObjectReleased(int id);
    void FrameColorChanged(int color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DocumentChanged();
    void ShowPhoto();
    void ShowObjects();
    void PlaceControl(TClientTextBalloon* control, const TPhotoObject& object);
    TClientTextBalloon* MakeControl(const TPhotoObject& object);
    void UpdateFrameColor();
    void FrameChanged(const QRect& bounds);
    void FrameMove(const QPoint& delta);
    void ControlPressed(TClientTextBalloon* control, Qt::MouseButton button);
    void ControlReleased(TClientTextBalloon* control, Qt::MouseButton button);

    TImageCard* FCard = nullptr;          // outlives the view
    TPhotoDocument* FDocument = nullptr;  // outlives the view
    THICSelectWindow* FFrame = nullptr;
    QHash<int, QPointer<TClientTextBalloon>> FControls;
    QHash<int, qint64> FShownPictures; // the picture's cache key shown by each picture control
    qint64 FShownPhotoKey = -1;
    QSize FShownPhotoSize;
    int FSelected = 0;
    int FDragged = 0;      // the object whose drag is under way
    QPoint FDragStart;     // its control's place at the press
    bool FBusy = false;
    bool FShowing = false;
    bool FShownBefore = false; // the document's objects were shown once
    QPointer<QMenu> FTextMenu;
    QPointer<QMenu> FPictureMenu;
};
