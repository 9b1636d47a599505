// A cached thumbnail as the picture loader reads it from the desktop's cache: the input is the
// PNG under a photo's entry name (and its fail mark), read through ReadThumbnailFile and the
// cache's Read / HasFailed, then through the loader, which falls back to the photo itself.
#include "FuzzSupport.h"

#include "imaging/Codecs.h"
#include "imaging/PictureLoader.h"
#include "imaging/ThumbnailCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
QString GPhoto, GRoot;
const QList<QByteArray> Keys = {"Thumb::URI", "Thumb::MTime", "Thumb::Size", "Thumb::Image::Width", "Thumb::Image::Height"};

// The seeds name the photo "@URI@" and its time "@MTIME@" in their plain text chunks (the real
// ones lie in a folder made at run time): put in, with the chunk's length and CRC made anew, so
// inputs reach the checks of an entry that belongs to the photo. Anything after a chunk that
// does not fit is kept as it is.
QByteArray WithPhotoNamed(const QByteArray& png, const QByteArray& uri, const QByteArray& mtime)
{
    if (!png.contains("@URI@") && !png.contains("@MTIME@"))
        return png;
    QByteArray out = png.left(8);
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const quint32 length = quint32(uchar(png[at])) << 24 | quint32(uchar(png[at + 1])) << 16
            | quint32(uchar(png[at + 2])) << 8 | quint32(uchar(png[at + 3]));
        if (length > quint32(png.size() - at - 12))
            break;
        const QByteArray type = png.mid(at + 4, 4);
        QByteArray body = png.mid(at + 8, qsizetype(length));
        if (type == "tEXt" || type == "iTXt") {
            body.replace("@URI@", uri);
            body.replace("@MTIME@", mtime);
            out += Fuzz::PngChunk(type, body);
        } else {
            out += png.mid(at, 12 + qsizetype(length));
        }
        at += 12 + qsizetype(length);
    }
    return out + png.mid(at);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::EnsureApplication(false);
    const QString folder = Fuzz::WorkDir("thumbcache");
    GRoot = folder + "/thumbnails";
    GPhoto = folder + "/photo.jpg";
    QImage photo(40, 30, QImage::Format_RGB888);
    photo.fill(Qt::darkCyan);
    if (!EncodeJpegFile(photo, GPhoto, 90))
        Fuzz::Fail(__FILE__, __LINE__, "photo", GPhoto);
    QDir().mkpath(GRoot + "/normal");
    QDir().mkpath(GRoot + "/large");
    QDir().mkpath(GRoot + "/fail/" + QLatin1String(ThumbnailFailFolder));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TThumbnailCache cache(GRoot);
    const QFileInfo photo(GPhoto);
    const QByteArray input = WithPhotoNamed(Fuzz::Bytes(data, size), TThumbnailCache::FileUri(GPhoto).toUtf8(),
        QByteArray::number(photo.lastModified().toSecsSinceEpoch()));
    const QString normal = cache.EntryPath(GPhoto, TThumbnailSize::Normal);
    const QString large = cache.EntryPath(GPhoto, TThumbnailSize::Large);
    const QString fail = cache.FailPath(GPhoto);
    for (const QString& path : {normal, large, fail})
        Fuzz::WriteFile(path, input);

    if (const auto file = ReadThumbnailFile(normal, Keys)) {
        const QString what = QStringLiteral("%1x%2, %3 texts").arg(file->Image.width()).arg(file->Image.height()).arg(file->Texts.size());
        FUZZ_CHECK(!file->Image.isNull() && file->Image.width() <= 256 && file->Image.height() <= 256, what);
        FUZZ_CHECK(input.size() <= MaxThumbnailFileBytes, what);
        for (auto it = file->Texts.cbegin(); it != file->Texts.cend(); ++it) {
            FUZZ_CHECK(Keys.contains(it.key().toLatin1()), it.key());
            FUZZ_CHECK(it.value().size() <= MaxThumbnailText, it.key());
        }
    }
    for (const TThumbnailSize kind : {TThumbnailSize::Normal, TThumbnailSize::Large})
        if (const auto entry = cache.Read(photo, kind)) {
            const int edge = ThumbnailEdge(kind);
            FUZZ_CHECK(entry->Image.width() <= edge && entry->Image.height() <= edge,
                QStringLiteral("%1x%2 in %3").arg(entry->Image.width()).arg(entry->Image.height()).arg(edge));
        }
    cache.HasFailed(photo);

    // The loader as the album windows use it, with the input as the entry, then as the fail
    // mark too: a thumbnail comes back, from the entry or the photo itself, or the photo is
    // taken as failed by the mark; nothing else, and nothing leaves it.
    for (const bool marked : {false, true}) {
        if (!marked)
            QFile::remove(fail);
        else
            Fuzz::WriteFile(fail, input);
        for (const QString& path : {normal, large})
            Fuzz::WriteFile(path, input); // a decode of the photo wrote its own entry
        TPictureLoader loader(1, GRoot);
        TPictureRequest request;
        request.FileName = GPhoto;
        const TPicture picture = loader.Load(request);
        if (picture.Ok()) {
            FUZZ_CHECK(picture.Image.width() <= 128 && picture.Image.height() <= 128,
                QStringLiteral("%1x%2").arg(picture.Image.width()).arg(picture.Image.height()));
        } else {
            FUZZ_CHECK(marked && picture.FromDiskCache && cache.HasFailed(photo), picture.Error);
        }
    }
    for (const QString& path : {normal, large, fail})
        QFile::remove(path);
    return 0;
}
