// The album manager: loading and refreshing cards, the grid, the selection dialog, new, rename
// and delete with their messages, and the in-use test of the editor's commands.
#include "albums/AlbumImport.h"
#include "albums/AlbumIndex.h"
#include "albumwindows/AlbumManager.h"
#include "canvas/ImageCard.h"
#include "canvas/ImageCardList.h"
#include "widgets/MessageDialog.h"
#include "common/Paths.h"
#include "dialogs/NameDialog.h"
#include "support/DialogDriver.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QPushButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// What the name dialog showed when it came.
struct TAsked {
    QString Caption;
    QString Prompt;
    QString Name; // in its field
};

// One answer to a dialog that comes: a name typed into the name dialog and OK (a null text
// cancels it), or a button of a message pressed.
struct TAnswer {
    // True for the name dialog, false for a message. Answer fails the test when the dialog that
    // comes is of the other kind.
    bool Name;
    // For the name dialog, the name to type: a null string presses Cancel, while an empty but not
    // null one is typed and confirmed with OK. For a message, the caption of the button to press,
    // written without its ampersand.
    QString Text;
};
TAnswer Type(const QString& name) { return { true, name }; }
TAnswer Cancel() { return { true, QString() }; }
TAnswer Press(const QString& button) { return { false, button }; }

// Fixture for the tests of the album manager. The commands bring up their dialogs and return only
// after these are answered, so a test queues its answers first, through Answer or DialogDriver,
// then runs the command, and afterwards reads Asked, Told and the cards. Both lists grow over the
// whole test unless it clears them.
class Manager : public ::testing::Test {
protected:
    TSandbox Box;
    QList<TAsked> Asked; // what the name dialog asked, in order
    QStringList Told; // the texts of the messages answered, in order

    void SetUp() override
    {
        CreateMessageDialog();
        QDir().mkpath(Box.Path("Albums"));
    }
    // Drops an answer that no dialog used, so it cannot answer a dialog of the next test.
    void TearDown() override { DialogDriver::CancelPending(); }

