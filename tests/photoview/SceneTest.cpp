// Scene files: objects placed from a settings-style file in the photo's own pixels, shown by
// the view as every document's objects are.
#include "ViewTestSupport.h"
#include "photoview/ImageBalloon.h"
#include "photoview/TextBalloon.h"
#include "document/PhotoDocument.h"
#include "document/SceneFile.h"
#include "imaging/BitmapHelpers.h"

#include <QFile>

using namespace ObjectTest;

// Turns small settings files into photo objects and checks what a document, the view and a saved
// picture make of them. Write puts a file into the sandbox, Place has ReadSceneObjects parse it
// and adds the result to Doc, and Objects fetches the widgets the card then holds. The photo is
// shown at half size, so a width of 600 in a file is expected as 300 on a widget. The tests of
// tips and line widths leave the view out: they read with fixed sizes and look at pixels flattened
// by a document of their own.
class SceneTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // A 2048 x 1536 photo shown at half size.
        ASSERT_TRUE(Doc.SetPhoto(SolidImage(2048, 1536, QColor(120, 170, 210))));
        View->Refit();
        // The expected widget numbers below are the file's numbers divided by 2. If the view
        // fitted the photo differently, this fatal check ends the test before its body runs,
        // instead of letting many geometry checks fail one by one.
        ASSERT_EQ(View->ShownPhoto().width(), 1024);
    }
    QString Write(const QString& name, const QString& text)
    {
        const QString path = Sandbox.Path(name);
        // The file is closed when f leaves scope, so the text is on disk before the caller hands
        // the path to the reader. Truncate matters where one name is written repeatedly, as
        // bad.ini is: a shorter text must not keep the tail of a longer one.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        return path;
    }
    // The scene's objects into the document, as a kept state or a project brings them: all
    // of them, or none and the reader's message.
    QString Place(const QString& scene)
    {
        QList<TPhotoObject> read;
        // The reader gets both the photo's size and its shown size. It fills a local list, and Doc
        // is touched only after an empty message, so a failure in a late section leaves no earlier
        // object behind.
        const QString error = ReadSceneObjects(scene, {Doc.PhotoSize(), View->ShownPhoto().size()}, read);
        if (!error.isEmpty())
            return error;
        for (const TPhotoObject& o : read)
            Doc.AddObjectKeepingSequence(o);
        return QString();
    }
    QList<TClientTextBalloon*> Objects() const
    {
        QList<TClientTextBalloon*> list;
        // An object of another class enters the list as null rather than being skipped, so list
        // indexes stay equal to the card's stacking order.
        for (TCardObject* o : Card.CardObjects())
            list << dynamic_cast<TClientTextBalloon*>(o);
        return list;
    }
};

