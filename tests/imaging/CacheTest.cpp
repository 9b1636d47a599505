// The desktop thumbnail cache: entries as other desktop programs expect them, reused while the
// photo is unchanged, decoded again after a change, and never a good entry for a broken file.
#include "ThumbsFixture.h"
#include "imaging/PictureLoader.h"
#include "imaging/ThumbnailCache.h"
#include "support/ChildHelper.h"
#include "support/Files.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>
#include <QTest>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QBuffer>
#include <QUrl>

#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives the hash as 32 lower-case hex digits, taken over the UTF-8 bytes of the text. The tests
// build the expected entry names with it, apart from the cache's own code.
QString Md5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Gives the permission bits of a file or folder, or -1 when stat fails, which equals no real mode,
// so a missing file fails the comparison instead of passing by chance.
int ModeOf(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // The mask cuts off the file type that st_mode also holds: a regular file with 0100600 comes
    // back as 0600.
    return int(st.st_mode & 07777);
}

// Sets only the file name and leaves the other fields at their defaults, which the tests expect to
// give a picture fitted into 128 x 128. Tests that need another class, pixel limit or cover size
// change the returned request.
TPictureRequest Normal(const QString& file)
{
    TPictureRequest request;
    request.FileName = file;
    return request;
}


// PNG chunks by hand, to plant entries as another program (or an attacker) might write them.
struct TChunk {
    // Type is the four-letter chunk name and Body the bare content. Length and checksum are not
    // kept, because PngOf works them out again when it writes the chunk.
    QByteArray Type, Body;
};

// The bit-by-bit CRC-32 that PNG puts after each chunk. Speed does not matter here; the value has
// to be right, or a reader may drop a planted chunk for its checksum before it looks at the text.
quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // Without the cast a byte of 0x80 or more would be negative where char is signed, and its
        // sign bits would spoil the upper 24 bits of the sum.
        crc ^= uchar(c);
        // Subtracting the lowest bit from zero gives a mask of all ones or of none, so the
        // polynomial is mixed in just when a 1 is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its numbers with the highest byte first: a length of 13 becomes 00 00 00 0D. The byte