    // Answers the dialogs that come next, one after the other in this order. The next answer
    // waits before this one is given, so a message that the answer brings up is answered too.
    void Answer(QList<TAnswer> answers)
    {
        // Ends the recursion: each callback queues what is left of the list, and the last one
        // queues nothing.
        if (answers.isEmpty())
            return;
        // The list is passed by value, so taking its first answer here leaves the caller's list
        // alone and makes the remainder the callback's own.
        const TAnswer answer = answers.takeFirst();
        // The answer and the rest are captured by value because the callback runs after Answer has
        // returned. The fixture is captured as a pointer, so the dialog has to come while the test
        // is still running.
        DialogDriver::InspectNext([this, answer, answers](QWidget* w) {
            Answer(answers);
            if (answer.Name) {
                auto* dialog = qobject_cast<TSaveDialog*>(w);
                EXPECT_NE(dialog, nullptr) << "another dialog came: " << qPrintable(DialogDriver::LastDialogText());
                if (!dialog) {
                    // The failure is already recorded. Closing the unexpected dialog lets the
                    // command that opened it go on, so the test ends with that failure instead of
                    // waiting for input.
                    w->close();
                    return;
                }
                // Read before setText below overwrites the field, so Name is what the dialog
                // offered by itself and not the test's own text.
                Asked << TAsked { dialog->windowTitle(), dialog->lblPrompt->text(), dialog->edtName->text() };
                if (answer.Text.isNull()) {
                    dialog->btnCancel->click();
                } else {
                    dialog->edtName->setText(answer.Text);
                    dialog->btnOK->click();
                }
                return;
            }
            // Only records the failure and goes on: the search for the button below still runs and
            // ends with a click or with the close at the end.
            EXPECT_EQ(qobject_cast<TSaveDialog*>(w), nullptr) << "the name dialog came instead of a message";
            Told << DialogDriver::LastDialogText();
            // The ampersand marks the shortcut letter, so a button with the text "&Yes" answers to
            // "Yes". Hidden buttons are passed over, because a dialog may own buttons that it does
            // not show for the question in hand.
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                if (b->isVisible() && b->text().remove(u'&') == answer.Text) {
                    b->click();
                    return;
                }
            // Second try, for buttons that are plain widgets with a "caption" property and no
            // QAbstractButton. They have no click() to call, so they get a mouse click.
            for (QWidget* c : w->findChildren<QWidget*>())
                if (c->isVisible() && c->property("caption").toString() == answer.Text) {
                    QTest::mouseClick(c, Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no button " << qPrintable(answer.Text) << " in " << qPrintable(DialogDriver::LastDialogText());
            w->close();
        });
    }
    // Looks through all messages in Told and not just the last one, so a text from an earlier
    // command counts too.
    bool ToldContains(const QString& text) const
    {
        for (const QString& t : Told)
            if (t.contains(text))
                return true;
        return false;
    }

    // Takes the captions in the order of the cards and does not sort them, so each comparison with
    // a list also checks the order.
    QStringList Captions(TFMapOverview& page) const
    {
        QStringList captions;
        for (int i = 0; i < page.Cards().Count(); ++i)
            captions << page.Cards().Card(i)->CaptionText();
        return captions;
    }
    // A page on the albums with the given album selected.
    void Start(TFMapOverview& page, const QString& selected = QString())
    {
        page.resize(600, 400);
        // With the default null name no card is selected, which the tests of commands without a
        // selection rely on.
        page.Start(AlbumsFolder(), selected);
        page.show();
    }
};

// Opening without an index writes one with the example album but still shows no card; the next
// page shows it. The other tests that want the example's card write the index beforehand, mostly
// with ReadAlbumIndex, and so start past this first opening.
TEST_F(Manager, FirstOpeningShowsNothingTheSecondShowsExample)
{
    {
        // The inner scope destroys the first page before the second one is made, so the second can
        // only have its card from the index on disk.
        TFMapOverview page(TFMapOverview::mrPage);
        Start(page);
        EXPECT_EQ(page.Cards().Count(), 0);
    }
    // One entry: a length byte and 50 characters for the name, then the same for the folder, so 51
    // + 51 = 102 bytes.
    EXPECT_EQ(QFileInfo(AlbumIndexFile()).size(), 102);
    TFMapOverview page(TFMapOverview::mrPage);
    Start(page);
    EXPECT_EQ(Captions(page), QStringList({ "Example" }));
    EXPECT_FALSE(page.HasSelection());
}

// A card is 110 pixels wide and the next one starts 115 further on, after a margin of 10. In a
// width of 500 the fourth card covers 355 to 465; a fifth would begin at 470 and end at 580, so
// index 4 wraps to column 0 of the second row, at (10, 125).
TEST_F(Manager, CardsSitOnTheGridOf115)
{
    EXPECT_EQ(TAlbumGrid::Columns(500), 4);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(TAlbumGrid::Position(i, 500), QPoint(QList<int>({ 10, 125, 240, 355, 10 })[i], i < 4 ? 10 : 125));
    // A width of 50 holds no whole card, yet the grid still has one column.
    EXPECT_EQ(TAlbumGrid::Columns(50), 1);
}

TEST_F(Manager, DialogCardsFillTheRowsOfTheirArea)
{
    // The first read creates the index with Example in Album1. The albums made after it get the
    // next folders in turn, here Album2 for Holiday and Album3 for Beach; the tests below count on
    // these names.
    ReadAlbumIndex();
    CreateAlbum("Holiday");
    CreateAlbum("Beach");
    TFMapOverview dialog(TFMapOverview::mrDialog);
    dialog.Start(AlbumsFolder(), QString());
    dialog.show();
    // Asserted, because the loop takes the cards by index and must not run past a shorter list.
    ASSERT_EQ(dialog.Cards().Count(), 3);
    // 563 pixels left of the button column: four cards a row.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dialog.Cards().Card(i)->geometry(), QRect(10 + 115 * i, 10, 110, 110)) << i;
}

// CardClick toggles and SelectCard only selects. The clicks run Holiday, Example, Example: the
// first selects, the second moves the selection, the third clears it. The same Example card can
// then be selected again by SelectCard.
TEST_F(Manager, ClickingTheSelectedAlbumAgainClearsTheSelection)
{
    ReadAlbumIndex();
    CreateAlbum("Holiday");
    TFMapOverview dialog(TFMapOverview::mrDialog);
    dialog.Start(AlbumsFolder(), QString());
    TImageCard* holiday = dialog.CardOfFolder("Album2");
    TImageCard* example = dialog.CardOfFolder("Album1");
    holiday->CardClick();
    EXPECT_TRUE(holiday->Selected());
    // The file name of an album's card is that of its book picture, so it tells whether the card
    // shows the open or the closed book.
    EXPECT_EQ(holiday->Filename(), BookPicture(true));
    EXPECT_TRUE(dialog.btnRename->isEnabled());
    example->CardClick(); // another album: it takes the selection and the open book
    EXPECT_TRUE(example->Selected());
    EXPECT_FALSE(holiday->Selected());
    EXPECT_EQ(holiday->Filename(), BookPicture(false));
    example->CardClick();
    EXPECT_FALSE(dialog.HasSelection());
    EXPECT_EQ(example->Filename(), BookPicture(false));
    // These four commands need a selected album. New is left out because it works without one.
    for (QPushButton* b : { dialog.btnOpen, dialog.btnRename, dialog.btnDelete, dialog.btnImport })
        EXPECT_FALSE(b->isEnabled());
    dialog.SelectCard(example); // a selection made by the program is not a second click
    EXPECT_TRUE(example->Selected());
}

TEST_F(Manager, CardCarriesNameFolderCoverAndBook)
{
    ReadAlbumIndex();
    QDir().mkpath(Box.Path("Albums/Album1"));
    MakeTestPhoto(Box.Path("Albums/Album1/cover.jpg"), 20, 20);
    TFMapOverview page(TFMapOverview::mrPage);
    Start(page, "Album1");
    ASSERT_EQ(page.Cards().Count(), 1);
    TImageCard* card = page.Cards().Card(0);
    EXPECT_EQ(card->Directory, "Album1");
    EXPECT_EQ(card->Hint(), "Example (Album1)");
    EXPECT_EQ(card->AlbumImageName(), Box.Path("Albums/Album1/cover.jpg"));
    EXPECT_TRUE(card->Selected());
    EXPECT_EQ(card->Filename(), BookPicture(true));
    EXPECT_EQ(page.SelectedAlbumName(), "Example");
    // The path ends with a slash, as the ones from SelectAlbum and CurrentAlbumPath do, which lets
    // tests compare them as plain text.
    EXPECT_EQ(page.SelectedAlbumPath(), Box.Path("Albums/Album1/"));
}

TEST_F(Manager, BookPicturesAreFoundWithoutInstalledFiles)
{
    for (bool open : { false, true }) {
        // Loading the picture proves more than a non-empty name would: the path has to lead to
        // something that QImage can read.
        QImage picture(BookPicture(open));
        EXPECT_FALSE(picture.isNull()) << open;
    }
    // The argument is evaluated before the file is written, so ReadFile still gets the default
    // picture. Once the copy is in the program folder, BookPicture names the copy instead.
    WriteFile(Box.Path("bookclose.bmp"), ReadFile(BookPicture(false)));
    EXPECT_EQ(BookPicture(false), Box.Path("bookclose.bmp"));
}

TEST_F(Manager, SelectionDialogFromAFolderThatIsNoAlbumSelectsNothing)
{
    ReadAlbumIndex();
    // LastFolderName reduces each path to its last part. "elsewhere" is no folder of the index, so
    // nothing is selected and Open is off; "Album1" belongs to Example, so the dialog starts with
    // that card selected.
    for (const auto& [dir, selected] : std::vector<std::pair<QString, bool>> {
             { Box.Path("elsewhere/"), false }, { Box.Path("Albums/Album1/"), true } }) {
        TFMapOverview dialog(TFMapOverview::mrDialog);
        dialog.Title = "Select an album";
        dialog.AlbumTools = false;
        dialog.Start(AlbumsFolder(), LastFolderName(dir));
        EXPECT_EQ(dialog.HasSelection(), selected) << dir.toStdString();
        EXPECT_EQ(dialog.size(), QSize(672, 335));
        EXPECT_EQ(dialog.btnOpen->isEnabled(), selected);
        // The dialog is never shown in this test, so isVisible would be false for every button in
        // it. isHidden tells a button that was hidden on purpose from one that merely waits for
        // its parent.
        EXPECT_TRUE(dialog.btnDelete->isHidden());
        EXPECT_EQ(dialog.btnNew->y(), 52); // in the Import button's place
    }
}

TEST_F(Manager, SelectAlbumAnswersTheChosenFolder)
{
    ReadAlbumIndex();
    CreateAlbum("Holiday");
    // SelectAlbum returns only when its dialog is closed, so the choice has to be queued before
    // the call.
    DialogDriver::InspectNext([](QWidget* w) {
        auto* dialog = qobject_cast<TFMapOverview*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->SelectCard(dialog->CardOfFolder("Album2"));
        dialog->btnOpen->click();
    });
    // The chooser starts on Album1 and the callback picks Album2, so the answer cannot be just the
    // album it was opened with.
    const std::optional<TChosenAlbum> chosen = SelectAlbum(nullptr, "Select photo album", Box.Path("Albums/Album1/"));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->Path, Box.Path("Albums/Album2/"));
    EXPECT_EQ(chosen->Name, "Holiday");
}

TEST_F(Manager, NewAlbumRefusesANameInOtherCaseAndAsksAgainEmpty)
{
    ReadAlbumIndex();
    TFMapOverview page(TFMapOverview::mrPage);
    Start(page);
    // EXAMPLE clashes with Example because letter case does not count. OK closes the message, the
    // name dialog comes again and Holiday goes through. That makes two entries in Asked and one in
    // Told.
    Answer({ Type("EXAMPLE"), Press("OK"), Type("Holiday") });
    page.NewAlbum();
    EXPECT_TRUE(ToldContains("Photo album EXAMPLE already exists")) << Told.join('|').toStdString();
    // Asserted, because Asked[0] and Asked[1] are read below.
    ASSERT_EQ(Asked.size(), 2);
    EXPECT_EQ(Asked[0].Caption, "New album...");
    EXPECT_EQ(Asked[0].Prompt, "Please enter name");
    // A refused new name is not offered again. A refused rename differs: it offers the album's
    // present name.
    EXPECT_TRUE(Asked[1].Name.isEmpty());
    EXPECT_EQ(Captions(page), QStringList({ "Example", "Holiday" }));
    EXPECT_TRUE(QFileInfo(Box.Path("Albums/Album2")).isDir());
}

TEST_F(Manager, RenameToTheSameNameInOtherCaseChangesNothing)
{
    ReadAlbumIndex();
    TFMapOverview page(TFMapOverview::mrPage);
    Start(page, "Album1");
    Answer({ Type("eXaMpLe"), Press("OK") }); // answers a message, should one come
    page.RenameAlbum();
    // Gives a message that was only posted the chance to come before Told is checked; otherwise an
    // empty Told would prove less.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ToldContains("eXaMpLe"));
    EXPECT_TRUE(Told.isEmpty());
    // The Press("OK") was queued only for an unwanted message, so in the expected run it is still
    // waiting here.
    DialogDriver::CancelPending();
    EXPECT_EQ(Asked.size(), 1);
    EXPECT_EQ(Asked[0].Name, "Example");
    // Read back from the index, so the stored spelling is checked and not only the caption on the
    // card.
    EXPECT_EQ(ReadAlbumIndex().first().Name, "Example");
}

TEST_F(Manager, RenameToAnExistingNameAsksAgainWithTheOldName)
{
    ReadAlbumIndex();
    CreateAlbum("Holiday");
    TFMapOverview page(TFMapOverview::mrPage);
    Start(page, "Album1");
    // "holiday" clashes with the Holiday of Album2, in spite of the small letter. After the OK the
    // dialog comes a second time, with the old name Example in its field, and Beach is accepted.
    Answer({ Type("holiday"), Press("OK"), Type("Beach") });
    page.RenameAlbum();
    ASSERT_EQ(Asked.size(), 2);
    EXPECT_EQ(Asked[1].Name, "Example");
    EXPECT_EQ(Captions(page), QStringList({ "Beach", "Holiday" }));
    // The renamed album stays selected, so the next command still acts on it.
    EXPECT_EQ(page.SelectedAlbumName(), "Beach");
}

TEST_F(Manager, DeleteTakesTheCardAwayAndDisablesTheButtons)
{
    ReadAlbumIndex();
    CreateAlbum("Holiday");
    TFMapOverview dialog(TFMapOverview::mrDialog);
    dialog.Start(AlbumsFolder(), "Album2");
    ASSERT_TRUE(dialog.btnDelete->isEnabled());
    DialogDriver::AnswerNext("Yes");
    dialog.DeleteAlbum();
    EXPECT_EQ(Captions(dialog), QStringList({ "Example" }));
    // The selection is not handed on to a neighbouring card, so a second Delete cannot take the
    // next album by accident.
    EXPECT_FALSE(dialog.HasSelection());
    for (QPushButton* b : { dialog.btnOpen, dialog.btnRename, dialog.btnDelete, dialog.btnImport })
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(Box.Path("Albums/Album2")));
}

