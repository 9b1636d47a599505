// glimmora-cli sheet: contact-sheet pages from the command line, composed as the preview
// composes them.
#include "imaging/Codecs.h"
#include "cli/CliCommand.h"
#include "printing/ContactSheet.h"
#include "printing/SheetPdf.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Turns a list of photos into contact-sheet pages. Run reads the arguments into one TSheetOptions,
// checks them and the photo files, and only then composes anything. From there a PDF is written in
// one call that asks for its pages through a lambda, while JPEG and BMP pages are composed,
// encoded and reported one at a time. Both ways use ComposeSheetPage with the same options.
// Mistakes in the command line carry the code 2 in their TCliError; a missing photo or a failed
// page or write leaves it at the default.
const char* const Usage =
    "  sheet OUTPUT PHOTO... [--per-page N] [--orientation portrait|landscape|best] [--names]\n"
    "        [--frame] [--scale] [--full-page] [--paper a4|a3|a5|letter|legal]\n"
    "      contact-sheet pages of the photos (1600 x 1200, or 1200 x 1600 in portrait; N one\n"
    "      of 1 2 4 6 8 9 12 16 20 24, default 1; best fit, the default, turns each photo to\n"
    "      suit its cell on portrait pages), written as JPEG (.jpg, .jpeg) or BMP (.bmp) by\n"
    "      OUTPUT's extension, with several pages each name getting -1, -2, ... before the\n"
    "      extension; or all pages in one PDF (.pdf) on paper of the locale (LC_PAPER) or of\n"
    "      --paper, placed as the printer places them. Prints the names written";

// The papers --paper names.
bool PaperNamed(const QString& name, QPageSize& paper)
{
    static const struct {
        const char* Name;
        QPageSize::PageSizeId Id;
    } papers[] = {{"a4", QPageSize::A4}, {"a3", QPageSize::A3}, {"a5", QPageSize::A5}, {"letter", QPageSize::Letter},
        {"legal", QPageSize::Legal}};
    // Case does not matter, so A4 and a4 are the same. An empty name, which Run passes when
    // --paper comes last, matches nothing.
    for (const auto& p : papers)
        if (name.compare(QLatin1String(p.Name), Qt::CaseInsensitive) == 0) {
            paper = QPageSize(p.Id);
            return true;
        }
    // paper is left as it was, and the result tells the caller to refuse the name.
    return false;
}

// The name of page Page of Count.
QString PageFileName(const QString& output, int page, int count)
{
    if (count <= 1)
        return output;
    const QFileInfo info(output);
    const QString suffix = info.suffix();
    // The extra 1 drops the dot. For /x/out.jpg, 10 characters with the suffix jpg, the base is
    // the first 6, /x/out, and page 2 becomes /x/out-2.jpg. This counts on a suffix being there,
    // which Run has checked.
    const QString base = output.left(output.size() - suffix.size() - 1);
    return QStringLiteral("%1-%2.%3").arg(base).arg(page).arg(suffix);
}

