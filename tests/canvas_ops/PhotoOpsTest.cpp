// The card's photo operations: saving (size, format, objects, enlargement, failures),
// turning, black and white, blank photos, background colour and resizing.
#include "canvas/BitmapHelpers.h"
#include "canvas/CardObject.h"
#include "canvas/Codecs.h"
#include "canvas/ImageCard.h"
#include "common/SysOrvan.h"
#include "platform/SystemLocations.h"
#include "support/DialogDriver.h"
#include "support/Sandbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include "support/Files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

const QRgb Red = qRgb(255, 0, 0), Green = qRgb(0, 255, 0), Blue = qRgb(0, 0, 255), Yellow = qRgb(255, 255, 0);

// Four solid quadrants: red top-left, green top-right, blue bottom-left, yellow bottom-right.
QImage Quadrants(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, y < h / 2 ? (x < w / 2 ? Red : Green) : (x < w / 2 ? Blue : Yellow));
    return image;
}

QString WriteBmp(const QString& path, const QImage& image)
{
    QString error;
    EXPECT_TRUE(WriteBmp24(image, path, &error)) << error.toStdString();
    return path;
}

QByteArray Head(const QString& file, int n = 2)
{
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
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QImage Decoded(const QString& file)
{
    TDecodeResult r = DecodeImageFile(file);
    EXPECT_TRUE(r.Ok()) << file.toStdString() << ": " << r.Error.toStdString();
    return r.Image;
}

// An object that fills its rectangle (in inner-panel coordinates) with one colour, and whose
// text fits once the output is at least MinFitWidth wide.
class TFakeObject : public TCardObject {
public:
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
        const int left = int((Rect.left() - scale.ImageOrigin.x()) * scale.Fx);
        const int top = int((Rect.top() - scale.ImageOrigin.y()) * scale.Fy);
        output.fillRect(QRect(left, top, int(Rect.width() * scale.Fx), int(Rect.height() * scale.Fy)), QColor(Colour));
        ++Draws;
    }
    bool TextFitsForOutput(const TOutputScale& scale) const override
    {
        Sizes.append(scale.OutputSize);
        return scale.OutputSize.width() >= MinFitWidth;
    }
    QWidget Widget;
    QRect Rect;
    QRgb Colour;
    int Seq;
    int MinFitWidth = 0;
    mutable int Draws = 0;
    mutable QList<QSize> Sizes;
};

class PhotoOps : public ::testing::Test {
protected:
    void SetUp() override
    {
        TClientImageCard::SetScreenSize(QSize(1024, 768));
        Card.resize(1024, 768);
        Card.ShowProgress = false;
        Card.AskEnlarge = [this] {
            ++Asked;
            return AnswerYes;
        };
        Card.show();
    }
    void TearDown() override { TClientImageCard::SetScreenSize(QSize()); }

    void Load(const QString& file)
    {
        Card.SetFilename(file);
        Card.LoadImage();
        ASSERT_FALSE(Card.Broken());
        ASSERT_FALSE(Card.FullPicture.isNull());
    }
    void LoadQuadrants(int w, int h) { Load(WriteBmp(Sandbox.Path("photo.bmp"), Quadrants(w, h))); }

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
        EXPECT_EQ(Head(target), QByteArray(c.Magic));
        QSize size;
        ASSERT_TRUE(ReadImageSize(target, size));
        EXPECT_EQ(size, c.Saved);
        EXPECT_FALSE(QFile::exists(Sandbox.Path("SAVETMP.BMP")));
        QFile::remove(target);
    }
}

TEST_F(PhotoOps, BitmapSaveAtOwnSizeKeepsEveryPixel)
{
    QImage photo = Quadrants(64, 48);
    photo.setPixel(5, 7, qRgb(1, 2, 3));
    Load(WriteBmp(Sandbox.Path("photo.bmp"), photo));
    ASSERT_TRUE(Card.Save(Sandbox.Path("copy.bmp")));
    EXPECT_EQ(Decoded(Sandbox.Path("copy.bmp")), photo);
}

