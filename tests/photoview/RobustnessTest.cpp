// Absurd input: huge or empty objects, long unbreakable text and extreme scene values must
// neither crash, hang nor take unbounded memory on the card, and the document's save of them
// still gives a proper photo.
#include "ViewTestSupport.h"
#include "document/PhotoDocument.h"
#include "document/SceneFile.h"
#include "photoview/ImageBalloon.h"
#include "photoview/TextBalloon.h"

#include <QFile>

using namespace ObjectTest;

namespace {

QString WriteText(const QString& path, const QString& text)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    return path;
}

} // namespace

using RobustnessTest = ViewTest;

TEST_F(RobustnessTest, HugeObjectsPaintAndSave)
{
    // Far larger than the photo: a picture object's stretched paint copy of this size would
    // need terabytes.
    ASSERT_TRUE(WriteBmp24(SolidImage(30, 20, QColor(0, 128, 0)), Sandbox.Path("pic.bmp")));
    const QString scene = WriteText(Sandbox.Path("huge.ini"),
        "[object1]\ntype=picture\nfile=pic.bmp\nleft=0\ntop=0\nwidth=10000000\nheight=10000000\nborder=1\n"
        "[object2]\ntype=talk\nleft=0\ntop=0\nwidth=10000000\nheight=10000000\nfocussize=10000000\n"
        "linewidth=10000000\ncorner=10000000\ntext=Hi\n");
    // Shown on the card by the view.
    {
        QList<TPhotoObject> shownObjects;
        ASSERT_EQ(ReadSceneObjects(scene, {Doc.PhotoSize(), View->ShownPhoto().size()}, shownObjects), QString());
        for (const TPhotoObject& o : shownObjects)
            Doc.AddObjectKeepingSequence(o);
    }
    const QImage shown = RenderWidget(&Card);
    const QPoint origin = View->ShownPhoto().topLeft();
    EXPECT_TRUE(Near(shown.pixel(origin.x() + 300, origin.y() + 300), qRgb(0, 128, 0), 40));

    // The same scene saved as the editor saves.
    TPhotoDocument doc;
    ASSERT_TRUE(doc.SetPhoto(SolidImage(1024, 768, Qt::white)));
    QList<TPhotoObject> objects;
    ASSERT_EQ(ReadSceneObjects(scene, {QSize(1024, 768), QSize(1024, 768)}, objects), QString());
    ASSERT_EQ(objects.size(), 2);
    for (const TPhotoObject& o : objects)
        doc.AddObjectKeepingSequence(o);
    int asked = 0;
    doc.AskEnlarge = [&] { ++asked; return false; };
    ASSERT_TRUE(doc.Save(Sandbox.Path("huge.bmp"))) << doc.LastError().toStdString();
    const TDecodeResult saved = DecodeImageFile(Sandbox.Path("huge.bmp"));
    ASSERT_TRUE(saved.Ok());
    EXPECT_EQ(saved.Image.size(), QSize(1024, 768));
    EXPECT_TRUE(Near(saved.Image.pixel(300, 300), qRgb(0, 128, 0), 40));
    EXPECT_EQ(asked, 1); // the talk balloon's text has no room at all
}

TEST_F(RobustnessTest, LongUnbreakableTextInANarrowBalloon)
{
    // Every character becomes a line of its own at every size tried.
    TPhotoObject narrow = CreatedBalloonObject();
    narrow.SetBounds(QRect(0, 0, 60, 60));
    narrow.Look.Text = QString(20000, u'W');
    const int id = Add(narrow);
    TClientTextBalloon* o = Control(id);
    ASSERT_NE(o, nullptr);
    (void)RenderWidget(o);
    EXPECT_FALSE(o->TextFit());
    EXPECT_EQ(o->Layout().LineCount, 20000); // drawn at the smallest size, one letter a line
    EXPECT_EQ(o->Layout().Lines.size(), MaxLayoutLines);
}

TEST_F(RobustnessTest, EmptyObjectsPaintAndSave)
{
    TPhotoObject zeroText = CreatedBalloonObject();
    ObjectRules::SetFocus(zeroText, bfNone);
    zeroText.SetBounds(QRect());
    zeroText.Look.Text = QStringLiteral("x");
    TPhotoObject noText = CreatedBalloonObject();
    noText.Look.Text.clear();
    TPhotoObject zeroPicture = NewPictureObject(SolidImage(5, 5, Qt::red), QString());
    zeroPicture.SetBounds(QRect());
    ObjectRules::SetBorderVisible(zeroPicture, true);
    const TPhotoObject pictureless = NewPictureObject(QImage(), QString());
    // Shown on the card by the view.
    for (const TPhotoObject& o : {zeroText, noText, zeroPicture, pictureless})
        Add(o);
    ASSERT_EQ(Card.CardObjects().size(), 4);
    (void)RenderWidget(&Card);

    // The same objects saved as the editor saves.
    TPhotoDocument doc;
    ASSERT_TRUE(doc.SetPhoto(SolidImage(1024, 768, Qt::white)));
    for (const TPhotoObject& o : {zeroText, noText, zeroPicture, pictureless})
        doc.AddObject(o);
    ASSERT_EQ(doc.Objects().size(), 4);
    int asked = 0;
    doc.AskEnlarge = [&] { ++asked; return true; }; // the text never fits: growth is capped
    ASSERT_TRUE(doc.Save(Sandbox.Path("zero.bmp"))) << doc.LastError().toStdString();
    ASSERT_TRUE(doc.Save(Sandbox.Path("zero.jpg"))) << doc.LastError().toStdString();
    EXPECT_EQ(asked, 2); // once per save
    QSize size;
    ASSERT_TRUE(ReadImageSize(Sandbox.Path("zero.bmp"), size));
    EXPECT_LE(qint64(size.width()) * size.height(), 4 * qint64(1'920'000));
}
