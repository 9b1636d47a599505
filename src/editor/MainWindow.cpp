/*
 * Runs the main window: a tab and a Window menu item for each open document, and an action for
 * each row of the command table. A document enters through AddDocumentPage, which gives it a
 * sheet, and a photo is read when ActivateDocument first shows it; CloseDocument asks it to close
 * and RemoveDocumentPage deletes sheet and window together. UpdateActions works out the commands'
 * states afresh from the active page, its selection and running work, whenever the event loop goes
 * idle or a page reports a change. The flags FChangingPage, FClosingAll and FInUpdate keep these
 * paths from setting each other off midway.
 */
#include "editor/MainWindow.h"
#include "albums/AlbumIndex.h"
#include "widgets/MessageDialog.h"
#include "widgets/ProgressDialog.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/StartupGlobals.h"
#include "common/SystemSettings.h"
#include "widgets/HelpWindow.h"
#include "document/PhotoDocument.h"
#include "photoview/PhotoView.h"
#include "editor/AlbumPage.h"
#include "editor/CreateDesktop.h"
#include "albumwindows/AlbumManager.h"
#include "albumwindows/PhotoOverview.h"
#include "editor/DisplayModeOffer.h"
#include "photoview/AboutBox.h"
#include "photoview/EditOptionsStrip.h"
#include "photoview/OptionsDialog.h"
#include "dialogs/PhotoDialogs.h"
#include "photoview/PreviewWindow.h"
#include "photoview/TipDialog.h"
#include "editor/DocumentForm.h"
#include "editor/ImageEditor.h"
#include "editor/SaveFotoDialog.h"
#include "editor/SuiteIcons.h"
#include "editor/ReopenList.h"
#include "common/VimoSettings.h"
#include "editor/ComicPage.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QWindowStateChangeEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include "widgets/PlatformMessage.h"
#include <QMessageBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoGroup>
#include <QUndoStack>

#include <utility>

// The sheet just notes the form here. AddDocumentPage makes the form its child, and from then on
// deleting the sheet deletes the form too.
TFormTabSheet::TFormTabSheet(TDocumentForm* form, QWidget* parent)
    : QWidget(parent)
    , Form(form)
{
}

TFormMenuItem::TFormMenuItem(TDocumentForm* form, QObject* parent)
    : QAction(parent)
    , Form(form)
{
    // ActivateDocument checks the item of the page shown; a click flips the check by itself, and
    // ActivateDocument then sets it right again.
    setCheckable(true);
}

namespace {

QString FileNameWithoutExtension(const QString& path)
{
    // Folder and quotes go first, then everything from the last dot on: "holiday.beach.jpg" gives
    // "holiday.beach", a name without a dot stays whole and ".jpg" gives an empty text.
    QString name = FileNameOfPath(path);
    name.remove('"');
    const int dot = name.lastIndexOf('.');
    return dot >= 0 ? name.left(dot) : name;
}

// The main window's smallest size, kept inside the screen's available area (a 1920 x 1080
// screen at a scale factor of 2 has only 540 logical pixels of height), with room left for the
// window's frame and title bar.
QSize MainMinimumSize()
{
    // On a 1920 x 1080 screen at factor 2 with no panel, the area is 960 x 540; less 16 and 40
    // that is 944 x 500, so the result is 664 x 500. Without a screen the full size stands.
    QSize size(664, 544);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() - QSize(16, 40));
    return size;
}

// Pictures for the tool bars when the desktop offers no icon theme.
QIcon FallbackIcon(const char* name)
{
    static const struct {
        const char* Name;
        QStyle::StandardPixmap Pixmap;
    } map[] = {
        {"document-new", QStyle::SP_FileIcon},
        {"document-open", QStyle::SP_DialogOpenButton},
        {"document-save", QStyle::SP_DialogSaveButton},
        {"document-save-as", QStyle::SP_DriveFDIcon},
        {"window-close", QStyle::SP_DialogCloseButton},
        {"document-print", QStyle::SP_ComputerIcon},
        {"help-contents", QStyle::SP_DialogHelpButton},
        {"edit-delete", QStyle::SP_TrashIcon},
        {"object-rotate-right", QStyle::SP_BrowserReload},
        {"preferences-desktop-wallpaper", QStyle::SP_DesktopIcon},
    };
    for (const auto& m : map)
        if (qstrcmp(m.Name, name) == 0)
            return QApplication::style()->standardIcon(m.Pixmap);
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

// The platform's message box, its buttons captioned from the string table.
QMessageBox::StandardButton PlatformBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                        QMessageBox::StandardButtons buttons)
{
    return PlatformMessage::Ask(parent, icon, QApplication::applicationName(), Res::Display(text), buttons);
}

QMessageBox::StandardButton Confirm(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons)
{
    return PlatformBox(parent, QMessageBox::Question, text, buttons);
}

} // namespace

