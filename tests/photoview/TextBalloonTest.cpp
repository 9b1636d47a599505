// Text objects: the document's defaults and rules for them, and their controls on the card,
// which show what the document holds (the size model, typing, dragging, the pop-up menu).
#include "ViewTestSupport.h"
#include "photoview/TextBalloon.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <functional>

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
        // False lets the event go on to the widget, so counting a paint doesn't suppress it.
        return false;
    }
};

} // namespace

using TextBalloonTest = ViewTest;
using CardControlTest = CardTest;

TEST_F(TextBalloonTest, CreationDefaults)
{
    const TPhotoObject o = CreatedBalloonObject();
    // The 220 is a 200 wide body plus the 20 pixel pointer strip on the right; the height has no
    // strip.
    EXPECT_EQ(o.Bounds().size(), QSize(220, 100));
    EXPECT_EQ(o.Shape.Focus, bfRight);
    EXPECT_EQ(o.Shape.FocusRight, 20.0);
    EXPECT_EQ(o.Shape.FocusLeft + o.Shape.FocusTop + o.Shape.FocusBottom, 0.0);
    EXPECT_EQ(o.Shape.LineWidth, 1);
    EXPECT_EQ(o.Shape.CornerDegree, 60);
    EXPECT_EQ(o.Shape.FocusSize, 20.0);
    EXPECT_TRUE(o.BalloonFocusVisible);
    EXPECT_EQ(o.Shape.Type, btTalk);
    EXPECT_EQ(o.Look.BalloonColor, QColor(Qt::white));
    EXPECT_FALSE(o.Look.ColorSet);
    EXPECT_EQ(o.Look.LineColor, QColor(Qt::black));
    EXPECT_FALSE(o.Look.LineColorSet);
    EXPECT_TRUE(o.Transparent);
    EXPECT_TRUE(o.Look.BorderVisible);
    EXPECT_EQ(o.Look.RotateType, rtNone);
    EXPECT_EQ(o.Look.Font.family(), QStringLiteral("Comic Sans MS"));

    // Its controls: children of the card's inner panel, registered in order, gone with their
    // objects, showing the document's state.
    const int a = Add(o), b = Add(o);
    TClientTextBalloon* first = Control(a);
    TClientTextBalloon* second = Control(b);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parentWidget(), Card.InnerPanel());
    // The list keeps the order in which the objects were added.
    EXPECT_EQ(Card.CardObjects(), (QList<TCardObject*>{first, second}));
    EXPECT_EQ(first->size(), QSize(220, 100));
    EXPECT_EQ(first->BalloonFocus(), bfRight);
    EXPECT_EQ(first->FocusRight(), 20.0);
    EXPECT_EQ(first->LineWidth(), 1);
    EXPECT_EQ(first->CornerDegree(), 60);
    EXPECT_TRUE(first->BorderVisible());
    EXPECT_TRUE(first->Transparent());
    EXPECT_EQ(first->Font().family(), QStringLiteral("Comic Sans MS"));
    ASSERT_TRUE(Doc.DeleteObject(a));
    // Delivers pending deferred deletions at once, so the list is checked after the first control
    // has gone. The pointer to it must not be used from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Card.CardObjects(), QList<TCardObject*>{second});
}

// The body keeps its place in the photo while strips come and go around it: here it stays 200 x
// 100 at (300, 200), and only the bounds around it change.
TEST_F(TextBalloonTest, PointerStripFollowsTheDirection)
{
    TPhotoObject made = CreatedBalloonObject();
    made.Position = QPoint(300, 200);
    const int id = Add(made);
    const auto edit = [&](const std::function<void(TPhotoObject&)>& rule) { Doc.EditObject(id, rule); };
    // The strip moves from the right side to the bottom, so 220 x 100 becomes 200 x 120 and the
    // origin stays.
    edit([](TPhotoObject& o) { ObjectRules::SetFocus(o, bfBottom); });
    EXPECT_EQ(Object(id).Bounds(), QRect(300, 200, 200, 120));
    EXPECT_EQ(Object(id).Shape.FocusBottom, 20.0);
    EXPECT_EQ(Object(id).Shape.FocusRight, 0.0);
    // A corner direction takes a strip on two sides. Those on the left and top push the origin
    // back by 20 each, from (300, 200) to (280, 180), and the bounds grow to 220 x 120.
    edit([](TPhotoObject& o) { ObjectRules::SetFocus(o, bfTopLeft); });
    EXPECT_EQ(Object(id).Bounds(), QRect(280, 180, 220, 120));
    EXPECT_EQ(Control(id)->geometry(), View->ShownRect(QRect(280, 180, 220, 120)));

    // The size is truncated and the strip widens with it.
    edit([](TPhotoObject& o) { ObjectRules::SetFocus(o, bfRight); });
    // 35.7 becomes 35, and the width follows as 200 + 35 = 235.
    edit([](TPhotoObject& o) { ObjectRules::SetFocusSize(o, 35.7); });
    EXPECT_EQ(Object(id).Shape.FocusSize, 35.0);
    EXPECT_EQ(Object(id).Bounds(), QRect(300, 200, 235, 100));
    EXPECT_EQ(Object(id).Shape.FocusRight, 35.0);
    EXPECT_EQ(Control(id)->FocusRight(), 35.0);

    // Hiding the pointer also clears its direction, so the strip goes and the bare body of 200 x
    // 100 is left.
    edit([](TPhotoObject& o) { ObjectRules::SetFocusVisible(o, false); });
    EXPECT_EQ(Object(id).Shape.Focus, bfNone);
    EXPECT_EQ(Object(id).Bounds().size(), QSize(200, 100));
    EXPECT_EQ(Control(id)->size(), QSize(200, 100));
}