TEST_F(SceneTest, PlacesEveryKindInOrder)
{
    // Written through the same sandbox as the scene, because the scene names the picture by its
    // bare file name.
    ASSERT_TRUE(WriteBmp24(SolidImage(300, 200, QColor(0, 128, 0)), Sandbox.Path("pic.bmp")));
    const QString scene = Write("scene.ini",
        "[object1]\ntype=picture\nfile=pic.bmp\nleft=1400\ntop=1000\nwidth=400\nheight=300\nborder=1\n"
        "[object2]\ntype=talk\nleft=200\ntop=100\nwidth=600\nheight=400\nfocus=bottom\nfocussize=60\n"
        "text=Hello|world\nfill=#FFFF80\nline=#202020\nlinewidth=4\ncorner=80\nfont=Arial\nbold=1\nfontcolor=#C00000\n"
        "[object3]\ntype=think\nleft=1000\ntop=100\nwidth=600\nheight=400\nfocus=bottomleft\ntext=Hmm\n"
        "[object4]\ntype=stress\nleft=200\ntop=900\nwidth=700\nheight=400\ntext=BANG\nsequence=7\nfill=#FFE000\n"
        "[object5]\ntype=text\nleft=1850\ntop=100\nwidth=150\nheight=1000\nrotate=90\nborder=0\ntext=Going down\n");
    ASSERT_EQ(Place(scene), QString());
    const QList<TClientTextBalloon*> objects = Objects();
    ASSERT_EQ(objects.size(), 5);
    // Widgets are placed relative to the panel, not to the photo, so the shown photo's own offset
    // is added to the halved coordinates.
    const int ox = View->ShownPhoto().x(), oy = View->ShownPhoto().y();

    auto* picture = dynamic_cast<TImageBaloon*>(objects[0]);
    ASSERT_NE(picture, nullptr);
    // left 1400, top 1000, width 400 and height 300 in the file, each halved.
    EXPECT_EQ(picture->geometry(), QRect(ox + 700, oy + 500, 200, 150));
    EXPECT_TRUE(picture->BorderVisible());
    // boundedTo takes the smaller value for each side, so the expected source is 1600 x 1066. The
    // 300 x 200 file is thus enlarged with its 3 : 2 shape kept, 1600 / 1.5 being 1066 after
    // truncation.
    EXPECT_EQ(Doc.Objects()[0].Source.size(), QSize(2048, 1365).boundedTo(QSize(1600, 1066)));
    EXPECT_EQ(picture->Picture().size(), Doc.Objects()[0].Source.size());

    auto* talk = dynamic_cast<TTextBaloon*>(objects[1]);
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->BalloonType(), btTalk);
    EXPECT_EQ(talk->geometry(), QRect(ox + 100, oy + 50, 300, 200));
    EXPECT_EQ(talk->BalloonFocus(), bfBottom);
    // Lengths other than the bounds are halved too: focussize 60 becomes 30, linewidth 4 becomes 2
    // and corner 80 becomes 40.
    EXPECT_EQ(talk->BalloonFocusSize(), 30.0);
    EXPECT_EQ(talk->FocusBottom(), 30.0);
    // A bar in the file's text stands for a line break, since a value occupies one line.
    EXPECT_EQ(talk->Text(), QStringLiteral("Hello\nworld"));
    EXPECT_TRUE(talk->ColorSet());
    EXPECT_EQ(talk->BalloonColor(), QColor(0xFF, 0xFF, 0x80));
    EXPECT_EQ(talk->LineColor(), QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(talk->LineWidth(), 2);
    EXPECT_EQ(talk->CornerDegree(), 40);
    EXPECT_EQ(talk->Font().family(), QStringLiteral("Arial"));
    EXPECT_TRUE(talk->Font().bold());
    EXPECT_EQ(talk->FontColor(), QColor(0xC0, 0, 0));
    // Without a sequence key the number is the object's place in the file counted from 0, so the
    // second object gets 1. The stress balloon further down sets its own 7.
    EXPECT_EQ(talk->Sequence(), 1);

    auto* think = dynamic_cast<TTextBaloon*>(objects[2]);
    EXPECT_EQ(think->BalloonType(), btThink);
    EXPECT_EQ(think->BalloonFocus(), bfBottomLeft);
    // No fill key was given, which is kept apart from a fill that happens to equal the default
    // colour.
    EXPECT_FALSE(think->ColorSet());
    auto* stress = dynamic_cast<TTextBaloon*>(objects[3]);
    EXPECT_EQ(stress->BalloonType(), btScreem);
    EXPECT_EQ(stress->Sequence(), 7);
    auto* text = dynamic_cast<TTextBaloon*>(objects[4]);
    EXPECT_EQ(text->BalloonType(), btText);
    EXPECT_EQ(text->RotateType(), rt270); // 90 degrees clockwise
    // The rotation leaves the bounds alone: 150 x 1000 in the file stays upright as 75 x 500 and
    // its sides are not swapped.
    EXPECT_EQ(text->geometry(), QRect(ox + 925, oy + 50, 75, 500));
    EXPECT_FALSE(text->BorderVisible());
    for (TClientTextBalloon* o : objects)
        EXPECT_TRUE(o->isVisible());

    // The same scene saved as the editor saves: every object drawn, in stacking order.
    TPhotoDocument doc;
    ASSERT_TRUE(doc.SetPhoto(SolidImage(2048, 1536, QColor(120, 170, 210))));
    QList<TPhotoObject> read;
    // The sizes are written out here, so this half does not depend on the view. They describe the
    // same half-size display as the fixture.
    ASSERT_EQ(ReadSceneObjects(scene, {QSize(2048, 1536), QSize(1024, 768)}, read), QString());
    ASSERT_EQ(read.size(), 5);
    for (const TPhotoObject& o : read)
        doc.AddObjectKeepingSequence(o);
    // 2048 / 1024, the ratio of photo pixels to shown pixels that the objects were read with.
    doc.SetShownScale(2);
    const QString file = Sandbox.Path("scene-out.bmp");
    ASSERT_TRUE(doc.Save(file)) << doc.LastError().toStdString();
    const TDecodeResult saved = DecodeImageFile(file);
    ASSERT_TRUE(saved.Ok());
    // Saving may reduce the picture to the pixel limit, so the probes below are scaled by f
    // instead of using photo coordinates directly.
    ASSERT_EQ(saved.Image.size(), LimitPixelCount(QSize(2048, 1536)));
    // Probes in photo pixels: the picture's green, the talk and stress balloons' fills.
    const double f = double(saved.Image.width()) / 2048;
    const auto area = [f](int x, int y, int w, int h) { return QRect(int(x * f), int(y * f), int(w * f), int(h * f)); };
    // The probe lies 50 pixels or more inside the picture's bounds of 1400 to 1800 by 1000 to
    // 1300, clear of its border, so nine tenths of it must be green.
    EXPECT_GE(CountColour(saved.Image, area(1450, 1050, 300, 200), QColor(0, 128, 0), 10), int(300 * f * 200 * f * 0.9));
    // A third is enough for the balloons, because their text covers part of the fill.
    EXPECT_GE(CountColour(saved.Image, area(220, 120, 560, 300), QColor(0xFF, 0xFF, 0x80), 10), int(560 * f * 300 * f / 3));
    EXPECT_GE(CountColour(saved.Image, area(300, 1000, 500, 200), QColor(0xFF, 0xE0, 0x00), 10), int(500 * f * 200 * f / 3));
    SaveArtifact(saved.Image.scaled(saved.Image.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                 QStringLiteral("scene-render.png"));
}

TEST_F(SceneTest, BadScenesNameTheSectionAndKey)
{
    struct TCase {
        const char* Text;
        const char* Expected;
    };
    const TCase cases[] = {
        {"[object1]\ntype=talk\n[object2]\ntype=cloud\n", "[object2] type"},
        {"[object1]\ntype=talk\nleft=ten\n", "[object1] left"},
        {"[object1]\ntype=talk\nwidth=-5\n", "[object1] width"},
        {"[object1]\ntype=talk\nfocus=up\n", "[object1] focus"},
        {"[object1]\ntype=talk\nfill=yellow\n", "[object1] fill"},
        {"[object1]\ntype=talk\nborder=yes\n", "[object1] border"},
        {"[object1]\ntype=text\nrotate=45\n", "[object1] rotate"},
        {"[object1]\ntype=picture\nfile=missing.jpg\n", "[object1] file"},
        {"[object1]\ntype=picture\n", "[object1] file"},
        {"[object1]\ntype=picture\nfile=not-a-picture.txt\n", "[object1] file"},
        {"[object1]\ntype=talk\nlinewidth=0\n", "[object1] linewidth"},
    };
    // This file exists but holds no image, so its case tests decoding, while missing.jpg tests a
    // file that cannot be opened.
    Write("not-a-picture.txt", "hello");
    for (const TCase& c : cases) {
        // The first case has a valid object1 before the faulty object2. Comparing the counts with
        // those from before the call shows that the valid one was not added either.
        const int before = static_cast<int>(Card.CardObjects().size());
        const QString message = Place(Write("bad.ini", c.Text));
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.Expected))) << message.toStdString();
        EXPECT_EQ(Card.CardObjects().size(), before) << c.Expected; // nothing of it stays
        EXPECT_EQ(Doc.Objects().size(), before) << c.Expected;
    }
    EXPECT_FALSE(Place(Sandbox.Path("none.ini")).isEmpty());
}

