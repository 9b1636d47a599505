/*
 * Shows a dialog for browsing folders and picking photos, either to return them to the caller or
 * to hand them to an import callback. The drive box, the location box, the folder tree and the
 * album button all end in GoToFolder, which tests access and passes the folder to ShowFolder to
 * synchronise the controls and load the thumbnails. Execute runs Prepare, the modal loop and
 * Finish in that order; Prepare installs an application-wide event filter that Finish removes.
 * Options and callbacks must be set before Execute. The two free functions near the end are
 * ready-made setups, one for importing into an album and one for picking files.
 */
#include "albumwindows/Explorer.h"

#include "albumwindows/AlbumImportDialogs.h"
#include "albums/AlbumIndex.h"
#include "albumwindows/AlbumManager.h"
#include "albumwindows/ThumbnailArea.h"
#include "canvas/ImageCard.h"
#include "imaging/PhotoFormats.h"
#include "albums/SelectionText.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/VimoSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QTimer>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Folders are held with a trailing separator so that they can be compared and looked up as plain
// text. An empty path comes back as the separator alone.
QString WithSeparator(const QString& folder)
{
    return folder.endsWith(PathDelim) ? folder : folder + PathDelim;
}

// Two spellings of one folder (with or without the trailing separator).
bool SameFolder(const QString& a, const QString& b)
{
    // Only the trailing separator is evened out; letter case and dots in the path still count as
    // differences.
    return WithSeparator(a) == WithSeparator(b);
}

QStringList Volumes()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        // The separator is added here because ShowFolder later looks up a volume root in this same
        // spelling.
        const QString root = WithSeparator(volume.rootPath());
        if (!roots.contains(root))
            roots << root;
    }
    // The home folder comes first in the list, unless it is itself the root of a mounted volume
    // and so already present.
    const QString home = WithSeparator(QDir::homePath());
    if (!roots.contains(home))
        roots.prepend(home);
    return roots;
}

} // namespace

// A folder needs the execute permission as well as read: on Unix that is what allows entering it
// and reaching its files.
bool FolderAccessible(const QString& folder)
{
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isReadable() && info.isExecutable();
}

// Moves the folder of an import to the front of the recent locations. With /a/, /b/, /c/ and the
// folder /b, the entry /b/ is dropped as the same folder and the result is /b, /a/, /c/.
QStringList LocationsAfterImport(const QStringList& locations, const QString& folder)
{
    QStringList result;
    for (const QString& entry : locations)
        if (!SameFolder(entry, folder))
            result << entry;
    // One place is kept free for the folder prepended below, so the result never exceeds
    // FavoritesMax entries. The oldest ones, at the end, go first.
    while (result.size() > VimoSettings::FavoritesMax - 1)
        result.removeLast();
    result.prepend(folder);
    return result;
}

