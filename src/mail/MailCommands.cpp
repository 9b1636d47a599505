#include "mail/MailCommands.h"

#include "albums/AlbumIndex.h"
#include "albums/StoredNames.h"
#include "canvas/Codecs.h"
#include "common/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/SysOrvan.h"
#include "document/PhotoDocument.h"
#include "mail/MapiControl.h"
#include <QCursor> // BusyCursor.h needs it
#include "platform/BusyCursor.h"
#include "platform/SystemLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <QtDebug>

namespace Mail {

namespace {

// Saved photos are JPEG of the highest quality.
constexpr int PhotoQuality = 100;

// Folders of sent photos the mail client may still read.
QStringList& PendingFolders()
{
    static QStringList folders;
    return folders;
}

void KeepUntilExit(const QString& folder)
{
    static bool hooked = false;
    if (!hooked && QCoreApplication::instance()) {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { ReleaseMailTempFiles(); });
        hooked = true;
    }
    PendingFolders() << folder;
}

QString WithoutExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

void ReportNotPrepared(const QString& reason)
{
    TNormalCursor normal;
    MessageDialog().Execute(Res::FormatText("MailPhotoNotPrepared", reason), mkError, dbOK, 3);
}

} // namespace

QStringList PhotoListAttachments(const QString& selectionText)
{
    return SplitSelectionText(selectionText);
}

int SendPhotoList(const QString& selectionText)
{
    TMapiControl mapi;
    mapi.Body.clear();
    mapi.Subject = Res::Text("MailSubjectPhotos");
    mapi.AttachedFiles = PhotoListAttachments(selectionText);
    mapi.ShowDialog = true;
    return mapi.Send();
}

QString SlideshowFile(const QString& name)
{
    const QString plain = PlainFileName(name);
    if (plain.isEmpty() || plain != name)
        return {};
    const QString folder = SystemLocations::ResolveCase(ProgramDir, QStringLiteral("Slideshow"));
    return SystemLocations::ResolveCase(folder, plain);
}

QString SlideshowSubject(const QString& name)
{
    return Res::FormatText("MailSubjectSlideshow", WithoutExtension(name));
}

QString SlideshowBody()
{
    return Res::Display(Res::FormatText("MailBodySlideshow", QString::fromLatin1(PlayerDownloadAddress)));
}

std::optional<int> SendSlideshow(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    const QString file = SlideshowFile(name);
    if (file.isEmpty()) {
        qWarning() << "mail: not a slideshow file name:" << name;
        return MAPI_E_FAILURE;
    }
    TMapiControl mapi;
    mapi.Body = SlideshowBody();
    mapi.Subject = SlideshowSubject(name);
    mapi.AttachedFiles = {file};
    mapi.ShowDialog = true;
    return mapi.Send();
}

QString MailPhotoFileName(const QString& photoName)
{
    QString base = WithoutExtension(PlainFileName(photoName));
    if (base.isEmpty())
        base = Res::Text("Noname");
    return base + QStringLiteral(".jpg");
}

int SendCurrentPhoto(const std::function<QImage()>& render, const QString& photoName, QWidget* photoWindow)
{
    TBusyCursor busy;
    QString error;
    const QString temp = SystemLocations::TempDir(&error);
    if (temp.isEmpty()) {
        ReportNotPrepared(error);
        return MAPI_E_FAILURE;
    }
    QTemporaryDir folder(temp + QStringLiteral("/mail-XXXXXX"));
    if (!folder.isValid()) {
        ReportNotPrepared(folder.errorString());
        return MAPI_E_FAILURE;
    }
    const QString file = folder.filePath(MailPhotoFileName(photoName));
    const QImage photo = render ? render() : QImage();
    if (photo.isNull()) {
        ReportNotPrepared(Res::Text("MailPhotoNoMemory"));
        return MAPI_E_FAILURE; // the folder goes with QTemporaryDir
    }
    if (!EncodeJpegFile(photo, file, PhotoQuality, &error)) {
        ReportNotPrepared(error);
        return MAPI_E_FAILURE;
    }
    int result;
    {
        TMapiControl mapi;
        mapi.AttachedFiles = {file};
        mapi.Subject.clear();
        mapi.Body.clear();
        mapi.ShowDialog = true;
        result = mapi.Send();
    }
    if (photoWindow) {
        photoWindow->raise();
        photoWindow->activateWindow();
    }
    if (result == SUCCESS_SUCCESS) {
        folder.setAutoRemove(false);
        KeepUntilExit(folder.path());
    }
    return result;
}

int SendCurrentPhoto(TPhotoDocument& document, const QString& photoName, QWidget* photoWindow)
{
    return SendCurrentPhoto([&document] { return document.Flatten(document.OutputSize()); }, photoName, photoWindow);
}

void ReleaseMailTempFiles()
{
    for (const QString& folder : std::as_const(PendingFolders()))
        QDir(folder).removeRecursively();
    PendingFolders().clear();
}

} // namespace Mail
