/*
 * Composes a contact sheet page as an RGB888 image and saves such a page as a bordered JPEG.
 * ComposeSheetPage drives the work: it reads each photo's size, has PlaceInCell lay out photo,
 * name and frame in the cell that TDocumentRectangle supplies, has PreparePicture decode on pool
 * threads, and then paints the cells in order on the calling thread. Sizes must be known before
 * decoding starts, because the target rectangle decides how large a decode is needed. Workers
 * leave failures as text in their TCellWork, and the painting loop throws the first one in page
 * order as TSheetError.
 */
#include "printing/ContactSheet.h"

#include "albums/AlbumIndex.h"
#include "imaging/BitmapHelpers.h"
#include "imaging/Codecs.h"
#include "imaging/PictureLoader.h"
#include "imaging/PlainPixels.h"
#include "common/ResourceText.h"
#include "common/SizeFit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

QSize SheetPageSize(bool landscape)
{
    return landscape ? QSize(SheetLongSide, SheetShortSide) : QSize(SheetShortSide, SheetLongSide);
}

const QList<int>& OfferedImagesPerPage()
{
    static const QList<int> counts {1, 2, 4, 6, 8, 9, 12, 16, 20, 24};
    return counts;
}

QSize GridCounts(int imagesPerPage)
{
    switch (imagesPerPage) {
    case 1: return {1, 1};
    case 2: return {2, 1};
    case 4: return {2, 2};
    case 6: return {3, 2};
    case 8: return {4, 2};
    case 9: return {3, 3};
    case 12: return {4, 3};
    case 16: return {4, 4};
    case 20: return {5, 4};
    case 24: return {6, 4};
    case 30: return {6, 5};
    case 36: return {6, 6};
    default: return {0, 0};
    }
}

TDocumentRectangle::TDocumentRectangle(int pageWidth, int pageHeight, int imagesPerPage)
    : FPageWidth(pageWidth)
    , FPageHeight(pageHeight)
    , FImagesPerPage(imagesPerPage)
{
}

// Each column but the last carries a gap, so one gap is added back before dividing. Six photos on
// a 1600 x 1200 page make 3 columns and 2 rows: (1600 - 90 + 30) / 3 = 513 wide and (1200 - 60 +
// 30) / 2 = 585 high. The division truncates, so a few units may stay free at the right and
// bottom; here the last column ends at 1599.
void TDocumentRectangle::ComputeCells()
{
    FCells.clear();
    FComputed = true;
    const QSize counts = GridCounts(FImagesPerPage);
    // An unknown count leaves the grid empty yet marked as computed, and returns before the
    // divisions by zero below.
    if (counts.isEmpty())
        return;
    const bool landscape = FPageWidth > FPageHeight;
    // GridCounts names the long side first, so a portrait page swaps the two; a square page is
    // treated as portrait.
    const int columns = landscape ? counts.width() : counts.height();
    const int rows = landscape ? counts.height() : counts.width();
    const int cellWidth = (FPageWidth - SheetCellGap * columns + SheetCellGap) / columns;
    const int cellHeight = (FPageHeight - SheetCellGap * rows + SheetCellGap) / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            TImageRectangle cell;
            cell.Left = c * (cellWidth + SheetCellGap);
            cell.Top = r * (cellHeight + SheetCellGap);
            cell.Right = cell.Left + cellWidth;
            cell.Bottom = cell.Top + cellHeight;
            FCells.push_back(cell);
        }
}

TImageRectangle TDocumentRectangle::GetCell(int k)
{
    if (!FComputed)
        ComputeCells();
    if (k < 0 || k >= int(FCells.size()))
        return {};
    return FCells[size_t(k)];
}

int TDocumentRectangle::CellCount()
{
    if (!FComputed)
        ComputeCells();
    return int(FCells.size());
}

QStringList SheetFileList(const QString& listText)
{
    QStringList files;
    // Empty items would otherwise take a cell and count towards the number of pages.
    for (const QString& item : SplitSelectionText(listText))
        if (!item.isEmpty())
            files.append(item);
    return files;
}

int SheetPageCount(int count, int imagesPerPage)
{
    if (count <= 0 || imagesPerPage <= 0)
        return 0;
    // 13 photos at 6 per page give 2 full pages and one more for the remaining photo, so 3.
    return count / imagesPerPage + (count % imagesPerPage ? 1 : 0);
}

namespace {

QFont NameFont(int points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(points);
    return font;
}

// A rectangle of Size centred in Box, the offsets truncated.
QRect CentredIn(const QRect& box, QSize size)
{
    // A size larger than the box gives negative offsets, so it overhangs on both sides.
    return QRect(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2,
        size.width(), size.height());
}

} // namespace

