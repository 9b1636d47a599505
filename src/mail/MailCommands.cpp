#include "mail/MailCommands.h"

#include "albums/AlbumIndex.h"
#include "albums/StoredNames.h"
#include "imaging/Codecs.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/StartupGlobals.h"
#include "document/PhotoDocument.h"
#include "mail/MapiControl.h"
#include <QCursor> // BusyCursor.h needs it
#include "platform/BusyCursor.h"
#include "platform/Shell.h"
#include "platform/SystemLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QTemporaryDir>
#include <QWidget>
#include <QtDebug>

#include <memory>
#include <unistd.h>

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

// A folder of its own in the user's temporary folder for one mail's attachments.
std::unique_ptr<QTemporaryDir> MakeMailFolder(QString* error)
{
    const QString temp = SystemLocations::TempDir(error);
    if (temp.isEmpty())
        return nullptr;
    auto folder = std::make_unique<QTemporaryDir>(temp + QStringLiteral("/mail-XXXXXX"));
    if (!folder->isValid()) {
        if (error)
            *error = folder->errorString();
        return nullptr;
    }
    return folder;
}

// Name in Folder, or in its first numbered sub-folder that does not hold that name yet.
QString FreeTarget(const QString& folder, const QString& name)
{
    QString target = folder + u'/' + name;
    for (int k = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++k) {
        const QString sub = folder + u'/' + QString::number(k);
        QDir().mkpath(sub);
        target = sub + u'/' + name;
    }
    return target;
}

