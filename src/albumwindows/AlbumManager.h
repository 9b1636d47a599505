#pragma once
// The album manager: every album as a card (a book with the album's name) to create, rename,
// delete, open and fill albums. It serves as the editor's album management page (a widget the
// main window puts into a page, with the album strip at its left) and as the album selection
// dialog (672 x 335) of the overview, the explorer and the save-photo dialog. Every change goes
// through the album storage routines.
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QPushButton;
class QScrollArea;
class TImageCard;
class TImageCardList;

// The album grid: 110 x 110 cards from (10, 10), a pitch of 115, (width) div 115 per row.
struct TAlbumGrid {
    static constexpr int CardSize = 110;
    static constexpr int Pitch = 115;
    static constexpr int Margin = 10;
    static constexpr int ScrollStep = 110;
    static int Columns(int areaWidth);
    static QPoint Position(int index, int areaWidth);
};

struct TChosenAlbum {
    QString Path; // <albums folder>/<Folder>/
    QString Name;
};

// The album pictures: <program folder>/Bookopen.bmp and Bookclose.bmp when installed there,
// otherwise the suite's own.
QString BookPicture(bool open);

struct TAlbumEntry;
// An album card's hint: "Name (Folder)".
QString AlbumHint(const TAlbumEntry& entry);

// The photo windows of the editor, for the in-use test: the files of its open photos.
using TOpenPhotoFiles = std::function<QStringList()>;
// True when a photo of the album whose cover photo is Cover is among Files (the same last
// folder name); an album without a cover photo is never in use.
bool AlbumInUse(const QString& cover, const QStringList& files);

class TFMapOverview : public QDialog {
    Q_OBJECT
public:
    enum TRole { mrPage, mrDialog };
    TFMapOverview(TRole role, QWidget* parent = nullptr);
    ~TFMapOverview() override;

    // Settings made before Start.
    QString Title;
    bool AlbumTools = true; // Delete, Rename and Import (hidden together)
    // Receives the selection text of photos to open in the editor.
    std::function<void(const QString& selectionText)> OnOpenPhotos;

    // Loads the cards of AlbumsFolder's index and selects SelectedFolder's album. The page is
    // ready then; the dialog runs modally and answers whether an album was chosen.
    void Start(const QString& albumsFolder, const QString& selectedFolder);
    bool Execute(const QString& albumsFolder, const QString& selectedFolder);

    TRole Role() const { return FRole; }
    bool HasSelection() const;
    QString SelectedAlbumName() const { return FSelectedName; }
    QString SelectedFolder() const; // folder name of the selected card, or empty
    QString SelectedAlbumPath() const; // <albums folder>/<Folder>/ of the selected card
    // <albums folder>/<Folder>/ as spelled on disk (the letter-case rule); empty for no plain name.
    QString AlbumPathOf(const QString& folder) const;
    QString SelectedCover() const;
    bool Chosen() const { return FChosen; }
    TImageCardList& Cards() { return *FCards; }
    TImageCard* CardOfFolder(const QString& folder) const;

    // The commands of the page and the dialog.
    void Refresh();
    void OpenAlbum(); // the selected album's photo window
    void NewAlbum();
    void RenameAlbum();
    void DeleteAlbum();
    void ImportPhotos();
    void SelectCard(TImageCard* card);

    QPushButton* btnHelp = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnRename = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnCancel = nullptr;

signals:
    // The selection changed (the editor's album commands follow it).
    void SelectionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The page leaves its pop-up menu to the page that holds it (the main window's album menu).
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LoadCards();
    void LayoutCards();
    void CardSelectionChanged(TImageCard* card);
    void UpdateButtons();
    void UpdateBookPictures(); // the open book on the selected card, the closed one elsewhere
    void btnOpenClick();

    TRole FRole;
    QScrollArea* FArea = nullptr;
    QWidget* FContent = nullptr;
    TImageCardList* FCards = nullptr;
    QString FAlbumsFolder;
    QString FInitialFolder;
    QString FSelectedName;
    bool FChosen = false;
    TImageCard* FClickedSelected = nullptr; // the card of a click that found it selected
};

// The album selection dialog: Title, album tools as given, CurrentDir's album selected. On OK
// the chosen album (the caller stores it as the current album).
std::optional<TChosenAlbum> SelectAlbum(
    QWidget* parent, const QString& title, const QString& currentDir, bool albumTools = true);

// The album strip of the management page: five big buttons bound to the main window's album
// commands (New, Open, Delete, Rename, Import), 65 pixels wide.
class TFAlbumDialog : public QWidget {
    Q_OBJECT
public:
    TFAlbumDialog(QAction* actNew, QAction* actOpen, QAction* actDelete, QAction* actRename, QAction* actImport,
        QWidget* parent = nullptr);
};

// The editor's album commands. Page: the management page (null when none is open). Delete
// and rename refuse an album with a photo open in the editor (OpenPhotos lists them).
void AlbumNewCommand(TFMapOverview* page);
void AlbumOpenCommand(TFMapOverview* page);
void AlbumDeleteCommand(TFMapOverview* page, const TOpenPhotoFiles& openPhotos);
void AlbumRenameCommand(TFMapOverview* page, const TOpenPhotoFiles& openPhotos);
void AlbumImportCommand(TFMapOverview* page);
// The management page, ready to be put into a page titled "Album management": borderless,
// the button column hidden, the current album selected, the album strip at its left.
TFMapOverview* CreateAlbumManagementPage(QWidget* parent, std::function<void(const QString&)> openPhotos,
    QAction* actNew, QAction* actOpen, QAction* actDelete, QAction* actRename, QAction* actImport);