// Every command of the main window: the menus' and tool bars' commands, the pop-up menus' items
// and the keys. Undo and Redo are the undo group's actions (named after the step), run through
// the table like every other command.
static const TEditorCommand GCommands[] = {
    {&TFMain::actNewDesktop, "actNewDesktop", Res::TextId("ActNewDesktop"), Res::TextId("ActNewDesktopHint"), {QKeySequence::New}, "document-new", erAlways, &TFMain::NewPhoto},
    {&TFMain::actOpen, "actOpen", Res::TextId("ActOpen"), Res::TextId("ActOpenHint"), {Qt::CTRL | Qt::SHIFT | Qt::Key_O}, "document-open", erAlways, &TFMain::OpenPhoto},
    {&TFMain::actOpenFile, "actOpenFile", Res::TextId("ActOpenFile"), Res::TextId("ActOpenFileHint"), {QKeySequence::Open}, "document-open", erAlways, &TFMain::OpenFile},
    {&TFMain::actSave, "actSave", Res::TextId("ActSave"), Res::TextId("ActSaveHint"), {QKeySequence::Save}, "document-save", erPhotoWithFileName, &TFMain::actSaveExecute},
    {&TFMain::actSaveAs, "actSaveAs", Res::TextId("ActSaveAs"), Res::TextId("ActSaveAsHint"), {Qt::CTRL | Qt::SHIFT | Qt::Key_S}, "document-save-as", erPhotoWindow, &TFMain::actSaveAsExecute},
    {&TFMain::actSaveCopy, "actSaveCopy", Res::TextId("ActSaveCopy"), Res::TextId("ActSaveCopyHint"), {}, nullptr, erPhotoWindow, &TFMain::actSaveCopyExecute},
    {&TFMain::actSaveProject, "actSaveProject", Res::TextId("ActSaveProject"), Res::TextId("ActSaveProjectHint"), {}, nullptr, erPhotoWindow, &TFMain::actSaveProjectExecute},
    {&TFMain::actSaveAsBackground, "actSaveAsBackground", Res::TextId("ActSaveAsBackground"), nullptr, {}, "preferences-desktop-wallpaper", erPhotoWindow, &TFMain::actSaveAsBackgroundExecute},
    {&TFMain::actClose, "actClose", Res::TextId("ActClose"), Res::TextId("ActCloseHint"), {QKeySequence::Close}, "window-close", erAnyPage, &TFMain::actCloseExecute},
    {&TFMain::actCloseAll, "actCloseAll", Res::TextId("ActCloseAll"), nullptr, {}, nullptr, erAnyPage, &TFMain::actCloseAllExecute},
    {&TFMain::actPrint, "actPrint", Res::TextId("ActPrint"), Res::TextId("ActPrintHint"), {QKeySequence::Print}, "document-print", erPhotoWindow, &TFMain::actPrintExecute},
    {&TFMain::actExit, "Exit1", Res::TextId("MenuExit"), nullptr, {QKeySequence::Quit}, nullptr, erAlways, &TFMain::actExitExecute},
    {&TFMain::actDeleteObject, "actDeleteObject", Res::TextId("ActDeleteObject"), Res::TextId("ActDeleteObjectHint"), {QKeySequence::Delete}, "edit-delete", erPhotoWithObject, &TFMain::actDeleteObjectExecute},
    {&TFMain::actDeselectObject, "actDeselectObject", Res::TextId("ActDeselectObject"), nullptr, {Qt::Key_Escape}, nullptr, erPhotoWithObject, &TFMain::actDeselectObjectExecute},
    {&TFMain::actCutObject, "actCutObject", Res::TextId("ActCutObject"), nullptr, {QKeySequence::Cut}, "edit-cut", erPhotoWithObject, &TFMain::actCutObjectExecute},
    {&TFMain::actCopyObject, "actCopyObject", Res::TextId("ActCopyObject"), nullptr, {QKeySequence::Copy}, "edit-copy", erPhotoWithObject, &TFMain::actCopyObjectExecute},
    {&TFMain::actPasteObject, "actPasteObject", Res::TextId("ActPasteObject"), nullptr, {QKeySequence::Paste}, "edit-paste", erPhotoWindow, &TFMain::actPasteObjectExecute},
    {&TFMain::actDuplicateObject, "actDuplicateObject", Res::TextId("ActDuplicateObject"), nullptr, {Qt::CTRL | Qt::Key_D}, nullptr, erPhotoWithObject, &TFMain::actDuplicateObjectExecute},
    {&TFMain::actCopyPhoto, "actCopyPhoto", Res::TextId("ActCopyPhoto"), Res::TextId("ActCopyPhotoHint"), {}, nullptr, erPhotoWindow, &TFMain::actCopyPhotoExecute},
    {&TFMain::actUndo, "actUndo", Res::TextId("MenuUndo"), nullptr, {QKeySequence::Undo}, nullptr, erCanUndo, &TFMain::actUndoExecute},
    {&TFMain::actRedo, "actRedo", Res::TextId("MenuRedo"), nullptr, {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y}, nullptr, erCanRedo, &TFMain::actRedoExecute},
    {&TFMain::actSendToBack, "actSendToBack", Res::TextId("ActSendToBack"), nullptr, {}, nullptr, erPhotoWithObject, &TFMain::actSendToBackExecute},
    {&TFMain::actBringToFront, "actBringToFront", Res::TextId("ActBringToFront"), nullptr, {}, nullptr, erPhotoWithObject, &TFMain::actBringToFrontExecute},
    {&TFMain::actBackGroundColor, "actBackGroundColor", Res::TextId("ActBackGroundColor"), nullptr, {}, nullptr, erNewPhoto, &TFMain::actBackGroundColorExecute},
    {&TFMain::actBlackWhite, "actBlackWhite", Res::TextId("ActBlackWhite"), nullptr, {}, nullptr, erPhotoEditor, &TFMain::actBlackWhiteExecute},
    {&TFMain::actRotate, "actRotate", Res::TextId("ActRotate"), nullptr, {}, "object-rotate-right", erPhotoWindow, &TFMain::actRotateExecute},
    {&TFMain::actScalePhoto, "actScalePhoto", Res::TextId("ActScalePhoto"), nullptr, {}, nullptr, erPhotoWindow, &TFMain::actScalePhotoExecute},
    {&TFMain::actAddTalkBalloon, "actAddTalkBalloon", Res::TextId("ActAddTalkBalloon"), Res::TextId("ActAddTalkBalloonHint"), {}, nullptr, erPhotoWindow, &TFMain::actAddTalkBalloonExecute},
    {&TFMain::actAddThinkBalloon, "actAddThinkBalloon", Res::TextId("ActAddThinkBalloon"), Res::TextId("ActAddThinkBalloonHint"), {}, nullptr, erPhotoWindow, &TFMain::actAddThinkBalloonExecute},
    {&TFMain::actAddScreemBalloon, "actAddScreemBalloon", Res::TextId("ActAddScreemBalloon"), Res::TextId("ActAddScreemBalloonHint"), {}, nullptr, erPhotoWindow, &TFMain::actAddScreemBalloonExecute},
    {&TFMain::actAddTextBalloon, "actAddTextBalloon", Res::TextId("ActAddTextBalloon"), Res::TextId("ActAddTextBalloonHint"), {}, nullptr, erPhotoWindow, &TFMain::actAddTextBalloonExecute},
    {&TFMain::actImportPhotos, "actImportPhotos", Res::TextId("ActImportPhotos"), Res::TextId("ActImportPhotosHint"), {}, nullptr, erPhotoWindow, &TFMain::actImportPhotosExecute},
    {&TFMain::actAddPicture, "actAddPicture", Res::TextId("ActAddPicture"), Res::TextId("ActAddPictureHint"), {}, nullptr, erPhotoWindow, &TFMain::actAddPictureExecute},
    {&TFMain::actPreviewPhoto, "actPreviewPhoto", Res::TextId("ActPreviewPhoto"), nullptr, {}, nullptr, erPhotoWindow, &TFMain::actPreviewPhotoExecute},
    {&TFMain::actSendCurrentPicture, "actSendCurrentPicture", Res::TextId("ActSendCurrentPicture"), nullptr, {}, nullptr, erPhotoWindow, &TFMain::actSendCurrentPictureExecute},
    {&TFMain::actViewSlideShow, "actViewSlideShow", Res::TextId("ActViewSlideShow"), nullptr, {}, nullptr, erAlways, &TFMain::actViewSlideShowExecute},
    {&TFMain::actNewSlideshow, "actNewSlideshow", Res::TextId("ActNewSlideshow"), nullptr, {}, nullptr, erAlways, &TFMain::actNewSlideshowExecute},
    {&TFMain::actNewScreensaver, "actNewScreensaver", Res::TextId("ActNewScreensaver"), nullptr, {}, nullptr, erAlways, &TFMain::actNewScreensaverExecute},
    {&TFMain::actContactSheet, "actContactSheet", Res::TextId("ActContactSheet"), nullptr, {}, nullptr, erAlways, &TFMain::actContactSheetExecute},
    {&TFMain::actAlbumMaintain, "actAlbumMaintain", Res::TextId("ActAlbumMaintain"), nullptr, {}, nullptr, erAlways, &TFMain::actAlbumMaintainExecute},
    {&TFMain::actAlbumOpen, "actAlbumOpen", Res::TextId("ActAlbumOpen"), nullptr, {}, nullptr, erAlbumSelected, &TFMain::actAlbumOpenExecute},
    {&TFMain::actAlbumNew, "actAlbumNew", Res::TextId("ActAlbumNew"), Res::TextId("ActAlbumNewHint"), {}, nullptr, erAlbumPage, &TFMain::actAlbumNewExecute},
    {&TFMain::actAlbumDelete, "actAlbumDelete", Res::TextId("ActAlbumDelete"), Res::TextId("ActAlbumDeleteHint"), {}, nullptr, erAlbumSelected, &TFMain::actAlbumDeleteExecute},
    {&TFMain::actAlbumRename, "actAlbumRename", Res::TextId("ActAlbumRename"), Res::TextId("ActAlbumRenameHint"), {}, nullptr, erAlbumSelected, &TFMain::actAlbumRenameExecute},
    {&TFMain::actAlbumImport, "actAlbumImport", Res::TextId("ActAlbumImport"), Res::TextId("ActAlbumImportHint"), {}, nullptr, erAlbumSelected, &TFMain::actAlbumImportExecute},
    {&TFMain::actSendPhoto, "actSendPhoto", Res::TextId("ActSendPhoto"), nullptr, {}, nullptr, erAlways, &TFMain::actSendPhotoExecute},
    {&TFMain::actSendSlideshow, "actSendSlideshow", Res::TextId("ActSendSlideshow"), nullptr, {}, nullptr, erAlways, &TFMain::actSendSlideshowExecute},
    {&TFMain::actHelp, "actHelp", Res::TextId("ActHelp"), Res::TextId("ActHelpHint"), {QKeySequence::HelpContents}, "help-contents", erAlways, &TFMain::actHelpExecute},
    {&TFMain::actAbout, "About1", Res::TextId("MenuAbout"), nullptr, {}, nullptr, erAlways, &TFMain::actAboutExecute},
    {&TFMain::actNextPage, "actNextPage", Res::TextId("ActNextPage"), nullptr, {Qt::CTRL | Qt::Key_Tab, Qt::CTRL | Qt::Key_PageDown}, nullptr, erAnyPage, &TFMain::actNextPageExecute},
    {&TFMain::actPreviousPage, "actPreviousPage", Res::TextId("ActPreviousPage"), nullptr, {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, Qt::CTRL | Qt::Key_PageUp}, nullptr, erAnyPage, &TFMain::actPreviousPageExecute},
    // The object menus' own items, working through the object properties window.
    {&TFMain::actObjectText, "actObjectText", Res::TextId("MenuObjectText"), nullptr, {}, nullptr, erPhotoWithObject, &TFMain::actObjectTextExecute},
    {&TFMain::actObjectFont, "actObjectFont", Res::TextId("MenuObjectFont"), nullptr, {}, nullptr, erPhotoWithObject, &TFMain::actObjectFontExecute},
    {&TFMain::actObjectColor, "actObjectColor", Res::TextId("MenuObjectColor"), nullptr, {}, nullptr, erPhotoWithObject, &TFMain::actObjectColorExecute},
    {&TFMain::actObjectLineColor, "actObjectLineColor", Res::TextId("MenuObjectLineColor"), nullptr, {}, nullptr, erPhotoWithObject, &TFMain::actObjectLineColorExecute},
    {&TFMain::actObjectTransparent, "actObjectTransparent", Res::TextId("MenuObjectTransparent"), nullptr, {}, nullptr, erPhotoWithObject, &TFMain::actObjectTransparentExecute, true},
    {&TFMain::actPictureRotate, "actPictureRotate", Res::TextId("MenuObjectRotate"), nullptr, {}, nullptr, erPhotoWithObject, &TFMain::actPictureRotateExecute},
    {&TFMain::actPictureScale, "actPictureScale", Res::TextId("MenuObjectScale"), nullptr, {}, nullptr, erPhotoWithObject, &TFMain::actPictureScaleExecute},
    {&TFMain::actPictureTransparency, "actPictureTransparency", Res::TextId("MenuObjectTransparent"), nullptr, {}, nullptr, erPhotoWithObject, &TFMain::actPictureTransparencyExecute},
};

