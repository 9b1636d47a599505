#include "mail/MapiControl.h"

#include <QCursor> // BusyCursor.h needs it
#include "platform/BusyCursor.h"
#include "platform/DesktopTools.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QtDebug>

namespace {

constexpr int XdgNoMethod = 3; // xdg-email: no mail client (no method available)

TMapiRecipient MakeRecipient(unsigned recipientClass, const QString& entry)
{
    return TMapiRecipient{recipientClass, entry, QStringLiteral("SMTP:") + entry, 0};
}

QString PlainAddress(const QString& address)
{
    return address.startsWith(QLatin1String("SMTP:"), Qt::CaseInsensitive) ? address.mid(5) : address;
}

} // namespace

QStringList XdgEmailArguments(const TMapiMessage& message)
{
    QStringList args{QStringLiteral("--utf8")};
    if (!message.Subject.isEmpty())
        args << QStringLiteral("--subject") << message.Subject;
    if (!message.NoteText.isEmpty())
        args << QStringLiteral("--body") << message.NoteText;
    for (const TMapiRecipient& r : message.Recipients) {
        const QString address = PlainAddress(r.Address);
        if (address.isEmpty())
            continue;
        const char* option = r.Class == MAPI_CC ? "--cc" : r.Class == MAPI_BCC ? "--bcc" : "--to";
        args << QString::fromLatin1(option) << address;
    }
    for (const TMapiFile& f : message.Files)
        args << QStringLiteral("--attach") << QFileInfo(f.PathName).absoluteFilePath();
    return args;
}

int XdgEmailResult(int exitCode)
{
    if (exitCode == 0)
        return SUCCESS_SUCCESS;
    if (exitCode == XdgNoMethod)
        return MAPI_USER_ABORT;
    // xdg-email's 1 is its syntax error, not a cancel: a failure like any other.
    if (exitCode == 1)
        return MAPI_E_FAILURE;
    return exitCode;
}

int MAPISendMail(const TMapiMessage& message)
{
    const QString program = DesktopTools::Find(QStringLiteral("xdg-email"));
    if (program.isEmpty()) {
        qWarning() << "mail: xdg-email is not installed; no mail system";
        return MAPI_USER_ABORT;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(XdgEmailArguments(message));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // The mail client's compose window is the modal one: the program keeps painting but takes
    // no input until xdg-email has come back.
    QEventLoop loop;
    bool failedToStart = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    });
    process.start();
    if (!failedToStart && process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (failedToStart || process.error() == QProcess::FailedToStart) {
        qWarning() << "mail: xdg-email could not be started:" << process.errorString();
        return MAPI_USER_ABORT;
    }
    const QByteArray errors = process.readAllStandardError().trimmed();
    if (process.exitStatus() != QProcess::NormalExit) {
        qWarning() << "mail: xdg-email crashed";
        return MAPI_E_FAILURE;
    }
    const int code = process.exitCode();
    if (code != 0)
        qWarning().noquote() << "mail: xdg-email failed with exit code" << code << QString::fromLocal8Bit(errors.left(500));
    return XdgEmailResult(code);
}

TMapiControl::TMapiControl(QObject* parent)
    : QObject(parent)
{
}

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

int TMapiControl::Send()
{
    const TMapiMessage message = BuildMessage();
    int result;
    {
        TNormalCursor normal;
        result = MAPISendMail(message);
    }
    if (result == SUCCESS_SUCCESS)
        emit OnSuccess(this);
    else if (result == MAPI_USER_ABORT)
        emit OnUserAbort(this);
    else
        emit OnMapiError(this, result);
    return result;
}
