#include "imaging/BitmapHelpers.h"
#include "canvas/ImageCard.h"
#include "canvas/ImageCardList.h"
#include "canvas/ThumbnailCard.h"
#include "imaging/PictureLoader.h"
#include "TestFiles.h"
#include "support/Pixels.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QDir>
#include <QFileInfo>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>

#include <cstdlib>

namespace {

class ImageCardTest : public ::testing::Test {
protected:
    void SetUp() override { TDisplayCopy::SetScreenSize({1024, 768}); }
    void TearDown() override { TDisplayCopy::SetScreenSize({}); }

    // A shown card of that size whose first paint has run.
    void ShowAndPaint(TClientImageCard& card, QSize size)
    {
        card.resize(size);
        card.window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(card.window()));
        card.repaint();
    }

    static void ExpectCentredWithFrame(const TClientImageCard& card)
    {
        const QRect image(card.ImageLeft(), card.ImageTop(), card.ImageWidth(), card.ImageHeight());
        const QSize panel = card.InnerPanel()->size();
        EXPECT_EQ(image.left(), panel.width() / 2 - image.width() / 2);
        EXPECT_EQ(image.top(), panel.height() / 2 - image.height() / 2);
        EXPECT_LT(image.width(), panel.width());
        EXPECT_LT(image.height(), panel.height());
        if (card.HighQuality()) {
            ASSERT_NE(card.Frame(), nullptr);
            EXPECT_EQ(card.Frame()->geometry(), image.adjusted(-1, -1, 1, 1));
        }
    }

    TSandbox Box;
};

TEST_F(ImageCardTest, DisplaySizeOfTheEditingCanvas)
{
    const struct {
        QSize Picture, Screen, Display;
    } cases[] = {
        {{3000, 2000}, {1024, 768}, {1024, 683}},
        {{640, 480}, {1024, 768}, {640, 480}},
        {{3000, 2000}, {1280, 1024}, {1084, 721}}, // 0.98 steps below 786,432 pixels
        {{4000, 3000}, {1920, 1080}, {1015, 759}},
        {{1024, 768}, {1024, 768}, {1024, 768}},   // exactly the cap: kept
    };
    for (const auto& c : cases) {
        const QSize d = TDisplayCopy::SizeFor(c.Picture, c.Screen);
        EXPECT_EQ(d, c.Display) << c.Picture.width() << "x" << c.Picture.height();
        EXPECT_LE(qint64(d.width()) * d.height(), TDisplayCopy::MaxPixels);
        EXPECT_LE(d.width(), c.Picture.width());
        EXPECT_LE(d.height(), c.Picture.height());
    }
}

// The editing canvas shows the photo the editor decoded on its worker (DecodeForEditing, the
// display copy made along the decode) as its view hands it over.
TEST_F(ImageCardTest, HighQualityKeepsThePhotoAndShowsAReducedCopy)
{
    const QString photo = MakeTestPhoto(Box.Path("big.jpg"), 3000, 2000);
    TImageCard card;
    card.SetFilename(photo);
    ShowAndPaint(card, {1200, 900});
    const TDecodeResult decoded = DecodeForEditing(photo, TDisplayCopy::ScreenSize());
    ASSERT_TRUE(decoded.Ok());
    card.ShowPhoto(decoded.Image, decoded.DisplayCopy);

    EXPECT_FALSE(card.Broken());
    EXPECT_TRUE(card.IsJpeg());
    EXPECT_EQ(card.PictureWidth(), 3000);
    EXPECT_EQ(card.PictureHeight(), 2000);
    EXPECT_EQ(card.DisplayPicture().size(), QSize(1024, 683));
    EXPECT_EQ(card.DisplayPicture().format(), QImage::Format_RGB888);
    EXPECT_EQ(card.InnerPanel()->geometry(), QRect(2, 2, 1196, 896));
    // Smaller than the panel: shown at its own size, centred.
    EXPECT_EQ(QRect(card.ImageLeft(), card.ImageTop(), card.ImageWidth(), card.ImageHeight()),
              QRect(86, 107, 1024, 683));
    ExpectCentredWithFrame(card);
    EXPECT_EQ(card.ImageName(), "big");
    EXPECT_EQ(card.PanelHint(), "BIG.JPG");
}

