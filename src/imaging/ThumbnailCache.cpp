#include "imaging/ThumbnailCache.h"

#include "platform/AtomicWrite.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QUrl>

#include <cerrno>
#include <utility>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// The desktop's name for a photo's format, by its extension (empty for one it has no name for).
QString PhotoMimeType(const QString& fileName)
{
    static const std::pair<const char*, const char*> Types[] = {{".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},
        {".jpe", "image/jpeg"}, {".jfif", "image/jpeg"}, {".bmp", "image/bmp"}, {".png", "image/png"},
        {".webp", "image/webp"}, {".tif", "image/tiff"}, {".tiff", "image/tiff"}, {".heic", "image/heif"},
        {".heif", "image/heif"}, {".avif", "image/avif"}};
    for (const auto& [extension, type] : Types)
        if (fileName.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
            return QString::fromLatin1(type);
    return {};
}

const char* const KeyUri = "Thumb::URI";
const char* const KeyMTime = "Thumb::MTime";
const char* const KeySize = "Thumb::Size";
const char* const KeyWidth = "Thumb::Image::Width";
const char* const KeyHeight = "Thumb::Image::Height";
const char* const KeyMime = "Thumb::Mimetype";
const char* const KeySoftware = "Software";
// Our entries say who made them. Those of the earlier versions ("Glimmora" alone) were made
// before photos were turned upright by their EXIF orientation, so they are made again.
const char* const OurSoftware = "Glimmora 2";
const char* const OurSideways = "Glimmora";

constexpr QFile::Permissions OwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QString Md5Name(const QString& uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex())
        + QStringLiteral(".png");
}

QString SizeFolder(TThumbnailSize size)
{
    return size == TThumbnailSize::Large ? QStringLiteral("large") : QStringLiteral("normal");
}

// Seconds since the epoch, as the entries record it.
qint64 MTimeOf(const QFileInfo& photo)
{
    return photo.lastModified().toSecsSinceEpoch();
}

// Creates the folder and every missing folder above it up to Root, owner-only.
bool MakeOwnerFolder(const QString& root, const QString& folder)
{
    QDir dir(folder);
    if (dir.exists())
        return true;
    QStringList missing;
    for (QString f = QDir::cleanPath(folder); !QDir(f).exists() && f.startsWith(root); f = QFileInfo(f).path())
        missing.prepend(f);
    if (!QDir().mkpath(folder))
        return false;
    for (const QString& f : missing)
        QFile::setPermissions(f, OwnerFolder);
    return true;
}

using TEntryTexts = QHash<QString, QString>;

bool EntryMatches(const TEntryTexts& texts, const QFileInfo& photo)
{
    if (texts.value(KeyUri) != TThumbnailCache::FileUri(photo.absoluteFilePath()))
        return false;
    bool ok = false;
    const qint64 mtime = texts.value(KeyMTime).toLongLong(&ok);
    if (!ok || mtime != MTimeOf(photo))
        return false;
    const QString size = texts.value(KeySize);
    return size.isEmpty() || size.toLongLong() == photo.size();
}

// Entries are small (a 256 x 256 RGBA picture stored uncompressed is 257 KB); anything beyond
// this is not a thumbnail and is not read at all.
constexpr qint64 MaxEntryBytes = MaxThumbnailFileBytes;
// A key's text: the longest file URI (a 4096-byte path, every byte percent-encoded) fits many
// times over. A longer text, stored or inflated, is not inflated further and not taken.
constexpr qsizetype MaxTextBytes = MaxThumbnailText;

quint32 BigEndian32(const uchar* p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// Inflates a zlib stream, giving up as soon as it would exceed Limit bytes.
std::optional<QByteArray> InflateBounded(const char* data, qsizetype size, qsizetype limit)
{
    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        return std::nullopt;
    QByteArray out(limit + 1, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(size);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const qsizetype made = qsizetype(z.total_out);
    inflateEnd(&z);
    if (rc != Z_STREAM_END || made > limit)
        return std::nullopt;
    out.truncate(made);
    return out;
}

// One text chunk's key and text, when the key is one of Wanted and the text within bounds.
void ReadTextChunk(const QByteArray& type, const QByteArray& body, const QList<QByteArray>& wanted, TEntryTexts& texts)
{
    const qsizetype nul = body.indexOf('\0');
    if (nul <= 0 || nul > 79)
        return;
    const QByteArray key = body.left(nul);
    if (!wanted.contains(key) || texts.contains(QString::fromLatin1(key)))
        return;
    std::optional<QByteArray> text;
    bool utf8 = false;
    if (type == "tEXt") {
        text = body.mid(nul + 1);
    } else if (type == "zTXt") {
        if (body.size() < nul + 2 || body[nul + 1] != 0)
            return;
        text = InflateBounded(body.constData() + nul + 2, body.size() - nul - 2, MaxTextBytes);
    } else { // iTXt: flag, method, language\0, translated key\0, text
        utf8 = true;
        if (body.size() < nul + 3)
            return;
        const bool compressed = body[nul + 1] != 0;
        if (compressed && body[nul + 2] != 0)
            return;
        const qsizetype language = body.indexOf('\0', nul + 3);
        const qsizetype translated = language < 0 ? -1 : body.indexOf('\0', language + 1);
        if (translated < 0)
            return;
        const char* at = body.constData() + translated + 1;
        const qsizetype left = body.size() - translated - 1;
        text = compressed ? InflateBounded(at, left, MaxTextBytes) : std::optional(QByteArray(at, left));
    }
    if (!text || text->size() > MaxTextBytes)
        return;
    texts.insert(QString::fromLatin1(key), utf8 ? QString::fromUtf8(*text) : QString::fromLatin1(*text));
}

// The whole file, when it is a regular file of at most MaxEntryBytes: anything else planted
// under an entry's name (a pipe would block the reader forever, a device could be endless) is
// not an entry. Opened without blocking and without following a link, then checked again on
// what was opened.
std::optional<QByteArray> ReadEntryBytes(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st { };
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxEntryBytes)
        return std::nullopt;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= MaxEntryBytes) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        bytes.truncate(got);
    } else {
        ::close(fd);
        return std::nullopt;
    }
    ::close(fd);
    return bytes;
}

} // namespace

