#pragma once
// The pages of one contact-sheet run: composed once each as the preview asks for them, kept
// until the run ends, and printed from those same bitmaps.
#include "printing/ContactSheet.h"

#include <QImage>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class QPrinter;
class QWidget;

// The program's current printer (the default printer when first asked for), kept while the
// program runs, so the orientation and the printer chosen stay for the next run.
QPrinter& CurrentPrinter();
// True when Printer is set to landscape.
bool PrinterLandscape(const QPrinter& printer);
// True when Printer is a printer of the printing system that is there now (not a file, not a
// queue that has gone, not the empty printer of a machine without any).
bool PrinterReady(const QPrinter& printer);
// What is said when the pages cannot be printed for want of a printer (none installed, or
// none chosen).
QString NoPrinterText();

// Where a page bitmap of size Page goes on paper whose printable area is Printable (device
// units, relative to that area): fitted into (200, 200, width - 200, height - 200) keeping the
// page's shape, centred.
QRect PageTarget(QSize printable, QSize page);

// Draws Count page bitmaps onto Printer, one sheet of paper each, each at its PageTarget in the
// printable area. Page (k) is asked for each page from 1 just before it is drawn. Throws
// TSheetError when the job cannot be started or fails.
void PrintPageBitmaps(QPrinter& printer, int count, const std::function<QImage(int)>& page);

// One rendered page.
struct TDocument {
    int PageNumber = 0;
    QImage Page;
};

class TImagePrinter {
public:
    // Printer: whose orientation the pages take and which the pages print on.
    explicit TImagePrinter(QPrinter& printer);

    bool DrawImageName = false;
    int ImagesPerPage = 1;
    bool Stretch = false;
    bool DrawFrame = false;
    bool Scale = false;
    // After GoToPage has shown a page: (sender, page number).
    std::function<void(TImagePrinter*, int)> OnPageChanged;
    // The preview shows the current page (GoToPage, after rendering).
    std::function<void()> ShowPage;
    // Parent of the progress window while a page is composed; none shows no progress.
    QWidget* ProgressParent = nullptr;

    void SetFiles(const QString& listText);
    // Ignored while printing. 1 sets the printer to landscape, 2 and 0 to portrait; 0 also
    // turns each photo to suit its cell.
    void SetOrientationCode(int code);
    int OrientationCode() const { return FOrientationCode; }
    bool AutoOrientation() const { return FAutoOrientation; }
    // The page rectangle and grid for the printer's orientation now, then page 1.
    void Prepare();
    int PageCount() const;
    void GoToPage(int page);
    // Composes page P unless it is rendered already. Throws TSheetError.
    void RenderPage(int page);
    // The rendered bitmap of page P, or null.
    const TDocument* FindPage(int page) const;
    int CurrentPage() const { return FCurrentPage; }
    QSize PageSize() const { return FPageSize; }
    const QStringList& Files() const { return FFiles; }
    QString FileListText() const { return FListText; }
    TSheetOptions Options() const;

    // Every page from 1 as a PDF under FileName (WriteSheetPdf): the pages rendered already and
    // the others composed the same way on a worker, while a progress window with Cancel (when
    // ProgressParent is set) keeps the window alive. The paper is the printer's when it is
    // ready, else the locale's. Answers the number of pages written; throws TSheetError
    // (TSheetCancelled when cancelled).
    int SaveAllPagesAsPdf(const QString& fileName);
    // The page layout of such a PDF.
    QPageLayout PdfLayout() const;

    // The current page on one sheet of paper. Throws TSheetError, also when there is no
    // printer to print on (NoPrinterText).
    void PrintCurrentPage();
    // Every page from 1, in one job; the preview follows along and comes back to the page it
    // showed. Throws TSheetError.
    void PrintAllPages();
    bool Printing() const { return FPrinting; }

private:
    QPrinter& FPrinter;
    QString FListText;
    QStringList FFiles;
    int FOrientationCode = 0;
    bool FAutoOrientation = false;
    bool FPrepared = false;
    bool FPrinting = false;
    QSize FPageSize;
    int FCurrentPage = 0;
    std::map<int, TDocument> FPages;
};
