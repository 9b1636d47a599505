/*
 * Turns, mirrors, recolours, fills and stretches pictures held in memory as rows of three-byte
 * pixels. Most operations bring the image to 24 bits and then edit it through scan-line pointers,
 * while quarter turns and StretchBitmap write into a new bitmap from NewRgb888, which applies the
 * memory limit. That limit is the one value kept between calls. Stretching goes through
 * TStretchRows, which prepares its weights once and then makes single rows on request;
 * StretchBitmapInto asks for them from top to bottom.
 */
#include "imaging/BitmapHelpers.h"
#include "imaging/Codecs.h"

#include <QPainter>
#include <algorithm>
#include <atomic>
#include <new>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Bytes per pixel, not bits. Pointer steps and row sizes below depend on it.
constexpr int Bpp = 3;

// Atomic, so the limit can be changed while another thread makes a bitmap. 0 means no limit.
std::atomic<qint64> GMemoryLimit { 0 };

// A new 24-bit bitmap, null when the memory limit or the machine refuses it.
QImage NewRgb888(int width, int height)
{
    const qint64 limit = GMemoryLimit.load();
    // The product is taken in 64 bits: 40000 x 30000 x 3 is 3.6 billion, too much for an int. Only
    // pixel bytes count, not row padding, and a bitmap exactly at the limit is allowed.
    if (limit > 0 && qint64(width) * height * Bpp > limit)
        return QImage();
    return NewRgb888Image(width, height);
}

// Makes Bitmap 24-bit in place (a no-op when it already is).
void MakeRgb888(QImage& bitmap)
{
    if (bitmap.format() != QImage::Format_RGB888)
        bitmap = bitmap.convertToFormat(QImage::Format_RGB888);
}

// x is not checked; callers keep it between 0 and width - 1.
inline uchar* PixelAt(uchar* line, int x)
{
    return line + x * Bpp;
}
inline const uchar* PixelAt(const uchar* line, int x)
{
    return line + x * Bpp;
}

inline void CopyPixel(uchar* to, const uchar* from)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

inline void SwapPixels(uchar* a, uchar* b)
{
    std::swap(a[0], b[0]);
    std::swap(a[1], b[1]);
    std::swap(a[2], b[2]);
}

// The alpha byte is dropped, so a plain 0xRRGGBB value works as well as an opaque QRgb.
inline void StoreRgb(uchar* p, QRgb rgb)
{
    p[0] = uchar(qRed(rgb));
    p[1] = uchar(qGreen(rgb));
    p[2] = uchar(qBlue(rgb));
}

inline QRgb LoadRgb(const uchar* p)
{
    return qRgb(p[0], p[1], p[2]);
}

// The quarter turns read the source in square tiles so both images stay in cache.
constexpr int Tile = 64;

enum class TQuarterTurn { Clockwise, CounterClockwise };

// Fills the turned picture position by position, looking up the old pixel that belongs there. A 3
// x 2 picture turned clockwise becomes 2 x 3, and its pixel (0, 0) comes from old (0, 1), the
// bottom-left corner.
void RotateQuarter(QImage& bitmap, TQuarterTurn turn)
{
    if (bitmap.isNull())
        return;
    // Bitmap stays as it is until the turned copy is complete.
    const QImage old = bitmap.format() == QImage::Format_RGB888 ? bitmap : bitmap.convertToFormat(QImage::Format_RGB888);
    if (old.isNull())
        throw std::bad_alloc();
    const int w = old.width(), h = old.height();
    // Width and height change places here, so below y runs to the old width and x to the old
    // height.
    QImage turned = NewRgb888(h, w);
    if (turned.isNull())
        throw std::bad_alloc();
    for (int ty = 0; ty < w; ty += Tile) {
        // The last tile is cut at the edge: with w = 100 the tiles cover 0..63 and 64..99.
        const int yEnd = std::min(ty + Tile, w);
        for (int tx = 0; tx < h; tx += Tile) {
            const int xEnd = std::min(tx + Tile, h);
            for (int y = ty; y < yEnd; ++y) {
                uchar* to = turned.scanLine(y);
                for (int x = tx; x < xEnd; ++x) {
                    // clockwise: new (x, y) = old (y, H-1-x); counter-clockwise: old (W-1-y, x)
                    const uchar* from = turn == TQuarterTurn::Clockwise ? PixelAt(old.constScanLine(h - 1 - x), y)
                                                                        : PixelAt(old.constScanLine(x), w - 1 - y);
                    CopyPixel(PixelAt(to, x), from);
                }
            }
        }
    }
    bitmap = std::move(turned);
}

} // namespace

