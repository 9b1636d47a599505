#include "photoview/TextBalloon.h"

#include "canvas/ImageCard.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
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
        FCardAlive = CardAliveToken(card);
        setParent(ObjectParent(card));
    }
    setFocusPolicy(Qt::ClickFocus);
    FModified = true;
    FLook.PaintLock = false;
    FShape.LineWidth = 1;
    FInitialFocus = true;
    resize(200, 100);
    FLook.Font = QFont(QStringLiteral("Comic Sans MS"));
    FShape.Type = btTalk;
    FShape.CornerDegree = 60;
    FShape.FocusSize = 20.0;
    FBalloonFocusVisible = true;
    FShape.FocusLeft = FShape.FocusTop = FShape.FocusRight = FShape.FocusBottom = 0.0;
    FShape.Focus = bfRight; // during creation no strip is removed first
    SetBalloonFocus(bfRight);
    FLook.BorderVisible = true;
    FLook.BalloonColor = Qt::white;
    FLook.ColorSet = false;
    ScalePerc = 1.0;
    FLook.LineColor = Qt::black;
    FLook.LineColorSet = false;
    FTransparent = true;
    if (card)
        card->AddCardObject(this);
}

TClientTextBalloon::~TClientTextBalloon()
{
    // A card being destroyed has cleared the pointer already and needs no news.
    if (FCardAlive && FCard)
        FCard->RemoveCardObject(this);
}

void TClientTextBalloon::SetLineWidth(int width)
{
    if (width == FShape.LineWidth)
        return;
    FShape.LineWidth = width;
    Repaint();
    SetModified(true);
}

void TClientTextBalloon::SetCornerDegree(int degree)
{
    if (degree == FShape.CornerDegree)
        return;
    FShape.CornerDegree = degree;
    Repaint();
    SetModified(true);
}

void TClientTextBalloon::ApplyFocus(TBalloonFocus focus)
{
    TBalloonShape s = Shape();
    QPoint position = pos();
    ChangeFocus(s, position, focus, FInitialFocus);
    FShape.Focus = s.Focus;
    FShape.FocusLeft = s.FocusLeft;
    FShape.FocusTop = s.FocusTop;
    FShape.FocusRight = s.FocusRight;
    FShape.FocusBottom = s.FocusBottom;
    setGeometry(position.x(), position.y(), std::max(0, s.Width), std::max(0, s.Height));
    MarkTextDirty();
    Repaint();
    FInitialFocus = false;
    SetModified(true);
}

void TClientTextBalloon::SetBalloonFocus(TBalloonFocus focus) { ApplyFocus(focus); }

void TClientTextBalloon::SetBalloonFocusVisible(bool on)
{
    if (on == FBalloonFocusVisible)
        return;
    FBalloonFocusVisible = on;
    SetBalloonFocus(bfNone);
}

void TClientTextBalloon::SetBalloonFocusSize(double size)
{
    if (size == FShape.FocusSize)
        return;
    FShape.FocusSize = std::trunc(size);
    ApplyFocus(FShape.Focus);
}

void TClientTextBalloon::DiscardTypingTimer()
{
    if (!FTypingTimer)
        return;
    FTypingTimer->stop();
    FTypingTimer->deleteLater();
    FTypingTimer = nullptr;
}

void TClientTextBalloon::TypingTimerFired()
{
    DiscardTypingTimer();
    Repaint();
}

void TClientTextBalloon::SetText(const QString& text)
{
    if (text == FLook.Text) {
        DiscardTypingTimer();
        return;
    }
    const qsizetype oldLength = FLook.Text.size();
    FLook.Text = text;
    SetModified(true);
    if (std::abs(text.size() - oldLength) < 2) {
        // Typing: one repaint a second after the last key.
        if (!FTypingTimer) {
            FTypingTimer = new QTimer(this);
            FTypingTimer->setSingleShot(true);
            connect(FTypingTimer, &QTimer::timeout, this, &TClientTextBalloon::TypingTimerFired);
        }
        FTypingTimer->start(TypingDelayMs);
    } else {
        DiscardTypingTimer();
        Repaint();
    }
}

