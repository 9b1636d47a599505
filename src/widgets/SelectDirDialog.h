#pragma once
// The suite's folder chooser: drives, a folder tree and optionally the files of the folder
// that match a mask; answers the chosen folder or file.
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

class TFSelectDirDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFSelectDirDialog(QWidget* parent = nullptr);

    void SetPrompt(const QString& text);
    // Shows or hides the file list; without it a folder alone is the answer.
    void ShowFiles(bool visible);
    // Opens at StartFolder (ignored when it cannot be opened) and answers whether OK was chosen.
    bool Execute(const QString& startFolder);
    QString SelectedFolder() const;
    QString SelectedFile() const;

    // The file list's mask, "*.SHW" unless set; matched without regard to case.
    void SetMask(const QString& mask);
    // Moves the tree to Folder; false (nothing changes) when it cannot be opened.
    bool SetFolder(const QString& folder);

    // The drives offered: the home folder first, then every mounted volume with a real file system.
    static QStringList DriveRoots();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void DriveComboBox1Change(int index);
    void DirectoryListBox1Change();
    void FileListBox1Click();
    void btnOKClick();
    void FillDrives();
    void SelectDriveOf(const QString& folder);
    void FillTree(const QString& root);
    void FillChildren(QTreeWidgetItem* item);
    QString ItemPath(const QTreeWidgetItem* item) const;
    void FillFiles();

    QLabel* lbSelectDir;
    QComboBox* DriveComboBox1;
    QSplitter* Splitter1;
    QTreeWidget* DirectoryListBox1;
    QListWidget* FileListBox1;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QString FMask = "*.SHW";
    QString FFolder;
    QString FTreeRoot;
    bool FFilesShown = true;
    bool FResult = false;
    bool FFilling = false;
};