TFMain::TFMain(QWidget* parent)
    : QMainWindow(parent)
    , FReopenList(new TReopenList)
{
    setObjectName("FMain");
    setWindowTitle(Res::Text("MainCaption"));
    setMinimumSize(MainMinimumSize());
    QFont f("MS Sans Serif");
    f.setPointSize(8);
    setFont(f);

    // Actions come first because menus, tool bars and the close button take them. The page control
    // and the status panels must exist before UpdateActions counts pages and writes texts, and the
    // object properties window needs actDeleteObject.
    CreateActions();
    CreateMenus();
    CreateToolBars();
    CreatePageControl();
    CreateStatusBar();
    CreatePopupMenus();
    CreateOtherWindows();

    // Main window creation.
    FActivated = false;
    FClosingAll = false;
    FReopenList->Load();
    RebuildReopenMenu();
    SetHelpFile(JoinPath(ProgramDir, "PhotoHelp.html"));
    // Read once and kept in FShowTip, which the tip window may change; closeEvent writes it back.
    FShowTip = VimoSettings::ShowTip();
    FTipShown = false;

    // The command update runs whenever the program becomes idle.
    FIdleConnection = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                              [this] { UpdateActions(); });
    UpdateActions();
}

TFMain::~TFMain()
{
    // Cut before the members go: the dispatcher outlives the window, and an idle notice during
    // destruction would run UpdateActions on deleted objects.
    disconnect(FIdleConnection);
    delete FDisplayModeOffer;
    delete FReopenList;
}

void TFMain::CreateActions()
{
    // Made before the commands, because the make function below takes Undo and Redo from it while
    // Create runs.
    FUndoGroup = new QUndoGroup(this);
    FCommands = std::make_unique<TEditorCommands>(GCommands);
    const auto icon = [](const TEditorCommand& row) {
        // The suite's own picture wins. Without one, a row that names an icon gets the desktop
        // theme's picture or the fallback, and a row that names none stays without a picture.
        const QIcon own = SuiteIcon(QString::fromLatin1(row.Id));
        if (!own.isNull() || !row.Icon)
            return own;
        return QIcon::fromTheme(row.Icon, FallbackIcon(row.Icon));
    };
    // Undo and Redo are the undo group's actions, named after the step they take back or do
    // again; they run through the table's handlers, so that work can refuse them.
    const auto make = [this](const TEditorCommand& row) -> QAction* {
        QAction* action = nullptr;
        if (row.Field == &TFMain::actUndo) {
            action = FUndoGroup->createUndoAction(this, Res::Text(row.Caption));
            // createUndoAction has already tied the action to the group's undo(). Left in place,
            // that link would take back two steps for each trigger, one directly and one through
            // actUndoExecute, and would also slip past the refusal during work.
            disconnect(action, &QAction::triggered, FUndoGroup, &QUndoGroup::undo);
        } else if (row.Field == &TFMain::actRedo) {
            action = FUndoGroup->createRedoAction(this, Res::Text(row.Caption));
            disconnect(action, &QAction::triggered, FUndoGroup, &QUndoGroup::redo);
        }
        // Null for the other rows leaves the making of their action to Create.
        return action;
    };
    // Only Help may run while work under a progress window goes on.
    const auto run = [this](const TEditorCommand& row) {
        if (RunsDuringWork(row) || !RefusedDuringWork())
            (this->*row.Handler)();
    };
    FCommands->Create(this, icon, make, run);
}

bool TFMain::RunsDuringWork(const TEditorCommand& row)
{
    // Compares the handler, not the name. The run function and UpdateActions both ask here, so
    // what stays enabled during work is also what may run.
    return row.Handler == &TFMain::actHelpExecute;
}

QList<QAction*> TFMain::Actions() const { return FCommands->Actions(); }

std::optional<TEnableRule> TFMain::CommandRule(const QString& name) const
{
    // An unknown name has no row and gives no value, so a caller can tell it from a real rule.
    const TEditorCommand* row = FCommands->Row(name);
    return row ? std::optional<TEnableRule>(row->Enabling) : std::nullopt;
}

// Goes through closeEvent, so a page that refuses to close keeps the program open.
void TFMain::actExitExecute() { close(); }

// Works on the stack ActivateDocument made active; with no active stack the group does nothing.
void TFMain::actUndoExecute() { FUndoGroup->undo(); }

void TFMain::actRedoExecute() { FUndoGroup->redo(); }

void TFMain::CreateMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(Res::Text("MenuFile"));
    file->addAction(actNewDesktop);
    file->addAction(actOpen);
    file->addAction(actOpenFile);
    FReopenMenu = file->addMenu(Res::Text("MenuReopenPhoto"));
    file->addSeparator();
    file->addAction(actSave);
    file->addAction(actSaveAs);
    file->addAction(actSaveCopy);
    file->addAction(actSaveProject);
    file->addAction(actSaveAsBackground);
    // The store of working states: on or off, and emptied.
    QAction* keepComics = file->addAction(Res::Text("ActKeepComics"));
    keepComics->setObjectName("actKeepComics");
    keepComics->setCheckable(true);
    keepComics->setChecked(ComicPage::Enabled());
    connect(file, &QMenu::aboutToShow, keepComics, [keepComics] { keepComics->setChecked(ComicPage::Enabled()); });
    // Listens to triggered, not toggled: the setChecked above sends toggled too, and would then
    // write back the value it has just read.
    connect(keepComics, &QAction::triggered, this, [](bool on) { VimoSettings::SetKeepComicStates(on); });
    QAction* clearComics = file->addAction(Res::Text("ActClearComics"));
    clearComics->setObjectName("actClearComics");
    connect(clearComics, &QAction::triggered, this, [this] {
        // A store that could not be emptied is named by its folder in a warning; success is a
        // short status text.
        if (ComicPage::ClearStore())
            ShowStatus(2, Res::Text("ComicsCleared"));
        else
            PlatformBox(this, QMessageBox::Warning, Res::FormatText("CannotBeProcessed", TComicStore::DefaultFolder()),
                        QMessageBox::Ok);
    });
    file->addAction(actClose);
    file->addAction(actCloseAll);
    file->addSeparator();
    file->addAction(actPrint);
    file->addSeparator();
    file->addAction(actExit);
    // Checked at each opening because entries come and go: a closed photo adds one and a reopened
    // photo takes one away.
    connect(file, &QMenu::aboutToShow, this, [this] { FReopenMenu->setEnabled(FReopenList->Count() > 0); });

    QMenu* edit = bar->addMenu(Res::Text("MenuEdit"));
    edit->addAction(actUndo);
    edit->addAction(actRedo);
    edit->addSeparator();
    edit->addAction(actCutObject);
    edit->addAction(actCopyObject);
    edit->addAction(actPasteObject);
    edit->addAction(actDuplicateObject);
    edit->addAction(actCopyPhoto);
    edit->addSeparator();
    edit->addAction(actDeleteObject);
    edit->addAction(actDeselectObject);
    edit->addSeparator();
    edit->addAction(actSendToBack);
    edit->addAction(actBringToFront);
    edit->addSeparator();
    edit->addAction(actBackGroundColor);
    edit->addAction(actBlackWhite);
    edit->addAction(actRotate);
    edit->addAction(actScalePhoto);

    QMenu* insert = bar->addMenu(Res::Text("MenuInsert"));
    insert->addAction(actAddTalkBalloon);
    insert->addAction(actAddScreemBalloon);
    insert->addAction(actAddThinkBalloon);
    insert->addAction(actAddTextBalloon);
    insert->addAction(actImportPhotos);
    insert->addAction(actAddPicture);

    QMenu* view = bar->addMenu(Res::Text("MenuView"));
    view->addAction(actViewSlideShow);
    view->addSeparator();
    view->addAction(actPreviewPhoto);

    QMenu* create = bar->addMenu(Res::Text("MenuCreate"));
    create->addAction(actNewSlideshow);
    create->addAction(actNewScreensaver);
    create->addAction(actContactSheet);

    QMenu* album = bar->addMenu(Res::Text("MenuAlbum"));
    album->addAction(actAlbumMaintain);
    album->addSeparator();
    album->addAction(actAlbumOpen);
    album->addAction(actAlbumNew);
    album->addAction(actAlbumDelete);
    album->addAction(actAlbumRename);
    album->addSeparator();
    album->addAction(actAlbumImport);

    QMenu* email = bar->addMenu(Res::Text("MenuEmail"));
    email->addAction(actSendPhoto);
    email->addAction(actSendSlideshow);
    email->addSeparator();
    QAction* sendCurrent = email->addAction(Res::Text("MenuSendCurrentPhoto"));
    sendCurrent->setObjectName("SendCurrentPhoto1");
    // The item carries its own caption but follows the command's state and trigger.
    connect(sendCurrent, &QAction::triggered, actSendCurrentPicture, &QAction::trigger);
    connect(actSendCurrentPicture, &QAction::changed, sendCurrent,
            [sendCurrent, this] { sendCurrent->setEnabled(actSendCurrentPicture->isEnabled()); });

    FWindowMenu = bar->addMenu(Res::Text("MenuWindow"));
    FWindowMenu->addAction(actNextPage);
    FWindowMenu->addAction(actPreviousPage);
    // AddDocumentPage appends one checkable item for each page below this line.
    FWindowMenu->addSeparator();

    QMenu* help = bar->addMenu(Res::Text("MenuHelp"));
    help->addAction(actHelp);
    help->addSeparator();
    help->addAction(actAbout);
    AssignMenuMnemonics();
}

