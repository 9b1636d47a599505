/*
 * Modal window that shows one album's thumbnails and returns the chosen photos, with an optional
 * strip that keeps them in a chosen order. A caller fills Settings, for instance from one of the
 * ready-made picks, and then runs Execute; Prepare turns Settings into captions and visible
 * buttons, so later changes to those do not show. Thumbnail clicks arrive in
 * ThumbnailSelectionChanged, which updates the buttons and appends to the strip. Confirming goes
 * through btnOKClick and its OnConfirm handler, while other ways of closing meet the unsaved-strip
 * question in done. Commands that change files reload the album afterwards.
 */
#include "albumwindows/PhotoOverview.h"

#include "albums/AlbumIndex.h"
#include "albumwindows/AlbumManager.h"
#include "albumwindows/Explorer.h"
#include "albums/PhotoFileOps.h"
#include "albumwindows/ThumbnailArea.h"
#include "albumwindows/AlbumImportDialogs.h"
#include "canvas/ImageCard.h"
#include "imaging/PhotoFormats.h"
#include "albums/SelectionText.h"
#include "imaging/PictureLoader.h"
#include "canvas/ThumbnailCard.h"
#include "widgets/MessageDialog.h"
#include "dialogs/PhotoDialogs.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "widgets/HelpWindow.h"
#include "common/VimoSettings.h"
#include "platform/BusyCursor.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The entries are squares of StripHeight - 10 = 70 pixels, placed 5 pixels from the top, and start
// every 70 + 12 = 82 pixels from StripLeft. LayoutStrip relies on these numbers together.
constexpr int StripHeight = 80;
constexpr int StripGap = 12;
constexpr int StripLeft = 10;
constexpr int StripShownOnAdd = 8;

