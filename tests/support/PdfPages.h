#pragma once
// Looking into a PDF as a person would: its pages and page sizes (pdfinfo) and its pages as
// pictures (pdftoppm), for the printed jobs and the saved PDFs alike.
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QSizeF>
#include <QString>

struct TPdfInfo {
    int Pages = 0;
    QList<QSizeF> Sizes; // points
};

// A missing tool or a PDF the tool cannot read is a test failure.
TPdfInfo PdfInfo(const QString& pdf);
// The PDF's pages as pictures at Dpi dots per inch, also left in the artifacts folder as
// <Name>-<page>.png for a person to look at; their number is expected to be Pages.
QList<QImage> Rasterise(const QString& pdf, int pages, const QString& name, int dpi = 40);
// Where a point of the sheet (page units) lies on a saved PDF page of PagePoints rasterised to
// Paper: the sheet as large as fits into the page less a sixth of an inch on each side (the
// printer's 200 of 1200 dots), its shape kept, centred.
QPoint OnPdfPage(QSizeF pagePoints, const QImage& paper, QSize sheet, QPoint at);