// Two names that agree in their first 50 characters are one name to the index: the second is
// refused, so deleting the selected album never finds another one by its name.
TEST_F(Manager, ANameAgreeingInTheStoredFiftyCharactersIsADuplicate)
{
    ReadAlbumIndex();
    // Fills the 50 characters of the name field exactly. Of stem + " one" only the stem is stored,
    // which is why the caption expected below is the bare stem.
    const QString stem = QString(50, 'h');
    TFMapOverview page(TFMapOverview::mrPage);
    Start(page);
    Answer({ Type(stem + " one") });
    page.NewAlbum();
    // The first 50 characters of this name equal the stored stem, so it is refused although the
    // typed texts differ in " one" and " two".
    Answer({ Type(stem + " two"), Press("OK"), Type("Beach") });
    page.NewAlbum();
    EXPECT_TRUE(ToldContains("already exists"));
    // The cards keep the order in which the albums were made and are not sorted by name: Beach
    // comes after the stem of h's.
    EXPECT_EQ(Captions(page), QStringList({ "Example", stem, "Beach" }));

    // Renaming another album to such a name is refused the same way.
    page.SelectCard(page.CardOfFolder("Album3"));
    // The refusal from the NewAlbum part is still in Told and would satisfy the check below even
    // if the rename brought no message.
    Told.clear();
    Answer({ Type(stem + " three"), Press("OK"), Type("Sea") });
    page.RenameAlbum();
    EXPECT_TRUE(ToldContains("already exists"));
    EXPECT_EQ(Captions(page), QStringList({ "Example", stem, "Sea" }));
}