TEST_F(SceneTest, MissingKeysKeepTheDefaults)
{
    ASSERT_EQ(Place(Write("min.ini", "[object1]\ntype=talk\n")), QString());
    ASSERT_EQ(Card.CardObjects().size(), 1);
    auto* o = dynamic_cast<TTextBaloon*>(Card.CardObjects().first());
    // The default size is in shown pixels: it stays 220 x 100 although the photo is at half size.
    EXPECT_EQ(o->geometry(), QRect(View->ShownPhoto().topLeft(), QSize(220, 100)));
    EXPECT_EQ(o->BalloonFocus(), bfRight);
    EXPECT_TRUE(o->BorderVisible());
    EXPECT_EQ(o->Sequence(), 0);
}

// A dragged pointer's point in a scene (tipx, tipy, photo pixels): the body keeps the bounds
// given, the tip is stored where the file puts it and the saved photo draws the tail there.
TEST_F(SceneTest, ATipReachesThePointTheSceneGives)
{
    const QString scene = Write("tip.ini",
        "[object1]\ntype=talk\nleft=400\ntop=300\nwidth=500\nheight=240\nfill=#FFFFFF\nlinewidth=4\n"
        "tipx=1500\ntipy=1200\n"
        "[object2]\ntype=think\nleft=1200\ntop=200\nwidth=400\nheight=200\nfocus=bottom\ntipx=100\ntipy=100\n");
    QList<TPhotoObject> read;
    ASSERT_EQ(ReadSceneObjects(scene, {QSize(2048, 1536), QSize(1024, 768)}, read), QString());
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].Bounds(), QRect(400, 300, 500, 240));
    ASSERT_TRUE(read[0].Shape.FreeTip);
    // Shape.Tip is an offset from Position, so the two must be added to get the photo point named
    // by tipx and tipy.
    EXPECT_EQ(read[0].Position + read[0].Shape.Tip, QPoint(1500, 1200));
    EXPECT_EQ(read[1].Bounds(), QRect(1200, 200, 400, 200));
    EXPECT_EQ(read[1].Position + read[1].Shape.Tip, QPoint(100, 100));

    TPhotoDocument doc;
    ASSERT_TRUE(doc.SetPhoto(SolidImage(2048, 1536, QColor(120, 170, 210))));
    for (const TPhotoObject& o : read)
        doc.AddObjectKeepingSequence(o);
    // Flattened at the photo's own size, so one pixel of the result is one photo pixel and the
    // probes need no scaling.
    const QImage saved = doc.Flatten(doc.PhotoSize());
    // Dark outline around the tip, the white fill on the line half-way to the body, and the
    // photo's own blue beside the line.
    auto dark = [&](QPoint at, int r) {
        int n = 0;
        for (int y = at.y() - r; y <= at.y() + r; ++y)
            for (int x = at.x() - r; x <= at.x() + r; ++x)
                n += saved.valid(x, y) && qGray(saved.pixel(x, y)) < 60;
        return n;
    };
    EXPECT_GT(dark(QPoint(1500, 1200), 4), 0);
    EXPECT_GT(dark(QPoint(103, 103), 6), 0);
    // (650, 420) is the centre of the first body, which makes the midpoint (1075, 810). The body
    // ends above y 540, so white there can come only from the tail.
    const QPoint halfway = (QPoint(650, 420) + QPoint(1500, 1200)) / 2;
    EXPECT_EQ(QColor(saved.pixel(halfway)), QColor(Qt::white));
    EXPECT_EQ(QColor(saved.pixel(halfway + QPoint(0, 200))).blue(), 210);

    // A tip as far as a scene may put it, and one inside the body, draw and save.
    const QString far = Write("fartip.ini", "[object1]\ntype=think\nleft=10\ntop=10\nwidth=100\nheight=60\n"
                                            "tipx=-10000000\ntipy=10000000\n[object2]\ntype=talk\nleft=10\ntop=10\n"
                                            "width=100\nheight=60\ntipx=50\ntipy=30\n");
    ASSERT_EQ(ReadSceneObjects(far, {QSize(200, 150), QSize(200, 150)}, read), QString());
    // The list still held two objects from the first read. A size of 2 shows that the reader
    // replaces its content instead of appending.
    ASSERT_EQ(read.size(), 2);
    // The file asks for (50, 30), which lies within the body, and the reader must store a point
    // outside it.
    EXPECT_FALSE(QRect(10, 10, 100, 60).contains(read[1].Position + read[1].Shape.Tip));
    TPhotoDocument small;
    ASSERT_TRUE(small.SetPhoto(SolidImage(200, 150, Qt::white)));
    for (const TPhotoObject& o : read)
        small.AddObjectKeepingSequence(o);
    EXPECT_EQ(small.Flatten(QSize(200, 150)).size(), QSize(200, 150));

    // A stress balloon takes no tip, and below a talk balloon with tipx but no tipy is refused as
    // well.
    const QString bad = Write("badtip.ini", "[object1]\ntype=stress\ntipx=10\ntipy=10\n");
    EXPECT_NE(ReadSceneObjects(bad, {QSize(2048, 1536), QSize(1024, 768)}, read), QString());
    const QString half = Write("halftip.ini", "[object1]\ntype=talk\ntipx=10\n");
    EXPECT_NE(ReadSceneObjects(half, {QSize(2048, 1536), QSize(1024, 768)}, read), QString());
}

