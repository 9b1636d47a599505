/*
 * Shows the albums as cards in a grid and runs commands on the selected one, either as a modal
 * chooser or as a page inside another window. Start loads the cards; buttons, keys and the
 * editor's commands then lead to the same methods. A method that changes an album works on the
 * index first and then calls Refresh, which matches the cards to the index by folder name.
 * Selection changes pass through CardSelectionChanged, which updates book pictures and buttons and
 * tells the outside.
 */
#include "albumwindows/AlbumManager.h"

#include "albums/AlbumIndex.h"
#include "albumwindows/Explorer.h"
#include "albumwindows/PhotoOverview.h"
#include "albums/StoredNames.h"
#include "canvas/ImageCard.h"
#include "canvas/ImageCardList.h"
#include "widgets/DialogPlacement.h"
#include "widgets/MessageDialog.h"
#include "dialogs/NameDialog.h"
#include "canvas/ThumbnailCard.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/StartupGlobals.h"
#include "widgets/HelpWindow.h"
#include "common/VimoSettings.h"
#include "platform/SystemLocations.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

// Stands outside the unnamed namespace because Q_INIT_RESOURCE declares a function and cannot be
// used within a namespace.
static void InitAlbumResources()
{
    Q_INIT_RESOURCE(albumwindows);
}

namespace {

// What the name dialog is asked.
struct TAskNameRequest {
    QString Caption;
    QString Prompt;
    QString Name; // put into the field
    bool TestFileName = true; // the text must make a file name that can be created
    bool AskOverwrite = true;
};

// The name dialog: the text typed in its field, or nothing when cancelled.
std::optional<QString> AskName(QWidget* parent, const TAskNameRequest& request)
{
    TSaveDialog dialog(parent);
    // An empty caption leaves the title the dialog gives itself.
    if (!request.Caption.isEmpty())
        dialog.setWindowTitle(request.Caption);
    dialog.Prompt = request.Prompt;
    dialog.Name = request.Name;
    dialog.TestFileName = request.TestFileName;
    dialog.AskOverwrite = request.AskOverwrite;
    if (!dialog.Execute())
        return std::nullopt;
    // Blanks at both ends are dropped here, so the callers compare and store the trimmed name.
    return dialog.edtName->text().trimmed();
}

QPushButton* ColumnButton(const char* textId, int top, QWidget* parent)
{
    auto* button = new QPushButton(Res::Text(textId), parent);
    // The chooser is 672 wide and its last 109 pixels are the button column; with 4 pixels of
    // space the buttons start at 567.
    button->setGeometry(672 - 109 + 4, top, 100, 25);
    // Push buttons in a dialog take Enter for themselves by default; here Enter belongs to the key
    // handling in eventFilter.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// ---------------------------------------------------------------- grid, pictures, in use

int TAlbumGrid::Columns(int areaWidth)
{
    // At least one column even when the area is narrower than a card, since Position divides by
    // this number.
    return std::max(1, areaWidth / Pitch);
}

QPoint TAlbumGrid::Position(int index, int areaWidth)
{
    const int columns = Columns(areaWidth);
    // Cards fill row by row: with 3 columns, index 4 lands in column 1 of row 1, both counted from
    // 0.
    return { Margin + (index % columns) * Pitch, Margin + (index / columns) * Pitch };
}

QString BookPicture(bool open)
{
    InitAlbumResources();
    const QString name = open ? QStringLiteral("Bookopen.bmp") : QStringLiteral("Bookclose.bmp");
    // A picture file in the program folder takes the place of the built-in one of the same name.
    const QString installed = SystemLocations::ResolveCase(ProgramDir, name);
    if (QFileInfo::exists(installed))
        return installed;
    return QStringLiteral(":/albums/") + name;
}

QString AlbumHint(const TAlbumEntry& entry)
{
    return entry.Name + QStringLiteral(" (") + entry.Folder + QStringLiteral(")");
}

// An album counts as in use when an open file lies in a folder with the same last name as the
// cover's folder. An album without photos has no cover and so is not in use.
bool AlbumInUse(const QString& cover, const QStringList& files)
{
    if (cover.isEmpty())
        return false;
    const QString album = LastFolderName(FolderOfPath(cover));
    for (const QString& file : files)
        if (!file.isEmpty() && LastFolderName(FolderOfPath(file)) == album)
            return true;
    return false;
}

// ---------------------------------------------------------------- window

TFMapOverview::TFMapOverview(TRole role, QWidget* parent)
    : QDialog(parent)
    , FRole(role)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FCards = new TImageCardList(this);
    FArea = new QScrollArea(this);
    FArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FArea->setFrameShape(QFrame::NoFrame);
    FArea->verticalScrollBar()->setSingleStep(TAlbumGrid::ScrollStep);
    // Made without a parent because setWidget hands it to the scroll area, which owns it from then
    // on.
    FContent = new QWidget;
    FArea->setWidget(FContent);
    FArea->viewport()->installEventFilter(this); // the grid follows the area's width

    btnHelp = ColumnButton("Help", 8, this);
    btnImport = ColumnButton("ImportPhotosButton", 52, this);
    btnNew = ColumnButton("NewAlbumButton", 96, this);
    btnRename = ColumnButton("RenameAlbumButton", 124, this);
    btnDelete = ColumnButton("DeleteAlbumButton", 152, this);
    btnOpen = ColumnButton("Open", 277, this);
    btnCancel = ColumnButton("Cancel", 304, this);
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelp(QStringLiteral("08")); });
    connect(btnImport, &QPushButton::clicked, this, &TFMapOverview::ImportPhotos);
    connect(btnNew, &QPushButton::clicked, this, &TFMapOverview::NewAlbum);
    connect(btnRename, &QPushButton::clicked, this, &TFMapOverview::RenameAlbum);
    connect(btnDelete, &QPushButton::clicked, this, &TFMapOverview::DeleteAlbum);
    connect(btnOpen, &QPushButton::clicked, this, &TFMapOverview::btnOpenClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    connect(FCards, &TImageCardList::OnSelectionChange, this, &TFMapOverview::CardSelectionChanged);
    // On the page a double click opens the album's photos; in the chooser it picks the album and
    // closes, as the Open button does.
    connect(FCards, &TImageCardList::OnDblClick, this, [this](TImageCard*) {
        if (FRole == mrPage)
            OpenAlbum();
        else
            btnOpenClick();
    });

    if (FRole == mrDialog) {
        setFixedSize(672, 335);
        FArea->setGeometry(0, 0, 672 - 109, 335);
    } else {
        // Turns the dialog into a plain child widget, so the page sits inside its parent instead
        // of opening as a window. Its own buttons are hidden, since the strip and the editor's
        // commands do their work.
        setWindowFlags(Qt::Widget);
        for (QPushButton* b : { btnHelp, btnImport, btnNew, btnRename, btnDelete, btnOpen, btnCancel })
            b->hide();
    }
    UpdateButtons();
}

