// The card's photo operations: saving (size, format, objects, enlargement, failures),
// black and white and blank photos.
#include "canvas/BitmapHelpers.h"
#include "canvas/CardObject.h"
#include "canvas/Codecs.h"
#include "canvas/ImageCard.h"
#include "common/SysOrvan.h"
#include "support/DialogDriver.h"
#include "support/Sandbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include "support/Files.h"

#include <gtest/gtest.h>

namespace {

// Each channel is 0 or 255, so a swapped channel or a misplaced quadrant shows as a large
// difference. The test at threshold 128 relies on Yellow having two full channels and one empty
// one.
const QRgb Red = qRgb(255, 0, 0), Green = qRgb(0, 255, 0), Blue = qRgb(0, 0, 255), Yellow = qRgb(255, 255, 0);

// Four solid quadrants: red top-left, green top-right, blue bottom-left, yellow bottom-right.
QImage Quadrants(int w, int h)
{
    // The halves use integer division, so an odd size gives its extra row or column to the bottom
    // or right. At width 1601 the left half is columns 0 to 799 and the right half has 801
    // columns.
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, y < h / 2 ? (x < w / 2 ? Red : Green) : (x < w / 2 ? Blue : Yellow));
    return image;
}

QString WriteBmp(const QString& path, const QImage& image)
{
    // A failed write is recorded as a test failure but does not stop the test. The path comes back
    // either way, so the call can be nested in Load.
    QString error;
    EXPECT_TRUE(WriteBmp24(image, path, &error)) << error.toStdString();
    return path;
}

QByteArray Head(const QString& file, int n = 2)
{
    // A file that cannot be opened gives an empty array, so a missing output fails the comparison
    // of its first bytes.
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Near(QRgb a, QRgb b, int tolerance = 40)
{
    // The tolerance holds for each channel on its own, inclusive, and is not a sum over the three.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QImage Decoded(const QString& file)
{
    // A decoding error is recorded with the file name and the codec's text, and the result's image
    // is handed back all the same.
    TDecodeResult r = DecodeImageFile(file);
    EXPECT_TRUE(r.Ok()) << file.toStdString() << ": " << r.Error.toStdString();
    return r.Image;
}

// An object that fills its rectangle (in inner-panel coordinates) with one colour, and whose
// text fits once the output is at least MinFitWidth wide.
class TFakeObject : public TCardObject {
public:
    // The rectangle uses the coordinates of ImageLeft and ImageTop, not photo pixels. Tests add
    // the address of a local object to the card and take it off again before that object goes out
    // of scope.
    TFakeObject(QRect rect, QRgb colour, int sequence)
        : Rect(rect)
        , Colour(colour)
        , Seq(sequence)
    {
    }
    QWidget* ObjectWidget() override { return &Widget; }
    int Sequence() const override { return Seq; }
    void DrawForOutput(QPainter& output, const TOutputScale& scale) const override
    {
        // The position is first made relative to the picture's origin, then scaled, and fractions
        // are dropped. With Fx at 1594 / 1024, an object 512 wide covers about 797 output pixels.
        const int left = int((Rect.left() - scale.ImageOrigin.x()) * scale.Fx);
        const int top = int((Rect.top() - scale.ImageOrigin.y()) * scale.Fy);
        output.fillRect(QRect(left, top, int(Rect.width() * scale.Fx), int(Rect.height() * scale.Fy)), QColor(Colour));
        ++Draws;
    }
    bool TextFitsForOutput(const TOutputScale& scale) const override
    {
        // Each question is logged with the size it was asked for, so the length of Sizes gives the
        // number of enlargement rounds that asked this object.
        Sizes.append(scale.OutputSize);
        return scale.OutputSize.width() >= MinFitWidth;
    }
    QWidget Widget;
    QRect Rect;
    QRgb Colour;
    int Seq;
    // Zero makes the text fit at any width. A huge value makes it never fit, which forces the
    // enlargement question.
    int MinFitWidth = 0;
    // Mutable because drawing and measuring are const in the interface, yet both have to leave a
    // trace for the tests.
    mutable int Draws = 0;
    mutable QList<QSize> Sizes;
};

// Gives each test a sandbox folder and a shown card on a pretended 1024 x 768 screen. A test
// usually writes a photo into the sandbox, loads it, adds fake objects or changes settings, saves,
// and reads the file back. The enlargement question is answered from AnswerYes and counted in
// Asked, so no dialog waits for a user.
class PhotoOps : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screen size is static and so shared by all cards, including those from FreshCard.
        // TearDown sets it back to an empty QSize so that it does not reach tests outside this
        // fixture.
        TClientImageCard::SetScreenSize(QSize(1024, 768));
        Card.resize(1024, 768);
        Card.ShowProgress = false;
        // The answer is read when the question comes, so a test can change AnswerYes between two
        // saves without setting a new callback.
        Card.AskEnlarge = [this] {
            ++Asked;
            return AnswerYes;
        };
        Card.show();
    }
    void TearDown() override { TClientImageCard::SetScreenSize(QSize()); }

    void Load(const QString& file)
    {
        // The file name has to be set before LoadImage, which takes no argument. The function must
        // stay void, because the ASSERT macros return without a value.
        Card.SetFilename(file);
        Card.LoadImage();
        ASSERT_FALSE(Card.Broken());
        ASSERT_FALSE(Card.FullPicture.isNull());
    }
    void LoadQuadrants(int w, int h) { Load(WriteBmp(Sandbox.Path("photo.bmp"), Quadrants(w, h))); }

    // Declared before Card and therefore destroyed after it, so the folder outlives the card that
    // works in it.
    TSandbox Sandbox;
    TImageCard Card;
    int Asked = 0;
    bool AnswerYes = false;
};

} // namespace

