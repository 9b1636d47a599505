#include "albums/AlbumImport.h"

#include "albums/AlbumIndex.h"
#include "albums/StoredNames.h"
#include "canvas/Codecs.h"
#include "common/SysOrvan.h"
#include "platform/AtomicWrite.h"
#include "platform/SystemLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>

namespace {

QString BaseName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? fileName : fileName.left(dot);
}

QString Extension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QString() : fileName.mid(dot);
}

// The album holds Name under any letter case.
bool ExistsIgnoringCase(const QString& folder, const QString& name)
{
    return QFileInfo::exists(SystemLocations::ResolveCase(folder, name));
}

// Source onto Target through a file beside it, so a failed copy leaves an existing photo as it
// was; the copy ends up writable ("normal" attributes).
bool CopyOver(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    TAtomicFile out(AtomicWrite::NativePath(target), {.AddMode = S_IRUSR | S_IWUSR});
    if (!out.Open())
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!out.Write(buffer, size_t(got)))
            return false;
    }
    return out.Commit();
}

// After a bitmap became Base.jpg, an older spelling of that photo (Base.JPG) would stay beside
// it on a file system that tells case apart; the new picture replaces it.
void RemoveOtherSpellings(const QString& folder, const QString& jpegName)
{
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (entry != jpegName && entry.compare(jpegName, Qt::CaseInsensitive) == 0)
            QFile::remove(JoinPath(folder, entry));
    }
}

} // namespace

TImportResult ImportPhotos(const QString& selection, const QString& albumPath, const TImportUi& ui)
{
    const QStringList sources = SplitSelectionText(selection);
    TImportResult result;
    if (ui.BeginProgress)
        ui.BeginProgress(int(sources.size()));

    bool haveAnswer = false;
    TImportAnswer answer = iaNo;
    for (const QString& source : sources) {
        const QString name = PlainFileName(FileNameOfPath(source));
        if (name.isEmpty()) {
            if (ui.StepProgress)
                ui.StepProgress();
            continue;
        }
        const bool collides = ExistsIgnoringCase(albumPath, BaseName(name) + QStringLiteral(".JPG"));
        if (collides && !(haveAnswer && (answer == iaNoToAll || answer == iaYesToAll))) {
            if (ui.ShowProgress)
                ui.ShowProgress(false);
            answer = ui.AskOverwrite ? ui.AskOverwrite(BaseName(name)) : iaNo;
            haveAnswer = true;
            if (ui.ShowProgress)
                ui.ShowProgress(true);
        }
        if (collides && answer == iaCancel) {
            result.Cancelled = true;
            break;
        }
        if (!collides || answer == iaYes || answer == iaYesToAll) {
            const bool bitmap = Extension(name).compare(QStringLiteral(".bmp"), Qt::CaseInsensitive) == 0;
            // The bitmap copy only lives until it is converted, under the spelling the
            // converter reads.
            const QString target = bitmap ? JoinPath(albumPath, BaseName(name) + QStringLiteral(".bmp"))
                                          : SystemLocations::ResolveCase(albumPath, name);
            if (CopyOver(source, target)) {
                ++result.Imported;
                if (bitmap) {
                    try {
                        ConvertBmpToJpg(target);
                    } catch (const std::exception& e) {
                        result.Error = QString::fromUtf8(e.what());
                        break;
                    }
                    QFile::remove(target);
                    RemoveOtherSpellings(albumPath, BaseName(name) + QStringLiteral(".jpg"));
                }
            }
        }
        if (ui.StepProgress)
            ui.StepProgress();
    }

    if (ui.EndProgress)
        ui.EndProgress();
    if (!result.Error.isEmpty()) {
        if (ui.ReportError)
            ui.ReportError(result.Error);
    } else if (result.Imported > 0 && ui.ReportCount) {
        ui.ReportCount(result.Imported);
    }
    return result;
}