void TFMain::CreatePopupMenus()
{
    // AddDocumentPage gives this menu to photo editor pages and FPopupMenu2 to new photos, which
    // have a background color to choose.
    FPopupMenu1 = new QMenu(this);
    FPopupMenu1->setObjectName("PopupMenu1");
    FPopupMenu1->addAction(actClose);
    FPopupMenu1->addSeparator();
    FPopupMenu1->addAction(actRotate);
    FPopupMenu1->addAction(actScalePhoto);
    FPopupMenu1->addSeparator();
    // This submenu belongs to FPopupMenu1 and is shown by FPopupMenu2 as well. It is a single
    // object, so an item added here appears in both menus.
    QMenu* insert = FPopupMenu1->addMenu(Res::Text("MenuInsert"));
    insert->addAction(actAddTalkBalloon);
    insert->addAction(actAddScreemBalloon);
    insert->addAction(actAddThinkBalloon);
    insert->addAction(actAddTextBalloon);
    insert->addAction(actAddPicture);
    insert->addAction(actImportPhotos);

    FPopupMenu2 = new QMenu(this);
    FPopupMenu2->setObjectName("PopupMenu2");
    FPopupMenu2->addAction(actClose);
    FPopupMenu2->addSeparator();
    FPopupMenu2->addAction(actBackGroundColor);
    FPopupMenu2->addAction(actRotate);
    FPopupMenu2->addAction(actScalePhoto);
    FPopupMenu2->addSeparator();
    FPopupMenu2->addMenu(insert);

    // The object menus; their last items belong to the object properties dialog.
    auto objectMenu = [this](const char* name) {
        auto* menu = new QMenu(this);
        menu->setObjectName(name);
        menu->addAction(actDeleteObject);
        menu->addSeparator();
        menu->addAction(actSendToBack);
        menu->addAction(actBringToFront);
        menu->addSeparator();
        return menu;
    };
    FTextObjectMenu = objectMenu("pmTextbaloon");
    FTextObjectMenu->addActions({actObjectText, actObjectFont, actObjectColor, actObjectLineColor, actObjectTransparent});
    connect(FTextObjectMenu, &QMenu::aboutToShow, this, [this] {
        // The check is set from the selected object just before the menu opens, since the item is
        // shared by the objects of all pages. No page or no object leaves it unchecked.
        TPhotoForm* photo = ActivePhotoForm();
        const TPhotoObject* object = photo ? photo->Document()->Object(photo->SelectedObject()) : nullptr;
        actObjectTransparent->setChecked(object && object->Transparent);
    });
    FPictureObjectMenu = objectMenu("pmImagebaloon");
    FPictureObjectMenu->addActions({actPictureRotate, actPictureScale, actPictureTransparency});
}

void TFMain::CreateToolBars()
{
    auto makeBar = [this](const char* name) {
        auto* bar = new QToolBar(this);
        bar->setObjectName(name);
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setIconSize(QSize(24, 24));
        addToolBar(Qt::TopToolBarArea, bar);
        return bar;
    };
    auto addButton = [](QToolBar* bar, QAction* action, const char* captionId = nullptr) {
        const QString caption = captionId ? Res::Text(captionId) : QString();
        // Without a caption of its own, or when its text is empty, the button is made from the
        // command's action itself and follows it in everything.
        if (caption.isEmpty()) {
            bar->addAction(action);
            if (QWidget* button = bar->widgetForAction(action))
                button->setMinimumSize(50, 40);
            return;
        }
        // The button shows its own short caption while the command keeps its caption.
        auto* button = new QToolButton(bar);
        // Icon and tool tip are copied once; the enabled state alone is kept in step. A click
        // triggers the real command, so its rules and the refusal during work apply here too.
        auto* proxy = new QAction(action->icon(), caption, button);
        proxy->setToolTip(action->toolTip());
        proxy->setEnabled(action->isEnabled());
        connect(proxy, &QAction::triggered, action, &QAction::trigger);
        connect(action, &QAction::changed, proxy, [proxy, action] { proxy->setEnabled(action->isEnabled()); });
        button->setDefaultAction(proxy);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setIconSize(bar->iconSize());
        button->setMinimumSize(50, 40);
        button->setObjectName(QString(action->objectName()).replace("act", "btn"));
        bar->addWidget(button);
    };

    ToolBar2 = makeBar("ToolBar2");
    addButton(ToolBar2, actNewDesktop, Res::TextId("New"));
    addButton(ToolBar2, actOpen, Res::TextId("Open"));
    addButton(ToolBar2, actClose);
    ToolBar2->addSeparator();
    addButton(ToolBar2, actSave, Res::TextId("Save"));
    addButton(ToolBar2, actSaveAs);
    ToolBar2->addSeparator();
    addButton(ToolBar2, actPrint);
    ToolBar2->addSeparator();
    ToolBar3 = makeBar("ToolBar3");
    addButton(ToolBar3, actHelp);

    addToolBarBreak();
    tbrAlbum = makeBar("tbrAlbum");
    addButton(tbrAlbum, actAlbumNew);
    addButton(tbrAlbum, actAlbumOpen);
    addButton(tbrAlbum, actAlbumDelete);
    addButton(tbrAlbum, actAlbumRename);
    tbrAlbum->hide();
    ToolBar1 = makeBar("ToolBar1");
    addButton(ToolBar1, actAddTalkBalloon, Res::TextId("Talk"));
    addButton(ToolBar1, actAddScreemBalloon, Res::TextId("Stress"));
    addButton(ToolBar1, actAddThinkBalloon, Res::TextId("Think"));
    addButton(ToolBar1, actAddTextBalloon, Res::TextId("Text"));
    addButton(ToolBar1, actImportPhotos, Res::TextId("Photos"));
    addButton(ToolBar1, actAddPicture);
    addButton(ToolBar1, actDeleteObject, Res::TextId("Delete"));
    ToolBar1->hide();
}

void TFMain::CreatePageControl()
{
    FPageControl = new QTabWidget(this);
    FPageControl->setObjectName("PageControl1");
    FPageControl->setTabPosition(QTabWidget::South);
    FPageControl->setDocumentMode(true);
    FPageControl->setUsesScrollButtons(true);
    FPageControl->setElideMode(Qt::ElideRight);
    setCentralWidget(FPageControl);
    // Sent for a click on a tab, but also when code adds, removes or selects a page; FChangingPage
    // tells these apart.
    connect(FPageControl, &QTabWidget::currentChanged, this, &TFMain::PageControlChange);

    // One button serves each page in turn: PlaceCloseButton moves it onto the sheet shown, and
    // RemoveDocumentPage takes it off before that sheet is deleted.
    FCloseButton = new QToolButton(this);
    FCloseButton->setObjectName("btnClose");
    FCloseButton->setText(Res::Text("CloseButtonCaption"));
    QFont bold = FCloseButton->font();
    bold.setBold(true);
    FCloseButton->setFont(bold);
    FCloseButton->setToolTip(Res::Text("ClosePhotoHint"));
    FCloseButton->setAutoRaise(true);
    FCloseButton->setFixedSize(18, 18);
    FCloseButton->hide();
    connect(FCloseButton, &QToolButton::clicked, actClose, &QAction::trigger);
    CreateEmptyWindowHint();
}

