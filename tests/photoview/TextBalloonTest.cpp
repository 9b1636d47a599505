// Text objects as controls on the card: defaults, setters, the size model, typing, dragging,
// the mouse hook and the pop-up menu, modified tracking and the paint lock.
#include "ObjectTestSupport.h"
#include "photoview/TextBalloon.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

// Counts the paints an object receives.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget* w) { w->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

} // namespace

using TextBalloonTest = CardTest;

TEST_F(TextBalloonTest, CreationDefaults)
{
    auto* a = new TTextBaloon(&Card);
    auto* b = new TTextBaloon(&Card);
    EXPECT_EQ(a->parentWidget(), Card.InnerPanel());
    EXPECT_EQ(Card.CardObjects(), (QList<TCardObject*>{a, b}));
    EXPECT_EQ(a->size(), QSize(220, 100));
    EXPECT_EQ(a->BalloonFocus(), bfRight);
    EXPECT_EQ(a->FocusRight(), 20.0);
    EXPECT_EQ(a->FocusLeft() + a->FocusTop() + a->FocusBottom(), 0.0);
    EXPECT_EQ(a->LineWidth(), 1);
    EXPECT_EQ(a->CornerDegree(), 60);
    EXPECT_EQ(a->BalloonFocusSize(), 20.0);
    EXPECT_TRUE(a->BalloonFocusVisible());
    EXPECT_EQ(a->BalloonType(), btTalk);
    EXPECT_EQ(a->BalloonColor(), QColor(Qt::white));
    EXPECT_FALSE(a->ColorSet());
    EXPECT_EQ(a->LineColor(), QColor(Qt::black));
    EXPECT_FALSE(a->LineColorSet());
    EXPECT_TRUE(a->Transparent());
    EXPECT_TRUE(a->BorderVisible());
    EXPECT_TRUE(a->Modified());
    EXPECT_FALSE(a->PaintLock());
    EXPECT_TRUE(a->AllowDragging);
    EXPECT_EQ(a->ScalePerc, 1.0);
    EXPECT_EQ(a->RotateType(), rtNone);
    EXPECT_EQ(a->Font().family(), QStringLiteral("Comic Sans MS"));
    delete a;
    EXPECT_EQ(Card.CardObjects(), QList<TCardObject*>{b});
}

TEST_F(TextBalloonTest, PointerStripFollowsTheDirection)
{
    TTextBaloon o(&Card);
    o.move(300, 200);
    o.SetBalloonFocus(bfBottom);
    EXPECT_EQ(o.geometry(), QRect(300, 200, 200, 120));
    EXPECT_EQ(o.FocusBottom(), 20.0);
    EXPECT_EQ(o.FocusRight(), 0.0);
    o.SetBalloonFocus(bfTopLeft);
    EXPECT_EQ(o.geometry(), QRect(280, 180, 220, 120));

    // The size is truncated and the strip widens with it.
    o.SetBalloonFocus(bfRight);
    o.SetBalloonFocusSize(35.7);
    EXPECT_EQ(o.BalloonFocusSize(), 35.0);
    EXPECT_EQ(o.geometry(), QRect(300, 200, 235, 100));
    EXPECT_EQ(o.FocusRight(), 35.0);

    o.SetBalloonFocusVisible(false);
    EXPECT_EQ(o.BalloonFocus(), bfNone);
    EXPECT_EQ(o.size(), QSize(200, 100));
}

TEST_F(TextBalloonTest, TypeChanges)
{
    // As the photo window makes them: 200 x 100, then the type and direction.
    struct TCase {
        TBalloonType Type;
        TBalloonFocus Focus;
        QSize Size;
    };
    for (const TCase c : {TCase{btTalk, bfBottom, {180, 120}}, TCase{btThink, bfBottomRight, {200, 120}},
                          TCase{btScreem, bfNone, {180, 100}}, TCase{btText, bfNone, {180, 100}}}) {
        TTextBaloon o(&Card);
        o.resize(200, 100);
        o.SetBalloonType(c.Type);
        o.SetBalloonFocus(c.Focus);
        EXPECT_EQ(o.size(), c.Size) << "type " << c.Type;
    }
    TTextBaloon t(&Card);
    t.SetBalloonType(btText);
    EXPECT_EQ(t.BalloonFocusSize(), 0.0);
    EXPECT_EQ(t.size(), QSize(200, 100));
    TTextBaloon s(&Card);
    s.SetBalloonType(btScreem);
    EXPECT_EQ(s.BalloonFocus(), bfNone);
    EXPECT_EQ(s.BalloonFocusSize(), 20.0); // the spike depth
}