TEST_F(PhotoOps, SaveSizeAndFormatByExtension)
{
    struct TCase {
        QSize Photo;
        const char* Name;
        const char* Magic;
        QSize Saved;
    };
    // 1600 x 1200 is 1,920,000 pixels and is kept; 1601 x 1200 is 1,200 more and is reduced. The
    // reduced sizes match repeated cuts to 99 % with fractions dropped: one step gives 1584 x
    // 1188, and 22 steps take 2000 x 1500 to 1594 x 1193. Only "jpg", in any mix of case, gives a
    // JPEG; "jpeg" or no extension gives a bitmap.
    const TCase cases[] = {
        { { 1601, 1200 }, "out.jpg", "\xFF\xD8", { 1584, 1188 } },
        { { 1601, 1200 }, "OUT.JPG", "\xFF\xD8", { 1584, 1188 } },
        { { 2000, 1500 }, "mixed.Jpg", "\xFF\xD8", { 1594, 1193 } },
        { { 1600, 1200 }, "out.bmp", "BM", { 1600, 1200 } },
        { { 1600, 1200 }, "out.jpeg", "BM", { 1600, 1200 } },
        { { 1600, 1200 }, "noextension", "BM", { 1600, 1200 } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadQuadrants(c.Photo.width(), c.Photo.height());
        const QString target = Sandbox.Path(c.Name);
        ASSERT_TRUE(Card.Save(target)) << Card.LastError().toStdString();
        // A JPEG starts with the bytes FF D8 and a bitmap with "BM", so this checks the real
        // format whatever the name says.
        EXPECT_EQ(Head(target), QByteArray(c.Magic));
        QSize size;
        ASSERT_TRUE(ReadImageSize(target, size));
        EXPECT_EQ(size, c.Saved);
        EXPECT_FALSE(QFile::exists(Sandbox.Path("SAVETMP.BMP")));
        // Removed so that the next case cannot pass on this file, which matters where "out.jpg"
        // and "OUT.JPG" are the same name.
        QFile::remove(target);
    }
}

TEST_F(PhotoOps, BitmapSaveAtOwnSizeKeepsEveryPixel)
{
    QImage photo = Quadrants(64, 48);
    // One odd pixel with three different channels breaks the flat quadrants. A shift by a single
    // pixel or a swap of red and blue would then be noticed.
    photo.setPixel(5, 7, qRgb(1, 2, 3));
    Load(WriteBmp(Sandbox.Path("photo.bmp"), photo));
    ASSERT_TRUE(Card.Save(Sandbox.Path("copy.bmp")));
    // QImage compares the format as well as the pixels, so the decoded image has to be RGB888 like
    // the photo.
    EXPECT_EQ(Decoded(Sandbox.Path("copy.bmp")), photo);
}

TEST_F(PhotoOps, JpegSaveIsOfBestQuality)
{
    LoadQuadrants(64, 48);
    ASSERT_TRUE(Card.Save(Sandbox.Path("copy.jpg")));
    const QImage saved = Decoded(Sandbox.Path("copy.jpg"));
    // The points lie well inside the quadrants, whose edges are at column 32 and row 24. Even the
    // 16 x 16 blocks around them hold one colour, so JPEG blur at the edges cannot disturb the
    // tight tolerance of 3.
    for (const QPoint p : { QPoint(10, 10), QPoint(50, 10), QPoint(10, 40), QPoint(50, 40) })
        EXPECT_TRUE(Near(saved.pixel(p), Quadrants(64, 48).pixel(p), 3)) << p.x() << "," << p.y();
}

TEST_F(PhotoOps, BlackWhiteSaveIsPureBlackAndWhite)
{
    LoadQuadrants(64, 48);
    // Yellow tells the rules apart. Its channels average 170, which is above 128, so a test on the
    // average would turn it white; the black expected here means that its empty blue channel
    // decides.
    Card.Threshold = 128;
    Card.BackupBitmap();
    Card.SetBlackWhite(true);
    ASSERT_TRUE(Card.Save(Sandbox.Path("bw.bmp")));
    const QImage saved = Decoded(Sandbox.Path("bw.bmp"));
    // Only yellow has two channels above the threshold, but none has all three.
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x)
            ASSERT_EQ(saved.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
}

namespace {


} // namespace

TEST_F(PhotoOps, FailedSaveKeepsThePreviousFile)
{
    // At 24 bits a pixel an 800 x 600 bitmap takes 1,440,000 bytes, far beyond the 65,536 allowed
    // below. The JPEG case runs into the limit through its work bitmap.
    LoadQuadrants(800, 600);
    for (const char* name : { "kept.bmp", "kept.jpg" }) {
        SCOPED_TRACE(name);
        const QString target = Sandbox.Path(name);
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("previous photo");
        }
        bool saved = true;
        {
            // The limit is held only for this block. The old file is written before it and the
            // checks run after it, so only the save itself meets the limit.
            const TFileSizeLimit diskFull(64 * 1024);
            saved = Card.Save(target);
        }
        EXPECT_FALSE(saved);
        EXPECT_FALSE(Card.LastError().isEmpty());
        EXPECT_EQ(Bytes(target), QByteArray("previous photo"));
        EXPECT_FALSE(QFile::exists(Sandbox.Path("SAVETMP.BMP")));
    }
    // Nothing but the photo and the two kept files is left behind.
    EXPECT_EQ(QDir(Sandbox.ProgramFolder()).entryList(QDir::Files).size(), 3);
}

