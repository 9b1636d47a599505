#pragma once
// The editor's main window: menus, tool bars, the page control with one page per document,
// every command as a QAction, and the document life cycle.
#include <QAction>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include "widgets/CommandTable.h"

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMimeData;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QMenu;
class QUndoGroup;
class TDocumentForm;
class TFImageEditor;
class TFCreateDesktop;
class TPhotoForm;
struct TPhotoObject;
class TFAlbumPage;
class TFMapOverview;
class TOptionsDialog;
class TDisplayModeOffer;
class TShowTipDialog;
class TDisplayModeProvider;

enum TDocumentKind { dkNone, dkPhotoEditor, dkNewPhoto, dkAlbumManager };

// A page of the page control; it owns the document window shown in it.
class TFormTabSheet : public QWidget {
    Q_OBJECT
public:
    explicit TFormTabSheet(TDocumentForm* form, QWidget* parent = nullptr);
    TDocumentForm* Form = nullptr;
    bool Loaded = false;
    QString FileName;
};

// A Window-menu item standing for one document.
class TFormMenuItem : public QAction {
    Q_OBJECT
public:
    TFormMenuItem(TDocumentForm* form, QObject* parent);
    TDocumentForm* Form = nullptr;
};

class TReopenList;
class TFMain;

// When a command may be enabled: the rule each row of the command table names.
enum TEnableRule {
    erAlways,
    erAnyPage,
    erPhotoWindow,
    erPhotoWithObject,
    erPhotoWithFileName,
    erNewPhoto,
    erPhotoEditor,
    erAlbumPage,
    erAlbumSelected,
    erCanUndo, // the active photo's undo stack has a step to take back
    erCanRedo, // ... or one to do again
};
using TEditorCommand = Commands::TCommand<TFMain, TEnableRule>;
using TEditorCommands = Commands::TCommandTable<TFMain, TEnableRule>;

class TFMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFMain(QWidget* parent = nullptr);
    ~TFMain() override;

    // Commands (named as the action list names them).
    QAction* actNewDesktop = nullptr;
    QAction* actOpen = nullptr;
    QAction* actOpenFile = nullptr;     // File > Open file...: the desktop's file dialog
    QAction* actSave = nullptr;
    QAction* actSaveAs = nullptr;
    QAction* actSaveCopy = nullptr;     // File > Save a copy...: any folder, any format
    QAction* actSaveAsBackground = nullptr;
    QAction* actSaveProject = nullptr;
    QAction* actClose = nullptr;
    QAction* actCloseAll = nullptr;
    QAction* actPrint = nullptr;
    QAction* actDeleteObject = nullptr;
    QAction* actDeselectObject = nullptr; // Escape
    QAction* actCutObject = nullptr;      // Ctrl+X
    QAction* actCopyObject = nullptr;     // Ctrl+C
    QAction* actPasteObject = nullptr;    // Ctrl+V
    QAction* actDuplicateObject = nullptr; // Ctrl+D
    QAction* actCopyPhoto = nullptr;      // Edit > Copy photo: the flattened photo
    QAction* actNextPage = nullptr;       // Ctrl+Tab, Ctrl+PgDown
    QAction* actPreviousPage = nullptr;   // Ctrl+Shift+Tab, Ctrl+PgUp
    QAction* actSendToBack = nullptr;
    QAction* actBringToFront = nullptr;
    QAction* actBackGroundColor = nullptr;
    QAction* actBlackWhite = nullptr;
    QAction* actRotate = nullptr;
    QAction* actScalePhoto = nullptr;
    QAction* actAddTalkBalloon = nullptr;
    QAction* actAddThinkBalloon = nullptr;
    QAction* actAddScreemBalloon = nullptr;
    QAction* actAddTextBalloon = nullptr;
    QAction* actImportPhotos = nullptr;
    QAction* actAddPicture = nullptr;
    QAction* actPreviewPhoto = nullptr;
    QAction* actSendCurrentPicture = nullptr;
    QAction* actViewSlideShow = nullptr;
    QAction* actNewSlideshow = nullptr;
    QAction* actNewScreensaver = nullptr;
    QAction* actContactSheet = nullptr;
    QAction* actAlbumMaintain = nullptr;
    QAction* actAlbumOpen = nullptr;
    QAction* actAlbumNew = nullptr;
    QAction* actAlbumDelete = nullptr;
    QAction* actAlbumRename = nullptr;
    QAction* actAlbumImport = nullptr;
    QAction* actSendPhoto = nullptr;
    QAction* actSendSlideshow = nullptr;
    QAction* actHelp = nullptr;
    QAction* actUndo = nullptr;   // Edit > Undo, named after the step it takes back
    QAction* actRedo = nullptr;
    QAction* actExit = nullptr;   // the "Exit" menu item
    QAction* actAbout = nullptr;  // the "About..." menu item
    // The object menus' own items: a text object's, then a picture object's.
    QAction* actObjectText = nullptr;
    QAction* actObjectFont = nullptr;
    QAction* actObjectColor = nullptr;
    QAction* actObjectLineColor = nullptr;
    QAction* actObjectTransparent = nullptr; // checked while the object is transparent
    QAction* actPictureRotate = nullptr;
    QAction* actPictureScale = nullptr;
    QAction* actPictureTransparency = nullptr;

    // Every command of the command table, in its order.
    QList<QAction*> Actions() const;
    // The enabling rule of the command of this object name, as the table gives it.
    std::optional<TEnableRule> CommandRule(const QString& name) const;

    // Document life cycle.
    TDocumentKind ActiveDocumentKind() const;
    TDocumentForm* ActiveDocument() const;
    int PageCount() const;
    TFormTabSheet* Page(int index) const;
    TFormTabSheet* ActivePage() const;
    QList<TFormMenuItem*> WindowMenuItems() const;

    void OpenPhoto();
    // Steps after the photos have been chosen: count question, progress, one page per photo.
    void OpenPhotoFiles(const QStringList& paths);
    // The photos named on the program's command line (a desktop's "Open with" gives absolute
    // paths), made absolute against the folder the program was started in. Arguments starting
    // with '-' are options and left out, except after "--".
    static QStringList PhotosFromArguments(const QStringList& arguments, const QString& startFolder);
    // Photos to open as pages once the window is first shown and the installation is checked.
    void SetStartPhotos(const QStringList& photos) { FStartPhotos = photos; }
    bool DoOpenPhoto(const QString& selectionText);
    bool AddDocumentPage(TDocumentForm* window, const QString& path);
    void SetPageFileName(TFormTabSheet* page, const QString& path);
    TDocumentForm* FindDocumentByFileName(const QString& text) const;
    void ActivateDocument(TDocumentForm* window);
    void SelectDocumentPage(TDocumentForm* window);
    bool CloseDocument(TDocumentForm* window);
    // Whether work runs under a progress window (inserting pictures, opening photos, importing
    // into an album, writing a slideshow, making contact sheets). Such work lets the event loop
    // run so that its Cancel can be pressed, and with it this window's input; meanwhile no
    // command may take away what the work uses: the commands are refused (Help excepted) and
    // neither a page nor the program closes.
    bool WorkRunning() const;
    void RemoveDocumentPage(TDocumentForm* window);
    void CloseAll();
    void DocumentCaptionChanged(TDocumentForm* window);
    void ShowStatus(int kind, const QString& text);
    QString StatusText(int panel) const;

    // The photo window of the active page, if it is one.
    TPhotoForm* ActivePhotoForm() const;
    QUndoGroup* UndoGroup() const { return FUndoGroup; }
    // Asks the name a photo is saved under (the save-photo dialog); empty when cancelled.
    QString AskPhotoFileName(const QString& name, const QString& extension, const QString& folder,
                             const QString& prompt);

    // The object properties window shared by every photo page.
    TOptionsDialog* OptionsDialog() const { return FOptionsDialog; }
    // The album management page when it is open.
    TFAlbumPage* AlbumPage() const;
    // The file names of the photo pages (album delete and rename refuse albums in use).
    QStringList OpenPhotoFileNames() const;
    // The display-mode offer at start and the return to the user's mode at the end.
    TDisplayModeOffer& DisplayModeOffer() { return *FDisplayModeOffer; }
    // Where that offer reads and switches modes: the machine's display unless set (a given
    // provider is not owned). Takes effect for the offer at the first activation.
    void SetDisplayModeProvider(TDisplayModeProvider* provider);

    // The tip of the day at the first activation: shown once per run, window-modal (the start
    // goes on while it is open). When it closes, the state of its "don't show again" box
    // becomes the start-up setting, written to Vimo.ini when the program ends.
    void ShowStartupTip();
    // The start-up tip while it is open.
    TShowTipDialog* StartupTip() const;
    // Whether the tip is shown at the next start, as the program will write it at its end.
    bool ShowTipAtStartup() const { return FShowTip; }

    // Command handlers.
    void NewPhoto();
    void actPrintExecute();
    void actBlackWhiteExecute();
    void actRotateExecute();
    void actScalePhotoExecute();
    void actPreviewPhotoExecute();
    void actSendCurrentPictureExecute();
    void actViewSlideShowExecute();
    void actNewSlideshowExecute();
    void actNewScreensaverExecute();
    void actContactSheetExecute();
    void actAlbumMaintainExecute();
    void actAlbumOpenExecute();
    void actAlbumNewExecute();
    void actAlbumDeleteExecute();
    void actAlbumRenameExecute();
    void actAlbumImportExecute();
    void actSendPhotoExecute();
    void actSendSlideshowExecute();
    void actSaveExecute();
    void actSaveAsExecute();
    void actDeleteObjectExecute();
    void actSendToBackExecute();
    void actBringToFrontExecute();
    void actBackGroundColorExecute();
    void actAddTalkBalloonExecute();
    void actAddThinkBalloonExecute();
    void actAddScreemBalloonExecute();
    void actAddTextBalloonExecute();
    void actImportPhotosExecute();
    void actAddPictureExecute();
    void actCloseExecute();
    void actSaveAsBackgroundExecute();
    void actSaveProjectExecute();
    void actCloseAllExecute();
    void actHelpExecute();
    void actExitExecute();
    void actAboutExecute();
    void actUndoExecute();
    void actRedoExecute();
    // The object menus' items, on the selected object through the object properties window.
    void actObjectTextExecute();
    void actObjectFontExecute();
    void actObjectColorExecute();
    void actObjectLineColorExecute();
    void actObjectTransparentExecute();
    void actPictureRotateExecute();
    void actPictureScaleExecute();
    void actPictureTransparencyExecute();

    // ---- The desktop's ways in and out (DesktopCommands.cpp) ----
    // File > Open file...: the photos chosen in the file dialog, each on a page of its own.
    void OpenFile();
    // The file dialog through Qt (the desktop's own where one is set up), in the user's
    // Pictures folder, filtered to the photo formats; several files at once. Empty: cancelled.
    QStringList AskPhotoFilesToOpen();
    // The photos a drag carries: the local files (file:// URLs, from a file manager or a
    // browser) of the formats the suite opens; everything else is left out.
    static QStringList DroppedPhotos(const QMimeData* data);
    // The project files a drag carries (local files of the project format).
    static QStringList DroppedProjects(const QMimeData* data);
    // Writes the flattened photo of the active page to a file chosen in the save dialog, in
    // the format of its extension (JPEG, PNG or BMP); the page's own file, name and modified
    // state stay as they are.
    void actSaveCopyExecute();
    // Writes Photo's flattened picture to Name in the format its extension names ("jpg",
    // "jpeg", "png", "bmp"); false with the reason in Error.
    static bool WritePhotoCopy(TPhotoForm* photo, const QString& name, QString* error);
    void actDeselectObjectExecute();
    // Objects through the clipboard (ObjectClipboard.cpp). Copy keeps the selected object as
    // value data and marks the clipboard as holding it; Paste adds it to the active photo page
    // (moved onto the photo, a little aside on the page it came from) as one undoable step, or,
    // when the clipboard holds a picture of another program, that picture as a picture object.
    void actCopyObjectExecute();
    void actCutObjectExecute();
    void actPasteObjectExecute();
    void actDuplicateObjectExecute();
    void actCopyPhotoExecute();
    void actNextPageExecute();
    void actPreviousPageExecute();
    // The text an empty window shows on how to begin (hidden while a page is open).
    QLabel* EmptyWindowHint() const { return FEmptyHint; }
    // Name for a menu item or a tab, where '&' would mark a mnemonic: each '&' doubled.
    static QString ShownAsIs(QString name) { return name.replace('&', QStringLiteral("&&")); }
    // The tab's text of a page: its name, after "*" while its photo has unsaved changes.
    QString PageCaption(TFormTabSheet* page, const QString& name) const;
    // Gives every item of Menu (and of its submenus) without a mnemonic one of its own: the
    // first letter of a word not yet taken in that menu, else any such letter or digit.
    // Mnemonics already in a caption stay as they are.
    static void AssignMnemonics(QMenu* menu);
    // Rect moved (and made smaller where it must be) to lie inside Area.
    static QRect FitIntoArea(QRect rect, const QRect& area);
    // Shows the window at the place of the last run (Vimo.ini [Window]) inside the screen's
    // available area; maximised when nothing is stored or it was maximised.
    void ShowAtSavedPlace();
    // Stores the window's place and that of the object properties window.
    void SaveWindowPlace();

    // The command update: enables every command by the rules of the active document.
    void UpdateActions();

    // Reopen list of recently closed photos.
    TReopenList& ReopenList() { return *FReopenList; }
    QMenu* ReopenMenu() const { return FReopenMenu; }

    QToolButton* CloseButton() const { return FCloseButton; }
    // The pop-up menu a photo editor window gets, the one of a new-photo window, and those of
    // a text object and a picture object.
    QMenu* PopupMenu1() const { return FPopupMenu1; }
    QMenu* PopupMenu2() const { return FPopupMenu2; }
    QMenu* TextObjectMenu() const { return FTextObjectMenu; }
    QMenu* PictureObjectMenu() const { return FPictureObjectMenu; }
    bool Activated() const { return FActivated; }
    QMenu* createPopupMenu() override;

    // The window's own area (Geometry, without the window manager's Frame around it) moved and,
    // when too large, made smaller so that the frame with its title bar lies inside Area.
    static QRect FitFrameInto(const QRect& geometry, const QMargins& frame, const QRect& area);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreatePageControl();
    void CreateStatusBar();
    void CreatePopupMenus();
    void FirstActivation();
    TFImageEditor* NewImageEditor();
    void PreparePhotoForm(TPhotoForm* form);
    void InsertPictures(bool fromAlbum);
    void CreateOtherWindows();
    void PhotoSelectionChanged();
    TFormTabSheet* PageOf(TDocumentForm* window) const;
    TFormMenuItem* MenuItemOf(TDocumentForm* window) const;
    void PlaceCloseButton();
    void PageControlChange(int index);
    void RebuildReopenMenu();
    void ReopenMenuItemClick(const QString& fileName);

    // Help runs also while work runs (see WorkRunning).
    static bool RunsDuringWork(const TEditorCommand& row);
    // A window restored from maximised or full screen goes back to its normal geometry, which
    // at start is the whole available area: with the frame around it the title bar would lie
    // off the screen. Once the window manager has placed it, it is fitted into the area.
    void FitRestoredWindow();
    // Refuses a command while work runs (see WorkRunning); true when refused.
    bool RefusedDuringWork();
    // Drops on a photo page (inserted as pictures) and on the album page (imported), the
    // empty window's text following the page control's size, the properties window's place.
    bool DesktopEventFilter(QObject* watched, QEvent* event);
    void CreateEmptyWindowHint();
    void AssignMenuMnemonics();
    void UpdateEmptyWindowHint();
    void RefreshPageCaption(TDocumentForm* window);
    void PlaceOptionsDialog();

    std::unique_ptr<TEditorCommands> FCommands;
    QTabWidget* FPageControl = nullptr;
    QToolButton* FCloseButton = nullptr;
    QMenu* FWindowMenu = nullptr;
    QMenu* FReopenMenu = nullptr;
    QMenu* FPopupMenu1 = nullptr;
    QMenu* FPopupMenu2 = nullptr;
    QMenu* FTextObjectMenu = nullptr;
    QMenu* FPictureObjectMenu = nullptr;
    QUndoGroup* FUndoGroup = nullptr;
    TOptionsDialog* FOptionsDialog = nullptr;
    TDisplayModeOffer* FDisplayModeOffer = nullptr;
    QList<QLabel*> FStatusPanels;
    QTimer* tmrAction = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QToolBar* ToolBar3 = nullptr;
    QToolBar* tbrAlbum = nullptr;
    TReopenList* FReopenList = nullptr;
    QMetaObject::Connection FIdleConnection;
    bool FActivated = false;
    QStringList FStartPhotos;
    bool FClosingAll = false;
    bool FShowTip = true;
    bool FTipShown = false;
    QPointer<TShowTipDialog> FStartupTip;
    bool FInUpdate = false;
    bool FFitWhenPlaced = false; // restored a moment ago: kept inside the screen's area
    bool FChangingPage = false;
    QLabel* FEmptyHint = nullptr;
    std::unique_ptr<TPhotoObject> FCopiedObject; // what Copy took, while the clipboard is ours
    const void* FCopiedFrom = nullptr;           // the document it came from
    QByteArray FCopyMark;                        // the clipboard's mark of that copy
    void AddObjectCopy(TPhotoForm* photo, const TPhotoObject& object, bool aside);
    bool FOptionsPlaced = false;
};
