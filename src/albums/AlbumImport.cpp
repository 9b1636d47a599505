#include "albums/AlbumImport.h"

#include "albums/AlbumIndex.h"
#include "albums/AlbumTexts.h"
#include "albums/StoredNames.h"
#include "imaging/Codecs.h"
#include "common/Paths.h"
#include "platform/AtomicWrite.h"
#include "platform/SystemLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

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

namespace {

// Why a photo could not be copied into the album, told from what is there afterwards.
QString WhyNotWritten(const QString& source, const QString& albumPath)
{
    const QFileInfo in(source);
    if (!in.isFile() || !in.isReadable())
        return AlbumTexts::ReasonUnreadable();
    if (!QFileInfo(albumPath).isDir())
        return AlbumTexts::ReasonAlbumGone(albumPath);
    if (faccessat(AT_FDCWD, QFile::encodeName(albumPath).constData(), W_OK, AT_EACCESS) != 0)
        return AlbumTexts::ReasonReadOnly();
    const QStorageInfo volume(albumPath);
    if (volume.isValid() && volume.bytesAvailable() >= 0 && volume.bytesAvailable() < in.size() + 4096)
        return AlbumTexts::ReasonNoRoom();
    return AlbumTexts::ReasonNotWritten();
}

// A bitmap goes into the album as Base.jpg, encoded straight from the chosen file, so no
// intermediate copy ever stands in the album. Empty when it went in, else the reason.
QString ImportBitmap(const QString& source, const QString& albumPath, const QString& baseName)
{
    const TDecodeResult picture = DecodeImageFile(source);
    if (!picture.Ok())
        return picture.Status == TDecodeStatus::TooLarge ? AlbumTexts::ReasonTooLarge() : AlbumTexts::ReasonDamaged();
    // What a damaged file still gives would become the album's photo, damage and all.
    if (picture.CorruptData)
        return AlbumTexts::ReasonDamaged();
    const QString jpegName = baseName + QStringLiteral(".jpg");
    QString error;
    if (!EncodeJpegFile(picture.Image, JoinPath(albumPath, jpegName), 90, &error))
        return WhyNotWritten(source, albumPath);
    RemoveOtherSpellings(albumPath, jpegName);
    return {};
}

} // namespace

QString ImportReport(const TImportResult& result)
{
    QStringList lines;
    lines << (result.Imported > 0 ? AlbumTexts::ImportedCount(result.Imported) : AlbumTexts::NothingImported());
    // One paragraph per reason, in the order the reasons first came up.
    QStringList reasons;
    for (const TImportFailure& failure : result.Failures)
        if (!reasons.contains(failure.Reason))
            reasons << failure.Reason;
    constexpr int NamesShown = 10;
    for (const QString& reason : std::as_const(reasons)) {
        QStringList names;
        for (const TImportFailure& failure : result.Failures)
            if (failure.Reason == reason)
                names << FileNameOfPath(failure.Source);
        lines << QString() << AlbumTexts::NotImportedBecause(int(names.size()), reason);
        for (int i = 0; i < std::min(int(names.size()), NamesShown); ++i)
            lines << QStringLiteral("    ") + names.at(i);
        if (names.size() > NamesShown)
            lines << QStringLiteral("    ") + AlbumTexts::AndMore(int(names.size()) - NamesShown);
    }
    if (result.CancelledInProgress)
        lines << QString() << AlbumTexts::ImportCancelled();
    return lines.join(u'\n');
}

TImportResult ImportPhotos(const QString& selection, const QString& albumPath, const TImportUi& ui)
{
    const QStringList sources = SplitSelectionText(selection);
    TImportResult result;
    if (ui.BeginProgress)
        ui.BeginProgress(int(sources.size()));
    const auto fail = [&result](const QString& source, const QString& reason) {
        result.Failures.append({ source, reason });
    };

    bool haveAnswer = false;
    TImportAnswer answer = iaNo;
    for (qsizetype at = 0; at < sources.size(); ++at) {
        const QString& source = sources.at(at);
        // Between photos only: a photo being copied is finished first.
        if (ui.CancelRequested && ui.CancelRequested()) {
            result.Cancelled = true;
            result.CancelledInProgress = true;
            break;
        }
        // Every photo would fail alike: the album folder is gone (deleted behind our back).
        if (!QFileInfo(albumPath).isDir()) {
            for (qsizetype rest = at; rest < sources.size(); ++rest)
                fail(sources.at(rest), AlbumTexts::ReasonAlbumGone(albumPath));
            break;
        }
        const QString name = PlainFileName(FileNameOfPath(source));
        if (name.isEmpty() || !QFileInfo(source).isFile()) {
            fail(source, AlbumTexts::ReasonUnreadable());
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
            if (bitmap) {
                const QString why = ImportBitmap(source, albumPath, BaseName(name));
                if (why.isEmpty())
                    ++result.Imported;
                else
                    fail(source, why);
            } else {
                const QString target = SystemLocations::ResolveCase(albumPath, name);
                if (CopyOver(source, target))
                    ++result.Imported;
                else
                    fail(source, WhyNotWritten(source, albumPath));
            }
        }
        if (ui.StepProgress)
            ui.StepProgress();
    }

    if (ui.EndProgress)
        ui.EndProgress();
    if (result.Failed()) {
        result.Error = ImportReport(result);
        if (ui.ReportError)
            ui.ReportError(result.Error);
    } else if (result.CancelledInProgress) {
        if (ui.ReportCancelled)
            ui.ReportCancelled(ImportReport(result));
    } else if (result.Imported > 0 && ui.ReportCount) {
        ui.ReportCount(result.Imported);
    }
    return result;
}