TEST_F(TextBalloonTest, TypeChanges)
{
    // As the photo window makes them: 200 x 100, then the type and direction.
    struct TCase {
        TBalloonType Type;
        QSize Size;
    };
    // Each size is checked twice, on the new object and on the control the view makes for it, so a
    // failure tells whether the rules or the view changed it.
    for (const TCase c : {TCase{btTalk, {180, 120}}, TCase{btThink, {200, 120}}, TCase{btScreem, {180, 100}},
                          TCase{btText, {180, 100}}}) {
        EXPECT_EQ(NewBalloonObject(c.Type).Bounds().size(), c.Size) << "type " << c.Type;
        EXPECT_EQ(Control(Add(NewBalloonObject(c.Type)))->size(), c.Size) << "type " << c.Type;
    }
    TPhotoObject t = CreatedBalloonObject();
    // Plain text has no pointer: its size drops to 0 and the strip goes with it, which takes the
    // width from 220 to 200.
    ObjectRules::SetType(t, btText);
    EXPECT_EQ(t.Shape.FocusSize, 0.0);
    EXPECT_EQ(t.Bounds().size(), QSize(200, 100));
    TPhotoObject s = CreatedBalloonObject();
    // This type loses its direction but keeps the size, so a direction of none doesn't imply a
    // size of 0.
    ObjectRules::SetType(s, btScreem);
    EXPECT_EQ(s.Shape.Focus, bfNone);
    EXPECT_EQ(s.Shape.FocusSize, 20.0); // the spike depth
}

TEST_F(TextBalloonTest, ColoursBorderAndRotation)
{
    TPhotoObject o = CreatedBalloonObject();
    ObjectRules::SetLineColor(o, Qt::black); // the same colour still counts as chosen
    EXPECT_TRUE(o.Look.LineColorSet);
    ObjectRules::SetBalloonColor(o, Qt::white);
    EXPECT_TRUE(o.Look.ColorSet);

    // The transparent flag and the chosen fill exclude each other: turning one on turns the other
    // off, and turning transparency off counts as choosing the colour again.
    ObjectRules::SetTransparent(o, true);
    EXPECT_FALSE(o.Look.ColorSet);
    ObjectRules::SetTransparent(o, false);
    EXPECT_TRUE(o.Look.ColorSet);

    o.SetBounds(QRect(100, 100, 220, 100));
    // Hiding the border takes one pixel off each side: (100, 100) moves to (101, 101), and 220 x
    // 100 shrinks to 218 x 98. Showing it again must give back exactly the old bounds, or repeated
    // switching would make the object drift.
    ObjectRules::SetBorderVisible(o, false);
    EXPECT_EQ(o.Bounds(), QRect(101, 101, 218, 98));
    const int id = Add(o);
    EXPECT_EQ(Control(id)->geometry(), View->ShownRect(QRect(101, 101, 218, 98)));
    EXPECT_FALSE(Control(id)->BorderVisible());
    ObjectRules::SetBorderVisible(o, true);
    EXPECT_EQ(o.Bounds(), QRect(100, 100, 220, 100));

    ObjectRules::SetType(o, btText);
    o.Shape.Width = 180;
    o.Shape.Height = 100;
    // A quarter turn swaps the sides of the bounds, 180 x 100 to 100 x 180.
    ObjectRules::SetRotateType(o, rt90);
    EXPECT_EQ(o.Bounds().size(), QSize(100, 180));
    // Going from one quarter turn to the other must leave the sides swapped. A rule that swapped
    // them on every call would give 180 x 100 here.
    ObjectRules::SetRotateType(o, rt270);
    EXPECT_EQ(o.Bounds().size(), QSize(100, 180));
    ObjectRules::SetRotateType(o, rt180);
    EXPECT_EQ(o.Bounds().size(), QSize(180, 100));
    ObjectRules::SetRotateType(o, rtNone);
    EXPECT_EQ(o.Bounds().size(), QSize(180, 100));
}

