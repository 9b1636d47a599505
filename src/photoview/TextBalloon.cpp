/*
 * Shows a balloon or text field on an image card and reports mouse presses and releases through
 * callbacks. ShowState copies the given state into FShape and FLook and asks for a repaint;
 * painting reads it back through Data(), which puts in the widget's current size and mouse state.
 * TTextBaloon draws the balloon and keeps a sibling widget for what reaches outside its bounds,
 * brought up to date by StateShown and by geometry, stacking, visibility and parent events. The
 * control registers with its card on construction and withdraws on destruction only while the
 * card's token lives.
 */
#include "photoview/TextBalloon.h"

#include "canvas/ImageCard.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Objects live on the card's inner panel; before the card has built it, on the card.
QWidget* ObjectParent(TClientImageCard* card)
{
    if (!card)
        return nullptr;
    if (card->InnerPanel())
        return card->InnerPanel();
    return card;
}

// A child of the card that goes before any object parented directly on the card: a card
// being destroyed has already dropped its object list by the time those objects go.
QObject* CardAliveToken(TClientImageCard* card)
{
    // The first object on a card makes the token and later ones find it by name, so they share
    // one.
    static const QString name = QStringLiteral("glim_objects_card_alive");
    if (QObject* token = card->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return token;
    auto* token = new QObject(card);
    token->setObjectName(name);
    return token;
}

// Repaint after the last key of a burst of typing.
constexpr int TypingDelayMs = 1000;

} // namespace

TClientTextBalloon::TClientTextBalloon(TClientImageCard* card)
    : QWidget()
    , FCard(card)
{
    if (card) {
        // The token must exist before setParent, so that it comes ahead of this control among the
        // card's children.
        FCardAlive = CardAliveToken(card);
        setParent(ObjectParent(card));
    }
    setFocusPolicy(Qt::ClickFocus);
    if (card)
        card->AddCardObject(this);
}

TClientTextBalloon::~TClientTextBalloon()
{
    // A card being destroyed has cleared the pointer already and needs no news.
    if (FCardAlive && FCard)
        FCard->RemoveCardObject(this);
}

void TClientTextBalloon::DiscardTypingTimer()
{
    if (!FTypingTimer)
        return;
    // TypingTimerFired gets here from the timer's own signal, so the timer may not be deleted on
    // the spot. With the pointer cleared, the next key makes a new timer.
    FTypingTimer->stop();
    FTypingTimer->deleteLater();
    FTypingTimer = nullptr;
}

void TClientTextBalloon::TypingTimerFired()
{
    DiscardTypingTimer();
    Repaint();
}

void TClientTextBalloon::ShowState(const TBalloonShape& shape, const TBalloonLook& look, bool transparent,
                                   bool focusVisible, int sequence)
{
    // The old text and the layout comparison have to be taken before FLook and FShape are
    // overwritten.
    const QString oldText = FLook.Text;
    const bool layoutChanged = look.Font != FLook.Font || look.RotateType != FLook.RotateType ||
                               shape.Type != FShape.Type || shape.Focus != FShape.Focus;
    FShape = shape;
    // The size comes from the widget, not from the caller's shape.
    FShape.Width = width();
    FShape.Height = height();
    // The mouse and printing flags belong to the control, so they survive the new look; without
    // this a state shown during printing would end the printing mode.
    const bool mouseIsDown = FLook.MouseIsDown;
    const bool printing = FLook.Printing;
    FLook = look;
    FLook.MouseIsDown = mouseIsDown;
    FLook.PaintLock = false;
    FLook.Printing = printing;
    FTransparent = transparent;
    FBalloonFocusVisible = focusVisible;
    FSequence = sequence;
    if (layoutChanged)
        MarkTextDirty();
    // A length difference of 0 or 1 counts as typing, so "cat" to "cut" waits as well, while
    // pasting five characters repaints at once.
    if (oldText != look.Text && std::abs(look.Text.size() - oldText.size()) < 2) {
        // Typing: one repaint a second after the last key.
        if (!FTypingTimer) {
            FTypingTimer = new QTimer(this);
            FTypingTimer->setSingleShot(true);
            connect(FTypingTimer, &QTimer::timeout, this, &TClientTextBalloon::TypingTimerFired);
        }
        // Starting a running timer begins the wait anew, so a burst of keys ends in one repaint.
        // StateShown is not delayed.
        FTypingTimer->start(TypingDelayMs);
        StateShown();
        return;
    }
    // This repaint covers any typing still waiting for its own.
    DiscardTypingTimer();
    Repaint();
    StateShown();
}

