#pragma once
// The explorer: thumbnails of any folder on any mounted volume, with the volume box, the
// folder tree and the location list (the favourites), used to import photos into an album and
// to pick picture files for a photo.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;
class TImageCard;
class TThumbnailArea;

// Given the chosen photos as a selection text and the name (in/out); answers whether the
// explorer may close.
using TImportHandler = std::function<bool(const QString& selectionText, QString& name)>;

class TFExplore : public QDialog {
    Q_OBJECT
public:
    explicit TFExplore(QWidget* parent = nullptr);
    ~TFExplore() override;

    // Settings made before Execute.
    QString Caption;
    QString CancelCaption; // empty: "Cancel"
    bool CloseAfterImport = true;
    bool CaptionShowsAlbum = true;
    bool AlbumLabel = true; // the top bar and the folder tree
    bool DoubleClickImports = true;
    bool AlbumTools = true;
    TImportHandler OnImport;
    QString Name;
    // The album an import goes into: the album label names it instead of the shown folder's.
    QString ImportAlbumName;

    // Runs modally from StartFolder (the first favourite when empty); true when confirmed.
    bool Execute(const QString& startFolder = QString());
    // Execute without running modally; Finish writes the location list back.
    void Prepare(const QString& startFolder = QString());
    void Finish();
    QString SelectionText() const;
    QStringList SelectedFiles() const;

    // Goes to Folder; while it is not accessible the user is asked to retry or abort, which
    // goes to the home folder. Answers the folder shown.
    QString GoToFolder(const QString& folder);
    QString CurrentFolder() const { return FFolder; }
    QStringList Locations() const { return FLocations; }
    void btnImportClick();
    // "Change photosize...": the file size dialog on the selected photo.
    void btnSizeClick();
    void ReloadThumbnails();
    void LocationEntered(const QString& text);
    void DriveChosen(int index);

    TThumbnailArea* Thumbnails() const { return FArea; }
    QComboBox* cbDrive = nullptr;
    QTreeView* tvFolders = nullptr;
    QComboBox* cbLocation = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnSize = nullptr; // enabled while exactly one usable photo is selected
    QPushButton* btnCancel = nullptr;
    QPushButton* btnAlbum = nullptr;
    QLabel* lbAlbum = nullptr;
    QWidget* pnTop = nullptr;

    // How an unreachable folder or volume is answered: true = Retry. The platform's box unless set.
    std::function<bool(const QString& message)> AskRetry;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Photos dropped on the window are imported as the chosen ones are.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ShowFolder(const QString& folder);
    void ShowAlbum(const QString& folder);
    void FillLocations();
    void ThumbnailSelectionChanged(TImageCard* card);
    void btnAlbumClick();
    bool Retry(const QString& message);

    TThumbnailArea* FArea = nullptr;
    QFileSystemModel* FModel = nullptr;
    QString FFolder;
    QString FStartFolder;
    QString FBaseCaption;
    QString FAlbumName;
    QStringList FLocations;
    bool FFilling = false;
};

// The folders the explorer may look at without asking: it and its parents exist and can be read.
bool FolderAccessible(const QString& folder);
// The location list after an import from Folder: Folder first, an equal entry removed, at most
// 21 entries.
QStringList LocationsAfterImport(const QStringList& locations, const QString& folder);

// Import into an album through the explorer, as the overview and the album manager do it:
// start at the last import folder (or the picture folder), stay open after each import.
// AfterImport runs after every import (the album manager refreshes its cards).
void ImportThroughExplorer(QWidget* parent, const QString& albumPath, const QString& albumName, bool albumTools,
    std::function<void()> afterImport = {});

// "From file...": picture files chosen in the explorer, started at its first location.
QStringList PickPictureFiles(QWidget* parent, const QString& caption);
