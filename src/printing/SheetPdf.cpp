/*
 * Writes page bitmaps out as a PDF, the bytes passing from Qt's PDF engine through TAtomicDevice
 * into a TAtomicFile. WriteSheetPdf asks its callback for one bitmap at a time, draws it and then
 * looks at the file for a failed write, so a full disk stops the run early. Failures it detects go
 * through NotSaved, which throws, and Commit is the last step, reached only when nothing threw.
 * The paper functions serve the step before: a QPageSize, from the locale or from millimetres,
 * goes into SheetPdfLayout, whose result WriteSheetPdf takes.
 */
#include "printing/SheetPdf.h"

#include "imaging/BitmapHelpers.h"
#include "common/ResourceText.h"
#include "common/StartupGlobals.h"
#include "platform/AtomicWrite.h"
#include "printing/ImagePrinter.h"

#include <QIODevice>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

#include <langinfo.h>
#include <locale.h>

#include <cstdint>

namespace {

// A device that hands every byte to the atomic writer; a failed write is kept there and makes
// its Commit refuse, whatever the PDF engine does with the answer.
class TAtomicDevice : public QIODevice {
public:
    explicit TAtomicDevice(TAtomicFile& file)
        : FFile(file)
    {
    }
    // A sequential device cannot seek, so the bytes arrive in the order in which the file takes
    // them.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (size <= 0)
            return 0;
        return FFile.Write(data, size_t(size)) ? size : -1;
    }

private:
    TAtomicFile& FFile;
};

[[noreturn]] void NotSaved(const QString& fileName, const QString& reason)
{
    throw TSheetError(Res::FormatText("SheetPdfNotSaved", {fileName, reason}).toStdString());
}

QString SystemReason(const TAtomicFile& file)
{
    return QString::fromLocal8Bit(file.ErrorText().c_str());
}

} // namespace

QPageSize PaperOfMillimetres(int widthMm, int heightMm)
{
    // The shorter side goes first, so 297 x 210 and 210 x 297 both look up A4 upright.
    const QSizeF size(std::min(widthMm, heightMm), std::max(widthMm, heightMm));
    // The C library gives whole millimetres (Letter is 216 x 279): the nearest standard size
    // within a millimetre and a half each way is the paper meant.
    const QPageSize exact(size, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    if (exact.id() != QPageSize::Custom)
        return QPageSize(exact.id());
    for (int id = 0; id < int(QPageSize::LastPageSize); ++id) {
        const QSizeF standard = QPageSize::size(QPageSize::PageSizeId(id), QPageSize::Millimeter);
        // Each side is tested by itself: a size 2 mm off in height alone does not match, however
        // exact its width.
        if (std::abs(standard.width() - size.width()) <= 1.5 && std::abs(standard.height() - size.height()) <= 1.5)
            return QPageSize(QPageSize::PageSizeId(id));
    }
    return exact;
}

QPageSize LocalePaperSize()
{
    // The locale of the environment, read on its own, so the program's locale is not touched.
    if (locale_t paper = newlocale(LC_PAPER_MASK, "", locale_t(0))) {
        // glibc returns these two items as an integer in the pointer itself, not as the address of
        // a string; reading through it would crash.
        const auto height = int(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, paper)));
        const auto width = int(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, paper)));
        freelocale(paper);
        // A side of zero or less, or over 2000 mm, is not believed, and the measurement system
        // decides below.
        if (width > 0 && height > 0 && width <= 2000 && height <= 2000)
            return PaperOfMillimetres(width, height);
    }
    return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                       : QPageSize::A4);
}

QPageLayout SheetPdfLayout(const QPageSize& paper, bool landscape)
{
    return QPageLayout(paper, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

void WriteSheetPdf(const QString& fileName, int count, const std::function<QImage(int)>& page,
    const QPageLayout& layout, const std::atomic<bool>* cancelled, const std::function<void(int)>& written)
{
    // Declared before the device, the writer and the painter, so it outlives all three when an
    // exception unwinds them.
    TAtomicFile file(AtomicWrite::NativePath(fileName));
    if (!file.Open())
        NotSaved(fileName, SystemReason(file));
    TAtomicDevice device(file);
    device.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&device);
        writer.setResolution(SheetPdfResolution);
        writer.setCreator(AppName);
        writer.setTitle(Res::Text("PrintJobName"));
        // The layout has to be set before the painter begins, since the first page is opened with
        // it.
        if (!writer.setPageLayout(layout))
            NotSaved(fileName, QStringLiteral("page size"));
        QPainter painter;
        if (!painter.begin(&writer))
            NotSaved(fileName, file.Failed() ? SystemReason(file) : QStringLiteral("PDF"));
        // Ended before the writer goes on every path, so it never writes after a failure.
        struct TEnd {
            QPainter& Painter;
            ~TEnd()
            {
                if (Painter.isActive())
                    Painter.end();
            }
        } end {painter};
        // With no margins this is the whole sheet: upright Letter, 8.5 x 11 inches, gives 10200 x
        // 13200 at 1200 dots per inch.
        const QRect area = writer.pageLayout().paintRectPixels(SheetPdfResolution);
        // A count of zero or less still writes one page, and page(1) is asked for it.
        for (int k = 1; k <= std::max(1, count); ++k) {
            if (cancelled && cancelled->load())
                throw TSheetCancelled();
            // Beginning the painter has opened page 1, so three pages take two calls of newPage.
            if (k > 1 && !writer.newPage())
                NotSaved(fileName, SystemReason(file));
            QImage bitmap;
            try {
                bitmap = page(k);
            } catch (const TSheetCancelled&) {
                // TSheetCancelled is a TSheetError too, so it must be caught first; the handler
                // below would turn it into a "not saved" message.
                throw;
            } catch (const TSheetError& e) {
                QString reason = QString::fromStdString(e.what());
                // The reason is set into another text, so its closing full stops are cut.
                while (reason.endsWith(u'.'))
                    reason.chop(1);
                NotSaved(fileName, reason);
            }
            const QRect target = PageTarget(area.size(), bitmap.size());
            // A null bitmap or an empty target leaves the page blank, but it still counts and is
            // reported as written.
            if (!bitmap.isNull() && target.isValid())
                DrawBitmapStretched(painter, target, bitmap);
            if (file.Failed())
                NotSaved(fileName, SystemReason(file));
            if (written)
                written(k);
        }
        // Ending writes the tail of the PDF, so it can fail although every page went well. The
        // guard above then finds the painter inactive.
        if (!painter.end())
            NotSaved(fileName, file.Failed() ? SystemReason(file) : QStringLiteral("PDF"));
    }
    device.close();
    if (!file.Commit())
        NotSaved(fileName, SystemReason(file));
}
