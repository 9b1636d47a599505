/*
 * Owns an ordered list of image cards, places them on a thumbnail grid, tracks their selection and
 * asks for their pictures. A click arrives as SelectionToggleRequested and ends in
 * ToggleSelection, which reads the flags left by SetShiftState, so the key state must be set
 * before the click. Selected cards take rising numbers from one shared counter, and SelectedFiles
 * sorts by them. Layout has to run before RequestPictures, which tells near cards from far ones by
 * their geometry. Loops that emit selection changes hold guarded pointers, because a handler may
 * delete cards.
 */
#include "canvas/ImageCardList.h"

#include "canvas/ImageCard.h"
#include "canvas/ThumbnailCard.h"
#include "widgets/ProgressDialog.h"

#include <QSet>

#include <algorithm>
#include <memory>

// ---------------------------------------------------------------- grid

int TThumbnailGrid::Columns(int areaWidth)
{
    // At least one column, even for an area narrower than a card; Position and Extent divide by
    // this result.
    return std::max(1, areaWidth / Pitch);
}

QPoint TThumbnailGrid::Position(int index, int areaWidth)
{
    const int columns = Columns(areaWidth);
    // Fills row by row: with 3 columns, index 4 lands in column 1 of row 1, both counted from 0.
    return { Margin + (index % columns) * Pitch, Margin + (index / columns) * Pitch };
}

QSize TThumbnailGrid::Extent(int count, int areaWidth)
{
    if (count <= 0)
        return { 0, 0 };
    const int columns = Columns(areaWidth);
    // Rounds up, so 5 cards in 3 columns need (5 + 2) / 3 = 2 rows. The extent ends at the last
    // card's edge, with no margin added after it.
    const int rows = (count + columns - 1) / columns;
    const int used = std::min(count, columns);
    return { Margin + (used - 1) * Pitch + CardSize, Margin + (rows - 1) * Pitch + CardSize };
}

// ---------------------------------------------------------------- list

int TImageCardList::ShiftStateOf(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? ssShift : 0) | (modifiers & Qt::ControlModifier ? ssCtrl : 0);
}

TImageCardList::TImageCardList(QObject* parent)
    : QObject(parent)
{
}

TImageCardList::~TImageCardList()
{
    ClearAndFree();
}

void TImageCardList::AddCard(TImageCard* card)
{
    // A second add of the same card would double its connections, and one click would then toggle
    // it twice.
    if (!card || FCards.contains(card))
        return;
    FCards.append(card);
    card->List = this;
    connect(card, &QObject::destroyed, this, &TImageCardList::CardGone);
    connect(
        card, &TImageCard::SelectionToggleRequested, this, [this, card](TClientImageCard*) { ToggleSelection(card); });
    connect(card, &TImageCard::OnDblClick, this, [this, card] { emit OnDblClick(card); });
    if (auto* thumbnail = qobject_cast<TThumbnailCard*>(card))
        connect(thumbnail, &TThumbnailCard::OnPictureDelivered, this, [this](TThumbnailCard* delivered) {
            // The handler may drop the card; the list is asked afterwards.
            QPointer<TImageCardList> self(this);
            emit OnPictureDelivered(delivered);
            if (self && PicturesPending() == 0)
                emit OnPicturesDone();
        });
}

TImageCard* TImageCardList::Card(int index) const
{
    return index >= 0 && index < FCards.size() ? FCards[index] : nullptr;
}

int TImageCardList::IndexOf(const TImageCard* card) const
{
    return int(FCards.indexOf(const_cast<TImageCard*>(card)));
}

void TImageCardList::CardGone(QObject* card)
{
    // The signal comes from the QObject destructor, when the TImageCard part is already gone, so
    // the pointer is only compared, never used as a card.
    FCards.removeIf([card](TImageCard* c) { return static_cast<QObject*>(c) == card; });
}

