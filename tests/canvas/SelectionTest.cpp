// The click rules of the thumbnail list, as tables of clicks, and the thumbnail grid.
#include "albums/SelectionText.h"
#include "canvas/ImageCard.h"
#include "canvas/ImageCardList.h"

#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// These are the list's own shift state bits, so a table row can join them, as Ctrl | Shift does.
enum TKey { None = 0, Shift = TImageCardList::ssShift, Ctrl = TImageCardList::ssCtrl };

struct TClick {
    int Card;
    int Keys;
};

struct TSelectionCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and hold only
    // letters, digits and underscores.
    const char* Name;
    std::vector<TClick> Clicks;
    std::vector<int> Numbers; // each card's selection number afterwards (0: not selected)
    std::vector<std::string> Order; // the selected files in selection order
};

// Six cards named A..F; clicks go through the card's own click rule.
class TCardRow {
public:
    TCardRow()
    {
        for (int i = 0; i < 6; ++i) {
            auto* card = new TImageCard;
            // "/photos/" is eight characters long, so the letter sits at index 8, where Order()
            // picks it up.
            card->SetFilename(QString("/photos/%1.jpg").arg(QChar('A' + i)));
            List.AddCard(card);
        }
    }
    // The keys hold for this one click. They are cleared after it, so a later click or a direct
    // call on the list starts with no modifiers.
    void Click(const TClick& click)
    {
        List.SetShiftState(click.Keys);
        static_cast<TImageCard*>(List.Card(click.Card))->CardClick();
        List.SetShiftState(0);
    }
    // An unselected card counts as 0 whatever its SelectionNumber holds, so the result does not
    // depend on the number being reset on deselection.
    std::vector<int> Numbers() const
    {
        std::vector<int> n;
        for (int i = 0; i < List.Count(); ++i)
            n.push_back(List.Card(i)->Selected() ? List.Card(i)->SelectionNumber : 0);
        return n;
    }
    std::vector<std::string> Order() const
    {
        std::vector<std::string> o;
        for (const QString& f : List.SelectedFiles())
            o.push_back(f.mid(8, 1).toStdString());
        return o;
    }
    TImageCardList List;
};

class SelectionRules : public ::testing::TestWithParam<TSelectionCase> { };

TEST_P(SelectionRules, ClicksGiveSelectionAndOrder)
{
    const TSelectionCase& c = GetParam();
    TCardRow row;
    for (const TClick& click : c.Clicks)
        row.Click(click);
    EXPECT_EQ(row.Numbers(), c.Numbers);
    EXPECT_EQ(row.Order(), c.Order);
    // The expected text puts each path in double quotes and joins them with a comma and no space,
    // in selection order: "/photos/A.jpg","/photos/C.jpg".
    QStringList quoted;
    for (const std::string& name : c.Order)
        quoted << QString("\"/photos/%1.jpg\"").arg(QString::fromStdString(name));
    EXPECT_EQ(JoinSelectionText(row.List.SelectedFiles()), quoted.join(','));
}