TFMapOverview::~TFMapOverview()
{
    // Execute takes the filter off after its run; removing one that is not installed does nothing.
    qApp->removeEventFilter(this);
    // The list goes here, before the base class destroys the scroll area in which the cards live.
    delete FCards;
}

// Title and AlbumTools must be set before this call, which reads them for the window title and the
// choice of visible buttons.
void TFMapOverview::Start(const QString& albumsFolder, const QString& selectedFolder)
{
    FAlbumsFolder = albumsFolder.endsWith(PathDelim) ? albumsFolder : albumsFolder + PathDelim;
    FInitialFolder = selectedFolder;
    setWindowTitle(Title);
    for (QPushButton* b : { btnDelete, btnRename, btnImport })
        b->setVisible(FRole == mrDialog && AlbumTools);
    // With the import button hidden, its place at 52 is free and the button for a new album moves
    // up into it.
    if (FRole == mrDialog && !AlbumTools)
        btnNew->move(btnNew->x(), 52);
    LoadCards();
    LayoutCards();
}

bool TFMapOverview::Execute(const QString& albumsFolder, const QString& selectedFolder)
{
    Start(albumsFolder, selectedFolder);
    // Reset so that an earlier run's choice does not count for this one; btnOpenClick sets it.
    FChosen = false;
    // Set on the whole application, because a key press goes to the focused child first and the
    // dialog's own handler would see only what that child leaves over.
    qApp->installEventFilter(this);
    exec();
    // An application filter sees the events of every window, so it stays in place only while the
    // dialog runs.
    qApp->removeEventFilter(this);
    return FChosen;
}