void TFMain::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    for (int width : {50, 100, 100, 50}) {
        auto* panel = new QLabel(bar);
        panel->setMinimumWidth(width);
        bar->addWidget(panel);
        FStatusPanels << panel;
    }
    // The panels go on taking text while the bar is hidden, and StatusText reads them back.
    bar->hide();
    tmrAction = new QTimer(this);
    tmrAction->setObjectName("tmrAction");
    tmrAction->setInterval(1000);
    connect(tmrAction, &QTimer::timeout, this, [this] {
        tmrAction->stop();
        FStatusPanels[1]->clear();
    });
}

void TFMain::ShowStatus(int kind, const QString& text)
{
    // Kind is not the panel's number. Kinds 1 and 2 both write panel 1, but 2 also starts the
    // timer that clears it after a second; 0 and 3 write panels 0 and 2, and other values are
    // ignored.
    switch (kind) {
    case 0:
        FStatusPanels[0]->setText(text);
        break;
    case 1:
        FStatusPanels[1]->setText(text);
        break;
    case 2:
        FStatusPanels[1]->setText(text);
        // start() on a running timer begins the second anew, so a later text is not cut short by
        // an earlier one.
        tmrAction->start();
        break;
    case 3:
        FStatusPanels[2]->setText(text);
        break;
    default:
        break;
    }
}

QString TFMain::StatusText(int panel) const
{
    return panel >= 0 && panel < FStatusPanels.size() ? FStatusPanels[panel]->text() : QString();
}

QMenu* TFMain::createPopupMenu()
{
    // The program decides which tool bars show (the object bar and the album bar follow the
    // page), so the main window offers no menu to switch them.
    return nullptr;
}

// ---- Start-up ----

void TFMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Queued, so that the window is shown before the start asks anything. Several show events may
    // queue several calls; FirstActivation lets the first one through.
    if (!FActivated)
        QTimer::singleShot(0, this, &TFMain::FirstActivation);
}

void TFMain::FirstActivation()
{
    if (FActivated)
        return;
    // Set before the questions below: they may let events run, and another call arriving meanwhile
    // must find the start already under way.
    FActivated = true;
    // Started again in a new mode, the program opens the photos it was started with.
    const QStringList restartArguments = FStartPhotos.isEmpty() ? QStringList() : QStringList{"--"} + FStartPhotos;
    // The leading "--" makes PhotosFromArguments take what follows as photos, even a name like
    // "-beach.jpg". When a restart is under way, this run stops here and opens nothing.
    if (FDisplayModeOffer->ChangeDisplayMode(this, restartArguments) == doRestarting)
        return;
    const QString keyName = ExeBaseName();
    // Without a stored install path nothing is opened. close() takes the way through closeEvent,
    // which also puts the display mode back.
    if (ReadInstallPath(keyName).isEmpty()) {
        MessageDialog().Execute(Res::FormatText("NotInstalled", AppName), mkError, dbOK, 3);
        close();
        return;
    }
    if (!FStartPhotos.isEmpty())
        OpenPhotoFiles(std::exchange(FStartPhotos, {}));
    // Last, so that it stands above the photos opened at start.
    if (FShowTip)
        ShowStartupTip();
}

TShowTipDialog* TFMain::StartupTip() const { return FStartupTip; }

void TFMain::ShowStartupTip()
{
    // One tip at most in a run, even if this is called again.
    if (FTipShown)
        return;
    FTipShown = true;
    // Window-modal and without an event loop of its own: the main window takes no input while
    // the tip is open, but whatever else the start has queued still runs.
    auto* tip = new TShowTipDialog(this);
    FStartupTip = tip;
    // The answer goes to FShowTip and reaches the settings in closeEvent. The window is still
    // sending its signal here, so it is deleted later and not at once.
    connect(tip, &QDialog::finished, this, [this, tip] {
        FShowTip = tip->ShowTipsAtStartup();
        tip->deleteLater();
    });
    tip->OpenRandomTip();
}

// ---- The window on the screen ----

QRect TFMain::FitFrameInto(const QRect& geometry, const QMargins& frame, const QRect& area)
{
    if (area.isEmpty())
        return geometry;
    // Geometry is the window without its frame, so the frame is taken off the area: 1920 x 1040 at
    // 0,0 with margins 8, 31, 8, 8 leaves 1904 x 1001 at 8,31. A window of 1920 x 1040 at 0,0 is
    // cut to that size, then moved right to 8 and down to 31.
    const QRect room = area.marginsRemoved(frame);
    QRect fitted = geometry;
    // At least 1 is kept, because margins larger than the area would make the room's width or
    // height negative.
    fitted.setWidth(qMin(fitted.width(), qMax(1, room.width())));
    fitted.setHeight(qMin(fitted.height(), qMax(1, room.height())));
    // Left and top edges win when the frame does not fit at all: the title bar stays reachable.
    if (fitted.right() > room.right())
        fitted.moveRight(room.right());
    if (fitted.bottom() > room.bottom())
        fitted.moveBottom(room.bottom());
    if (fitted.left() < room.left())
        fitted.moveLeft(room.left());
    if (fitted.top() < room.top())
        fitted.moveTop(room.top());
    return fitted;
}

void TFMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    const Qt::WindowStates large = Qt::WindowMaximized | Qt::WindowFullScreen;
    // Acts on a way back from maximized or full screen to a normal window. Going from one large
    // state to the other, or to minimized, leaves the flag alone.
    if ((before & large) && !(windowState() & (large | Qt::WindowMinimized))) {
        // The window manager places the window and gives it its frame in steps of its own, so
        // it is looked at again as they come and for a short while after.
        FFitWhenPlaced = true;
        for (int ms : {0, 100, 250, 500, 1000})
            QTimer::singleShot(ms, this, &TFMain::FitRestoredWindow);
        // Ends after the last of the five looks at 1000 ms; from then on the user may put the
        // window anywhere, even partly off the screen.
        QTimer::singleShot(1200, this, [this] { FFitWhenPlaced = false; });
    }
}

void TFMain::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // Queued, since FitRestoredWindow may call setGeometry, which sends move and resize events
    // itself. The round ends because a window that fits is not moved again.
    if (FFitWhenPlaced)
        QTimer::singleShot(0, this, &TFMain::FitRestoredWindow);
}

void TFMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (FFitWhenPlaced)
        QTimer::singleShot(0, this, &TFMain::FitRestoredWindow);
}

void TFMain::FitRestoredWindow()
{
    // A look queued earlier may come after the time is over or after the window was made large
    // again, minimized or hidden; it must then change nothing.
    if (!FFitWhenPlaced || windowState() != Qt::WindowNoState || !isVisible())
        return;
    const QScreen* shown = screen();
    if (!shown)
        return;
    // The frame is the difference between the two rectangles: a client left edge at 108 and an
    // outer one at 100 give a left margin of 8. Before the window manager adds a frame the margins
    // are 0, one reason for looking more than once.
    const QRect client = geometry(), outer = frameGeometry();
    const QMargins frame(client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
                         outer.bottom() - client.bottom());
    const QRect fitted = FitFrameInto(client, frame, shown->availableGeometry());
    if (fitted != client)
        setGeometry(fitted);
}

// ---- Documents ----

int TFMain::PageCount() const { return FPageControl->count(); }

// Null for an index out of range and for a widget that is no sheet, so callers have to test the
// result.
TFormTabSheet* TFMain::Page(int index) const { return qobject_cast<TFormTabSheet*>(FPageControl->widget(index)); }

TFormTabSheet* TFMain::ActivePage() const { return qobject_cast<TFormTabSheet*>(FPageControl->currentWidget()); }

TDocumentForm* TFMain::ActiveDocument() const
{
    TFormTabSheet* page = ActivePage();
    return page ? page->Form : nullptr;
}

TDocumentKind TFMain::ActiveDocumentKind() const
{
    TDocumentForm* form = ActiveDocument();
    if (!form)
        return dkNone;
    // The exact class decides, not inheritance.
    if (form->metaObject() == &TFImageEditor::staticMetaObject)
        return dkPhotoEditor;
    if (form->metaObject() == &TFCreateDesktop::staticMetaObject)
        return dkNewPhoto;
    if (form->metaObject() == &TFAlbumPage::staticMetaObject)
        return dkAlbumManager;
    // A class derived from these three, or a new one, ends here and gets neither photo nor album
    // commands until it has a test of its own.
    return dkNone;
}

QList<TFormMenuItem*> TFMain::WindowMenuItems() const
{
    QList<TFormMenuItem*> items;
    for (QAction* a : FWindowMenu->actions())
        if (auto* item = qobject_cast<TFormMenuItem*>(a))
            items << item;
    return items;
}

