/*
 * Shows contact sheet pages, prints them and saves them as a PDF. TImagePrinter keeps composed
 * pages by number in FPages: GoToPage fills it through RenderPage, and printing and the PDF reuse
 * what is there. A stored page keeps the options it was composed with until SetFiles or Prepare
 * empties the map, so Prepare has to follow a change of options or orientation. Printing runs on
 * the calling thread through PrintPageBitmaps, while the PDF is written by a worker that gets
 * copies of everything it needs. Failures reach the caller as TSheetError, and a cancelled PDF as
 * TSheetCancelled.
 */
#include "printing/ImagePrinter.h"

#include "imaging/BitmapHelpers.h"
#include "widgets/ProgressDialog.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "platform/BusyCursor.h"
#include "widgets/Printers.h"
#include "printing/SheetPdf.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPainter>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

#include <algorithm>

namespace {

QPrinter* ThePrinter = nullptr;

// Runs when the application object is destroyed, so the printer does not outlive it. The pointer
// is cleared so that a later CurrentPrinter call would create a new printer.
void DeletePrinter()
{
    delete ThePrinter;
    ThePrinter = nullptr;
}

QString PrinterLabel(const QPrinter& printer)
{
    return printer.printerName().isEmpty() ? QStringLiteral("?") : printer.printerName();
}

} // namespace

QPrinter& CurrentPrinter()
{
    if (!ThePrinter) {
        ThePrinter = new QPrinter(QPrinter::HighResolution);
        qAddPostRoutine(DeletePrinter);
    }
    // A printer that has gone (or none when the program started) gives way to the default
    // printer of now, so the pages never go to a file or a queue that no longer exists.
    const QString name = ThePrinter->printerName();
    if (name.isEmpty() || !QPrinterInfo::availablePrinterNames().contains(name)) {
        const QString now = QPrinterInfo::defaultPrinterName();
        // With no default printer the old name stays, and PrinterReady then turns the printer
        // down.
        if (!now.isEmpty())
            ThePrinter->setPrinterName(now);
    }
    return *ThePrinter;
}

// Keeps 200 device pixels free on each side. A printable 4800 x 6600 leaves 4400 x 6200; a 1200 x
// 1600 page fits it as 4400 x 5866, placed at (200, 367). A printable side of 400 or less gives an
// invalid rectangle, which the caller must check before drawing.
QRect PageTarget(QSize printable, QSize page)
{
    const QRect area(200, 200, printable.width() - 400, printable.height() - 400);
    if (!area.isValid() || page.isEmpty())
        return area;
    // The page keeps its shape: as large as the area allows, centred in it.
    const QSize fitted = page.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.left() + (area.width() - fitted.width()) / 2, area.top() + (area.height() - fitted.height()) / 2,
                 fitted.width(), fitted.height());
}

bool PrinterLandscape(const QPrinter& printer)
{
    return printer.pageLayout().orientation() == QPageLayout::Landscape;
}

bool PrinterReady(const QPrinter& printer)
{
    const QString name = printer.printerName();
    return printer.outputFormat() == QPrinter::NativeFormat && !name.isEmpty()
        && QPrinterInfo::availablePrinterNames().contains(name);
}

QString NoPrinterText()
{
    return Res::Text(Printers::Names().isEmpty() ? "SheetNoPrinterInstalled" : "SheetNoPrinterChosen");
}

// Asks for the bitmaps one at a time, numbered from 1, so the callback may compose each page just
// before it is drawn. An exception from the callback aborts the whole job and is passed on.
void PrintPageBitmaps(QPrinter& printer, int count, const std::function<QImage(int)>& page)
{
    if (count <= 0)
        return;
    // Never a file or a queue that is not there: the pages would go nowhere a user sees.
    if (!PrinterReady(printer))
        throw TSheetError(NoPrinterText().toStdString());
    printer.setDocName(Res::Text("PrintJobName"));
    QPainter painter;
    if (!painter.begin(&printer))
        throw TSheetError(Res::FormatText("PrintFailed", PrinterLabel(printer)).toStdString());
    try {
        for (int k = 1; k <= count; ++k) {
            // begin() has already opened the first sheet, so only later pages ask for a new one.
            if (k > 1 && !printer.newPage())
                throw TSheetError(Res::FormatText("PrintFailed", PrinterLabel(printer)).toStdString());
            const QImage bitmap = page(k);
            const QRect device = printer.pageLayout().paintRectPixels(printer.resolution());
            // Only the size of the printable area matters, as the painter's origin is already at
            // its corner.
            const QRect target = PageTarget(device.size(), bitmap.size());
            if (!bitmap.isNull() && target.isValid())
                DrawBitmapStretched(painter, target, bitmap);
        }
    } catch (...) {
        // Nothing of a failed run reaches the paper.
        printer.abort();
        // The abort has to come before end(), which would otherwise close the job normally and let
        // it print.
        painter.end();
        throw;
    }
    // Errors may surface only when the job is closed, so a run that drew every page can still fail
    // here.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw TSheetError(Res::FormatText("PrintFailed", PrinterLabel(printer)).toStdString());
}