// Every command acts on the selected card's own entry and folder: with one name twice in an
// index (written before the duplicate check), the second album is renamed and deleted, never
// the first.
TEST_F(Manager, CommandsActOnTheSelectedCardsOwnAlbum)
{
    // The index is put together by hand because a second album of the same name is refused by the
    // commands.
    QByteArray index;
    for (const char* folder : { "Album1", "Album2" }) {
        // Each half of an entry is a length byte followed by 50 characters, with the unused ones
        // left zero. Byte 0 holds 4 for "Same" in bytes 1 to 4; byte 51 holds 6 for the folder in
        // bytes 52 to 57.
        QByteArray e(102, '\0');
        e[0] = 4;
        e.replace(1, 4, "Same");
        e[51] = 6;
        e.replace(52, 6, folder);
        index += e;
    }
    WriteFile(AlbumIndexFile(), index);
    // Different file names and contents in the two folders make it visible at the end which of
    // them was deleted.
    WriteFile(Box.Path("Albums/Album1/first.jpg"), "first");
    WriteFile(Box.Path("Albums/Album2/second.jpg"), "second");
    TFMapOverview page(TFMapOverview::mrPage);
    Start(page, "Album2");
    // With equal names only the folder tells the two cards apart, so this has to hold before a
    // command may rename or delete anything.
    ASSERT_EQ(page.SelectedFolder(), "Album2");
    EXPECT_EQ(page.SelectedAlbumPath(), Box.Path("Albums/Album2/"));

    Answer({ Type("Second") });
    page.RenameAlbum();
    EXPECT_EQ(ReadAlbumIndex(), (QList<TAlbumEntry> { { "Same", "Album1" }, { "Second", "Album2" } }));
    // Same is still the name of Album1, so it is refused. After the OK the name dialog comes back,
    // and Cancel is what ends the command.
    Answer({ Type("Same"), Press("OK"), Cancel() }); // back to the shared name
    page.RenameAlbum(); // refused: the name is taken
    EXPECT_TRUE(ToldContains("already exists"));
    DialogDriver::CancelPending();

    // Delete asks, then removes exactly the selected album's folder.
    WriteFile(AlbumIndexFile(), index);
    // The index was just written back with both names equal, behind the page's back. Refresh reads
    // it again and keeps the selection on Album2, which the next line makes sure of before the
    // delete.
    page.Refresh();
    ASSERT_EQ(page.SelectedFolder(), "Album2");
    DialogDriver::AnswerNext("Yes");
    page.DeleteAlbum();
    EXPECT_EQ(ReadAlbumIndex(), (QList<TAlbumEntry> { { "Same", "Album1" } }));
    EXPECT_EQ(ReadFile(Box.Path("Albums/Album1/first.jpg")), "first");
    EXPECT_FALSE(QFileInfo::exists(Box.Path("Albums/Album2")));
}