void TImageCardList::ClearAndFree()
{
    FClearing = true;
    // The member list is emptied before the first delete, so code that runs during a card's
    // destruction finds no half-deleted cards here.
    const QList<TImageCard*> cards = FCards;
    FCards.clear();
    for (auto it = cards.rbegin(); it != cards.rend(); ++it) {
        // Without this, each delete would call back into CardGone.
        disconnect(*it, nullptr, this, nullptr);
        (*it)->List = nullptr;
        delete *it;
    }
    FSelectionCounter = 0;
    FClearing = false;
}

void TImageCardList::RemoveAndFree(TImageCard* card)
{
    // Null or a card of another list is left untouched. The remaining cards keep their selection
    // numbers, gaps included.
    if (!FCards.removeOne(card))
        return;
    disconnect(card, nullptr, this, nullptr);
    card->List = nullptr;
    // The card may be inside its own click handler right now.
    card->hide();
    card->deleteLater();
}

int TImageCardList::VisibleCount() const
{
    if (FClearing)
        return 0;
    // Counts the cards that are not broken; scrolling and widget visibility play no part.
    return int(std::count_if(FCards.begin(), FCards.end(), [](TImageCard* c) { return !c->Broken(); }));
}

void TImageCardList::Select(TImageCard* card, bool on)
{
    card->SetSelected(on); // a deselected card loses its number
    // A card that already has a number keeps it, so selecting it again does not move it in the
    // order.
    if (on && card->SelectionNumber == 0)
        card->SelectionNumber = ++FSelectionCounter;
}

void TImageCardList::ToggleSelection(TImageCard* card)
{
    const int index = IndexOf(card);
    if (index < 0)
        return;
    if (!FMultiSelect)
        DeselectAllSilently();
    // Read after the silent deselect: in single selection it is therefore false, and the clicked
    // card ends up selected.
    const bool wasSelected = card->Selected();

    // A Shift-click selects the run from the first selected card to the clicked one, in
    // either direction, walking from the selected card towards the clicked one.
    QList<QPointer<TImageCard>> run;
    if (FShiftState & ssShift) {
        // The anchor is the first selected card by list position, not the one clicked last. With
        // card 1 selected as number 1 and a Shift-click on card 4, cards 2 and 3 get numbers 2 and
        // 3, and the clicked card gets 4 below.
        const int anchor = IndexOf(FirstSelected());
        if (anchor >= 0 && anchor != index) {
            const int step = anchor < index ? 1 : -1;
            for (int i = anchor + step; i != index; i += step) {
                TImageCard* c = FCards[i];
                if (!c->Selected() || c->SelectionNumber == 0) {
                    Select(c, true);
                    run.append(c);
                }
            }
        }
    }
    // A plain click always selects; a click with Shift or Ctrl turns the card over.
    Select(card, !wasSelected);

    // Signals wait until the whole run and the clicked card have their final state, so handlers
    // see the finished selection.
    for (const QPointer<TImageCard>& c : std::as_const(run))
        if (c)
            emit OnSelectionChange(c);
    // Every change is reported, the clicked card's too when Shift was held.
    if (IndexOf(card) >= 0)
        emit OnSelectionChange(card);
}

void TImageCardList::SetShiftState(int state)
{
    FShiftState = state;
    SetMultiSelect((state & (ssShift | ssCtrl)) != 0);
}

void TImageCardList::SetMultiSelect(bool on)
{
    // SelectAll holds multiple selection on until it ends; key changes meanwhile still update
    // FShiftState.
    if (FSelectingAll)
        return;
    FMultiSelect = on;
}

void TImageCardList::SelectAll()
{
    if (FSelectingAll)
        return;
    FSelectingAll = true;
    // Every card joins the selection, whatever keys are held while the progress window
    // lets events through.
    FMultiSelect = true;
    const auto progress = std::make_unique<TProgressDialog>();
    progress->ShowCancel(false);
    progress->SetMax(int(FCards.size()));
    progress->Start();
    const QList<QPointer<TImageCard>> cards(FCards.begin(), FCards.end());
    QPointer<TImageCardList> self(this);
    for (const QPointer<TImageCard>& card : cards) {
        progress->Step();
        if (!self)
            return;
        // Selected cards must be skipped, since toggling would deselect them; a Shift run may also
        // have selected cards ahead of this loop.
        if (!card || card->Selected() || IndexOf(card) < 0)
            continue;
        ToggleSelection(card);
    }
    FSelectingAll = false;
    FMultiSelect = false;
}