// No card opens or decodes its file: a card handed nothing shows nothing, whatever its paints.
TEST_F(ImageCardTest, ACardDecodesNothingOfItsOwn)
{
    const QString photo = MakeTestPhoto(Box.Path("own.jpg"), 320, 240);
    for (const bool high : { true, false }) {
        SCOPED_TRACE(high ? "high quality" : "low quality");
        TImageCard card;
        card.SetHighQuality(high);
        card.SetFilename(photo);
        ShowAndPaint(card, {200, 150});
        card.repaint();
        EXPECT_FALSE(card.Broken());
        EXPECT_EQ(card.PictureWidth(), 0);
        EXPECT_TRUE(card.DisplayPicture().isNull());
    }
}

TEST_F(ImageCardTest, FittingIntoASmallerCardLeavesAPixelFree)
{
    const QString photo = MakeTestPhoto(Box.Path("vga.jpg"), 640, 480);
    TClientImageCard card;
    card.SetFilename(photo);
    ShowAndPaint(card, {400, 300});
    card.ShowPhoto(DecodeForEditing(photo, TDisplayCopy::ScreenSize()).Image);
    ASSERT_FALSE(card.Broken());
    EXPECT_EQ(card.DisplayPicture().size(), QSize(640, 480));
    // Panel 396 x 296: 61.875 % gives 395 x 297 (truncated in 80-bit arithmetic), one 0.99
    // step gives 391 x 294.
    EXPECT_EQ(QRect(card.ImageLeft(), card.ImageTop(), card.ImageWidth(), card.ImageHeight()),
              QRect(3, 1, 391, 294));
    ExpectCentredWithFrame(card);

    // A photo smaller than the panel is not enlarged.
    const QString tiny = MakeTestPhoto(Box.Path("tiny.bmp"), 100, 50);
    card.SetFilename(tiny);
    card.ShowPhoto(DecodeForEditing(tiny, TDisplayCopy::ScreenSize()).Image);
    card.FitImage();
    EXPECT_FALSE(card.IsJpeg());
    EXPECT_EQ(QRect(card.ImageLeft(), card.ImageTop(), card.ImageWidth(), card.ImageHeight()),
              QRect(148, 123, 100, 50));
    ExpectCentredWithFrame(card);

    card.SetFrameColor(1);
    EXPECT_EQ(card.Frame()->PenColor(), QColor(Qt::red));
    card.SetFrameVisible(false);
    EXPECT_FALSE(card.Frame()->isVisibleTo(card.InnerPanel()));
}

// The album cards' pictures come from the picture loader (thumbnail cards); these are the
// loads a card once made by itself.
class ThumbnailCardLoad : public ImageCardTest {
protected:
    // A shown thumbnail card of that size whose picture has been delivered.
    void ShowDelivered(TThumbnailCard& card, QSize size)
    {
        ShowAndPaint(card, size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return card.PictureDelivered(); }));
    }
    TPictureLoader Loader { 1, Box.Path("cache/thumbnails") };
};

TEST_F(ThumbnailCardLoad, ThumbnailLimitUsesTheFullSize)
{
    WriteFile(Box.Path("limit.jpg"), JpegWithSize(TestJpeg(64, 64), 4000, 2880));
    WriteFile(Box.Path("over.jpg"), JpegWithSize(TestJpeg(64, 64), 4001, 2880));

    TThumbnailCard fits(nullptr, &Loader);
    fits.SetFilename(Box.Path("limit.jpg"));
    ShowDelivered(fits, {160, 120});
    EXPECT_FALSE(fits.Broken());
    EXPECT_EQ(fits.PictureWidth(), 0); // no full-size copy
    EXPECT_EQ(fits.DisplayPicture().size(), QSize(128, 92)); // one eighth, fitted into its size class
    EXPECT_EQ(fits.Frame(), nullptr);
    ExpectCentredWithFrame(fits);

    TThumbnailCard over(nullptr, &Loader);
    over.SetFilename(Box.Path("over.jpg"));
    ShowDelivered(over, {160, 120});
    EXPECT_TRUE(over.Broken());
    EXPECT_EQ(over.ImageText(), "Too large");
    EXPECT_EQ(over.PanelHint(), "OVER.JPG too large to edit");
    EXPECT_EQ(over.Image(), nullptr);
}