// A rename shows in the card's tool tip at once; after a delete no card keeps the open book.
TEST_F(Manager, TooltipAndBookFollowRenameAndDelete)
{
    ReadAlbumIndex();
    CreateAlbum("Holiday");
    TFMapOverview page(TFMapOverview::mrPage);
    Start(page, "Album2");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The same card is looked at again after the rename, so the new hint has to appear on the
    // existing card and not on one built in its place.
    TImageCard* card = page.CardOfFolder("Album2");
    ASSERT_TRUE(card && card->InnerPanel());
    EXPECT_EQ(card->InnerPanel()->toolTip(), "Holiday (Album2)");
    Answer({ Type("Beach") });
    page.RenameAlbum();
    EXPECT_EQ(card->Hint(), "Beach (Album2)");
    EXPECT_EQ(card->InnerPanel()->toolTip(), "Beach (Album2)");

    TImageCard* example = page.CardOfFolder("Album1");
    // Moves the selection and the open book to Example, so that the delete removes the very card
    // that shows the open book. The one left, Beach, must then show the closed one.
    page.SelectCard(example);
    ASSERT_EQ(example->Filename(), BookPicture(true));
    DialogDriver::AnswerNext("Yes");
    page.DeleteAlbum();
    ASSERT_EQ(page.Cards().Count(), 1);
    EXPECT_EQ(page.Cards().Card(0)->Filename(), BookPicture(false));
}