// Target as a second name of Source where the file system allows it, else as a copy. Runs
// beside the window: what failed comes back as Missing (Source is no file) or Error.
bool LinkOrCopy(const QString& source, const QString& target, QString* missing, QString* error)
{
    const QFileInfo info(source);
    if (!info.isFile()) {
        *missing = source;
        return false;
    }
    const QString real = info.canonicalFilePath();
    if (::link(QFile::encodeName(real).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    QFile in(real);
    if (!in.copy(target)) {
        *error = QStringLiteral("%1: %2").arg(source, in.errorString());
        return false;
    }
    return true;
}

// Tells the user that no mail program took the files in Folder and offers the folder; a
// folder the user does not want is removed.
void OfferFolder(const QString& folder)
{
    TNormalCursor normal;
    const int answer =
        MessageDialog().Execute(Res::FormatText("MailNoMailProgram", folder), mkError, dbYes | dbNo, 0);
    if (answer == drYes) {
        if (!Shell::OpenTarget(folder))
            qWarning().noquote() << "mail: the folder" << folder << "could not be opened";
        return;
    }
    QDir(folder).removeRecursively();
    PendingFolders().removeAll(folder);
}

// Hands over the files already in Folder.
void Start(const QString& subject, const QString& body, const QStringList& attached,
           std::shared_ptr<QTemporaryDir> folder, const TMailDone& done)
{
    folder->setAutoRemove(false);
    const QString path = folder->path();
    KeepUntilExit(path);
    auto* mapi = new TMapiControl(QCoreApplication::instance());
    mapi->Subject = subject;
    mapi->Body = body;
    mapi->AttachedFiles = attached;
    mapi->ShowDialog = true;
    QObject::connect(mapi, &TMapiControl::Finished, mapi, [mapi, path, done](QObject*, int result) {
        mapi->deleteLater();
        if (result != SUCCESS_SUCCESS)
            OfferFolder(path);
        if (done)
            done(result);
    });
    mapi->Send();
}

} // namespace

QString MailSafeName(const QString& fileName)
{
    QString name;
    bool space = false;
    for (QChar c : fileName) {
        // What xdg-email's -compose list splits at, quotes, and what its unquoted shell
        // expansion would glob, unescape or squeeze.
        if (c == u',' || c == u'\'' || c == u'"' || c == u'\\' || c == u'*' || c == u'?' || c == u'[' ||
            c == u']' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'_';
        if (c.isSpace()) {
            space = true;
            continue;
        }
        if (space && !name.isEmpty())
            name += u' ';
        space = false;
        name += c;
    }
    if (name.startsWith(u'-'))
        name[0] = u'_';
    return name.isEmpty() ? Res::Text("Noname") : name;
}

void HandOver(const QString& subject, const QString& body, const QStringList& files, const TMailDone& done)
{
    QString error;
    std::shared_ptr<QTemporaryDir> folder = MakeMailFolder(&error);
    if (!folder) {
        ReportNotPrepared(error);
        if (done)
            done(MAPI_E_FAILURE);
        return;
    }
    // The copies are made beside the window (a copy of many photos takes a while); the
    // hand-over follows when they are there.
    struct TCopies {
        QStringList Attached;
        QString Missing; // a photo that is not there
        QString Error;   // why a copy could not be made
    };
    const QString path = folder->path();
    auto* watcher = new QFutureWatcher<TCopies>(QCoreApplication::instance());
    QObject::connect(watcher, &QFutureWatcher<TCopies>::finished, watcher, [=]() mutable {
        watcher->deleteLater();
        const TCopies copies = watcher->result();
        if (!copies.Missing.isEmpty() || !copies.Error.isEmpty()) {
            folder.reset(); // removed with what was put there
            ReportNotPrepared(copies.Missing.isEmpty() ? copies.Error : Res::FormatText("MailFileMissing", copies.Missing));
            if (done)
                done(MAPI_E_FAILURE);
            return;
        }
        Start(subject, body, copies.Attached, std::move(folder), done);
    });
    QStringList names;
    for (const QString& file : files)
        names << MailSafeName(QFileInfo(file).fileName());
    watcher->setFuture(QtConcurrent::run([files, names, path] {
        TCopies copies;
        for (qsizetype k = 0; k < files.size(); ++k) {
            const QString& file = files[k];
            const QString target = FreeTarget(path, names[k]);
            if (!LinkOrCopy(file, target, &copies.Missing, &copies.Error))
                break;
            copies.Attached << target;
        }
        return copies;
    }));
}

QStringList PhotoListAttachments(const QString& selectionText)
{
    return SplitSelectionText(selectionText);
}

void SendPhotoList(const QString& selectionText, const TMailDone& done)
{
    HandOver(Res::Text("MailSubjectPhotos"), QString(), PhotoListAttachments(selectionText), done);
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

void SendSlideshow(const QString& name, const TMailDone& done)
{
    if (name.isEmpty())
        return;
    const QString file = SlideshowFile(name);
    if (file.isEmpty()) {
        qWarning() << "mail: not a slideshow file name:" << name;
        if (done)
            done(MAPI_E_FAILURE);
        return;
    }
    HandOver(SlideshowSubject(name), SlideshowBody(), {file}, done);
}

QString MailPhotoFileName(const QString& photoName)
{
    QString base = WithoutExtension(PlainFileName(photoName));
    if (base.isEmpty())
        base = Res::Text("Noname");
    return base + QStringLiteral(".jpg");
}

void SendCurrentPhoto(const std::function<QImage()>& render, const QString& photoName, QWidget* photoWindow,
                      const TMailDone& done)
{
    const auto fail = [&done](const QString& reason) {
        ReportNotPrepared(reason);
        if (done)
            done(MAPI_E_FAILURE);
    };
    QString error;
    std::unique_ptr<QTemporaryDir> folder = MakeMailFolder(&error);
    if (!folder)
        return fail(error);
    const QString file = folder->filePath(MailSafeName(MailPhotoFileName(photoName)));
    bool written = false;
    {
        TBusyCursor busy;
        const QImage photo = render ? render() : QImage();
        if (photo.isNull())
            error = Res::Text("MailPhotoNoMemory");
        else
            written = EncodeJpegFile(photo, file, PhotoQuality, &error);
    }
    if (!written)
        return fail(error); // the folder goes with QTemporaryDir
    Start(QString(), QString(), {file}, std::move(folder), done);
    if (photoWindow) {
        photoWindow->raise();
        photoWindow->activateWindow();
    }
}

void SendCurrentPhoto(TPhotoDocument& document, const QString& photoName, QWidget* photoWindow, const TMailDone& done)
{
    SendCurrentPhoto([&document] { return document.Flatten(document.OutputSize()); }, photoName, photoWindow, done);
}

void ReleaseMailTempFiles()
{
    for (const QString& folder : std::as_const(PendingFolders()))
        QDir(folder).removeRecursively();
    PendingFolders().clear();
}

} // namespace Mail
