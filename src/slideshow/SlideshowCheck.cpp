#include "slideshow/SlideshowCheck.h"

#include "slideshow/PictureList.h"

#include <QFileInfo>

void CheckPlayableSlideshow(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw TInOutError(QStringLiteral("%1: file not found").arg(path));
    if (info.size() < Slide::DirectorySize)
        throw TInOutError(QStringLiteral("%1: not a slideshow").arg(path));
    const TPictureList reader(path);
    const QList<TSlideEntry> entries = reader.ReadEntries();
    if (entries.isEmpty())
        return;
    for (const TSlideEntry& entry : entries) {
        if (entry.IsPicture() && entry.StartBlock > 0 && entry.Size > 0
            && qint64(entry.StartBlock) * Slide::BlockSize + entry.Size <= info.size())
            return;
    }
    throw TInOutError(QStringLiteral("%1: damaged slideshow").arg(path));
}

bool IsPlayableSlideshow(const QString& path)
{
    try {
        CheckPlayableSlideshow(path);
        return true;
    } catch (const TInOutError&) {
        return false;
    }
}