// Walks the PNG's chunks itself: the text of the wanted keys is taken from the text chunks
// (bounded, never inflated beyond MaxTextBytes), and the picture is decoded from the critical
// chunks alone (with tRNS), so no other ancillary chunk (another program's compressed texts,
// profiles) is ever inflated. The picture is at most 256 x 256, checked before it is decoded.

std::optional<TThumbnailFile> ReadThumbnailFile(const QString& path, const QList<QByteArray>& wanted)
{
    static const char Signature[] = "\x89PNG\r\n\x1a\n";
    const std::optional<QByteArray> bytes = ReadEntryBytes(path);
    if (!bytes || bytes->size() < 8 || !bytes->startsWith(QByteArray(Signature, 8)))
        return std::nullopt;
    TThumbnailFile entry;
    QByteArray picture(Signature, 8);
    bool header = false, ended = false;
    const uchar* data = reinterpret_cast<const uchar*>(bytes->constData());
    qsizetype at = 8;
    while (!ended) {
        if (bytes->size() - at < 12)
            return std::nullopt;
        const quint32 length = BigEndian32(data + at);
        if (length > quint32(bytes->size() - at - 12))
            return std::nullopt;
        const QByteArray type = bytes->mid(at + 4, 4);
        const QByteArray body = QByteArray::fromRawData(bytes->constData() + at + 8, qsizetype(length));
        const qsizetype whole = 12 + qsizetype(length);
        if (!header) {
            if (type != "IHDR" || length != 13)
                return std::nullopt;
            const quint32 w = BigEndian32(data + at + 8), h = BigEndian32(data + at + 12);
            if (w == 0 || h == 0 || w > 256 || h > 256)
                return std::nullopt;
            header = true;
        }
        if (type == "tEXt" || type == "zTXt" || type == "iTXt")
            ReadTextChunk(type, body, wanted, entry.Texts);
        else if (type == "IHDR" || type == "PLTE" || type == "tRNS" || type == "IDAT" || type == "IEND")
            picture.append(bytes->constData() + at, whole);
        ended = type == "IEND";
        at += whole;
    }
    QBuffer buffer(&picture);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    if (!reader.read(&entry.Image) || entry.Image.isNull())
        return std::nullopt;
    return entry;
}

TThumbnailSize ThumbnailSizeFor(int edge)
{
    return edge > ThumbnailEdge(TThumbnailSize::Normal) ? TThumbnailSize::Large : TThumbnailSize::Normal;
}

TThumbnailCache::TThumbnailCache(QString root)
    : FRoot(root.isEmpty() ? DefaultRoot() : QDir::cleanPath(root))
{
}

QString TThumbnailCache::DefaultRoot()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // The rules take only an absolute XDG_CACHE_HOME.
    if (cache.isEmpty() || QDir::isRelativePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(cache + QStringLiteral("/thumbnails"));
}

QString TThumbnailCache::FileUri(const QString& path)
{
    return QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded());
}

