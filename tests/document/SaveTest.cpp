// The document's saved photo: size and format by the name, exact pixels, black and white,
// objects at the output scale and in stacking order, the enlargement rounds, blank photos
// and failures that leave the previous file alone.
#include "DocumentTestSupport.h"

#include "imaging/BitmapHelpers.h"
#include "imaging/Codecs.h"
#include "support/Files.h"
#include "support/Pixels.h"
#include "support/Sandbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

#include <sys/stat.h>

namespace {

// Each channel is either 0 or 255, so the expected values survive exactly in the lossless formats,
// and a swapped red and blue channel turns one corner into another's colour.
const QRgb Red = qRgb(255, 0, 0), Green = qRgb(0, 255, 0), Blue = qRgb(0, 0, 255), Yellow = qRgb(255, 255, 0);

// Four solid quadrants: red top-left, green top-right, blue bottom-left, yellow bottom-right.
QImage Quadrants(int w, int h)
{
    // The halves come from integer division, so with an odd size the right and bottom parts are
    // one pixel larger: a width of 1601 gives 800 red and 801 green columns.
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, y < h / 2 ? (x < w / 2 ? Red : Green) : (x < w / 2 ? Blue : Yellow));
    return image;
}

// Pixels of no pattern, so neither format can pack them small.
QImage Noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    // The fixed seed makes every run and every call with the same size produce the same picture,
    // so a failure can be repeated.
    quint32 seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The arithmetic relies on quint32 wrapping round, which is defined for unsigned
            // types. Only the upper three bytes become colour, since the low bits of such a
            // generator repeat after short periods.
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y, qRgb(seed >> 24, (seed >> 16) & 0xFF, (seed >> 8) & 0xFF));
        }
    return image;
}

QImage Solid(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

// A file shorter than n gives fewer bytes, so a comparison with a signature then fails instead of
// reading past the end. Two bytes are enough to tell the three written formats apart.
QByteArray Head(const QString& file, int n = 2) { return ReadFile(file).left(n); }

QImage Decoded(const QString& file)
{
    TDecodeResult r = DecodeImageFile(file);
    // This records a failure but does not stop the calling test, which goes on with whatever image
    // the result holds. The message carries the decoder's reason.
    EXPECT_TRUE(r.Ok()) << file.toStdString() << ": " << r.Error.toStdString();
    return r.Image;
}

QSize SavedSize(const QString& file)
{
    QSize size;
    // PNG files take Qt's reader for their size, the rest go through ReadImageSize. The choice
    // goes by the file's first four bytes and not by its name, so a wrongly named file is still
    // measured.
    if (Head(file, 4) == QByteArray("\x89PNG"))
        return QImageReader(file).size();
    EXPECT_TRUE(ReadImageSize(file, size)) << file.toStdString();
    return size;
}

// The pixel at a fraction of the picture's width and height.
QRgb At(const QImage& image, double fx, double fy)
{
    // Both fractions must stay below 1, because 1.0 would address the column or row just past the
    // edge. For 1280 x 960, the fractions 0.25 and 0.5 give pixel (320, 480).
    return image.pixel(int(fx * image.width()), int(fy * image.height()));
}

// An opaque picture object of one colour covering Bounds, without border.
TPhotoObject Patch(const QRect& bounds, QRgb colour, int sequence)
{
    // The 40 x 30 source is of one colour, so stretching it to any bounds leaves that colour
    // unchanged. With border and transparency off, tests can compare pixels inside the bounds
    // exactly.
    TPhotoObject o = NewPictureObject(Solid(40, 30, colour), QString());
    o.Look.BorderVisible = false;
    o.Transparent = false;
    o.SetBounds(bounds);
    o.Sequence = sequence;
    return o;
}

// A talk balloon whose 60 words fit at 8 points only when drawn larger than the photo's
// save limit.
TPhotoObject CrowdedBalloon()
{
    TPhotoObject talk = NewBalloonObject(btTalk);
    QString many;
    for (int i = 0; i < 60; ++i)
        many += QStringLiteral("word ");
    talk.Look.Text = many;
    talk.SetBounds(QRect(100, 100, 220, 120));
    return talk;
}

// A balloon whose unbreakable text fits at no size.
TPhotoObject HopelessBalloon()
{
    TPhotoObject talk = NewBalloonObject(btTalk);
    // There is no space among the 2000 letters, so wrapping at words cannot help, and the 40 x 30
    // bounds leave the text no chance at any size the save may reach.
    talk.Look.Text = QString(2000, u'W');
    talk.SetBounds(QRect(10, 10, 40, 30));
    return talk;
}

// Both sides are cut to whole pixels in every round, so the rounds must be repeated one by one and
// not computed as a power of 1.1. From 1594 x 1193 the sizes are 1753 x 1312, then 1928 x 1443.
QSize Grown(QSize size) { return QSize(int(size.width() * 1.1), int(size.height() * 1.1)); }

// Each test gets a fresh sandbox and document. Tests put their files in the sandbox and call Doc
// directly where a failure or a particular path matters, and the Save helper where success is
// expected.
class DocumentSaveTest : public ::testing::Test {
protected:
    // Opens Photo from a bitmap file, as the editor opens a photo.
    void OpenPhoto(const QImage& photo, const QString& name = QStringLiteral("photo.bmp"))
    {
        // The bytes are a bitmap whatever the name says, so a name such as small.jpg yields bitmap
        // data under a JPEG name.
        const QString file = Sandbox.Path(name);
        ASSERT_TRUE(WriteBmp24(photo, file));
        // A failed ASSERT here leaves only this helper; the calling test carries on, so its own
        // checks must still catch a photo that did not open.
        ASSERT_TRUE(Doc.Open(file)) << Doc.LastError().toStdString();
        ASSERT_EQ(Doc.PhotoSize(), photo.size());
    }
    bool Save(const QString& name)
    {
        const bool saved = Doc.Save(Sandbox.Path(name));
        // A save that reports success must not leave an error text behind. A failed save passes
        // this check and is left to the caller to judge.
        EXPECT_TRUE(!saved || Doc.LastError().isEmpty()) << Doc.LastError().toStdString();
        return saved;
    }

    // Declared before Doc, so the document is destroyed first, while the sandbox still exists.
    TSandbox Sandbox;
    TPhotoDocument Doc;
};

} // namespace

