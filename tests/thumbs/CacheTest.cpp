// The desktop thumbnail cache: entries as other desktop programs expect them, reused while the
// photo is unchanged, decoded again after a change, and never a good entry for a broken file.
#include "ThumbsFixture.h"
#include "canvas/PictureLoader.h"
#include "canvas/ThumbnailCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

#include <sys/stat.h>

namespace {

QString Md5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Answers the permission bits of a file or folder, or -1 when stat fails. No real mode equals -1,
// so a missing entry fails the comparison instead of passing by chance.
int ModeOf(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // The mask drops the file type: a regular file's 0100600 becomes 0600.
    return int(st.st_mode & 07777);
}

// Sets the file name alone. Size class and pixel limit keep their defaults, and the tests then
// look for the entry in the normal class.
TPictureRequest Normal(const QString& file)
{
    TPictureRequest request;
    request.FileName = file;
    return request;
}

using ThumbnailCache = ThumbsTest;

TEST_F(ThumbnailCache, RootFollowsXdgCacheHome)
{
    // The environment belongs to the whole process, so the sandbox's value is put back at the end.
    // The checks between are EXPECTs, which do not leave the function, so the last line is reached
    // even when one fails.
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", "/somewhere/cache");
    EXPECT_EQ(TThumbnailCache::DefaultRoot(), "/somewhere/cache/thumbnails");
    qputenv("XDG_CACHE_HOME", "relative/cache"); // not absolute: ignored
    EXPECT_EQ(TThumbnailCache::DefaultRoot(), qEnvironmentVariable("HOME") + "/.cache/thumbnails");
    qputenv("XDG_CACHE_HOME", saved);
}

TEST_F(ThumbnailCache, UriIsPercentEncodedAndNamesTheEntry)
{
    const TThumbnailCache cache(CacheRoot());
    EXPECT_EQ(
        TThumbnailCache::FileUri("/home/ann/My Photos/été.jpg"), "file:///home/ann/My%20Photos/%C3%A9t%C3%A9.jpg");
    // The entry's name is the MD5 of the encoded URI, not of the path. The space becomes %20 and é
    // its two UTF-8 bytes, %C3%A9; hashing the plain path would give another name, which other
    // programs would not find.
    const QString uri = "file:///home/ann/My%20Photos/%C3%A9t%C3%A9.jpg";
    EXPECT_EQ(cache.EntryPath("/home/ann/My Photos/été.jpg", TThumbnailSize::Normal),
        CacheRoot() + "/normal/" + Md5(uri) + ".png");
    EXPECT_EQ(cache.EntryPath("/home/ann/My Photos/été.jpg", TThumbnailSize::Large),
        CacheRoot() + "/large/" + Md5(uri) + ".png");
    EXPECT_EQ(cache.FailPath("/home/ann/My Photos/été.jpg"), CacheRoot() + "/fail/glimmora-1.6/" + Md5(uri) + ".png");
}

TEST_F(ThumbnailCache, FirstLoadWritesAnEntryWithUriMTimeAndOwnerOnlyRights)
{
    const QString photo = Photo("beach one.jpg", 800, 600);
    TPictureLoader loader(1, CacheRoot());
    const TPicture picture = loader.Load(Normal(photo));
    ASSERT_TRUE(picture.Ok()) << picture.Error.toStdString();
    EXPECT_FALSE(picture.FromDiskCache);
    // The longer side is brought to 128: 128 / 800 = 0.16, and 600 * 0.16 = 96.
    EXPECT_EQ(picture.Image.size(), QSize(128, 96));
    EXPECT_EQ(picture.FullSize, QSize(800, 600));

    const QString entry = loader.DiskCache().EntryPath(photo, TThumbnailSize::Normal);
    const QImage reader(entry, "png"); // text() of QImageReader cuts keys at their first colon
    ASSERT_FALSE(reader.isNull()) << entry.toStdString();
    EXPECT_EQ(reader.text("Thumb::URI"), QUrl::fromLocalFile(photo).toString(QUrl::FullyEncoded));
    // The entry records the time in whole seconds, so the comparison is made in seconds too.
    EXPECT_EQ(reader.text("Thumb::MTime").toLongLong(), QFileInfo(photo).lastModified().toSecsSinceEpoch());
    EXPECT_EQ(reader.text("Thumb::Size").toLongLong(), QFileInfo(photo).size());
    EXPECT_EQ(reader.text("Thumb::Image::Width"), "800");
    EXPECT_EQ(reader.size(), QSize(128, 96));
    EXPECT_EQ(ModeOf(entry), 0600);
    EXPECT_EQ(ModeOf(CacheRoot() + "/normal"), 0700);
    EXPECT_EQ(ModeOf(CacheRoot()), 0700);
    // Written beside and renamed: no temporary file stays behind.
    EXPECT_EQ(QDir(CacheRoot() + "/normal").entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ThumbnailCache, RevisitReusesTheEntry)
{
    const QString photo = Photo("sea.jpg", 1024, 768);
    {
        // The inner block ends the first loader, and its memory with it, before the second one is
        // made.
        TPictureLoader first(1, CacheRoot());
        ASSERT_TRUE(first.Load(Normal(photo)).Ok());
    }
    TPictureLoader again(1, CacheRoot()); // nothing in memory: only the disk can answer
    const TPicture picture = again.Load(Normal(photo));
    ASSERT_TRUE(picture.Ok());
    EXPECT_TRUE(picture.FromDiskCache);
    // The stored image is only 128 x 96, yet the answer must still carry the size of the photo
    // itself.
    EXPECT_EQ(picture.FullSize, QSize(1024, 768));
    EXPECT_EQ(picture.Image.size(), QSize(128, 96));
    EXPECT_TRUE(picture.IsJpeg);
    // And the same loader answers from memory next.
    EXPECT_TRUE(again.Load(Normal(photo)).FromMemoryCache);
}

TEST_F(ThumbnailCache, ChangedPhotoIsDecodedAgainAndItsEntryRenewed)
{
    const QString photo = Photo("dune.jpg", 640, 480);
    TPictureLoader loader(1, CacheRoot());
    ASSERT_TRUE(loader.Load(Normal(photo)).Ok());
    // Rewritten by another program in another size, and later.
    MakeTestPhoto(photo, 480, 640);
    // The time is moved on because entries count whole seconds. A rewrite within the same second
    // could leave the recorded time equal to the new one, and the check of Thumb::MTime below
    // could not tell a renewed entry from the old one.
    Touch(photo, 30);
    TPictureLoader later(1, CacheRoot());
    const TPicture picture = later.Load(Normal(photo));
    ASSERT_TRUE(picture.Ok());
    EXPECT_FALSE(picture.Damaged);
    EXPECT_FALSE(picture.FromDiskCache);
    EXPECT_EQ(picture.FullSize, QSize(480, 640));
    // The photo is upright now, so the height is the side that is limited: 128 / 640 = 0.2, and
    // 480 * 0.2 = 96.
    EXPECT_EQ(picture.Image.size(), QSize(96, 128));
    const QImage reader(later.DiskCache().EntryPath(photo, TThumbnailSize::Normal), "png");
    EXPECT_EQ(reader.text("Thumb::MTime").toLongLong(), QFileInfo(photo).lastModified().toSecsSinceEpoch());
    // A third loader with an empty memory shows that the renewed entry is on the disk and
    // accepted.
    EXPECT_TRUE(TPictureLoader(1, CacheRoot()).Load(Normal(photo)).FromDiskCache);
}

TEST_F(ThumbnailCache, SameMTimeButOtherSizeIsNotTrusted)
{
    const QString photo = Photo("copying.jpg", 640, 480);
    // Read before the rewrite, so that the old time can be put back on the new contents. An entry
    // judged by its time alone would then look current.
    const QDateTime mtime = QFileInfo(photo).lastModified();
    TPictureLoader loader(1, CacheRoot());
    ASSERT_TRUE(loader.Load(Normal(photo)).Ok());
    MakeTestPhoto(photo, 900, 300);
    QFile file(photo);
    // setFileTime needs an open file. It comes after MakeTestPhoto because writing the photo sets
    // a new time.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(mtime, QFileDevice::FileModificationTime));
    file.close();
    const TPicture picture = TPictureLoader(1, CacheRoot()).Load(Normal(photo));
    EXPECT_FALSE(picture.FromDiskCache);
    // 900 x 300 can only come from the new contents; the old entry would still say 640 x 480.
    EXPECT_EQ(picture.FullSize, QSize(900, 300));
}

TEST_F(ThumbnailCache, ForgetDropsTheEntriesSoATurnedPhotoIsDecodedAgain)
{
    const QString photo = Photo("turned.jpg", 640, 480);
    TPictureLoader loader(1, CacheRoot());
    // Both size classes get an entry, since Forget takes just the file name and has to clear them
    // both.
    TPictureRequest large = Normal(photo);
    large.Size = TThumbnailSize::Large;
    ASSERT_TRUE(loader.Load(Normal(photo)).Ok());
    ASSERT_TRUE(loader.Load(large).Ok());
    ASSERT_TRUE(QFile::exists(loader.DiskCache().EntryPath(photo, TThumbnailSize::Normal)));
    ASSERT_TRUE(QFile::exists(loader.DiskCache().EntryPath(photo, TThumbnailSize::Large)));
    loader.Forget(photo);
    EXPECT_FALSE(QFile::exists(loader.DiskCache().EntryPath(photo, TThumbnailSize::Normal)));
    EXPECT_FALSE(QFile::exists(loader.DiskCache().EntryPath(photo, TThumbnailSize::Large)));
    // The same loader is asked on purpose: it held the picture in memory as well, so both flags
    // have to be false to prove a new decode.
    const TPicture picture = loader.Load(Normal(photo));
    EXPECT_FALSE(picture.FromMemoryCache);
    EXPECT_FALSE(picture.FromDiskCache);
}

TEST_F(ThumbnailCache, LargeClassIsFittedInto256AndSmallPhotosAreNotEnlarged)
{
    TPictureLoader loader(1, CacheRoot());
    TPictureRequest large = Normal(Photo("wide.jpg", 2000, 1000));
    large.Size = TThumbnailSize::Large;
    // 256 / 2000 = 0.128, and 1000 * 0.128 = 128. The 60 x 40 photo already fits into 128 and
    // keeps its size.
    EXPECT_EQ(loader.Load(large).Image.size(), QSize(256, 128));
    EXPECT_EQ(loader.Load(Normal(Photo("tiny.jpg", 60, 40))).Image.size(), QSize(60, 40));
}

TEST_F(ThumbnailCache, BrokenFileIsNeverCachedAsGood)
{
    const QString photo = Write("broken.jpg", QByteArray::fromHex("FFD8FFE0") + "not really a JPEG");
    TPictureLoader loader(1, CacheRoot());
    const TPicture picture = loader.Load(Normal(photo));
    EXPECT_FALSE(picture.Ok());
    EXPECT_EQ(picture.Status, TDecodeStatus::Error);
    // A failure leaves no entry in the normal folder, only the record that HasFailed finds.
    EXPECT_FALSE(QFile::exists(loader.DiskCache().EntryPath(photo, TThumbnailSize::Normal)));
    EXPECT_TRUE(loader.DiskCache().HasFailed(QFileInfo(photo)));
    // Remembered as failed, not tried again...
    const TPicture again = TPictureLoader(1, CacheRoot()).Load(Normal(photo));
    EXPECT_FALSE(again.Ok());
    // FromDiskCache is true for a remembered failure too, so it does not by itself mean that there
    // is a picture; Ok() tells that.
    EXPECT_TRUE(again.FromDiskCache);
    // ...until the file changes.
    MakeTestPhoto(photo, 320, 240);
    // As the failure record is tied to the state of the file, the repaired photo gets a clearly
    // different time.
    Touch(photo, 30);
    const TPicture repaired = TPictureLoader(1, CacheRoot()).Load(Normal(photo));
    ASSERT_TRUE(repaired.Ok()) << repaired.Error.toStdString();
    EXPECT_FALSE(repaired.FromDiskCache);
}

TEST_F(ThumbnailCache, DamagedFileIsShownButNotCached)
{
    const QString good = Photo("whole.jpg", 640, 480);
    QByteArray bytes;
    {
        QFile file(good);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
    }
    // Half the bytes keep the start of the JPEG, enough for a partial picture: Ok() and Damaged
    // are both true.
    const QString photo = Write("half.jpg", bytes.left(bytes.size() / 2));
    TPictureLoader loader(1, CacheRoot());
    const TPicture picture = loader.Load(Normal(photo));
    ASSERT_TRUE(picture.Ok()) << picture.Error.toStdString();
    EXPECT_TRUE(picture.Damaged);
    EXPECT_FALSE(QFile::exists(loader.DiskCache().EntryPath(photo, TThumbnailSize::Normal)));
    // The memory does not keep a damaged picture either, so the second request is not answered
    // from there.
    EXPECT_FALSE(loader.Load(Normal(photo)).FromMemoryCache);
}

TEST_F(ThumbnailCache, TooLargeIsRefusedUndecodedAndNotRecordedAsFailed)
{
    const QString photo = Photo("big.jpg", 400, 300);
    TPictureLoader loader(1, CacheRoot());
    TPictureRequest request = Normal(photo);
    // One less than the photo's 120000 pixels, so it is over the limit by a single pixel.
    request.MaxPixels = 400 * 300 - 1;
    const TPicture picture = loader.Load(request);
    EXPECT_EQ(picture.Status, TDecodeStatus::TooLarge);
    EXPECT_TRUE(picture.Image.isNull());
    // Too large is a matter of this request's limit, not of the file. A failure record would also
    // block the next request, which has the default limit and succeeds.
    EXPECT_FALSE(loader.DiskCache().HasFailed(QFileInfo(photo)));
    // A cached thumbnail does not get round the limit either.
    ASSERT_TRUE(loader.Load(Normal(photo)).Ok());
    // Now the picture is in this loader's memory. The line after asks a new loader, which has just
    // the disk entry; both must still hold the limit against the full size, not against the small
    // thumbnail.
    EXPECT_EQ(loader.Load(request).Status, TDecodeStatus::TooLarge);
    EXPECT_EQ(TPictureLoader(1, CacheRoot()).Load(request).Status, TDecodeStatus::TooLarge);
    // The limit is inclusive: exactly 120000 pixels pass.
    request.MaxPixels = 400 * 300;
    EXPECT_TRUE(loader.Load(request).Ok());
}

TEST_F(ThumbnailCache, EntryOfAnotherFileOrTooBigIsIgnored)
{
    const QString photo = Photo("mine.jpg", 640, 480);
    const TThumbnailCache cache(CacheRoot());
    // An entry under this file's name that records another URI.
    QImage other(128, 96, QImage::Format_RGB888);
    other.fill(Qt::red);
    // A valid entry for other.jpg is written first and then copied to the name that belongs to
    // mine.jpg, so the file is a readable PNG in the right place and its recorded URI is wrong.
    ASSERT_TRUE(cache.Write(QFileInfo(Photo("other.jpg")), TThumbnailSize::Normal, other, QSize(640, 480)));
    QDir().mkpath(CacheRoot() + "/normal");
    ASSERT_TRUE(QFile::copy(
        cache.EntryPath(Photo("other.jpg"), TThumbnailSize::Normal), cache.EntryPath(photo, TThumbnailSize::Normal)));
    EXPECT_FALSE(cache.Read(QFileInfo(photo), TThumbnailSize::Normal).has_value());
    // A picture bigger than its class is refused when written.
    EXPECT_FALSE(cache.Write(
        QFileInfo(photo), TThumbnailSize::Normal, QImage(200, 100, QImage::Format_RGB888), QSize(200, 100)));
}

TEST_F(ThumbnailCache, MissingFileIsNeitherBrokenNorCached)
{
    TPictureLoader loader(1, CacheRoot());
    const TPicture picture = loader.Load(Normal(FSandbox.Path("photos/gone.jpg")));
    EXPECT_TRUE(picture.Missing);
    // A missing file leaves no failure record, unlike a broken one.
    EXPECT_FALSE(loader.DiskCache().HasFailed(QFileInfo(FSandbox.Path("photos/gone.jpg"))));
}

TEST_F(ThumbnailCache, BitmapKeepsItsExactColours)
{
    const QString photo = Photo("icon.bmp", 300, 200);
    TPictureLoader loader(1, CacheRoot());
    const TPicture picture = loader.Load(Normal(photo));
    ASSERT_TRUE(picture.Ok());
    EXPECT_FALSE(picture.IsJpeg);
    // 128 / 300 * 200 = 85.3, which gives 85 rows.
    EXPECT_EQ(picture.Image.size(), QSize(128, 85));
    // The bottom-left pixel (the key colour) is one of the picture's own colours.
    const QImage source(photo);
    bool found = false;
    // The reduction is 300 / 128, about 2.3, so the corner pixel stands for source columns 0 to 2
    // and rows 197 to 199. The search covers just these nine pixels; a colour blended from several
    // of them would normally match none.
    const QRgb key = picture.Image.pixel(0, picture.Image.height() - 1);
    for (int y = source.height() - 3; y < source.height() && !found; ++y)
        for (int x = 0; x < 3 && !found; ++x)
            found = source.pixel(x, y) == key;
    EXPECT_TRUE(found);
}

} // namespace