int Run(TCliContext& c)
{
    TSheetOptions options;
    options.OrientationCode = 0;
    QStringList names;
    // A default QPageSize is not valid, and that stands for "no --paper given" in the checks
    // below.
    QPageSize paper;
    for (int i = 0; i < c.Args.size(); ++i) {
        const QString& arg = c.Args.at(i);
        if (arg == "--per-page") {
            if (i + 1 >= c.Args.size())
                throw TCliError {"--per-page needs a number", 2};
            // The increment also steps over the value, so the loop does not take it for a photo
            // name.
            options.ImagesPerPage = ParseInt(c.Args.at(++i), "--per-page");
            if (!OfferedImagesPerPage().contains(options.ImagesPerPage))
                throw TCliError {"--per-page must be one of 1 2 4 6 8 9 12 16 20 24", 2};
        } else if (arg == "--orientation") {
            // value() gives an empty string past the end of the list, so a missing value gets the
            // same message as a wrong one.
            const QString value = c.Args.value(++i);
            if (value == "portrait")
                options.OrientationCode = 2;
            else if (value == "landscape")
                options.OrientationCode = 1;
            else if (value == "best")
                options.OrientationCode = 0;
            else
                throw TCliError {"--orientation must be portrait, landscape or best", 2};
        } else if (arg == "--names") {
            options.DrawImageName = true;
        } else if (arg == "--frame") {
            options.DrawFrame = true;
        } else if (arg == "--scale") {
            options.Scale = true;
        } else if (arg == "--full-page") {
            options.Stretch = true;
        } else if (arg == "--paper") {
            if (!PaperNamed(c.Args.value(++i), paper))
                throw TCliError {"--paper must be a4, a3, a5, letter or legal", 2};
        } else if (arg.startsWith("--")) {
            // A photo whose own name starts with two dashes has to be given with a path, such as
            // ./--x.jpg.
            throw TCliError {"unknown option " + arg, 2};
        } else {
            names.append(arg);
        }
    }
    // The least that makes sense is OUTPUT and one photo. Options may stand before, between or
    // after them.
    if (names.size() < 2)
        throw TCliError {QStringLiteral("usage:\n") + Usage, 2};
    // Taking OUTPUT off the list leaves only photos in names, which the loop below relies on.
    const QString output = QFileInfo(names.takeFirst()).absoluteFilePath();
    // Lower case is for the comparisons only; PageFileName reads the suffix again and keeps its
    // case as typed.
    const QString suffix = QFileInfo(output).suffix().toLower();
    const bool jpeg = suffix == "jpg" || suffix == "jpeg";
    const bool pdf = suffix == "pdf";
    if (!jpeg && !pdf && suffix != "bmp")
        throw TCliError {"OUTPUT must end in .jpg, .jpeg, .bmp or .pdf", 2};
    // This has to wait until the whole line is read, since OUTPUT may come after --paper.
    if (paper.isValid() && !pdf)
        throw TCliError {"--paper is for a PDF (.pdf) only", 2};
    QStringList files;
    // All photos are looked up before the first page is composed, so a mistyped name stops the
    // command with nothing written.
    for (const QString& name : names) {
        const QFileInfo info(name);
        if (!info.isFile())
            throw TCliError {"no photo " + name};
        files.append(info.absoluteFilePath());
    }

    const int count = SheetPageCount(int(files.size()), options.ImagesPerPage);
    if (pdf) {
        const QPageLayout layout = SheetPdfLayout(paper.isValid() ? paper : LocalePaperSize(), options.Landscape());
        try {
            // The lambda borrows files and options, which both outlive the call.
            WriteSheetPdf(output, count, [&](int page) { return ComposeSheetPage(files, page, options, options.Landscape()); },
                layout);
        } catch (const TSheetError& e) {
            throw TCliError {QString::fromStdString(e.what())};
        }
        *c.Out << output << '\n';
        return 0;
    }
    // Pages count from 1. If page 3 fails, pages 1 and 2 stay on the disk with their names already
    // given to c.Out.
    for (int page = 1; page <= count; ++page) {
        QImage bitmap;
        try {
            bitmap = ComposeSheetPage(files, page, options, options.Landscape());
        } catch (const TSheetError& e) {
            throw TCliError {QString::fromStdString(e.what())};
        }
        const QString target = PageFileName(output, page, count);
        QString error;
        // Not JPEG means BMP here: PDF has returned above and other suffixes were refused.
        const bool written = jpeg ? EncodeJpegFile(bitmap, target, 90, &error) : WriteBmp24(bitmap, target, &error);
        if (!written)
            throw TCliError {QStringLiteral("cannot write %1: %2").arg(target, error)};
        *c.Out << target << '\n';
    }
    return 0;
}

const TCliCommand command("sheet", Usage, Run, TCliNeeds::Paint);

} // namespace
