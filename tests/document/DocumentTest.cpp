// The document's operations, their undo and redo, the Sequence rules, the saved state and
// the bound on undo memory.
#include "DocumentTestSupport.h"

#include "imaging/BitmapHelpers.h"
#include "imaging/Codecs.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace DocTest;

namespace {

// RGB888 like the other pictures here, so that whole images can be compared directly.
QImage SolidPicture(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

// A 64 x 48 photo with a talk balloon and a picture object, unmodified.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT ends the set-up at once on failure, and GoogleTest then skips the test body.
        // Setting the photo is not an undo step; the two objects added below are.
        ASSERT_TRUE(Doc.SetPhoto(FramedPhoto(64, 48)));
        TPhotoObject talk = NewBalloonObject(btTalk);
        talk.Position = QPoint(5, 4);
        talk.Look.Text = QStringLiteral("Hi");
        Talk = Doc.AddObject(talk);
        QImage picture = SolidPicture(20, 10, Qt::green);
        // One pixel off the centre lines differs from the rest. Without it a flipped picture would
        // look the same as before and the flip case could not show a change.
        picture.setPixel(1, 1, qRgb(255, 0, 255));
        TPhotoObject pic = NewPictureObject(picture, QStringLiteral("p.bmp"));
        pic.SetBounds(QRect(30, 20, 20, 10));
        Picture = Doc.AddObject(pic);
        // The saved state now lies after the two adds, at undo index 2. Undoing a single later
        // step leads back to it.
        Doc.SetUnmodified();
    }
    TPhotoDocument Doc;
    // Ids as returned by AddObject. 0 is no object: an operation on it is refused.
    int Talk = 0;
    int Picture = 0;
};

} // namespace

TEST_F(DocumentTest, EveryOperationIsOneStepThatUndoesAndRedoes)
{
    using TOp = std::function<bool(TPhotoDocument&, int talk, int picture)>;
    // Each operation has to change the fixture's document. That is why the picture, added last, is
    // sent to the back and the talk balloon, added first, is brought to the front; the other way
    // round nothing would move.
    const struct {
        const char* Name;
        TOp Op;
    } cases[] = {
        {"add balloon", [](TPhotoDocument& d, int, int) { return d.AddObject(NewBalloonObject(btThink)) != 0; }},
        {"delete object", [](TPhotoDocument& d, int t, int) { return d.DeleteObject(t); }},
        {"move object", [](TPhotoDocument& d, int t, int) { return d.MoveObject(t, QPoint(9, 9)); }},
        {"resize object", [](TPhotoDocument& d, int, int p) { return d.SetObjectBounds(p, QRect(1, 2, 30, 15)); }},
        {"send to back", [](TPhotoDocument& d, int, int p) { return d.SendObjectToBack(p); }},
        {"bring to front", [](TPhotoDocument& d, int t, int) { return d.BringObjectToFront(t); }},
        {"text", [](TPhotoDocument& d, int t, int) {
             return d.EditObject(t, [](TPhotoObject& o) { o.Look.Text = QStringLiteral("Hello there"); });
         }},
        {"pointer", [](TPhotoDocument& d, int t, int) {
             return d.EditObject(t, [](TPhotoObject& o) { ObjectRules::SetFocus(o, bfTopLeft); });
         }},
        {"pointer size", [](TPhotoDocument& d, int t, int) {
             // The new talk balloon has a pointer of 20, and 35.7 is cut to 35, so the value does
             // change.
             return d.EditObject(t, [](TPhotoObject& o) { ObjectRules::SetFocusSize(o, 35.7); });
         }},
        {"balloon type", [](TPhotoDocument& d, int t, int) {
             return d.EditObject(t, [](TPhotoObject& o) { ObjectRules::SetType(o, btText); });
         }},
        {"fill colour", [](TPhotoDocument& d, int t, int) {
             return d.EditObject(t, [](TPhotoObject& o) { ObjectRules::SetBalloonColor(o, Qt::yellow); });
         }},
        {"line", [](TPhotoDocument& d, int t, int) {
             return d.EditObject(t, [](TPhotoObject& o) {
                 ObjectRules::SetLineColor(o, Qt::red);
                 o.Shape.LineWidth = 3;
                 o.Shape.CornerDegree = 20;
             });
         }},
        {"font", [](TPhotoDocument& d, int t, int) {
             return d.EditObject(t, [](TPhotoObject& o) {
                 o.Look.Font.setBold(true);
                 o.Look.FontColor = Qt::blue;
             });
         }},
        {"text turn", [](TPhotoDocument& d, int t, int) {
             return d.EditObject(t, [](TPhotoObject& o) { ObjectRules::SetRotateType(o, rt90); });
         }},
        {"border", [](TPhotoDocument& d, int, int p) {
             return d.EditObject(p, [](TPhotoObject& o) { ObjectRules::SetBorderVisible(o, true); });
         }},
        {"picture transparent", [](TPhotoDocument& d, int, int p) {
             return d.EditObject(p, [](TPhotoObject& o) { ObjectRules::SetTransparent(o, true); });
         }},
        {"picture black and white", [](TPhotoDocument& d, int, int p) {
             return d.EditObject(p, [](TPhotoObject& o) { ObjectRules::SetBlackWhite(o, true); });
         }},
        {"picture flip", [](TPhotoDocument& d, int, int p) {
             return d.EditObject(p, [](TPhotoObject& o) { ObjectRules::FlipPicture(o, 'V'); });
         }},
        {"picture turn", [](TPhotoDocument& d, int, int p) {
             return d.EditObject(p, [](TPhotoObject& o) { ObjectRules::RotatePicture90(o); });
         }},
        {"turn 90", [](TPhotoDocument& d, int, int) { return d.TurnPhoto(tnTurn90); }},
        {"turn 180", [](TPhotoDocument& d, int, int) { return d.TurnPhoto(tnTurn180); }},
        {"turn 270", [](TPhotoDocument& d, int, int) { return d.TurnPhoto(tnTurn270); }},
        {"mirror", [](TPhotoDocument& d, int, int) { return d.TurnPhoto(tnMirror); }},
        {"upside down", [](TPhotoDocument& d, int, int) { return d.TurnPhoto(tnUpsideDown); }},
        {"black and white", [](TPhotoDocument& d, int, int) { return d.SetBlackWhite(true, 120); }},
        {"resize photo", [](TPhotoDocument& d, int, int) { return d.ResizePhoto(32, 30); }},
        {"background colour", [](TPhotoDocument& d, int, int) { return d.SetBackgroundColor(Qt::red); }},
        {"new photo", [](TPhotoDocument& d, int, int) { return d.NewPhoto(20, 10); }},
    };
    // Taken once for all cases. Each case ends with an undo, so the next one starts from the same
    // document.
    const TSnapshot original = Snap(Doc);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const int steps = Doc.UndoStack()->index();
        ASSERT_TRUE(c.Op(Doc, Talk, Picture)) << Doc.LastError().toStdString();
        const TSnapshot after = Snap(Doc);
        // Guards against an operation that reports success and pushes a step without doing
        // anything; its undo would then pass as well.
        EXPECT_FALSE(Differences(original, after).empty()) << "the operation changed nothing";
        EXPECT_EQ(Doc.UndoStack()->index(), steps + 1);
        // The undone step of the case before is still on the stack as a redo when an operation
        // starts. Pushing the new step drops it: the index goes from 2 to 3 and the count stays at
        // 3, not 4.
        EXPECT_EQ(Doc.UndoStack()->count(), steps + 1);
        EXPECT_TRUE(Doc.IsModified());
        EXPECT_FALSE(Doc.UndoStack()->undoText().isEmpty());
        Doc.UndoStack()->undo();
        EXPECT_EQ(Differences(original, Snap(Doc)), "") << "after undo";
        // Undo arrives at the step that was marked as saved, so the document counts as unmodified
        // again without another save.
        EXPECT_FALSE(Doc.IsModified());
        Doc.UndoStack()->redo();
        EXPECT_EQ(Differences(after, Snap(Doc)), "") << "after redo";
        // Back to the original for the next case, since the redo above applied the operation
        // again.
        Doc.UndoStack()->undo();
    }
}

