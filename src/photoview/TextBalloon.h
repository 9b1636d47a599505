#pragma once
// The controls of the objects on a photo: talk, think and stress balloons and plain text
// fields (TTextBaloon), and the base they share with picture objects (TClientTextBalloon).
// Each is a child control of the image card's inner panel, registered with the card. A
// control holds no object of its own: it paints the state the view hands it from the
// document and reports the mouse to the view, which turns it into document operations.
#include "canvas/CardObject.h"
#include "canvas/ImageCard.h"
#include "objects/BalloonPainter.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QMenu;
class QTimer;

class TClientTextBalloon;

using TObjectMouseEvent =
    std::function<void(TClientTextBalloon* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos)>;

class TClientTextBalloon : public QWidget, public TCardObject {
    Q_OBJECT
public:
    // Owned by Card and a child of its inner panel, registered with its objects.
    explicit TClientTextBalloon(TClientImageCard* card);
    ~TClientTextBalloon() override;

    // The owner card; none once it is being destroyed.
    TClientImageCard* Card() const { return FCardAlive ? FCard : nullptr; }

    // What is shown, as the last ShowState gave it.
    int LineWidth() const { return FShape.LineWidth; }
    int CornerDegree() const { return FShape.CornerDegree; }
    TBalloonFocus BalloonFocus() const { return FShape.Focus; }
    bool BalloonFocusVisible() const { return FBalloonFocusVisible; }
    double BalloonFocusSize() const { return FShape.FocusSize; }
    double FocusLeft() const { return FShape.FocusLeft; }
    double FocusTop() const { return FShape.FocusTop; }
    double FocusRight() const { return FShape.FocusRight; }
    double FocusBottom() const { return FShape.FocusBottom; }
    QString Text() const { return FLook.Text; }
    QFont Font() const { return FLook.Font; }
    QColor FontColor() const { return FLook.FontColor; }
    TBalloonType BalloonType() const { return FShape.Type; }
    QColor BalloonColor() const { return FLook.BalloonColor; }
    bool BorderVisible() const { return FLook.BorderVisible; }
    bool ColorSet() const { return FLook.ColorSet; }
    QColor LineColor() const { return FLook.LineColor; }
    bool LineColorSet() const { return FLook.LineColorSet; }
    bool Transparent() const { return FTransparent; }
    TRotateType RotateType() const { return FLook.RotateType; }
    bool MouseIsDown() const { return FMouseIsDown; }
    // While printing (the view is busy) the object shows no editing aids.
    bool Printing() const { return FLook.Printing; }
    void SetPrinting(bool on);
    // The text fits at a readable size (8 points or more) at the object's current size.
    bool TextFit() const;

    // Input for the view: a press and a release of a mouse button on the object (a drag moves
    // the control inside its parent until the release), and its pop-up menu.
    QPointer<QMenu> PopupMenu; // shown on a right-button press
    TObjectMouseEvent OnMouseDown;
    TObjectMouseEvent OnMouseUp;

    // Shows an object whose state the document keeps: its shape at the shown scale, its look
    // and flags. The widget's geometry is the caller's. A text that grew or shrank by one
    // character repaints a second after the last key, as typing does.
    void ShowState(const TBalloonShape& shape, const TBalloonLook& look, bool transparent, bool focusVisible,
                   int sequence);

    // What the painters read, from the shown state.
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

    // The object's own drawing.
    virtual void PaintObject(QPainter& painter);
    // The shown state changed.
    virtual void StateShown() {}
    void MarkTextDirty() { FLayout.Dirty = true; }
    void Repaint() { update(); }

    TBalloonShape FShape;
    TBalloonLook FLook;
    mutable TTextLayout FLayout;
    bool FPainting = false;
    bool FTransparent = true;

private:
    void TypingTimerFired();
    void DiscardTypingTimer();

    TClientImageCard* FCard = nullptr;
    QPointer<QObject> FCardAlive; // the card's token: gone once the card is going
    bool FBalloonFocusVisible = true;
    bool FMouseIsDown = false;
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