void SetBitmapMemoryLimit(qint64 bytes)
{
    // A negative limit is stored as 0, which means none.
    GMemoryLimit.store(std::max<qint64>(0, bytes));
}

qint64 BitmapMemoryLimit()
{
    return GMemoryLimit.load();
}

void RotateBitmap90(QImage& bitmap)
{
    RotateQuarter(bitmap, TQuarterTurn::Clockwise);
}

void RotateBitmap270(QImage& bitmap)
{
    RotateQuarter(bitmap, TQuarterTurn::CounterClockwise);
}

void RotateBitmap180(QImage& bitmap)
{
    if (bitmap.isNull())
        return;
    MakeRgb888(bitmap);
    const int w = bitmap.width(), h = bitmap.height();
    // Swapping pixel pairs from both ends needs no second bitmap.
    for (int y = 0; y < (h + 1) / 2; ++y) {
        // If the pixels are shared with another QImage, this first scanLine call makes the private
        // copy, so both pointers then lie in the same buffer.
        uchar* top = bitmap.scanLine(y);
        uchar* bottom = bitmap.scanLine(h - 1 - y);
        // With an odd height the middle row is its own partner. Going over its full width would
        // swap each pair twice and undo the turn, so a row of 5 swaps only 0 with 4 and 1 with 3.
        const int xEnd = (y == h - 1 - y) ? w / 2 : w;
        for (int x = 0; x < xEnd; ++x)
            SwapPixels(PixelAt(top, x), PixelAt(bottom, w - 1 - x));
    }
}

void MirrorBitmap(QImage& bitmap)
{
    if (bitmap.isNull())
        return;
    MakeRgb888(bitmap);
    const int w = bitmap.width();
    for (int y = 0; y < bitmap.height(); ++y) {
        uchar* line = bitmap.scanLine(y);
        // Stops at the middle for the same reason; the centre pixel of an odd width stays in
        // place.
        for (int x = 0; x < w / 2; ++x)
            SwapPixels(PixelAt(line, x), PixelAt(line, w - 1 - x));
    }
}

void FlipBitmap(QImage& bitmap)
{
    if (bitmap.isNull())
        return;
    MakeRgb888(bitmap);
    const int h = bitmap.height();
    // Pixel bytes only; the padding at the end of a row need not move.
    const size_t rowBytes = size_t(bitmap.width()) * Bpp;
    std::vector<uchar> row(rowBytes);
    // The middle row of an odd height is left out, so top and bottom are always different rows, as
    // memcpy needs.
    for (int y = 0; y < h / 2; ++y) {
        uchar* top = bitmap.scanLine(y);
        uchar* bottom = bitmap.scanLine(h - 1 - y);
        std::memcpy(row.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row.data(), rowBytes);
    }
}

namespace {

// A 24-bit work copy of Source. When Source is Target itself, Target lets go of its
// reference so the work image is changed in place instead of being copied.
QImage TakeWorkCopy(const QImage& source, QImage& target)
{
    QImage work = source.format() == QImage::Format_RGB888 ? source : source.convertToFormat(QImage::Format_RGB888);
    // When both are the same object, source is null from here on too. Callers must therefore take
    // size and pixels from the returned image, not from source.
    if (&source == &target)
        target = QImage();
    return work;
}

} // namespace

void ThresholdBlackWhite(const QImage& source, const TPixelPick& pick, QImage& target)
{
    if (source.isNull())
        return;
    QImage work = TakeWorkCopy(source, target);
    const int level = pick.Level;
    const int w = work.width();
    for (int y = 0; y < work.height(); ++y) {
        uchar* p = work.scanLine(y);
        for (int x = 0; x < w; ++x, p += Bpp) {
            // The comparison is strict: at level 128 a pixel of (128, 200, 200) turns black and
            // (129, 200, 200) white. Level 255 makes the whole picture black.
            const uchar v = (p[0] > level && p[1] > level && p[2] > level) ? 255 : 0;
            p[0] = p[1] = p[2] = v;
        }
    }
    target = std::move(work);
}

QRgb TransparentKeyColor(const QImage& bitmap)
{
    // 0 has zero alpha, so it differs from a real black key colour, which comes back opaque as
    // 0xFF000000.
    if (bitmap.isNull())
        return 0;
    const QRgb p = bitmap.pixel(0, bitmap.height() - 1);
    return qRgb(qRed(p), qGreen(p), qBlue(p));
}