TEST_F(TextBalloonTest, AnUnchangedValueIsNoStep)
{
    const int id = Add(CreatedBalloonObject());
    // Counted after the object is added, so that only the edits below make a difference.
    const int steps = Doc.UndoStack()->count();
    EXPECT_TRUE(Doc.EditObject(id, [](TPhotoObject& o) { o.Shape.CornerDegree = 80; }));
    EXPECT_EQ(Doc.UndoStack()->count(), steps + 1);
    EXPECT_EQ(Control(id)->CornerDegree(), 80);
    Doc.EditObject(id, [](TPhotoObject& o) { o.Shape.CornerDegree = 80; }); // unchanged: no step
    EXPECT_EQ(Doc.UndoStack()->count(), steps + 1);

    // The control paints the document's fill.
    Doc.EditObject(id, [](TPhotoObject& o) { ObjectRules::SetBalloonColor(o, Qt::yellow); });
    // The body covers about 200 x 100 = 20000 pixels, so a limit of 1000 leaves ample room for the
    // border and the rounded corners.
    const QImage shown = ObjectTest::RenderWidget(Control(id), Qt::white);
    EXPECT_GT(ObjectTest::CountColour(shown, shown.rect(), Qt::yellow, 10), 1000);
}

TEST_F(TextBalloonTest, TypingRepaintsOnceAfterAPauseALargeChangeAtOnce)
{
    // On its own, so that no repaint of a parent reaches it; shown as the view shows it.
    auto* o = new TTextBaloon(nullptr);
    o->resize(220, 100);
    TPhotoObject object = CreatedBalloonObject();
    // Only the text differs between calls; the rest of the captured object stays the same, so a
    // repaint can't come from another change.
    const auto show = [&](const QString& text) {
        object.Look.Text = text;
        o->ShowState(object.Shape, object.Look, object.Transparent, object.BalloonFocusVisible, 0);
    };
    // Sets the empty text as the starting point before the counter is attached, so the next call
    // is a change of one character.
    show(QString());
    TPaintCounter paints(o);
    o->show();
    // The first paint of the new object passes before the typing starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints.Count > 0; }, 5000));
    // Lets paints still queued from showing the widget arrive before the count returns to zero.
    QCoreApplication::processEvents();
    paints.Count = 0;

    // Two changes of one character each, as typing gives them.
    show(QStringLiteral("H"));
    show(QStringLiteral("He"));
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.Count, 0); // deferred while typing
    // Both changes are waiting at this point. The wait ends with the first paint, and the text
    // must be the later one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.Count > 0; }, 5000));
    EXPECT_EQ(o->Text(), QStringLiteral("He"));
    const int afterPause = paints.Count;

    // The text jumps from 2 to 18 characters, so its paint must come within a single round of
    // events, with no pause.
    show(QStringLiteral("Hello, pasted text"));
    QCoreApplication::processEvents();
    EXPECT_GT(paints.Count, afterPause);
    delete o;
}

