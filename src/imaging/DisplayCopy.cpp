// The display copy: box reduction and area averages, made after the decode or along it.
#include "imaging/DisplayCopy.h"

#include "imaging/BitmapHelpers.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

QSize GScreenSize;
qreal GDisplayRatio = 0;

// The rows of a 24-bit photo (W x H, given as row pointers, which must stay valid) with its
// K x K blocks averaged (K >= 1), made when first asked for and kept for the next three
// requests: the reduced photo is never held whole. K rows are summed into 16-bit column sums,
// then K columns, divided through a table (sums stay below 65,536 for K <= 16).
class TBoxRows {
public:
    TBoxRows(const uchar* const* rows, int width, int height, int k)
        : FRows(rows), FK(k), FWidth(width / k), FHeight(height / k)
    {
        if (k < 2)
            return;
        const int area = k * k;
        FDivide.resize(size_t(255 * area + 1));
        for (size_t sum = 0; sum < FDivide.size(); ++sum)
            FDivide[sum] = uchar((sum + size_t(area) / 2) / size_t(area));
        FColumns.resize(size_t(FWidth) * size_t(k) * 3);
        FRing.resize(size_t(FWidth) * 3 * Slots);
    }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // The photo rows reduced row Y is made of.
    int SourceRowsFor(int y) const { return (y + 1) * FK; }

    const uchar* Row(int y)
    {
        if (FK < 2)
            return FRows[y];
        uchar* slot = FRing.data() + size_t(y % Slots) * size_t(FWidth) * 3;
        if (FMade[size_t(y % Slots)] == y)
            return slot;
        const size_t used = FColumns.size();
        quint16* c = FColumns.data();
        const uchar* first = FRows[size_t(y) * size_t(FK)];
        for (size_t v = 0; v < used; ++v)
            c[v] = first[v];
        for (int dy = 1; dy < FK; ++dy) {
            const uchar* row = FRows[size_t(y) * size_t(FK) + size_t(dy)];
            for (size_t v = 0; v < used; ++v)
                c[v] = quint16(c[v] + row[v]);
        }
        uchar* dst = slot;
        const quint16* in = c;
        for (int x = 0; x < FWidth; ++x, dst += 3) {
            unsigned r = 0, g = 0, b = 0;
            for (int dx = 0; dx < FK; ++dx, in += 3) {
                r += in[0];
                g += in[1];
                b += in[2];
            }
            dst[0] = FDivide[r];
            dst[1] = FDivide[g];
            dst[2] = FDivide[b];
        }
        FMade[size_t(y % Slots)] = y;
        return slot;
    }

    // Reduced rows [From, To) into Out's rows of the same number.
    void CopyRows(QImage& out, int from, int to)
    {
        for (int y = from; y < to; ++y)
            std::memcpy(out.scanLine(y), Row(y), size_t(FWidth) * 3);
    }

private:
    static constexpr int Slots = 4;
    const uchar* const* FRows;
    int FK, FWidth, FHeight;
    std::vector<uchar> FDivide;
    std::vector<quint16> FColumns;
    std::vector<uchar> FRing;
    std::array<int, Slots> FMade { -1, -1, -1, -1 };
};