// A create, rename or delete that cannot be written says so and changes nothing.
TEST_F(Manager, FailuresToWriteTheIndexAreReported)
{
    ReadAlbumIndex();
    CreateAlbum("Holiday");
    // Taken before the index is moved away, to compare every byte after the three failed commands.
    const QByteArray before = ReadFile(AlbumIndexFile());
    TFMapOverview page(TFMapOverview::mrPage);
    Start(page, "Album2");
    // The index cannot be replaced: it is a folder's name now... a folder in its place.
    QFile::rename(AlbumIndexFile(), Box.Path("Album.kept"));
    // A folder that holds another one now stands where the index file belongs, so it can neither
    // be written as a file nor simply replaced by one.
    QDir().mkpath(Box.Path("Album.avq/x"));
    // The folder has to go first: QFile::rename does not overwrite a target that exists.
    const auto restore = [&] {
        QDir(Box.Path("Album.avq")).removeRecursively();
        QFile::rename(Box.Path("Album.kept"), Box.Path("Album.avq"));
    };
    const struct {
        const char* What;
        // Queues the answers and then runs the command. Delete needs two of them, Yes for its
        // question and OK for the message about the failure.
        std::function<void()> Run;
        // A failed create names the typed text, Sea; a failed rename or delete names the album as
        // it is still called, Holiday.
        const char* Message;
    } cases[] = {
        { "create", [&] { Answer({ Type("Sea"), Press("OK") }); page.NewAlbum(); }, "Sea could not be created" },
        { "rename", [&] { Answer({ Type("Sea"), Press("OK") }); page.RenameAlbum(); }, "Holiday could not be renamed" },
        { "delete", [&] { DialogDriver::AnswerNext("Yes"); DialogDriver::AnswerNext("OK"); page.DeleteAlbum(); }, "Holiday could not be deleted" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        c.Run();
        EXPECT_TRUE(DialogDriver::LastDialogText().contains(c.Message)) << DialogDriver::LastDialogText().toStdString();
    }
    restore();
    // Can be read only after restore, since until then a folder lies at this path.
    EXPECT_EQ(ReadFile(AlbumIndexFile()), before);
    EXPECT_TRUE(QFileInfo(Box.Path("Albums/Album2")).isDir());
    // Album3 would have been the folder of Sea. A failed create must not leave it behind without
    // an entry in the index.
    EXPECT_FALSE(QFileInfo::exists(Box.Path("Albums/Album3")));
}

// A program folder whose example album's folder is spelled album1 while the index says Album1:
// the card, its cover, the current album and an import all use the one folder on disk.
TEST_F(Manager, TheAlbumFolderIsFoundThroughTheLetterCaseRule)
{
    ReadAlbumIndex(); // Example in Album1
    QDir().mkpath(Box.Path("Albums/album1"));
    MakeTestPhoto(Box.Path("Albums/album1/cover.jpg"), 20, 20);
    TFMapOverview page(TFMapOverview::mrPage);
    // CurrentAlbumPath ends in album1, as on disk, and still selects the card whose entry says
    // Album1: the match ignores letter case.
    Start(page, LastFolderName(CurrentAlbumPath()));
    ASSERT_TRUE(page.HasSelection());
    // The card keeps the spelling of the index, while the path checked next has the spelling on
    // disk.
    EXPECT_EQ(page.SelectedFolder(), "Album1");
    EXPECT_EQ(page.SelectedAlbumPath(), Box.Path("Albums/album1/"));
    EXPECT_EQ(page.SelectedAlbumPath(), CurrentAlbumPath());
    EXPECT_EQ(page.CardOfFolder("Album1")->AlbumImageName(), Box.Path("Albums/album1/cover.jpg"));

    // A plain TImportUi without the parts that DefaultImportUi fills in, so no answer is queued
    // for this import.
    TImportUi ui;
    const TImportResult r = ImportPhotos(
        JoinSelectionText({ MakeTestPhoto(Box.Path("in/sea.jpg"), 20, 20) }), page.SelectedAlbumPath(), ui);
    EXPECT_EQ(r.Imported, 1);
    EXPECT_TRUE(QFileInfo::exists(Box.Path("Albums/album1/sea.jpg")));
    EXPECT_FALSE(QFileInfo::exists(Box.Path("Albums/Album1")));
}

// Enter in the album chooser chooses the selected album, as Open does.
TEST_F(Manager, EnterInTheChooserChooses)
{
    ReadAlbumIndex();
    CreateAlbum("Holiday");
    DialogDriver::InspectNext([](QWidget* w) {
        auto* dialog = qobject_cast<TFMapOverview*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->SelectCard(dialog->CardOfFolder("Album2"));
        // The key goes to a card and not to the dialog itself, so it has to take effect from there
        // too. Card 1 is Holiday, after Example.
        QTest::keyClick(dialog->Cards().Card(1), Qt::Key_Return);
    });
    const std::optional<TChosenAlbum> chosen = SelectAlbum(nullptr, "Select photo album", Box.Path("Albums/Album1/"));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->Path, Box.Path("Albums/Album2/"));
    EXPECT_EQ(chosen->Name, "Holiday");
}

TEST_F(Manager, NothingSelectedGivesTheInformationMessages)
{
    ReadAlbumIndex();
    TFMapOverview page(TFMapOverview::mrPage);
    Start(page);
    DialogDriver::AnswerNext("OK");
    page.DeleteAlbum();
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("Please select which album is to be deleted"));
    DialogDriver::AnswerNext("OK");
    page.RenameAlbum();
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("Please select which album is to be renamed"));
    // Both commands stop at their message; the name dialog must not come when there is nothing to
    // rename.
    EXPECT_TRUE(Asked.isEmpty());
}

