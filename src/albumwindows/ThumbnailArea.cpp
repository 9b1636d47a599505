/*
 * Shows the photos of a folder, and its project files when asked, as a scrolling grid of cards.
 * Load frees the old cards, makes one per file in name order, lays them out and then asks for
 * pictures, those in view first. Pictures come back later through PictureDelivered, which can drop
 * a broken card and start the relayout timer. Meanwhile a worker thread looks up which photos can
 * be edited again, and MarkEditableAgain puts a badge on their cards. Load and Clear raise
 * FLoadNumber, so a late answer for an earlier folder is thrown away.
 */
#include "albumwindows/ThumbnailArea.h"

#include "albums/AlbumIndex.h"
#include "albums/PhotoFileOps.h"
#include "canvas/ImageCard.h"
#include "canvas/ThumbnailCard.h"
#include "dialogs/PhotoDialogs.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/VimoSettings.h"
#include "document/ComicProject.h"
#include "document/ComicStore.h"

#include <QDir>
#include <QFutureWatcher>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QtConcurrent>

#include <algorithm>

namespace {

// A small speech balloon on a yellow disc.
QPixmap EditableBadge()
{
    QPixmap badge(18, 18);
    badge.fill(Qt::transparent);
    QPainter p(&badge);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 70, 0), 1));
    p.setBrush(QColor(255, 214, 0));
    p.drawEllipse(QRectF(0.5, 0.5, 17, 17));
    QPainterPath balloon;
    balloon.addRoundedRect(QRectF(4, 4.5, 10, 6.5), 2.5, 2.5);
    balloon.moveTo(6, 10.5);
    balloon.lineTo(5, 14);
    balloon.lineTo(9, 10.5);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(balloon.simplified());
    return badge;
}

bool IsProjectName(const QString& file)
{
    return file.endsWith(QLatin1String(ComicProject::Extension), Qt::CaseInsensitive);
}

// The project files of Folder, by the name's ending and the file's own mark.
QStringList ListProjectFiles(const QString& folder)
{
    QStringList projects;
    const QDir dir(folder);
    // Hidden and system files are asked for explicitly, as QDir leaves them out otherwise.
    const QStringList names = dir.entryList(
        {QStringLiteral("*") + QLatin1String(ComicProject::Extension)}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        if (ComicProject::IsProjectFile(dir.filePath(name)))
            projects << dir.filePath(name);
    return projects;
}

} // namespace

TThumbnailArea::TThumbnailArea(QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keyboard starts in the thumbnails, so Ctrl+A works at once.
    setFocusPolicy(Qt::StrongFocus);
    FContent = new QWidget;
    setWidget(FContent);
    verticalScrollBar()->setSingleStep(TThumbnailGrid::ScrollStep);
    // With a zero interval several broken cards dropped in one go share a single Relayout, run
    // from the event loop and not inside the delivery of a picture.
    FRelayout.setSingleShot(true);
    FRelayout.setInterval(0);
    connect(&FRelayout, &QTimer::timeout, this, &TThumbnailArea::Relayout);
    // After scrolling the cards now in view are asked for first.
    FScrolled.setSingleShot(true);
    FScrolled.setInterval(50);
    connect(&FScrolled, &QTimer::timeout, this, &TThumbnailArea::RequestVisibleFirst);
    // Each move restarts the 50 ms timer, so the request goes out once the scrolling pauses, not
    // at every step.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (FList.PicturesPending() > 0)
            FScrolled.start();
    });
    connect(&FList, &TImageCardList::OnSelectionChange, this, &TThumbnailArea::SelectionChanged);
    connect(&FList, &TImageCardList::OnDblClick, this, &TThumbnailArea::CardDoubleClicked);
    connect(&FList, &TImageCardList::OnPictureDelivered, this, &TThumbnailArea::PictureDelivered);
    connect(&FList, &TImageCardList::OnPicturesDone, this, &TThumbnailArea::PicturesDone);
}

TThumbnailArea::~TThumbnailArea()
{
    FList.ClearAndFree();
}

int TThumbnailArea::AreaWidth() const
{
    return viewport()->width();
}

void TThumbnailArea::Clear()
{
    ++FLoadNumber;
    FList.ClearAndFree();
    FContent->resize(0, 0);
}