TEST_F(PhotoOps, JpegSaveIsOfBestQuality)
{
    LoadQuadrants(64, 48);
    ASSERT_TRUE(Card.Save(Sandbox.Path("copy.jpg")));
    const QImage saved = Decoded(Sandbox.Path("copy.jpg"));
    for (const QPoint p : { QPoint(10, 10), QPoint(50, 10), QPoint(10, 40), QPoint(50, 40) })
        EXPECT_TRUE(Near(saved.pixel(p), Quadrants(64, 48).pixel(p), 3)) << p.x() << "," << p.y();
}

TEST_F(PhotoOps, BlackWhiteSaveIsPureBlackAndWhite)
{
    LoadQuadrants(64, 48);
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
    ASSERT_TRUE(QDir(Sandbox.ProgramFolder()).mkdir("SAVETMP.BMP"));
    EXPECT_FALSE(Card.Save(Sandbox.Path("out.jpg")));
    EXPECT_FALSE(QFile::exists(Sandbox.Path("out.jpg")));
    EXPECT_TRUE(Card.LastError().contains("SAVETMP.BMP"));
}

TEST_F(PhotoOps, SaveToNewFileReplacesAnExistingFile)
{
    LoadQuadrants(64, 48);
    const QString target = Sandbox.Path("new.bmp");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ASSERT_TRUE(Card.SaveToNewFile(target));
    EXPECT_EQ(Decoded(target), Quadrants(64, 48));
}

TEST_F(PhotoOps, ObjectsAreDrawnAtTheOutputScale)
{
    LoadQuadrants(2000, 1500); // displayed 1024 x 768, saved 1594 x 1193
    ASSERT_GT(Card.ImageWidth(), 0);
    const QRect shown(Card.ImageLeft(), Card.ImageTop(), Card.ImageWidth() / 2, Card.ImageHeight() / 2);
    TFakeObject object(shown, qRgb(10, 20, 30), 0);
    Card.AddCardObject(&object);
    ASSERT_TRUE(Card.Save(Sandbox.Path("objects.bmp")));
    const QImage saved = Decoded(Sandbox.Path("objects.bmp"));
    ASSERT_EQ(saved.size(), QSize(1594, 1193));
    // The object covers the top-left quarter of the photo, whatever the display size was.
    EXPECT_EQ(saved.pixel(2, 2), qRgb(10, 20, 30));
    EXPECT_EQ(saved.pixel(1594 / 2 - 3, 1193 / 2 - 3), qRgb(10, 20, 30));
    EXPECT_EQ(saved.pixel(1594 / 2 + 3, 1193 / 2 + 3), Yellow);
    EXPECT_EQ(object.Draws, 1);
    Card.RemoveCardObject(&object);
}

TEST_F(PhotoOps, SequenceOrderDecidesWhichObjectLiesOnTop)
{
    LoadQuadrants(400, 300);
    const QRect area(Card.ImageLeft(), Card.ImageTop(), Card.ImageWidth(), Card.ImageHeight());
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
    const TCase cases[] = {
        { 0, true, 0, { 1594, 1193 }, 1 }, // fits at once: no question
        { 1900, false, 1, { 1594, 1193 }, 1 }, // declined: normal size
        { 1900, true, 1, { 1928, 1443 }, 3 }, // 1594 x 1193 -> 1753 x 1312 -> 1928 x 1443
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.MinFitWidth * 10 + c.Answer);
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
    never.MinFitWidth = 1'000'000;
    Card.AddCardObject(&never);
    AnswerYes = true;
    ASSERT_TRUE(Card.Save(Sandbox.Path("capped.bmp")));
    QSize size;
    ASSERT_TRUE(ReadImageSize(Sandbox.Path("capped.bmp"), size));
    EXPECT_LE(qint64(size.width()) * size.height(), 4 * MaxSavePixels);
    EXPECT_GT(qint64(size.width() * 1.1) * qint64(size.height() * 1.1), 4 * MaxSavePixels);
    EXPECT_EQ(Asked, 1);
    Card.RemoveCardObject(&never);
}