void MakeColorTransparent(const QImage& source, const TPixelPick& pick, QImage& target)
{
    if (source.isNull())
        return;
    QImage work = TakeWorkCopy(source, target);
    const int w = work.width(), h = work.height();
    // With a pick outside the picture the target still receives the 24-bit copy.
    if (pick.X >= 0 && pick.Y >= 0 && pick.X < w && pick.Y < h) {
        const uchar* keyPixel = PixelAt(work.constScanLine(h - 1), 0);
        // The key and the picked colour are copied out before the loop, because it writes into the
        // same image and may replace the picked pixel while later pixels still have to be compared
        // with it.
        const uchar key[3] = { keyPixel[0], keyPixel[1], keyPixel[2] };
        const uchar* pickPixel = PixelAt(work.constScanLine(pick.Y), pick.X);
        const int pr = pickPixel[0], pg = pickPixel[1], pb = pickPixel[2];
        const int level = pick.Level;
        for (int y = 0; y < h; ++y) {
            uchar* p = work.scanLine(y);
            for (int x = 0; x < w; ++x, p += Bpp) {
                // Each channel is tested alone: with (100, 100, 100) picked and level 10, (110,
                // 90, 100) takes the key colour and (111, 100, 100) does not.
                if (std::abs(p[0] - pr) <= level && std::abs(p[1] - pg) <= level && std::abs(p[2] - pb) <= level)
                    CopyPixel(p, key);
            }
        }
    }
    target = std::move(work);
}

QSize LimitPixelCount(QSize picture)
{
    long long w = picture.width(), h = picture.height();
    // Changes both sides in place.
    Plain::LimitSaveSize(w, h);
    return QSize(int(w), int(h));
}

void DrawBitmapStretched(QPainter& canvas, const QRect& rect, const QImage& bitmap)
{
    if (bitmap.isNull())
        return;
    const QImage rgb
        = bitmap.format() == QImage::Format_RGB888 ? bitmap : bitmap.convertToFormat(QImage::Format_RGB888);
    // Saved and restored so that the caller's painter gets its own composition mode back.
    canvas.save();
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    canvas.drawImage(rect, rgb, rgb.rect());
    canvas.restore();
}

// Works on whole horizontal runs: a seed is widened to its run, the run is filled, and the rows
// above and below supply new seeds. The explicit stack replaces recursion, which a large area
// could drive too deep.
void FloodFillToBorder(QImage& bitmap, QPoint start, QRgb fillColor, QRgb borderColor)
{
    if (bitmap.isNull())
        return;
    // Comes before the start is checked, so a call that fills nothing can still leave the bitmap
    // converted to 24 bits.
    MakeRgb888(bitmap);
    const int w = bitmap.width(), h = bitmap.height();
    if (start.x() < 0 || start.y() < 0 || start.x() >= w || start.y() >= h)
        return;
    const uchar border[3] = { uchar(qRed(borderColor)), uchar(qGreen(borderColor)), uchar(qBlue(borderColor)) };
    auto isBorder = [&](const uchar* p) { return p[0] == border[0] && p[1] == border[1] && p[2] == border[2]; };
    if (isBorder(PixelAt(bitmap.constScanLine(start.y()), start.x())))
        return;

    // A pixel may already carry the fill colour, so filled pixels are marked separately.
    std::vector<quint64> done((size_t(w) * h + 63) / 64, 0);
    // One bit per pixel, numbered row by row. At width 100, pixel (5, 2) has index 205, which is
    // bit 13 of word 3.
    auto isDone = [&](int x, int y) {
        const size_t i = size_t(y) * w + x;
        return (done[i >> 6] >> (i & 63)) & 1u;
    };
    auto markDone = [&](int x, int y) {
        const size_t i = size_t(y) * w + x;
        done[i >> 6] |= quint64(1) << (i & 63);
    };
    // line must be the scan line of row y. Without the done test, filled pixels would look
    // fillable again and the loop would not end.
    auto fillable = [&](const uchar* line, int x, int y) { return !isBorder(PixelAt(line, x)) && !isDone(x, y); };

    struct TSeed {
        int X, Y;
    };
    std::vector<TSeed> seeds { { start.x(), start.y() } };
    while (!seeds.empty()) {
        const TSeed seed = seeds.back();
        seeds.pop_back();
        uchar* line = bitmap.scanLine(seed.Y);
        // A seed may have been filled through another run while it waited on the stack.
        if (!fillable(line, seed.X, seed.Y))
            continue;
        int left = seed.X, right = seed.X;
        while (left > 0 && fillable(line, left - 1, seed.Y))
            --left;
        while (right < w - 1 && fillable(line, right + 1, seed.Y))
            ++right;
        for (int x = left; x <= right; ++x) {
            StoreRgb(PixelAt(line, x), fillColor);
            markDone(x, seed.Y);
        }
        // One seed per run of fillable pixels in the rows above and below.
        for (const int ny : { seed.Y - 1, seed.Y + 1 }) {
            if (ny < 0 || ny >= h)
                continue;
            const uchar* next = bitmap.constScanLine(ny);
            bool inRun = false;
            // Only columns directly above or below the run are searched, since diagonal neighbours
            // do not connect. A new run may still reach past left and right once its seed is
            // widened.
            for (int x = left; x <= right; ++x) {
                const bool f = fillable(next, x, ny);
                // Fillable pixels at 2, 3, 4 and 7, 8 give two seeds, at 2 and at 7.
                if (f && !inRun)
                    seeds.push_back({ x, ny });
                inRun = f;
            }
        }
    }
}

