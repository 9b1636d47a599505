#pragma once
// The objects a user places on a photo: talk, think and stress balloons and plain text
// fields (TTextBaloon), and the base they share with picture objects (TClientTextBalloon).
// Each is a child control of the image card's inner panel, registered with the card in
// creation order so a save can draw it into the photo.
#include "canvas/CardObject.h"
#include "canvas/ImageCard.h"
#include "objects/BalloonPainter.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QMenu;
class QTimer;


class TClientTextBalloon;

// The message an object sends its hook when a mouse button goes down on it (the selection
// frame then takes its handles away while the object is dragged).
inline constexpr int hmMouseDown = 2; // QEvent::MouseButtonPress
using THookProc = std::function<void(int message)>;

using TObjectMouseEvent =
    std::function<void(TClientTextBalloon* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos)>;
using TObjectMouseMoveEvent =
    std::function<void(TClientTextBalloon* sender, Qt::KeyboardModifiers modifiers, QPoint pos)>;
using TObjectKeyEvent = std::function<void(TClientTextBalloon* sender, QChar& key)>;
using TObjectNotifyEvent = std::function<void(TClientTextBalloon* sender)>;

class TClientTextBalloon : public QWidget, public TCardObject {
    Q_OBJECT
public:
    // Owned by Card and a child of its inner panel, registered with its objects.
    explicit TClientTextBalloon(TClientImageCard* card);
    ~TClientTextBalloon() override;

    // The owner card; none once it is being destroyed.
    TClientImageCard* Card() const { return FCardAlive ? FCard : nullptr; }

    int LineWidth() const { return FShape.LineWidth; }
    void SetLineWidth(int width);
    int CornerDegree() const { return FShape.CornerDegree; }
    void SetCornerDegree(int degree);
    TBalloonFocus BalloonFocus() const { return FShape.Focus; }
    void SetBalloonFocus(TBalloonFocus focus);
    bool BalloonFocusVisible() const { return FBalloonFocusVisible; }
    void SetBalloonFocusVisible(bool on);
    double BalloonFocusSize() const { return FShape.FocusSize; }
    void SetBalloonFocusSize(double size);
    double FocusLeft() const { return FShape.FocusLeft; }
    double FocusTop() const { return FShape.FocusTop; }
    double FocusRight() const { return FShape.FocusRight; }
    double FocusBottom() const { return FShape.FocusBottom; }
    bool MouseIsDown() const { return FMouseIsDown; }
    QString Text() const { return FLook.Text; }
    void SetText(const QString& text);
    QFont Font() const { return FLook.Font; }
    void SetFont(const QFont& font);
    QColor FontColor() const { return FLook.FontColor; }
    void SetFontColor(const QColor& color);
    TBalloonType BalloonType() const { return FShape.Type; }
    void SetBalloonType(TBalloonType type);
    QColor BalloonColor() const { return FLook.BalloonColor; }
    void SetBalloonColor(const QColor& color);
    bool BorderVisible() const { return FLook.BorderVisible; }
    void SetBorderVisible(bool on);
    bool Printing() const { return FLook.Printing; }
    void SetPrinting(bool on);
    bool Modified() const { return FModified; }
    void SetModified(bool on);
    bool PaintLock() const { return FLook.PaintLock; }
    void SetPaintLock(bool on);
    bool ColorSet() const { return FLook.ColorSet; }
    QColor LineColor() const { return FLook.LineColor; }
    void SetLineColor(const QColor& color);
    bool LineColorSet() const { return FLook.LineColorSet; }
    bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool on);
    bool BlackWhite() const { return FBlackWhite; }
    virtual void SetBlackWhite(bool on);
    // The text fits at a readable size (8 points or more) at the object's current size.
    bool TextFit() const;

    // Plain properties.
    bool AllowDragging = true;
    double ScalePerc = 1.0;
    bool Resizing = false;       // a handle of the selection frame is being dragged
    QPointer<QMenu> PopupMenu;   // shown on a right-button press
    THookProc HookProc;
    TObjectMouseEvent OnMouseDown;
    TObjectMouseMoveEvent OnMouseMove;
    TObjectMouseEvent OnMouseUp;
    TObjectKeyEvent OnKeypress;
    TObjectNotifyEvent OnClick;
    void SetSequence(int sequence) { FSequence = sequence; }
    // Shows an object whose state is kept elsewhere (a document): its shape at the shown
    // scale, its look and flags, taken as they are without the setters' rules. The widget's
    // geometry is the caller's. A text that grew or shrank by one character repaints a
    // second after the last key, as typing does.
    void ShowState(const TBalloonShape& shape, const TBalloonLook& look, bool transparent, bool focusVisible,
                   int sequence);

    // What the painters read, from the object's current state.
    TBalloonShape Shape() const;
    TBalloonData Data() const;
    const TTextLayout& Layout() const { return FLayout; }
    // The pointer points of the current size (relative to the object).
    TTailPoints TailPoints() const;

    // TCardObject
    QWidget* ObjectWidget() override { return this; }
    int Sequence() const override { return FSequence; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The object's own menu, never the window's behind it: the right-button press has shown
    // it already; the menu key shows it at the object.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // The object's own drawing, after the base has checked the paint lock.
    virtual void PaintObject(QPainter& painter);
    // The shown state changed (ShowState, the paint lock).
    virtual void StateShown() {}
    void MarkTextDirty() { FLayout.Dirty = true; }
    void Repaint() { update(); }

    TBalloonShape FShape;
    TBalloonLook FLook;
    mutable TTextLayout FLayout;
    bool FPainting = false;
    bool FTransparent = true;

private:
    void ApplyFocus(TBalloonFocus focus);
    void TypingTimerFired();
    void DiscardTypingTimer();

    TClientImageCard* FCard = nullptr;
    QPointer<QObject> FCardAlive; // the card's token: gone once the card is going
    bool FBalloonFocusVisible = true;
    bool FMouseIsDown = false;
    bool FModified = true;
    bool FBlackWhite = false;
    bool FInitialFocus = true;
    int FSequence = 0;
    QPoint FDown;
    QTimer* FTypingTimer = nullptr;
};

// A text object: talk, think or stress balloon, or a plain text field.
class TTextBaloon : public TClientTextBalloon {
    Q_OBJECT
public:
    explicit TTextBaloon(TClientImageCard* card);

    ~TTextBaloon() override;

    TRotateType RotateType() const { return FLook.RotateType; }
    void SetRotateType(TRotateType type);

    // A dragged pointer reaching past the object's bounds is drawn by a sibling widget just
    // under the object that lets the mouse through (the object's own widget cannot draw
    // outside itself); none while the pointer stays inside. Its geometry is in the parent.
    QWidget* TailPiece() const { return FTailPiece; }
    // Draws the object's shape without its text onto a widget at PieceGeometry (in the
    // parent), leaving out what the object itself covers.
    void PaintTailPiece(QPainter& painter, const QRect& pieceGeometry);

protected:
    void PaintObject(QPainter& painter) override;
    void StateShown() override;
    bool event(QEvent* event) override;

private:
    void UpdateTailPiece();

    QPointer<QWidget> FTailPiece;
};