TEST_F(DocumentTest, TurnsAndFlipsMovePixelsAndKeepTheColourPhotoInStep)
{
    // A QImage shares its pixels until one side writes, so this copy keeps the old photo while the
    // document goes on changing.
    const QImage photo = Doc.Photo();
    ASSERT_TRUE(Doc.TurnPhoto(tnTurn90));
    ASSERT_EQ(Doc.PhotoSize(), QSize(48, 64));
    EXPECT_EQ(Doc.Photo().pixel(47, 0), photo.pixel(0, 0)); // clockwise: top-left goes top-right
    // On the 64 x 48 photo a clockwise turn takes (x, y) to (47 - y, x), so the bottom right pixel
    // (63, 47) lands at (0, 63), bottom left.
    EXPECT_EQ(Doc.Photo().pixel(0, 63), photo.pixel(63, 47));
    ASSERT_TRUE(Doc.TurnPhoto(tnTurn270));
    // 90 and 270 degrees make a full turn. Turns only move pixels, so the photo is exactly the old
    // one and can be compared without tolerance.
    EXPECT_EQ(Doc.Photo(), photo);
    ASSERT_TRUE(Doc.TurnPhoto(tnMirror));
    EXPECT_EQ(Doc.Photo().pixel(63, 5), photo.pixel(0, 5));
    ASSERT_TRUE(Doc.TurnPhoto(tnMirror));

    // Turned while black and white: switching off shows the turned colour photo.
    ASSERT_TRUE(Doc.SetBlackWhite(true, 128));
    ASSERT_TRUE(Doc.TurnPhoto(tnTurn90));
    ASSERT_TRUE(Doc.SetBlackWhite(false, 128));
    // The expected photo is made from the colour original. Had the turn touched only the black and
    // white photo, switching off would bring back the unturned one.
    QImage turned = photo;
    RotateBitmap90(turned);
    EXPECT_EQ(Doc.Photo(), turned);

    // No turn at all, an angle that is no quarter turn, and values on both sides of the enum. Each
    // is refused with an error text, without a step and without touching the photo.
    for (const TTurn refused : {tnNone, TurnByDegrees(45), TTurn(6), TTurn(-1)}) {
        const int steps = Doc.UndoStack()->count();
        EXPECT_FALSE(Doc.TurnPhoto(refused));
        EXPECT_FALSE(Doc.LastError().isEmpty());
        EXPECT_EQ(Doc.UndoStack()->count(), steps);
        EXPECT_EQ(Doc.Photo(), turned);
    }
}

// An object stays on the spot of the photo it was put on when the photo turns or is mirrored:
// a red mark under its middle is under its middle afterwards; its shape stays upright, and the
// turn's undo gives every object its own pixel back.
TEST(DocumentTurns, ObjectsKeepTheirPlaceOnThePhotosContent)
{
    const struct {
        const char* Name;
        std::function<bool(TPhotoDocument&)> Turn;
    } turns[] = {
        {"90", [](TPhotoDocument& d) { return d.TurnPhoto(tnTurn90); }},
        {"180", [](TPhotoDocument& d) { return d.TurnPhoto(tnTurn180); }},
        {"270", [](TPhotoDocument& d) { return d.TurnPhoto(tnTurn270); }},
        {"mirror", [](TPhotoDocument& d) { return d.TurnPhoto(tnMirror); }},
        {"upside down", [](TPhotoDocument& d) { return d.TurnPhoto(tnUpsideDown); }},
    };
    for (const auto& t : turns) {
        SCOPED_TRACE(t.Name);
        // Grey everywhere else, so that pure red can only be the mark and can be searched for
        // after the turn.
        QImage photo = SolidPicture(64, 48, Qt::gray);
        // A 4 x 4 mark around (20, 12), the middle of a 20 x 12 object at (10, 6).
        for (int y = 10; y < 14; ++y)
            for (int x = 18; x < 22; ++x)
                photo.setPixel(x, y, qRgb(255, 0, 0));
        TPhotoDocument doc;
        ASSERT_TRUE(doc.SetPhoto(photo));
        TPhotoObject o = NewBalloonObject(btTalk);
        o.SetBounds(QRect(10, 6, 20, 12));
        const int even = doc.AddObject(o);
        o.SetBounds(QRect(3, 5, 21, 13)); // a middle between pixels
        const int odd = doc.AddObject(o);
        // Copied by value before the turn, because Object returns a pointer into the document and
        // the turn changes what it shows.
        const QRect evenBefore = doc.Object(even)->Bounds(), oddBefore = doc.Object(odd)->Bounds();
        const TBalloonShape shape = doc.Object(even)->Shape;
        const int steps = doc.UndoStack()->count();
        ASSERT_TRUE(t.Turn(doc));
        EXPECT_EQ(doc.UndoStack()->count(), steps + 1);
        // Where the mark went, in half pixels: twice its middle.
        QRect mark;
        for (int y = 0; y < doc.Photo().height(); ++y)
            for (int x = 0; x < doc.Photo().width(); ++x)
                if (doc.Photo().pixel(x, y) == qRgb(255, 0, 0))
                    mark |= QRect(x, y, 1, 1);
        // The mark must still be 4 x 4. A lost or smeared mark would make the comparison of the
        // middles below meaningless.
        ASSERT_EQ(mark.size(), QSize(4, 4));
        const QRect now = doc.Object(even)->Bounds();
        // Doubling avoids halves in whole numbers. For the 90 degree turn the mark covers x 34 to
        // 37, so 2 * 34 + 4 = 72; the object lies at x = 26 with width 20, and 2 * 26 + 20 = 72
        // too.
        EXPECT_EQ(2 * now.x() + now.width(), 2 * mark.x() + mark.width());
        EXPECT_EQ(2 * now.y() + now.height(), 2 * mark.y() + mark.height());
        // Only the place follows the photo. The balloon keeps its width, height and pointer side,
        // so its text stays readable.
        EXPECT_EQ(now.size(), evenBefore.size());
        EXPECT_EQ(doc.Object(even)->Shape.Focus, shape.Focus);
        // The object with the odd sides is only required to lie wholly on the turned photo; its
        // exact place is not fixed here.
        EXPECT_TRUE(QRect(QPoint(0, 0), doc.PhotoSize()).contains(doc.Object(odd)->Bounds()));
        doc.UndoStack()->undo();
        EXPECT_EQ(doc.Photo(), photo);
        // Undo must bring back the very rectangle from before and not one calculated by turning
        // back, where a rounded middle could leave it a pixel off.
        EXPECT_EQ(doc.Object(even)->Bounds(), evenBefore);
        EXPECT_EQ(doc.Object(odd)->Bounds(), oddBefore);
        doc.UndoStack()->redo();
        EXPECT_EQ(doc.Object(even)->Bounds(), now);
    }
}