void TClientTextBalloon::ShowState(const TBalloonShape& shape, const TBalloonLook& look, bool transparent,
                                   bool focusVisible, int sequence)
{
    const QString oldText = FLook.Text;
    const bool layoutChanged = look.Font != FLook.Font || look.RotateType != FLook.RotateType ||
                               shape.Type != FShape.Type || shape.Focus != FShape.Focus;
    FShape = shape;
    FShape.Width = width();
    FShape.Height = height();
    const bool mouseIsDown = FLook.MouseIsDown;
    const bool paintLock = FLook.PaintLock;
    const bool printing = FLook.Printing;
    FLook = look;
    FLook.MouseIsDown = mouseIsDown;
    FLook.PaintLock = paintLock;
    FLook.Printing = printing;
    FTransparent = transparent;
    FBalloonFocusVisible = focusVisible;
    FSequence = sequence;
    if (layoutChanged)
        MarkTextDirty();
    if (oldText != look.Text && std::abs(look.Text.size() - oldText.size()) < 2) {
        if (!FTypingTimer) {
            FTypingTimer = new QTimer(this);
            FTypingTimer->setSingleShot(true);
            connect(FTypingTimer, &QTimer::timeout, this, &TClientTextBalloon::TypingTimerFired);
        }
        FTypingTimer->start(TypingDelayMs);
        StateShown();
        return;
    }
    DiscardTypingTimer();
    Repaint();
    StateShown();
}

void TClientTextBalloon::SetFont(const QFont& font)
{
    if (font == FLook.Font)
        return;
    FLook.Font = font;
    // Another face wraps differently: the cached layout no longer holds.
    MarkTextDirty();
}

void TClientTextBalloon::SetFontColor(const QColor& color)
{
    if (color == FLook.FontColor)
        return;
    FLook.FontColor = color;
    Repaint();
    SetModified(true);
}

void TClientTextBalloon::SetBalloonType(TBalloonType type)
{
    if (type == FShape.Type)
        return;
    FShape.Type = type;
    MarkTextDirty();
    if (type == btScreem)
        SetBalloonFocus(bfNone);
    if (type == btText)
        SetBalloonFocusSize(0.0);
    Repaint();
    SetModified(true);
}

void TClientTextBalloon::SetBalloonColor(const QColor& color)
{
    if (FLook.ColorSet && color == FLook.BalloonColor)
        return;
    FLook.BalloonColor = color;
    FLook.ColorSet = true;
    Repaint();
    SetModified(true);
}

void TClientTextBalloon::SetLineColor(const QColor& color)
{
    FLook.LineColorSet = true;
    if (color == FLook.LineColor)
        return;
    FLook.LineColor = color;
    Repaint();
    SetModified(true);
}

void TClientTextBalloon::SetTransparent(bool on)
{
    FTransparent = on;
    FLook.ColorSet = !on;
    Repaint();
}

void TClientTextBalloon::SetBlackWhite(bool on)
{
    FBlackWhite = on;
    Repaint();
}

void TClientTextBalloon::SetBorderVisible(bool on)
{
    if (on == FLook.BorderVisible)
        return;
    FLook.BorderVisible = on;
    const QRect g = geometry();
    if (on)
        setGeometry(g.x() - 1, g.y() - 1, g.width() + 2, g.height() + 2);
    else
        setGeometry(g.x() + 1, g.y() + 1, std::max(0, g.width() - 2), std::max(0, g.height() - 2));
    Repaint();
}

void TClientTextBalloon::SetPrinting(bool on) { FLook.Printing = on; }

void TClientTextBalloon::SetModified(bool on)
{
    if (FLook.PaintLock)
        return;
    FModified = on;
}

void TClientTextBalloon::SetPaintLock(bool on)
{
    FLook.PaintLock = on;
    MarkTextDirty();
    StateShown();
}

TBalloonShape TClientTextBalloon::Shape() const
{
    TBalloonShape s = FShape;
    s.Width = width();
    s.Height = height();
    s.ScalePerc = ScalePerc;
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
    if (FLook.PaintLock)
        return;
    QPainter painter(this);
    PaintObject(painter);
}