TEST_F(TextBalloonTest, ColoursBorderAndRotation)
{
    TTextBaloon o(&Card);
    o.SetModified(false);
    o.SetLineColor(Qt::black); // the same colour still counts as chosen
    EXPECT_TRUE(o.LineColorSet());
    o.SetBalloonColor(Qt::white);
    EXPECT_TRUE(o.ColorSet());
    EXPECT_TRUE(o.Modified());

    o.SetModified(false);
    o.SetTransparent(true);
    EXPECT_FALSE(o.ColorSet());
    o.SetTransparent(false);
    EXPECT_TRUE(o.ColorSet());
    EXPECT_FALSE(o.Modified());

    o.setGeometry(100, 100, 220, 100);
    o.SetBorderVisible(false);
    EXPECT_EQ(o.geometry(), QRect(101, 101, 218, 98));
    o.SetBorderVisible(true);
    EXPECT_EQ(o.geometry(), QRect(100, 100, 220, 100));
    EXPECT_FALSE(o.Modified());

    o.SetBalloonType(btText);
    o.resize(180, 100);
    o.SetRotateType(rt90);
    EXPECT_EQ(o.size(), QSize(100, 180));
    o.SetRotateType(rt270);
    EXPECT_EQ(o.size(), QSize(100, 180));
    o.SetRotateType(rt180);
    EXPECT_EQ(o.size(), QSize(180, 100));
    o.SetRotateType(rtNone);
    EXPECT_EQ(o.size(), QSize(180, 100));
}

TEST_F(TextBalloonTest, ModifiedAndPaintLock)
{
    TTextBaloon o(&Card);
    o.SetModified(false);
    o.SetPaintLock(true);
    o.SetText(QStringLiteral("a long text while locked"));
    o.SetModified(true);
    EXPECT_FALSE(o.Modified());
    o.SetPaintLock(false);
    o.SetCornerDegree(80);
    EXPECT_TRUE(o.Modified());
    o.SetModified(false);
    o.SetCornerDegree(80); // unchanged: nothing
    EXPECT_FALSE(o.Modified());

    // Locked, the object paints nothing.
    o.SetBalloonColor(Qt::yellow);
    o.SetPaintLock(true);
    const QImage locked = ObjectTest::RenderWidget(&o, Qt::white);
    EXPECT_EQ(ObjectTest::CountColour(locked, locked.rect(), Qt::white, 0), locked.width() * locked.height());
    o.SetPaintLock(false);
    const QImage shown = ObjectTest::RenderWidget(&o, Qt::white);
    EXPECT_GT(ObjectTest::CountColour(shown, shown.rect(), Qt::yellow, 10), 1000);
}

TEST_F(TextBalloonTest, TypingRepaintsOnceAfterAPauseALargeChangeAtOnce)
{
    // On its own, so that no repaint of a parent reaches it.
    auto* o = new TTextBaloon(nullptr);
    o->show();
    QCoreApplication::processEvents();
    TPaintCounter paints(o);
    QTest::qWait(200); // let the first paint of the new object pass
    paints.Count = 0;

    o->SetText(QStringLiteral("H"));
    o->SetText(QStringLiteral("He"));
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.Count, 0); // deferred while typing
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.Count > 0; }, 5000));
    EXPECT_EQ(o->Text(), QStringLiteral("He"));
    const int afterPause = paints.Count;

    o->SetText(QStringLiteral("Hello, pasted text"));
    QCoreApplication::processEvents();
    EXPECT_GT(paints.Count, afterPause);
    delete o;
}