TEST_F(DocumentSaveTest, SizeAndFormatFollowTheName)
{
    // The sizes sit on both sides of the save limit: 1600 x 1200 is 1,920,000 pixels and stays as
    // it is, while one more column makes 1,921,200 and the photo shrinks to 1584 x 1188. The names
    // cover upper and mixed case and a name without extension, which gives a bitmap.
    const struct {
        QSize Photo;
        const char* Name;
        const char* Magic;
        QSize Saved;
    } cases[] = {
        {{1601, 1200}, "out.jpg", "\xFF\xD8", {1584, 1188}},
        {{1601, 1200}, "OUT.JPG", "\xFF\xD8", {1584, 1188}},
        {{2000, 1500}, "mixed.Jpg", "\xFF\xD8", {1594, 1193}},
        {{1600, 1200}, "out.bmp", "BM", {1600, 1200}},
        {{1601, 1200}, "out.jpeg", "\xFF\xD8", {1584, 1188}},
        {{1601, 1200}, "OUT.JPE", "\xFF\xD8", {1584, 1188}},
        {{1601, 1200}, "out.jfif", "\xFF\xD8", {1584, 1188}},
        {{1601, 1200}, "out.png", "\x89P", {1584, 1188}},
        {{1600, 1200}, "Out.PNG", "\x89P", {1600, 1200}},
        {{1600, 1200}, "noextension", "BM", {1600, 1200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        OpenPhoto(Quadrants(c.Photo.width(), c.Photo.height()));
        ASSERT_TRUE(Save(c.Name));
        const QString target = Sandbox.Path(c.Name);
        EXPECT_EQ(Head(target), QByteArray(c.Magic));
        EXPECT_EQ(SavedSize(target), c.Saved);
        // Nothing but the photo and the saved file is in the folder.
        EXPECT_EQ(QDir(Sandbox.ProgramFolder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        // The next case counts the files in the folder again and expects two, so this one's output
        // must be gone. The photo itself is written over under the same name.
        QFile::remove(target);
    }
}

// Any other extension is refused with the formats that can be written, and nothing is
// written under it.
TEST_F(DocumentSaveTest, AnExtensionOfNoWritableFormatIsRefused)
{
    OpenPhoto(Quadrants(64, 48));
    // The turn makes the document modified, which lets the last check show that a refusal does not
    // count as a save.
    ASSERT_TRUE(Doc.TurnPhoto(tnMirror));
    // Only the last extension counts, so out.jpg.bak is refused although .jpg occurs in it.
    for (const char* name : {"out.tif", "out.webp", "out.GIF", "out.jpg.bak", "out.heic"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Doc.Save(Sandbox.Path(name)));
        // A refusal is an error with a text, not a cancelled save; the two outcomes must stay
        // distinguishable.
        EXPECT_FALSE(Doc.SaveCancelled());
        EXPECT_TRUE(Doc.LastError().contains(name)) << Doc.LastError().toStdString();
        EXPECT_TRUE(Doc.LastError().contains("JPEG (.jpg, .jpeg, .jpe, .jfif), PNG (.png) or BMP"))
            << Doc.LastError().toStdString();
        EXPECT_FALSE(QFileInfo::exists(Sandbox.Path(name)));
        EXPECT_FALSE(Doc.SaveAtSize(Sandbox.Path(name), QSize(64, 48)));
        EXPECT_FALSE(QFileInfo::exists(Sandbox.Path(name)));
    }
    EXPECT_TRUE(Doc.IsModified());
}

TEST_F(DocumentSaveTest, PngAtOwnSizeKeepsEveryPixel)
{
    // Noise has no flat areas, so any lost, shifted or rescaled pixel shows in the comparison. At
    // 120 x 90 the photo is far below the limit and is not resized.
    const QImage photo = Noise(120, 90);
    OpenPhoto(photo);
    ASSERT_TRUE(Doc.TurnPhoto(tnMirror));
    ASSERT_TRUE(Save("out.png"));
    // The conversion is needed because equality of two QImages also covers their pixel format, and
    // a loaded PNG need not come back as RGB888.
    EXPECT_EQ(QImage(Sandbox.Path("out.png")).convertToFormat(QImage::Format_RGB888), photo.mirrored(true, false));
}

TEST_F(DocumentSaveTest, BitmapAtOwnSizeKeepsEveryPixel)
{
    QImage photo = Quadrants(64, 48);
    // One pixel with three different channel values, off the centre, reveals swapped channels as
    // well as flipped rows or columns, and a neighbour's colour leaking into it.
    photo.setPixel(5, 7, qRgb(1, 2, 3));
    OpenPhoto(photo);
    ASSERT_TRUE(Save("copy.bmp"));
    EXPECT_EQ(Decoded(Sandbox.Path("copy.bmp")), photo);
}

TEST_F(DocumentSaveTest, JpegIsOfBestQuality)
{
    OpenPhoto(Quadrants(64, 48));
    // The object stays in the document after the second pass adds it, so the order false, true
    // matters: the other way round both passes would have an object.
    for (const bool withObject : {false, true}) { // the streamed and the flattened way
        SCOPED_TRACE(withObject);
        if (withObject)
            Doc.AddObject(Patch(QRect(0, 0, 8, 8), qRgb(10, 20, 30), 0));
        ASSERT_TRUE(Save("copy.jpg"));
        const QImage saved = Decoded(Sandbox.Path("copy.jpg"));
        // The points lie at least 14 pixels from the colour edges at x = 32 and y = 24, where JPEG
        // would blur them, and outside the patch, which covers only 0 to 7 in both directions.
        for (const QPoint p : {QPoint(10, 10), QPoint(50, 10), QPoint(10, 40), QPoint(50, 40)})
            EXPECT_TRUE(Near(saved.pixel(p), Quadrants(64, 48).pixel(p), 3)) << p.x() << "," << p.y();
    }
}

TEST_F(DocumentSaveTest, BlackAndWhiteIsPureBlackAndWhite)
{
    OpenPhoto(Quadrants(64, 48));
    // Pure red, green and blue each have two channels at 0 and yellow has one, so with the
    // threshold at 128 the whole picture turns black.
    ASSERT_TRUE(Doc.SetBlackWhite(true, 128));
    ASSERT_TRUE(Save("bw.bmp"));
    const QImage saved = Decoded(Sandbox.Path("bw.bmp"));
    // Only yellow has two channels above the threshold, but none has all three.
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x)
            ASSERT_EQ(saved.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
}

TEST_F(DocumentSaveTest, ThresholdChangesApplyToTheColourPhoto)
{
    OpenPhoto(Solid(40, 30, qRgb(150, 150, 150)));
    // The third step is the telling one. If the threshold were applied to the previous result, the
    // grey would already be black after 200 and could not return to white at 100.
    const struct {
        int Threshold;
        QRgb Saved;
    } steps[] = {{100, qRgb(255, 255, 255)}, {200, qRgb(0, 0, 0)}, {100, qRgb(255, 255, 255)}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Threshold);
        ASSERT_TRUE(Doc.SetBlackWhite(true, s.Threshold));
        EXPECT_EQ(Doc.Photo().pixel(5, 5), s.Saved);
        ASSERT_TRUE(Save("grey.bmp"));
        EXPECT_EQ(Decoded(Sandbox.Path("grey.bmp")).pixel(5, 5), s.Saved);
    }
}

TEST_F(DocumentSaveTest, BlackAndWhiteOffGivesBackTheColourPhoto)
{
    // A light left half and a dark right half: white and black in black and white.
    const QRgb light = qRgb(250, 200, 200), dark = qRgb(20, 40, 160);
    // At 1,228,800 pixels the photo is below the save limit, so its size and the sharp edge at x =
    // 640 must come through unchanged.
    QImage photo = Solid(1280, 960, dark);
    // The temporary painter ends with this statement, so the image is finished before it is
    // written to the file below.
    QPainter(&photo).fillRect(QRect(0, 0, 640, 960), QColor(light));
    const QString file = Sandbox.Path("halves.bmp");
    ASSERT_TRUE(WriteBmp24(photo, file));

    enum TStep { On, Off };
    // The steps run in order on a freshly opened photo. Switching off without having switched on
    // must succeed too and leave the colours alone.
    const struct {
        const char* Name;
        std::vector<TStep> Steps;
        bool BlackWhite;
    } cases[] = {
        {"on", {On}, true},
        {"on, off", {On, Off}, false},
        {"off without on", {Off}, false},
        {"on, off, on", {On, Off, On}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Doc.Open(file)) << Doc.LastError().toStdString();
        for (const TStep step : c.Steps)
            ASSERT_TRUE(Doc.SetBlackWhite(step == On, 128)) << Doc.LastError().toStdString();
        EXPECT_EQ(Doc.BlackWhite(), c.BlackWhite);
        EXPECT_EQ(Doc.PhotoSize(), photo.size());
        ASSERT_TRUE(Save("bw.bmp"));
        const QImage saved = Decoded(Sandbox.Path("bw.bmp"));
        EXPECT_EQ(saved.size(), photo.size());
        // Photo and saved file agree: both halves in colour, or white and black.
        const QRgb left = c.BlackWhite ? qRgb(255, 255, 255) : light;
        const QRgb right = c.BlackWhite ? qRgb(0, 0, 0) : dark;
        // The dark half has a blue of 160, above the threshold, but red 20 and green 40 lie below
        // it, so it must become black and not white.
        for (const QImage& picture : {Doc.Photo(), saved}) {
            EXPECT_EQ(At(picture, 0.25, 0.5), left) << QColor(At(picture, 0.25, 0.5)).name().toStdString();
            EXPECT_EQ(At(picture, 0.75, 0.5), right) << QColor(At(picture, 0.75, 0.5)).name().toStdString();
        }
    }
}

TEST_F(DocumentSaveTest, FailedSaveKeepsThePreviousFile)
{
    // As a bitmap this is 800 x 600 x 3 = 1,440,000 bytes of pixels against the 65,536 allowed
    // below, and noise keeps the JPEG from shrinking under that.
    OpenPhoto(Noise(800, 600)); // well over the limit in either format
    for (const char* name : {"kept.bmp", "kept.jpg"}) {
        for (const bool withObject : {false, true}) { // the streamed and the flattened way
            SCOPED_TRACE(std::string(name) + (withObject ? " with an object" : ""));
            if (withObject && Doc.Objects().isEmpty())
                Doc.AddObject(Patch(QRect(0, 0, 8, 8), qRgb(10, 20, 30), 0));
            const QString target = Sandbox.Path(name);
            WriteFile(target, "previous photo");
            bool saved = true;
            {
                // The limit lives in a block of its own so that it ends before the checks and
                // before the next pass writes the target again.
                const TFileSizeLimit diskFull(64 * 1024);
                saved = Doc.Save(target);
            }
            EXPECT_FALSE(saved);
            EXPECT_FALSE(Doc.LastError().isEmpty());
            // A failed save must not clear the modified state. The first pass has a photo just
            // opened and unchanged, so the state is required only once an object has been added.
            EXPECT_TRUE(Doc.IsModified() || !withObject);
            EXPECT_EQ(ReadFile(target), QByteArray("previous photo"));
        }
    }
    // Nothing but the photo and the two kept files is left behind.
    EXPECT_EQ(QDir(Sandbox.ProgramFolder()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(DocumentSaveTest, UnwritableTargetsAreRefusedWithAReason)
{
    OpenPhoto(Quadrants(64, 48));
    ASSERT_TRUE(QDir(Sandbox.ProgramFolder()).mkdir("folder.jpg"));
    // The reason must name the full target path, and the missing folder is tried for both formats
    // because each could fail at a different place.
    const struct {
        const char* Name;
        const char* Target;
    } cases[] = {
        {"a folder of that name", "folder.jpg"},
        {"a missing folder", "missing/out.jpg"},
        {"a missing folder, bitmap", "missing/out.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString target = Sandbox.Path(c.Target);
        EXPECT_FALSE(Doc.Save(target));
        EXPECT_TRUE(Doc.LastError().contains(target)) << Doc.LastError().toStdString();
        // The check is for a file and not for mere existence, since folder.jpg does exist as a
        // folder and has to stay one.
        EXPECT_FALSE(QFileInfo(target).isFile());
    }
    // A document that never opened a photo has nothing to write; it must report an error and
    // create no file.
    TPhotoDocument empty;
    EXPECT_FALSE(empty.Save(Sandbox.Path("nothing.bmp")));
    EXPECT_FALSE(empty.LastError().isEmpty());
    EXPECT_FALSE(QFile::exists(Sandbox.Path("nothing.bmp")));
}

TEST_F(DocumentSaveTest, ObjectsAreDrawnAtTheOutputScale)
{
    OpenPhoto(Quadrants(2000, 1500)); // saved 1594 x 1193
    // These bounds are in photo pixels, half of 2000 x 1500 each way. In the 1594 x 1193 output
    // the object therefore ends near x = 797 and y = 596.
    Doc.AddObject(Patch(QRect(0, 0, 1000, 750), qRgb(10, 20, 30), 0));
    ASSERT_TRUE(Save("objects.bmp"));
    const QImage saved = Decoded(Sandbox.Path("objects.bmp"));
    ASSERT_EQ(saved.size(), QSize(1594, 1193));
    // The object covers the top-left quarter of the photo, whatever the output size is.
    EXPECT_EQ(saved.pixel(2, 2), qRgb(10, 20, 30));
    // The samples keep 3 pixels away from the object's edge, where scaling may mix colours: 794 is
    // inside and 800 outside.
    EXPECT_EQ(saved.pixel(1594 / 2 - 3, 1193 / 2 - 3), qRgb(10, 20, 30));
    EXPECT_EQ(saved.pixel(1594 / 2 + 3, 1193 / 2 - 3), Green);
    EXPECT_EQ(saved.pixel(1594 / 2 + 3, 1193 / 2 + 3), Yellow);
}

TEST_F(DocumentSaveTest, SequenceDecidesWhichObjectLiesOnTop)
{
    // Both objects cover the whole photo, so the centre pixel shows the upper one. The higher
    // sequence wins whatever the order of adding, and a tie, even at 9 with only two objects, goes
    // to the one added last.
    const struct {
        const char* Name;
        int RedSequence; // the red one is added first
        int BlueSequence;
        QRgb OnTop;
    } cases[] = {
        {"made first, one up", 1, 0, Red},
        {"made last, one up", 0, 1, Blue},
        {"equal: the order of adding", 0, 0, Blue},
        {"equal and out of range", 9, 9, Blue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Opening the photo again drops the previous case's objects; the count of two below
        // depends on it.
        OpenPhoto(Quadrants(400, 300));
        Doc.AddObjectKeepingSequence(Patch(QRect(0, 0, 400, 300), Red, c.RedSequence));
        Doc.AddObjectKeepingSequence(Patch(QRect(0, 0, 400, 300), Blue, c.BlueSequence));
        ASSERT_EQ(Doc.Objects().size(), 2);
        ASSERT_TRUE(Save("order.bmp"));
        EXPECT_EQ(Decoded(Sandbox.Path("order.bmp")).pixel(200, 150), c.OnTop);
    }
}

TEST_F(DocumentSaveTest, EnlargementRounds)
{
    OpenPhoto(Quadrants(2000, 1500));
    const QSize limited(1594, 1193);
    ASSERT_EQ(LimitPixelCount(Doc.PhotoSize()), limited);
    const struct {
        const char* Name;
        bool Crowded; // a balloon whose text needs a larger photo
        bool Answer;
        int ExpectedAsks;
        bool Grows;
    } cases[] = {
        {"fits at once: no question", false, true, 0, false},
        {"declined: normal size", true, false, 1, false},
        {"accepted: grown in 10 % rounds until it fits", true, true, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Doc.Open(Sandbox.Path("photo.bmp")));
        // This balloon is in every case, so text that already fits is shown not to cause a
        // question.
        TPhotoObject fitting = NewBalloonObject(btTalk);
        fitting.Look.Text = QStringLiteral("Hi");
        fitting.SetBounds(QRect(600, 600, 300, 200));
        Doc.AddObject(fitting);
        if (c.Crowded)
            Doc.AddObject(CrowdedBalloon());
        int asked = 0;
        // The callback refers to asked and c, which last for one pass only, so each pass must
        // install a new one before it saves.
        Doc.AskEnlarge = [&] {
            ++asked;
            return c.Answer;
        };
        ASSERT_TRUE(Save("big.bmp"));
        EXPECT_EQ(asked, c.ExpectedAsks);
        const QSize saved = SavedSize(Sandbox.Path("big.bmp"));
        if (!c.Grows) {
            EXPECT_EQ(saved, limited);
            continue;
        }
        // One of the sizes the rounds go through, the first at which every text fits.
        QList<QSize> rounds{limited};
        // The width grows every round, so the loop ends. If the saved width is not one of the
        // rounds, the loop runs past it and the comparison below fails.
        while (rounds.last().width() < saved.width())
            rounds << Grown(rounds.last());
        ASSERT_EQ(rounds.last(), saved);
        // Guards the access to the last but one round below, and shows that the photo did grow.
        ASSERT_GE(rounds.size(), 2);
        // Asks the same question as the save should have asked: whether each object's text fits at
        // the scale belonging to that output size.
        const auto fitsAt = [&](QSize size) {
            for (const TPhotoObject& o : Doc.Objects())
                if (!TextFitsForOutput(o, FlattenScaleFor(Doc.PhotoSize(), size)))
                    return false;
            return true;
        };
        EXPECT_TRUE(fitsAt(saved));
        // The round before the saved one must still be too small; otherwise the save grew further
        // than it had to.
        EXPECT_FALSE(fitsAt(rounds.at(rounds.size() - 2)));
        // The photo is stretched to the grown size.
        EXPECT_EQ(Decoded(Sandbox.Path("big.bmp")).pixel(saved.width() * 3 / 4, saved.height() * 3 / 4), Yellow);
    }
}

TEST_F(DocumentSaveTest, EnlargementStopsGrowingAtItsCap)
{
    OpenPhoto(Quadrants(400, 300));
    // No size satisfies this text, so only the cap can end the rounds, and the save must still
    // succeed.
    Doc.AddObject(HopelessBalloon());
    int asked = 0;
    Doc.AskEnlarge = [&] {
        ++asked;
        return true;
    };
    ASSERT_TRUE(Save("capped.bmp"));
    const QSize size = SavedSize(Sandbox.Path("capped.bmp"));
    EXPECT_LE(qint64(size.width()) * size.height(), 4 * MaxSavePixels);
    // One more round would pass the cap, so growth stopped at the last size allowed and not
    // earlier. The products are taken in 64 bits.
    EXPECT_GT(qint64(size.width() * 1.1) * qint64(size.height() * 1.1), 4 * MaxSavePixels);
    // One answer covers all the rounds; the user is not asked again for each of them.
    EXPECT_EQ(asked, 1);
}

TEST_F(DocumentSaveTest, NewPhotoIsWhiteAndSavedWithinTheLimit)
{
    OpenPhoto(Quadrants(80, 60));
    ASSERT_TRUE(Doc.NewPhoto(3000, 2000)) << Doc.LastError().toStdString();
    // The document keeps the full 6,000,000 pixels; the limit applies only to what is saved.
    EXPECT_EQ(Doc.Photo(), Solid(3000, 2000, qRgb(255, 255, 255)));
    ASSERT_TRUE(Save("blank.bmp"));
    const QImage saved = Decoded(Sandbox.Path("blank.bmp"));
    EXPECT_EQ(saved.size(), LimitPixelCount(QSize(3000, 2000)));
    EXPECT_EQ(saved, Solid(saved.width(), saved.height(), qRgb(255, 255, 255)));
}

TEST_F(DocumentSaveTest, AbsurdPhotoSizesAreRefusedAndKeepThePhoto)
{
    OpenPhoto(Quadrants(80, 60));
    const QImage before = Doc.Photo();
    const int steps = Doc.UndoStack()->count();
    // These cover zero, a negative side and products beyond 32 bits: 100000 x 100000 is
    // 10,000,000,000, and 2000000000 x 2 is 4,000,000,000, above the largest signed int although
    // each side fits in one.
    for (const QSize size : {QSize(100000, 100000), QSize(0, 50), QSize(50, -3), QSize(2000000000, 2)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        EXPECT_FALSE(Doc.NewPhoto(size.width(), size.height()));
        EXPECT_FALSE(Doc.LastError().isEmpty());
        EXPECT_EQ(Doc.Photo(), before);
        // A refused size must leave no undo step either, or undo would offer a change that never
        // happened.
        EXPECT_EQ(Doc.UndoStack()->count(), steps);
    }
}

namespace {

// The file's identity on disk: a save writes a new file and renames it over the old one.
ino_t Inode(const QString& file)
{
    // The word struct is required here because the function stat hides the type of the same name.
    struct stat st {};
    // A file that cannot be examined gives 0, so two missing files compare as equal.
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
}

class DocumentSaveOverTest : public DocumentSaveTest {
protected:
    // A 2000 x 1500 JPEG opened as the editor opens it; the save limit makes it 1594 x 1193.
    void OpenLarge()
    {
        // The file is written anew on each call, so every case starts from the full 2000 x 1500
        // whatever the previous one saved over it.
        File = Sandbox.Path("large.jpg");
        ASSERT_TRUE(EncodeJpegFile(Quadrants(2000, 1500), File, 90));
        ASSERT_TRUE(Doc.Open(File)) << Doc.LastError().toStdString();
        // Answer is read when the question comes, not when the callback is set, so a test may
        // choose it after OpenLarge. Each question is recorded with both sizes.
        Doc.AskFullSize = [this](QSize photo, QSize limited) {
            Asked.push_back({photo, limited});
            return Answer;
        };
    }
    QString File;
    TSizeAnswer Answer = TSizeAnswer::Limited;
    std::vector<std::pair<QSize, QSize>> Asked;
};

} // namespace

TEST_F(DocumentSaveOverTest, SavingOverALargerPhotoAsksAndTheAnswerDecidesTheSize)
{
    const struct {
        TSizeAnswer Answer;
        bool Saved;
        QSize Size; // of the file afterwards
    } cases[] = {
        {TSizeAnswer::FullSize, true, {2000, 1500}},
        {TSizeAnswer::Limited, true, {1594, 1193}},
        {TSizeAnswer::Cancel, false, {2000, 1500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Answer));
        // The list is a member of the fixture and would otherwise carry the questions of earlier
        // cases into the count below.
        Asked.clear();
        OpenLarge();
        // Without a change the save over the same file would write nothing and ask nothing.
        ASSERT_TRUE(Doc.TurnPhoto(tnMirror));
        Answer = c.Answer;
        const ino_t before = Inode(File);
        EXPECT_EQ(Doc.Save(File), c.Saved) << Doc.LastError().toStdString();
        ASSERT_EQ(Asked.size(), 1u);
        EXPECT_EQ(Asked[0].first, QSize(2000, 1500));
        EXPECT_EQ(Asked[0].second, QSize(1594, 1193));
        EXPECT_EQ(SavedSize(File), c.Size);
        // Cancelling is neither a success nor an error: the save returns false, the error text
        // stays empty and the document stays modified.
        EXPECT_EQ(Doc.SaveCancelled(), !c.Saved);
        EXPECT_TRUE(Doc.LastError().isEmpty());
        EXPECT_EQ(Doc.IsModified(), !c.Saved);
        if (!c.Saved)
            EXPECT_EQ(Inode(File), before); // untouched
    }
}

TEST_F(DocumentSaveOverTest, NoQuestionWhereNothingLargerIsReplaced)
{
    OpenLarge();
    ASSERT_TRUE(Doc.TurnPhoto(tnMirror));
    // A new name keeps the save limit without a question.
    const QString other = Sandbox.Path("new.jpg");
    ASSERT_TRUE(Doc.Save(other));
    EXPECT_EQ(SavedSize(other), QSize(1594, 1193));
    // Over a photo no larger than the limited size: nothing is lost.
    ASSERT_TRUE(Doc.TurnPhoto(tnMirror));
    // The document still holds 2000 x 1500, but the file replaced is already 1594 x 1193, so the
    // limited save takes nothing away from it.
    ASSERT_TRUE(Doc.Save(other));
    EXPECT_TRUE(Asked.empty());

    // A photo within the limit is saved whole over itself without a question.
    OpenPhoto(Quadrants(800, 600), "small.jpg");
    // Cancel is the answer here so that an unexpected question would also make the save below
    // fail.
    Doc.AskFullSize = [this](QSize photo, QSize limited) {
        Asked.push_back({photo, limited});
        return TSizeAnswer::Cancel;
    };
    ASSERT_TRUE(Doc.TurnPhoto(tnUpsideDown));
    ASSERT_TRUE(Save("small.jpg"));
    EXPECT_TRUE(Asked.empty());
}

TEST_F(DocumentSaveOverTest, AnUnchangedPhotoOverItsUnchangedFileWritesNothing)
{
    OpenLarge();
    const QByteArray original = ReadFile(File);
    // The same inode afterwards proves that no new file was renamed over this one, which equal
    // bytes alone would not show.
    const ino_t inode = Inode(File);
    // Unmodified, and after a change undone.
    ASSERT_TRUE(Doc.Save(File));
    ASSERT_TRUE(Doc.TurnPhoto(tnMirror));
    Doc.UndoStack()->undo();
    // Undo must bring back the unmodified state, since the save that follows relies on it to skip
    // the writing.
    ASSERT_FALSE(Doc.IsModified());
    ASSERT_TRUE(Doc.Save(File));
    EXPECT_EQ(Inode(File), inode);
    EXPECT_EQ(ReadFile(File), original);
    EXPECT_TRUE(Asked.empty());

    // Under another name it is written.
    ASSERT_TRUE(Doc.Save(Sandbox.Path("copy.jpg")));
    EXPECT_TRUE(QFileInfo::exists(Sandbox.Path("copy.jpg")));
}

TEST_F(DocumentSaveOverTest, AFileChangedOnDiskSinceItWasOpenedIsWritten)
{
    // Other bytes of the same length with the old time of change: only the hash tells.
    OpenLarge();
    QByteArray bytes = ReadFile(File);
    const QDateTime modified = QFileInfo(File).lastModified();
    // Exclusive or with a non-zero value always changes the byte, so the contents are sure to
    // differ while the length stays the same.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
    {
        QFile f(File);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(bytes), bytes.size());
        // Closing first lets the buffered bytes reach the file; written after the time was set,
        // they would change the time again.
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    // Confirms that the file system kept the exact time, without which the case would not test the
    // comparison by hash.
    ASSERT_EQ(QFileInfo(File).lastModified(), modified);
    Answer = TSizeAnswer::FullSize;
    // Taken after the bytes were changed in place, so a different inode later can only come from
    // the save.
    const ino_t inode = Inode(File);
    ASSERT_TRUE(Doc.Save(File));
    EXPECT_NE(Inode(File), inode);
    // The saved file comes from the photo in memory, so the altered bytes must be gone.
    EXPECT_NE(ReadFile(File), bytes);
    EXPECT_EQ(SavedSize(File), QSize(2000, 1500));
}

// Saving over the damaged file the photo came from asks first; another name does not.
TEST_F(DocumentSaveTest, SavingOverADamagedOriginalAsksFirst)
{
    const QString file = Sandbox.Path("cut.jpg");
    const QByteArray whole = EncodeJpegData(Quadrants(400, 300), 90);
    // Half of a JPEG still opens, with the part that could be decoded and a warning, which is the
    // state this test needs.
    WriteFile(file, whole.left(whole.size() / 2));
    const QByteArray damaged = ReadFile(file);
    ASSERT_TRUE(Doc.Open(file));
    ASSERT_FALSE(Doc.LoadWarning().isEmpty());
    QStringList asked;
    bool answer = false;
    // The callback reads answer by reference, so changing the variable later changes the reply
    // without setting a new callback.
    Doc.AskSaveDamaged = [&](const QString& warning) {
        asked << warning;
        return answer;
    };
    ASSERT_TRUE(Doc.TurnPhoto(tnMirror));
    EXPECT_FALSE(Doc.Save(file));
    EXPECT_TRUE(Doc.SaveCancelled());
    EXPECT_EQ(asked, QStringList{Doc.LoadWarning()});
    EXPECT_EQ(ReadFile(file), damaged);

    // Yes: written; the file is whole now and the next save asks nothing.
    answer = true;
    ASSERT_TRUE(Doc.Save(file));
    // Two questions so far, one for the refusal and one for the consent; the count must stay there
    // for the rest of the test.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_NE(ReadFile(file), damaged);
    ASSERT_TRUE(Doc.TurnPhoto(tnMirror));
    ASSERT_TRUE(Doc.Save(file));
    EXPECT_EQ(asked.size(), 2);

    // Another name is no damaged original.
    WriteFile(file, damaged);
    // The damaged bytes are put back and opened again, because the successful save above ended the
    // damaged state.
    ASSERT_TRUE(Doc.Open(file));
    ASSERT_TRUE(Doc.TurnPhoto(tnMirror));
    ASSERT_TRUE(Doc.Save(Sandbox.Path("elsewhere.jpg")));
    EXPECT_EQ(asked.size(), 2);
}
