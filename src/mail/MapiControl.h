#pragma once
// The mail hand-over: a message with file attachments given to the user's mail client, whose
// compose window opens with it. The message is built as the Simple MAPI message it always was
// (BuildMessage); on this system it reaches the mail client through xdg-email, started with an
// argument list (never a shell), so every subject, body, address and file name stays one
// argument that cannot become an option. The hand-over runs beside the window: nothing waits
// for xdg-email or the mail client it starts.
#include <QObject>
#include <QString>
#include <QStringList>

// The Simple MAPI results the senders know.
inline constexpr int SUCCESS_SUCCESS = 0;
inline constexpr int MAPI_USER_ABORT = 1;
inline constexpr int MAPI_E_FAILURE = 2;
// The desktop's mail handler cannot take attachments (a web browser, or none at all).
inline constexpr int MAPI_E_NOT_SUPPORTED = 26;

// Recipient classes and send flags.
inline constexpr unsigned MAPI_ORIG = 0;
inline constexpr unsigned MAPI_TO = 1;
inline constexpr unsigned MAPI_CC = 2;
inline constexpr unsigned MAPI_BCC = 3;
inline constexpr unsigned MAPI_LOGON_UI = 0x1;
inline constexpr unsigned MAPI_NEW_SESSION = 0x2;
inline constexpr unsigned MAPI_DIALOG = 0x8;

struct TMapiRecipient {
    unsigned Class = MAPI_TO;
    QString Name;
    QString Address;      // "SMTP:" + the entry for recipients; FromAdress for the originator
    unsigned EntryIdSize = 0;
    bool operator==(const TMapiRecipient&) const = default;
};

struct TMapiFile {
    unsigned Reserved = 0;
    unsigned Flags = 0;
    quint32 Position = 0xFFFFFFFFu; // not placed in the text
    QString PathName;               // the full path
    QString FileName;               // the name without folder, as the mail client shows it
    bool operator==(const TMapiFile&) const = default;
};

struct TMapiMessage {
    unsigned Reserved = 0;
    QString Subject;
    QString NoteText;
    unsigned Flags = 0;
    TMapiRecipient Originator{MAPI_ORIG, {}, {}, 0};
    QList<TMapiRecipient> Recipients;
    QList<TMapiFile> Files;
    unsigned SendFlags = 0;          // MAPI_LOGON_UI | MAPI_NEW_SESSION | MAPI_DIALOG with ShowDialog
};

// The arguments for xdg-email that carry Message: --utf8, --subject and --body when not empty
// (xdg-email refuses an empty one), --to / --cc / --bcc per recipient with its address (the
// "SMTP:" prefix taken off; empty addresses cannot be passed and are left out), one --attach
// per file with its full, absolute path.
QStringList XdgEmailArguments(const TMapiMessage& message);

// What the desktop's mailto handler (a desktop entry id such as "thunderbird.desktop") does with
// attachments given through xdg-email.
enum class TMailHandler {
    None,        // no handler: xdg-email could only hand the message to a web browser
    WebBrowser,  // a web browser: the mailto address it opens drops the attachments
    Thunderbird, // started by xdg-email with its -compose option (thunderbird, icedove)
    MailClient,  // any other program: takes the attachments of the mailto address
};
// The kind of the handler DesktopId, looked up in the applications folders of
// XDG_DATA_HOME and XDG_DATA_DIRS (Categories WebBrowser makes a web browser).
TMailHandler ClassifyMailHandler(const QString& desktopId);

// xdg-email's exit code as a send result: 0 sent (0); 3, no mail client available, counts as a
// cancel (1) like a missing mail system; 1, its syntax error, is a failure (MAPI_E_FAILURE) and
// must not read as a cancel; any other code is passed on. With Handler Thunderbird, 4 is also
// success: xdg-email answers 4 when the -compose it started came back with 0.
int XdgEmailResult(int exitCode, TMailHandler handler = TMailHandler::MailClient);

class TMapiControl : public QObject {
    Q_OBJECT
public:
    explicit TMapiControl(QObject* parent = nullptr);

    QString Subject;
    QString Body;
    QString FromName;
    QString FromAdress;
    // Setting a list copies the given entries.
    QStringList Recipients;
    QStringList CopyTo;
    QStringList BlindCopyTo;
    QStringList AttachedFiles;
    // Filled from AttachedFiles at sending.
    const QStringList& DisplayFileName() const { return FDisplayFileName; }
    bool ShowDialog = false;
    bool UseAppHandle = false; // not consulted

    // The message Send hands over (fills DisplayFileName when there are attachments).
    TMapiMessage BuildMessage();

    // Builds the message and starts the hand-over, then comes back at once. With attachments
    // and no MAILER set, the desktop's mailto handler is asked first (xdg-mime); one that cannot
    // take attachments gives MAPI_E_NOT_SUPPORTED without xdg-email. Then xdg-email (looked up
    // on PATH) runs; a missing xdg-email, or one that cannot be started, is no mail system
    // (MAPI_USER_ABORT), one that crashes gives MAPI_E_FAILURE. When it has ended, always
    // through the event loop, exactly one of OnSuccess, OnUserAbort or OnMapiError fires, then
    // Finished. A Send while one runs is ignored.
    void Send();
    bool Running() const { return FRunning; }
    // The result of the last hand-over that ended.
    int Result() const { return FResult; }

signals:
    void OnUserAbort(QObject* sender);
    void OnMapiError(QObject* sender, int errorCode);
    void OnSuccess(QObject* sender);
    void Finished(QObject* sender, int result);

private:
    void StartXdgEmail(TMailHandler handler);
    void End(int result);

    QStringList FDisplayFileName;
    TMapiMessage FMessage;
    bool FRunning = false;
    int FResult = SUCCESS_SUCCESS;
};
