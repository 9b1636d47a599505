/*
 * Passes a mail message to the desktop's mail program by running xdg-email. Send keeps the built
 * message in FMessage and, when there are attachments, first asks xdg-mime which program handles
 * mailto, because a web browser would drop the files. ClassifyMailHandler turns the answer into a
 * kind, which travels on through StartXdgEmail to XdgEmailResult, where it decides what exit code
 * 4 means. The steps are chained by QProcess signals, so Send returns while they run, and End
 * closes the hand-over by clearing FRunning and reporting the result.
 */
#include "mail/MapiControl.h"

#include "platform/DesktopTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QtDebug>

namespace {

constexpr int XdgNoMethod = 3;        // xdg-email: no mail client (no method available)
constexpr int XdgOperationFailed = 4; // xdg-email: the action failed

// The entry serves as name and as address: "a@b" gives the name "a@b" and the address "SMTP:a@b".
// PlainAddress takes the prefix off again for xdg-email.
TMapiRecipient MakeRecipient(unsigned recipientClass, const QString& entry)
{
    return TMapiRecipient{recipientClass, entry, QStringLiteral("SMTP:") + entry, 0};
}

// Cuts the five characters of "SMTP:" in any letter case; an address without the prefix comes back
// unchanged.
QString PlainAddress(const QString& address)
{
    return address.startsWith(QLatin1String("SMTP:"), Qt::CaseInsensitive) ? address.mid(5) : address;
}

} // namespace

QStringList XdgEmailArguments(const TMapiMessage& message)
{
    // --utf8 goes first because it covers the options that follow it.
    QStringList args{QStringLiteral("--utf8")};
    if (!message.Subject.isEmpty())
        args << QStringLiteral("--subject") << message.Subject;
    if (!message.NoteText.isEmpty())
        args << QStringLiteral("--body") << message.NoteText;
    for (const TMapiRecipient& r : message.Recipients) {
        const QString address = PlainAddress(r.Address);
        // An empty entry was stored as "SMTP:", so it shows as empty only once the prefix is off.
        if (address.isEmpty())
            continue;
        // A class other than MAPI_CC and MAPI_BCC falls to --to.
        const char* option = r.Class == MAPI_CC ? "--cc" : r.Class == MAPI_BCC ? "--bcc" : "--to";
        args << QString::fromLatin1(option) << address;
    }
    // A relative path is resolved against this program's current folder here, since the mail
    // program may run in another one.
    for (const TMapiFile& f : message.Files)
        args << QStringLiteral("--attach") << QFileInfo(f.PathName).absoluteFilePath();
    return args;
}