TEST_F(PhotoOps, JpegSaveFailsCleanlyWhenTheWorkBitmapCannotBeWritten)
{
    LoadQuadrants(64, 48);
    // A folder with the work bitmap's name cannot be opened as a file for writing, so the JPEG
    // save fails at its first stage. The error has to name that file, and no output may appear.
    ASSERT_TRUE(QDir(Sandbox.ProgramFolder()).mkdir("SAVETMP.BMP"));
    EXPECT_FALSE(Card.Save(Sandbox.Path("out.jpg")));
    EXPECT_FALSE(QFile::exists(Sandbox.Path("out.jpg")));
    EXPECT_TRUE(Card.LastError().contains("SAVETMP.BMP"));
}

TEST_F(PhotoOps, ObjectsAreDrawnAtTheOutputScale)
{
    LoadQuadrants(2000, 1500); // displayed 1024 x 768, saved 1594 x 1193
    ASSERT_GT(Card.ImageWidth(), 0);
    // Half of the displayed picture is 512 x 384, which comes to about 797 x 596 in the saved
    // file.
    const QRect shown(Card.ImageLeft(), Card.ImageTop(), Card.ImageWidth() / 2, Card.ImageHeight() / 2);
    TFakeObject object(shown, qRgb(10, 20, 30), 0);
    Card.AddCardObject(&object);
    ASSERT_TRUE(Card.Save(Sandbox.Path("objects.bmp")));
    const QImage saved = Decoded(Sandbox.Path("objects.bmp"));
    ASSERT_EQ(saved.size(), QSize(1594, 1193));
    // The object covers the top-left quarter of the photo, whatever the display size was.
    EXPECT_EQ(saved.pixel(2, 2), qRgb(10, 20, 30));
    // The two probes sit 3 pixels either side of the object's corner, at 794, 593 and at 800, 599.
    // That leaves room for rounding, and the outer one must show the yellow quadrant.
    EXPECT_EQ(saved.pixel(1594 / 2 - 3, 1193 / 2 - 3), qRgb(10, 20, 30));
    EXPECT_EQ(saved.pixel(1594 / 2 + 3, 1193 / 2 + 3), Yellow);
    EXPECT_EQ(object.Draws, 1);
    Card.RemoveCardObject(&object);
}

