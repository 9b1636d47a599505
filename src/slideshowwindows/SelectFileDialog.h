#pragma once
// The slideshow list: the slideshows in the program's slideshow folder, from which the user
// picks one to view or to mail, and where one can be deleted.
#include <QDialog>
#include <QString>
#include <QStringList>

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

class TFSelectFileDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFSelectFileDialog(QWidget* parent = nullptr);
    ~TFSelectFileDialog() override;

    // Settings, given before Execute.
    QString Caption; // empty: "Select slideshow"
    QString Prompt;
    QString HelpTopic;
    bool DeleteVisible = true;
    QString OKCaption; // empty: "OK"
    QString Folder; // empty: the program's slideshow folder

    // Fills the list and runs modally; true when a name was chosen.
    bool Execute();
    // The chosen name with its extension, without folder.
    QString FileName() const { return FFileName; }

    // The slideshow files in Folder (*.SHW, letter case ignored), in listing order.
    static QStringList ListSlideshows(const QString& folder);

    QFrame* pnTop = nullptr;
    QLabel* imPicture = nullptr;
    QLabel* lbPrompt = nullptr;
    QListWidget* lbFiles = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void lbFilesClick();
    void btnOKClick();
    void btnDeleteClick();
    void btnHelpClick();

private:
    void FillList();
    QString SelectedName() const;

    QString FFileName;
    bool FHasNames = false;
};