TEST_F(PhotoOps, RotationTurnsThePhotoAndLeavesTheBitmapBehind)
{
    LoadQuadrants(80, 60);
    Card.RotateImage(90);
    EXPECT_TRUE(Card.LastError().isEmpty()) << Card.LastError().toStdString();
    ASSERT_EQ(QSize(Card.PictureWidth(), Card.PictureHeight()), QSize(60, 80));
    // Clockwise: the red top-left quadrant is now top-right, blue bottom-left is top-left.
    EXPECT_TRUE(Near(Card.FullPicture.pixel(45, 15), Red));
    EXPECT_TRUE(Near(Card.FullPicture.pixel(15, 15), Blue));
    EXPECT_TRUE(Near(Card.DisplayPicture().pixel(45, 15), Red));
    EXPECT_TRUE(QFile::exists(Sandbox.Path("$$tmp.bmp")));
    EXPECT_FALSE(QFile::exists(Sandbox.Path("$$tmp.jpg")));

    Card.RotateImage(270);
    ASSERT_EQ(QSize(Card.PictureWidth(), Card.PictureHeight()), QSize(80, 60));
    const QImage original = Quadrants(80, 60);
    for (const QPoint p : { QPoint(15, 10), QPoint(65, 10), QPoint(15, 50), QPoint(65, 50) })
        EXPECT_TRUE(Near(Card.FullPicture.pixel(p), original.pixel(p))) << p.x() << "," << p.y();
}

TEST_F(PhotoOps, FlipAndMirror)
{
    struct TCase {
        char Axis;
        QRgb TopLeft;
    };
    for (const TCase c : { TCase { 'H', Green }, TCase { 'V', Blue }, TCase { 'X', Red } }) {
        LoadQuadrants(80, 60);
        Card.FlipImage(c.Axis);
        EXPECT_TRUE(Near(Card.FullPicture.pixel(10, 10), c.TopLeft)) << c.Axis;
        EXPECT_EQ(QSize(Card.PictureWidth(), Card.PictureHeight()), QSize(80, 60));
    }
}

TEST_F(PhotoOps, RotationWithBlackAndWhiteOnTurnsTheColourBackupToo)
{
    LoadQuadrants(1200, 900); // displayed at 1024 x 768
    Card.Threshold = 100;
    Card.BackupBitmap();
    Card.SetBlackWhite(true);
    EXPECT_TRUE(Card.BlackWhite());
    EXPECT_EQ(Card.FullPicture.pixel(100, 100), qRgb(0, 0, 0));
    Card.RotateImage(90);
    EXPECT_EQ(Card.BackupBitmap().size(), QSize(768, 1024));
    Card.SetBlackWhite(false);
    EXPECT_FALSE(Card.BlackWhite());
    // The colour photo comes back turned, and at its own size.
    EXPECT_EQ(QSize(Card.PictureWidth(), Card.PictureHeight()), QSize(900, 1200));
    EXPECT_TRUE(Near(Card.FullPicture.pixel(700, 100), Red));
    // The display copy has the turned photo's display size.
    const QImage shown = Card.DisplayPicture();
    EXPECT_EQ(shown.size(), TClientImageCard::DisplaySizeFor(QSize(900, 1200), QSize(1024, 768)));
    EXPECT_TRUE(Near(shown.pixel(shown.width() * 3 / 4, shown.height() / 10), Red));
    EXPECT_TRUE(Near(shown.pixel(shown.width() / 8, shown.height() / 10), Blue));
}

TEST_F(PhotoOps, ThresholdChangesApplyToTheColourPhoto)
{
    QImage grey(40, 30, QImage::Format_RGB888);
    grey.fill(qRgb(150, 150, 150));
    Load(WriteBmp(Sandbox.Path("grey.bmp"), grey));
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
    EXPECT_EQ(Card.DisplayPicture().size(), QSize(1024, 683));
    EXPECT_EQ(Card.InnerPanel()->geometry(), QRect(0, 0, 1024, 768));
    QImage white(3000, 2000, QImage::Format_RGB888);
    white.fill(Qt::white);
    EXPECT_EQ(Card.FullPicture, white);
    ASSERT_TRUE(Card.Save(Sandbox.Path("blank.bmp")));
    QSize size;
    ASSERT_TRUE(ReadImageSize(Sandbox.Path("blank.bmp"), size));
    EXPECT_EQ(size, LimitPixelCount(QSize(3000, 2000)));
}