// count is passed along because such numbers contain zero bytes.
QByteArray Be32(quint32 v)
{
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

// Splits a PNG into its chunks in file order, without checking the checksums. It is meant for the
// output of Qt's own writer in EntryWith.
std::vector<TChunk> ChunksOf(const QByteArray& png)
{
    // The walk starts after the 8 signature bytes. A chunk takes 12 bytes besides its body
    // (length, type, checksum), so a header chunk at 8 with a body of 13 is followed by the next
    // one at 33. The loop condition keeps the reads of length and type inside the data.
    std::vector<TChunk> chunks;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = quint32(uchar(png[at])) << 24 | quint32(uchar(png[at + 1])) << 16
            | quint32(uchar(png[at + 2])) << 8 | quint32(uchar(png[at + 3]));
        chunks.push_back({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += 12 + qsizetype(length);
    }
    return chunks;
}

// The reverse of ChunksOf: signature first, then each chunk with a fresh length and checksum. The
// checksum covers type and body but not the length, as the PNG format asks.
QByteArray PngOf(const std::vector<TChunk>& chunks)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    for (const TChunk& c : chunks)
        png += Be32(quint32(c.Body.size())) + c.Type + c.Body + Be32(Crc32(c.Type + c.Body));
    return png;
}

// A zlib stream (qCompress puts the length in front of one).
QByteArray Deflate(const QByteArray& data)
{
    // Level 9 packs a long run of one letter about a thousand to one, which is what keeps the
    // entries made by Bomb small on disk.
    return qCompress(data, 9).mid(4);
}

// PNG has three text chunk types, and the international one may be compressed or not, which makes
// four forms. The numeric values end up in file names and failure messages, as 0 to 3.
enum class TTextKind { Plain, Compressed, International, InternationalCompressed };

// Builds one text chunk in the byte layout of its kind. The key always comes first and ends with a
// zero byte; what stands between it and the text differs.
TChunk TextChunk(TTextKind kind, const QByteArray& key, const QByteArray& text)
{
    switch (kind) {
    case TTextKind::Plain:
        return {"tEXt", key + '\0' + text};
    case TTextKind::Compressed:
        // The second zero is the compression method, of which PNG defines only this one.
        return {"zTXt", key + '\0' + '\0' + Deflate(text)};
    case TTextKind::International:
        // After the key come the compression flag (0), the method (0), the language with its
        // closing zero, and an empty translated key, which is just its closing zero.
        return {"iTXt", key + '\0' + '\0' + '\0' + "en" + '\0' + '\0' + text};
    case TTextKind::InternationalCompressed:
        break;
    }
    // The same layout as the plain international chunk, but with the flag at 1, so the text after
    // the empty translated key is a zlib stream. The last kind leaves the switch to get here, so
    // the function ends in a return.
    return {"iTXt", key + '\0' + '\1' + '\0' + "en" + '\0' + '\0' + Deflate(text)};
}

// The picture chunks of an entry the cache writes for Photo, with the given chunks instead of
// its own texts (put right after the header).
QByteArray EntryWith(const QString& photo, const std::vector<TChunk>& texts)
{
    // 64 x 48 is not what the loader would make of a larger 4:3 photo (128 x 96), so a test that
    // gets this size back knows the planted entry was read.
    QImage picture(64, 48, QImage::Format_RGB888);
    picture.fill(Qt::blue);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(picture.save(&buffer, "png"));
    }
    std::vector<TChunk> chunks;
    for (const TChunk& c : ChunksOf(bytes)) {
        // Texts the PNG writer may have added itself are left out, so that the entry carries just
        // the given ones.
        if (c.Type == "tEXt" || c.Type == "zTXt" || c.Type == "iTXt")
            continue;
        chunks.push_back(c);
        // The header has to stay the first chunk. With the texts right behind it, a reader meets
        // the keys before the pixel data.
        if (c.Type == "IHDR")
            chunks.insert(chunks.end(), texts.begin(), texts.end());
    }
    Q_UNUSED(photo);
    return PngOf(chunks);
}

// The keys for a photo in a fixed order: URI, MTime, width, height. The text bomb test replaces
// them by position, so index 0 must stay the URI and index 1 the MTime. The 900 x 700 is made up,
// so a reader returning it must have taken it from these texts.
std::vector<TChunk> KeysOf(const QString& photo, TTextKind kind)
{
    const QFileInfo info(photo);
    return {TextChunk(kind, "Thumb::URI", TThumbnailCache::FileUri(photo).toUtf8()),
        TextChunk(kind, "Thumb::MTime", QByteArray::number(info.lastModified().toSecsSinceEpoch())),
        TextChunk(kind, "Thumb::Image::Width", "900"), TextChunk(kind, "Thumb::Image::Height", "700")};
}

// A zlib stream of a few tens of KB that inflates to Megabytes of text.
TChunk Bomb(TTextKind kind, const QByteArray& key, int megabytes)
{
    // The shift turns megabytes into bytes: 7 becomes 7,340,032. The kind must be one of the
    // compressed ones for the chunk to be small.
    return TextChunk(kind, key, QByteArray(megabytes << 20, 'a'));
}

using ThumbnailCache = ThumbsTest;