std::vector<const uchar*> RowPointers(const QImage& image)
{
    std::vector<const uchar*> rows(size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        rows[size_t(y)] = image.constScanLine(y);
    return rows;
}

// Three area weights (8 fraction bits, summing to 256) per target index, for a reduction
// between 1 and 2, where a target pixel covers at most three source pixels.
struct TTaps {
    std::vector<int> First;
    std::vector<std::array<quint16, 3>> Weights;
};

TTaps AreaTaps(int source, int target)
{
    TTaps t;
    t.First.resize(size_t(target));
    t.Weights.resize(size_t(target));
    const double scale = double(source) / target;
    for (int i = 0; i < target; ++i) {
        const double from = i * scale, to = std::min<double>(source, (i + 1) * scale);
        int first = int(from);
        first = std::min(first, std::max(0, source - 3));
        std::array<double, 3> cover {};
        for (int k = 0; k < 3; ++k) {
            const int s = first + k;
            cover[size_t(k)] = std::max(0.0, std::min<double>(s + 1, to) - std::max<double>(s, from));
        }
        const double total = cover[0] + cover[1] + cover[2];
        // Rounded running sums, so the weights always add up to 256 (white stays white).
        double running = 0;
        int previous = 0;
        for (size_t k = 0; k < 3; ++k) {
            running += cover[k];
            const int upTo = k == 2 ? 256 : int(running / total * 256 + 0.5);
            t.Weights[size_t(i)][k] = quint16(upTo - previous);
            previous = upTo;
        }
        t.First[size_t(i)] = first;
    }
    return t;
}

// Rows [From, To) of a reduction between 1 and 2 on both axes (source at least 3 x 3): three
// rows blended into one, then three pixels, 8-bit weights (area averages).
void ShrinkRowsBelowTwo(TBoxRows& src, const TTaps& tx, const TTaps& ty, uchar* outBits, qsizetype outStride,
    int outWidth, int from, int to)
{
    const size_t values = size_t(src.Width()) * 3;
    std::vector<uchar> row(values);
    for (int y = from; y < to; ++y) {
        const int f = ty.First[size_t(y)];
        const auto& w = ty.Weights[size_t(y)];
        const uchar* r0 = src.Row(f);
        const uchar* r1 = src.Row(f + 1);
        const uchar* r2 = src.Row(f + 2);
        for (size_t v = 0; v < values; ++v)
            row[v] = uchar((w[0] * r0[v] + w[1] * r1[v] + w[2] * r2[v] + 128) >> 8);
        uchar* dst = outBits + qsizetype(y) * outStride;
        for (int x = 0; x < outWidth; ++x, dst += 3) {
            const uchar* p = row.data() + size_t(tx.First[size_t(x)]) * 3;
            const auto& h = tx.Weights[size_t(x)];
            for (int c = 0; c < 3; ++c)
                dst[c] = uchar((h[0] * p[c] + h[1] * p[3 + c] + h[2] * p[6 + c] + 128) >> 8);
        }
    }
}

// A photo from this many pixels on has its display copy made in two halves at once: the copy
// is made while the user waits for the photo, and reading the whole photo is most of it.
constexpr qint64 ParallelCopyPixels = 2'000'000;

// Photo rows the decoder hands on at once to the thread making the display copy along.
constexpr int PublishRows = 32;

// The K x K box reduction of Source, then area averages down to Size (the box reduction at
// least Size and less than twice it, both at least 3 x 3). Every output row depends only on
// the source, so the halves give the same picture as one pass.
QImage ShrinkBelowTwo(const QImage& source, int k, int boxedWidth, int boxedHeight, QSize size)
{
    QImage out = NewRgb888Image(size.width(), size.height());
    if (out.isNull())
        return out;
    const TTaps tx = AreaTaps(boxedWidth, size.width()), ty = AreaTaps(boxedHeight, size.height());
    const std::vector<const uchar*> rows = RowPointers(source);
    uchar* bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const int h = size.height();
    int split = h;
    std::thread worker;
    if (qint64(source.width()) * source.height() >= ParallelCopyPixels && h >= 64) {
        try {
            worker = std::thread([&, half = h / 2] {
                TBoxRows part(rows.data(), source.width(), source.height(), k);
                ShrinkRowsBelowTwo(part, tx, ty, bits, stride, size.width(), half, h);
            });
            split = h / 2;
        } catch (const std::system_error&) {
            // No thread to be had: one pass does it all.
        }
    }
    TBoxRows own(rows.data(), source.width(), source.height(), k);
    ShrinkRowsBelowTwo(own, tx, ty, bits, stride, size.width(), 0, split);
    if (worker.joinable())
        worker.join();
    return out;
}

// K of the K x K blocks averaged first, for a photo reduced to Size.
int BoxFactor(QSize photo, QSize size)
{
    return std::max(1, std::min({ photo.width() / size.width(), photo.height() / size.height(), 16 }));
}

// Whether the box-reduced photo (W x H) is brought to Size by area averages of less than two.
bool ShrinksBelowTwo(int w, int h, QSize size)
{
    return w >= size.width() && h >= size.height() && w < 2 * size.width() && h < 2 * size.height() && w >= 3
        && h >= 3;
}

// The display copy: the photo drawn stretched into (0, 0, w, h), 24-bit. Whole K x K blocks
// are averaged first (K the whole part of the reduction), then the remaining step of less
// than two is resampled by area averages: the same picture as a smooth scale, for a fraction
// of its work on the full-size photo.
QImage ScaleForDisplay(const QImage& full, QSize size)
{
    if (full.size() == size)
        return full.convertToFormat(QImage::Format_RGB888);
    if (size.isEmpty())
        return QImage();
    const QImage source = full.format() == QImage::Format_RGB888 ? full : full.convertToFormat(QImage::Format_RGB888);
    const int k = BoxFactor(source.size(), size);
    const int w = source.width() / k, h = source.height() / k;
    if (ShrinksBelowTwo(w, h, size))
        return ShrinkBelowTwo(source, k, w, h, size);
    if (k < 2)
        return StretchBitmap(source, size);
    QImage reduced(w, h, QImage::Format_RGB888);
    if (reduced.isNull())
        return QImage();
    const std::vector<const uchar*> rows = RowPointers(source);
    TBoxRows(rows.data(), source.width(), source.height(), k).CopyRows(reduced, 0, h);
    return StretchBitmap(reduced, size);
}

} // namespace