TCellPlacement PlaceInCell(const QRect& cell, QSize size, const QString& fileName, const TSheetOptions& options,
    const QImage& page)
{
    TCellPlacement p;
    p.Cell = cell;
    QRect r = cell;
    const int W = cell.width(), H = cell.height(), w = size.width(), h = size.height();
    const bool grow = options.Scale || options.Stretch;
    // A photo is turned only when its long side runs across the cell's and turning gains
    // something: it is too long for the cell as it lies, or it will be enlarged anyway. In a 513 x
    // 585 cell a 4000 x 3000 photo turns, while a 400 x 300 one stays upright unless Scale or
    // Stretch is set. Square cells and square photos never turn.
    if (options.AutoOrientation()
        && ((W < H && w > h && (w > W || grow)) || (W > H && w < h && (h > H || grow)))) {
        p.Turned = true;
        size = LimitPixelCount(size).transposed();
    }
    p.PhotoSize = size;
    // Leaves a one-unit rim, so that the frame, drawn just outside the photo, stays within the
    // cell.
    if (options.DrawFrame)
        r.adjust(1, 1, -1, -1);
    QFontMetrics metrics(NameFont(10), &page);
    if (options.DrawImageName) {
        p.Name = QFileInfo(fileName).completeBaseName();
        // A name too wide at 10 points drops to 8 and no further. The metrics must change with it,
        // since both the strip reserved below and the centring use them.
        if (metrics.horizontalAdvance(p.Name) >= r.width()) {
            p.NamePoints = 8;
            metrics = QFontMetrics(NameFont(8), &page);
        }
        r.setBottom(r.bottom() - (metrics.height() + 1));
    }
    if (!options.Stretch) {
        // Without Scale, a photo smaller than the box both ways shrinks the box to its own size,
        // so the fit below cannot enlarge it. A 400 x 300 photo in a 513 x 585 box lands at offset
        // (56, 142).
        if (!options.Scale && size.width() < r.width() && size.height() < r.height())
            r = CentredIn(r, size);
        r = CentredIn(r, FitInBox(size, r.width(), r.height()));
    }
    p.Target = r;
    if (options.DrawImageName) {
        const int textWidth = metrics.horizontalAdvance(p.Name);
        // The name is centred under the photo, not under the cell, and never starts left of the
        // photo. For a photo at 100 and 300 wide, a 120 wide name starts at 190; a 400 wide one
        // would start at 50 and is held at 100.
        p.NameAt = QPoint(std::max(r.left(), r.left() + r.width() / 2 - textWidth / 2), r.top() + r.height());
    }
    if (options.DrawFrame)
        p.Frame = QRect(QPoint(r.left() - 1, r.top() - 1), QPoint(r.left() + r.width(), r.top() + r.height()));
    return p;
}

QImage DecodeForCell(const QString& fileName, QSize need)
{
    // The picture loader's cell: the coarsest JPEG reduction that still covers the cell, on this
    // thread (a page's cells are decoded on the sheet's own workers, with or without a loop).
    TPictureRequest request;
    request.FileName = fileName;
    request.Cover = need.expandedTo(QSize(1, 1));
    request.UseDiskCache = false;
    const TPicture result = TPictureLoader::Decode(request);
    if (!result.Ok() || result.Image.isNull())
        throw TSheetError(Res::FormatText("SheetPhotoUnreadable", {QFileInfo(fileName).fileName(),
            result.Error.isEmpty() ? QStringLiteral("?") : result.Error}).toStdString());
    return result.Image;
}

namespace {

// One cell's job: the composing thread fills File and Place, then a single worker fills Picture or
// Error, so no lock is needed.
struct TCellWork {
    QString File;
    TCellPlacement Place;
    QImage Picture;  // decoded, turned, at the target size
    QString Error;
};

void PreparePicture(TCellWork& work)
{
    try {
        // Target is measured after the turn but decoding happens before it: a turned 300 x 400
        // target needs a decode covering 400 x 300.
        const QSize need = work.Place.Turned ? work.Place.Target.size().transposed() : work.Place.Target.size();
        QImage picture = DecodeForCell(work.File, need);
        if (picture.format() != QImage::Format_RGB888)
            picture = picture.convertToFormat(QImage::Format_RGB888);
        if (work.Place.Turned)
            RotateBitmap90(picture);
        work.Picture = StretchBitmap(picture, work.Place.Target.size());
        // A null result counts as a failed allocation only if there was something to draw; an
        // empty target rightly has no picture.
        if (work.Picture.isNull() && !work.Place.Target.isEmpty())
            throw TSheetError(Res::FormatText("SheetPhotoUnreadable",
                {QFileInfo(work.File).fileName(), QStringLiteral("out of memory")}).toStdString());
    } catch (const TSheetError& e) {
        work.Error = QString::fromStdString(e.what());
    } catch (const std::bad_alloc&) {
        work.Error = Res::FormatText("SheetPhotoUnreadable", {QFileInfo(work.File).fileName(), QStringLiteral("out of memory")});
    }
}

} // namespace

