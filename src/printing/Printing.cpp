/*
 * Runs the options dialog and, once it is confirmed, the preview with the options chosen there.
 * Photos picked from a list go straight on as list text, while a single photo is first encoded as
 * a JPEG in a temporary folder, so that it too reaches the preview as a file name. Both dialogs
 * are modal, so one call covers the whole run.
 */
#include "printing/Printing.h"

#include "albums/AlbumIndex.h"
#include "imaging/Codecs.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/SystemSettings.h"
#include "widgets/Printers.h"
#include "platform/BusyCursor.h"
#include "platform/SystemLocations.h"
#include "printing/ReportOptions.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

void RunPreview(QWidget* parent, const TReportOptions& options, const QString& listText,
    const TSavePageDialog& savePage, QPrinter* printer)
{
    // A new report is not visible yet, so OpenPreview returns only when the window is closed. It
    // reads Options and SavePageDialog, which therefore have to be set before.
    TReport report(parent, printer);
    report.setWindowTitle(Res::Text("Preview"));
    report.Options = options.Options();
    report.SavePageDialog = savePage;
    report.OpenPreview(listText);
}

} // namespace

void PrintPhotoList(QWidget* parent, const QString& selectionText, const TSavePageDialog& savePage, QPrinter* printer)
{
    TReportOptions options(parent, printer);
    if (!options.Execute())
        return;
    RunPreview(parent, options, selectionText, savePage, printer);
}

void PrintPhoto(QWidget* parent, const QImage& photo, const QString& photoFileName, const TSavePageDialog& savePage,
    QPrinter* printer)
{
    PrintPhoto(parent, [&photo] { return photo; }, photoFileName, savePage, printer);
}

void PrintPhoto(QWidget* parent, const std::function<QImage()>& render, const QString& photoFileName,
    const TSavePageDialog& savePage, QPrinter* printer)
{
    TReportOptions options(parent, printer);
    if (!options.Execute())
        return;
    // The photo goes to a folder of its own for the run, never beside the photos of the user,
    // so no file of theirs is replaced or removed.
    QString error;
    const QString temp = SystemLocations::TempDir(&error);
    // Its destructor removes the folder with the file, on the early returns too; it has to outlive
    // RunPreview, which works from that file.
    std::unique_ptr<QTemporaryDir> folder;
    if (!temp.isEmpty())
        folder = std::make_unique<QTemporaryDir>(temp + QStringLiteral("/print-XXXXXX"));
    if (!folder || !folder->isValid()) {
        MessageDialog().Execute(Res::FormatText("PrintPhotoNotPrepared",
            folder ? folder->errorString() : error), mkError, dbOK, 3);
        return;
    }
    // Only the last suffix goes: "lake.old.png" is written as "lake.old.jpg".
    QString base = QFileInfo(photoFileName).completeBaseName();
    if (base.isEmpty())
        base = Res::Text("Noname");
    const QString file = folder->filePath(base + QStringLiteral(".jpg"));
    QImage photo;
    {
        TBusyCursor busy;
        photo = render ? render() : QImage();
    }
    if (photo.isNull() || !EncodeJpegFile(photo, file, 100, &error)) {
        MessageDialog().Execute(Res::FormatText("PrintPhotoNotPrepared", error), mkError, dbOK, 3);
        return;
    }
    RunPreview(parent, options, JoinSelectionText({file}), savePage, printer);
}