// Adds cards and updates them but removes none; that is left to Refresh. An entry whose folder
// already has a card changes that card in place, so the selection survives a reload.
void TFMapOverview::LoadCards()
{
    const QList<TAlbumEntry> entries = ReadAlbumIndex();
    for (const TAlbumEntry& entry : entries) {
        if (TImageCard* card = CardOfFolder(entry.Folder)) {
            card->SetCaption(entry.Name);
            card->SetHint(AlbumHint(entry));
            // An import may have given the album its first photo; the card shows it when painted.
            const QString cover = AlbumCoverPhoto(AlbumPathOf(entry.Folder));
            // Compared first, so cards whose cover stayed the same are not painted again.
            if (cover != card->AlbumImageName()) {
                card->SetAlbumImageName(cover);
                card->update();
            }
            continue;
        }
        auto* card = new TThumbnailCard(FContent);
        card->SetHighQuality(false);
        card->SetFilename(BookPicture(false));
        card->SetAlbumImageName(AlbumCoverPhoto(AlbumPathOf(entry.Folder)));
        card->SetCaption(entry.Name);
        // Ties the card to its index entry. CardOfFolder and the commands go by it, because
        // captions need not be unique.
        card->Directory = entry.Folder;
        card->SetHint(AlbumHint(entry));
        card->SetShowHint(true);
        // Before the list's own click rule: a click on the selected album clears the selection.
        connect(card, &TImageCard::SelectionToggleRequested, this,
            [this, card] { FClickedSelected = card->Selected() ? card : nullptr; });
        // Must come after the connection above: Qt calls slots in the order they were connected,
        // and that one has to see the selection before the list changes it.
        FCards->AddCard(card);
        card->show();
        // The folder as the disk spells it names the album as well (album1 for Album1).
        if (!FInitialFolder.isEmpty() && entry.Folder.compare(FInitialFolder, Qt::CaseInsensitive) == 0
            && !FCards->FirstSelected())
            SelectCard(card);
    }
}

void TFMapOverview::Refresh()
{
    LoadCards();
    QStringList live;
    for (const TAlbumEntry& entry : ReadAlbumIndex())
        live << entry.Folder;
    // Runs backwards, because removing a card moves the ones behind it down by one.
    for (int i = FCards->Count() - 1; i >= 0; --i) {
        TImageCard* card = FCards->Card(i);
        if (!live.contains(card->Directory))
            FCards->RemoveAndFree(card);
    }
    // Laid out after the removal, so the remaining cards close the gaps.
    LayoutCards();
    UpdateButtons();
}

void TFMapOverview::LayoutCards()
{
    const int width = FArea->viewport()->width();
    int rows = 0;
    for (int i = 0; i < FCards->Count(); ++i) {
        const QPoint at = TAlbumGrid::Position(i, width);
        FCards->Card(i)->setGeometry(at.x(), at.y(), TAlbumGrid::CardSize, TAlbumGrid::CardSize);
        // Keeps the lowest card edge plus a margin, which becomes the height of the content and so
        // the scroll range. Without cards it stays 0.
        rows = std::max(rows, at.y() + TAlbumGrid::CardSize + TAlbumGrid::Margin);
    }
    FContent->resize(width, rows);
}

void TFMapOverview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (FRole == mrPage) {
        // Right of the album strip.
        const auto* strip = findChild<TFAlbumDialog*>(QString(), Qt::FindDirectChildrenOnly);
        // A strip 65 wide at x = 10 has its right edge at 74, and 6 more gives 80. A wider strip
        // pushes the cards further right; without a strip yet, 80 is used as it stands.
        FArea->setGeometry(rect().adjusted(strip ? std::max(80, strip->geometry().right() + 6) : 80, 0, 0, 0));
    }
    LayoutCards();
}

// Compares exactly, unlike the index's own lookup, since both sides are spelled as the index has
// them.
TImageCard* TFMapOverview::CardOfFolder(const QString& folder) const
{
    for (int i = 0; i < FCards->Count(); ++i)
        if (FCards->Card(i)->Directory == folder)
            return FCards->Card(i);
    return nullptr;
}

bool TFMapOverview::HasSelection() const
{
    return FCards->FirstSelected() != nullptr;
}

QString TFMapOverview::SelectedFolder() const
{
    TImageCard* card = FCards->FirstSelected();
    return card ? card->Directory : QString();
}