TEST_F(TextBalloonTest, DraggingStaysInsideTheParentAndMovesTheObject)
{
    TPhotoObject made = CreatedBalloonObject();
    made.Position = QPoint(100, 100);
    const int id = Add(made);
    TClientTextBalloon* o = Control(id);
    ASSERT_NE(o, nullptr);
    const QPoint start = o->pos();
    const int parentWidth = o->parentWidget()->width();
    // The press point (10, 10) is where the control is held; later moves are measured from it.
    QTest::mousePress(o, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(o->MouseIsDown());
    // Mouse positions are relative to the control: (60, 30) less the grip (10, 10) moves it by
    // (50, 20).
    QTest::mouseMove(o, QPoint(60, 30));
    EXPECT_EQ(o->pos(), start + QPoint(50, 20));
    // Far past the right edge, the control stops with its right side on the parent's.
    QTest::mouseMove(o, QPoint(5000, 30));
    EXPECT_EQ(o->x(), parentWidth - o->width());
    QTest::mouseMove(o, QPoint(-5000, -5000));
    EXPECT_EQ(o->pos(), QPoint(0, 0));
    EXPECT_EQ(Object(id).Position, QPoint(100, 100)); // the document moves on the release
    // Released at the grip point, so the release adds no move of its own.
    QTest::mouseRelease(o, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(o->MouseIsDown());
    // The control's place is in the parent's coordinates and the document's in the photo's, so the
    // expected value is converted.
    EXPECT_EQ(Object(id).Position, View->PhotoPoint(QPoint(0, 0)));
    EXPECT_EQ(View->SelectedObject(), id);
}

TEST_F(CardControlTest, RightButtonShowsThePopupMenu)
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
    // The press alone reports the button as up, opens the menu and leaves no drag running; the
    // test sends its release only later.
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(o->MouseIsDown());
    EXPECT_TRUE(menu.isVisible());
    // The window system follows the press with a context-menu event to the same widget.
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(20, 20), o->mapToGlobal(QPoint(20, 20)));
    // A context-menu event that a widget ignores goes on to its parent. Accepting it is what keeps
    // the card's menu from opening over the object's.
    QApplication::sendEvent(o, &byMouse);
    EXPECT_TRUE(byMouse.isAccepted());
    EXPECT_EQ(windowMenu.count(), 0);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
    QTest::mouseRelease(o, Qt::RightButton, {}, QPoint(20, 20));

    // The menu key shows the object's menu, again without the window's.
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(5, 5), o->mapToGlobal(QPoint(5, 5)));
    // The menu was hidden above and no press comes before this event, so the event itself has to
    // open it.
    QApplication::sendEvent(o, &byKey);
    EXPECT_TRUE(byKey.isAccepted());
    EXPECT_EQ(windowMenu.count(), 0);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
    // Deleted here because the card outlives this function, while the object still points to the
    // local menu and its handler to the local counter.
    delete o;
}

TEST_F(TextBalloonTest, TextFitAtTheObjectsSize)
{
    TPhotoObject made = CreatedBalloonObject();
    made.Look.Text = QStringLiteral("Hi");
    const int id = Add(made);
    EXPECT_TRUE(Control(id)->TextFit());
    QString many;
    for (int i = 0; i < 60; ++i)
        many += QStringLiteral("word ");
    // 60 times "word " makes 300 characters, too many for the 220 x 100 balloon.
    Doc.EditObject(id, [&](TPhotoObject& o) { o.Look.Text = many; });
    EXPECT_FALSE(Control(id)->TextFit());
    // Only the bounds change here, so the fit has to be worked out for the new size and not kept
    // from the last text.
    Doc.SetObjectBounds(id, QRect(0, 0, 1000, 700));
    EXPECT_TRUE(Control(id)->TextFit());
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
        // No pointer is kept, since the card owns the object as its parent.
        new TTextBaloon(card);
        EXPECT_EQ(card->CardObjects().size(), 2);
        // An object deleted on its own must take itself off the card's list, or the card would
        // keep a dangling pointer.
        delete a;
        EXPECT_EQ(card->CardObjects().size(), 1);
        delete card; // the remaining object goes with it without touching the dead card
    }
}

namespace {
// The fill differs from white by 135 in blue, far more than the 10 allowed below, so a filled
// pixel can't pass for an empty one.
const QColor Fill(255, 240, 120);
const QColor TextRed(200, 0, 0);
} // namespace

using namespace ObjectTest;

TEST(BalloonPaint, ObjectPaintsItselfWhileDraggedUnfilledAndWithoutText)
{
    EnsureFonts();
    TTextBaloon o(nullptr);
    o.resize(220, 100);
    TPhotoObject object = CreatedBalloonObject();
    ObjectRules::SetBalloonColor(object, Fill);
    object.Look.FontColor = TextRed;
    object.Look.Text = QStringLiteral("Drag me");
    o.ShowState(object.Shape, object.Look, object.Transparent, object.BalloonFocusVisible, 0);
    const QImage still = RenderWidget(&o);
    // An empty rectangle means that no pixel of the text's colour was found.
    EXPECT_FALSE(BoundsOfColour(still, TextRed, 80).isEmpty());
    EXPECT_TRUE(Near(still.pixel(100, 15), Fill.rgb(), 10));
    o.show();
    // The button stays down over the next rendering, which is what makes it a picture of the drag.
    QTest::mousePress(&o, Qt::LeftButton, {}, QPoint(50, 50));
    const QImage dragged = RenderWidget(&o);
    EXPECT_TRUE(BoundsOfColour(dragged, TextRed, 80).isEmpty());
    EXPECT_TRUE(Near(dragged.pixel(100, 15), qRgb(255, 255, 255), 10));
    // The pointer is on the right, so the body starts at x = 0, and the pixel halfway down that
    // edge lies on the outline, which stays during a drag.
    EXPECT_TRUE(IsDark(dragged.pixel(0, 50)));
    QTest::mouseRelease(&o, Qt::LeftButton, {}, QPoint(50, 50));
}