void TClientTextBalloon::SetPrinting(bool on) { FLook.Printing = on; }

TBalloonShape TClientTextBalloon::Shape() const
{
    TBalloonShape s = FShape;
    s.Width = width();
    s.Height = height();
    // ShowState received the shape at the shown scale already, so the painters get a factor of 1.
    s.ScalePerc = 1.0;
    return s;
}

TBalloonData TClientTextBalloon::Data() const
{
    TBalloonData d;
    d.Shape = Shape();
    d.Look = FLook;
    d.Look.MouseIsDown = FMouseIsDown;
    return d;
}

TTailPoints TClientTextBalloon::TailPoints() const { return ComputeTail(Shape(), height()); }

bool TClientTextBalloon::TextFit() const
{
    const QSize box = FitTextBox(Shape());
    return FindFontSize(FLook.Text, FLook.Font, box.width(), box.height()).Fits();
}

void TClientTextBalloon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintObject(painter);
}

void TClientTextBalloon::PaintObject(QPainter& painter)
{
    // Only sets the painter up; a derived class adds its drawing.
    PrepareBalloonPainter(painter, Data(), FShape.LineWidth);
}

void TClientTextBalloon::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    FMouseIsDown = true;
    FDown = at;
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), at);
    // The release is reported here, before the menu opens, since an open menu takes over the
    // mouse. During this OnMouseUp the control still counts as pressed, unlike in
    // mouseReleaseEvent.
    if (event->button() == Qt::RightButton && PopupMenu) {
        if (OnMouseUp)
            OnMouseUp(this, event->button(), event->modifiers(), at);
        PopupMenu->popup(mapToGlobal(at));
        // popup() returns at once; clearing the flag here keeps later mouse moves from dragging
        // the control.
        FMouseIsDown = false;
    }
    event->accept();
}

void TClientTextBalloon::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (FMouseIsDown) {
        // The control follows the mouse inside its parent; the view moves the object on the
        // release.
        int left = at.x() + x() - FDown.x();
        // The event position is relative to the control, which itself moves, so its own position
        // is added: pressed at 5 with the control at 40, a mouse at 12 moves it to 47.
        int top = at.y() + y() - FDown.y();
        if (QWidget* parent = parentWidget()) {
            // The outer max wins for a control larger than its parent, which then stays at 0.
            left = std::max(0, std::min(left, parent->width() - width()));
            top = std::max(0, std::min(top, parent->height() - height()));
        }
        move(left, top);
    }
    event->accept();
}

void TClientTextBalloon::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Cleared before the callback, so that Data() read from there already shows the button up.
    FMouseIsDown = false;
    if (OnMouseUp)
        OnMouseUp(this, event->button(), event->modifiers(), at);
    Repaint();
    event->accept();
}

void TClientTextBalloon::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse && PopupMenu && !PopupMenu->isVisible())
        PopupMenu->popup(mapToGlobal(event->pos()));
}

// --- TTextBaloon ---