TEST_F(TextBalloonTest, DraggingStaysInsideTheParent)
{
    auto* o = new TTextBaloon(&Card);
    o->move(100, 100);
    o->show();
    o->SetModified(false);
    const int parentWidth = o->parentWidget()->width();
    int hooked = 0;
    o->HookProc = [&](int message) {
        EXPECT_EQ(message, hmMouseDown);
        ++hooked;
    };
    int released = 0;
    o->OnMouseUp = [&](TClientTextBalloon* sender, Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
        EXPECT_EQ(sender, o);
        ++released;
    };
    QTest::mousePress(o, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(o->MouseIsDown());
    EXPECT_EQ(hooked, 1);
    QTest::mouseMove(o, QPoint(60, 30));
    EXPECT_EQ(o->pos(), QPoint(150, 120));
    EXPECT_TRUE(o->Modified());
    QTest::mouseMove(o, QPoint(5000, 30));
    EXPECT_EQ(o->x(), parentWidth - o->width());
    QTest::mouseMove(o, QPoint(-5000, -5000));
    EXPECT_EQ(o->pos(), QPoint(0, 0));
    QTest::mouseRelease(o, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(o->MouseIsDown());
    EXPECT_EQ(released, 1);

    o->AllowDragging = false;
    QTest::mousePress(o, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(o, QPoint(60, 60));
    QTest::mouseRelease(o, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(o->pos(), QPoint(0, 0));
    delete o;
}

TEST_F(TextBalloonTest, RightButtonShowsThePopupMenu)
{
    auto* o = new TTextBaloon(&Card);
    o->show();
    QMenu menu;
    menu.addAction(QStringLiteral("Delete object"));
    o->PopupMenu = &menu;
    int released = 0;
    o->OnMouseUp = [&](TClientTextBalloon*, Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
        EXPECT_EQ(button, Qt::RightButton);
        ++released;
    };
    // The window behind the object has a menu of its own, which must not come up over it.
    Card.setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy windowMenu(&Card, &QWidget::customContextMenuRequested);
    QTest::mousePress(o, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(o->MouseIsDown());
    EXPECT_TRUE(menu.isVisible());
    // The window system follows the press with a context-menu event to the same widget.
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(20, 20), o->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(o, &byMouse);
    EXPECT_TRUE(byMouse.isAccepted());
    EXPECT_EQ(windowMenu.count(), 0);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
    QTest::mouseRelease(o, Qt::RightButton, {}, QPoint(20, 20));

    // The menu key shows the object's menu, again without the window's.
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(5, 5), o->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(o, &byKey);
    EXPECT_TRUE(byKey.isAccepted());
    EXPECT_EQ(windowMenu.count(), 0);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
    delete o;
}

TEST_F(TextBalloonTest, KeysReachOnKeypress)
{
    TTextBaloon o(&Card);
    o.show();
    QString typed;
    o.OnKeypress = [&](TClientTextBalloon*, QChar& key) { typed += key; };
    QTest::keyClicks(&o, QStringLiteral("ok!"));
    EXPECT_EQ(typed, QStringLiteral("ok!"));
}

TEST_F(TextBalloonTest, TextFitAtTheObjectsSize)
{
    TTextBaloon o(&Card);
    o.SetText(QStringLiteral("Hi"));
    EXPECT_TRUE(o.TextFit());
    QString many;
    for (int i = 0; i < 60; ++i)
        many += QStringLiteral("word ");
    o.SetText(many);
    EXPECT_FALSE(o.TextFit());
    o.resize(1000, 700);
    EXPECT_TRUE(o.TextFit());
}

TEST(TextBalloonLifetime, ObjectsGoWithTheirCard)
{
    ObjectTest::EnsureFonts();
    TSandbox sandbox;
    const QString photo = sandbox.Path(QStringLiteral("photo.bmp"));
    ASSERT_TRUE(WriteBmp24(ObjectTest::SolidImage(200, 100, Qt::white), photo));
    // On a loaded card (children of the inner panel) and on a card not built yet.
    for (const bool built : {true, false}) {
        auto* card = new TImageCard;
        if (built) {
            card->resize(220, 120);
            card->show();
            card->SetFilename(photo);
            card->LoadImage();
            ASSERT_NE(card->InnerPanel(), nullptr);
        }
        auto* a = new TTextBaloon(card);
        new TTextBaloon(card);
        EXPECT_EQ(card->CardObjects().size(), 2);
        delete a;
        EXPECT_EQ(card->CardObjects().size(), 1);
        delete card; // the remaining object goes with it without touching the dead card
    }
}

namespace {
const QColor Fill(255, 240, 120);
const QColor TextRed(200, 0, 0);
} // namespace

using namespace ObjectTest;

TEST(BalloonPaint, ObjectPaintsItselfWhileDraggedUnfilledAndWithoutText)
{
    EnsureFonts();
    TTextBaloon o(nullptr);
    o.SetBalloonColor(Fill);
    o.SetFontColor(TextRed);
    o.SetText(QStringLiteral("Drag me"));
    const QImage still = RenderWidget(&o);
    EXPECT_FALSE(BoundsOfColour(still, TextRed, 80).isEmpty());
    EXPECT_TRUE(Near(still.pixel(100, 15), Fill.rgb(), 10));
    o.show();
    QTest::mousePress(&o, Qt::LeftButton, {}, QPoint(50, 50));
    const QImage dragged = RenderWidget(&o);
    EXPECT_TRUE(BoundsOfColour(dragged, TextRed, 80).isEmpty());
    EXPECT_TRUE(Near(dragged.pixel(100, 15), qRgb(255, 255, 255), 10));
    EXPECT_TRUE(IsDark(dragged.pixel(0, 50)));
    QTest::mouseRelease(&o, Qt::LeftButton, {}, QPoint(50, 50));
}