TEST_F(ThumbnailCache, RootFollowsXdgCacheHome)
{
    // The environment belongs to the whole process, so the value is put back at the end for the
    // tests that follow. The checks between are EXPECT, not ASSERT, so a failed one still reaches
    // that last line.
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
    // Letters outside ASCII are encoded byte by byte from UTF-8, so é gives %C3%A9. The slashes
    // stay as they are.
    EXPECT_EQ(
        TThumbnailCache::FileUri("/home/ann/My Photos/été.jpg"), "file:///home/ann/My%20Photos/%C3%A9t%C3%A9.jpg");
    const QString uri = "file:///home/ann/My%20Photos/%C3%A9t%C3%A9.jpg";
    // The hash is taken over the encoded URI, not over the path. Other programs look for the same
    // name, so a difference in the encoding would hide the entry from them. The photo need not
    // exist for its name to be worked out.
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
    // 800 x 600 is fitted into 128 x 128 by the longer side: 800 becomes 128 and 600 becomes 96.
    EXPECT_EQ(picture.Image.size(), QSize(128, 96));
    EXPECT_EQ(picture.FullSize, QSize(800, 600));

    const QString entry = loader.DiskCache().EntryPath(photo, TThumbnailSize::Normal);
    const QImage reader(entry, "png"); // text() of QImageReader cuts keys at their first colon
    ASSERT_FALSE(reader.isNull()) << entry.toStdString();
    EXPECT_EQ(reader.text("Thumb::URI"), QUrl::fromLocalFile(photo).toString(QUrl::FullyEncoded));
    EXPECT_EQ(reader.text("Thumb::MTime").toLongLong(), QFileInfo(photo).lastModified().toSecsSinceEpoch());
    // The byte size is stored next to the time, so that a photo changed without a new time can
    // still be told apart.
    EXPECT_EQ(reader.text("Thumb::Size").toLongLong(), QFileInfo(photo).size());
    EXPECT_EQ(reader.text("Thumb::Image::Width"), "800");
    EXPECT_EQ(reader.size(), QSize(128, 96));
    // A thumbnail shows what is in a photo that others may not be allowed to open, so file and
    // folders are for the owner alone.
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
        TPictureLoader first(1, CacheRoot());
        ASSERT_TRUE(first.Load(Normal(photo)).Ok());
    }
    TPictureLoader again(1, CacheRoot()); // nothing in memory: only the disk can answer
    const TPicture picture = again.Load(Normal(photo));
    ASSERT_TRUE(picture.Ok());
    EXPECT_TRUE(picture.FromDiskCache);
    // The stored picture has only 128 x 96 pixels, so the photo's own size cannot be had from them
    // and must still come out right.
    EXPECT_EQ(picture.FullSize, QSize(1024, 768));
    EXPECT_EQ(picture.Image.size(), QSize(128, 96));
    // The entry itself is a PNG; the flag has to describe the photo, not the file that answered.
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
    // The recorded time counts whole seconds, and both versions could be written within the same
    // one. Moving the time makes sure the change can be seen.
    Touch(photo, 30);
    // A new loader has nothing in memory, so the stale entry on disk is what gets judged.
    TPictureLoader later(1, CacheRoot());
    const TPicture picture = later.Load(Normal(photo));
    ASSERT_TRUE(picture.Ok());
    EXPECT_FALSE(picture.Damaged);
    EXPECT_FALSE(picture.FromDiskCache);
    EXPECT_EQ(picture.FullSize, QSize(480, 640));
    EXPECT_EQ(picture.Image.size(), QSize(96, 128));
    const QImage reader(later.DiskCache().EntryPath(photo, TThumbnailSize::Normal), "png");
    EXPECT_EQ(reader.text("Thumb::MTime").toLongLong(), QFileInfo(photo).lastModified().toSecsSinceEpoch());
    // A third loader accepts the entry, which shows that it was replaced and not merely passed
    // over.
    EXPECT_TRUE(TPictureLoader(1, CacheRoot()).Load(Normal(photo)).FromDiskCache);
}