TEST_F(ThumbnailCardLoad, ThumbnailDecodesNoSmallerThanTheCard)
{
    // An album card (100 x 100, panel 96 x 96): the picture of its size class covers the panel.
    const QString photo = MakeTestPhoto(Box.Path("p.jpg"), 800, 600);
    TThumbnailCard card(nullptr, &Loader);
    card.SetFilename(photo);
    ShowDelivered(card, {TThumbnailGrid::CardSize, TThumbnailGrid::CardSize});
    EXPECT_EQ(card.DisplayPicture().size(), QSize(128, 96));
    EXPECT_GE(card.DisplayPicture().width(), card.InnerPanel()->width());
    EXPECT_GE(card.DisplayPicture().height(), card.InnerPanel()->height());
    EXPECT_EQ(card.InnerPanel()->DoubleBuffered, true);
}

TEST_F(ThumbnailCardLoad, BrokenCardShowsErrorAndDoesNotReload)
{
    WriteFile(Box.Path("bad.jpg"), "this is not a photo");
    const QString good = MakeTestPhoto(Box.Path("good.jpg"), 64, 48);
    TThumbnailCard card(nullptr, &Loader);
    card.SetFilename(Box.Path("bad.jpg"));
    ShowDelivered(card, {200, 150});
    EXPECT_TRUE(card.Broken());
    EXPECT_EQ(card.ImageText(), "ERROR");
    EXPECT_EQ(card.PanelHint(), Box.Path("bad.jpg").toUpper() + " can not be opened");

    card.SetFilename(good);
    card.repaint();
    EXPECT_TRUE(card.Broken());
    EXPECT_EQ(card.Image(), nullptr);
    EXPECT_FALSE(card.PicturePending());

    card.SetBroken(false);
    card.repaint();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.PictureDelivered(); }));
    EXPECT_FALSE(card.Broken());
    EXPECT_EQ(card.DisplayPicture().size(), QSize(64, 48));
}

TEST_F(ThumbnailCardLoad, QuotedAndMissingFiles)
{
    // A double quote is a character of the name like any other.
    const QString photo = MakeTestPhoto(Box.Path("say \"q\".jpg"), 40, 30);
    TThumbnailCard card(nullptr, &Loader);
    card.SetFilename(photo);
    EXPECT_EQ(card.Filename(), photo);
    ShowDelivered(card, {100, 100});
    EXPECT_EQ(card.DisplayPicture().size(), QSize(40, 30));

    card.SetFilename(Box.Path("gone.jpg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.PictureDelivered(); }));
    EXPECT_FALSE(card.Broken());
    EXPECT_TRUE(card.ImageText().isEmpty());
}

TEST_F(ImageCardTest, HiddenCardDoesNotLoad)
{
    TClientImageCard card;
    card.SetFilename(MakeTestPhoto(Box.Path("h.jpg"), 40, 30));
    card.LoadImage();
    EXPECT_EQ(card.InnerPanel(), nullptr);
    EXPECT_EQ(card.PictureWidth(), 0);
}

TEST_F(ImageCardTest, ClickGoesToTheListFirstThenOnClick)
{
    TImageCard card;
    card.SetHighQuality(false);
    card.SetFilename(MakeTestPhoto(Box.Path("c.jpg"), 80, 60));
    ShowAndPaint(card, {100, 80});
    ASSERT_NE(card.Image(), nullptr);

    QStringList order;
    QObject::connect(&card, &TClientImageCard::SelectionToggleRequested, [&] { order << "list"; });
    QObject::connect(&card, &TClientImageCard::OnClick, [&] { order << "click"; });
    QTest::mouseClick(card.Image(), Qt::LeftButton);
    EXPECT_EQ(order, QStringList({"click"})); // not in a list

    order.clear();
    card.List = reinterpret_cast<TImageCardList*>(&card); // only compared with null
    QTest::mouseClick(card.Image(), Qt::LeftButton);
    QTest::mousePress(card.Image(), Qt::RightButton);
    EXPECT_EQ(order, QStringList({"list", "click", "list", "click"}));
    card.List = nullptr;

    QSignalSpy dbl(&card, &TClientImageCard::OnDblClick);
    QTest::mouseDClick(card.Image(), Qt::LeftButton);
    EXPECT_EQ(dbl.count(), 1);
}

TEST_F(ImageCardTest, ImageMouseEventsReachTheClientCardInImageCoordinates)
{
    TClientImageCard card;
    card.SetFilename(MakeTestPhoto(Box.Path("m.jpg"), 80, 60));
    ShowAndPaint(card, {300, 200});
    QSignalSpy down(&card, &TClientImageCard::OnMouseDown);
    QTest::mousePress(card.Image(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 7));
    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(down[0][2].toPoint(), QPoint(5, 7));
    QTest::mouseRelease(card.Image(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 7));
}

TEST_F(ImageCardTest, BorderHighlight)
{
    QWidget parent;
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(10, 20, 30));
    parent.setPalette(pal);
    TImageCard card;
    card.setParent(&parent);
    parent.resize(300, 300);
    card.SetFilename(MakeTestPhoto(Box.Path("b.jpg"), 40, 30));
    ShowAndPaint(card, {100, 80});
    const unsigned parentColour = 0x1E140A;
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&card, &leave); // wherever the platform's pointer was
    EXPECT_EQ(card.Color(), parentColour);

    QApplication::sendEvent(&card, &enter);
    EXPECT_EQ(card.Color(), 0xFFB48Au);
    QApplication::sendEvent(&card, &leave);
    EXPECT_EQ(card.Color(), parentColour);

    card.SetSelected(true);
    EXPECT_EQ(card.Color(), 0xAF6D41u);
    QApplication::sendEvent(&card, &enter);
    EXPECT_EQ(card.Color(), 0xAF6D41u);
    card.SelectionNumber = 3;
    card.SetSelected(false);
    EXPECT_EQ(card.SelectionNumber, 0);
    // Never entered while unselected: leaving returns to the parent's colour.
    QApplication::sendEvent(&card, &leave);
    EXPECT_EQ(card.Color(), parentColour);

    card.SetBorderSize(0);
    QApplication::sendEvent(&card, &enter);
    EXPECT_EQ(card.Color(), parentColour);
    EXPECT_EQ(ColorFromTColor(0xAF6D41), QColor(0x41, 0x6D, 0xAF));
}