// The album strip's buttons follow their commands (enabled state, trigger) but keep their own
// captions and hints: "Import..." and "Open selected album" stay when the commands change.
TEST_F(Manager, StripButtonsKeepTheirCaptionsWhileFollowingTheCommands)
{
    // Declared before the actions and the strip, which have it as their parent. Locals are
    // destroyed in reverse order, so these detach themselves first and main does not try to delete
    // objects on the stack.
    QWidget main;
    QAction actNew("New...", &main), actOpen("Open...", &main), actDelete("Delete...", &main),
        actRename("Rename...", &main), actImport("Import photos...", &main);
    // These tips differ from the buttons' own hints on purpose: a button that took over its
    // action's tip would fail the check.
    actOpen.setToolTip("Open the album");
    actImport.setToolTip("Import photos into the album");
    TFAlbumDialog strip(&actNew, &actOpen, &actDelete, &actRename, &actImport, &main);
    auto* import = strip.findChild<QToolButton*>("tbImportAlbum");
    auto* open = strip.findChild<QToolButton*>("tbOpenAlbum");
    auto* rename = strip.findChild<QToolButton*>("tbRenameAlbum");
    ASSERT_TRUE(import && open && rename);
    // Repeated after each change of the actions, because a button that follows its action could
    // lose its own caption at any of these changes.
    const auto check = [&](bool enabled) {
        EXPECT_EQ(import->text(), "Import...");
        EXPECT_EQ(import->toolTip(), "Import photos into selected album");
        EXPECT_EQ(open->text(), "Open...");
        EXPECT_EQ(open->toolTip(), "Open selected album");
        EXPECT_EQ(rename->text(), "Rename...");
        EXPECT_EQ(import->isEnabled(), enabled);
        EXPECT_EQ(open->isEnabled(), enabled);
        // Every caption fits its narrow button whole.
        for (auto* button : strip.findChildren<QToolButton*>())
            EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text().remove(u'&')), button->width() - 6)
                << button->text().toStdString();
    };
    check(true);
    // The actions start enabled, so each of the three rounds is a real change that has to reach
    // the buttons.
    for (bool enabled : { false, true, false }) {
        for (QAction* a : { &actOpen, &actDelete, &actRename, &actImport })
            a->setEnabled(enabled);
        check(enabled);
    }
    // The rename button has no fixed caption: it shows the text of its action, so a new text comes
    // through.
    actRename.setText("Rename album...");
    EXPECT_EQ(rename->text(), "Rename album...");
    int imports = 0;
    QObject::connect(&actImport, &QAction::triggered, [&imports] { ++imports; });
    actImport.setEnabled(true);
    QTest::mouseClick(import, Qt::LeftButton);
    EXPECT_EQ(imports, 1);
    // The click on the disabled button must not trigger the action, so the count stays at 1.
    actImport.setEnabled(false);
    QTest::mouseClick(import, Qt::LeftButton);
    EXPECT_EQ(imports, 1);
}

// The management page shows the pop-up menu of the page that holds it, over its cards and over
// its empty area alike; the selection dialog keeps the request to itself.
TEST_F(Manager, PagePopUpMenuIsTheHoldersMenu)
{
    ReadAlbumIndex();
    CreateAlbum("Holiday");
    QWidget holder;
    // With this policy a context menu event that reaches the holder becomes the signal counted
    // below.
    holder.setContextMenuPolicy(Qt::CustomContextMenu);
    int requests = 0;
    QObject::connect(&holder, &QWidget::customContextMenuRequested, [&requests] { ++requests; });
    QAction actNew("New...", &holder), actOpen("Open...", &holder), actDelete("Delete...", &holder),
        actRename("Rename...", &holder), actImport("Import photos...", &holder);
    TFMapOverview* page = CreateAlbumManagementPage(
        &holder, [](const QString&) {}, &actNew, &actOpen, &actDelete, &actRename, &actImport);
    page->resize(600, 400);
    holder.resize(600, 400);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    TImageCard* card = page->CardOfFolder("Album2");
    ASSERT_NE(card, nullptr);
    // The two cards end at about 235 across and 120 down, so (500, 350) lies well inside the empty
    // area.
    QWidget* empty = page->childAt(500, 350);
    ASSERT_NE(empty, nullptr);
    for (QWidget* target : { static_cast<QWidget*>(card), empty }) {
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &request);
    }
    // One request for the card and one for the empty area; a request passed on twice would show
    // here as well.
    EXPECT_EQ(requests, 2);

    // The holder is this dialog's parent too, yet the count must stay at 2.
    TFMapOverview dialog(TFMapOverview::mrDialog, &holder);
    dialog.Start(AlbumsFolder(), "Album2");
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(&dialog, &request);
    EXPECT_EQ(requests, 2);
}