// Entries of the earlier versions were made before photos were turned upright: one of them is
// made again (and then trusted), another program's entry is used as it is.
TEST_F(ThumbnailCache, EntriesOfTheEarlierSidewaysVersionAreMadeAgain)
{
    const QString photo = Photo("cliff.jpg", 640, 480);
    ASSERT_TRUE(TPictureLoader(1, CacheRoot()).Load(Normal(photo)).Ok());
    const QString entry = TThumbnailCache(CacheRoot()).EntryPath(photo, TThumbnailSize::Normal);
    // The order of the two names matters. The first round ends with a fresh entry written by the
    // loader, and the second round relabels that one and expects it to be taken as it is.
    for (const char* software : {"Glimmora", "Other Viewer"}) {
        QImage stale(entry, "png");
        ASSERT_FALSE(stale.isNull());
        // Only the program name is replaced. The other texts read with the picture are saved
        // again, so URI and time still match and the name alone decides.
        stale.setText("Software", QString::fromLatin1(software));
        ASSERT_TRUE(stale.save(entry, "png"));
        const TPicture picture = TPictureLoader(1, CacheRoot()).Load(Normal(photo));
        ASSERT_TRUE(picture.Ok());
        EXPECT_EQ(picture.FromDiskCache, std::string(software) != "Glimmora") << software;
    }
    EXPECT_TRUE(TPictureLoader(1, CacheRoot()).Load(Normal(photo)).FromDiskCache);
}

TEST_F(ThumbnailCache, SameMTimeButOtherSizeIsNotTrusted)
{
    const QString photo = Photo("copying.jpg", 640, 480);
    // Taken before the photo is rewritten and set again afterwards, so the time no longer gives
    // the change away and the size has to.
    const QDateTime mtime = QFileInfo(photo).lastModified();
    TPictureLoader loader(1, CacheRoot());
    ASSERT_TRUE(loader.Load(Normal(photo)).Ok());
    MakeTestPhoto(photo, 900, 300);
    QFile file(photo);
    // Opened for reading and writing because setting the time needs an open file, while opening
    // for writing only would empty it.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(mtime, QFileDevice::FileModificationTime));
    file.close();
    const TPicture picture = TPictureLoader(1, CacheRoot()).Load(Normal(photo));
    EXPECT_FALSE(picture.FromDiskCache);
    EXPECT_EQ(picture.FullSize, QSize(900, 300));
}

TEST_F(ThumbnailCache, ForgetDropsTheEntriesSoATurnedPhotoIsDecodedAgain)
{
    const QString photo = Photo("turned.jpg", 640, 480);
    TPictureLoader loader(1, CacheRoot());
    TPictureRequest large = Normal(photo);
    large.Size = TThumbnailSize::Large;
    ASSERT_TRUE(loader.Load(Normal(photo)).Ok());
    ASSERT_TRUE(loader.Load(large).Ok());
    // Both entries are checked first; otherwise their absence after Forget would prove nothing.
    ASSERT_TRUE(QFile::exists(loader.DiskCache().EntryPath(photo, TThumbnailSize::Normal)));
    ASSERT_TRUE(QFile::exists(loader.DiskCache().EntryPath(photo, TThumbnailSize::Large)));
    loader.Forget(photo);
    EXPECT_FALSE(QFile::exists(loader.DiskCache().EntryPath(photo, TThumbnailSize::Normal)));
    EXPECT_FALSE(QFile::exists(loader.DiskCache().EntryPath(photo, TThumbnailSize::Large)));
    // The same loader is asked again on purpose: it had the picture in memory as well, and that
    // copy must be gone along with the two files.
    const TPicture picture = loader.Load(Normal(photo));
    EXPECT_FALSE(picture.FromMemoryCache);
    EXPECT_FALSE(picture.FromDiskCache);
}

TEST_F(ThumbnailCache, LargeClassIsFittedInto256AndSmallPhotosAreNotEnlarged)
{
    TPictureLoader loader(1, CacheRoot());
    TPictureRequest large = Normal(Photo("wide.jpg", 2000, 1000));
    large.Size = TThumbnailSize::Large;
    // The longer side decides: 2000 x 1000 becomes 256 x 128. The 60 x 40 photo below already fits
    // its class and keeps its size.
    EXPECT_EQ(loader.Load(large).Image.size(), QSize(256, 128));
    EXPECT_EQ(loader.Load(Normal(Photo("tiny.jpg", 60, 40))).Image.size(), QSize(60, 40));
}