// ---------------------------------------------------------------- TDisplayCopy

void TDisplayCopy::SetScreenSize(QSize size)
{
    GScreenSize = size;
}

QSize TDisplayCopy::ScreenSize()
{
    if (GScreenSize.isValid() && !GScreenSize.isEmpty())
        return GScreenSize;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->size();
    return {1024, 768};
}

void TDisplayCopy::SetDisplayRatio(qreal ratio)
{
    GDisplayRatio = ratio;
}

qreal TDisplayCopy::DisplayRatio()
{
    if (GDisplayRatio > 0)
        return GDisplayRatio;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return std::max<qreal>(1.0, screen->devicePixelRatio());
    return 1.0;
}

QSize TDisplayCopy::SizeFor(QSize picture, QSize screen, qreal ratio)
{
    int w = 0, h = 0;
    ratio = std::clamp<qreal>(ratio, 1.0, 8.0);
    const QSize device = (QSizeF(screen) * ratio).toSize();
    Plain::DisplaySize(picture.width(), picture.height(), device.width(), device.height(), w, h,
                       static_cast<long long>(double(MaxPixels) * ratio * ratio));
    return {w, h};
}

qreal TDisplayCopy::CopyRatio(QSize picture, QSize screen, qreal ratio)
{
    const QSize logical = SizeFor(picture, screen, 1.0);
    const QSize device = SizeFor(picture, screen, ratio);
    if (logical.isEmpty() || device.isEmpty())
        return 1.0;
    return std::clamp(qreal(device.width()) / logical.width(), 1.0, std::max<qreal>(1.0, ratio));
}

QImage TDisplayCopy::Make(const QImage& photo, QSize size) { return ScaleForDisplay(photo, size); }

QImage TDisplayCopy::Make(const QImage& photo, QSize size, const QImage& made)
{
    if (!made.isNull() && made.size() == size && made.format() == QImage::Format_RGB888)
        return made;
    return ScaleForDisplay(photo, size);
}

// ---------------------------------------------------------------- TDisplayCopyMaker

struct TDisplayCopyMaker::TWork {
    QSize Size;
    int K = 0, PhotoHeight = 0, RowsSeen = 0;
    bool Failed = false;
    std::vector<const uchar*> RowAt;
    std::unique_ptr<TBoxRows> Box;
    QImage Boxed, Copy;
    bool Shrink = false; // the copy by area averages of less than two (else Boxed, stretched at the end)
    TTaps Tx, Ty;
    int BandsMade = 0, CopyRowsMade = 0;

    std::mutex Lock;
    std::condition_variable Wake;
    int Ready = 0, Published = 0;
    bool Ended = false;
    std::thread Worker;

    // Everything the first Ready photo rows allow.
    void Advance(int ready)
    {
        if (!Shrink) {
            int to = BandsMade;
            while (to < Boxed.height() && Box->SourceRowsFor(to) <= ready)
                ++to;
            Box->CopyRows(Boxed, BandsMade, to);
            BandsMade = to;
            return;
        }
        int to = CopyRowsMade;
        while (to < Size.height() && Box->SourceRowsFor(Ty.First[size_t(to)] + 2) <= ready)
            ++to;
        if (to > CopyRowsMade) {
            ShrinkRowsBelowTwo(*Box, Tx, Ty, Copy.bits(), Copy.bytesPerLine(), Size.width(), CopyRowsMade, to);
            CopyRowsMade = to;
        }
    }