TFExplore::TFExplore(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAcceptDrops(true);
    resize(860, 560);
    auto* main = new QVBoxLayout(this);

    pnTop = new QWidget(this);
    auto* top = new QHBoxLayout(pnTop);
    top->setContentsMargins(0, 0, 0, 0);
    lbAlbum = new QLabel(pnTop);
    btnAlbum = new QPushButton(Res::Text("SelectPhotoAlbumButton"), pnTop);
    btnAlbum->setAutoDefault(false);
    top->addWidget(lbAlbum, 1);
    top->addWidget(btnAlbum);
    main->addWidget(pnTop);

    auto* locationRow = new QHBoxLayout;
    cbDrive = new QComboBox(this);
    cbDrive->setMinimumWidth(140);
    cbLocation = new QComboBox(this);
    cbLocation->setEditable(true);
    // Typed text must not become an entry by itself; the list changes only through FLocations.
    cbLocation->setInsertPolicy(QComboBox::NoInsert);
    locationRow->addWidget(cbDrive);
    locationRow->addWidget(cbLocation, 1);
    main->addLayout(locationRow);

    auto* middle = new QHBoxLayout;
    main->addLayout(middle, 1);
    FModel = new QFileSystemModel(this);
    FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    FModel->setRootPath(QString());
    tvFolders = new QTreeView(this);
    tvFolders->setModel(FModel);
    for (int column = 1; column < FModel->columnCount(); ++column)
        tvFolders->hideColumn(column);
    tvFolders->header()->hide();
    tvFolders->setMinimumWidth(220);
    FArea = new TThumbnailArea(this);
    FArea->DropBroken = false;
    middle->addWidget(tvFolders);
    middle->addWidget(FArea, 1);

    auto* buttons = new QHBoxLayout;
    btnSize = new QPushButton(Res::Text("ChangePhotoSize"), this);
    btnSize->setEnabled(false);
    btnSize->setAutoDefault(false);
    buttons->addWidget(btnSize);
    buttons->addStretch(1);
    btnImport = new QPushButton(Res::Text("Import"), this);
    btnCancel = new QPushButton(Res::Text("Cancel"), this);
    btnImport->setEnabled(false);
    // Enter presses Import, which is why the other buttons give up auto-default: otherwise one of
    // them would take over Enter when focused.
    btnImport->setDefault(true);
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnImport);
    buttons->addWidget(btnCancel);
    main->addLayout(buttons);

    for (const QString& root : Volumes())
        cbDrive->addItem(root);

    connect(btnImport, &QPushButton::clicked, this, &TFExplore::btnImportClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSize, &QPushButton::clicked, this, &TFExplore::btnSizeClick);
    connect(btnAlbum, &QPushButton::clicked, this, &TFExplore::btnAlbumClick);
    connect(cbDrive, &QComboBox::activated, this, &TFExplore::DriveChosen);
    connect(cbLocation, &QComboBox::activated, this, [this](int index) {
        if (!FFilling && index >= 0)
            GoToFolder(cbLocation->itemText(index));
    });
    connect(cbLocation->lineEdit(), &QLineEdit::returnPressed, this,
        [this] { LocationEntered(cbLocation->lineEdit()->text()); });
    connect(tvFolders, &QTreeView::activated, this,
        [this](const QModelIndex& index) { GoToFolder(FModel->filePath(index)); });
    connect(tvFolders, &QTreeView::clicked, this,
        [this](const QModelIndex& index) { GoToFolder(FModel->filePath(index)); });
    connect(FArea, &TThumbnailArea::SelectionChanged, this, &TFExplore::ThumbnailSelectionChanged);
    connect(FArea, &TThumbnailArea::CardDoubleClicked, this, [this](TImageCard*) {
        if (DoubleClickImports && btnImport->isEnabled())
            btnImportClick();
    });
}

TFExplore::~TFExplore()
{
    // Covers an explorer that was prepared but never finished. Removing a filter that is not
    // installed does nothing.
    qApp->removeEventFilter(this);
}

// Answers true to try again. AskRetry, when set, replaces the message box, so the caller can
// decide without a window; in the box, any answer other than Retry means giving up.
bool TFExplore::Retry(const QString& message)
{
    if (AskRetry)
        return AskRetry(message);
    return QMessageBox::critical(
               this, Res::Text("Error"), message, QMessageBox::Abort | QMessageBox::Retry, QMessageBox::Retry)
        == QMessageBox::Retry;
}

void TFExplore::FillLocations()
{
    FLocations = VimoSettings::ExplorerFavorites();
    // FFilling makes the handler of the location box ignore entries while the list is being
    // rebuilt.
    FFilling = true;
    cbLocation->clear();
    cbLocation->addItems(FLocations);
    FFilling = false;
}

bool TFExplore::Execute(const QString& startFolder)
{
    Prepare(startFolder);
    const int result = exec();
    Finish();
    return result == QDialog::Accepted;
}

void TFExplore::Prepare(const QString& startFolder)
{
    btnCancel->setText(CancelCaption.isEmpty() ? Res::Text("Cancel") : CancelCaption);
    FillLocations();
    if (!Caption.isEmpty())
        setWindowTitle(Caption);
    // Taken after Caption is applied and before ShowAlbum, which appends the album name to this
    // base. Reading the title later would pile up suffixes.
    FBaseCaption = windowTitle();
    // The latest location is shown first, then the start folder replaces it if one is given. Home
    // is used only when neither has set FFolder.
    if (!FLocations.isEmpty())
        GoToFolder(FLocations.first());
    if (!startFolder.isEmpty()) {
        // GoToFolder may end up in the home folder, so the album label is taken from the folder
        // really shown, not from the one asked for.
        FStartFolder = GoToFolder(startFolder);
        ShowAlbum(FStartFolder);
    }
    if (FFolder.isEmpty())
        GoToFolder(QDir::homePath());
    if (!ImportAlbumName.isEmpty())
        lbAlbum->setText(Res::Text("ImportIntoAlbum") + ImportAlbumName);
    FArea->setFocus();
    pnTop->setVisible(AlbumLabel);
    tvFolders->setVisible(AlbumLabel);
    qApp->removeEventFilter(this);
    // The filter sits on the application because key and mouse events go to the child widget
    // concerned, not to the dialog.
    qApp->installEventFilter(this);
}