TEST_F(ThumbnailCache, BrokenFileIsNeverCachedAsGood)
{
    // The first bytes look like the start of a JPEG, so the file gets as far as the decoder and
    // fails there.
    const QString photo = Write("broken.jpg", QByteArray::fromHex("FFD8FFE0") + "not really a JPEG");
    TPictureLoader loader(1, CacheRoot());
    const TPicture picture = loader.Load(Normal(photo));
    EXPECT_FALSE(picture.Ok());
    EXPECT_EQ(picture.Status, TDecodeStatus::Error);
    EXPECT_FALSE(QFile::exists(loader.DiskCache().EntryPath(photo, TThumbnailSize::Normal)));
    EXPECT_TRUE(loader.DiskCache().HasFailed(QFileInfo(photo)));
    // Remembered as failed, not tried again...
    const TPicture again = TPictureLoader(1, CacheRoot()).Load(Normal(photo));
    EXPECT_FALSE(again.Ok());
    // For a failure this flag means the answer came from the record on disk: the loader is new and
    // has decoded nothing.
    EXPECT_TRUE(again.FromDiskCache);
    // ...until the file changes.
    MakeTestPhoto(photo, 320, 240);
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
    // The first half still holds the header with the full size, so a picture comes out, with its
    // lower part missing.
    const QString photo = Write("half.jpg", bytes.left(bytes.size() / 2));
    TPictureLoader loader(1, CacheRoot());
    const TPicture picture = loader.Load(Normal(photo));
    ASSERT_TRUE(picture.Ok()) << picture.Error.toStdString();
    EXPECT_TRUE(picture.Damaged);
    EXPECT_FALSE(QFile::exists(loader.DiskCache().EntryPath(photo, TThumbnailSize::Normal)));
    // The memory cache must not keep it either, or a file still being copied would go on showing
    // its unfinished picture once complete.
    EXPECT_FALSE(loader.Load(Normal(photo)).FromMemoryCache);
}

TEST_F(ThumbnailCache, TooLargeIsRefusedUndecodedAndNotRecordedAsFailed)
{
    const QString photo = Photo("big.jpg", 400, 300);
    TPictureLoader loader(1, CacheRoot());
    TPictureRequest request = Normal(photo);
    // One pixel below the photo's 120,000, the tightest limit that still refuses it.
    request.MaxPixels = 400 * 300 - 1;
    const TPicture picture = loader.Load(request);
    EXPECT_EQ(picture.Status, TDecodeStatus::TooLarge);
    EXPECT_TRUE(picture.Image.isNull());
    EXPECT_FALSE(loader.DiskCache().HasFailed(QFileInfo(photo)));
    // A cached thumbnail does not get round the limit either.
    ASSERT_TRUE(loader.Load(Normal(photo)).Ok());
    // The loader now holds the thumbnail in memory, and the new one in the next check finds it on
    // disk. Both must compare the photo's own size with the limit before they answer.
    EXPECT_EQ(loader.Load(request).Status, TDecodeStatus::TooLarge);
    EXPECT_EQ(TPictureLoader(1, CacheRoot()).Load(request).Status, TDecodeStatus::TooLarge);
    // A photo of exactly the limit is accepted, so the bound is inclusive.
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
    // A valid entry is written for other.jpg and then copied to the name that belongs to mine.jpg.
    // Only the URI inside can tell the reader that it is not about this photo.
    ASSERT_TRUE(cache.Write(QFileInfo(Photo("other.jpg")), TThumbnailSize::Normal, other, QSize(640, 480)));
    QDir().mkpath(CacheRoot() + "/normal");
    ASSERT_TRUE(QFile::copy(
        cache.EntryPath(Photo("other.jpg"), TThumbnailSize::Normal), cache.EntryPath(photo, TThumbnailSize::Normal)));
    EXPECT_FALSE(cache.Read(QFileInfo(photo), TThumbnailSize::Normal).has_value());
    // A picture bigger than its class is refused when written.
    EXPECT_FALSE(cache.Write(
        QFileInfo(photo), TThumbnailSize::Normal, QImage(200, 100, QImage::Format_RGB888), QSize(200, 100)));
}

