/*
 * Decides which files count as photos that can be opened, all from one static table pairing a MIME
 * type with its extensions. The list functions flatten that table, the name test searches the
 * flattened extensions, and the drop filter combines the name test with a look at the disk.
 */
#include "canvas/PhotoFormats.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace PhotoFormats {

namespace {

struct TFormat {
    const char* MimeType;
    QStringList Extensions;
};

// What DecodeImageFile reads.
const QList<TFormat>& Formats()
{
    static const QList<TFormat> formats = {
        {"image/jpeg", {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe")}},
        {"image/bmp", {QStringLiteral("bmp")}},
    };
    return formats;
}

} // namespace

QStringList OpenableExtensions()
{
    QStringList list;
    for (const TFormat& format : Formats())
        list << format.Extensions;
    return list;
}

QStringList OpenableMimeTypes()
{
    QStringList list;
    for (const TFormat& format : Formats())
        list << QString::fromLatin1(format.MimeType);
    return list;
}

bool IsOpenableName(const QString& fileName)
{
    // The last dot must lie in the last path component: "a.b/photo" has a slash after its dot and
    // is refused, while "x/IMG.JPG" yields "jpg" and passes.
    const qsizetype dot = fileName.lastIndexOf('.');
    if (dot < 0 || fileName.indexOf('/', dot) >= 0)
        return false;
    return OpenableExtensions().contains(fileName.mid(dot + 1).toLower());
}

QString OpenablePatterns()
{
    QStringList patterns;
    for (const QString& extension : OpenableExtensions())
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    return patterns.join(' ');
}

QStringList LocalPhotoFiles(const QMimeData* data)
{
    QStringList photos;
    if (!data || !data->hasUrls())
        return photos;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        // Cleaned before the duplicate test, so "/a/./b.jpg" and "/a/b.jpg" count as one photo.
        const QString path = QDir::cleanPath(url.toLocalFile());
        if (QFileInfo(path).isFile() && IsOpenableName(path) && !photos.contains(path))
            photos << path;
    }
    return photos;
}

} // namespace PhotoFormats
