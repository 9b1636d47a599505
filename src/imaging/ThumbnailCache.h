#pragma once
// The desktop's shared thumbnail cache on disk: $XDG_CACHE_HOME/thumbnails/normal (128 pixels)
// and large (256 pixels), one PNG per photo named by the MD5 of its file URI, carrying
// Thumb::URI and Thumb::MTime so every desktop program can tell whether it is still current.
// Photos that cannot be read get an entry in our own fail folder, so they are not decoded
// again and again, and are never taken for a good thumbnail.
#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

enum class TThumbnailSize { Normal = 128, Large = 256 };

// The size class whose thumbnails cover Edge pixels (Large beyond 128).
TThumbnailSize ThumbnailSizeFor(int edge);
inline int ThumbnailEdge(TThumbnailSize size)
{
    return int(size);
}

struct TThumbnailEntry {
    QImage Image;
    QSize FullSize; // the photo's own size, when the entry records it
};

// One entry file as the cache reads it: the picture (at most 256 x 256) and the texts of the
// keys asked for (tEXt, zTXt or iTXt; no other chunk's text is read, none inflated beyond
// MaxThumbnailText). Nothing when the file is not a regular file of at most
// MaxThumbnailFileBytes, not a PNG, or its picture cannot be read.
inline constexpr qint64 MaxThumbnailFileBytes = 1024 * 1024;
inline constexpr qsizetype MaxThumbnailText = 64 * 1024;
struct TThumbnailFile {
    QImage Image;
    QHash<QString, QString> Texts;
};
std::optional<TThumbnailFile> ReadThumbnailFile(const QString& path, const QList<QByteArray>& keys);

class TThumbnailCache {
public:
    // Root: the "thumbnails" folder; empty = $XDG_CACHE_HOME/thumbnails (~/.cache when unset).
    explicit TThumbnailCache(QString root = QString());

    static QString DefaultRoot();
    QString Root() const { return FRoot; }

    // "file:///..." of the absolute path, percent-encoded as the desktop writes file URIs.
    static QString FileUri(const QString& path);
    // <root>/normal|large/<md5 of the URI>.png
    QString EntryPath(const QString& path, TThumbnailSize size) const;
    // <root>/fail/glimmora-<version>/<md5 of the URI>.png
    QString FailPath(const QString& path) const;

    // The entry when it belongs to this file as it is now (URI, mtime and, when recorded, size).
    std::optional<TThumbnailEntry> Read(const QFileInfo& photo, TThumbnailSize size) const;
    // Writes the entry, owner-only, through the shared writer: it appears whole or not at all.
    bool Write(const QFileInfo& photo, TThumbnailSize size, const QImage& thumbnail, QSize fullSize,
        QString* error = nullptr) const;

    // True when this file as it is now was found unreadable before.
    bool HasFailed(const QFileInfo& photo) const;
    bool WriteFailed(const QFileInfo& photo, QString* error = nullptr) const;

    // Drops every entry of the file (after the suite turned, resized or replaced it).
    void Forget(const QString& path) const;

private:
    bool WriteEntry(
        const QString& target, const QFileInfo& photo, const QImage& image, QSize fullSize, QString* error) const;
    QString FRoot;
};

// Our own tag in the fail folder, as the desktop's thumbnail rules ask.
inline constexpr const char* ThumbnailFailFolder = "glimmora-1.6";