QString TFMapOverview::AlbumPathOf(const QString& folder) const
{
    // The folder as it is spelled on disk (the index may say Album1 where the disk has album1),
    // so the card, the overview and the import all use the one folder.
    const QString plain = PlainFileName(folder);
    if (plain.isEmpty())
        return {};
    // cleanPath takes off the separator that Start put at the end, as the folder and the name are
    // passed separately.
    return SystemLocations::ResolveCase(QDir::cleanPath(FAlbumsFolder), plain) + PathDelim;
}

QString TFMapOverview::SelectedAlbumPath() const
{
    const QString folder = SelectedFolder();
    return folder.isEmpty() ? QString() : AlbumPathOf(folder);
}

QString TFMapOverview::SelectedCover() const
{
    const QString path = SelectedAlbumPath();
    return path.isEmpty() ? QString() : AlbumCoverPhoto(path);
}

// This toggles, so a card that is already selected would lose its selection; callers make sure it
// is not. A card outside the list is ignored.
void TFMapOverview::SelectCard(TImageCard* card)
{
    if (card && FCards->IndexOf(card) >= 0)
        FCards->ToggleSelection(card);
}

void TFMapOverview::CardSelectionChanged(TImageCard* card)
{
    // The clicked card was already selected before the click, so the selection is emptied. The
    // silent call is used because a change signal from here would lead back into this slot.
    if (card && card == FClickedSelected)
        FCards->DeselectAllSilently();
    // Cleared at every change, so a mark left by one click cannot empty a later selection.
    FClickedSelected = nullptr;
    UpdateBookPictures();
    UpdateButtons();
    emit SelectionChanged();
}

void TFMapOverview::UpdateBookPictures()
{
    for (int i = 0; i < FCards->Count(); ++i) {
        TImageCard* c = FCards->Card(i);
        const QString picture = BookPicture(c->Selected());
        // Cards whose picture already fits are left alone: moving the selection from one album to
        // another loads two pictures, not one for each album.
        if (c->Filename() != picture) {
            c->SetFilename(picture);
            c->LoadImage();
        }
    }
}

void TFMapOverview::UpdateButtons()
{
    TImageCard* selected = FCards->FirstSelected();
    // Kept along with the selection, because ImportPhotos passes it on as the album's name; it is
    // empty when nothing is selected.
    FSelectedName = selected ? selected->CaptionText() : QString();
    for (QPushButton* b : { btnOpen, btnRename, btnDelete, btnImport })
        b->setEnabled(selected != nullptr);
}

void TFMapOverview::btnOpenClick()
{
    // Enter and a double click come here too, where the disabled Open button holds nothing back.
    if (!HasSelection())
        return;
    FSelectedName = FCards->FirstSelected()->CaptionText();
    // Tells Execute that an album was picked, since the result of exec is not looked at.
    FChosen = true;
    accept();
}

void TFMapOverview::OpenAlbum()
{
    const QString path = SelectedAlbumPath();
    if (path.isEmpty())
        return;
    TPhotoPick pick;
    pick.Caption = Res::Text("Photos");
    pick.ConfirmCaption = Res::Text("Open");
    pick.CancelCaption = Res::Text("Close");
    pick.SingleSelect = true;
    pick.AlbumButton = false;
    pick.PhotoTools = true;
    pick.Strip = false;
    pick.ImportButton = true;
    pick.HelpTopic = QStringLiteral("08");
    // Runs when the user confirms in the photo window. The photos are handed on only from the page
    // and only when a receiver is set; the answer is true either way.
    pick.OnConfirm = [this](const QString& selection, QString&) {
        if (FRole == mrPage && OnOpenPhotos)
            OnOpenPhotos(selection);
        return true;
    };
    PickPhotos(this, pick, path);
    // The photo window offers photo tools and an import, so the album's first photo, and with it
    // the card's cover, may be another one now.
    Refresh();
}