TEST_F(DocumentTest, BlackAndWhiteOffGivesTheColourPhotoAtThePresentSize)
{
    // The colour photo from before the first switch is the source for every expected result below.
    const QImage colour = Doc.Photo();
    ASSERT_TRUE(Doc.SetBlackWhite(true, 100));
    for (int y = 0; y < Doc.Photo().height(); ++y)
        for (int x = 0; x < Doc.Photo().width(); ++x) {
            const QRgb p = Doc.Photo().pixel(x, y);
            ASSERT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255));
        }
    // A new threshold applies to the colour photo, not to the black and white one.
    QImage expected;
    ThresholdBlackWhite(colour, TPixelPick{0, 0, 60}, expected);
    ASSERT_TRUE(Doc.SetBlackWhite(true, 60));
    EXPECT_EQ(Doc.Photo(), expected);
    // Resized while black and white: the colour photo kept alongside has to take the new size as
    // well, or switching off would bring back a 64 x 48 photo.
    ASSERT_TRUE(Doc.ResizePhoto(128, 96));
    ASSERT_TRUE(Doc.SetBlackWhite(false, 60));
    EXPECT_FALSE(Doc.BlackWhite());
    // The result is the colour photo stretched once, with no trace of either threshold.
    EXPECT_EQ(Doc.Photo(), StretchBitmap(colour, QSize(128, 96)));
    // The separate colour photo exists only while the document is black and white.
    EXPECT_TRUE(Doc.ColorPhoto().isNull());
    // Off while off is no step.
    const int steps = Doc.UndoStack()->count();
    // Nothing to do counts as success, unlike a refused value: the call returns true but pushes no
    // step.
    EXPECT_TRUE(Doc.SetBlackWhite(false, 60));
    EXPECT_EQ(Doc.UndoStack()->count(), steps);
    // Undo back to the first switch: the threshold of then.
    Doc.UndoStack()->undo();
    Doc.UndoStack()->undo();
    // Four steps were made: threshold 100, threshold 60, resize, off. Three undos take back the
    // last three and leave the first, and the fourth undo below returns to colour.
    Doc.UndoStack()->undo();
    EXPECT_TRUE(Doc.BlackWhite());
    EXPECT_EQ(Doc.Threshold(), 100);
    Doc.UndoStack()->undo();
    EXPECT_EQ(Doc.Photo(), colour);
}

TEST_F(DocumentTest, ResizeKeepsObjectsInTheirPlaceOnThePhoto)
{
    const QRect before = Doc.Object(Picture)->Bounds();
    ASSERT_TRUE(Doc.ResizePhoto(128, 96));
    // Place and size grow with the photo: (30, 20, 20, 10) becomes (60, 40, 40, 20) when both
    // sides double.
    EXPECT_EQ(Doc.Object(Picture)->Bounds(), QRect(before.x() * 2, before.y() * 2, before.width() * 2, before.height() * 2));
    // The pointer is scaled along with the balloon, from 20 to 40.
    EXPECT_EQ(Doc.Object(Talk)->Shape.FocusSize, 40.0);
    const struct {
        int W, H;
    } refused[] = {{0, 10}, {10, -1}, {20000, 20000}};
    for (const auto& r : refused) {
        EXPECT_FALSE(Doc.ResizePhoto(r.W, r.H));
        EXPECT_FALSE(Doc.LastError().isEmpty());
        EXPECT_EQ(Doc.PhotoSize(), QSize(128, 96));
    }
}

