/*
 * Runs the poppler command line tools on a PDF and turns their output into values a test can
 * compare: page count and sizes from text, pages from image files. A third function computes where
 * a sheet point lands on such a page image.
 */
#include "support/PdfPages.h"

#include "support/Tools.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

TPdfInfo PdfInfo(const QString& pdf)
{
    bool ok = false;
    QString error;
    // The page range makes pdfinfo print a size line for each page instead of one for the first.
    const QString text = QString::fromLocal8Bit(RunTool("pdfinfo", {"-f", "1", "-l", "999", pdf}, ok, &error));
    EXPECT_TRUE(ok) << error.toStdString() << " (Debian package poppler-utils)";
    TPdfInfo info;
    const QRegularExpression pages("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption);
    // Without a match the capture is empty and the count becomes 0.
    info.Pages = pages.match(text).captured(1).toInt();
    const QRegularExpression size("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts", QRegularExpression::MultilineOption);
    for (auto it = size.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        info.Sizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return info;
}

QList<QImage> Rasterise(const QString& pdf, int pages, const QString& name, int dpi)
{
    QTemporaryDir dir;
    bool ok = false;
    QString error;
    RunTool("pdftoppm", {"-r", QString::number(dpi), pdf, dir.filePath("page")}, ok, &error);
    EXPECT_TRUE(ok) << error.toStdString() << " (Debian package poppler-utils)";
    QList<QImage> images;
    // pdftoppm pads page numbers to equal width, so name order is page order.
    const QStringList files = QDir(dir.path()).entryList({"page-*.ppm"}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        images << QImage(dir.filePath(f)).convertToFormat(QImage::Format_RGB32);
        images.last().save(QDir(ArtifactsDir()).filePath(QString("%1-%2.png").arg(name).arg(images.size())));
    }
    EXPECT_EQ(images.size(), pages);
    return images;
}

QPoint OnPdfPage(QSizeF pagePoints, const QImage& paper, QSize sheet, QPoint at)
{
    // Example: a 612 x 792 page leaves 588 x 768 inside the border; a 600 x 600 sheet gets scale
    // 0.98 and 90 points of space above. Point (0, 0), taken at its centre, lies at 12.49, 102.49,
    // which on 340 x 440 paper is pixel (6, 56).
    const double border = 72.0 / 6;
    const double width = pagePoints.width() - 2 * border, height = pagePoints.height() - 2 * border;
    const double scale = std::min(width / sheet.width(), height / sheet.height());
    const double x = border + (width - sheet.width() * scale) / 2 + (at.x() + 0.5) * scale;
    const double y = border + (height - sheet.height() * scale) / 2 + (at.y() + 0.5) * scale;
    return QPoint(int(x * paper.width() / pagePoints.width()), int(y * paper.height() / pagePoints.height()));
}