TEST_F(ImageCardTest, LongCaptionIsShortenedWithDots)
{
    TImageCard card;
    card.SetHighQuality(false);
    card.SetFilename(MakeTestPhoto(Box.Path("cap.jpg"), 40, 30));
    card.SetCaption("A caption far too long to fit on a small thumbnail card at all");
    ShowAndPaint(card, {80, 90});
    ASSERT_NE(card.CaptionLabel(), nullptr);
    const QString text = card.CaptionLabel()->text();
    EXPECT_TRUE(text.endsWith("...")) << text.toStdString();
    EXPECT_LE(card.CaptionLabel()->width(), 80 - 4);
    EXPECT_EQ(card.CaptionLabel()->x(), 0);

    card.SetCaption("ok");
    ASSERT_NE(card.CaptionLabel(), nullptr);
    EXPECT_EQ(card.CaptionLabel()->text(), "ok");
    EXPECT_EQ(card.CaptionLabel()->width(), 76); // widened to the card's inner width
}

// A one-colour cover photo, to tell which one the album icon holds.
QString CoverPhoto(const QString& path, QColor colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(60, 80, QImage::Format_RGB888);
    image.fill(colour);
    image.save(path, "jpg", 95);
    return path;
}

// The centre colour of the picture the album icon holds; invalid without one.
QColor IconCentre(const TImageCard& card)
{
    const QImage& picture = card.AlbumIcon()->Picture();
    return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// The album icon is shown and holds a cover of that colour.
bool ShowsCover(const TImageCard& card, const QColor& colour)
{
    return card.AlbumIcon()->isVisible() && Near(IconCentre(card), colour, 40);
}

TEST_F(ImageCardTest, AlbumIconFollowsTheCoverPhoto)
{
    const QString red = CoverPhoto(Box.Path("Album/red.jpg"), Qt::red);
    const QString blue = CoverPhoto(Box.Path("Album/blue.jpg"), Qt::blue);
    const QString green = CoverPhoto(Box.Path("Album/green.jpg"), Qt::green);
    TImageCard card;
    card.SetHighQuality(false);
    card.SetFilename(MakeTestPhoto(Box.Path("book.jpg"), 40, 30));
    card.SetAlbumImageName(red);
    card.SetSelected(true);
    ShowAndPaint(card, {130, 140});
    ASSERT_NE(card.AlbumIcon(), nullptr);
    // The cover is decoded away from the user interface and shown when it arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.AlbumIcon()->isVisible(); }));
    EXPECT_GT(IconCentre(card).red(), 200);

    // Each change of cover is asked for by the card's next paint, which the change itself
    // schedules, and shown when it arrives.
    const struct {
        QString Cover;
        QColor Expected; // invalid: no icon shown
    } changes[] = {
        {blue, Qt::blue},
        {green, Qt::green},
        {QString(), QColor()},
        {red, Qt::red},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.Cover.toStdString());
        card.SetAlbumImageName(c.Cover); // no explicit repaint: the card must schedule it
        ASSERT_NE(card.AlbumIcon(), nullptr);
        if (!c.Expected.isValid()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !card.AlbumIcon()->isVisible(); }));
            continue;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return ShowsCover(card, c.Expected); }))
            << IconCentre(card).name().toStdString();
    }

    // A camera-sized cover is decoded reduced, never whole, yet still covers the icon.
    const QSize before = card.AlbumIcon()->Picture().size();
    card.SetAlbumImageName(MakeTestPhoto(Box.Path("Album/large.jpg"), 1600, 1200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.AlbumIcon()->Picture().size() != before; }));
    EXPECT_EQ(card.AlbumIcon()->Picture().size(), QSize(200, 150));
    EXPECT_TRUE(QTest::qWaitFor([&] { return card.AlbumIcon()->isVisible(); }));

    // A cover that is missing or no picture leaves the icon shown empty.
    for (const QString& broken : {Box.Path("Album/gone.jpg"), Box.Path("Album/notes.jpg")}) {
        SCOPED_TRACE(broken.toStdString());
        if (broken.endsWith("notes.jpg")) {
            QFile notes(broken);
            ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
            notes.write("not a picture");
        }
        card.SetAlbumImageName(red);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsCover(card, Qt::red); }));
        card.SetAlbumImageName(broken);
        EXPECT_TRUE(QTest::qWaitFor([&] { return card.AlbumIcon()->Picture().isNull(); }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return card.AlbumIcon()->isVisible(); }));
    }
}