QImage ComposeSheetPage(const QStringList& files, int page, const TSheetOptions& options, bool landscape,
    const std::function<void()>& step)
{
    const QSize pageSize = SheetPageSize(landscape);
    QImage bitmap(pageSize, QImage::Format_RGB888);
    if (bitmap.isNull())
        throw TSheetError(Res::FormatText("SheetPhotoUnreadable", {QString(), QStringLiteral("out of memory")}).toStdString());
    bitmap.fill(Qt::white);
    const int perPage = std::max(1, options.ImagesPerPage);
    TDocumentRectangle grid(pageSize.width(), pageSize.height(), perPage);

    // Where each photo goes, from its header alone; then the pictures, all at once.
    std::vector<TCellWork> cells;
    const bool single = files.size() == 1;
    // Pages count from 1, so page 3 at 6 per page starts at index 12. A page below 1 or past the
    // end adds no cells and comes out white.
    qsizetype i = qsizetype(perPage) * (page - 1);
    QSize singleSize;
    for (int k = 0; k < perPage && i >= 0 && i < files.size(); ++k) {
        TCellWork work;
        work.File = files.at(i);
        QSize size;
        if (single && k > 0) {
            size = singleSize;
        } else if (!ReadImageSize(work.File, size)) {
            // The failed size read gives no reason, so the file is decoded just to obtain an error
            // text.
            const TDecodeResult probe = DecodeImageFile(work.File, {});
            throw TSheetError(Res::FormatText("SheetPhotoUnreadable", {QFileInfo(work.File).fileName(),
                probe.Error.isEmpty() ? QStringLiteral("?") : probe.Error}).toStdString());
        }
        singleSize = size;
        work.Place = PlaceInCell(grid.GetCell(k).Rect(), size, work.File, options, bitmap);
        cells.push_back(std::move(work));
        // A lone photo keeps its index, so it is placed again in every cell.
        if (!single)
            ++i;
    }
    if (single && cells.size() > 1) {
        // Every cell has the same size: one picture serves them all.
        PreparePicture(cells.front());
        for (size_t k = 1; k < cells.size(); ++k) {
            cells[k].Picture = cells.front().Picture;
            cells[k].Error = cells.front().Error;
        }
    } else {
        // Returns only when every cell is done; each worker changes its own element in place, and
        // the vector must not grow meanwhile.
        QtConcurrent::blockingMap(cells, PreparePicture);
    }

    QPainter painter(&bitmap);
    for (const TCellWork& work : cells) {
        if (!work.Error.isEmpty())
            throw TSheetError(work.Error.toStdString());
        const TCellPlacement& p = work.Place;
        painter.drawImage(p.Target.topLeft(), work.Picture);
        if (!p.Name.isEmpty()) {
            painter.setFont(NameFont(p.NamePoints));
            painter.setPen(Qt::black);
            painter.setBackgroundMode(Qt::TransparentMode);
            const QFontMetrics metrics(painter.font(), &bitmap);
            // drawText expects the baseline, while NameAt is the top of the text.
            painter.drawText(p.NameAt.x(), p.NameAt.y() + metrics.ascent(), p.Name);
        }
        if (!p.Frame.isNull()) {
            const QRect& f = p.Frame;
            // Four filled strips keep the outline on the inclusive edges of Frame; drawRect would
            // put the right and bottom lines one unit further out.
            painter.fillRect(QRect(f.left(), f.top(), f.width(), 1), Qt::black);
            painter.fillRect(QRect(f.left(), f.bottom(), f.width(), 1), Qt::black);
            painter.fillRect(QRect(f.left(), f.top(), 1, f.height()), Qt::black);
            painter.fillRect(QRect(f.right(), f.top(), 1, f.height()), Qt::black);
        }
        if (step)
            step();
    }
    return bitmap;
}

QString SaveSheetPageAsPhoto(const QImage& page, const QString& fileName)
{
    QImage framed(page.width() + 40, page.height() + 40, QImage::Format_RGB888);
    if (framed.isNull())
        throw TSheetError(Res::FormatText("SheetPageNotSaved", {fileName, QStringLiteral("out of memory")}).toStdString());
    framed.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is encoded.
        QPainter painter(&framed);
        painter.drawImage(20, 20, page);
    }
    const QFileInfo info(fileName);
    // Only the part after the last dot is replaced: "trip.may.png" becomes "trip.may.jpg", but
    // "trip.may" becomes "trip.jpg". Callers should use the returned path.
    const QString target = info.dir().filePath(info.completeBaseName() + QStringLiteral(".jpg"));
    QString error;
    if (!EncodeJpegFile(framed, target, 90, &error))
        throw TSheetError(Res::FormatText("SheetPageNotSaved", {target, error}).toStdString());
    return target;
}