// A QPrinter cannot be copied: the caller's own printer is used, must outlive this object, and has
// its orientation changed by SetOrientationCode.
TImagePrinter::TImagePrinter(QPrinter& printer)
    : FPrinter(printer)
{
}

void TImagePrinter::SetFiles(const QString& listText)
{
    FListText = listText;
    FFiles = SheetFileList(listText);
    FPages.clear();
}

void TImagePrinter::SetOrientationCode(int code)
{
    // The page layout must not change under a running job, so a request made while printing is
    // dropped.
    if (FPrinting)
        return;
    FAutoOrientation = false;
    FOrientationCode = code;
    if (code == 1) {
        FPrinter.setPageOrientation(QPageLayout::Landscape);
    } else if (code == 2) {
        FPrinter.setPageOrientation(QPageLayout::Portrait);
    } else if (code == 0) {
        // Best fit keeps the page portrait and turns the photos instead. Any code other than 0, 1
        // and 2 is stored but leaves the printer as it was.
        FPrinter.setPageOrientation(QPageLayout::Portrait);
        FAutoOrientation = true;
    }
}

TSheetOptions TImagePrinter::Options() const
{
    TSheetOptions o;
    o.OrientationCode = FAutoOrientation ? 0 : FOrientationCode;
    o.ImagesPerPage = ImagesPerPage;
    o.Stretch = Stretch;
    o.Scale = Scale;
    o.DrawImageName = DrawImageName;
    o.DrawFrame = DrawFrame;
    return o;
}

void TImagePrinter::Prepare()
{
    FPrepared = true;
    FPages.clear();
    // The size has to be settled before GoToPage, because RenderPage derives the page's
    // orientation from it.
    FPageSize = SheetPageSize(PrinterLandscape(FPrinter));
    GoToPage(1);
}

// An empty list gives 0; saving and printing raise that to 1 and so produce one white page.
int TImagePrinter::PageCount() const
{
    return SheetPageCount(int(FFiles.size()), std::max(1, ImagesPerPage));
}

// The pointer is good only until FPages is next cleared.
const TDocument* TImagePrinter::FindPage(int page) const
{
    const auto it = FPages.find(page);
    return it == FPages.end() ? nullptr : &it->second;
}

void TImagePrinter::RenderPage(int page)
{
    if (FindPage(page))
        return;
    if (FPageSize.isEmpty())
        FPageSize = SheetPageSize(PrinterLandscape(FPrinter));
    std::unique_ptr<TProgressDialog> progress;
    if (ProgressParent) {
        progress = std::make_unique<TProgressDialog>(ProgressParent);
        progress->SetMax(std::min<int>(std::max(1, ImagesPerPage), int(FFiles.size())));
        progress->SetText(Res::Text("CreatingPreview"));
        progress->ShowCancel(false);
        progress->Start();
    }
    TSheetOptions options = Options();
    // The page takes the printer's orientation; best fit turns photos, never the page.
    const bool landscape = FPageSize.width() > FPageSize.height();
    TDocument document;
    document.PageNumber = page;
    document.Page = ComposeSheetPage(FFiles, page, options, landscape, [&progress] {
        if (progress)
            progress->Step();
    });
    // Stored only after composing has succeeded, so a page that failed is tried again at the next
    // request.
    FPages[page] = std::move(document);
}

void TImagePrinter::GoToPage(int page)
{
    {
        TBusyCursor busy;
        // Set before rendering, so after a failure the current page is already the new one;
        // PrintAllPages relies on this to see that it must go back.
        FCurrentPage = page;
        RenderPage(page);
        if (ShowPage)
            ShowPage();
    }
    // Called outside the block above, so the busy cursor is gone before the listener runs.
    if (OnPageChanged)
        OnPageChanged(this, page);
}

// Before the first Prepare there is no page size, and the printer's orientation decides. The paper
// is the printer's only while that printer is usable, otherwise the locale's.
QPageLayout TImagePrinter::PdfLayout() const
{
    const bool landscape = FPageSize.isEmpty() ? PrinterLandscape(FPrinter) : FPageSize.width() > FPageSize.height();
    return SheetPdfLayout(PrinterReady(FPrinter) ? FPrinter.pageLayout().pageSize() : LocalePaperSize(), landscape);
}

