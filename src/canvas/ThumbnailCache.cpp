/*
 * Keeps reduced PNG copies of photos on disk, in the folder layout that desktop programs share. An
 * entry's file name is the MD5 of the photo's URI, and text keys inside the PNG record the URI,
 * modification time and size. A lookup therefore computes the name, opens the entry and compares
 * the keys with the photo as it is now; a stale entry is treated as absent. Failure marks are
 * entries of the same kind in a folder of their own, so they go stale by the same test.
 */
#include "canvas/ThumbnailCache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>
#include <QUrl>

#include <cstdio>

namespace {

const char* const KeyUri = "Thumb::URI";
const char* const KeyMTime = "Thumb::MTime";
const char* const KeySize = "Thumb::Size";
const char* const KeyWidth = "Thumb::Image::Width";
const char* const KeyHeight = "Thumb::Image::Height";
const char* const KeyMime = "Thumb::Mimetype";

constexpr QFile::Permissions OwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions OwnerFile = QFile::ReadOwner | QFile::WriteOwner;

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
    // Collected before mkpath, since afterwards new folders cannot be told from old ones; folders
    // that already existed keep their permissions. With "/c" present and Root "/c/thumbnails"
    // missing, asking for "/c/thumbnails/large" lists both lower folders and stops at "/c".
    for (QString f = QDir::cleanPath(folder); !QDir(f).exists() && f.startsWith(root); f = QFileInfo(f).path())
        missing.prepend(f);
    if (!QDir().mkpath(folder))
        return false;
    for (const QString& f : missing)
        QFile::setPermissions(f, OwnerFolder);
    return true;
}

// The reader's own text() splits keys at their first ':', so the keys are read from the image.
bool EntryMatches(const QImage& entry, const QFileInfo& photo)
{
    if (entry.text(KeyUri) != TThumbnailCache::FileUri(photo.absoluteFilePath()))
        return false;
    bool ok = false;
    // A missing or unreadable time leaves ok false, so an entry that cannot prove its age is
    // refused.
    const qint64 mtime = entry.text(KeyMTime).toLongLong(&ok);
    if (!ok || mtime != MTimeOf(photo))
        return false;
    const QString size = entry.text(KeySize);
    // The size key is optional, so an entry without one is judged by URI and time alone.
    return size.isEmpty() || size.toLongLong() == photo.size();
}

// Entries are small; anything beyond this is not a thumbnail.
constexpr qint64 MaxEntryBytes = 4 * 1024 * 1024;

std::optional<QImage> ReadEntry(const QString& path)
{
    QImageReader reader(path, "png");
    if (!reader.canRead() || (reader.device() && reader.device()->size() > MaxEntryBytes))
        return std::nullopt;
    // Taken from the reader before the pixels are decoded, so an oversized image is refused
    // without allocating memory for it. The 256 limit serves both classes and the failure marks;
    // Read then applies the edge of the class it was asked for.
    const QSize size = reader.size();
    if (size.isEmpty() || size.width() > 256 || size.height() > 256)
        return std::nullopt;
    QImage image;
    if (!reader.read(&image))
        return std::nullopt;
    return image;
}

} // namespace

TThumbnailSize ThumbnailSizeFor(int edge)
{
    // An edge equal to the normal class's own still uses that class; one pixel more moves to the
    // large one.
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
    // The absolute path makes a relative and a full spelling share one entry, while a symbolic
    // link keeps an entry separate from its target's. Both the file name and the URI key depend on
    // this exact encoding (a space becomes %20), so changing it would orphan the existing entries.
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
    std::optional<QImage> image = ReadEntry(EntryPath(photo.absoluteFilePath(), size));
    if (!image || !EntryMatches(*image, photo))
        return std::nullopt;
    // A thumbnail is never larger than its class; anything else is not one to trust.
    const int edge = ThumbnailEdge(size);
    if (image->width() > edge || image->height() > edge)
        return std::nullopt;
    TThumbnailEntry entry;
    // A missing or malformed key reads as 0, and FullSize is then left unset rather than given a
    // partial size.
    const int w = image->text(KeyWidth).toInt(), h = image->text(KeyHeight).toInt();
    if (w > 0 && h > 0)
        entry.FullSize = QSize(w, h);
    entry.Image = std::move(*image);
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

    // Setting text detaches this copy, so the caller's image does not gain the keys.
    QImage tagged = image;
    tagged.setText(KeyUri, FileUri(photo.absoluteFilePath()));
    tagged.setText(KeyMTime, QString::number(MTimeOf(photo)));
    tagged.setText(KeySize, QString::number(photo.size()));
    if (!fullSize.isEmpty()) {
        tagged.setText(KeyWidth, QString::number(fullSize.width()));
        tagged.setText(KeyHeight, QString::number(fullSize.height()));
    }
    const QString name = photo.fileName().toLower();
    if (name.endsWith(".bmp"))
        tagged.setText(KeyMime, QStringLiteral("image/bmp"));
    else if (name.endsWith(".jpg") || name.endsWith(".jpeg") || name.endsWith(".jpe"))
        tagged.setText(KeyMime, QStringLiteral("image/jpeg"));
    tagged.setText("Software", QStringLiteral("Glimmora"));

    // Another program may read the entry at any moment: it appears whole or not at all.
    QTemporaryFile temp(folder + QStringLiteral("/.glimmora-XXXXXX.png"));
    // Each failure return below relies on this to delete the unfinished file. It is created in the
    // target's own folder because rename cannot move a file across file systems.
    temp.setAutoRemove(true);
    if (!temp.open())
        return fail(QStringLiteral("cannot create a file in ") + folder);
    QImageWriter writer(&temp, "png");
    if (!writer.write(tagged))
        return fail(writer.errorString());
    // Buffered bytes must reach the file before the rename, or a reader could find a truncated
    // entry under the final name.
    if (!temp.flush())
        return fail(temp.errorString());
    temp.setPermissions(OwnerFile);
    // rename(2) replaces an old entry in one step; QFile::rename would refuse an existing target.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(QStringLiteral("cannot rename over ") + target);
    temp.setAutoRemove(false);
    return true;
}

bool TThumbnailCache::Write(
    const QFileInfo& photo, TThumbnailSize size, const QImage& thumbnail, QSize fullSize, QString* error) const
{
    // The same bounds as in Read, so an entry that a later lookup would refuse for its size is not
    // written.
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
    const std::optional<QImage> mark = ReadEntry(FailPath(photo.absoluteFilePath()));
    // The mark counts only while the photo is unchanged: once its modification time differs, this
    // returns false and the photo can be tried again.
    return mark && EntryMatches(*mark, photo);
}

bool TThumbnailCache::WriteFailed(const QFileInfo& photo, QString* error) const
{
    // One pixel is the least ReadEntry accepts, as it refuses an empty size. Only the text keys
    // carry meaning, and the empty full size passed below leaves out the width and height keys.
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    return WriteEntry(FailPath(photo.absoluteFilePath()), photo, mark, QSize(), error);
}

void TThumbnailCache::Forget(const QString& path) const
{
    // The names derive from the path alone, so this also works after the photo itself is gone.
    // Removing an entry that does not exist merely returns false, which is ignored.
    QFile::remove(EntryPath(path, TThumbnailSize::Normal));
    QFile::remove(EntryPath(path, TThumbnailSize::Large));
    QFile::remove(FailPath(path));
}