TEST_F(ThumbnailCache, KeysAreReadFromEveryKindOfTextChunk)
{
    const TThumbnailCache cache(CacheRoot());
    // This cache has written nothing yet, so the folder for the planted files has to be made
    // first.
    QDir().mkpath(CacheRoot() + "/normal");
    for (const TTextKind kind :
        {TTextKind::Plain, TTextKind::Compressed, TTextKind::International, TTextKind::InternationalCompressed}) {
        // The name has an accent and a space, so the URI in the chunk has to match in its encoded
        // form for each of the four kinds.
        const QString photo = Photo("été " + QString::number(int(kind)) + ".jpg");
        WriteFile(cache.EntryPath(photo, TThumbnailSize::Normal), EntryWith(photo, KeysOf(photo, kind)));
        const auto entry = cache.Read(QFileInfo(photo), TThumbnailSize::Normal);
        ASSERT_TRUE(entry.has_value()) << int(kind);
        EXPECT_EQ(entry->Image.size(), QSize(64, 48)) << int(kind);
        EXPECT_EQ(entry->FullSize, QSize(900, 700)) << int(kind);
    }
}

// Entries planted with compressed texts that inflate to hundreds of MB (a few KB each): the keys the cache uses
// are read within their bound, every other text is left compressed, and a key whose text is
// beyond the bound makes the entry untrusted. A process reading them all grows by a few MB.
GLIM_CHILD_HELPER(ReadEntriesWithTextBombs)
{
    const TThumbnailCache cache(qEnvironmentVariable("GLIM_CACHE_ROOT"));
    // The paths come joined with a bar in one variable; the photo names used here contain none.
    const QStringList photos = qEnvironmentVariable("GLIM_PHOTOS").split(u'|');
    // On Linux ru_maxrss is the peak in KB and never falls, so text that is inflated and freed
    // again still shows in the difference.
    rusage before {};
    getrusage(RUSAGE_SELF, &before);
    // The first photo's entry is good apart from its bombs; the others' keys are bombs.
    bool right = true;
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const bool taken = cache.Read(QFileInfo(photos[i]), TThumbnailSize::Normal).has_value();
        std::fprintf(stderr, "%s: %s\n", qPrintable(QFileInfo(photos[i]).fileName()), taken ? "taken" : "refused");
        // Stays true only if the first photo's entry is taken and the others are refused.
        right = right && taken == (i == 0);
    }
    rusage after {};
    getrusage(RUSAGE_SELF, &after);
    const long grownKb = after.ru_maxrss - before.ru_maxrss;
    std::fprintf(stderr, "peak grew by %ld KB\n", grownKb);
    // Memory is judged first: 32 MB or more gives 3 even if wrong entries were taken too.
    // Inflating and keeping the 40 comments would need 280 MB.
    return grownKb >= 32 * 1024 ? 3 : right ? 0 : 2;
}