TEST_F(PhotoOps, BackgroundColourFillsUpToBlack)
{
    // White photo with a black ring around a white middle.
    QImage photo(60, 40, QImage::Format_RGB888);
    photo.fill(Qt::white);
    {
        QPainter p(&photo);
        p.setPen(Qt::NoPen);
        p.fillRect(QRect(20, 10, 20, 20), Qt::black);
        p.fillRect(QRect(24, 14, 12, 12), Qt::white);
    }
    Load(WriteBmp(Sandbox.Path("ring.bmp"), photo));
    Card.SetBackgroundColor(0x00FF0000); // blue as 0x00BBGGRR
    EXPECT_EQ(Card.BackgroundColor(), 0x00FF0000u);
    EXPECT_EQ(Card.FullPicture.pixel(1, 1), Blue);
    EXPECT_EQ(Card.FullPicture.pixel(59, 39), Blue);
    EXPECT_EQ(Card.FullPicture.pixel(21, 11), qRgb(0, 0, 0));
    EXPECT_EQ(Card.FullPicture.pixel(30, 20), qRgb(255, 255, 255));
    EXPECT_EQ(Card.DisplayPicture().pixel(1, 1), Blue);
}

TEST_F(PhotoOps, ResizeGoesThroughTheTemporaryBitmap)
{
    const QString photo = WriteBmp(Sandbox.Path("photo.bmp"), Quadrants(80, 60));
    Load(photo);
    Card.ResizeImage(40, 50);
    EXPECT_TRUE(Card.LastError().isEmpty()) << Card.LastError().toStdString();
    EXPECT_EQ(QSize(Card.PictureWidth(), Card.PictureHeight()), QSize(40, 50));
    EXPECT_EQ(Card.Filename(), photo);
    EXPECT_FALSE(Card.IsJpeg());
    EXPECT_TRUE(QFile::exists(SystemLocations::TempBitmapFile()));
    EXPECT_TRUE(Near(Card.FullPicture.pixel(5, 5), Red));
    EXPECT_TRUE(Near(Card.FullPicture.pixel(35, 45), Yellow));
    ASSERT_TRUE(Card.Save(Sandbox.Path("resized.bmp")));
    QSize size;
    ASSERT_TRUE(ReadImageSize(Sandbox.Path("resized.bmp"), size));
    EXPECT_EQ(size, QSize(40, 50));
}

TEST_F(PhotoOps, BitmapFileToJpeg)
{
    const QString bitmap = WriteBmp(Sandbox.Path("in.bmp"), Quadrants(32, 24));
    const QString jpeg = Sandbox.Path("out.jpg");
    ASSERT_TRUE(TClientImageCard::BitmapFileToJpeg(bitmap, jpeg));
    EXPECT_EQ(Head(jpeg), QByteArray("\xFF\xD8"));
    const QByteArray before = Bytes(jpeg);
    EXPECT_FALSE(TClientImageCard::BitmapFileToJpeg(Sandbox.Path("missing.bmp"), jpeg));
    EXPECT_EQ(Bytes(jpeg), before);
}

TEST_F(PhotoOps, SaveWithProgressShownLeavesNoWindowBehind)
{
    LoadQuadrants(64, 48);
    TFakeObject object(QRect(Card.ImageLeft(), Card.ImageTop(), 10, 10), Green, 0);
    Card.AddCardObject(&object);
    Card.ShowProgress = true;
    ASSERT_TRUE(Card.Save(Sandbox.Path("progress.jpg")));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->inherits("TProgressDialog"));
    Card.RemoveCardObject(&object);
}