void TImageCardList::DeselectAll()
{
    const QList<QPointer<TImageCard>> cards(FCards.begin(), FCards.end());
    for (const QPointer<TImageCard>& card : cards) {
        if (!card || !card->Selected())
            continue;
        // The counter is not reset here, so later selections continue from the last number given.
        Select(card, false);
        emit OnSelectionChange(card);
    }
}

void TImageCardList::DeselectAllSilently()
{
    for (TImageCard* card : std::as_const(FCards))
        Select(card, false);
    // Numbering restarts at 1 for the next selected card. No OnSelectionChange is emitted for the
    // cards deselected here.
    FSelectionCounter = 0;
}

TImageCard* TImageCardList::FirstSelected() const
{
    for (TImageCard* card : FCards)
        if (card->Selected())
            return card;
    return nullptr;
}

void TImageCardList::SelectFirst()
{
    if (!FCards.isEmpty())
        ToggleSelection(FCards.first());
}

void TImageCardList::SelectLast()
{
    if (!FCards.isEmpty())
        ToggleSelection(FCards.last());
}

void TImageCardList::SelectNext()
{
    TImageCard* first = FirstSelected();
    if (!first) {
        SelectFirst();
        return;
    }
    // Past the last card, Card returns null and the selection stays as it is.
    if (TImageCard* next = Card(IndexOf(first) + 1))
        ToggleSelection(next);
}

void TImageCardList::SelectPrevious()
{
    TImageCard* first = FirstSelected();
    if (!first)
        return;
    if (TImageCard* previous = Card(IndexOf(first) - 1))
        ToggleSelection(previous);
}

QStringList TImageCardList::SelectedFiles() const
{
    QList<TImageCard*> selected;
    // Files come out in the order of selection, not of the list: if the third card was chosen
    // before the first, its file leads.
    for (TImageCard* card : FCards)
        if (card->Selected() && card->SelectionNumber > 0)
            selected.append(card);
    std::stable_sort(selected.begin(), selected.end(),
        [](TImageCard* a, TImageCard* b) { return a->SelectionNumber < b->SelectionNumber; });
    QStringList files;
    for (TImageCard* card : selected)
        files.append(card->Filename());
    return files;
}

void TImageCardList::Layout(int areaWidth)
{
    for (int i = 0; i < FCards.size(); ++i)
        FCards[i]->setGeometry(
            QRect(TThumbnailGrid::Position(i, areaWidth), QSize(TThumbnailGrid::CardSize, TThumbnailGrid::CardSize)));
}

void TImageCardList::RequestPictures(const QRect& visible)
{
    // Cards that touch the visible area even partly are requested first. The rectangle must be in
    // the coordinates of the cards' parent, as geometry() is.
    QList<TThumbnailCard*> first, later;
    QSet<TPictureLoader*> loaders;
    for (TImageCard* card : std::as_const(FCards)) {
        auto* thumbnail = qobject_cast<TThumbnailCard*>(card);
        if (!thumbnail || thumbnail->Broken() || thumbnail->PictureDelivered())
            continue;
        if (TPictureLoader* loader = thumbnail->Loader())
            loaders.insert(loader);
        (visible.intersects(thumbnail->geometry()) ? first : later).append(thumbnail);
    }
    // Cards can share a loader, so the set starts one batch per loader, and does so before any
    // request is made.
    for (TPictureLoader* loader : std::as_const(loaders))
        loader->BeginBatch();
    for (TThumbnailCard* card : std::as_const(first))
        card->RequestPicture();
    for (TThumbnailCard* card : std::as_const(later))
        card->RequestPicture();
}

int TImageCardList::PicturesPending() const
{
    int pending = 0;
    for (TImageCard* card : FCards)
        if (auto* thumbnail = qobject_cast<TThumbnailCard*>(card); thumbnail && thumbnail->PicturePending())
            ++pending;
    return pending;
}
