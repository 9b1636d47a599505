/*
 * Every answer here derives from PhotoExtensions: OpenableExtensions strips the dots, and the MIME
 * list, the dialog patterns and the name check that filters dropped files build on its result.
 */
#include "imaging/PhotoFormats.h"

#include "common/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace PhotoFormats {

namespace {

// The MIME type of each of the suite's photo extensions (PhotoExtensions, the one list).
QString MimeTypeOf(const QString& extension)
{
    static const QList<QPair<const char*, const char*>> types = {
        {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"jpe", "image/jpeg"}, {"jfif", "image/jpeg"},
        {"bmp", "image/bmp"}, {"png", "image/png"}, {"webp", "image/webp"}, {"tif", "image/tiff"},
        {"tiff", "image/tiff"}, {"heic", "image/heic"}, {"heif", "image/heif"}, {"avif", "image/avif"},
    };
    for (const auto& type : types) {
        if (extension == QLatin1String(type.first))
            return QString::fromLatin1(type.second);
    }
    // An extension without a row in the table gives an empty type, which OpenableMimeTypes skips,
    // so a new format needs a row too.
    return {};
}

} // namespace

QStringList OpenableExtensions()
{
    QStringList list;
    // Relies on each entry starting with its dot: ".jpg" becomes "jpg".
    for (const QString& extension : PhotoExtensions())
        list << extension.mid(1);
    return list;
}

QStringList OpenableMimeTypes()
{
    QStringList list;
    for (const QString& extension : OpenableExtensions()) {
        const QString type = MimeTypeOf(extension);
        if (!type.isEmpty() && !list.contains(type))
            list << type;
    }
    return list;
}

bool IsOpenableName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf('.');
    // In "/a.jpg/photo" the last dot belongs to a folder, so the name has no extension.
    if (dot < 0 || fileName.indexOf('/', dot) >= 0)
        return false;
    return OpenableExtensions().contains(fileName.mid(dot + 1).toLower());
}

QString OpenablePatterns()
{
    QStringList patterns;
    // Mixed case such as "*.Jpg" gets no pattern, though IsOpenableName accepts it.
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
        // Cleaned before the duplicate check, so "/p/./a.jpg" and "/p/a.jpg" count once; symbolic
        // links are not resolved.
        const QString path = QDir::cleanPath(url.toLocalFile());
        if (QFileInfo(path).isFile() && IsOpenableName(path) && !photos.contains(path))
            photos << path;
    }
    return photos;
}

} // namespace PhotoFormats