// Waits, without running the event loop, until the shared loader has handed every result
// on to its owner's thread; false when that does not happen in time.
bool LoaderHandedEverythingOn()
{
    const QDeadlineTimer deadline(20000);
    while (TPictureLoader::Shared().Working() > 0) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

// A cover that arrives after the album changed its cover is not shown: the newer cover wins,
// whether the older one's result was already on its way or still being decoded.
TEST_F(ImageCardTest, ALateCoverOfAnEarlierAlbumIsIgnored)
{
    const QString red = CoverPhoto(Box.Path("Album/red.jpg"), Qt::red);
    const QString blue = CoverPhoto(Box.Path("Album/blue.jpg"), Qt::blue);
    for (const bool alreadySent : {true, false}) {
        SCOPED_TRACE(alreadySent ? "result already sent" : "still decoding");
        TImageCard card;
        card.SetHighQuality(false);
        card.SetFilename(MakeTestPhoto(Box.Path("book.jpg"), 40, 30));
        card.SetSelected(true);
        ShowAndPaint(card, {130, 140});
        ASSERT_TRUE(LoaderHandedEverythingOn());
        QApplication::processEvents();

        card.SetAlbumImageName(red);
        card.repaint(); // asks for the red cover
        if (alreadySent) {
            ASSERT_TRUE(LoaderHandedEverythingOn());
            card.SetAlbumImageName(blue);
            // The red cover's result is handed to the card now, after the change.
            QCoreApplication::sendPostedEvents(&card, QEvent::MetaCall);
            EXPECT_FALSE(Near(IconCentre(card), Qt::red, 40));
        } else {
            card.SetAlbumImageName(blue);
            card.repaint(); // asks for the blue cover while the red one may still be decoding
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return ShowsCover(card, Qt::blue); }))
            << IconCentre(card).name().toStdString();
        // Nothing still on its way brings the red cover back.
        ASSERT_TRUE(QTest::qWaitFor([] { return TPictureLoader::Shared().Pending() == 0; }));
        QApplication::processEvents();
        EXPECT_TRUE(ShowsCover(card, Qt::blue)) << IconCentre(card).name().toStdString();
    }
}

} // namespace