// Only the last dot counts: "a.b.jpg" gives "a.b", a name without a dot is returned whole, and
// ".jpg" gives an empty name.
QString BaseNameOf(const QString& path)
{
    const QString name = FileNameOfPath(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QPushButton* Button(const char* textId, QWidget* parent)
{
    auto* button = new QPushButton(Res::Text(textId), parent);
    button->setFixedSize(150, 25);
    // In a QDialog an auto-default button takes over Enter when it gets the focus. Turning that
    // off leaves btnOK as the only default button.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// ---------------------------------------------------------------- the callers' settings

TPhotoPick OpenPhotoPick()
{
    // PhotoTools shows the size, rotate and delete buttons. Projects makes the area list projects
    // as well, which is why the rotate button has to check ProjectSelected.
    TPhotoPick pick;
    pick.Caption = Res::Text("OpenPhotoCaption");
    pick.ConfirmCaption = Res::Text("Open");
    pick.AlbumButton = true;
    pick.PhotoTools = true;
    pick.Strip = false;
    pick.SingleSelect = true;
    pick.Projects = true;
    pick.HelpTopic = QStringLiteral("15");
    return pick;
}

TPhotoPick InsertPhotosPick()
{
    TPhotoPick pick;
    pick.Caption = Res::Text("InsertPhotosCaption");
    pick.ConfirmCaption = Res::Text("Insert");
    pick.SingleSelect = true;
    pick.Strip = false;
    pick.AlbumTools = false;
    pick.AlbumButton = true;
    return pick;
}

TPhotoPick StripPick(const QString& caption)
{
    TPhotoPick pick;
    pick.Caption = caption;
    // With Strip on, OnConfirm receives the strip's files in strip order instead of the selected
    // thumbnails, and a double-click no longer confirms.
    pick.Strip = true;
    pick.AlbumButton = true;
    pick.AlbumTools = false;
    return pick;
}

// An empty folder means the current album. Photos and Strip are filled in after a cancel too, so a
// caller has to look at Confirmed before using them.
TPhotoPickResult PickPhotos(QWidget* parent, const TPhotoPick& pick, const QString& folder)
{
    TFImageOverview overview(parent);
    overview.Settings = pick;
    TPhotoPickResult result;
    result.Confirmed = overview.Execute(folder.isEmpty() ? CurrentAlbumPath() : folder);
    result.Photos = overview.SelectedFiles();
    result.Strip = overview.StripFiles();
    return result;
}

// ---------------------------------------------------------------- window

TFImageOverview::TFImageOverview(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAcceptDrops(true);
    resize(800, 560);

    auto* main = new QVBoxLayout(this);
    lbAlbum = new QLabel(this);
    main->addWidget(lbAlbum);

    auto* middle = new QHBoxLayout;
    main->addLayout(middle, 1);
    FArea = new TThumbnailArea(this);
    middle->addWidget(FArea, 1);

    auto* column = new QVBoxLayout;
    middle->addLayout(column);
    btnOK = Button("OK", this);
    btnCancel = Button("Cancel", this);
    btnHelp = Button("Help", this);
    btnSize = Button("ChangePhotoSize", this);
    btnRotate = Button("RotatePhoto", this);
    btnDelete = Button("DeleteSelectedPhoto", this);
    btnAlbum = Button("SelectPhotoAlbumButton", this);
    btnImport = Button("ImportPhotosButton", this);
    btnOK->setDefault(true);
    for (QPushButton* b : { btnOK, btnCancel, btnHelp })
        column->addWidget(b);
    column->addSpacing(20);
    // Without the photo tools the album button moves up to their place.
    for (QPushButton* b : { btnSize, btnRotate, btnDelete, btnAlbum, btnImport })
        column->addWidget(b);
    column->addStretch(1);

    // The "Selected photos" strip.
    pnStrip = new QWidget(this);
    auto* strip = new QVBoxLayout(pnStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addWidget(new QLabel(Res::Text("SelectedPhotos"), pnStrip));
    auto* row = new QHBoxLayout;
    strip->addLayout(row);
    btnScrollLeft = new QToolButton(pnStrip);
    btnScrollLeft->setArrowType(Qt::LeftArrow);
    btnScrollLeft->setFixedHeight(StripHeight);
    btnScrollRight = new QToolButton(pnStrip);
    btnScrollRight->setArrowType(Qt::RightArrow);
    btnScrollRight->setFixedHeight(StripHeight);
    FStripArea = new QWidget(pnStrip);
    FStripArea->setFixedHeight(StripHeight);
    FStripArea->setAutoFillBackground(true);
    row->addWidget(btnScrollLeft);
    row->addWidget(FStripArea, 1);
    row->addWidget(btnScrollRight);
    auto* stripButtons = new QHBoxLayout;
    strip->addLayout(stripButtons);
    btnDeselectAll = Button("DeselectAll", pnStrip);
    btnDeselect = Button("Deselect", pnStrip);
    btnBack = Button("StripBack", pnStrip);
    btnForward = Button("StripForward", pnStrip);
    for (QPushButton* b : { btnDeselectAll, btnDeselect, btnBack, btnForward })
        stripButtons->addWidget(b);
    stripButtons->addStretch(1);
    main->addWidget(pnStrip);

    connect(btnOK, &QPushButton::clicked, this, &TFImageOverview::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelp(Settings.HelpTopic); });
    connect(btnAlbum, &QPushButton::clicked, this, &TFImageOverview::btnAlbumClick);
    connect(btnSize, &QPushButton::clicked, this, &TFImageOverview::btnSizeClick);
    connect(btnRotate, &QPushButton::clicked, this, &TFImageOverview::btnRotateClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFImageOverview::btnDeleteClick);
    connect(btnImport, &QPushButton::clicked, this, &TFImageOverview::btnImportClick);
    connect(btnDeselectAll, &QPushButton::clicked, this, &TFImageOverview::btnDeselectAllClick);
    connect(btnDeselect, &QPushButton::clicked, this, &TFImageOverview::btnDeselectClick);
    connect(btnBack, &QPushButton::clicked, this, &TFImageOverview::btnBackClick);
    connect(btnForward, &QPushButton::clicked, this, &TFImageOverview::btnForwardClick);
    connect(btnScrollLeft, &QToolButton::clicked, this, [this] { ScrollStrip(-1); });
    connect(btnScrollRight, &QToolButton::clicked, this, [this] { ScrollStrip(1); });
    connect(FArea, &TThumbnailArea::SelectionChanged, this, &TFImageOverview::ThumbnailSelectionChanged);
    // A double-click confirms only when the OK button could be pressed as well, so it does nothing
    // while the last clicked card is broken or nothing is selected. With the strip in use, clicks
    // collect photos and must not close the window.
    connect(FArea, &TThumbnailArea::CardDoubleClicked, this, [this](TImageCard*) {
        if (!Settings.Strip && btnOK->isVisible() && btnOK->isEnabled())
            btnOKClick();
    });
    DisablePhotoCommands();
    UpdateStripButtons();
}

TFImageOverview::~TFImageOverview()
{
    // Prepare may have been called without Execute, in which case the filter is still installed on
    // the application here.
    qApp->removeEventFilter(this);
    // The cards are also children of FStripArea. Deleting them here is sound because a deleted
    // child leaves its parent's list, so Qt does not delete it a second time.
    qDeleteAll(FStrip);
}

bool TFImageOverview::Execute(const QString& folder)
{
    Prepare(folder);
    const int result = exec();
    qApp->removeEventFilter(this);
    return result == QDialog::Accepted;
}

// Applies Settings and loads the folder without running the window. The event filter installed
// here stays on the application until Execute returns or the window is destroyed.
void TFImageOverview::Prepare(const QString& folder)
{
    btnOK->setText(Settings.ConfirmCaption.isEmpty() ? Res::Text("OK") : Settings.ConfirmCaption);
    btnCancel->setText(Settings.CancelCaption.isEmpty() ? Res::Text("Cancel") : Settings.CancelCaption);
    if (!Settings.Caption.isEmpty())
        setWindowTitle(Settings.Caption);
    // Must be read before SetFolder, which appends the album name to the title. SetFolder builds
    // each title from this base, so changing albums replaces the name instead of adding another.
    FBaseCaption = windowTitle();
    btnAlbum->setVisible(Settings.AlbumButton);
    lbAlbum->setVisible(Settings.AlbumButton);
    for (QPushButton* b : { btnSize, btnRotate, btnDelete })
        b->setVisible(Settings.PhotoTools);
    btnSize->setEnabled(false);
    btnImport->setVisible(Settings.ImportButton);
    pnStrip->setVisible(Settings.Strip);
    btnHelp->setEnabled(!Settings.HelpTopic.isEmpty());
    FArea->ListProjects = Settings.Projects;
    SetFolder(folder);
    FArea->Load(FFolder);
    FArea->setFocus();
    // Removing first keeps a repeated Prepare from depending on whether the filter is already
    // there.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
}

// Only records the folder and updates the title and label; the caller loads the thumbnails
// afterwards. A non-empty path always ends in one added or existing PathDelim, while an empty one
// stays empty, which the drop handlers read as "no album".
void TFImageOverview::SetFolder(const QString& folder)
{
    FFolder = folder;
    if (!FFolder.isEmpty() && !FFolder.endsWith(PathDelim))
        FFolder += PathDelim;
    FAlbumName = FindAlbumName(LastFolderName(FFolder));
    setWindowTitle(FBaseCaption + Res::Text("SelectedAlbumSuffix") + FAlbumName);
    lbAlbum->setText(FAlbumName.isEmpty() ? Res::Text("NoAlbumSelected") : Res::Text("AlbumLabel") + FAlbumName);
}

QString TFImageOverview::SelectionText() const
{
    return JoinSelectionText(SelectedFiles());
}

QStringList TFImageOverview::SelectedFiles() const
{
    return FArea->List().SelectedFiles();
}

QString TFImageOverview::StripSelectionText() const
{
    return JoinSelectionText(StripFiles());
}

QStringList TFImageOverview::StripFiles() const
{
    QStringList files;
    for (TThumbnailCard* card : FStrip)
        files << card->Filename();
    return files;
}

QList<TThumbnailCard*> TFImageOverview::StripCards() const
{
    return FStrip;
}

void TFImageOverview::ReloadThumbnails()
{
    // The load comes first, then the photo commands are switched off until a selection change
    // enables them again. The strip is left alone, so its entries outlive a reload.
    FArea->Load(FFolder);
    DisablePhotoCommands();
}

void TFImageOverview::DisablePhotoCommands()
{
    for (QPushButton* b : { btnOK, btnDelete, btnRotate, btnSize })
        b->setEnabled(false);
}

// Works the states out from the whole list, without a clicked card, so it can be used after
// thumbnails were deselected by code. Rotating is refused as soon as a project is among the
// selection.
void TFImageOverview::UpdateButtons()
{
    const TImageCardList& list = FArea->List();
    const QStringList selected = list.SelectedFiles();
    btnDelete->setEnabled(!selected.isEmpty());
    btnSize->setEnabled(FArea->PhotoSizeChangeable());
    btnOK->setEnabled(!selected.isEmpty());
    btnRotate->setEnabled(!selected.isEmpty() && !FArea->ProjectSelected());
}

// Needs a non-null card, the one whose selection changed. A broken card switches OK and rotate off
// even if other photos are selected, because the last click decides.
void TFImageOverview::ThumbnailSelectionChanged(TImageCard* card)
{
    const TImageCardList& list = FArea->List();
    const bool some = list.FirstSelected() != nullptr;
    btnDelete->setEnabled(true);
    const bool usable = !card->Broken() && some;
    btnOK->setEnabled(usable);
    btnRotate->setEnabled(usable && !FArea->ProjectSelected());
    if (usable && btnOK->isVisible())
        btnOK->setFocus();
    btnSize->setEnabled(FArea->PhotoSizeChangeable());
    // Every click lands in the strip; with the strip hidden a photo is there only once.
    if (!Settings.Strip && StripFiles().contains(card->Filename()))
        return;
    AddToStrip(card->Filename());
}

// ---------------------------------------------------------------- strip

void TFImageOverview::AddToStrip(const QString& file)
{
    auto* entry = new TThumbnailCard(FStripArea);
    entry->MaxPixels = DefaultMaxPixels;
    entry->SetBorderSize(1);
    entry->MouseOverColor = 0x000000;
    entry->SetFilename(file);
    entry->SetShowHint(true);
    entry->SetHint(FileNameOfPath(file));
    // The index is looked up at the time of the click, because moving and removing entries shifts
    // positions. A card no longer in the list gives -1, which ClickStripEntry ignores.
    connect(entry, &TImageCard::OnClick, this, [this, entry] { ClickStripEntry(int(FStrip.indexOf(entry))); });
    FStrip.append(entry);
    FStripChanged = true;
    LayoutStrip(true);
    entry->RequestPicture();
}

void TFImageOverview::ClickStripEntry(int index)
{
    if (index < 0 || index >= FStrip.size())
        return;
    // At most one entry is selected, and clicking it again deselects it: with entry 2 selected, a
    // click on 2 gives -1 and a click on 4 gives 4.
    FStripSelected = FStripSelected == index ? -1 : index;
    for (int i = 0; i < FStrip.size(); ++i)
        FStrip[i]->SetSelected(i == FStripSelected);
    UpdateStripButtons();
}

// Places every entry relative to FStripFirst, the first one shown, and hides those that do not fit
// completely. With showLast the strip scrolls so that the newest entry is in view; otherwise the
// scroll position is kept as far as it is still valid.
void TFImageOverview::LayoutStrip(bool showLast)
{
    const int size = StripHeight - 10;
    const int pitch = size + StripGap;
    // With an area 500 pixels wide this is (500 - 10) / 82 = 5, so adding a twelfth entry sets
    // FStripFirst to 12 - 5 = 7. At 800 pixels 9 would fit, but StripShownOnAdd limits it to 8 and
    // FStripFirst becomes 4. The lower bound of 1 keeps the division usable while the area is
    // still narrow.
    const int fitting = std::max(1, (FStripArea->width() - StripLeft) / pitch);
    if (showLast)
        FStripFirst = std::max(0, int(FStrip.size()) - std::min(StripShownOnAdd, fitting));
    // Removing entries can leave the scroll position past the end. It is pulled back to the last
    // entry, or to 0 for an empty strip.
    FStripFirst = std::clamp(FStripFirst, 0, std::max(0, int(FStrip.size()) - 1));
    for (int i = 0; i < FStrip.size(); ++i) {
        const int slot = i - FStripFirst;
        const int x = StripLeft + slot * pitch;
        const bool shown = slot >= 0 && x + size <= FStripArea->width();
        FStrip[i]->setGeometry(x, 5, size, size);
        FStrip[i]->setVisible(shown);
    }
    UpdateStripButtons();
}

void TFImageOverview::UpdateStripButtons()
{
    const bool selected = FStripSelected >= 0 && FStripSelected < FStrip.size();
    btnDeselectAll->setEnabled(!FStrip.isEmpty());
    btnDeselect->setEnabled(selected);
    btnBack->setEnabled(selected && FStripSelected > 0);
    btnForward->setEnabled(selected && FStripSelected < FStrip.size() - 1);
    btnScrollLeft->setEnabled(FStripFirst > 0);
    bool hiddenRight = false;
    // isHidden reads the flag LayoutStrip set on the entry itself. isVisible would also be false
    // while the window or the strip is not shown, so the right arrow would be enabled wrongly.
    for (int i = FStripFirst; i < FStrip.size(); ++i)
        hiddenRight = hiddenRight || FStrip[i]->isHidden();
    btnScrollRight->setEnabled(hiddenRight);
}

// The strip can hold files of an album shown earlier; for those no card matches and only the
// buttons are refreshed.
void TFImageOverview::DeselectThumbnailsOf(const QString& file)
{
    TImageCardList& list = FArea->List();
    for (int i = 0; i < list.Count(); ++i) {
        TImageCard* card = list.Card(i);
        if (card->Selected() && card->Filename() == file)
            card->SetSelected(false);
    }
    UpdateButtons();
}

void TFImageOverview::btnDeselectAllClick()
{
    // The names are copied before the cards are deleted, because StripFiles reads them from the
    // cards.
    const QStringList files = StripFiles();
    qDeleteAll(FStrip);
    FStrip.clear();
    FStripSelected = -1;
    FStripFirst = 0;
    for (const QString& file : files)
        DeselectThumbnailsOf(file);
    FStripChanged = true;
    LayoutStrip(false);
}

void TFImageOverview::btnDeselectClick()
{
    if (FStripSelected < 0 || FStripSelected >= FStrip.size())
        return;
    TThumbnailCard* entry = FStrip.takeAt(FStripSelected);
    // The file name has to be taken before the card is deleted; it is needed to deselect the
    // thumbnail.
    const QString file = entry->Filename();
    delete entry;
    FStripSelected = -1;
    DeselectThumbnailsOf(file);
    FStripChanged = true;
    LayoutStrip(false);
}

void TFImageOverview::btnBackClick()
{
    if (FStripSelected <= 0 || FStripSelected >= FStrip.size())
        return;
    // The selection follows the moved entry, so repeated clicks carry the same photo further. If
    // it passes the left edge, the strip scrolls to make it the first one shown.
    FStrip.swapItemsAt(FStripSelected, FStripSelected - 1);
    --FStripSelected;
    if (FStripSelected < FStripFirst)
        FStripFirst = FStripSelected;
    FStripChanged = true;
    LayoutStrip(false);
}

void TFImageOverview::btnForwardClick()
{
    if (FStripSelected < 0 || FStripSelected >= FStrip.size() - 1)
        return;
    FStrip.swapItemsAt(FStripSelected, FStripSelected + 1);
    ++FStripSelected;
    FStripChanged = true;
    LayoutStrip(false);
    // Keep the moved entry in view.
    while (FStrip[FStripSelected]->isHidden() && FStripFirst < FStripSelected) {
        ++FStripFirst;
        LayoutStrip(false);
    }
}

void TFImageOverview::ScrollStrip(int by)
{
    // Scrolling may go on until only the last entry is left at the front; a step beyond either end
    // is ignored.
    const int first = FStripFirst + by;
    if (first < 0 || first >= FStrip.size())
        return;
    FStripFirst = first;
    LayoutStrip(false);
}

// ---------------------------------------------------------------- commands

void TFImageOverview::btnOKClick()
{
    bool agreed = true;
    if (Settings.OnConfirm) {
        // With the strip hidden it only records clicks; the photos chosen are the selected ones.
        const QString chosen = Settings.Strip ? StripSelectionText() : SelectionText();
        // The handler may change the name. What it leaves there is remembered without its
        // extension and offered next time, even if the handler refused.
        QString name = Settings.RememberedName;
        agreed = Settings.OnConfirm(chosen, name);
        Settings.RememberedName = BaseNameOf(name);
    }
    // A strip that was not taken (a failed or cancelled save) stays unsaved.
    if (agreed)
        FStripChanged = false;
    // Closing needs a selected thumbnail even when the strip has entries. Without one, or with
    // CloseOnOK off, the window stays open and an agreed strip counts as saved until it changes
    // again.
    if (Settings.CloseOnOK && agreed && FArea->List().FirstSelected())
        accept();
}

// QDialog sends Cancel, Escape and the title bar's close button through here, so the question is
// asked in one place. Returning without calling QDialog::done keeps the window open; accept passes
// without a question.
void TFImageOverview::done(int result)
{
    if (result != QDialog::Accepted && !Settings.CloseQuestion.isEmpty() && Settings.Strip && FStripChanged
        && Settings.OnConfirm) {
        const int answer = MessageDialog().Execute(Settings.CloseQuestion, mkInformation, dbYes | dbNo | dbCancel, 0);
        if (answer == drCancel || answer == drNone)
            return;
        if (answer == drYes) {
            QString name = Settings.RememberedName;
            const bool saved = Settings.OnConfirm(StripSelectionText(), name);
            Settings.RememberedName = BaseNameOf(name);
            if (!saved)
                return; // the strip is not lost: the window stays open
        }
        // Reached after a successful save or after No, which gives the strip up.
        FStripChanged = false;
    }
    QDialog::done(result);
}

void TFImageOverview::btnAlbumClick()
{
    const std::optional<TChosenAlbum> chosen
        = SelectAlbum(this, Res::Text("SelectPhotoAlbum"), FFolder, Settings.AlbumTools);
    if (chosen) {
        VimoSettings::SetAlbum(chosen->Path);
        SetFolder(chosen->Path);
    }
    // Runs after a cancelled choice too, so the shown album is read again in either case. The
    // strip is kept, which lets it gather photos from several albums.
    ReloadThumbnails();
}

void TFImageOverview::btnRotateClick()
{
    const QStringList files = SelectedFiles();
    if (files.isEmpty())
        return;
    TRotateDialog dialog(this);
    if (!dialog.Execute())
        return;
    const TTurn choice = dialog.Choice();
    // A confirmed dialog can still hold a choice that is no turn; the files are then left
    // untouched.
    if (!IsTurn(choice))
        return;
    {
        TBusyCursor busy;
        for (const QString& file : files) {
            QString error;
            // An empty result means failure. The first one ends the loop, but photos already
            // turned stay turned, so the reload below is needed either way. The normal cursor
            // lasts only as long as the message.
            if (TurnPhotoFile(file, choice, &error).isEmpty()) {
                TNormalCursor normal;
                QMessageBox::critical(this, Res::Text("Error"), error);
                break;
            }
        }
    }
    ReloadThumbnails();
}

void TFImageOverview::btnSizeClick()
{
    if (FArea->ChangePhotoSize(this) == TThumbnailArea::scReloadAll)
        ReloadThumbnails();
}

void TFImageOverview::btnDeleteClick()
{
    const QStringList files = SelectedFiles();
    // The Delete key gets here without a look at btnDelete, so the empty selection has to be
    // caught before the question is asked.
    if (files.isEmpty())
        return;
    if (MessageDialog().Execute(Res::Text("DeletePhotosQuestion"), mkAttention, dbYes | dbNo, 0) != drYes)
        return;
    const QStringList failed = DeletePhotoFiles(files);
    // Reloading before the message shows what is really left in the folder while the user reads
    // it. Only the first failed file is named.
    ReloadThumbnails();
    if (!failed.isEmpty())
        QMessageBox::critical(this, Res::Text("Error"), Res::FormatText("CannotBeProcessed", failed.first()));
}

void TFImageOverview::btnImportClick()
{
    ImportThroughExplorer(this, FFolder, FAlbumName, Settings.AlbumTools);
    ReloadThumbnails();
}

// ---------------------------------------------------------------- keys

bool TFImageOverview::KeyDown(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        FArea->List().SelectAll();
        return true;
    }
    switch (key) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Insert:
        btnImportClick();
        return true;
    case Qt::Key_Delete:
        btnDeleteClick();
        return true;
    case Qt::Key_F5:
        ReloadThumbnails();
        return true;
    default:
        return false;
    }
}

bool TFImageOverview::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application and sees events for all objects. Those for other windows,
    // such as a message box opened from here, and for objects that are not widgets are passed on
    // untouched.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        FArea->List().SetShiftState(TImageCardList::ShiftStateOf(key->modifiers()));
        if (event->type() == QEvent::KeyPress && KeyDown(key))
            return true;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Application filters run before the target gets the event, so the list already knows the
        // modifier keys when the card handles the click.
        FArea->List().SetShiftState(TImageCardList::ShiftStateOf(static_cast<QMouseEvent*>(event)->modifiers()));
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TFImageOverview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The number of entries that fit depends on the width of FStripArea; passing false keeps the
    // scroll position.
    LayoutStrip(false);
}

void TFImageOverview::dragEnterEvent(QDragEnterEvent* event)
{
    if (FFolder.isEmpty() || PhotoFormats::LocalPhotoFiles(event->mimeData()).isEmpty()) {
        event->ignore(); // refused without a word
        return;
    }
    // Copy is forced so that a source offering a move does not remove its originals. It takes
    // accept here, because acceptProposedAction would put the proposed action back.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TFImageOverview::dropEvent(QDropEvent* event)
{
    const QStringList photos = PhotoFormats::LocalPhotoFiles(event->mimeData());
    if (FFolder.isEmpty() || photos.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // After the drop has ended: the dragging program waits for its answer.
    const QString album = FFolder;
    // Photos and album are captured by value, since the event is gone and another album may be
    // shown by the time this runs. With this as context, the call is dropped if the window is
    // destroyed first.
    QTimer::singleShot(0, this, [this, photos, album] {
        ImportPhotosIntoAlbum(JoinSelectionText(photos), album);
        if (FFolder == album)
            ReloadThumbnails();
    });
}