TEST_F(PhotoOps, AbsurdPhotoSizesAreRefusedAndKeepThePhoto)
{
    LoadQuadrants(80, 60);
    const QImage before = Card.FullPicture;
    for (const QSize size : { QSize(100000, 100000), QSize(0, 50), QSize(50, -3), QSize(2000000000, 2) }) {
        Card.NewImage(size.width(), size.height());
        EXPECT_FALSE(Card.LastError().isEmpty()) << size.width() << "x" << size.height();
        Card.ResizeImage(size.width(), size.height());
        EXPECT_FALSE(Card.LastError().isEmpty()) << size.width() << "x" << size.height();
        EXPECT_EQ(Card.FullPicture, before);
    }
}

TEST_F(PhotoOps, BlackAndWhiteKeepsTheDisplayCopyAtDisplaySize)
{
    // Light left half, dark right half.
    QImage photo(2000, 1500, QImage::Format_RGB888);
    photo.fill(qRgb(90, 90, 90));
    QPainter(&photo).fillRect(QRect(0, 0, 1000, 1500), QColor(230, 220, 210));
    Load(WriteBmp(Sandbox.Path("halves.bmp"), photo));
    ASSERT_EQ(Card.DisplayPicture().size(), QSize(1024, 768)); // the display copy
    Card.Threshold = 100;
    Card.SetBlackWhite(true); // no backup asked for: the colour photo comes from the kept copy
    EXPECT_EQ(Card.FullPicture.size(), QSize(2000, 1500));
    const QImage shown = Card.DisplayPicture();
    ASSERT_EQ(shown.size(), QSize(1024, 768));
    for (int y = 0; y < shown.height(); y += 7)
        for (int x = 0; x < shown.width(); x += 7) {
            const QRgb p = shown.pixel(x, y);
            ASSERT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255)) << x << "," << y;
        }
    EXPECT_EQ(shown.pixel(100, 100), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(900, 600), qRgb(0, 0, 0));
    Card.SetBlackWhite(false);
    EXPECT_EQ(Card.DisplayPicture().size(), QSize(1024, 768));
    EXPECT_TRUE(Near(Card.DisplayPicture().pixel(100, 100), qRgb(230, 220, 210), 3));
    EXPECT_EQ(Card.FullPicture.size(), QSize(2000, 1500));
}

namespace {

// A card on a 1024 x 768 screen of its own, so no state of an earlier case carries over.
std::unique_ptr<TImageCard> FreshCard()
{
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
    return image.pixel(int(fx * image.width()), int(fy * image.height()));
}

// Sets the bitmap memory limit for its lifetime.
class TMemoryLimit {
public:
    explicit TMemoryLimit(qint64 bytes) { SetBitmapMemoryLimit(bytes); }
    ~TMemoryLimit() { SetBitmapMemoryLimit(0); }
};

} // namespace