void TFExplore::Finish()
{
    qApp->removeEventFilter(this);
    // The locations are stored however the dialog was closed, also after Cancel.
    VimoSettings::SetExplorerFavorites(FLocations);
}

void TFExplore::ShowAlbum(const QString& folder)
{
    FAlbumName = FindAlbumName(LastFolderName(WithSeparator(folder)));
    setWindowTitle(CaptionShowsAlbum ? FBaseCaption + Res::Text("SelectedAlbumSuffix") + FAlbumName : FBaseCaption);
    // Importing into an album: the label names that album, as the title does, wherever the
    // photos are taken from.
    if (!ImportAlbumName.isEmpty())
        lbAlbum->setText(Res::Text("ImportIntoAlbum") + ImportAlbumName);
    else
        lbAlbum->setText(FAlbumName.isEmpty() ? Res::Text("NoAlbumSelected") : Res::Text("AlbumLabel") + FAlbumName);
}

// Returns the folder actually shown, with its trailing separator. That is the wanted one, or home
// once the user stops retrying.
QString TFExplore::GoToFolder(const QString& wanted)
{
    QString folder = WithSeparator(wanted);
    // Access is tested anew on each round, so a medium inserted while the question is open is
    // found on Retry.
    while (!FolderAccessible(folder)) {
        if (!Retry(Res::FormatText("CouldNotOpenPath", folder))) {
            folder = WithSeparator(QDir::homePath());
            break;
        }
    }
    ShowFolder(folder);
    return folder;
}

void TFExplore::ShowFolder(const QString& folder)
{
    FFolder = folder;
    // With a volume mounted at /mnt/usb, the folder /mnt/usb/photos/ gives the root /mnt/usb/,
    // which is looked up in the drive box. A volume missing from the box leaves its current entry
    // alone.
    const QString root = WithSeparator(QStorageInfo(folder).rootPath());
    const int drive = cbDrive->findText(root);
    if (drive >= 0)
        cbDrive->setCurrentIndex(drive);
    const QModelIndex index = FModel->index(QDir::cleanPath(folder));
    if (index.isValid()) {
        tvFolders->setCurrentIndex(index);
        tvFolders->scrollTo(index);
    }
    cbLocation->setEditText(folder);
    // A newly loaded folder has no selection yet, so both buttons wait for
    // ThumbnailSelectionChanged.
    btnImport->setEnabled(false);
    btnSize->setEnabled(false);
    FArea->Load(folder);
}

void TFExplore::ReloadThumbnails()
{
    btnImport->setEnabled(false);
    btnSize->setEnabled(false);
    FArea->Load(FFolder);
}

void TFExplore::DriveChosen(int index)
{
    if (index < 0)
        return;
    QString root = cbDrive->itemText(index);
    // The drive is tested here first to give a message of its own; GoToFolder then repeats the
    // test for the folder it receives.
    while (!FolderAccessible(root)) {
        if (!Retry(Res::Text("DriveInaccessible"))) {
            root = WithSeparator(QDir::homePath());
            break;
        }
    }
    GoToFolder(root);
}

void TFExplore::LocationEntered(const QString& text)
{
    const QString folder = text.trimmed();
    // A mistyped path is reported once and the present folder stays. A folder that exists but
    // cannot be read passes this test and gets the retry question in GoToFolder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        QMessageBox::critical(this, Res::Text("Error"), Res::Text("DirectoryNotFound"));
        return;
    }
    GoToFolder(folder);
}

QString TFExplore::SelectionText() const
{
    return JoinSelectionText(SelectedFiles());
}

QStringList TFExplore::SelectedFiles() const
{
    return FArea->List().SelectedFiles();
}

void TFExplore::ThumbnailSelectionChanged(TImageCard* card)
{
    // The card must not be null. Import depends on the card that just changed being intact and on
    // at least one card being selected, since this signal also follows a deselection.
    btnImport->setEnabled(!card->Broken() && FArea->List().FirstSelected() != nullptr);
    btnSize->setEnabled(FArea->PhotoSizeChangeable());
}

void TFExplore::btnSizeClick()
{
    if (!btnSize->isEnabled())
        return;
    if (FArea->ChangePhotoSize(this) == TThumbnailArea::scReloadAll)
        ReloadThumbnails();
}