TEST_F(DocumentTest, BackgroundColourFillsUpToBlack)
{
    ASSERT_TRUE(Doc.SetBackgroundColor(QColor(255, 0, 0)));
    EXPECT_EQ(Doc.BackgroundColor(), QColor(255, 0, 0));
    // The two points tested first lie outside the frame, at opposite corners, so the colour must
    // run all the way round it.
    EXPECT_EQ(Doc.Photo().pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(Doc.Photo().pixel(63, 47), qRgb(255, 0, 0));
    EXPECT_NE(Doc.Photo().pixel(32, 24), qRgb(255, 0, 0)); // inside the black frame
    // The frame itself stays black: it is the border at which the filling stops.
    EXPECT_EQ(Doc.Photo().pixel(16, 12), qRgb(0, 0, 0));
}

TEST_F(DocumentTest, NewPhotoIsWhiteAndKeepsNoColourPhoto)
{
    ASSERT_TRUE(Doc.SetBlackWhite(true, 100));
    ASSERT_TRUE(Doc.NewPhoto(640, 480));
    EXPECT_EQ(Doc.PhotoSize(), QSize(640, 480));
    // The document was black and white before. A new photo has to clear that flag together with
    // the kept colour photo, or switching off later would bring back the old picture.
    EXPECT_FALSE(Doc.BlackWhite());
    EXPECT_TRUE(Doc.ColorPhoto().isNull());
    EXPECT_EQ(Doc.Photo().pixel(320, 240), qRgb(255, 255, 255));
    EXPECT_FALSE(Doc.NewPhoto(0, 5));
    // The refused call leaves the photo made just before in place.
    EXPECT_EQ(Doc.PhotoSize(), QSize(640, 480));
}

TEST(DocumentSequence, AddThreeDeleteTheMiddleAddOneMore)
{
    TPhotoDocument doc;
    ASSERT_TRUE(doc.SetPhoto(FramedPhoto(80, 60)));
    auto filled = [](QColor colour, QRect bounds) {
        // A text balloon has no pointer, so its bounds are its body and the filled area can be
        // told from the rectangle alone.
        TPhotoObject o = NewBalloonObject(btText);
        ObjectRules::SetBalloonColor(o, colour);
        o.SetBounds(bounds);
        return o;
    };
    const int a = doc.AddObject(filled(Qt::red, QRect(0, 0, 40, 40)));
    const int b = doc.AddObject(filled(Qt::yellow, QRect(5, 5, 40, 40)));
    const int c = doc.AddObject(filled(Qt::green, QRect(10, 10, 40, 40)));
    ASSERT_TRUE(doc.DeleteObject(b));
    const int d = doc.AddObject(filled(Qt::blue, QRect(20, 20, 40, 40)));
    EXPECT_EQ(doc.Object(a)->Sequence, 0);
    // Deleting closes the gap: Sequence 0, 1, 2 becomes 0, 1, and the next object gets 2. The
    // numbers stay free of holes and are therefore also places in the drawing order.
    EXPECT_EQ(doc.Object(c)->Sequence, 1);
    EXPECT_EQ(doc.Object(d)->Sequence, 2);
    EXPECT_EQ(doc.DrawingOrder(), (QList<int>{a, c, d}));

    // All three in the saved photo, in that order: each lies over the ones before it.
    const QImage saved = doc.Flatten(doc.PhotoSize());
    // The photo is flattened at its own size, so object coordinates are pixel coordinates. At (5,
    // 5) only the red object is left, because the green one starts at 10.
    EXPECT_EQ(saved.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(saved.pixel(15, 15), qRgb(0, 255, 0));
    // Red, green and blue all cover (25, 25); the last in the order wins.
    EXPECT_EQ(saved.pixel(25, 25), qRgb(0, 0, 255));
    // The deleted object covered 5 to 44 both ways. The red one ends at column 39 and the green
    // one starts at row 10, so here the photo itself must show.
    EXPECT_EQ(saved.pixel(42, 7), FramedPhoto(80, 60).pixel(42, 7)); // where B alone was

    // Undo of the add and the delete brings B back at its Sequence.
    doc.UndoStack()->undo();
    doc.UndoStack()->undo();
    // The object is back under its old id. ASSERT stops here if it is not, because the next line
    // reads through the pointer.
    ASSERT_NE(doc.Object(b), nullptr);
    EXPECT_EQ(doc.Object(b)->Sequence, 1);
    EXPECT_EQ(doc.Object(c)->Sequence, 2);
    // Object returns a null pointer for an id that is not in the document at present.
    EXPECT_EQ(doc.Object(d), nullptr);
}

TEST(DocumentSequence, SendToBackAndBringToFront)
{
    TPhotoDocument doc;
    ASSERT_TRUE(doc.SetPhoto(FramedPhoto(80, 60)));
    const int a = doc.AddObject(NewBalloonObject(btTalk));
    const int b = doc.AddObject(NewBalloonObject(btThink));
    const int c = doc.AddObject(NewBalloonObject(btScreem));
    ASSERT_TRUE(doc.SendObjectToBack(c));
    // The one sent back takes 0 and those that were below it move up by one; their order among
    // themselves does not change.
    EXPECT_EQ(doc.Object(c)->Sequence, 0);
    EXPECT_EQ(doc.Object(a)->Sequence, 1);
    EXPECT_EQ(doc.Object(b)->Sequence, 2);
    EXPECT_EQ(doc.DrawingOrder(), (QList<int>{c, a, b}));
    ASSERT_TRUE(doc.BringObjectToFront(a));
    // From c, a, b the first object goes to the end, and b drops from 2 to 1 to fill its place.
    EXPECT_EQ(doc.DrawingOrder(), (QList<int>{c, b, a}));
    EXPECT_EQ(doc.Object(a)->Sequence, 2);
    doc.UndoStack()->undo();
    doc.UndoStack()->undo();
    EXPECT_EQ(doc.DrawingOrder(), (QList<int>{a, b, c}));
    // An id that was never handed out is refused with an error text and does not count as a step.
    EXPECT_FALSE(doc.SendObjectToBack(12345));
    EXPECT_FALSE(doc.LastError().isEmpty());
}

// Sizes are those of the whole object with its pointer: a talk balloon of 180 x 120 is a body of
// 180 x 100 with a strip of 20 below.
TEST(DocumentObjects, NewObjectsHaveTheWindowsSizes)
{
    const struct {
        TBalloonType Type;
        QSize Size;
        TBalloonFocus Focus;
    } cases[] = {
        {btTalk, QSize(180, 120), bfBottom},
        {btThink, QSize(200, 120), bfBottomRight},
        {btScreem, QSize(180, 100), bfNone},
        {btText, QSize(180, 100), bfNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Type));
        const TPhotoObject o = NewBalloonObject(c.Type);
        EXPECT_EQ(o.Bounds().size(), c.Size);
        EXPECT_EQ(o.Shape.Focus, c.Focus);
    }
    // The pointer changes sides with the body unmoved; its size is truncated.
    TPhotoObject talk = NewBalloonObject(btTalk);
    talk.Position = QPoint(100, 100);
    ObjectRules::SetFocus(talk, bfTop);
    // The body stays at y = 100 with height 100. The strip of 20 moves from below to above, so the
    // bounds start at 80 and keep their height of 120.
    EXPECT_EQ(talk.Bounds(), QRect(100, 80, 180, 120));
    ObjectRules::SetFocusSize(talk, 35.7);
    EXPECT_EQ(talk.Shape.FocusSize, 35.0);
    // With the pointer at 35 the bounds start at 100 - 35 = 65 and are 100 + 35 = 135 high; the
    // body still has not moved.
    EXPECT_EQ(talk.Bounds(), QRect(100, 65, 180, 135));
    // A picture turns about its centre.
    TPhotoObject picture = NewPictureObject(SolidPicture(30, 20, Qt::red), QString());
    picture.SetBounds(QRect(0, 0, 300, 200));
    ObjectRules::RotatePicture90(picture);
    // The centre is (150, 100). Turned, the object is 200 x 300, so its corner is (150 - 100, 100
    // - 150) = (50, -50). A turn may push an object over the photo's edge.
    EXPECT_EQ(picture.Bounds(), QRect(50, -50, 200, 300));
    EXPECT_EQ(picture.OrientedSource().size(), QSize(20, 30));
}

TEST(DocumentObjects, PictureTurnsAndFlipsComposeLikeTheBitmaps)
{
    // Six pixels of different colours in a picture that is not square, so no two orientations look
    // alike.
    QImage source(3, 2, QImage::Format_RGB888);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            source.setPixel(x, y, qRgb(x * 80, y * 120, 7));
    TPhotoObject o = NewPictureObject(source, QString());
    QImage expected = source;
    // Turns and flips do not commute, so the order counts. The mix goes on turning after flips and
    // flipping after turns, where a wrongly combined mirror flag and turn count would show.
    const char ops[] = {'R', 'H', 'R', 'V', 'R', 'R', 'H', 'V', 'R'};
    for (char op : ops) {
        if (op == 'R') {
            ObjectRules::RotatePicture90(o);
            RotateBitmap90(expected);
        } else {
            ObjectRules::FlipPicture(o, op);
            if (op == 'H')
                MirrorBitmap(expected);
            else
                FlipBitmap(expected);
        }
        // Compared after each step and not only at the end, so that two mistakes cannot cancel
        // out; the failure prints the operation that went wrong.
        EXPECT_EQ(o.OrientedSource(), expected) << op;
    }
}

TEST(DocumentObjects, PictureColourKeyAndBlackAndWhiteExcludeEachOther)
{
    QImage source = SolidPicture(10, 10, QColor(200, 30, 30));
    source.setPixel(0, 9, qRgb(0, 0, 255)); // the key colour
    TPhotoObject o = NewPictureObject(source, QString());
    ObjectRules::SetTransparent(o, true);
    EXPECT_TRUE(o.DrawnTransparent());
    EXPECT_EQ(o.Picture().pixel(5, 5), qRgb(0, 0, 255)); // within Level of the pick: the key
    ObjectRules::SetBlackWhite(o, true);
    // Switching to black and white clears the transparent setting itself and not just its effect
    // on the drawing.
    EXPECT_FALSE(o.Transparent);
    EXPECT_FALSE(o.DrawnTransparent());
    ObjectRules::SetTransparent(o, true); // asked again while black and white: not keyed
    EXPECT_FALSE(o.DrawnTransparent());
    ObjectRules::SetBlackWhite(o, false);
    // The request made during black and white was remembered: once that is off, the picture is
    // keyed without being asked again.
    EXPECT_EQ(o.Picture().pixel(5, 5), qRgb(0, 0, 255));
}

TEST_F(DocumentTest, ModifiedFollowsTheSavedState)
{
    QSignalSpy modified(&Doc, &TPhotoDocument::ModifiedChanged);
    EXPECT_FALSE(Doc.IsModified());
    ASSERT_TRUE(Doc.MoveObject(Talk, QPoint(1, 1)));
    EXPECT_TRUE(Doc.IsModified());
    // One signal for the first change, carrying true. ASSERT is needed because the next line reads
    // the first entry.
    ASSERT_EQ(modified.size(), 1);
    EXPECT_TRUE(modified.at(0).at(0).toBool());

    QTemporaryDir dir;
    ASSERT_TRUE(Doc.Save(dir.filePath("saved.bmp"))) << Doc.LastError().toStdString();
    EXPECT_FALSE(Doc.IsModified());
    Doc.UndoStack()->undo();
    // Undoing past the save is a change against the file on disk, so the document is modified in
    // this direction too.
    EXPECT_TRUE(Doc.IsModified());
    Doc.UndoStack()->redo();
    EXPECT_FALSE(Doc.IsModified());
    // A failed save leaves it modified.
    ASSERT_TRUE(Doc.MoveObject(Talk, QPoint(2, 2)));
    // The folder does not exist, so nothing can be written; the saved state must not move to the
    // present step.
    EXPECT_FALSE(Doc.Save(dir.filePath("no/such/folder/x.jpg")));
    EXPECT_FALSE(Doc.LastError().isEmpty());
    EXPECT_TRUE(Doc.IsModified());
    // Opening a photo starts afresh.
    ASSERT_TRUE(Doc.Open(dir.filePath("saved.bmp"))) << Doc.LastError().toStdString();
    EXPECT_FALSE(Doc.IsModified());
    EXPECT_FALSE(Doc.UndoStack()->canUndo());
    // The file holds the flattened photo, so after opening it the balloons are pixels and there
    // are no objects.
    EXPECT_TRUE(Doc.Objects().isEmpty());
    EXPECT_EQ(Doc.FileName(), dir.filePath("saved.bmp"));
    EXPECT_FALSE(Doc.Open(dir.filePath("missing.jpg")));
    EXPECT_FALSE(Doc.LastError().isEmpty());
    // A failed open leaves the document under its old name.
    EXPECT_EQ(Doc.FileName(), dir.filePath("saved.bmp"));
}

TEST_F(DocumentTest, ObjectsOffThePhotoAreNoticed)
{
    EXPECT_FALSE(Doc.ObjectsInsidePhoto()); // the new talk balloon is larger than the photo
    ASSERT_TRUE(Doc.SetObjectBounds(Talk, QRect(0, 0, 64, 48)));
    // Bounds that coincide with the photo's edges count as inside.
    EXPECT_TRUE(Doc.ObjectsInsidePhoto());
    const struct {
        QRect Bounds;
        bool Inside;
    } cases[] = {
        {QRect(-1, 0, 10, 10), false}, {QRect(0, -1, 10, 10), false}, {QRect(55, 0, 10, 10), false},
        {QRect(0, 39, 10, 10), false}, {QRect(54, 38, 10, 10), true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Doc.SetObjectBounds(Picture, c.Bounds));
        EXPECT_EQ(Doc.ObjectsInsidePhoto(), c.Inside) << c.Bounds.x() << "," << c.Bounds.y();
    }
    // The balloon stays upright and 64 wide while the photo is now only 48 wide, so it cannot fit
    // wherever it is put.
    ASSERT_TRUE(Doc.TurnPhoto(tnTurn90)); // 48 x 64: the talk balloon now sticks out
    EXPECT_FALSE(Doc.ObjectsInsidePhoto());
    Doc.UndoStack()->undo();
    EXPECT_TRUE(Doc.ObjectsInsidePhoto());
}

TEST_F(DocumentTest, ADragIsOneStep)
{
    const QPoint start = Doc.Object(Talk)->Position;
    const int steps = Doc.UndoStack()->count();
    Doc.BeginGesture();
    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(Doc.MoveObject(Talk, start + QPoint(i, i)));
    // A change of bounds in the same gesture joins the moves, as both belong to the same object.
    ASSERT_TRUE(Doc.SetObjectBounds(Talk, QRect(start + QPoint(10, 10), QSize(150, 90))));
    Doc.EndGesture();
    EXPECT_EQ(Doc.UndoStack()->count(), steps + 1);
    EXPECT_EQ(Doc.Object(Talk)->Bounds(), QRect(start + QPoint(10, 10), QSize(150, 90)));
    Doc.UndoStack()->undo();
    // One undo goes back to the place before the first move, not to the last one on the way.
    EXPECT_EQ(Doc.Object(Talk)->Position, start);

    // A drag that ends where it began leaves no step; moves outside a gesture are steps each.
    Doc.BeginGesture();
    Doc.MoveObject(Talk, start + QPoint(4, 0));
    Doc.MoveObject(Talk, start);
    Doc.EndGesture();
    // The count is what it was before either drag: beginning this one dropped the undone step, and
    // its own step vanished when the object came back.
    EXPECT_EQ(Doc.UndoStack()->count(), steps);
    Doc.MoveObject(Talk, start + QPoint(1, 0));
    Doc.MoveObject(Talk, start + QPoint(2, 0));
    EXPECT_EQ(Doc.UndoStack()->count(), steps + 2);
    // Two objects in one gesture stay two steps.
    Doc.BeginGesture();
    Doc.MoveObject(Talk, start);
    Doc.MoveObject(Picture, QPoint(0, 0));
    Doc.EndGesture();
    // The balloon was two pixels off its start and the picture was not at (0, 0), so both moves
    // are real changes: two earlier steps and two new ones.
    EXPECT_EQ(Doc.UndoStack()->count(), steps + 4);
}

TEST_F(DocumentTest, LastAddedObjectIsTheNewestMadeNotOneShownAgain)
{
    // The picture was added after the talk balloon in the set-up.
    EXPECT_EQ(Doc.LastAddedObject(), Picture);
    // Known to whoever hears of the change (a view selects the new object there).
    int heard = 0;
    // The listener reads the id during the signal, so the document must set it before it announces
    // the change.
    const auto connection = QObject::connect(&Doc, &TPhotoDocument::Changed, [&] { heard = Doc.LastAddedObject(); });
    const int think = Doc.AddObject(NewBalloonObject(btThink));
    // Cut off here because the listener writes to a local variable, while the document is a
    // fixture member and goes on sending signals.
    QObject::disconnect(connection);
    EXPECT_EQ(heard, think);
    EXPECT_EQ(Doc.LastAddedObject(), think);
    Doc.UndoStack()->undo();
    Doc.UndoStack()->redo();
    ASSERT_TRUE(Doc.DeleteObject(Talk));
    Doc.UndoStack()->undo(); // the talk balloon back: not new
    EXPECT_EQ(Doc.LastAddedObject(), think);
    // A scene's objects keep their stacking and are not made by the user.
    TPhotoObject read = NewBalloonObject(btTalk);
    // Objects added this way still join the document; they only do not count as the newest one
    // made.
    Doc.AddObjectKeepingSequence(read);
    EXPECT_EQ(Doc.LastAddedObject(), think);
}

TEST_F(DocumentTest, ARunOfArrowPressesOnOneObjectIsOneStep)
{
    const QPoint start = Doc.Object(Talk)->Position;
    const int steps = Doc.UndoStack()->count();
    // Held for a while: far more presses than the history has room for, one step.
    for (int i = 1; i <= 2 * TPhotoDocument::UndoStepLimit; ++i)
        ASSERT_TRUE(Doc.NudgeObject(Talk, start + QPoint(i, 0)));
    EXPECT_EQ(Doc.UndoStack()->count(), steps + 1);
    EXPECT_EQ(Doc.Object(Talk)->Position, start + QPoint(200, 0));
    Doc.UndoStack()->undo();
    EXPECT_EQ(Doc.Object(Talk)->Position, start);
    // The count includes the undone step, which waits for the redo below.
    EXPECT_EQ(Doc.UndoStack()->count(), steps + 1); // the older steps are all still there
    Doc.UndoStack()->redo();
    EXPECT_EQ(Doc.Object(Talk)->Position, start + QPoint(200, 0));

    // What ends a run: each case starts a fresh run, nudges once, does its thing, nudges again.
    const struct {
        const char* Name;
        std::function<void(TPhotoDocument&, int talk, int picture)> Between;
        int NewSteps; // after the second nudge, counting the thing's own step
    } cases[] = {
        {"nothing", [](TPhotoDocument&, int, int) {}, 1},
        {"the other object nudged", [](TPhotoDocument& d, int, int p) { d.NudgeObject(p, d.Object(p)->Position + QPoint(0, 1)); }, 3},
        {"EndNudges", [](TPhotoDocument& d, int, int) { d.EndNudges(); }, 2},
        {"another step", [](TPhotoDocument& d, int t, int) { d.BringObjectToFront(t); }, 3},
        {"undo and redo", [](TPhotoDocument& d, int, int) { d.UndoStack()->undo(); d.UndoStack()->redo(); }, 2},
        {"a save", [](TPhotoDocument& d, int, int) { d.SetUnmodified(); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Ends the run left by the second nudge of the previous case, which would otherwise
        // swallow this case's first one.
        Doc.EndNudges();
        const int before = Doc.UndoStack()->count();
        const QPoint at = Doc.Object(Talk)->Position;
        ASSERT_TRUE(Doc.NudgeObject(Talk, at + QPoint(0, 1)));
        c.Between(Doc, Talk, Picture);
        // The position is read again, because the second nudge must go on from wherever the
        // balloon is now.
        ASSERT_TRUE(Doc.NudgeObject(Talk, Doc.Object(Talk)->Position + QPoint(0, 1)));
        EXPECT_EQ(Doc.UndoStack()->count(), before + c.NewSteps);
        // Joined or not, both nudges must have taken effect; joining only changes how they are
        // undone.
        EXPECT_EQ(Doc.Object(Talk)->Position, at + QPoint(0, 2));
    }

    // A run that comes back to where it began leaves no step.
    Doc.EndNudges();
    const int before = Doc.UndoStack()->count();
    const QPoint at = Doc.Object(Talk)->Position;
    Doc.NudgeObject(Talk, at + QPoint(-1, 0));
    Doc.NudgeObject(Talk, at);
    // The first nudge made a step and the second brought the object back, so that step is taken
    // off again.
    EXPECT_EQ(Doc.UndoStack()->count(), before);
}

// A turn step holds the turn alone, whatever the photo's size; a 2-megapixel photo keeps the
// sanitizer build quick (a 12-megapixel one holds no more: UndoBytes counts the copies).
TEST(DocumentUndoMemory, FiftyTurnsKeepNoCopyOfThePhoto)
{
    TPhotoDocument doc;
    ASSERT_TRUE(doc.SetPhoto(FramedPhoto(1600, 1200)));
    const QImage original = doc.Photo();
    // Every kind of turn, ten times each; none keeps a copy of the photo.
    for (int i = 0; i < 50; ++i) {
        // Kinds 0, 1 and 2 are turns by 90, 180 and 270 degrees, 3 is the mirror and 4 upside
        // down. For i = 7 the kind is 2, a turn by 270 degrees.
        const int kind = i % 5;
        ASSERT_TRUE(doc.TurnPhoto(kind < 3 ? TurnByDegrees(90 * (kind + 1)) : kind == 3 ? tnMirror : tnUpsideDown)) << i;
    }
    // Fifty steps are below the limit of a hundred, so every one is still there for the undo
    // below.
    EXPECT_EQ(doc.UndoStack()->count(), 50);
    EXPECT_EQ(doc.UndoBytes(), 0);
    while (doc.UndoStack()->canUndo())
        doc.UndoStack()->undo();
    // Each turn is undone by its opposite, which only moves pixels, so even fifty of them bring
    // back the identical photo.
    EXPECT_TRUE(doc.Photo() == original);
}

TEST(DocumentUndoMemory, OldestStepsGoBeyondTheByteBudget)
{
    TPhotoDocument doc;
    ASSERT_TRUE(doc.SetPhoto(FramedPhoto(100, 100)));
    // The budget is counted in copies of this photo. A colour fill keeps two, so two fills take
    // four and a third would make six, over the budget of five.
    const qint64 photoBytes = doc.Photo().sizeInBytes();
    doc.SetUndoByteBudget(5 * photoBytes);
    EXPECT_TRUE(doc.MoveObject(0, QPoint()) == false); // no object: refused, no step
    const int keep = doc.AddObject(NewBalloonObject(btTalk));
    ASSERT_TRUE(doc.SetBackgroundColor(Qt::red));   // step 2: two photo copies
    doc.SetUnmodified();                             // saved here
    QSignalSpy modified(&doc, &TPhotoDocument::ModifiedChanged);
    QList<QColor> colours{Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta, Qt::gray};
    for (const QColor& c : colours) {
        ASSERT_TRUE(doc.SetBackgroundColor(c));
        // Checked after each fill, because trimming has to happen as the step is pushed and not
        // some time later.
        EXPECT_LE(doc.UndoBytes(), 5 * photoBytes);
    }
    // Modified once, however often the stack was trimmed on the way.
    ASSERT_EQ(modified.size(), 1);
    EXPECT_TRUE(modified.at(0).at(0).toBool());
    // Each fill holds two copies: two steps fit, the oldest went first.
    EXPECT_EQ(doc.UndoStack()->count(), 2);
    EXPECT_EQ(doc.UndoStack()->undoText(), QStringLiteral("Background color"));
    EXPECT_TRUE(doc.IsModified());
    doc.UndoStack()->undo();
    doc.UndoStack()->undo();
    EXPECT_FALSE(doc.UndoStack()->canUndo());
    // The two steps kept are the fills with magenta and gray. Undoing both leads to the colour
    // before them, cyan, and no further.
    EXPECT_EQ(doc.Photo().pixel(1, 1), QColor(Qt::cyan).rgb());
    // The step that added the balloon has been trimmed, but the balloon itself stays: losing a
    // step only takes away the way back.
    EXPECT_NE(doc.Object(keep), nullptr);
    // The saved state's step is gone: the document can never be back at it by undo.
    EXPECT_TRUE(doc.IsModified());
    doc.UndoStack()->redo();
    doc.UndoStack()->redo();
    // Trimming does not harm the remaining steps: they redo up to the last colour, gray.
    EXPECT_EQ(doc.Photo().pixel(1, 1), QColor(Qt::gray).rgb());

    // A saved state within the kept steps survives the trimming.
    doc.SetUnmodified();
    ASSERT_TRUE(doc.SetBackgroundColor(Qt::red));
    ASSERT_TRUE(doc.SetBackgroundColor(Qt::green));
    doc.UndoStack()->undo();
    // The older fills have made room for red and green. The undone green step still counts, as it
    // can be redone.
    EXPECT_EQ(doc.UndoStack()->count(), 2);
    doc.UndoStack()->undo();
    // The saved state now lies just before the red step. Dropping older steps shifts the places on
    // the stack, and the saved mark has to shift with them.
    EXPECT_FALSE(doc.IsModified());

    // A step larger than the budget is kept alone.
    doc.SetUndoByteBudget(photoBytes);
    ASSERT_TRUE(doc.ResizePhoto(200, 200));
    // Without this rule the newest step would be dropped at once and a large operation could not
    // be undone at all.
    EXPECT_EQ(doc.UndoStack()->count(), 1);
    doc.UndoStack()->undo();
    EXPECT_EQ(doc.PhotoSize(), QSize(100, 100));
}

TEST(DocumentUndoMemory, AtMostAHundredSteps)
{
    TPhotoDocument doc;
    ASSERT_TRUE(doc.SetPhoto(FramedPhoto(20, 20)));
    const int id = doc.AddObject(NewBalloonObject(btText));
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(doc.MoveObject(id, QPoint(i % 7, i)));
    EXPECT_EQ(doc.UndoStack()->count(), TPhotoDocument::UndoStepLimit);
}

TEST(DocumentSave, FormatFollowsTheExtension)
{
    TPhotoDocument doc;
    ASSERT_TRUE(doc.SetPhoto(FramedPhoto(1601, 1200)));
    QTemporaryDir dir;
    const struct {
        const char* Name;
        TImageKind Kind;
    } cases[] = {
        {"a.jpg", TImageKind::Jpeg}, {"b.JPG", TImageKind::Jpeg}, {"c.bmp", TImageKind::Bmp},
        {"d.jpeg", TImageKind::Jpeg}, {"e", TImageKind::Bmp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = dir.filePath(QString::fromLatin1(c.Name));
        ASSERT_TRUE(doc.Save(file)) << doc.LastError().toStdString();
        EXPECT_EQ(ImageKindOf(file), c.Kind);
        QSize size;
        // The size is read back from the file, so this tests what was written and not what the
        // document intended. The photo has 1601 x 1200 = 1921200 pixels, the file 1584 x 1188 =
        // 1881792.
        ASSERT_TRUE(ReadImageSize(file, size));
        EXPECT_EQ(size, QSize(1584, 1188)); // cut to the save limit
    }
    // A document without a photo has nothing to write and refuses.
    EXPECT_FALSE(TPhotoDocument().Save(dir.filePath("nothing.bmp")));
}

TEST(DocumentSave, TooSmallTextAsksOnceAndGrowsTheSavedPhoto)
{
    TPhotoDocument doc;
    ASSERT_TRUE(doc.SetPhoto(FramedPhoto(2000, 1500)));
    TPhotoObject talk = NewBalloonObject(btTalk);
    QString many;
    for (int i = 0; i < 60; ++i)
        many += QStringLiteral("word ");
    talk.Look.Text = many;
    talk.SetBounds(QRect(100, 100, 220, 120)); // fits at 8 points only when drawn larger
    doc.AddObject(talk);
    const QSize limited = LimitPixelCount(QSize(2000, 1500));
    // A precondition of the test: at the limited size the text must not fit, otherwise the
    // question would never come up.
    ASSERT_FALSE(TextFitsForOutput(*doc.Object(doc.Objects().first().Id), FlattenScaleFor(QSize(2000, 1500), limited)));
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        int asked = 0;
        // The callback holds references to variables of this round, so it must not be called after
        // the round ends. The next round replaces it, and after the loop it is cleared before the
        // size is asked for again.
        doc.AskEnlarge = [&] {
            ++asked;
            return answer;
        };
        const QSize size = doc.OutputSize();
        EXPECT_EQ(asked, 1);
        if (answer) {
            EXPECT_GT(size.width(), limited.width());
            // Growth is bounded at four times the normal pixel limit, however long the text. The
            // product is formed in 64 bits so that it cannot overflow.
            EXPECT_LE(qint64(size.width()) * size.height(), 4 * MaxSavePixels);
        } else {
            EXPECT_EQ(size, limited);
        }
    }
    // Without anyone to ask the photo keeps the limit.
    doc.AskEnlarge = nullptr;
    // An absent callback counts as the answer no and must not be called.
    EXPECT_EQ(doc.OutputSize(), limited);
}

TEST(DocumentOpen, DamagedAndUnreadableFiles)
{
    QTemporaryDir dir;
    const QString whole = dir.filePath("whole.jpg"), cut = dir.filePath("cut.jpg"), text = dir.filePath("text.jpg");
    ASSERT_TRUE(EncodeJpegFile(FramedPhoto(200, 150), whole, 90));
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // Half a JPEG still has its header and part of the picture, while the text file has only the
    // name of one. Each QFile closes at the end of its round, so the data is on disk before the
    // document opens it.
    for (const auto& [name, data] : {std::pair{cut, bytes.left(bytes.size() / 2)}, std::pair{text, QByteArray("not a photo")}}) {
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data);
    }
    TPhotoDocument doc;
    ASSERT_TRUE(doc.Open(cut)) << doc.LastError().toStdString();
    // The size comes from the whole photo and not from the part that could be decoded.
    EXPECT_EQ(doc.PhotoSize(), QSize(200, 150));
    EXPECT_FALSE(doc.LoadWarning().isEmpty());
    ASSERT_TRUE(doc.Open(whole));
    // The warning belongs to the last open, so a whole file clears the one left by the damaged
    // file.
    EXPECT_TRUE(doc.LoadWarning().isEmpty());
    EXPECT_FALSE(doc.Open(text));
    EXPECT_FALSE(doc.LastError().isEmpty());
    EXPECT_EQ(doc.FileName(), whole); // the open document stays as it was
    EXPECT_EQ(doc.PhotoSize(), QSize(200, 150));
}

namespace {

// The display copy made with the opened file's decode is offered only while the photo is the
// one opened: any change of the photo (an operation, another photo) withdraws it.
TEST(DocumentOpen, OffersTheOpenedDisplayCopyOnlyForTheOpenedPhoto)
{
    // Another size and colour than the photo on purpose: if the document gave back a copy it had
    // scaled itself, it would not be equal to this one.
    const QImage madeAlong = SolidPicture(8, 6, Qt::red);
    const struct {
        const char* Name;
        std::function<void(TPhotoDocument&)> Change;
    } changes[] = {
        {"turned", [](TPhotoDocument& d) { ASSERT_TRUE(d.TurnPhoto(tnTurn90)); }},
        {"flipped", [](TPhotoDocument& d) { ASSERT_TRUE(d.TurnPhoto(tnMirror)); }},
        {"another photo", [](TPhotoDocument& d) { ASSERT_TRUE(d.SetPhoto(SolidPicture(32, 24, Qt::blue))); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.Name);
        TDecodeResult decoded;
        decoded.Status = TDecodeStatus::Ok;
        decoded.Image = SolidPicture(32, 24, Qt::white);
        decoded.DisplayCopy = madeAlong;
        TPhotoDocument doc;
        // The decode result is handed over ready-made, so no file named a.jpg has to exist.
        ASSERT_TRUE(doc.Open(decoded, QStringLiteral("a.jpg")));
        EXPECT_TRUE(doc.OpenedDisplayCopy() == madeAlong);
        c.Change(doc);
        // The old copy would show the photo as it was before the change, so it must be gone as
        // soon as the photo is another.
        EXPECT_TRUE(doc.OpenedDisplayCopy().isNull());
    }
    // An open without one offers none.
    TDecodeResult plain;
    plain.Status = TDecodeStatus::Ok;
    plain.Image = SolidPicture(32, 24, Qt::white);
    TPhotoDocument doc;
    ASSERT_TRUE(doc.Open(plain, QStringLiteral("b.jpg")));
    // A null image tells the caller to make a display copy itself; the document does not invent
    // one.
    EXPECT_TRUE(doc.OpenedDisplayCopy().isNull());
}

} // namespace