TEST_F(PhotoOps, SequenceOrderDecidesWhichObjectLiesOnTop)
{
    LoadQuadrants(400, 300);
    const QRect area(Card.ImageLeft(), Card.ImageTop(), Card.ImageWidth(), Card.ImageHeight());
    // The order of adding and the sequence numbers disagree on purpose. Without SequenceOrder the
    // object added last is drawn last and Blue covers Red; with it the higher number is drawn last
    // and Red covers Blue.
    TFakeObject first(area, Red, 1); // created first, but one up in the sequence
    TFakeObject second(area, Blue, 0);
    Card.AddCardObject(&first);
    Card.AddCardObject(&second);
    struct TCase {
        bool SequenceOrder;
        QRgb OnTop;
    };
    for (const TCase c : { TCase { false, Blue }, TCase { true, Red } }) {
        Card.SequenceOrder = c.SequenceOrder;
        ASSERT_TRUE(Card.Save(Sandbox.Path("order.bmp")));
        // Pixel 200, 150 belongs to the photo's yellow quadrant, so objects that were not drawn at
        // all would fail both cases too.
        EXPECT_EQ(Decoded(Sandbox.Path("order.bmp")).pixel(200, 150), c.OnTop) << c.SequenceOrder;
    }
    Card.RemoveCardObject(&first);
    Card.RemoveCardObject(&second);
}

TEST_F(PhotoOps, EnlargementRounds)
{
    LoadQuadrants(2000, 1500);
    struct TCase {
        int MinFitWidth;
        bool Answer;
        int ExpectedAsks;
        QSize Saved;
        int Rounds;
    };
    // Each round multiplies both sides by 1.1 and drops fractions. 1753 is still below the 1900
    // the text needs and 1928 is enough, so the size is measured three times while the user is
    // asked once.
    const TCase cases[] = {
        { 0, true, 0, { 1594, 1193 }, 1 }, // fits at once: no question
        { 1900, false, 1, { 1594, 1193 }, 1 }, // declined: normal size
        { 1900, true, 1, { 1928, 1443 }, 3 }, // 1594 x 1193 -> 1753 x 1312 -> 1928 x 1443
    };
    for (const TCase& c : cases) {
        // Makes one number of both inputs: 1 for the first case, 19000 for the declined one and
        // 19001 for the accepted one.
        SCOPED_TRACE(c.MinFitWidth * 10 + c.Answer);
        // The objects are made anew for each case, so Draws and Sizes start from zero. Asked
        // belongs to the fixture and is reset by hand below.
        TFakeObject small(QRect(Card.ImageLeft() + 5, Card.ImageTop() + 5, 20, 10), Green, 0);
        TFakeObject other(QRect(Card.ImageLeft() + 50, Card.ImageTop() + 50, 20, 10), Blue, 1);
        small.MinFitWidth = other.MinFitWidth = c.MinFitWidth;
        Card.AddCardObject(&small);
        Card.AddCardObject(&other);
        Asked = 0;
        AnswerYes = c.Answer;
        ASSERT_TRUE(Card.Save(Sandbox.Path("big.bmp")));
        EXPECT_EQ(Asked, c.ExpectedAsks);
        QSize size;
        ASSERT_TRUE(ReadImageSize(Sandbox.Path("big.bmp"), size));
        EXPECT_EQ(size, c.Saved);
        // Every object is drawn into the photo once, at the final size.
        EXPECT_EQ(small.Sizes.size(), c.Rounds);
        // The last size measured must be the size saved; otherwise the text would have been judged
        // at another scale than the one it is drawn at.
        EXPECT_EQ(small.Sizes.last(), c.Saved);
        EXPECT_EQ(small.Draws, 1);
        EXPECT_EQ(other.Draws, 1);
        Card.RemoveCardObject(&small);
        Card.RemoveCardObject(&other);
    }
}