// Only an empty id gives None. When no desktop entry is found for an id, exec and categories stay
// empty, so the id's own text can still make it Thunderbird and otherwise it counts as MailClient.
TMailHandler ClassifyMailHandler(const QString& desktopId)
{
    const QString id = desktopId.trimmed();
    if (id.isEmpty())
        return TMailHandler::None;
    // Where xdg-email finds it: the data folders in order, a "-" in the id possibly standing
    // for a sub-folder.
    QStringList folders{qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"))};
    // The user's own data folder stays ahead of the system ones, so a personal copy of an entry
    // wins over the installed one.
    folders << qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                   .split(u':', Qt::SkipEmptyParts);
    QString file;
    for (const QString& folder : std::as_const(folders)) {
        const QString applications = folder + QStringLiteral("/applications/");
        QStringList candidates{applications + id};
        // Only the first "-" is tried as a folder: "kde-my-mail.desktop" is also looked for as
        // "kde/my-mail.desktop". An id that starts with "-" is not split.
        if (const qsizetype dash = id.indexOf(u'-'); dash > 0)
            candidates << applications + id.left(dash) + u'/' + id.mid(dash + 1);
        for (const QString& candidate : std::as_const(candidates))
            if (QFileInfo(candidate).isFile()) {
                file = candidate;
                break;
            }
        if (!file.isEmpty())
            break;
    }
    QString exec;
    QStringList categories;
    QFile entry(file);
    if (!file.isEmpty() && entry.open(QIODevice::ReadOnly)) {
        bool inMain = false;
        // At most 1 MiB of the entry is read, which bounds the work if the file is unexpectedly
        // large.
        for (const QByteArray& raw : entry.read(1 << 20).split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            // Each group header switches inMain, so the Exec lines of other groups, such as
            // desktop actions, cannot replace the main one.
            if (line.startsWith(u'['))
                inMain = line == QLatin1String("[Desktop Entry]");
            else if (inMain && line.startsWith(QLatin1String("Exec=")))
                exec = line.mid(5);
            else if (inMain && line.startsWith(QLatin1String("Categories=")))
                categories = line.mid(11).split(u';', Qt::SkipEmptyParts);
        }
    }
    // The command's first word without its folder: "/usr/bin/thunderbird %u" gives "thunderbird".
    const QString program = QFileInfo(exec.section(u' ', 0, 0)).fileName();
    // xdg-email's own test for the -compose way.
    if (program.contains(QLatin1String("thunderbird")) || program.contains(QLatin1String("icedove")) ||
        id.contains(QLatin1String("thunderbird")) || id.contains(QLatin1String("icedove")))
        return TMailHandler::Thunderbird;
    // This comes after the Thunderbird test, so a program matched there stays Thunderbird whatever
    // its categories say.
    if (categories.contains(QLatin1String("WebBrowser")))
        return TMailHandler::WebBrowser;
    return TMailHandler::MailClient;
}

int XdgEmailResult(int exitCode, TMailHandler handler)
{
    if (exitCode == 0)
        return SUCCESS_SUCCESS;
    if (exitCode == XdgNoMethod)
        return MAPI_USER_ABORT;
    // xdg-email's 1 is its syntax error, not a cancel: a failure like any other.
    if (exitCode == 1)
        return MAPI_E_FAILURE;
    // After "thunderbird -compose" came back with 0 this xdg-email exits with 4.
    if (exitCode == XdgOperationFailed && handler == TMailHandler::Thunderbird)
        return SUCCESS_SUCCESS;
    // Other codes keep their number, for example 4 from a handler that is not Thunderbird, and End
    // reports them through OnMapiError.
    return exitCode;
}

TMapiControl::TMapiControl(QObject* parent)
    : QObject(parent)
{
}

// Copies the public fields into a message of its own, so changing them after Send does not alter
// the mail under way. Recipients are kept in the order To, CC, BCC.
TMapiMessage TMapiControl::BuildMessage()
{
    TMapiMessage m;
    m.Subject = Subject;
    m.NoteText = Body;
    m.Originator = TMapiRecipient{MAPI_ORIG, FromName, FromAdress, 0};
    for (const QString& e : Recipients)
        m.Recipients << MakeRecipient(MAPI_TO, e);
    for (const QString& e : CopyTo)
        m.Recipients << MakeRecipient(MAPI_CC, e);
    for (const QString& e : BlindCopyTo)
        m.Recipients << MakeRecipient(MAPI_BCC, e);
    // Without attachments FDisplayFileName keeps the names of the message before.
    if (!AttachedFiles.isEmpty()) {
        FDisplayFileName.clear();
        for (const QString& path : AttachedFiles) {
            const QString name = QFileInfo(path).fileName();
            FDisplayFileName << name;
            m.Files << TMapiFile{0, 0, 0xFFFFFFFFu, path, name};
        }
    }
    m.SendFlags = ShowDialog ? (MAPI_LOGON_UI | MAPI_NEW_SESSION | MAPI_DIALOG) : 0;
    return m;
}

void TMapiControl::Send()
{
    // FMessage is read again only after xdg-mime has answered, so a second Send in between would
    // replace the message of the first.
    if (FRunning)
        return;
    FRunning = true;
    FMessage = BuildMessage();
    // An explicit MAILER is the user's choice, taken as it is.
    if (FMessage.Files.isEmpty() || !qEnvironmentVariableIsEmpty("MAILER")) {
        // MailClient also stands for "not known": exit code 4 then stays an error instead of being
        // taken as Thunderbird's success.
        StartXdgEmail(TMailHandler::MailClient);
        return;
    }
    const QString xdgMime = DesktopTools::Find(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) {
        StartXdgEmail(TMailHandler::MailClient);
        return;
    }
    // The process is a child of this control, and destroying a running QProcess kills its program,
    // so the control has to live until Finished.
    auto* query = new QProcess(this);
    query->setProgram(xdgMime);
    query->setArguments({QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    // With the null device as input the tool cannot sit waiting for something to be typed.
    query->setStandardInputFile(QProcess::nullDevice());
    connect(query, &QProcess::finished, this, [this, query](int code, QProcess::ExitStatus status) {
        query->deleteLater();
        // A crash or a non-zero exit leaves the id empty, which classifies as None and ends as
        // MAPI_E_NOT_SUPPORTED. An xdg-mime that does not start at all is treated differently:
        // xdg-email is tried anyway.
        const QString id = status == QProcess::NormalExit && code == 0
                               ? QString::fromLocal8Bit(query->readAllStandardOutput()).trimmed()
                               : QString();
        const TMailHandler handler = ClassifyMailHandler(id);
        if (handler == TMailHandler::None || handler == TMailHandler::WebBrowser) {
            qWarning().noquote() << "mail: the mail handler" << (id.isEmpty() ? QStringLiteral("(none)") : id)
                                 << "cannot take attachments";
            End(MAPI_E_NOT_SUPPORTED);
            return;
        }
        StartXdgEmail(handler);
    });
    connect(query, &QProcess::errorOccurred, this, [this, query](QProcess::ProcessError error) {
        // Other errors, such as a crash, are followed by finished, which does the ending; only a
        // failed start never gets there. Handling both would go on twice.
        if (error != QProcess::FailedToStart)
            return;
        query->deleteLater();
        StartXdgEmail(TMailHandler::MailClient);
    });
    query->start();
}

void TMapiControl::StartXdgEmail(TMailHandler handler)
{
    const QString program = DesktopTools::Find(QStringLiteral("xdg-email"));
    if (program.isEmpty()) {
        qWarning() << "mail: xdg-email is not installed; no mail system";
        // Through the event loop, as every other ending.
        QTimer::singleShot(0, this, [this] { End(MAPI_USER_ABORT); });
        return;
    }
    auto* process = new QProcess(this);
    process->setProgram(program);
    process->setArguments(XdgEmailArguments(FMessage));
    process->setStandardInputFile(QProcess::nullDevice());
    // Error output stays apart from normal output, so the warning below quotes only the former,
    // cut to 500 bytes.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    connect(process, &QProcess::finished, this, [this, process, handler](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status != QProcess::NormalExit) {
            qWarning() << "mail: xdg-email crashed";
            End(MAPI_E_FAILURE);
            return;
        }
        if (code != 0)
            qWarning().noquote() << "mail: xdg-email failed with exit code" << code
                                 << QString::fromLocal8Bit(process->readAllStandardError().trimmed().left(500));
        End(XdgEmailResult(code, handler));
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // As with the xdg-mime query, a crash is left to the finished handler so that End runs
        // once.
        if (error != QProcess::FailedToStart)
            return;
        qWarning() << "mail: xdg-email could not be started:" << process->errorString();
        process->deleteLater();
        End(MAPI_USER_ABORT);
    });
    process->start();
}

// State is settled before the signals go out: a slot already sees Running() false and the new
// Result(), and may call Send again. Finished is emitted after the specific signal, so a slot must
// not delete the control directly; deleteLater is the way.
void TMapiControl::End(int result)
{
    FRunning = false;
    FResult = result;
    if (result == SUCCESS_SUCCESS)
        emit OnSuccess(this);
    else if (result == MAPI_USER_ABORT)
        emit OnUserAbort(this);
    else
        emit OnMapiError(this, result);
    emit Finished(this, result);
}
