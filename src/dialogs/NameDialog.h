#pragma once
// The name dialog: the user types a file or album name; the dialog makes it a full file name
// in a given folder, with a given extension, refuses a path where only a name may be typed
// and a name that cannot be created, and asks before another existing file is overwritten.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TSaveDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSaveDialog(QWidget* parent = nullptr);

    // In: the text put into the field at Execute. Out: the full file name (after a refusal,
    // the field's raw text).
    QString Name;
    // When not empty the result gets this extension (".SHW"), the old one replaced.
    QString Extension;
    // The text above the field.
    QString Prompt;
    // False: a separator in the typed text is refused.
    bool AllowPath = false;
    // The result must be a file that exists or can be created.
    bool TestFileName = true;
    // Ask before a different existing file is overwritten.
    bool AskOverwrite = true;

    // The folder put before a name typed without a separator; stored with a trailing
    // separator. ProgramDir at creation.
    QString Folder() const { return FFolder; }
    void SetFolder(const QString& folder);
    // Name as it was when Execute began.
    QString StartName() const { return FStartName; }

    bool Execute();

    QLabel* lblPrompt = nullptr;
    QLineEdit* edtName = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void edtNameChange();
    void btnOKClick();
    bool OverwriteCheck() const;
    QString FFolder;
    QString FStartName;
};

// Name with its extension replaced by Extension (or added when it has none).
QString WithExtension(const QString& name, const QString& extension);