TEST_F(PhotoOps, BlackAndWhiteOffGivesBackTheColourPhotoAtItsPresentSize)
{
    // A light left half and a dark right half: white and black in black and white.
    const QRgb light = qRgb(250, 200, 200), dark = qRgb(20, 40, 160);
    QImage photo(1280, 960, QImage::Format_RGB888); // shown at 1024 x 768
    photo.fill(dark);
    QPainter(&photo).fillRect(QRect(0, 0, 640, 960), QColor(light));
    const QString file = WriteBmp(Sandbox.Path("halves.bmp"), photo);

    enum TStep { On, Off, Resize };
    struct TCase {
        const char* Name;
        std::vector<TStep> Steps;
        bool BlackWhite;
        QSize Photo;
    };
    const QSize own(1280, 960), resized(960, 1280); // resized: shown at 576 x 768
    const TCase cases[] = {
        { "on", { On }, true, own },
        { "on, off", { On, Off }, false, own },
        { "off without on", { Off }, false, own },
        { "on, resize", { On, Resize }, true, resized },
        { "on, resize, off", { On, Resize, Off }, false, resized },
        { "resize, on, off", { Resize, On, Off }, false, resized },
        { "on, off, resize, off", { On, Off, Resize, Off }, false, resized },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<TImageCard> card = FreshCard();
        card->SetFilename(file);
        card->LoadImage();
        ASSERT_EQ(card->FullPicture.size(), own);
        card->Threshold = 128;
        for (const TStep step : c.Steps) {
            if (step == Resize) {
                card->ResizeImage(resized.width(), resized.height());
            } else {
                card->BackupBitmap(); // as the black-and-white dialog does, for its preview
                card->SetBlackWhite(step == On);
            }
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
        for (const QImage& picture : { shown, card->FullPicture, saved }) {
            EXPECT_TRUE(Near(At(picture, 0.25, 0.5), left, 12)) << QColor(At(picture, 0.25, 0.5)).name().toStdString();
            EXPECT_TRUE(Near(At(picture, 0.75, 0.5), right, 12)) << QColor(At(picture, 0.75, 0.5)).name().toStdString();
        }
    }
}

TEST_F(PhotoOps, ATurnThatRunsOutOfMemoryKeepsThePhotoAndSaysSo)
{
    const QString file = WriteBmp(Sandbox.Path("photo.bmp"), Quadrants(400, 300));
    struct TCase {
        const char* Name;
        bool BlackWhite;
        std::function<bool(TImageCard&)> Turn;
    };
    const TCase cases[] = {
        { "rotate 90", false, [](TImageCard& c) { return c.RotateImage(90); } },
        { "rotate 270", false, [](TImageCard& c) { return c.RotateImage(270); } },
        { "rotate 90 in black and white", true, [](TImageCard& c) { return c.RotateImage(90); } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<TImageCard> card = FreshCard();
        card->SetFilename(file);
        card->LoadImage();
        card->Threshold = 100;
        if (c.BlackWhite)
            card->SetBlackWhite(true);
        const QImage photo = card->FullPicture.copy(), shown = card->DisplayPicture().copy();
        bool turned = true;
        {
            // Less than one more copy of the photo can be had.
            const TMemoryLimit limit(qint64(400) * 300 * 3 - 1);
            EXPECT_NO_THROW(turned = c.Turn(*card));
        }
        EXPECT_FALSE(turned);
        EXPECT_TRUE(card->LastError().contains("memory")) << card->LastError().toStdString();
        EXPECT_EQ(card->FullPicture, photo);
        EXPECT_EQ(card->DisplayPicture(), shown);
        if (c.BlackWhite) {
            // The colour photo kept for switching off is unturned too.
            card->SetBlackWhite(false);
            EXPECT_EQ(card->FullPicture.size(), QSize(400, 300));
            EXPECT_TRUE(Near(card->FullPicture.pixel(50, 50), Red));
        }
        // With memory enough, the same turn works.
        EXPECT_TRUE(c.Turn(*card)) << card->LastError().toStdString();
        EXPECT_EQ(card->FullPicture.size(), QSize(300, 400));
    }
}

TEST_F(PhotoOps, TheEnlargementQuestionShowsTheNormalPointer)
{
    LoadQuadrants(400, 300);
    TFakeObject never(QRect(Card.ImageLeft(), Card.ImageTop(), 10, 10), Green, 0);
    never.MinFitWidth = 1'000'000;
    Card.AddCardObject(&never);
    const auto pointer = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? c->shape() : Qt::ArrowCursor;
    };
    for (const bool ownQuestion : { true, false }) {
        SCOPED_TRACE(ownQuestion ? "AskEnlarge" : "message dialog");
        std::optional<Qt::CursorShape> asking;
        if (ownQuestion) {
            Card.AskEnlarge = [&] {
                asking = pointer();
                return false;
            };
        } else {
            Card.AskEnlarge = nullptr;
            DialogDriver::InspectNext([&](QWidget* dialog) {
                asking = pointer();
                for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
                    if (b->text().remove(u'&') == u"No")
                        b->click();
            });
        }
        ASSERT_TRUE(Card.Save(Sandbox.Path("asked.bmp"))) << Card.LastError().toStdString();
        ASSERT_TRUE(asking.has_value());
        EXPECT_NE(*asking, Qt::WaitCursor);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); // every cursor restored
    }
    Card.RemoveCardObject(&never);
}
