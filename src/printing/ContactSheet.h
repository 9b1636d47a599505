#pragma once
// Contact sheets without a window: the grid of a page, the options, and the page composer that
// the preview, printing, the command line and the benchmark all draw their pages with. No
// widget header: pages are QImages drawn with a QPainter (fonts need a QGuiApplication).
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// The logical page: 1600 x 1200 units in landscape, 1200 x 1600 in portrait.
inline constexpr int SheetLongSide = 1600;
inline constexpr int SheetShortSide = 1200;
// Space between neighbouring cells.
inline constexpr int SheetCellGap = 30;
// Page sizes: a page turned to landscape or to portrait.
QSize SheetPageSize(bool landscape);

// The photo counts per page the options dialog offers, in its order.
const QList<int>& OfferedImagesPerPage();
// (long side count, short side count) of the grid for a photo count; (0, 0) when the grid
// knows no such count (the counts offered and 30 and 36).
QSize GridCounts(int imagesPerPage);

// One cell, in page units; Right and Bottom lie just outside it.
struct TImageRectangle {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    QRect Rect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
};

// The grid of one page size: cells row by row, left to right.
class TDocumentRectangle {
public:
    TDocumentRectangle(int pageWidth, int pageHeight, int imagesPerPage);
    void ComputeCells();
    // Cell k (computes the cells on first use); an empty rectangle for a k out of range.
    TImageRectangle GetCell(int k);
    int CellCount();
    int PageWidth() const { return FPageWidth; }
    int PageHeight() const { return FPageHeight; }
    int ImagesPerPage() const { return FImagesPerPage; }
    int Margin() const { return 0; }
    bool Computed() const { return FComputed; }

private:
    std::vector<TImageRectangle> FCells;
    int FPageWidth;
    int FPageHeight;
    int FImagesPerPage;
    bool FComputed = false;
};

// The options of a contact sheet, as the options dialog and the settings file hold them.
struct TSheetOptions {
    int OrientationCode = 0; // 0 best fit for each photo, 1 landscape, 2 portrait
    int ImagesPerPage = 1;
    bool Stretch = false;    // "Full page"
    bool Scale = false;
    bool DrawImageName = false;
    bool DrawFrame = false;
    bool operator==(const TSheetOptions&) const = default;
    // The page orientation the code sets: landscape for 1, portrait otherwise.
    bool Landscape() const { return OrientationCode == 1; }
    // Best fit: each photo is turned to suit its cell.
    bool AutoOrientation() const { return OrientationCode == 0; }
};

// The file list text: items separated by commas, an item in double quotes may hold commas.
QStringList SheetFileList(const QString& listText);
// Number of pages for Count photos: Count div per page, one more for a remainder.
int SheetPageCount(int count, int imagesPerPage);

// Raised when a page cannot be composed (a photo that cannot be read); What is the message.
class TSheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where one photo lands in its cell, worked out from the photo's own size alone.
struct TCellPlacement {
    QRect Cell;          // the cell
    bool Turned = false; // a quarter turn clockwise
    QSize PhotoSize;     // the photo as drawn before fitting (turned and limited when Turned)
    QRect Target;        // where the photo is drawn stretched
    QString Name;        // the name written under it (empty when names are off)
    int NamePoints = 10; // its size in points
    QPoint NameAt;       // top-left of the name
    QRect Frame;         // the frame's outline (empty when frames are off); Right/Bottom inclusive
};
// The placement of a photo of Size in Cell under Options. Page is the page bitmap the name is
// measured on (its resolution decides the font's pixel size).
TCellPlacement PlaceInCell(const QRect& cell, QSize size, const QString& fileName, const TSheetOptions& options,
    const QImage& page);

// The file's picture decoded for drawing at Need (in the picture's own orientation): a JPEG is
// decoded at the smallest libjpeg scale that is still at least Need, so a 12-megapixel photo
// is never decoded whole for a small cell. Throws TSheetError when the file cannot be read.
QImage DecodeForCell(const QString& fileName, QSize need);

// Composes page Page (from 1) of the photos on a white 24-bit bitmap of the page size. The
// photos of the page are decoded in parallel; Step runs after each cell is drawn. A single
// photo fills every cell of the page. Throws TSheetError.
QImage ComposeSheetPage(const QStringList& files, int page, const TSheetOptions& options, bool landscape,
    const std::function<void()>& step = {});

// A page saved as a photo: a white border of 20 units around the page, written as JPEG at
// quality 90 under FileName with its extension replaced by ".jpg" (written beside and renamed
// over, so an existing file survives a failure). Answers the written path; throws TSheetError.
QString SaveSheetPageAsPhoto(const QImage& page, const QString& fileName);