// A scene's linewidth is drawn at its width in photo pixels, whatever the photo's size.
TEST_F(SceneTest, TheLineWidthIsDrawnAtItsWidth)
{
    for (int width : {1, 3, 10, 24}) {
        SCOPED_TRACE(width);
        // focus=none leaves out the tail, so the column probed below crosses a plain top edge.
        const QString scene = Write("width.ini", QStringLiteral("[object1]\ntype=talk\nleft=400\ntop=300\nwidth=600\n"
                                                                "height=300\nfocus=none\nlinewidth=%1\n").arg(width));
        QList<TPhotoObject> read;
        ASSERT_EQ(ReadSceneObjects(scene, {QSize(2048, 1536), QSize(1024, 768)}, read), QString());
        ASSERT_EQ(read.size(), 1);
        TPhotoDocument doc;
        ASSERT_TRUE(doc.SetPhoto(SolidImage(2048, 1536, Qt::white)));
        doc.AddObjectKeepingSequence(read[0]);
        const QImage saved = doc.Flatten(doc.PhotoSize());
        // The scan goes down the column x = 700, the middle of a body from 400 to 1000. It starts
        // 10 pixels above the top edge, so a line drawn outside the bounds would be met too.
        int y = 290;
        while (y < 400 && qGray(saved.pixel(700, y)) >= 128)
            ++y;
        int run = 0;
        while (y < 400 && qGray(saved.pixel(700, y + run)) < 128)
            ++run;
        // One pixel of difference is allowed either way: for a width of 10, runs of 9 to 11 pass.
        EXPECT_GE(run, width - 1);
        EXPECT_LE(run, width + 1);
        // Inside the bounds: a wide line is not drawn past them.
        if (width > 2)
            EXPECT_GE(y, 300);
    }
}
