#pragma once
// The selectable thumbnails of the album windows: the list owns its image cards and keeps
// their selection, including the order in which they were selected. A plain click selects
// one card, Ctrl-click adds or removes one, Shift-click selects a run, SelectAll selects all.
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>

class TImageCard;
class TThumbnailCard;

// The thumbnail grid of the album windows: 100 x 100 cards from (10, 10), a pitch of 105
// in both directions, (area width) div 105 cards per row and at least one.
struct TThumbnailGrid {
    static constexpr int CardSize = 100;
    static constexpr int Pitch = 105;
    static constexpr int Margin = 10;
    static constexpr int ScrollStep = 100;
    static int Columns(int areaWidth);
    static QPoint Position(int index, int areaWidth);
    // The extent the scrollable area needs for Count cards.
    static QSize Extent(int count, int areaWidth);
};

class TImageCardList : public QObject {
    Q_OBJECT
public:
    // ShiftState bits, as the windows report them.
    static constexpr int ssShift = 1;
    static constexpr int ssCtrl = 4;
    static int ShiftStateOf(Qt::KeyboardModifiers modifiers);

    explicit TImageCardList(QObject* parent = nullptr);
    ~TImageCardList() override; // frees every card

    // Takes ownership. A card destroyed by someone else leaves the list by itself.
    void AddCard(TImageCard* card);
    TImageCard* Card(int index) const;
    int Count() const { return int(FCards.size()); }
    int IndexOf(const TImageCard* card) const;
    // Frees every card from the last to the first.
    void ClearAndFree();
    // Frees one card (a broken card the window drops).
    void RemoveAndFree(TImageCard* card);
    bool Clearing() const { return FClearing; }
    // The cards that are not Broken; 0 while clearing.
    int VisibleCount() const;

    void ToggleSelection(TImageCard* card);
    int ShiftState() const { return FShiftState; }
    void SetShiftState(int state);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool on); // ignored while SelectAll runs
    bool SelectingAll() const { return FSelectingAll; }
    // Every card that is not selected yet goes through the click rule, with a progress window.
    void SelectAll();
    void DeselectAll();
    void DeselectAllSilently();
    int SelectionCounter() const { return FSelectionCounter; }
    TImageCard* FirstSelected() const;
    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();
    // The selected cards' files in the order they were selected.
    QStringList SelectedFiles() const;

    // Places the cards on the thumbnail grid of an area of this width (100 x 100 each).
    void Layout(int areaWidth);
    // Asks the loader for every thumbnail card's picture as a new batch: the cards inside
    // Visible (in the area's coordinates) first, in list order, then the others.
    void RequestPictures(const QRect& visible);
    // Thumbnail cards still waiting for their picture.
    int PicturesPending() const;

signals:
    void OnSelectionChange(TImageCard* card);
    void OnDblClick(TImageCard* card);
    // A thumbnail card's picture arrived (or it became Broken).
    void OnPictureDelivered(TImageCard* card);
    // The last pending thumbnail picture arrived.
    void OnPicturesDone();

private:
    void Select(TImageCard* card, bool on);
    void CardGone(QObject* card);

    QList<TImageCard*> FCards;
    bool FMultiSelect = false;
    bool FClearing = false;
    int FSelectionCounter = 0;
    int FShiftState = 0;
    bool FSelectingAll = false;
};