namespace {

// The piece of a dragged pointer outside its object: painted by the object, transparent for
// the mouse.
class TTailPiece : public QWidget {
public:
    TTailPiece(TTextBaloon* owner, QWidget* parent)
        : QWidget(parent)
        , FOwner(owner)
    {
        setObjectName(QStringLiteral("TailPiece"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The piece is a child of the object's parent, so it can outlive the object.
        if (!FOwner)
            return;
        QPainter painter(this);
        FOwner->PaintTailPiece(painter, geometry());
    }

private:
    QPointer<TTextBaloon> FOwner;
};

} // namespace

TTextBaloon::TTextBaloon(TClientImageCard* card)
    : TClientTextBalloon(card)
{
}

// The parent owns the piece, so it would stay behind without this; if the parent deleted it first,
// the QPointer is null and nothing happens.
TTextBaloon::~TTextBaloon() { delete FTailPiece.data(); }

void TTextBaloon::StateShown() { UpdateTailPiece(); }

bool TTextBaloon::event(QEvent* event)
{
    // The base class handles the event first, so the piece is placed after the control's own
    // handling.
    const bool handled = TClientTextBalloon::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
    case QEvent::ParentChange:
        UpdateTailPiece();
        break;
    default:
        break;
    }
    return handled;
}

void TTextBaloon::UpdateTailPiece()
{
    const TBalloonShape s = Shape();
    QRectF reach;
    if (s.FreeTip && s.Type == btTalk)
        reach = TalkOutlinePath(s, rect()).boundingRect();
    else if (s.FreeTip && s.Type == btThink)
        for (const QRectF& bubble : FreeThoughtBubbles(s))
            reach |= bubble;
    // The margin leaves room for the line around the outline: a line width of 3 widens the area by
    // 5 on each side.
    const int pen = s.LineWidth + 2;
    QWidget* parent = parentWidget();
    // Nothing past the parent shows, however far the tip is.
    const QRect piece = parent ? reach.toAlignedRect().adjusted(-pen, -pen, pen, pen).intersected(parent->rect().translated(-pos()))
                               : QRect();
    // The piece is hidden, not deleted, so it can be used again under the same parent.
    if (!parent || piece.isEmpty() || rect().contains(piece) || !isVisible()) {
        if (FTailPiece)
            FTailPiece->hide();
        return;
    }
    // stackUnder works only between siblings, so a change of parent needs a new piece.
    if (!FTailPiece || FTailPiece->parentWidget() != parent) {
        delete FTailPiece.data();
        FTailPiece = new TTailPiece(this, parent);
    }
    // The area was computed relative to this control; adding pos() turns it into the parent's
    // coordinates.
    FTailPiece->setGeometry(piece.translated(pos()));
    FTailPiece->stackUnder(this);
    FTailPiece->show();
    // Needed even when the geometry is unchanged, as the colours or line may differ.
    FTailPiece->update();
}

void TTextBaloon::PaintTailPiece(QPainter& painter, const QRect& pieceGeometry)
{
    // With the object at (100, 50) and the piece at (80, 40) the offset is (20, 10), which puts
    // the painter's origin on the object's corner.
    const QPoint offset = pos() - pieceGeometry.topLeft();
    QRegion outside(QRect(QPoint(), pieceGeometry.size()));
    outside -= QRegion(geometry().translated(-pieceGeometry.topLeft()));
    // The clip is in the piece's coordinates, so it has to be set before the painter is
    // translated.
    painter.setClipRegion(outside);
    painter.translate(offset);
    // Data() returns a copy, so clearing the text leaves FLook alone; the local layout likewise
    // keeps this textless drawing away from FLayout.
    TBalloonData data = Data();
    data.Look.Text.clear();
    TTextLayout layout;
    PrepareBalloonPainter(painter, data, FShape.LineWidth);
    DrawBalloon(painter, data, layout, rect());
}

void TTextBaloon::PaintObject(QPainter& painter)
{
    TClientTextBalloon::PaintObject(painter);
    // A paint started while DrawBalloon is still running stops here, so FLayout is not used by two
    // drawings at once.
    if (FPainting)
        return;
    FPainting = true;
    const TBalloonData data = Data();
    PrepareBalloonPainter(painter, data, FShape.LineWidth);
    DrawBalloon(painter, data, FLayout, QRect(0, 0, width(), height()));
    FPainting = false;
}