TEST_F(ThumbnailCache, CompressedTextsAreNeverInflatedBeyondTheirBound)
{
    const TThumbnailCache cache(CacheRoot());
    const QString good = Photo("good.jpg"), uri = Photo("uri.jpg"), mtime = Photo("mtime.jpg");
    std::vector<TChunk> texts = KeysOf(good, TTextKind::Plain);
    // Each just below the 8 MB a PNG decoder typically takes for one chunk.
    for (int i = 0; i < 40; ++i)
        texts.push_back(Bomb(i % 2 ? TTextKind::Compressed : TTextKind::InternationalCompressed,
            "Comment " + QByteArray::number(i), 7));
    WriteFile(cache.EntryPath(good, TThumbnailSize::Normal), EntryWith(good, texts));
    // The URI itself inflating without end, and an MTime after a megabyte of digits.
    std::vector<TChunk> bad = KeysOf(uri, TTextKind::Plain);
    // Index 0 is the URI. Its text is one letter repeated for 7 MB, far longer than the URI of
    // this photo.
    bad[0] = Bomb(TTextKind::Compressed, "Thumb::URI", 7);
    WriteFile(cache.EntryPath(uri, TThumbnailSize::Normal), EntryWith(uri, bad));
    bad = KeysOf(mtime, TTextKind::Plain);
    // The zeros in front do not change the number, so a reader that inflated the whole text would
    // find the right time and take the entry. Refusing it shows that reading stopped at the bound.
    bad[1] = TextChunk(TTextKind::InternationalCompressed, "Thumb::MTime",
        QByteArray(1 << 20, '0') + QByteArray::number(QFileInfo(mtime).lastModified().toSecsSinceEpoch()));
    WriteFile(cache.EntryPath(mtime, TThumbnailSize::Normal), EntryWith(mtime, bad));
    // Makes sure the entry is small on disk, so that neither its file size nor reading it whole
    // can explain the result.
    ASSERT_LT(QFileInfo(cache.EntryPath(good, TThumbnailSize::Normal)).size(), 1024 * 1024);

    // The reading runs in a process of its own because the peak covers a whole process: earlier
    // tests may have raised it already, and the growth would not show.
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    QProcessEnvironment env = ChildHelper::Environment("ReadEntriesWithTextBombs");
    env.insert("GLIM_CACHE_ROOT", CacheRoot());
    env.insert("GLIM_PHOTOS", QStringList {good, uri, mtime}.join(u'|'));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    ASSERT_TRUE(child.waitForFinished(120000));
    // Checked before the exit code, which means nothing after a crash.
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "2: wrong entries taken, 3: took memory";
}