    // The rows seen so far handed to the worker.
    void Publish(bool end)
    {
        {
            std::lock_guard<std::mutex> hold(Lock);
            Ready = RowsSeen;
            Ended = Ended || end;
        }
        Published = RowsSeen;
        Wake.notify_one();
    }

    void Run()
    {
        int done = 0;
        for (;;) {
            int ready = 0;
            bool ended = false;
            {
                std::unique_lock<std::mutex> hold(Lock);
                Wake.wait(hold, [&] { return Ready > done || Ended; });
                ready = Ready;
                ended = Ended;
            }
            if (ready > done) {
                Advance(ready);
                done = ready;
            }
            if (ended)
                return;
        }
    }

    void Stop()
    {
        if (!Worker.joinable())
            return;
        Publish(true);
        Worker.join();
    }
};

TDisplayCopyMaker::TDisplayCopyMaker(QSize screen, qreal ratio) : FScreen(screen), FRatio(ratio) {}

TDisplayCopyMaker::~TDisplayCopyMaker()
{
    if (FWork)
        FWork->Stop();
}

void TDisplayCopyMaker::Start(QSize size)
{
    if (FWork)
        FWork->Stop();
    FWork.reset();
    if (size.isEmpty())
        return;
    const QSize shown = TDisplayCopy::SizeFor(size, FScreen, FRatio);
    const int k = shown.isEmpty() ? 1 : BoxFactor(size, shown);
    // Only a box reduction is worth making along the way.
    if (k < 2)
        return;
    try {
        auto work = std::make_unique<TWork>();
        work->Size = shown;
        work->K = k;
        work->PhotoHeight = size.height();
        work->RowAt.assign(size_t(size.height()), nullptr);
        work->Box = std::make_unique<TBoxRows>(work->RowAt.data(), size.width(), size.height(), k);
        work->Shrink = ShrinksBelowTwo(work->Box->Width(), work->Box->Height(), shown);
        if (work->Shrink) {
            work->Copy = NewRgb888Image(shown.width(), shown.height());
            if (work->Copy.isNull())
                return;
            work->Tx = AreaTaps(work->Box->Width(), shown.width());
            work->Ty = AreaTaps(work->Box->Height(), shown.height());
        } else {
            work->Boxed = QImage(work->Box->Width(), work->Box->Height(), QImage::Format_RGB888);
            if (work->Boxed.isNull())
                return;
        }
        FWork = std::move(work);
    } catch (const std::bad_alloc&) {
        FWork.reset();
        return;
    }
    try {
        TWork* work = FWork.get();
        FWork->Worker = std::thread([work] { work->Run(); });
    } catch (const std::system_error&) {
        // No second thread: the rows are reduced as they come, on the decoder's thread.
    }
}

void TDisplayCopyMaker::Rows(const uchar* const* rows, int first, int count)
{
    if (!FWork || FWork->Failed)
        return;
    TWork& w = *FWork;
    if (first != w.RowsSeen || first + count > w.PhotoHeight) {
        w.Failed = true; // out of order: the copy is made afterwards
        return;
    }
    for (int i = 0; i < count; ++i)
        w.RowAt[size_t(first + i)] = rows[i];
    w.RowsSeen += count;
    if (!w.Worker.joinable())
        w.Advance(w.RowsSeen);
    else if (w.RowsSeen - w.Published >= PublishRows)
        w.Publish(false); // waking the worker for every row or two costs more than its work
}

void TDisplayCopyMaker::End()
{
    if (FWork)
        FWork->Stop();
}

QImage TDisplayCopyMaker::Finish()
{
    if (!FWork)
        return QImage();
    FWork->Stop();
    TWork& w = *FWork;
    QImage copy;
    if (!w.Failed && w.RowsSeen == w.PhotoHeight)
        copy = w.Shrink ? (w.CopyRowsMade == w.Size.height() ? w.Copy : QImage())
                        : (w.BandsMade == w.Boxed.height() ? StretchBitmap(w.Boxed, w.Size) : QImage());
    FWork.reset();
    return copy;
}

TDecodeResult DecodeForEditing(const QString& file, QSize screen, qreal ratio)
{
    TDisplayCopyMaker copy(screen, ratio);
    TDecodeOptions options;
    options.Sink = &copy;
    TDecodeResult decoded = DecodeImageFile(file, options);
    if (decoded.Ok())
        decoded.DisplayCopy = copy.Finish();
    return decoded;
}