// The selected album's card shows the cover photo an import gave it at once, not only when it
// is selected again.
TEST_F(Manager, ImportedCoverShowsOnTheSelectedCard)
{
    ReadAlbumIndex();
    CreateAlbum("Holiday");
    TFMapOverview page(TFMapOverview::mrPage);
    Start(page, "Album2");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    TImageCard* card = page.CardOfFolder("Album2");
    ASSERT_TRUE(card && card->Selected());
    // Counts the pictures the card shows at the moment, whatever they stand for, so a cover that
    // appears beside the book raises the number by one.
    const auto shownPictures = [card] {
        int shown = 0;
        for (TCardImage* image : card->findChildren<TCardImage*>())
            shown += image->isVisible() && !image->Picture().isNull();
        return shown;
    };
    // Waits for the book to be shown; counting earlier could give a number that rises by itself
    // and passes for the cover.
    ASSERT_TRUE(QTest::qWaitFor([card] { return card->Image()->isVisible() && !card->Image()->Picture().isNull(); }));
    const int book = shownPictures();
    // Puts the photo straight into the folder as an import would, without selecting the card
    // again. Refresh alone has to bring the cover.
    MakeTestPhoto(Box.Path("Albums/Album2/sea.jpg"), 30, 20);
    page.Refresh();
    // Refresh keeps the card object, which the pointer captured in shownPictures depends on.
    EXPECT_EQ(page.CardOfFolder("Album2"), card);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownPictures() == book + 1; }));
}

struct TInUseCase {
    // Becomes part of the test's name through the function at the end of the instantiation, so it
    // must be unique and made of letters, digits and underscores.
    const char* Name;
    QStringList Open; // the editor's open photos (relative to the program folder)
    bool Cover; // the album holds a photo
    // The expected outcome: true when both commands must be refused with a message, false when
    // both must go through.
    bool InUse;
};

class InUse : public Manager, public ::testing::WithParamInterface<TInUseCase> { };

TEST_P(InUse, DeleteAndRenameAreRefusedWhileAPhotoIsOpen)
{
    const TInUseCase& c = GetParam();
    ReadAlbumIndex();
    CreateAlbum("Holiday");
    CreateAlbum("Beach"); // Album3
    if (c.Cover)
        MakeTestPhoto(Box.Path("Albums/Album3/sea.jpg"), 10, 10);
    QStringList open;
    // The cases are built outside any fixture, where no sandbox exists yet, so their paths are
    // relative and completed here.
    for (const QString& file : c.Open)
        open << Box.Path(file);
    const TOpenPhotoFiles openPhotos = [open] { return open; };

    TFMapOverview page(TFMapOverview::mrPage);
    Start(page, "Album3");
    ASSERT_TRUE(page.HasSelection());
    if (c.InUse) {
        DialogDriver::AnswerNext("OK");
        AlbumDeleteCommand(&page, openPhotos);
        EXPECT_TRUE(
            DialogDriver::LastDialogText().contains("Can't delete album. Photo(s) from this album are in use."));
        DialogDriver::AnswerNext("OK");
        AlbumRenameCommand(&page, openPhotos);
        EXPECT_TRUE(
            DialogDriver::LastDialogText().contains("Can't rename album. Photo(s) from this album are in use."));
        EXPECT_TRUE(Asked.isEmpty());
        EXPECT_EQ(Captions(page), QStringList({ "Example", "Holiday", "Beach" }));
    } else {
        // Rename comes before delete, since after the delete there would be no selected album left
        // to rename.
        Answer({ Type("Shore") });
        AlbumRenameCommand(&page, openPhotos);
        EXPECT_EQ(Captions(page), QStringList({ "Example", "Holiday", "Shore" }));
        DialogDriver::AnswerNext("Yes");
        AlbumDeleteCommand(&page, openPhotos);
        EXPECT_EQ(Captions(page), QStringList({ "Example", "Holiday" }));
    }
}

// What counts is the name of the open photo's folder: elsewhere/Album3/x.jpg blocks the commands
// just as the album's own photo does, while Album2/x.jpg does not. An album without a photo is not
// in use even when a path in Album3 is open.
INSTANTIATE_TEST_SUITE_P(Photos, InUse,
    ::testing::Values(TInUseCase { "PhotoOfTheAlbumOpen", { "Albums/Album3/sea.jpg" }, true, true },
        TInUseCase { "OtherPhotoOfTheSameFolderNameOpen", { "elsewhere/Album3/x.jpg" }, true, true },
        TInUseCase { "PhotoOfAnotherAlbumOpen", { "Albums/Album2/x.jpg" }, true, false },
        TInUseCase { "AlbumWithoutCoverIsNeverInUse", { "Albums/Album3/x.jpg" }, false, false },
        TInUseCase { "NoPhotoOpen", {}, true, false }),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