TFormTabSheet* TFMain::PageOf(TDocumentForm* window) const
{
    // Compares addresses and does not look into the window, so null comes back for one not yet
    // added as well as for one already removed.
    for (int i = 0; i < PageCount(); ++i)
        if (Page(i) && Page(i)->Form == window)
            return Page(i);
    return nullptr;
}

TFormMenuItem* TFMain::MenuItemOf(TDocumentForm* window) const
{
    for (TFormMenuItem* item : WindowMenuItems())
        if (item->Form == window)
            return item;
    return nullptr;
}

TFImageEditor* TFMain::NewImageEditor()
{
    // Has no parent yet: the caller hands it to AddDocumentPage, which puts it under a sheet or
    // deletes it.
    auto* editor = new TFImageEditor;
    PreparePhotoForm(editor);
    return editor;
}

void TFMain::PreparePhotoForm(TPhotoForm* form)
{
    // Done once for each new photo form, before it gets its page; calling it twice would connect
    // the signals twice, and each change would be handled double.
    connect(form, &TDocumentForm::CaptionChanged, this, &TFMain::DocumentCaptionChanged);
    connect(form, &TPhotoForm::StateChanged, this, &TFMain::UpdateActions);
    connect(form->View(), &TPhotoView::SelectionChanged, this, &TFMain::PhotoSelectionChanged);
    // The strip gets the window's own actions, so its buttons run the same commands as the menus
    // and tool bars.
    form->AddEditStrip([this](TFEditOptionsDialog* strip) {
        strip->BindAction(TFEditOptionsDialog::ebDelete, actDeleteObject);
        strip->BindAction(TFEditOptionsDialog::ebTalk, actAddTalkBalloon);
        strip->BindAction(TFEditOptionsDialog::ebStress, actAddScreemBalloon);
        strip->BindAction(TFEditOptionsDialog::ebThink, actAddThinkBalloon);
        strip->BindAction(TFEditOptionsDialog::ebText, actAddTextBalloon);
        strip->BindAction(TFEditOptionsDialog::ebPhotos, actImportPhotos);
        strip->BindAction(TFEditOptionsDialog::ebFromFile, actAddPicture);
    });
    form->AskFileName = [this](const QString& name, const QString& extension, const QString& folder,
                               const QString& prompt) { return AskPhotoFileName(name, extension, folder, prompt); };
    form->View()->SetObjectMenus(FTextObjectMenu, FPictureObjectMenu);
    // Joins the group without becoming active; ActivateDocument does that. A stack leaves its
    // group by itself when it is deleted.
    FUndoGroup->addStack(form->Document()->UndoStack());
    // Photos dropped on the page are inserted into it; its tab shows unsaved changes.
    form->setAcceptDrops(true);
    form->installEventFilter(this);
    connect(form->Document(), &TPhotoDocument::ModifiedChanged, this, [this, form] { RefreshPageCaption(form); });
}

TPhotoForm* TFMain::ActivePhotoForm() const { return qobject_cast<TPhotoForm*>(ActiveDocument()); }

QString TFMain::AskPhotoFileName(const QString& name, const QString& extension, const QString& folder,
                                 const QString& prompt)
{
    TSaveFotoDialog dialog(this);
    // Picking an album here also makes it the stored album setting; an empty answer means none was
    // picked.
    dialog.SelectAlbum = [](QWidget* parent, const QString& current) {
        const auto chosen = ::SelectAlbum(parent, Res::Text("SelectAnAlbum"), current, false);
        if (!chosen)
            return QString();
        VimoSettings::SetAlbum(chosen->Path);
        return chosen->Path;
    };
    dialog.ShowPhoto = [&dialog](const QString& file) {
        TFPicturePreview preview(&dialog);
        preview.ShowPicture(file);
    };
    dialog.SetName(name);
    dialog.SetExtension(extension);
    dialog.SetFolder(folder);
    if (!prompt.isEmpty())
        dialog.SetPrompt(prompt);
    // An empty name tells the caller that the dialog was cancelled.
    if (!dialog.Execute())
        return QString();
    return dialog.Name();
}

void TFMain::NewPhoto()
{
    const QSize size = TFNewPhotoDialog::AskNewPhotoSize(this);
    // An answer with a width or height of 0 or less ends the command before any window is made.
    if (size.isEmpty())
        return;
    const int width = size.width(), height = size.height();
    auto* window = new TFCreateDesktop;
    PreparePhotoForm(window);
    if (!AddDocumentPage(window, QString()))
        return;
    // The page exists before the photo does, so a failure has to take it out again; that deletes
    // the window with it.
    if (!window->CreatePhoto(width, height)) {
        RemoveDocumentPage(window);
        return;
    }
    if (TFormTabSheet* page = PageOf(window))
        page->Loaded = true;
    ActivateDocument(window);
}

void TFMain::OpenPhoto()
{
    const TPhotoPickResult picked = PickPhotos(this, OpenPhotoPick());
    if (picked.Confirmed)
        OpenPhotoFiles(picked.Photos);
}