// Whatever is planted under an entry's name that is not a regular file is no entry: the photo
// is decoded as if there were none, and a pipe never holds the worker.
TEST_F(ThumbnailCache, EntryThatIsNoRegularFileIsIgnored)
{
    const TThumbnailCache cache(CacheRoot());
    QDir().mkpath(CacheRoot() + "/normal");
    const QString real = Photo("real.jpg");
    WriteFile(cache.EntryPath(real, TThumbnailSize::Normal), EntryWith(real, KeysOf(real, TTextKind::Plain)));
    const struct {
        const char* Name;
        std::function<void(const QString& entry)> Plant;
    } cases[] = {
        {"pipe", [](const QString& e) { ASSERT_EQ(::mkfifo(QFile::encodeName(e).constData(), 0600), 0); }},
        {"folder", [](const QString& e) { ASSERT_TRUE(QDir().mkpath(e)); }},
        {"link to an endless device", [](const QString& e) { ASSERT_TRUE(QFile::link("/dev/zero", e)); }},
        {"link to a good entry", [&](const QString& e) {
             // The target is a regular file and a valid entry of real.jpg, yet the link to it must
             // not count as an entry of this photo.
             ASSERT_TRUE(QFile::link(cache.EntryPath(real, TThumbnailSize::Normal), e));
         }},
    };
    for (const auto& c : cases) {
        const QString photo = Photo(QString::fromLatin1(c.Name) + ".jpg", 320, 240);
        const QString entry = cache.EntryPath(photo, TThumbnailSize::Normal);
        c.Plant(entry);
        // An ASSERT inside the lambda leaves only the lambda, so the test has to ask whether
        // planting failed before it goes on.
        if (::testing::Test::HasFatalFailure())
            return;
        // A read blocked in the pipe is let go by opening it for writing, and the test fails.
        QFuture<bool> read = QtConcurrent::run([&cache, photo] {
            return cache.Read(QFileInfo(photo), TThumbnailSize::Normal).has_value();
        });
        // The read runs on another thread, so a blocked one shows up as a timeout after ten
        // seconds instead of hanging the test.
        const bool finished = QTest::qWaitFor([&] { return read.isFinished(); }, 10000);
        if (!finished) {
            // With O_NONBLOCK this open fails at once when nobody is reading the pipe. If a reader
            // is there, opening and closing gives it an end of file and lets it go.
            const int writer = ::open(QFile::encodeName(entry).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            // The task refers to the local cache, so it must have ended before the test leaves.
            read.waitForFinished();
        }
        EXPECT_TRUE(finished) << c.Name << ": the read blocked";
        EXPECT_FALSE(read.result()) << c.Name;
        EXPECT_FALSE(TPictureLoader(1, CacheRoot()).Load(Normal(photo)).FromDiskCache) << c.Name;
    }
}

// A few hundred bytes claiming 32000 x 32000: no thumbnail and no album cover decodes it, at
// whatever reduction they would take.
TEST_F(ThumbnailCache, PhotoClaimingAHugeSizeIsRefusedForThumbnailsAndCovers)
{
    QImage small(16, 16, QImage::Format_RGB888);
    small.fill(Qt::green);
    QByteArray jpeg = EncodeJpegData(small, 90);
    // FF C0 marks the frame header of a baseline JPEG. Behind the marker come two bytes of length
    // and one of precision, so the height is at offsets 5 and 6 and the width at 7 and 8, high
    // byte first.
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    jpeg[sof + 5] = char(32000 >> 8);
    jpeg[sof + 6] = char(32000 & 0xFF);
    jpeg[sof + 7] = char(32000 >> 8);
    jpeg[sof + 8] = char(32000 & 0xFF);
    const QString photo = Write("claims.jpg", jpeg);
    TPictureLoader loader(1, CacheRoot());
    TPictureRequest request = Normal(photo);
    // The invalid size asks for a plain thumbnail, the other two for a small and a large cover. In
    // the messages the first one shows up as -1.
    for (const QSize cover : {QSize(), QSize(32, 32), QSize(4000, 4000)}) {
        request.Cover = cover;
        const TPicture picture = loader.Load(request);
        EXPECT_EQ(picture.Status, TDecodeStatus::TooLarge) << cover.width();
        EXPECT_TRUE(picture.Image.isNull()) << cover.width();
        EXPECT_EQ(picture.FullSize, QSize(32000, 32000)) << cover.width();
    }
}

TEST_F(ThumbnailCache, MissingFileIsNeitherBrokenNorCached)
{
    TPictureLoader loader(1, CacheRoot());
    const TPicture picture = loader.Load(Normal(FSandbox.Path("photos/gone.jpg")));
    EXPECT_TRUE(picture.Missing);
    // No failure is recorded, so a file that appears under this name later is not held back by an
    // old record.
    EXPECT_FALSE(loader.DiskCache().HasFailed(QFileInfo(FSandbox.Path("photos/gone.jpg"))));
}

TEST_F(ThumbnailCache, BitmapKeepsItsExactColours)
{
    const QString photo = Photo("icon.bmp", 300, 200);
    TPictureLoader loader(1, CacheRoot());
    const TPicture picture = loader.Load(Normal(photo));
    ASSERT_TRUE(picture.Ok());
    EXPECT_FALSE(picture.IsJpeg);
    // 200 * 128 / 300 is 85.3, and the fraction is dropped.
    EXPECT_EQ(picture.Image.size(), QSize(128, 85));
    // The bottom-left pixel (the key colour) is one of the picture's own colours.
    const QImage source(photo);
    bool found = false;
    const QRgb key = picture.Image.pixel(0, picture.Image.height() - 1);
    // One thumbnail pixel stands for about 2.3 source pixels each way, so its colour must occur in
    // the 3 x 3 corner of the source. A blend of neighbours could give a colour that the bitmap
    // does not have, and the key colour would no longer match.
    for (int y = source.height() - 3; y < source.height() && !found; ++y)
        for (int x = 0; x < 3 && !found; ++x)
            found = source.pixel(x, y) == key;
    EXPECT_TRUE(found);
}

} // namespace