TEST_F(PhotoOps, EnlargementStopsGrowingAtItsCap)
{
    LoadQuadrants(400, 300);
    TFakeObject never(QRect(Card.ImageLeft(), Card.ImageTop(), 10, 10), Green, 0);
    // No size within the cap satisfies this width, so only the cap can end the growth.
    never.MinFitWidth = 1'000'000;
    Card.AddCardObject(&never);
    AnswerYes = true;
    ASSERT_TRUE(Card.Save(Sandbox.Path("capped.bmp")));
    QSize size;
    ASSERT_TRUE(ReadImageSize(Sandbox.Path("capped.bmp"), size));
    EXPECT_LE(qint64(size.width()) * size.height(), 4 * MaxSavePixels);
    // Together with the check above this pins the result to the last step under the cap: one more
    // growth by 1.1, with fractions dropped, would exceed it. The single question shows that one
    // yes covers all the rounds.
    EXPECT_GT(qint64(size.width() * 1.1) * qint64(size.height() * 1.1), 4 * MaxSavePixels);
    EXPECT_EQ(Asked, 1);
    Card.RemoveCardObject(&never);
}

TEST_F(PhotoOps, ThresholdChangesApplyToTheColourPhoto)
{
    QImage grey(40, 30, QImage::Format_RGB888);
    grey.fill(qRgb(150, 150, 150));
    Load(WriteBmp(Sandbox.Path("grey.bmp"), grey));
    // Grey 150 is white at threshold 100 and black at 200. The return to 100 is the real test:
    // thresholding the black picture again would leave it black, so each change has to start from
    // the colour photo.
    Card.Threshold = 100;
    Card.SetBlackWhite(true);
    EXPECT_EQ(Card.FullPicture.pixel(5, 5), qRgb(255, 255, 255));
    Card.Threshold = 200;
    Card.SetBlackWhite(true);
    EXPECT_EQ(Card.FullPicture.pixel(5, 5), qRgb(0, 0, 0));
    Card.Threshold = 100;
    Card.SetBlackWhite(true);
    EXPECT_EQ(Card.FullPicture.pixel(5, 5), qRgb(255, 255, 255));
}

TEST_F(PhotoOps, NewImageIsWhiteAndFitted)
{
    Card.NewImage(3000, 2000);
    ASSERT_TRUE(Card.LastError().isEmpty());
    EXPECT_EQ(QSize(Card.PictureWidth(), Card.PictureHeight()), QSize(3000, 2000));
    // The width fills the screen and the height follows: 1024 x 2000 / 3000 is 682.67, rounded to
    // 683. The inner panel still covers the full 1024 x 768.
    EXPECT_EQ(Card.DisplayPicture().size(), QSize(1024, 683));
    EXPECT_EQ(Card.InnerPanel()->geometry(), QRect(0, 0, 1024, 768));
    // RGB888 is needed here because QImage's comparison also looks at the format.
    QImage white(3000, 2000, QImage::Format_RGB888);
    white.fill(Qt::white);
    EXPECT_EQ(Card.FullPicture, white);
    ASSERT_TRUE(Card.Save(Sandbox.Path("blank.bmp")));
    QSize size;
    ASSERT_TRUE(ReadImageSize(Sandbox.Path("blank.bmp"), size));
    // 3000 x 2000 is 6,000,000 pixels, so a blank photo is reduced on saving by the same limit as
    // a loaded one.
    EXPECT_EQ(size, LimitPixelCount(QSize(3000, 2000)));
}

TEST_F(PhotoOps, SaveWithProgressShownLeavesNoWindowBehind)
{
    LoadQuadrants(64, 48);
    TFakeObject object(QRect(Card.ImageLeft(), Card.ImageTop(), 10, 10), Green, 0);
    Card.AddCardObject(&object);
    Card.ShowProgress = true;
    ASSERT_TRUE(Card.Save(Sandbox.Path("progress.jpg")));
    // The dialog is found by its class name among all top-level windows. A hidden one may still
    // exist; only a visible one counts as left behind.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->inherits("TProgressDialog"));
    Card.RemoveCardObject(&object);
}