namespace {

// Counts the paints a widget receives.
class TPaintCounter : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

// Once a loaded card has been painted it stays quiet until something changes: a paint must
// not schedule the next one.
TEST(ImageCardPaint, ALoadedCardSettles)
{
    TDisplayCopy::SetScreenSize({1024, 768});
    TSandbox box;
    TImageCard card;
    const QString photo = MakeTestPhoto(box.Path("settle.jpg"), 800, 600);
    card.SetFilename(photo);
    card.resize(640, 480);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    card.repaint();
    card.ShowPhoto(DecodeForEditing(photo, TDisplayCopy::ScreenSize()).Image);
    QWidget object(card.InnerPanel()); // stands for a balloon on the photo
    object.setGeometry(10, 10, 50, 40);
    object.show();
    QTest::qWait(50);
    TPaintCounter counter;
    card.installEventFilter(&counter);
    card.InnerPanel()->installEventFilter(&counter);
    object.installEventFilter(&counter);
    QTest::qWait(300);
    EXPECT_LE(counter.Count, 1);
    TDisplayCopy::SetScreenSize({});
}

// A selected album card showing its cover is as quiet: an idle editor uses no processor time.
TEST(ImageCardPaint, ASelectedAlbumCardShowingItsCoverSettles)
{
    TSandbox box;
    TPictureLoader loader(1, box.Path("cache/thumbnails"));
    TThumbnailCard card(nullptr, &loader);
    card.SetFilename(MakeTestPhoto(box.Path("book.jpg"), 110, 110));
    card.SetCaption(QStringLiteral("Holiday"));
    card.SetAlbumImageName(MakeTestPhoto(box.Path("Album/cover.jpg"), 300, 200));
    card.SetSelected(true);
    card.resize(110, 110);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.AlbumIcon()->isVisible() && !card.AlbumIcon()->Picture().isNull(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.PictureDelivered(); }));
    QTest::qWait(50);
    TPaintCounter counter;
    card.installEventFilter(&counter);
    card.InnerPanel()->installEventFilter(&counter);
    card.AlbumIcon()->installEventFilter(&counter);
    QTest::qWait(1000); // an idle second
    EXPECT_LE(counter.Count, 2);
    EXPECT_TRUE(card.AlbumIcon()->isVisible());
}

} // namespace

namespace {

// A photo with smooth gradients and hard edges, the kind of content a display copy must keep.
QImage GradientPhoto(QSize size)
{
    QImage photo(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = photo.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const bool band = (x / 97 + y / 61) % 2 == 0;
            row[3 * x] = uchar(x * 255 / size.width());
            row[3 * x + 1] = uchar(y * 255 / size.height());
            row[3 * x + 2] = band ? 230 : 20;
        }
    }
    return photo;
}

double MeanDifference(const QImage& a, const QImage& b)
{
    double total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int i = 0; i < a.width() * 3; ++i)
            total += std::abs(int(a.constScanLine(y)[i]) - int(b.constScanLine(y)[i]));
    return total / (double(a.width()) * a.height() * 3);
}

// The largest mean difference of one row: a row made wrongly shows here even when the whole
// picture's mean hides it.
double WorstRowDifference(const QImage& a, const QImage& b)
{
    double worst = 0;
    for (int y = 0; y < a.height(); ++y)
        worst = std::max(worst, MeanDifference(a.copy(0, y, a.width(), 1), b.copy(0, y, b.width(), 1)));
    return worst;
}

} // namespace