void TFExplore::btnImportClick()
{
    // The button state follows the last changed card, so the list of files is tested as well.
    if (!btnImport->isEnabled() || SelectedFiles().isEmpty())
        return;
    FLocations = LocationsAfterImport(FLocations, FFolder);
    FFilling = true;
    cbLocation->clear();
    cbLocation->addItems(FLocations);
    // Refilling the box replaces its edit text, so the current folder is written back.
    cbLocation->setEditText(FFolder);
    FFilling = false;
    VimoSettings::SetExploreDirectory(FFolder);
    // Without OnImport the choice counts as agreed: the dialog closes and the caller reads
    // SelectedFiles afterwards.
    bool agreed = true;
    if (OnImport)
        agreed = OnImport(SelectionText(), Name);
    if (!CloseAfterImport) {
        // The window stays open for another round whatever OnImport answered. The selection is
        // cleared and the buttons are switched off by hand, ready for the next choice.
        FArea->List().DeselectAllSilently();
        btnImport->setEnabled(false);
        btnSize->setEnabled(false);
        return;
    }
    // A refusal by OnImport keeps the dialog open with its selection. The selection is tested
    // again because the callback ran in between.
    if (agreed && FArea->List().FirstSelected())
        accept();
}

void TFExplore::btnAlbumClick()
{
    const std::optional<TChosenAlbum> chosen = SelectAlbum(this, Res::Text("SelectPhotoAlbum"), FFolder, AlbumTools);
    if (!chosen)
        return;
    VimoSettings::SetAlbum(chosen->Path);
    GoToFolder(chosen->Path);
    ShowAlbum(chosen->Path);
}

bool TFExplore::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter sees the events of the whole application; those of other windows, such as a
    // message box opened from here, pass through untouched.
    if (!widget || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // The card list learns the modifiers before the event reaches a card, so a click is judged
        // by the keys held at that moment. Key releases are followed too, or a released Shift
        // would still count.
        FArea->List().SetShiftState(TImageCardList::ShiftStateOf(key->modifiers()));
        if (event->type() != QEvent::KeyPress)
            break;
        // Where the user types (the location box is an editable combo box that hands its keys to
        // its line edit), Ctrl+A selects the text.
        const auto* combo = qobject_cast<QComboBox*>(widget);
        const bool typing = qobject_cast<QLineEdit*>(widget) || (combo && combo->isEditable());
        if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier) && !typing) {
            FArea->List().SelectAll();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (key->key() == Qt::Key_F5) {
            ReloadThumbnails();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        FArea->List().SetShiftState(TImageCardList::ShiftStateOf(static_cast<QMouseEvent*>(event)->modifiers()));
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void ImportThroughExplorer(QWidget* parent, const QString& albumPath, const QString& albumName, bool albumTools,
    std::function<void()> afterImport)
{
    TFExplore explorer(parent);
    explorer.CancelCaption = Res::Text("Close");
    explorer.DoubleClickImports = false;
    explorer.CloseAfterImport = false;
    explorer.CaptionShowsAlbum = false;
    explorer.AlbumTools = albumTools;
    explorer.Caption = Res::Text("ImportIntoAlbum") + albumName;
    explorer.ImportAlbumName = albumName;
    // The album path and the callback are captured by value. The false answer has no effect here,
    // because CloseAfterImport is off and the window stays open anyway.
    explorer.OnImport = [albumPath, afterImport](const QString& selection, QString&) {
        ImportPhotosIntoAlbum(selection, albumPath);
        if (afterImport)
            afterImport();
        return false;
    };
    explorer.Execute(VimoSettings::ExploreDirectory());
}

QStringList PickPictureFiles(QWidget* parent, const QString& caption)
{
    TFExplore explorer(parent);
    explorer.Caption = caption;
    if (!explorer.Execute())
        return {};
    // The dialog has closed but the explorer still exists, so its thumbnail list can still be
    // read.
    return explorer.SelectedFiles();
}

void TFExplore::dragEnterEvent(QDragEnterEvent* event)
{
    // Only an explorer that imports takes photos; anything else is refused without a word.
    if (!OnImport || PhotoFormats::LocalPhotoFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    // Copy is set explicitly: if a move were reported, the source of the drag might remove its
    // files.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TFExplore::dropEvent(QDropEvent* event)
{
    const QStringList photos = OnImport ? PhotoFormats::LocalPhotoFiles(event->mimeData()) : QStringList();
    if (photos.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Imported as the chosen photos are, after the drop has ended; the window stays open for more.
    QTimer::singleShot(0, this, [this, photos] {
        if (OnImport)
            OnImport(JoinSelectionText(photos), Name);
    });
}