TEST_F(PhotoOps, AbsurdPhotoSizesAreRefusedAndKeepThePhoto)
{
    LoadQuadrants(80, 60);
    const QImage before = Card.FullPicture;
    // 100000 x 100000 and 2000000000 x 2 both have more pixels than a 32-bit int can count, so a
    // product taken in int would overflow. The other two have a zero and a negative side. After
    // each refusal the error must be set and the photo unchanged.
    for (const QSize size : { QSize(100000, 100000), QSize(0, 50), QSize(50, -3), QSize(2000000000, 2) }) {
        Card.NewImage(size.width(), size.height());
        EXPECT_FALSE(Card.LastError().isEmpty()) << size.width() << "x" << size.height();
        EXPECT_EQ(Card.FullPicture, before);
    }
}

TEST_F(PhotoOps, BlackAndWhiteKeepsTheDisplayCopyAtDisplaySize)
{
    // Light left half, dark right half.
    QImage photo(2000, 1500, QImage::Format_RGB888);
    photo.fill(qRgb(90, 90, 90));
    // The painter is a temporary that ends with this statement, so it has let go of the photo
    // before the photo is written.
    QPainter(&photo).fillRect(QRect(0, 0, 1000, 1500), QColor(230, 220, 210));
    Load(WriteBmp(Sandbox.Path("halves.bmp"), photo));
    ASSERT_EQ(Card.DisplayPicture().size(), QSize(1024, 768)); // the display copy
    // The lowest channel of the light half is 210 and the dark half is 90 throughout, so 100
    // separates them cleanly.
    Card.Threshold = 100;
    Card.SetBlackWhite(true); // no backup asked for: the colour photo comes from the kept copy
    EXPECT_EQ(Card.FullPicture.size(), QSize(2000, 1500));
    const QImage shown = Card.DisplayPicture();
    ASSERT_EQ(shown.size(), QSize(1024, 768));
    // Steps of 7 keep the loop short and still sample column 511, right beside the edge at 512.
    // Smooth scaling of the black and white photo could leave greys there.
    for (int y = 0; y < shown.height(); y += 7)
        for (int x = 0; x < shown.width(); x += 7) {
            const QRgb p = shown.pixel(x, y);
            ASSERT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255)) << x << "," << y;
        }
    EXPECT_EQ(shown.pixel(100, 100), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(900, 600), qRgb(0, 0, 0));
    Card.SetBlackWhite(false);
    EXPECT_EQ(Card.DisplayPicture().size(), QSize(1024, 768));
    // The small tolerance allows for the scaling to display size while still requiring the
    // original colour.
    EXPECT_TRUE(Near(Card.DisplayPicture().pixel(100, 100), qRgb(230, 220, 210), 3));
    EXPECT_EQ(Card.FullPicture.size(), QSize(2000, 1500));
}

namespace {

// A card on a 1024 x 768 screen of its own, so no state of an earlier case carries over.
std::unique_ptr<TImageCard> FreshCard()
{
    // Relies on the static screen size set by the fixture. The question is answered with no, so a
    // save cannot stop at a dialog.
    auto card = std::make_unique<TImageCard>();
    card->resize(1024, 768);
    card->ShowProgress = false;
    card->AskEnlarge = [] { return false; };
    card->show();
    return card;
}

// The pixel at a fraction of the picture's width and height.
QRgb At(const QImage& image, double fx, double fy)
{
    // Fractions let pictures of different sizes be compared at the same spot: 0.25 is column 256
    // of 1024 and column 320 of 1280. They must stay below 1, since 1.0 would be one pixel past
    // the edge.
    return image.pixel(int(fx * image.width()), int(fy * image.height()));
}

} // namespace