QString TThumbnailCache::EntryPath(const QString& path, TThumbnailSize size) const
{
    return FRoot + u'/' + SizeFolder(size) + u'/' + Md5Name(FileUri(path));
}

QString TThumbnailCache::FailPath(const QString& path) const
{
    return FRoot + QStringLiteral("/fail/") + QLatin1String(ThumbnailFailFolder) + u'/' + Md5Name(FileUri(path));
}

std::optional<TThumbnailEntry> TThumbnailCache::Read(const QFileInfo& photo, TThumbnailSize size) const
{
    // Thumbnails of files inside the cache itself would feed on themselves.
    if (photo.absoluteFilePath().startsWith(FRoot + u'/'))
        return std::nullopt;
    std::optional<TThumbnailFile> file
        = ReadThumbnailFile(EntryPath(photo.absoluteFilePath(), size), {KeyUri, KeyMTime, KeySize, KeyWidth, KeyHeight, KeySoftware});
    if (!file || !EntryMatches(file->Texts, photo) || file->Texts.value(KeySoftware) == QLatin1String(OurSideways))
        return std::nullopt;
    // A thumbnail is never larger than its class; anything else is not one to trust.
    const int edge = ThumbnailEdge(size);
    if (file->Image.width() > edge || file->Image.height() > edge)
        return std::nullopt;
    TThumbnailEntry entry;
    const int w = file->Texts.value(KeyWidth).toInt(), h = file->Texts.value(KeyHeight).toInt();
    if (w > 0 && h > 0)
        entry.FullSize = QSize(w, h);
    entry.Image = std::move(file->Image);
    return entry;
}

bool TThumbnailCache::WriteEntry(
    const QString& target, const QFileInfo& photo, const QImage& image, QSize fullSize, QString* error) const
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (photo.absoluteFilePath().startsWith(FRoot + u'/'))
        return fail(QStringLiteral("the file lies inside the thumbnail cache"));
    const QString folder = QFileInfo(target).path();
    if (!MakeOwnerFolder(FRoot, folder))
        return fail(QStringLiteral("cannot create ") + folder);

    QImage tagged = image;
    tagged.setText(KeyUri, FileUri(photo.absoluteFilePath()));
    tagged.setText(KeyMTime, QString::number(MTimeOf(photo)));
    tagged.setText(KeySize, QString::number(photo.size()));
    if (!fullSize.isEmpty()) {
        tagged.setText(KeyWidth, QString::number(fullSize.width()));
        tagged.setText(KeyHeight, QString::number(fullSize.height()));
    }
    const QString mime = PhotoMimeType(photo.fileName());
    if (!mime.isEmpty())
        tagged.setText(KeyMime, mime);
    tagged.setText(KeySoftware, QString::fromLatin1(OurSoftware));

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(tagged))
        return fail(writer.errorString());
    // Another program may read the entry at any moment: it appears whole or not at all, and a
    // write cut short leaves nothing in the cache. A cache entry is not worth a flush to the
    // disk: one lost to a power failure is made again. Whatever holds the entry's name (a link
    // too) is replaced, never written through.
    return WriteFileAtomically(
        target, png, error, {.Mode = 0600, .Sync = TAtomicFile::TSync::Never, .ThroughLink = false});
}

bool TThumbnailCache::Write(
    const QFileInfo& photo, TThumbnailSize size, const QImage& thumbnail, QSize fullSize, QString* error) const
{
    const int edge = ThumbnailEdge(size);
    if (thumbnail.isNull() || thumbnail.width() > edge || thumbnail.height() > edge) {
        if (error)
            *error = QStringLiteral("not a thumbnail of this size");
        return false;
    }
    return WriteEntry(EntryPath(photo.absoluteFilePath(), size), photo, thumbnail, fullSize, error);
}

bool TThumbnailCache::HasFailed(const QFileInfo& photo) const
{
    const std::optional<TThumbnailFile> mark = ReadThumbnailFile(FailPath(photo.absoluteFilePath()), {KeyUri, KeyMTime, KeySize});
    return mark && EntryMatches(mark->Texts, photo);
}

bool TThumbnailCache::WriteFailed(const QFileInfo& photo, QString* error) const
{
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    return WriteEntry(FailPath(photo.absoluteFilePath()), photo, mark, QSize(), error);
}

void TThumbnailCache::Forget(const QString& path) const
{
    QFile::remove(EntryPath(path, TThumbnailSize::Normal));
    QFile::remove(EntryPath(path, TThumbnailSize::Large));
    QFile::remove(FailPath(path));
}
