/*
 * Turns, deletes and lists photo files. A turn decodes the whole file, moves the pixels in memory
 * and encodes them again as bitmap or JPEG; the cause of a failure goes back through an optional
 * pointer. After a file is written or deleted the shared picture loader is told to forget its
 * path, since what it holds for that path no longer matches the disk.
 */
#include "albums/PhotoFileOps.h"

#include "imaging/BitmapHelpers.h"
#include "imaging/Codecs.h"
#include "imaging/PhotoMetadata.h"
#include "imaging/PictureLoader.h"
#include "common/Paths.h"
#include "platform/SystemLocations.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <new>

namespace {

QString BaseName(const QString& fileName)
{
    // Cuts at the last dot only: "a.b.png" gives "a.b", and a name without a dot stays whole.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? fileName : fileName.left(dot);
}

bool IsBitmapName(const QString& fileName)
{
    return fileName.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive);
}

} // namespace

QString TurnPhotoFile(const QString& path, TTurn turn, QString* error)
{
    TDecodeResult picture = DecodeImageFile(path);
    if (!picture.Ok()) {
        if (error)
            *error = path + QStringLiteral(": ") + picture.Error;
        return {};
    }
    QImage& bitmap = picture.Image;
    try {
        switch (turn) {
        case tnMirror:
            MirrorBitmap(bitmap);
            break;
        case tnUpsideDown:
            FlipBitmap(bitmap);
            break;
        case tnTurn90:
            RotateBitmap90(bitmap);
            break;
        case tnTurn180:
            RotateBitmap180(bitmap);
            break;
        case tnTurn270:
            RotateBitmap270(bitmap);
            break;
        // Nothing is turned, yet the photo is still encoded and written again below.
        case tnNone:
            break;
        }
    } catch (const std::bad_alloc&) {
        // An empty image stands for the lack of memory, so the one test below covers this case and
        // a turn that left no image.
        bitmap = QImage();
    }
    if (bitmap.isNull()) {
        if (error)
            *error = path + QStringLiteral(": not enough memory to turn the photo");
        return {};
    }
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    QString target;
    QString why;
    bool written = false;
    if (IsBitmapName(info.fileName())) {
        target = path;
        written = WriteBmp24(bitmap, target, &why);
    } else {
        // The ".jpg" of this photo as it is spelled in the folder, when it is there.
        target = SystemLocations::ResolveCase(folder, BaseName(info.fileName()) + QStringLiteral(".jpg"));
        // The photo keeps its metadata; its pixels now stand as they are shown.
        const TPhotoMetadata metadata = ImageKindOf(path) == TImageKind::Jpeg ? ReadJpegMetadataFile(path) : TPhotoMetadata();
        // The size is taken after the turn, so a quarter turn passes swapped sides: 400 x 300
        // becomes 300 x 400.
        const TJpegExtras extras = JpegExtrasFor(metadata, PixelProfileOf(metadata), bitmap.size());
        written = EncodeJpegFile(bitmap, target, 90, &why, &extras);
    }
    if (!written) {
        if (error)
            *error = target + QStringLiteral(": ") + why;
        return {};
    }
    TPictureLoader::Shared().Forget(target);
    return target;
}

QStringList DeletePhotoFiles(const QStringList& paths)
{
    QStringList failed;
    for (const QString& path : paths) {
        // A file that was already gone counts as deleted: remove fails, but the file does not
        // exist either, so it is not reported.
        if (!QFile::remove(path) && QFileInfo::exists(path))
            failed << path;
        else
            TPictureLoader::Shared().Forget(path);
    }
    return failed;
}

QStringList ListPhotoFiles(const QString& folder)
{
    QStringList photos;
    QDir dir(folder);
    // Hidden and system files are listed as well. Sorting ignores letter case, so capitals do not
    // move a photo ahead of the others.
    const QStringList names = dir.entryList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names)
        if (IsImageFile(name))
            photos << dir.filePath(name);
    return photos;
}