// A plain click starts numbering again at 1. A Ctrl click takes the next number, and deselecting
// gives none back: A gets 1, B gets 2 and is dropped, F gets 3. A Shift run starts from the first
// selected card in list order, not the first clicked. With D as 1 and B as 2, Shift on F walks
// from B: C gets 3, D keeps 1, E gets 4, F gets 5. A run back to an earlier card counts backwards:
// after E, Shift on B gives D 2, C 3, B 4.
INSTANTIATE_TEST_SUITE_P(Clicks, SelectionRules,
    ::testing::Values(TSelectionCase { "PlainClickSelectsOne", { { 2, None } }, { 0, 0, 1, 0, 0, 0 }, { "C" } },
        TSelectionCase { "PlainClickAfterThreeLeavesOnlyItWithNumberOne",
            { { 0, None }, { 1, Ctrl }, { 2, Ctrl }, { 4, None } }, { 0, 0, 0, 0, 1, 0 }, { "E" } },
        TSelectionCase {
            "PlainClickOnSelectedKeepsItSelected", { { 3, None }, { 3, None } }, { 0, 0, 0, 1, 0, 0 }, { "D" } },
        TSelectionCase { "CtrlClickOnSelectedDeselectsAndOthersKeepNumbers",
            { { 0, None }, { 1, Ctrl }, { 2, Ctrl }, { 1, Ctrl } }, { 1, 0, 3, 0, 0, 0 }, { "A", "C" } },
        TSelectionCase { "NumbersAfterAGapGoOnCounting", { { 0, None }, { 1, Ctrl }, { 1, Ctrl }, { 5, Ctrl } },
            { 1, 0, 0, 0, 0, 3 }, { "A", "F" } },
        TSelectionCase {
            "OrderCABIsKept", { { 2, None }, { 0, Ctrl }, { 1, Ctrl } }, { 2, 3, 1, 0, 0, 0 }, { "C", "A", "B" } },
        TSelectionCase { "ShiftClickFifthWithSecondSelectedSelectsRunInListOrder", { { 1, None }, { 4, Shift } },
            { 0, 1, 2, 3, 4, 0 }, { "B", "C", "D", "E" } },
        TSelectionCase { "ShiftRunStartsAtFirstSelected", { { 3, None }, { 1, Ctrl }, { 5, Shift } },
            { 0, 2, 3, 1, 4, 5 }, { "D", "B", "C", "E", "F" } },
        TSelectionCase { "ShiftClickBeforeTheSelectedSelectsTheRunBackToIt", { { 4, None }, { 1, Shift } },
            { 0, 4, 3, 2, 1, 0 }, { "E", "D", "C", "B" } },
        TSelectionCase { "ShiftClickRightBeforeTheSelectedAddsIt", { { 4, None }, { 3, Shift } },
            { 0, 0, 0, 2, 1, 0 }, { "E", "D" } },
        TSelectionCase { "ShiftWithNothingSelectedSelectsOnlyTheCard", { { 2, Shift } }, { 0, 0, 1, 0, 0, 0 },
            { "C" } },
        TSelectionCase { "CtrlShiftAddsARunToTheSelection", { { 0, None }, { 2, Ctrl | Shift } }, { 1, 2, 3, 0, 0, 0 },
            { "A", "B", "C" } }),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CardList, SelectionChangeIsReportedForEveryChangedCard)
{
    TCardRow row;
    QSignalSpy spy(&row.List, &TImageCardList::OnSelectionChange);
    row.Click({ 1, None });
    ASSERT_EQ(spy.count(), 1);
    // B is already selected and is not reported again, so the run adds three signals to the first
    // one.
    row.Click({ 4, Shift });
    // The run C, D, then the clicked E.
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.at(1).at(0).value<TImageCard*>(), row.List.Card(2));
    EXPECT_EQ(spy.at(2).at(0).value<TImageCard*>(), row.List.Card(3));
    EXPECT_EQ(spy.at(3).at(0).value<TImageCard*>(), row.List.Card(4));
    spy.clear();
    row.List.DeselectAll();
    EXPECT_EQ(spy.count(), 4);
    EXPECT_TRUE(row.List.SelectedFiles().isEmpty());
    EXPECT_EQ(row.List.FirstSelected(), nullptr);
}

TEST(CardList, SelectAllAddsTheRestInListOrderAndEndsMultiSelect)
{
    TCardRow row;
    row.Click({ 3, None });
    row.Click({ 1, Ctrl });
    // Set directly, because Click() clears the keys again when it is done.
    row.List.SetShiftState(Ctrl);
    ASSERT_TRUE(row.List.MultiSelect());
    row.List.SelectAll();
    EXPECT_EQ(row.Order(), (std::vector<std::string> { "D", "B", "A", "C", "E", "F" }));
    EXPECT_FALSE(row.List.MultiSelect());
    EXPECT_FALSE(row.List.SelectingAll());
}

TEST(CardList, SelectAllWithoutModifiersStillSelectsEveryCard)
{
    TCardRow row;
    row.List.SelectAll();
    EXPECT_EQ(row.Order(), (std::vector<std::string> { "A", "B", "C", "D", "E", "F" }));
}

TEST(CardList, SelectFirstLastNextPrevious)
{
    TCardRow row;
    row.List.SelectPrevious(); // nothing selected: nothing happens
    EXPECT_EQ(row.List.FirstSelected(), nullptr);
    row.List.SelectNext(); // nothing selected: the first card
    EXPECT_EQ(row.Order(), std::vector<std::string> { "A" });
    row.List.SelectNext();
    EXPECT_EQ(row.Order(), std::vector<std::string> { "B" });
    row.List.SelectLast();
    EXPECT_EQ(row.Order(), std::vector<std::string> { "F" });
    row.List.SelectNext(); // no card after the last
    EXPECT_EQ(row.Order(), std::vector<std::string> { "F" });
    row.List.SelectPrevious();
    EXPECT_EQ(row.Order(), std::vector<std::string> { "E" });
    row.List.SelectFirst();
    EXPECT_EQ(row.Order(), std::vector<std::string> { "A" });
    row.List.SelectPrevious();
    EXPECT_EQ(row.Order(), std::vector<std::string> { "A" });
}