void TClientTextBalloon::PaintObject(QPainter& painter)
{
    PrepareBalloonPainter(painter, Data(), FShape.LineWidth);
}

void TClientTextBalloon::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (HookProc)
        HookProc(hmMouseDown);
    FMouseIsDown = true;
    FDown = at;
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), at);
    if (event->button() == Qt::RightButton && PopupMenu) {
        if (OnMouseUp)
            OnMouseUp(this, event->button(), event->modifiers(), at);
        PopupMenu->popup(mapToGlobal(at));
        FMouseIsDown = false;
    }
    event->accept();
}

void TClientTextBalloon::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (FMouseIsDown && AllowDragging) {
        SetModified(true);
        int left = at.x() + x() - FDown.x();
        int top = at.y() + y() - FDown.y();
        if (QWidget* parent = parentWidget()) {
            left = std::max(0, std::min(left, parent->width() - width()));
            top = std::max(0, std::min(top, parent->height() - height()));
        }
        move(left, top);
    }
    if (OnMouseMove)
        OnMouseMove(this, event->modifiers(), at);
    event->accept();
}

void TClientTextBalloon::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const bool wasDown = FMouseIsDown;
    FMouseIsDown = false;
    if (OnMouseUp)
        OnMouseUp(this, event->button(), event->modifiers(), at);
    Repaint();
    if (wasDown && OnClick && rect().contains(at))
        OnClick(this);
    event->accept();
}

void TClientTextBalloon::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse && PopupMenu && !PopupMenu->isVisible())
        PopupMenu->popup(mapToGlobal(event->pos()));
}

void TClientTextBalloon::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty() || !OnKeypress) {
        QWidget::keyPressEvent(event);
        return;
    }
    for (QChar ch : text)
        OnKeypress(this, ch);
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

TTextBaloon::~TTextBaloon() { delete FTailPiece.data(); }

void TTextBaloon::StateShown() { UpdateTailPiece(); }

bool TTextBaloon::event(QEvent* event)
{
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
    const int pen = s.LineWidth + 2;
    QWidget* parent = parentWidget();
    // Nothing past the parent shows, however far the tip is.
    const QRect piece = parent ? reach.toAlignedRect().adjusted(-pen, -pen, pen, pen).intersected(parent->rect().translated(-pos()))
                               : QRect();
    if (!parent || piece.isEmpty() || rect().contains(piece) || !isVisible() || FLook.PaintLock) {
        if (FTailPiece)
            FTailPiece->hide();
        return;
    }
    if (!FTailPiece || FTailPiece->parentWidget() != parent) {
        delete FTailPiece.data();
        FTailPiece = new TTailPiece(this, parent);
    }
    FTailPiece->setGeometry(piece.translated(pos()));
    FTailPiece->stackUnder(this);
    FTailPiece->show();
    FTailPiece->update();
}

void TTextBaloon::PaintTailPiece(QPainter& painter, const QRect& pieceGeometry)
{
    if (FLook.PaintLock)
        return;
    const QPoint offset = pos() - pieceGeometry.topLeft();
    QRegion outside(QRect(QPoint(), pieceGeometry.size()));
    outside -= QRegion(geometry().translated(-pieceGeometry.topLeft()));
    painter.setClipRegion(outside);
    painter.translate(offset);
    TBalloonData data = Data();
    data.Look.Text.clear();
    TTextLayout layout;
    PrepareBalloonPainter(painter, data, FShape.LineWidth);
    DrawBalloon(painter, data, layout, rect());
}

void TTextBaloon::SetRotateType(TRotateType type)
{
    const auto quarter = [](TRotateType t) { return t == rt90 || t == rt270; };
    if (quarter(FLook.RotateType))
        resize(height(), width());
    FLook.RotateType = type;
    if (quarter(type))
        resize(height(), width());
    Repaint();
}

void TTextBaloon::PaintObject(QPainter& painter)
{
    TClientTextBalloon::PaintObject(painter);
    if (FPainting)
        return;
    FPainting = true;
    const TBalloonData data = Data();
    PrepareBalloonPainter(painter, data, FShape.LineWidth);
    DrawBalloon(painter, data, FLayout, QRect(0, 0, width(), height()));
    FPainting = false;
}