void TFMain::OpenPhotoFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    if (paths.size() > 20 &&
        Confirm(this, Res::FormatText("OpenPhotoCount", QString::number(paths.size())),
                QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    TProgressDialog progress(this);
    progress.SetText(Res::Text("OpeningPhotos"));
    progress.ShowCancel(true);
    progress.SetMax(int(paths.size()));
    progress.Start();
    // AddDocumentPage deletes the editor when the user turns down a photo already open; the
    // pointer then becomes null instead of pointing at a deleted window.
    QPointer<TFImageEditor> last;
    for (const QString& path : paths) {
        progress.Step();
        last = NewImageEditor();
        // Just adds a tab. The photo is read when its page is first activated, so a long list
        // costs little here.
        AddDocumentPage(last, path);
        if (progress.Cancelled()) {
            // Pages added so far stay open after Yes. Any other answer clears the cancel mark, or
            // the question would come back at the next photo.
            if (Confirm(this, Res::Text("CancelOpenPhotos"), QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
                break;
            progress.SetCancelled(false);
        }
    }
    // Shows the photo added last. If that one was turned down, the null pointer leaves the page
    // shown as it is.
    ActivateDocument(last);
}

QStringList TFMain::PhotosFromArguments(const QStringList& arguments, const QString& startFolder)
{
    QStringList photos;
    bool options = true;
    const QDir start(startFolder);
    for (const QString& argument : arguments) {
        if (options && argument == QLatin1String("--")) {
            options = false;
            continue;
        }
        // With the start folder /home/me, the arguments -x, a.jpg, --, -b.jpg give /home/me/a.jpg
        // and /home/me/-b.jpg. Empty arguments are skipped, since they would name the folder
        // itself.
        if (argument.isEmpty() || (options && argument.startsWith('-')))
            continue;
        // Absolute paths stay as given apart from the cleaning of parts like "..". Equal spelling
        // matters because FindDocumentByFileName compares the texts.
        photos << QDir::cleanPath(start.absoluteFilePath(argument));
    }
    return photos;
}

bool TFMain::DoOpenPhoto(const QString& selectionText)
{
    const QStringList paths = SplitSelectionText(selectionText);
    bool first = true;
    for (const QString& path : paths) {
        QPointer<TFImageEditor> editor = NewImageEditor();
        AddDocumentPage(editor, path);
        // Just the first photo is shown and read now; the others wait until their tabs are chosen.
        // An editor turned down is null here and changes no page.
        if (first)
            ActivateDocument(editor);
        first = false;
    }
    return false;
}

bool TFMain::AddDocumentPage(TDocumentForm* window, const QString& path)
{
    if (!path.isEmpty()) {
        // Yes opens the photo a second time, No drops the new window and shows the open page,
        // Cancel drops it and changes nothing.
        if (TDocumentForm* found = FindDocumentByFileName(path)) {
            const auto answer = Confirm(this, Res::Text("PhotoAlreadyOpened"),
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            if (answer != QMessageBox::Yes) {
                // The window belongs to this method from the call on; after false the caller must
                // not use it.
                delete window;
                if (answer == QMessageBox::No)
                    ActivateDocument(found);
                return false;
            }
        }
    }
    if (qobject_cast<TPhotoForm*>(window)) {
        QMenu* menu = qobject_cast<TFImageEditor*>(window) ? FPopupMenu1 : FPopupMenu2;
        window->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(window, &QWidget::customContextMenuRequested, this,
                [menu, window](const QPoint& pos) { menu->popup(window->mapToGlobal(pos)); });
    }
    // Sheet, form and tab are joined here: the sheet becomes the form's parent, and addTab puts
    // the sheet under the page control.
    auto* page = new TFormTabSheet(window);
    page->Loaded = false;
    window->setParent(page);
    window->hide();
    // Needed for the Resize branch of eventFilter, which keeps the form as large as its sheet.
    page->installEventFilter(this);
    // The first tab added becomes current at once and sends currentChanged; the flag keeps
    // PageControlChange from activating and reading the photo already here.
    FChangingPage = true;
    const int index = FPageControl->addTab(page, QString());
    FChangingPage = false;
    FPageControl->setTabIcon(index, QIcon::fromTheme("image-x-generic", style()->standardIcon(QStyle::SP_FileIcon)));
    SetPageFileName(page, path);

    auto* item = new TFormMenuItem(window, FWindowMenu);
    item->setText(ShownAsIs(FileNameWithoutExtension(path)));
    connect(item, &QAction::triggered, this, [this, item] { ActivateDocument(item->Form); });
    FWindowMenu->addAction(item);
    return true;
}

void TFMain::SetPageFileName(TFormTabSheet* page, const QString& path)
{
    if (!page)
        return;
    page->FileName = path;
    // FindDocumentByFileName strips quotes as well, so both sides are compared in the same form.
    page->FileName.remove('"');
    const int index = FPageControl->indexOf(page);
    if (index >= 0)
        FPageControl->setTabText(index, PageCaption(page, FileNameWithoutExtension(page->FileName)));
}

TDocumentForm* TFMain::FindDocumentByFileName(const QString& text) const
{
    QString wanted = text;
    wanted.remove('"');
    TDocumentForm* found = nullptr;
    // Runs through to the end, so of several pages with the same file the last tab is returned.
    // The comparison is exact, letter case included.
    for (int i = 0; i < PageCount(); ++i)
        if (Page(i) && Page(i)->FileName == wanted)
            found = Page(i)->Form;
    return found;
}

void TFMain::ActivateDocument(TDocumentForm* window)
{
    // A null or dropped window selects no tab, but the rest is still done for the page shown,
    // which brings menu, undo and commands in line with it.
    if (TFormTabSheet* page = window ? PageOf(window) : nullptr) {
        // setCurrentWidget sends currentChanged, and without the flag PageControlChange would call
        // this method again from inside it.
        FChangingPage = true;
        FPageControl->setCurrentWidget(page);
        FChangingPage = false;
    }
    // The Window menu checks the page shown, also when Window had no page (it was dropped).
    TFormTabSheet* active = ActivePage();
    for (TFormMenuItem* item : WindowMenuItems())
        item->setChecked(active && item->Form == active->Form);
    // A photo is read on its first showing. Loaded means that reading has been started, not that
    // it is finished, and keeps a return to the tab from starting it again.
    if (active && !active->Loaded) {
        if (auto* editor = qobject_cast<TFImageEditor*>(active->Form))
            editor->LoadPhoto(active->FileName);
        active->Loaded = true;
    }
    if (active && active->Form) {
        // Sized by hand before it is shown, as the sheet has no layout; eventFilter does the same
        // at later resizes.
        active->Form->setGeometry(active->rect());
        active->Form->show();
    }
    TPhotoForm* photo = ActivePhotoForm();
    // Undo and Redo now act on this page's steps; a page without a photo sets no stack and so
    // disables both.
    FUndoGroup->setActiveStack(photo ? photo->Document()->UndoStack() : nullptr);
    FOptionsDialog->SetPhotoPageActive(photo != nullptr);
    PhotoSelectionChanged();
    PlaceCloseButton();
}

void TFMain::PlaceCloseButton()
{
    TFormTabSheet* page = ActivePage();
    if (!page) {
        // Back under the main window, where no sheet can take it along when deleted.
        FCloseButton->setParent(this);
        FCloseButton->hide();
        return;
    }
    // setParent hides a widget, hence the show() below. At a sheet width of 800 the 18 pixel
    // button starts at 780 and ends 2 pixels from the right edge.
    FCloseButton->setParent(page);
    FCloseButton->move(page->width() - 20, 2);
    FCloseButton->show();
    FCloseButton->raise();
}

bool TFMain::eventFilter(QObject* watched, QEvent* event)
{
    // Asked first; an event it takes goes no further, not even to the resizing below.
    if (DesktopEventFilter(watched, event))
        return true;
    if (event->type() == QEvent::Resize) {
        if (auto* page = qobject_cast<TFormTabSheet*>(watched)) {
            if (page->Form)
                page->Form->setGeometry(page->rect());
            if (FCloseButton->parent() == page)
                FCloseButton->move(page->width() - 20, 2);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFMain::PageControlChange(int index)
{
    // A change made by code is followed up by that code; -1 comes when the last page has gone.
    if (FChangingPage || index < 0)
        return;
    if (TFormTabSheet* page = Page(index))
        ActivateDocument(page->Form);
}

void TFMain::SelectDocumentPage(TDocumentForm* window)
{
    // Brings the tab forward without reading its photo, so closing a page never shown does not
    // decode it first.
    if (TFormTabSheet* page = PageOf(window)) {
        FChangingPage = true;
        FPageControl->setCurrentWidget(page);
        FChangingPage = false;
    }
}

bool TFMain::CloseDocument(TDocumentForm* window)
{
    if (!window)
        return false;
    SelectDocumentPage(window);
    auto* photo = qobject_cast<TPhotoForm*>(window);
    // An unmodified photo leaves the screen at once; if it stays open after all, show() below
    // brings it back.
    if (photo && !photo->IsModified())
        window->hide();
    // FormClose asks its questions and reports through Closed(). After RemoveDocumentPage the
    // window is deleted, so nothing may touch it past that point.
    window->FormClose();
    if (window->Closed()) {
        RemoveDocumentPage(window);
        return true;
    }
    window->show();
    return false;
}

void TFMain::RemoveDocumentPage(TDocumentForm* window)
{
    // The button may sit on the sheet deleted below and would be deleted with it.
    FCloseButton->setParent(this);
    FCloseButton->hide();
    int index = -1;
    if (auto* photo = qobject_cast<TPhotoForm*>(window))
        FOptionsDialog->DocumentClosed(photo->Document());
    if (TFormTabSheet* page = PageOf(window)) {
        // Photo editor pages alone go on the reopen list, and the menu is rebuilt when Add reports
        // true. The file name is read here because it goes with the sheet.
        if (qobject_cast<TFImageEditor*>(window))
            if (FReopenList->Add(page->FileName))
                RebuildReopenMenu();
        index = FPageControl->indexOf(page);
        // removeTab can make a neighbour current; the flag leaves its activation to the end of
        // this method, when the closed page's menu item is gone too.
        FChangingPage = true;
        FPageControl->removeTab(index);
        FChangingPage = false;
        delete page; // the document window and everything on the page go with it
    }
    // The window no longer exists; its address is just compared, not followed.
    if (TFormMenuItem* item = MenuItemOf(window)) {
        FWindowMenu->removeAction(item);
        delete item;
    }
    // During CloseAll no neighbour is activated: it would be read merely to be closed next.
    if (FClosingAll || PageCount() == 0)
        return;
    // The page that moved into the gap is shown. Closing the last of three tabs leaves 0 and 1, so
    // the index drops from 2 to 1.
    if (index >= PageCount())
        index = PageCount() - 1;
    if (index >= 0 && Page(index))
        ActivateDocument(Page(index)->Form);
}

void TFMain::CloseAll()
{
    {
        FClosingAll = true;
        // The destructor resets the flag on each way out of the block, an early break or an
        // exception included.
        struct TReset {
            bool& Flag;
            ~TReset() { Flag = false; }
        } reset{FClosingAll};
        // From the end, because each closing removes a tab and would shift the numbers of those
        // still to come.
        for (int i = PageCount() - 1; i >= 0; --i) {
            TFormTabSheet* page = Page(i);
            // The first page that stays open ends the round; pages before it are not asked.
            if (page && !CloseDocument(page->Form))
                break;
        }
    }
    // Stopped by a page that did not close: that page is the one shown now, and active.
    if (TFormTabSheet* page = ActivePage())
        ActivateDocument(page->Form);
}

void TFMain::DocumentCaptionChanged(TDocumentForm* window)
{
    if (TFormTabSheet* page = PageOf(window)) {
        const int index = FPageControl->indexOf(page);
        FPageControl->setTabText(index, PageCaption(page, window->Caption()));
    }
    if (TFormMenuItem* item = MenuItemOf(window))
        item->setText(ShownAsIs(window->Caption()));
}

// ---- Commands ----

void TFMain::UpdateActions()
{
    // Setting states and texts can send signals that lead back here; the flag lets the outer call
    // finish alone.
    if (FInUpdate)
        return;
    FInUpdate = true;
    const TDocumentKind kind = ActiveDocumentKind();
    const bool photo = kind == dkPhotoEditor || kind == dkNewPhoto;
    TPhotoForm* editor = ActivePhotoForm();
    const bool hasObject = photo && editor && editor->HasSelectedObject();
    const bool hasFileName = photo && editor && !editor->FileName().isEmpty();
    const bool busy = WorkRunning();
    const auto holds = [&](TEnableRule rule) -> std::optional<bool> {
        // Has no default, so that a compiler can warn when a rule is added without a case; a value
        // outside the list gives false and so disables its command.
        switch (rule) {
        case erAlways: return true;
        case erAnyPage: return PageCount() > 0;
        case erPhotoWindow: return photo;
        case erPhotoWithObject: return hasObject;
        case erPhotoWithFileName: return hasFileName;
        case erNewPhoto: return kind == dkNewPhoto;
        case erPhotoEditor: return kind == dkPhotoEditor;
        case erAlbumPage: return kind == dkAlbumManager;
        case erAlbumSelected: return kind == dkAlbumManager && AlbumPage() && AlbumPage()->Map()->HasSelection();
        case erCanUndo: return FUndoGroup->canUndo();
        case erCanRedo: return FUndoGroup->canRedo();
        }
        return false;
    };
    // A command without a handler stays disabled, and so does every command but Help while
    // work runs.
    FCommands->Update(holds, [busy](const TEditorCommand& row) { return row.Handler && (!busy || RunsDuringWork(row)); });
    if (photo && editor) {
        FStatusPanels[1]->setText(editor->IsModified() ? Res::Text("Modified") : QString());
        FStatusPanels[2]->setText(editor->FrameColor() == 1 ? Res::Text("FrameWarning") : QString());
    } else {
        // Without a photo page the first three panels are emptied, except panel 1 while tmrAction
        // is still timing a text in it.
        for (int i = 0; i < 3; ++i)
            if (!(i == 1 && tmrAction->isActive()))
                FStatusPanels[i]->clear();
    }
    // There is no return between the two settings of the flag; one added there would stop all
    // later updates.
    FInUpdate = false;
}

// Finds the progress window by its class among the program's top-level windows, so no work has to
// report its start or end.
bool TFMain::WorkRunning() const
{
    // A progress window lives exactly as long as the work it shows.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<TProgressDialog*>(window))
            return true;
    return false;
}

bool TFMain::RefusedDuringWork()
{
    if (!WorkRunning())
        return false;
    // The update disables the commands at once, as they may not have been brought in line since
    // the work began. True means that the caller has to give up.
    QApplication::beep();
    UpdateActions();
    return true;
}

void TFMain::actCloseExecute() { CloseDocument(ActiveDocument()); }

void TFMain::actCloseAllExecute() { CloseAll(); }

void TFMain::actSaveExecute()
{
    TPhotoForm* photo = ActivePhotoForm();
    if (!photo)
        return;
    // The result is written with kind 2, which overwrites this text and starts the timer that
    // clears it.
    ShowStatus(1, Res::Text("Saving"));
    const bool saved = photo->SavePhoto(false);
    ShowStatus(2, Res::Text(saved ? "SaveCompleted" : "SaveAbort"));
}

void TFMain::actSaveAsExecute()
{
    TPhotoForm* photo = ActivePhotoForm();
    if (!photo)
        return;
    photo->SavePhoto(true);
    // The sheet has its own copy of the name, used by FindDocumentByFileName and the reopen list,
    // so it has to follow the form's.
    SetPageFileName(PageOf(photo), photo->FileName());
}

void TFMain::actSaveProjectExecute()
{
    if (TPhotoForm* photo = ActivePhotoForm())
        ComicPage::SaveProject(*photo);
}

void TFMain::actDeleteObjectExecute()
{
    if (TPhotoForm* photo = ActivePhotoForm())
        photo->DeleteObject();
}

void TFMain::actSendToBackExecute()
{
    if (TPhotoForm* photo = ActivePhotoForm())
        photo->SendObjectToBack();
}

void TFMain::actBringToFrontExecute()
{
    if (TPhotoForm* photo = ActivePhotoForm())
        photo->BringObjectToFront();
}

void TFMain::actBackGroundColorExecute()
{
    if (auto* window = qobject_cast<TFCreateDesktop*>(ActiveDocument()))
        window->ChooseBackgroundColor();
}

void TFMain::actAddTalkBalloonExecute()
{
    if (TPhotoForm* photo = ActivePhotoForm())
        photo->AddBalloon(btTalk);
}

void TFMain::actAddThinkBalloonExecute()
{
    if (TPhotoForm* photo = ActivePhotoForm())
        photo->AddBalloon(btThink);
}

void TFMain::actAddScreemBalloonExecute()
{
    if (TPhotoForm* photo = ActivePhotoForm())
        photo->AddBalloon(btScreem);
}

void TFMain::actAddTextBalloonExecute()
{
    if (TPhotoForm* photo = ActivePhotoForm())
        photo->AddBalloon(btText);
    UpdateActions();
}

void TFMain::actImportPhotosExecute() { InsertPictures(true); }

void TFMain::actAddPictureExecute() { InsertPictures(false); }

void TFMain::actSaveAsBackgroundExecute()
{
    TPhotoForm* editor = ActivePhotoForm();
    if (!editor)
        return;
    if (Confirm(this, Res::Text("ActivateBackgroundQuestion"), QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    ShowStatus(1, Res::Text("SavingBackground"));
    QString error, file;
    // error is used for a failure and file for a choice that was stored but not applied.
    const TWallpaperOutcome outcome = editor->SaveAsBackground(&error, &file);
    // Success only when the desktop took it; a stored choice it could not apply is said as such.
    if (outcome == TWallpaperOutcome::Applied)
        MessageDialog().Execute(Res::Text("BackgroundActivated"), mkMessage, dbOK, 3);
    else if (outcome == TWallpaperOutcome::StoredOnly)
        MessageDialog().Execute(Res::FormatText("BackgroundStoredOnly", {file, WallpaperDesktopNames()}), mkInformation, dbOK, 3);
    else
        MessageDialog().Execute(error, mkError, dbOK, 3);
    ShowStatus(1, QString());
}

void TFMain::actHelpExecute()
{
    const TDocumentKind kind = ActiveDocumentKind();
    ShowHelp(kind == dkPhotoEditor || kind == dkNewPhoto ? QStringLiteral("14") : QString());
}

void TFMain::actAboutExecute() { TAboutBox::ShowAbout(this); }


// ---- Reopen list ----

void TFMain::RebuildReopenMenu()
{
    FReopenMenu->clear();
    for (const QString& fileName : FReopenList->Entries()) {
        const QString album = FindAlbumName(LastFolderName(FolderOfPath(fileName)));
        const QString caption = Res::FormatText("ReopenCaption", QStringList{FileNameWithoutExtension(fileName), album});
        QAction* item = FReopenMenu->addAction(ShownAsIs(caption));
        item->setData(fileName);
        // The name is captured as a copy, as the entry it comes from may leave the list.
        connect(item, &QAction::triggered, this, [this, fileName] { ReopenMenuItemClick(fileName); });
    }
}

void TFMain::ReopenMenuItemClick(const QString& fileName)
{
    // These items are not in the command table, so the refusal built into its run function has to
    // be made here.
    if (RefusedDuringWork())
        return;
    if (QFileInfo::exists(fileName)) {
        QPointer<TFImageEditor> editor = NewImageEditor();
        AddDocumentPage(editor, fileName);
        ActivateDocument(editor);
    } else {
        PlatformBox(this, QMessageBox::Critical, Res::FormatText("PhotoNotFound", FileNameWithoutExtension(fileName)),
                    QMessageBox::Ok);
    }
    // Leaves the list whether the file was found or not; an opened photo is added again when its
    // page closes.
    FReopenList->Remove(fileName);
    RebuildReopenMenu();
}

// ---- Program end ----

void TFMain::closeEvent(QCloseEvent* event)
{
    // The work under a progress window still uses the pages; it ends first (its Cancel).
    if (WorkRunning()) {
        QApplication::beep();
        event->ignore();
        return;
    }
    // Each page may refuse. One left over means that the user wants to stay, and the end below is
    // called off.
    CloseAll();
    if (PageCount() > 0) {
        event->ignore();
    } else {
        // Reached when the last page has gone, so a refused closing changes neither the display
        // mode nor the saved list.
        FDisplayModeOffer->RestoreDisplayMode(this);
        FReopenList->Save();
        SaveWindowPlace();
        // The working states of the last saves are written before the program ends.
        ComicPage::WaitForKept();
        event->accept();
    }
    // Written even when a page kept the window open; FShowTip holds the current choice either way.
    VimoSettings::SetShowTip(FShowTip);
}