void TThumbnailArea::Load(const QString& folder)
{
    FFolder = folder;
    FContent->hide();
    FList.ClearAndFree();
    const QStringList photos = ListPhotoFiles(folder);
    const QStringList projects = ListProjects ? ListProjectFiles(folder) : QStringList();
    QStringList files = photos + projects;
    // Merges photos and projects into one list by name. Being stable, the sort keeps a photo
    // before a project when their names differ in case alone.
    std::stable_sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return FileNameOfPath(a).compare(FileNameOfPath(b), Qt::CaseInsensitive) < 0;
    });
    for (const QString& photo : std::as_const(files)) {
        auto* card = new TThumbnailCard(FContent);
        // The card decodes a reduced picture in the background, so a camera photo of any
        // common size gets its thumbnail; only pictures beyond the decoder's limit are refused.
        card->MaxPixels = DefaultMaxPixels;
        card->SetFilename(photo);
        card->SetCaption(FileNameOfPath(photo));
        card->SetShowHint(true);
        FList.AddCard(card);
    }
    // The cards need their places before RequestVisibleFirst can tell which of them are in view,
    // and the scroll bar has to be back at the top by then.
    Relayout();
    FContent->show();
    verticalScrollBar()->setValue(0);
    RequestVisibleFirst();
    LookUpEditableAgain(photos);
    MarkEditableAgain(projects); // a project is always edited again with its objects
    // With nothing to wait for, the signal goes out during Load itself, so a listener has to be
    // connected before the call.
    if (FList.PicturesPending() == 0)
        emit PicturesDone();
}

void TThumbnailArea::LookUpEditableAgain(const QStringList& files)
{
    // Taken before the early return, so a Load without a look-up also outdates a running one: an
    // answer numbered 1 is dropped once the number is 2.
    const int number = ++FLoadNumber;
    if (files.isEmpty() || !VimoSettings::KeepComicStates())
        return;
    auto* watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, number] {
        watcher->deleteLater();
        if (number == FLoadNumber)
            MarkEditableAgain(watcher->result());
    });
    // The worker gets its own copy of the list and touches no member of the area; the cards are
    // marked back in the area's thread.
    watcher->setFuture(QtConcurrent::run([files] { return TComicStore().EditableAgain(files); }));
}

void TThumbnailArea::MarkEditableAgain(const QStringList& files)
{
    static const QPixmap badge = EditableBadge();
    for (const QString& file : files) {
        TImageCard* card = CardOf(file);
        // The card may have been dropped as broken since the look-up began, and one that has its
        // badge gets no second.
        if (!card || card->findChild<QLabel*>(QStringLiteral("EditableBadge")))
            continue;
        auto* label = new QLabel(card);
        label->setObjectName(QStringLiteral("EditableBadge"));
        label->setPixmap(badge);
        label->setToolTip(Res::Text("EditableAgain"));
        label->resize(badge.size());
        // Top right corner, 4 pixels in: on a 100 pixel card the 18 pixel badge starts at x = 78.
        label->move(TThumbnailGrid::CardSize - badge.width() - 4, 4);
        label->show();
    }
}

TImageCard* TThumbnailArea::CardOf(const QString& file) const
{
    for (int i = 0; i < FList.Count(); ++i)
        if (FList.Card(i)->Filename() == file)
            return FList.Card(i);
    return nullptr;
}

void TThumbnailArea::Relayout()
{
    const int width = AreaWidth();
    FList.Layout(width);
    const QSize extent = TThumbnailGrid::Extent(FList.Count(), width);
    FContent->resize(std::max(width, extent.width()), extent.height() + TThumbnailGrid::Margin);
    // Cards made under a content widget that is already visible stay hidden until they are shown
    // explicitly.
    for (int i = 0; i < FList.Count(); ++i)
        FList.Card(i)->show();
}

bool TThumbnailArea::PhotoSizeChangeable() const
{
    const TImageCard* selected = FList.FirstSelected();
    // A broken photo, a project file or a selection of several files rules the size dialog out.
    return selected && !selected->Broken() && FList.SelectedFiles().size() == 1 && !ProjectSelected();
}

bool TThumbnailArea::ProjectSelected() const
{
    const QStringList files = FList.SelectedFiles();
    return std::any_of(files.begin(), files.end(), IsProjectName);
}

TThumbnailArea::TSizeChange TThumbnailArea::ChangePhotoSize(QWidget* dialogParent)
{
    const QStringList files = FList.SelectedFiles();
    if (files.isEmpty())
        return scCancelled;
    TFScaleImage dialog(dialogParent);
    if (!dialog.Execute(files))
        return scCancelled;
    // The files were rewritten, so the loader drops what it holds of them before a card or the
    // window loads them again.
    for (const QString& file : files)
        TPictureLoader::Shared().Forget(file);
    if (files.size() == 1) {
        // The cast also copes with a file that has no card; then, as when Reload fails, the whole
        // window has to reload.
        auto* card = qobject_cast<TThumbnailCard*>(CardOf(files.first()));
        if (card && card->Reload())
            return scCardReloaded;
    }
    return scReloadAll;
}

void TThumbnailArea::RequestVisibleFirst()
{
    // The content's position is negative once scrolled: at (0, -210) the visible part starts at y
    // = 210 of the content.
    const QRect visible(-FContent->pos(), viewport()->size());
    FList.RequestPictures(visible);
}

void TThumbnailArea::PictureDelivered(TImageCard* card)
{
    if (DropBroken && card->Broken()) {
        // The gap is closed by the timer's Relayout; the card must not be used after this line.
        FList.RemoveAndFree(card);
        FRelayout.start();
    }
}

void TThumbnailArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    Relayout();
}