TEST_F(PhotoOps, BlackAndWhiteOffGivesBackTheColourPhoto)
{
    // A light left half and a dark right half: white and black in black and white.
    const QRgb light = qRgb(250, 200, 200), dark = qRgb(20, 40, 160);
    QImage photo(1280, 960, QImage::Format_RGB888); // shown at 1024 x 768
    photo.fill(dark);
    QPainter(&photo).fillRect(QRect(0, 0, 640, 960), QColor(light));
    const QString file = WriteBmp(Sandbox.Path("halves.bmp"), photo);

    enum TStep { On, Off };
    struct TCase {
        const char* Name;
        // The steps run in order on one card; the two fields after them give the state expected at
        // the end.
        std::vector<TStep> Steps;
        bool BlackWhite;
        QSize Photo;
    };
    const QSize own(1280, 960);
    const TCase cases[] = {
        { "on", { On }, true, own },
        { "on, off", { On, Off }, false, own },
        { "off without on", { Off }, false, own },
        { "on, off, on", { On, Off, On }, true, own },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<TImageCard> card = FreshCard();
        card->SetFilename(file);
        card->LoadImage();
        ASSERT_EQ(card->FullPicture.size(), own);
        // The light half has no channel below 200 and turns white. The dark half has blue 160,
        // above the threshold, but red 20 and green 40 are below it, so it turns black.
        card->Threshold = 128;
        for (const TStep step : c.Steps) {
            card->BackupBitmap(); // as the black-and-white dialog does, for its preview
            card->SetBlackWhite(step == On);
            ASSERT_TRUE(card->LastError().isEmpty()) << card->LastError().toStdString();
        }
        EXPECT_EQ(card->BlackWhite(), c.BlackWhite);
        EXPECT_EQ(card->FullPicture.size(), c.Photo);
        const QImage shown = card->DisplayPicture();
        EXPECT_EQ(shown.size(), TClientImageCard::DisplaySizeFor(c.Photo, QSize(1024, 768)));
        ASSERT_TRUE(card->Save(Sandbox.Path("bw.bmp"))) << card->LastError().toStdString();
        const QImage saved = Decoded(Sandbox.Path("bw.bmp"));
        EXPECT_EQ(saved.size(), LimitPixelCount(c.Photo));
        // Screen, photo and saved file agree: both halves in colour, or white and black.
        const QRgb left = c.BlackWhite ? qRgb(255, 255, 255) : light;
        const QRgb right = c.BlackWhite ? qRgb(0, 0, 0) : dark;
        // The tolerance of 12 is far smaller than the distance between the colour and the black
        // and white results, so a picture left in the wrong state cannot pass.
        for (const QImage& picture : { shown, card->FullPicture, saved }) {
            EXPECT_TRUE(Near(At(picture, 0.25, 0.5), left, 12)) << QColor(At(picture, 0.25, 0.5)).name().toStdString();
            EXPECT_TRUE(Near(At(picture, 0.75, 0.5), right, 12)) << QColor(At(picture, 0.75, 0.5)).name().toStdString();
        }
    }
}

TEST_F(PhotoOps, TheEnlargementQuestionShowsTheNormalPointer)
{
    LoadQuadrants(400, 300);
    TFakeObject never(QRect(Card.ImageLeft(), Card.ImageTop(), 10, 10), Green, 0);
    never.MinFitWidth = 1'000'000;
    Card.AddCardObject(&never);
    const auto pointer = [] {
        // Qt gives a null pointer when no override cursor is set, which counts here as the plain
        // arrow.
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? c->shape() : Qt::ArrowCursor;
    };
    for (const bool ownQuestion : { true, false }) {
        SCOPED_TRACE(ownQuestion ? "AskEnlarge" : "message dialog");
        // Starts empty in each round, so a save that never asks fails the has_value check and
        // cannot pass on the previous round's cursor.
        std::optional<Qt::CursorShape> asking;
        if (ownQuestion) {
            Card.AskEnlarge = [&] {
                asking = pointer();
                return false;
            };
        } else {
            // Without a callback the card asks through its own message dialog. The inspector has
            // to be set up before Save, because Save returns only after the question is answered.
            Card.AskEnlarge = nullptr;
            DialogDriver::InspectNext([&](QWidget* dialog) {
                asking = pointer();
                // The ampersand that marks a button's shortcut key is removed before comparing, so
                // "&No" is found as "No".
                for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
                    if (b->text().remove(u'&') == u"No")
                        b->click();
            });
        }
        ASSERT_TRUE(Card.Save(Sandbox.Path("asked.bmp"))) << Card.LastError().toStdString();
        ASSERT_TRUE(asking.has_value());
        EXPECT_NE(*asking, Qt::WaitCursor);
        // A null override cursor after the save means that each cursor set during it was also
        // taken back.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); // every cursor restored
    }
    Card.RemoveCardObject(&never);
}
