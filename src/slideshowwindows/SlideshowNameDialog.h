#pragma once
// The name question of a new slideshow: the user types a file name, which becomes a full path
// in a fixed folder with a fixed extension; names that cannot be files are refused, and an
// existing file of a different name is replaced only when the user agrees.
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TSlideshowNameDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSlideshowNameDialog(QWidget* parent = nullptr);
    ~TSlideshowNameDialog() override;

    // In: the text put into the field. Out: the full file name, or after a refusal the raw text.
    QString Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }
    // When not empty, the result gets this extension (the old one replaced).
    QString Extension() const { return FExtension; }
    void SetExtension(const QString& extension) { FExtension = extension; }
    QString Prompt() const { return FPrompt; }
    void SetPrompt(const QString& prompt) { FPrompt = prompt; }
    // Put before a name typed without a folder; kept with a trailing separator.
    QString Folder() const { return FFolder; }
    void SetFolder(const QString& folder);
    bool AllowPath() const { return FAllowPath; }
    void SetAllowPath(bool on) { FAllowPath = on; }
    bool TestFileName() const { return FTestFileName; }
    void SetTestFileName(bool on) { FTestFileName = on; }
    bool AskOverwrite() const { return FAskOverwrite; }
    void SetAskOverwrite(bool on) { FAskOverwrite = on; }
    // What "can be a file" means when TestFileName is on: by default a file that exists or can
    // be created there. A caller with stricter rules for its files adds them.
    std::function<bool(const QString& fileName)> NameUsable;

    // Runs modally; true when closed by OK.
    bool Execute();

    QLabel* lbPrompt = nullptr;
    QLineEdit* edtName = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnOKClick();

private:
    void edtNameChange();
    bool OverwriteCheck() const;

    QString FName;
    QString FExtension;
    QString FPrompt;
    QString FFolder;
    QString FStartName;
    bool FAllowPath = false;
    bool FTestFileName = true;
    bool FAskOverwrite = true;
};