int TImagePrinter::SaveAllPagesAsPdf(const QString& fileName)
{
    if (FPageSize.isEmpty())
        FPageSize = SheetPageSize(PrinterLandscape(FPrinter));
    const int count = std::max(1, PageCount());
    // What the worker needs, as copies: the pages rendered already (shared bitmaps it only
    // reads) and how the others are composed, as RenderPage composes them.
    std::map<int, QImage> rendered;
    for (const auto& [number, document] : FPages)
        rendered[number] = document.Page;
    const QStringList files = FFiles;
    const TSheetOptions options = Options();
    const bool landscape = FPageSize.width() > FPageSize.height();
    const QPageLayout layout = PdfLayout();
    // The only state both threads change: this thread raises the cancel flag and the worker
    // reports the last page written.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    auto written = std::make_shared<std::atomic<int>>(0);

    std::unique_ptr<TProgressDialog> progress;
    if (ProgressParent) {
        progress = std::make_unique<TProgressDialog>(ProgressParent);
        // Only Cancel takes input meanwhile: the preview stays as it is until the file is there.
        progress->setWindowModality(Qt::ApplicationModal);
        progress->SetMax(count);
        progress->SetText(Res::Text("SavingSheetPdf"));
        progress->ShowCancel(true);
        progress->Start();
    }
    struct TOutcome {
        bool Cancelled = false;
        QString Error;
    };
    QFutureWatcher<TOutcome> watcher;
    QEventLoop loop;
    // Connected before the future is set, so the end of a quick job cannot be missed.
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QTimer follow;
    follow.setInterval(50);
    QObject::connect(&follow, &QTimer::timeout, &loop, [&] {
        if (!progress)
            return;
        // Several pages may be written between two ticks, so the dialog catches up: at position 2
        // with 5 written it steps three times, never past its maximum.
        while (progress->Position() < written->load() && progress->Position() < progress->Max())
            progress->Step();
        if (progress->Cancelled())
            cancelled->store(true);
    });
    // The lambda captures by value and does not touch this object, so the worker never reads
    // FPages or the options while they could change. The failures it expects become a TOutcome and
    // are thrown again on the calling thread.
    watcher.setFuture(QtConcurrent::run([=]() -> TOutcome {
        try {
            WriteSheetPdf(fileName, count, [&](int k) {
                const auto it = rendered.find(k);
                return it != rendered.end() ? it->second : ComposeSheetPage(files, k, options, landscape);
            }, layout, cancelled.get(), [&](int k) { written->store(k); });
            return {};
        } catch (const TSheetCancelled&) {
            return {true, {}};
        } catch (const TSheetError& e) {
            return {false, QString::fromStdString(e.what())};
        } catch (const std::bad_alloc&) {
            return {false, Res::FormatText("SheetPdfNotSaved", {fileName, QStringLiteral("out of memory")})};
        }
    }));
    if (!watcher.isFinished()) {
        follow.start();
        // Keeps the window painted while the caller waits. Without the modal dialog nothing would
        // keep the user from changing things meanwhile, so input is held back.
        loop.exec(progress ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    // The dialog goes before anything is thrown, so it is not in the way of a message the caller
    // shows.
    progress.reset();
    const TOutcome outcome = watcher.result();
    if (outcome.Cancelled)
        throw TSheetCancelled();
    if (!outcome.Error.isEmpty())
        throw TSheetError(outcome.Error.toStdString());
    return count;
}

void TImagePrinter::PrintCurrentPage()
{
    TBusyCursor busy;
    const TDocument* document = FindPage(FCurrentPage);
    // A page not composed yet gives a null image, for which PrintPageBitmaps draws nothing.
    const QImage copy = document ? document->Page.copy() : QImage();
    FPrinting = true;
    try {
        PrintPageBitmaps(FPrinter, 1, [&copy](int) { return copy; });
    } catch (...) {
        FPrinting = false;
        throw;
    }
    FPrinting = false;
}

void TImagePrinter::PrintAllPages()
{
    const int remembered = std::max(1, FCurrentPage);
    TBusyCursor busy;
    const int count = std::max(1, PageCount());
    FPrinting = true;
    try {
        PrintPageBitmaps(FPrinter, count, [this](int k) {
            // Each page passes through the preview as it prints, and is composed here if it is not
            // in FPages yet.
            GoToPage(k);
            const TDocument* document = FindPage(k);
            return document ? document->Page : QImage();
        });
    } catch (...) {
        FPrinting = false;
        if (FCurrentPage != remembered)
            GoToPage(remembered);
        throw;
    }
    // Cleared before going back, so a listener called by GoToPage can already change the
    // orientation.
    FPrinting = false;
    GoToPage(remembered);
}