void TFMapOverview::NewAlbum()
{
    TAskNameRequest request;
    request.Caption = Res::Text("NewAlbumButton");
    request.Prompt = Res::Text("PleaseEnterName");
    request.TestFileName = true;
    request.AskOverwrite = true;
    // Asks again while the name is taken. A cancel, a failed creation and a success each end the
    // loop.
    for (;;) {
        // The field starts empty in each round, while RenameAlbum offers the current name again.
        request.Name.clear();
        const std::optional<QString> name = AskName(this, request);
        if (!name)
            return;
        if (AlbumExists(*name)) {
            MessageDialog().Execute(Res::FormatText("AlbumExists", *name), mkError, dbOK, 3);
            continue;
        }
        const QString folder = CreateAlbum(*name);
        if (folder.isEmpty()) {
            MessageDialog().Execute(Res::FormatText("AlbumNotCreated", *name), mkError, dbOK, 3);
            return;
        }
        Refresh();
        // Refresh may already have selected the new card as the initial folder, and a second
        // toggle would clear it again.
        if (TImageCard* card = CardOfFolder(folder); card && !card->Selected())
            SelectCard(card);
        return;
    }
}

void TFMapOverview::RenameAlbum()
{
    if (!HasSelection()) {
        MessageDialog().Execute(Res::Text("SelectAlbumToRename"), mkInformation, dbOK, 3);
        return;
    }
    TImageCard* card = FCards->FirstSelected();
    const QString current = card->CaptionText();
    // The folder is what identifies the album below, as another album may carry the same name.
    const QString folder = card->Directory;
    TAskNameRequest request;
    request.Caption = Res::Text("Rename");
    request.Prompt = Res::Text("EnterNewName");
    // Renaming leaves the folder as it is, so the new name does not have to make a file name.
    request.TestFileName = false;
    request.Name = current;
    for (;;) {
        const std::optional<QString> name = AskName(this, request);
        // Compared as the index would keep it: a longer name that agrees in its first 50
        // characters is the same name.
        if (!name || StoredAlbumName(*name).compare(current, Qt::CaseInsensitive) == 0)
            return;
        // Comes after the test for an unchanged name, because the album's own entry would be found
        // here and reported as taken.
        if (AlbumExists(*name)) {
            MessageDialog().Execute(Res::FormatText("AlbumExists", *name), mkError, dbOK, 3);
            request.Name = current;
            continue;
        }
        if (!RenameAlbumInFolder(folder, *name)) {
            MessageDialog().Execute(Res::FormatText("AlbumNotRenamed", current), mkError, dbOK, 3);
            return;
        }
        FSelectedName = StoredAlbumName(*name);
        Refresh();
        return;
    }
}

void TFMapOverview::DeleteAlbum()
{
    if (!HasSelection()) {
        MessageDialog().Execute(Res::Text("SelectAlbumToDelete"), mkInformation, dbOK, 3);
        return;
    }
    // The card asked about is the one deleted, whatever the question's run lets happen.
    QPointer<TImageCard> card = FCards->FirstSelected();
    // Copied before the question is asked, so the deletion and its message depend on these texts
    // and not on a card that may be gone by then.
    const QString folder = card->Directory;
    const QString name = card->CaptionText();
    // Any answer but Yes, closing the box included, keeps the album.
    if (MessageDialog().Execute(Res::Text("DeleteAlbumQuestion"), mkAttention, dbYes | dbNo, 0) != drYes)
        return;
    const bool deleted = DeleteAlbumInFolder(folder);
    if (!deleted)
        MessageDialog().Execute(Res::FormatText("AlbumNotDeleted", name), mkError, dbOK, 3);
    // Runs after a failure as well, so the cards show what the index holds in either case.
    Refresh();
    if (!deleted)
        return;
    // The silent call sends no change signal, so pictures, buttons and listeners are brought up to
    // date by hand below.
    FCards->DeselectAllSilently();
    UpdateBookPictures();
    UpdateButtons();
    emit SelectionChanged();
}

void TFMapOverview::ImportPhotos()
{
    const QString path = SelectedAlbumPath();
    if (path.isEmpty())
        return;
    // Refresh is passed in for the explorer to call and runs once more after it returns, so an
    // album's first photo shows on its card.
    ImportThroughExplorer(this, path, FSelectedName, AlbumTools, [this] { Refresh(); });
    Refresh();
}

void TFMapOverview::contextMenuEvent(QContextMenuEvent* event)
{
    // A dialog would take the request for its own "What's This?" menu and end it here.
    if (FRole == mrPage) {
        // An ignored event goes on to the parent widget, which can then show a menu of its own.
        event->ignore();
        return;
    }
    QDialog::contextMenuEvent(event);
}

