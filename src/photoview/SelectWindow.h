#pragma once
// The selection frame: eight small square handles around the selected object of a photo
// window, by which the user resizes it. While a handle is dragged the frame shows a grey
// rubber band instead of resizing the object at every step; on release it reports the new
// bounds through OnChange and puts its handles around them. Pressing on the object itself
// takes the handles away while the object is dragged; they come back when it is released.
// The arrow keys ask for a move of the object through OnMove.
//
// The frame knows nothing of documents. It follows a target widget (its geometry in its
// parent, which also holds the handles), or bounds that the owner sets on a host widget, and
// never changes the object itself: the owner turns OnChange and OnMove into changes of the
// object, and the frame follows the object to wherever it then is.
#include "photoview/SelectionGeometry.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>

// One handle: a white square with an outline, as a child of the object's parent. Its number
// (1..8, see THandleNumber) is its tag.
class TBlock : public QWidget {
    Q_OBJECT
public:
    TBlock(int number, QWidget* parent);
    int Number() const { return FNumber; }
    QColor PenColor() const { return FPenColor; }
    void SetPenColor(const QColor& color);
    // A blank handle paints nothing: the pressed handle keeps the mouse while the frame shows
    // the rubber band, so it stays a live widget that cannot be seen.
    bool Blank() const { return FBlank; }
    void SetBlank(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FNumber;
    QColor FPenColor = Qt::black;
    bool FBlank = false;
};

class THICSelectWindow : public QObject {
    Q_OBJECT
public:
    explicit THICSelectWindow(QObject* parent = nullptr);
    ~THICSelectWindow() override;

    // Marks Object (none: detaches) and follows its geometry in its parent; presses, releases
    // and arrow keys on it reach the frame. Attaching again takes the object's bounds afresh.
    void Attach(QWidget* object);
    // Marks bounds that the owner keeps up to date (SetBounds) on Host, for an object that is
    // no widget of its own; the owner then reports presses on it (ObjectPressed /
    // ObjectReleased) and passes arrow keys to MoveByKey.
    void Attach(QWidget* host, const QRect& bounds);
    void SetBounds(const QRect& bounds);

    QWidget* Target() const { return FTarget; }
    QWidget* Host() const { return FHost; }
    bool Attached() const { return FAttached; }
    QRect Bounds() const { return FBounds; }

    // Creates and shows the handles when there are none.
    void ShowHandles();
    // Hides the handles that exist (while a photo is saved or printed, for instance).
    void HideHandles();
    // ShowHandles, then every handle visible and on top of the objects.
    void RefreshHandles();
    // Takes the handles and the rubber band away; ShowHandles makes new ones.
    void Clear();
    // Places the rubber band around RubberBand().
    void DrawOutline();

    bool HandlesVisible() const;
    TBlock* Handle(int number) const; // 1..8; none while no handles were made
    QWidget* Bar(int index) const;    // 0 top, 1 right, 2 bottom, 3 left; none before the first drag

    int MinSize() const { return FMinSize; }
    void SetMinSize(int size) { FMinSize = size; }
    bool Resizing() const { return FResizing; }
    bool ObjectIsPressed() const { return FObjectPressed; }
    QRect RubberBand() const { return FNew; }

    // fcNormal draws the handles in black, fcWarning in red (an object lies partly off the photo).
    int FrameColor() const { return FFrameColor; }
    void SetFrameColor(int color);

    // A mouse button went down on the object: the handles go while it is dragged.
    void ObjectPressed();
    // The object was released: the handles come back around where it now is (before the
    // object's own release handling, so an owner that re-attaches or hides them there wins).
    void ObjectReleased();
    // Turns an arrow key into OnMove, kept on the host; true when the key was an arrow key.
    bool MoveByKey(int key, Qt::KeyboardModifiers modifiers);

signals:
    // A handle was released and the object's bounds differ from those at the press.
    void OnChange(const QRect& bounds);
    // The object should move by Delta (arrow keys).
    void OnMove(const QPoint& delta);
    // A handle drag started or ended (objects paint lighter while it lasts).
    void ResizingChanged(bool resizing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetTarget(QWidget* target);
    void SetHost(QWidget* host);
    void PlaceHandles();
    void HideOutline();
    void CancelResize();
    void HandlePressed(TBlock* handle, const QPoint& globalPos);
    void HandleMoved(const QPoint& globalPos);
    void HandleReleased();
    void FollowTarget();
    bool TargetEvent(QEvent* event);
    bool HandleEvent(TBlock* handle, QEvent* event);

    QPointer<QWidget> FTarget;
    QPointer<QWidget> FHost;
    bool FAttached = false;
    QRect FBounds;              // the object's bounds as last known
    QRect FOrig;                // the bounds at the handle press
    QRect FNew;                 // the rubber band
    QSize FSpans;               // HandleSpans at the handle press
    QPoint FPressAt;            // global mouse position at the handle press
    QPointer<TBlock> FPressed;  // the handle being dragged
    bool FResizing = false;
    bool FObjectPressed = false;
    bool FHandlesExist = false;
    int FMinSize = DefaultMinSize;
    int FFrameColor = fcNormal;
    std::array<QPointer<TBlock>, HandleCount> FHandles;
    std::array<QPointer<QWidget>, 4> FBars;
};
