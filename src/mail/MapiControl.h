#pragma once
// The mail hand-over: a message with file attachments given to the user's mail client, whose
// compose window opens with it. The message is built as the Simple MAPI message it always was
// (BuildMessage); on this system it reaches the mail client through xdg-email, started with an
// argument list (never a shell), so every subject, body, address and file name stays one
// argument that cannot become an option.
#include <QObject>
#include <QString>
#include <QStringList>

// The Simple MAPI results the senders know.
inline constexpr int SUCCESS_SUCCESS = 0;
inline constexpr int MAPI_USER_ABORT = 1;
inline constexpr int MAPI_E_FAILURE = 2;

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

// xdg-email's exit code as a send result: 0 sent (0); 3, no mail client available, counts as a
// cancel (1) like a missing mail system; 1, its syntax error, is a failure (MAPI_E_FAILURE) and
// must not read as a cancel; any other code is passed on.
int XdgEmailResult(int exitCode);

// Hands Message to the mail client: runs xdg-email (looked up on PATH) and waits for it
// without taking the user's input. A missing xdg-email, or one that cannot be started, is no
// mail system: MAPI_USER_ABORT. One that crashes gives MAPI_E_FAILURE.
int MAPISendMail(const TMapiMessage& message);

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

    // Builds the message, hands it over with the normal pointer, then fires exactly one of
    // OnSuccess, OnUserAbort or OnMapiError. Answers the result.
    int Send();

signals:
    void OnUserAbort(QObject* sender);
    void OnMapiError(QObject* sender, int errorCode);
    void OnSuccess(QObject* sender);

private:
    QStringList FDisplayFileName;
};
