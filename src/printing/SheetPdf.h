#pragma once
// Contact-sheet pages as a PDF document: the page bitmaps the printer gets, one on each PDF
// page, placed as on paper. No widget header (QPdfWriter is QtGui), so the preview and the
// command line write the same files.
#include "printing/ContactSheet.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <atomic>
#include <functional>

// Raised when the user stops the writing; nothing of the file is left.
class TSheetCancelled : public TSheetError {
public:
    TSheetCancelled()
        : TSheetError("cancelled")
    {
    }
};

// The dots per inch a PDF's page is laid out at (the border of PageTarget is 200 of them).
inline constexpr int SheetPdfResolution = 1200;

// The paper a standard size of WidthMm x HeightMm millimetres (either way round) is: A4,
// Letter, ... (a size no standard has is taken as it is, in millimetres).
QPageSize PaperOfMillimetres(int widthMm, int heightMm);
// The paper of the user's locale: the size LC_PAPER gives (the C library's paper of the locale
// LC_ALL, LC_PAPER or LANG names), else Letter where the measurement system is the US one and
// A4 elsewhere.
QPageSize LocalePaperSize();
// The layout of a PDF of sheets: Paper turned to Landscape or portrait, no margins.
QPageLayout SheetPdfLayout(const QPageSize& paper, bool landscape);

// Writes Count page bitmaps into a PDF under FileName, one page of Layout each (Page(k) is
// asked for each k from 1 just before it is written; it may throw), each bitmap drawn at its
// PageTarget in the page at SheetPdfResolution, so it has the place it has on paper.
// Written(k) runs after page k. The file goes through the suite's atomic writer: FileName keeps
// what it held until the whole PDF is on the disk, and a failure (a write that fails, a page
// that cannot be composed, Cancelled set between pages) leaves nothing of the new file under
// any name. Throws TSheetError (TSheetCancelled when cancelled).
void WriteSheetPdf(const QString& fileName, int count, const std::function<QImage(int)>& page,
    const QPageLayout& layout, const std::atomic<bool>* cancelled = nullptr,
    const std::function<void(int)>& written = {});
