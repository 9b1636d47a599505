#pragma once
// The photo overview: the thumbnails of one album folder, from which the user picks photos to
// open, insert, print, mail or show, with an ordered "Selected photos" strip; it also turns,
// resizes, deletes and imports the album's photos.
//
// Callers that only want photos use PickPhotos with one of the settings below.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;
class TImageCard;
class TThumbnailArea;
class TThumbnailCard;

// Given the chosen photos as a selection text and the remembered name (in/out); answers
// whether they were taken (saved, used): only then may the window close and does the strip
// count as unchanged.
using TConfirmHandler = std::function<bool(const QString& selectionText, QString& name)>;

// Everything a caller sets before the overview runs.
struct TPhotoPick {
    QString Caption; // the window caption (the album's name is added to it)
    QString ConfirmCaption; // empty: "OK"
    QString CancelCaption; // empty: "Cancel"
    bool SingleSelect = false;
    bool AlbumButton = true; // "Select photo album..." and the album label
    bool AlbumTools = true; // Delete, Rename and Import in the album selection dialog
    bool PhotoTools = false; // "Change photosize...", "Rotate photo", "Delete selected photo"
    bool Strip = true; // the "Selected photos" strip
    bool ImportButton = true; // "Import photos..." (Insert imports also when it is hidden)
    bool CloseOnOK = true;
    bool Projects = false; // project files are listed too, to be opened with their objects
    QString HelpTopic;
    QString CloseQuestion; // asked on closing when the strip changed and a confirm handler is set
    TConfirmHandler OnConfirm; // given the strip's photos when the strip is shown, else the chosen thumbnails
    QString RememberedName;
};

// The settings of the editor's callers.
TPhotoPick OpenPhotoPick(); // "Open photo...": single photos to open
TPhotoPick InsertPhotosPick(); // "Photos...": photos to insert into a photo
TPhotoPick StripPick(const QString& caption); // slideshow and screensaver: an ordered list

struct TPhotoPickResult {
    bool Confirmed = false;
    QStringList Photos; // the chosen thumbnails, in the order they were chosen
    QStringList Strip; // the strip, in its order
};

// Runs the overview modally on Folder (the current album when empty). With the strip shown
// the caller's list is Result.Strip; otherwise Result.Photos.
TPhotoPickResult PickPhotos(QWidget* parent, const TPhotoPick& pick, const QString& folder = QString());

class TFImageOverview : public QDialog {
    Q_OBJECT
public:
    explicit TFImageOverview(QWidget* parent = nullptr);
    ~TFImageOverview() override;

    TPhotoPick Settings;
    // Applies Settings, loads Folder's thumbnails and runs modally; true when confirmed.
    bool Execute(const QString& folder);
    // Execute without running modally: settings applied, thumbnails loading, keys watched.
    void Prepare(const QString& folder);

    QString SelectionText() const; // the chosen thumbnails in selection order
    QStringList SelectedFiles() const;
    QString StripSelectionText() const;
    QStringList StripFiles() const;
    QString CurrentFolder() const { return FFolder; }
    QString AlbumName() const { return FAlbumName; }
    bool StripChanged() const { return FStripChanged; }

    // The parts of the window, for the program and its tests.
    TThumbnailArea* Thumbnails() const { return FArea; }
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnAlbum = nullptr;
    QPushButton* btnSize = nullptr;
    QPushButton* btnRotate = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnImport = nullptr;
    QLabel* lbAlbum = nullptr;
    QWidget* pnStrip = nullptr;
    QPushButton* btnDeselectAll = nullptr;
    QPushButton* btnDeselect = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnForward = nullptr;
    QToolButton* btnScrollLeft = nullptr;
    QToolButton* btnScrollRight = nullptr;
    // The strip's entries in order, and the one selected (-1: none).
    QList<TThumbnailCard*> StripCards() const;
    int StripSelected() const { return FStripSelected; }
    int StripFirstShown() const { return FStripFirst; }
    void ClickStripEntry(int index);

    // The commands (buttons and keys).
    void btnOKClick();
    void btnAlbumClick();
    void btnRotateClick();
    void btnSizeClick();
    void btnDeleteClick();
    void btnImportClick();
    void btnDeselectAllClick();
    void btnDeselectClick();
    void btnBackClick();
    void btnForwardClick();
    void ScrollStrip(int by);
    void ReloadThumbnails();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Photos dropped on the window are imported into the album it shows.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SetFolder(const QString& folder);
    void ThumbnailSelectionChanged(TImageCard* card);
    void UpdateButtons();
    void AddToStrip(const QString& file);
    void LayoutStrip(bool showLast);
    void UpdateStripButtons();
    void DeselectThumbnailsOf(const QString& file);
    void DisablePhotoCommands();
    bool KeyDown(QKeyEvent* event);

    TThumbnailArea* FArea = nullptr;
    QWidget* FStripArea = nullptr;
    QString FFolder;
    QString FBaseCaption;
    QString FAlbumName;
    QList<TThumbnailCard*> FStrip;
    int FStripFirst = 0;
    int FStripSelected = -1;
    bool FStripChanged = false;
    bool FClosingAsked = false;
};