// The display copy is the photo's area average at the copy's size, whichever way it is made
// (whole blocks then the rest, or the rest alone, or enlarged): the same size and format, a
// plain colour kept exactly, and the picture within rounding of the exact area average.
TEST(DisplayCopy, IsTheAreaAverageOfThePhoto)
{
    const struct {
        QSize Photo, Copy;
    } cases[] = {
        { { 4000, 3000 }, { 1022, 766 } }, // blocks of 3, then 1.3
        { { 1200, 900 }, { 1000, 750 } },  // below two only
        { { 3000, 1000 }, { 1000, 500 } }, // unequal reductions
        { { 300, 200 }, { 600, 400 } },    // enlarged
        { { 2001, 1501 }, { 1000, 750 } }, // blocks of 2 leave a column and a row over
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 -> %3x%4")
                         .arg(c.Photo.width()).arg(c.Photo.height()).arg(c.Copy.width()).arg(c.Copy.height())
                         .toStdString());
        QImage plain(c.Photo, QImage::Format_RGB888);
        plain.fill(qRgb(201, 77, 13));
        const QImage plainCopy = TDisplayCopy::Make(plain, c.Copy);
        ASSERT_EQ(plainCopy.size(), c.Copy);
        ASSERT_EQ(plainCopy.format(), QImage::Format_RGB888);
        for (QPoint p : { QPoint(0, 0), QPoint(c.Copy.width() - 1, c.Copy.height() - 1),
                 QPoint(c.Copy.width() / 2, c.Copy.height() / 3) })
            EXPECT_EQ(plainCopy.pixel(p), qRgb(201, 77, 13)) << p.x() << "," << p.y();

        const QImage photo = GradientPhoto(c.Photo);
        const QImage copy = TDisplayCopy::Make(photo, c.Copy);
        ASSERT_EQ(copy.size(), c.Copy);
        const QImage exact = StretchBitmap(photo, c.Copy);
        EXPECT_LT(MeanDifference(copy, exact), 1.5);
        // Large photos are copied in two halves at once: on a smooth ramp from top to bottom
        // every row of the copy is its row of the area average (each made, none misplaced).
        QImage ramp(c.Photo, QImage::Format_RGB888);
        for (int y = 0; y < ramp.height(); ++y)
            std::memset(ramp.scanLine(y), 255 * y / ramp.height(), size_t(ramp.width()) * 3);
        EXPECT_LT(WorstRowDifference(TDisplayCopy::Make(ramp, c.Copy), StretchBitmap(ramp, c.Copy)), 2.0);
        // The corners come from the photo's corners, not from a neighbour's edge.
        for (QPoint p : { QPoint(0, 0), QPoint(c.Copy.width() - 1, c.Copy.height() - 1) })
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(copy.constScanLine(p.y())[3 * p.x() + channel],
                    exact.constScanLine(p.y())[3 * p.x() + channel], 12)
                    << p.x() << "," << p.y();
    }
}

namespace {

// The display copy made from the rows as the decoder hands them out is the very picture made
// afterwards from the decoded photo; where no reduction is made along the way (or the file is
// no JPEG) there is none, and the copy is made afterwards.
TEST(DisplayCopy, MadeDuringTheDecodeIsTheSamePicture)
{
    TSandbox box;
    QByteArray cut = TestJpeg(1500, 1000);
    cut.truncate(cut.size() * 6 / 10);
    WriteFile(box.Path("cut.jpg"), cut);
    WriteFile(box.Path("cmyk.jpg"), AdobeCmykJpeg(1300, 900, 30, 120, 200, 10));
    WriteFile(box.Path("bitmap.bmp"), TestBmp(1300, 900));
    const struct {
        QString File;
        QSize Screen;
        bool MadeAlong;
    } cases[] = {
        {MakeTestPhoto(box.Path("a.jpg"), 3000, 2000), {1024, 768}, true},  // blocks of 2, then 1.46
        {MakeTestPhoto(box.Path("b.jpg"), 2401, 1799), {1920, 1080}, true}, // a column and a row over
        {MakeTestPhoto(box.Path("c.jpg"), 2000, 1500), {400, 300}, true},   // blocks of 5 exactly
        {MakeTestPhoto(box.Path("d.jpg"), 640, 480), {1024, 768}, false},   // shown at its own size
        {MakeTestPhoto(box.Path("e.jpg"), 1200, 900), {1024, 768}, false},  // below two only
        {MakeTestPhoto(box.Path("f.jpg"), 4000, 8), {1024, 768}, true},     // a strip: boxed, then stretched
        {box.Path("cut.jpg"), {400, 300}, true},                            // damaged: what was read
        {box.Path("cmyk.jpg"), {400, 300}, true},
        {box.Path("bitmap.bmp"), {400, 300}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        const TDecodeResult decoded = DecodeForEditing(c.File, c.Screen);
        ASSERT_TRUE(decoded.Ok()) << decoded.Error.toStdString();
        const QImage along = decoded.DisplayCopy;
        const QSize size = TDisplayCopy::SizeFor(decoded.Image.size(), c.Screen);
        const QImage after = TDisplayCopy::Make(decoded.Image, size);
        EXPECT_EQ(!along.isNull(), c.MadeAlong);
        if (c.MadeAlong) {
            ASSERT_EQ(along.size(), size);
            ASSERT_EQ(along.format(), QImage::Format_RGB888);
            EXPECT_TRUE(along == after);
        }
        // The card takes the copy made along the way when it has the size, else makes its own.
        EXPECT_TRUE(TDisplayCopy::Make(decoded.Image, size, along) == after);
        EXPECT_TRUE(TDisplayCopy::Make(decoded.Image, size, QImage(10, 10, QImage::Format_RGB888)) == after);
    }
}

} // namespace