TEST(CardList, ShiftStateDecidesMultiSelect)
{
    TImageCardList list;
    // State 2 is kept as given but does not count as multi-select, so the rule looks at the Shift
    // and Ctrl bits and not at whether the state is non-zero.
    const struct {
        int State;
        bool Multi;
    } cases[] = { { 0, false }, { Shift, true }, { Ctrl, true }, { Shift | Ctrl, true }, { 2, false } };
    for (const auto& c : cases) {
        list.SetShiftState(c.State);
        EXPECT_EQ(list.MultiSelect(), c.Multi) << c.State;
        EXPECT_EQ(list.ShiftState(), c.State);
    }
    EXPECT_EQ(TImageCardList::ShiftStateOf(Qt::ShiftModifier | Qt::ControlModifier), Shift | Ctrl);
    EXPECT_EQ(TImageCardList::ShiftStateOf(Qt::AltModifier), 0);
}

TEST(CardList, VisibleCountLeavesBrokenCardsOut)
{
    TCardRow row;
    row.List.Card(1)->SetBroken(true);
    row.List.Card(4)->SetBroken(true);
    EXPECT_EQ(row.List.VisibleCount(), 4);
}

TEST(CardList, OwnsItsCardsAndForgetsOnesDestroyedElsewhere)
{
    // QPointer turns null when its object is destroyed, which is how the test sees deletions made
    // by the list.
    QPointer<TImageCard> first, second;
    {
        // The block ends the list's life before the last check, which shows that the destructor
        // frees the card added after ClearAndFree().
        TImageCardList list;
        first = new TImageCard;
        second = new TImageCard;
        list.AddCard(first);
        list.AddCard(second);
        EXPECT_EQ(first->List, &list);
        delete first.data();
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Card(0), second.data());
        list.ToggleSelection(second);
        EXPECT_TRUE(second->Selected());
        list.ClearAndFree();
        EXPECT_TRUE(second.isNull());
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.SelectionCounter(), 0);
        second = new TImageCard;
        list.AddCard(second);
    }
    EXPECT_TRUE(second.isNull());
}

TEST(CardList, DoubleClickIsForwardedWithTheCard)
{
    TCardRow row;
    QSignalSpy spy(&row.List, &TImageCardList::OnDblClick);
    emit row.List.Card(2)->OnDblClick();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<TImageCard*>(), row.List.Card(2));
}

TEST(ThumbnailGrid, RowsByTheAreaWidth)
{
    // The step from card to card is 105, and the column count is the width divided by it, rounded
    // down, but at least 1: 209 gives 1, 210 gives 2, 524 still gives 4.
    const struct {
        int Width;
        int Columns;
    } columns[] = { { 0, 1 }, { 104, 1 }, { 105, 1 }, { 209, 1 }, { 210, 2 }, { 524, 4 }, { 525, 5 } };
    for (const auto& c : columns)
        EXPECT_EQ(TThumbnailGrid::Columns(c.Width), c.Columns) << c.Width;

    // Cards start 10 from the top left corner and go on in steps of 105. Index 7 at width 210 is
    // in row 3, column 1, counted from 0: x = 10 + 105 = 115, y = 10 + 3 * 105 = 325.
    const struct {
        int Index, Width;
        QPoint At;
    } positions[] = { { 0, 525, { 10, 10 } }, { 4, 525, { 430, 10 } }, { 5, 525, { 10, 115 } },
        { 7, 210, { 115, 325 } }, { 2, 50, { 10, 220 } } };
    for (const auto& p : positions)
        EXPECT_EQ(TThumbnailGrid::Position(p.Index, p.Width), p.At) << p.Index << " " << p.Width;
    // Seven cards in five columns take two rows. The extent reaches the far edge of the last
    // column and row: 10 + 4 * 105 + 100 = 530 and 10 + 105 + 100 = 215. Without cards even the
    // margin is left out.
    EXPECT_EQ(TThumbnailGrid::Extent(7, 525), QSize(530, 215));
    EXPECT_EQ(TThumbnailGrid::Extent(0, 525), QSize(0, 0));
}

TEST(ThumbnailGrid, LayoutPlacesEveryCard)
{
    TCardRow row;
    row.List.Layout(320); // three per row
    EXPECT_EQ(row.List.Card(0)->geometry(), QRect(10, 10, 100, 100));
    EXPECT_EQ(row.List.Card(2)->geometry(), QRect(220, 10, 100, 100));
    EXPECT_EQ(row.List.Card(3)->geometry(), QRect(10, 115, 100, 100));
    // A second layout moves the cards again: 650 / 105 gives six columns, so the sixth card ends
    // the first row at x = 10 + 5 * 105 = 535.
    row.List.Layout(650);
    EXPECT_EQ(row.List.Card(5)->geometry(), QRect(535, 10, 100, 100));
}

} // namespace