void TFMapOverview::keyPressEvent(QKeyEvent* event)
{
    if (FRole == mrDialog && event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Serves two installations: on the viewport it lays out the grid again after a resize, and on the
// application, while Execute runs, it takes the chooser's keys before the focused child does.
bool TFMapOverview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FArea->viewport() && event->type() == QEvent::Resize)
        LayoutCards();
    auto* widget = qobject_cast<QWidget*>(watched);
    // The window test leaves keys alone that belong to a dialog on top, such as the name dialog.
    // An object that is no widget gives a null pointer and is passed on as well.
    if (FRole != mrDialog || event->type() != QEvent::KeyPress || !widget || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The chooser chooses, as its Open button does (a window of the album's photos on top
        // of the chooser would choose nothing).
        btnOpenClick();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Home:
        FCards->SelectFirst();
        return true;
    case Qt::Key_End:
        FCards->SelectLast();
        return true;
    case Qt::Key_Left:
        FCards->SelectPrevious();
        return true;
    case Qt::Key_Right:
        FCards->SelectNext();
        return true;
    case Qt::Key_Insert:
        // Works without AlbumTools too, as the button for a new album stays visible in such a
        // chooser.
        NewAlbum();
        return true;
    case Qt::Key_Delete:
        // Without AlbumTools the key does nothing but is still taken, so it does not reach the
        // focused child. F2 below follows the same rule.
        if (AlbumTools)
            DeleteAlbum();
        return true;
    case Qt::Key_F2:
        if (AlbumTools)
            RenameAlbum();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

// ---------------------------------------------------------------- the selection dialog

std::optional<TChosenAlbum> SelectAlbum(
    QWidget* parent, const QString& title, const QString& currentDir, bool albumTools)
{
    TFMapOverview dialog(TFMapOverview::mrDialog, parent);
    dialog.Title = title;
    dialog.AlbumTools = albumTools;
    QString dir = currentDir;
    // Gives the path the same ending as CurrentAlbumPath, whose result the page passes to
    // LastFolderName as well.
    if (!dir.isEmpty() && !dir.endsWith(PathDelim))
        dir += PathDelim;
    if (!dialog.Execute(AlbumsFolder(), LastFolderName(dir)) || !dialog.HasSelection())
        return std::nullopt;
    // The dialog has closed but still exists until this function returns, so its selection can be
    // read here.
    return TChosenAlbum { dialog.SelectedAlbumPath(), dialog.SelectedAlbumName() };
}

// ---------------------------------------------------------------- the strip

namespace {

// The strip's buttons are narrow: a caption that does not fit in the style's font is shown in
// a smaller one (down to 6 points) rather than cut off.
void SetFittingText(QToolButton* button, const QString& text)
{
    // An ampersand marks a shortcut letter and is not drawn, so it must not count towards the
    // width.
    const QString shown = QString(text).remove(u'&');
    // Starts from the parent's font, because an earlier call may have shrunk the button's own; a
    // shorter caption then gets the full size back.
    QFont font = button->parentWidget() ? button->parentWidget()->font() : button->font();
    // A button 50 wide leaves 44 pixels for the text.
    const int room = button->width() - 6;
    // Goes down by half a point at a time, from 9 to 8.5 and so on to 6. A font set in pixels
    // reports a point size of -1 and shrinks by whole pixels to 8 instead. At the lower limit the
    // loop ends even if the text is still too wide.
    while (QFontMetrics(font).horizontalAdvance(shown) > room) {
        if (font.pointSizeF() > 6)
            font.setPointSizeF(std::max(6.0, font.pointSizeF() - 0.5));
        else if (font.pixelSize() > 8)
            font.setPixelSize(font.pixelSize() - 1);
        else
            break;
    }
    button->setFont(font);
    button->setText(text);
}

} // namespace

TFAlbumDialog::TFAlbumDialog(
    QAction* actNew, QAction* actOpen, QAction* actDelete, QAction* actRename, QAction* actImport, QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(Res::Text("Manage"));
    setFixedWidth(65);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    auto* box = new QWidget;
    box->setFixedWidth(60);
    // A caption or hint given here wins over the command's own; an empty one follows the command.
    // Without a command the button just shows what it was given.
    const auto add = [box](QAction* action, int top, const QString& caption, const QString& hint, const char* name) {
        auto* button = new QToolButton(box);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setGeometry(5, top, 50, 50);
        // Bound to the command by hand: a default action would put the command's own caption
        // and hint back on the button at every change of the command (enabling included).
        const auto follow = [button, action, caption, hint] {
            SetFittingText(button, !caption.isEmpty() ? caption : action->text());
            button->setToolTip(!hint.isEmpty() ? hint : action->toolTip());
            button->setIcon(action->icon());
            button->setEnabled(action->isEnabled());
        };
        if (action) {
            follow();
            // With the button as context the connection ends when the button is destroyed, so the
            // captured pointer is not used after that.
            connect(action, &QAction::changed, button, follow);
            // Goes through the command, so a click runs the same code as its menu entry, and a
            // disabled command does nothing.
            connect(button, &QToolButton::clicked, action, &QAction::trigger);
        } else {
            SetFittingText(button, caption);
            button->setToolTip(hint);
        }
    };
    add(actNew, 4, QString(), QString(), "tbNewAlbum");
    add(actOpen, 58, QString(), Res::Text("OpenSelectedAlbumHint"), "tbOpenAlbum");
    add(actDelete, 114, QString(), QString(), "tbDeleteAlbum");
    add(actRename, 170, QString(), QString(), "tbRenameAlbum");
    auto* line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(5, 224, 50, 2);
    add(actImport, 230, Res::Text("ImportButton"), Res::Text("ImportIntoSelectedAlbumHint"), "tbImportAlbum");
    // The last button starts at 230 and is 50 high; 4 more pixels match the space above the first,
    // which gives 284.
    box->setFixedHeight(284);
    scroll->setWidget(box);
}

// ---------------------------------------------------------------- the editor's commands

void AlbumNewCommand(TFMapOverview* page)
{
    // Without a page the command does nothing, and the same holds for the other commands below.
    if (page)
        page->NewAlbum();
}

void AlbumOpenCommand(TFMapOverview* page)
{
    if (page)
        page->OpenAlbum();
}

void AlbumDeleteCommand(TFMapOverview* page, const TOpenPhotoFiles& openPhotos)
{
    if (!page)
        return;
    // The open photos are asked for only when an album is selected, and a missing function counts
    // as none open. Without a selection DeleteAlbum itself tells the user to select an album.
    if (page->HasSelection() && AlbumInUse(page->SelectedCover(), openPhotos ? openPhotos() : QStringList())) {
        QMessageBox::critical(page, Res::Text("Error"), Res::Text("AlbumInUseDelete"));
        return;
    }
    page->DeleteAlbum();
}

void AlbumRenameCommand(TFMapOverview* page, const TOpenPhotoFiles& openPhotos)
{
    if (!page)
        return;
    // The same condition as for deleting: an album with open photos keeps its name until they are
    // closed.
    if (page->HasSelection() && AlbumInUse(page->SelectedCover(), openPhotos ? openPhotos() : QStringList())) {
        QMessageBox::critical(page, Res::Text("Error"), Res::Text("AlbumInUseRename"));
        return;
    }
    page->RenameAlbum();
}

void AlbumImportCommand(TFMapOverview* page)
{
    if (page)
        page->ImportPhotos();
}

TFMapOverview* CreateAlbumManagementPage(QWidget* parent, std::function<void(const QString&)> openPhotos,
    QAction* actNew, QAction* actOpen, QAction* actDelete, QAction* actRename, QAction* actImport)
{
    auto* page = new TFMapOverview(TFMapOverview::mrPage, parent);
    // Set before Start, which copies it into the window title.
    page->Title = Res::Text("ManageAlbums");
    page->OnOpenPhotos = std::move(openPhotos);
    // Only the last folder name of the current album is passed, and LoadCards selects the card
    // whose folder matches it in any letter case.
    page->Start(AlbumsFolder(), LastFolderName(CurrentAlbumPath()));
    // A direct child of the page, which is how resizeEvent finds it and places the cards to its
    // right.
    auto* strip = new TFAlbumDialog(actNew, actOpen, actDelete, actRename, actImport, page);
    FitCaptions(strip); // as wide as its captions need; the cards stand right of it
    strip->setGeometry(10, 80, strip->width(), 300);
    strip->show();
    return page;
}
