/*
 * Runs the cheap tests on the file itself before reading its directory, and passes on the reader's
 * own failure text when that read throws.
 */
#include "slideshow/SlideshowCheck.h"

#include "slideshow/PictureList.h"

#include <QFileInfo>

TResult CheckPlayableSlideshow(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return TResult::Failure(QStringLiteral("ShowFileNotFound"), {path});
    if (info.size() < Slide::DirectorySize)
        return TResult::Failure(QStringLiteral("ShowNotASlideshow"), {path});
    QList<TSlideEntry> entries;
    try {
        entries = TPictureList(path).ReadEntries();
    } catch (const TInOutError& error) {
        return error.Failure();
    }
    if (entries.isEmpty())
        return {};
    for (const TSlideEntry& entry : entries) {
        // One picture lying wholly inside the file is enough. The product is widened first: block
        // 5,000,000 starts at byte 2,500,000,000, beyond 32 bits.
        if (entry.IsPicture() && entry.StartBlock > 0 && entry.Size > 0
            && qint64(entry.StartBlock) * Slide::BlockSize + entry.Size <= info.size())
            return {};
    }
    return TResult::Failure(QStringLiteral("ShowDamaged"), {path});
}

bool IsPlayableSlideshow(const QString& path) { return CheckPlayableSlideshow(path).Ok(); }