struct TStretchRows::TState {
    // Held as a QImage of its own, so the caller's object need not outlive the rows.
    QImage Source;
    Plain::TAxisWeights Wx, Wy;
    std::vector<quint32> Column; // one target row, vertically combined
    std::vector<quint16> Narrow; // the same with 8 fraction bits
    std::vector<const uchar*> Rows; // the source rows of one target row
};

TStretchRows::TStretchRows(const QImage& source, QSize size) : FSize(size)
{
    // FState stays null here, Valid() is then false, and Row must not be called.
    if (source.isNull() || size.isEmpty())
        return;
    FState = std::make_unique<TState>();
    FState->Source = source.format() == QImage::Format_RGB888 ? source : source.convertToFormat(QImage::Format_RGB888);
    const int sw = FState->Source.width(), sh = FState->Source.height();
    // At equal sizes the weights and buffers stay empty, because Row only copies.
    if (sw != size.width() || sh != size.height()) {
        FState->Wx = Plain::AxisWeights(sw, size.width());
        FState->Wy = Plain::AxisWeights(sh, size.height());
        // Rows are combined vertically before they are stretched sideways, so both buffers are as
        // wide as the source, not the target.
        FState->Column.resize(size_t(sw) * Bpp);
        FState->Narrow.resize(size_t(sw) * Bpp);
    }
}

// Defined here because unique_ptr can delete TState only where the type is complete.
TStretchRows::~TStretchRows() = default;

// y must lie within the target height; it is not checked. The work buffers belong to the object,
// so two threads must not call Row on one object at the same time.
void TStretchRows::Row(int y, uchar* out)
{
    const QImage& src = FState->Source;
    const int tw = FSize.width();
    // Has to match the size test in the constructor, or the empty weights would be read.
    if (src.width() == tw && src.height() == FSize.height()) {
        std::memcpy(out, src.constScanLine(y), size_t(tw) * Bpp);
        return;
    }
    const Plain::TAxisWeights& wy = FState->Wy;
    std::vector<const uchar*>& rows = FState->Rows;
    rows.resize(size_t(wy.Count[y]));
    // Collects the source rows that make up this target row: First 4 and Count 3 give rows 4, 5
    // and 6.
    for (int k = 0; k < wy.Count[y]; ++k)
        rows[k] = src.constScanLine(wy.First[y] + k);
    Plain::StretchRow(FState->Wx, wy, y, rows.data(), src.width(), tw, FState->Column.data(), FState->Narrow.data(), out);
}

void StretchBitmapInto(const QImage& source, QImage& target)
{
    if (source.isNull() || target.isNull())
        return;
    MakeRgb888(target);
    // Keeps its own reference to the source pixels, so if target shares them, writing to target
    // detaches it and leaves the source rows intact.
    TStretchRows rows(source, target.size());
    for (int y = 0; y < target.height(); ++y)
        rows.Row(y, target.scanLine(y));
}

QImage StretchBitmap(const QImage& source, QSize size)
{
    if (size.isEmpty())
        return QImage();
    QImage target = NewRgb888(size.width(), size.height());
    if (target.isNull())
        return QImage();
    // A null source gives a white picture of the wanted size, not a null one.
    if (source.isNull())
        target.fill(Qt::white);
    else
        StretchBitmapInto(source, target);
    return target;
}
