// The explorer: the location list and its write-back, unreachable folders, broken cards kept,
// the import button's rules.
#include "albumwindows/Explorer.h"
#include "albums/AlbumIndex.h"
#include "albumwindows/ThumbnailArea.h"
#include "canvas/ImageCard.h"
#include "common/VimoSettings.h"
#include "dialogs/PhotoDialogs.h"
#include "support/DialogDriver.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Answers the next file size dialog: its files and parent noted, then W x H with OK (the
// proportion box off), or Cancel when W is 0.
void AnswerFileSize(int w, int h, QStringList* files = nullptr, QWidget** parent = nullptr)
{
    // The lambda runs after this function has returned, when the dialog opens, so it copies its
    // captures. The variables behind the two pointers must still be alive then.
    DialogDriver::InspectNext([=](QWidget* widget) {
        auto* dialog = qobject_cast<TFScaleImage*>(widget);
        ASSERT_NE(dialog, nullptr) << "another dialog came: " << qPrintable(widget->metaObject()->className());
        if (files)
            *files << dialog->Files();
        if (parent)
            *parent = dialog->parentWidget();
        if (w == 0) {
            dialog->btnCancel->click();
            return;
        }
        // The box can be absent, hence the check. It is cleared before the sizes are set so that
        // 40 x 80 can be entered for an 80 x 40 photo, which has another proportion.
        if (dialog->Fields->cbKeepScale)
            dialog->Fields->cbKeepScale->setChecked(false);
        dialog->Fields->edtPixelsW->setValue(w);
        dialog->Fields->edtPixelsH->setValue(h);
        dialog->btnOK->click();
    });
}

// Gives each test three empty folders in a sandbox of its own. The folder paths end in a
// separator, so tests append a file name directly and compare the paths with what the explorer
// reports.
class Explore : public ::testing::Test {
protected:
    TSandbox Box;
    // These initializers call Box, so Box has to stay declared above them.
    QString A = Box.Path("a/");
    QString B = Box.Path("b/");
    QString C = Box.Path("c/");

    void SetUp() override
    {
        for (const QString& folder : { A, B, C })
            QDir().mkpath(folder);
    }
    // An answer that no dialog has used up is dropped here, or it would meet the first dialog of a
    // later test.
    void TearDown() override { DialogDriver::CancelPending(); }
    // Shows the explorer and waits until no thumbnail is pending, since whether a card is broken
    // or has its picture is known only then. The events still queued are handled before the test
    // goes on.
    void Ready(TFExplore& explorer)
    {
        explorer.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return explorer.Thumbnails()->PicturesPending() == 0; }));
        QCoreApplication::processEvents();
    }
    // Selects a card as a click would, without a mouse event. The keys count as held for this
    // click only: 0 replaces the selection, ssCtrl adds the card or takes it out again.
    static void Click(TFExplore& explorer, const QString& file, int keys = 0)
    {
        TImageCardList& list = explorer.Thumbnails()->List();
        list.SetShiftState(keys);
        TImageCard* card = explorer.Thumbnails()->CardOf(file);
        ASSERT_NE(card, nullptr) << file.toStdString();
        card->CardClick();
        list.SetShiftState(0);
    }
};

// Showing a folder does not put it in the location list; importing from it does. The handler's
// true lets the explorer close as accepted, and the changed list is read from the settings only
// after Finish.
TEST_F(Explore, ImportPutsTheFolderFirstInTheLocationsAndWritesThemBack)
{
    VimoSettings::SetExplorerFavorites({ A, B });
    MakeTestPhoto(C + "x.jpg", 20, 20);
    TFExplore explorer;
    QString handed;
    explorer.OnImport = [&](const QString& selection, QString&) {
        handed = selection;
        return true;
    };
    explorer.Prepare(C);
    EXPECT_EQ(explorer.Locations(), QStringList({ A, B }));
    EXPECT_EQ(explorer.CurrentFolder(), C);
    Ready(explorer);
    Click(explorer, C + "x.jpg");
    ASSERT_TRUE(explorer.btnImport->isEnabled());
    explorer.btnImportClick();
    EXPECT_EQ(handed, JoinSelectionText({ C + "x.jpg" }));
    EXPECT_EQ(explorer.Locations(), QStringList({ C, A, B }));
    EXPECT_EQ(VimoSettings::ExploreDirectory(), C);
    EXPECT_EQ(explorer.result(), QDialog::Accepted);
    explorer.Finish();
    EXPECT_EQ(VimoSettings::ExplorerFavorites(), QStringList({ C, A, B }));
}

// Ctrl+A selects the typed text in the location box, and the thumbnails everywhere else.
TEST_F(Explore, CtrlASelectsTheTextWhereTheUserTypes)
{
    MakeTestPhoto(A + "x.jpg", 20, 20);
    MakeTestPhoto(A + "y.jpg", 20, 20);
    TFExplore explorer;
    explorer.Prepare(A);
    Ready(explorer);
    explorer.cbLocation->setFocus();
    QTest::keyClick(explorer.cbLocation, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(explorer.Thumbnails()->List().FirstSelected(), nullptr);
    // The selected text is the whole path with its closing separator, while the check before it
    // makes sure that the same key press selected no card.
    EXPECT_EQ(explorer.cbLocation->lineEdit()->selectedText(), A);
    QTest::keyClick(explorer.Thumbnails(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(explorer.SelectedFiles().size(), 2);
    explorer.Finish();
}

// The import explorer's label names the album the photos go into, as its title does, whatever
// folder it shows.
TEST_F(Explore, TheImportExplorerNamesItsAlbum)
{
    ReadAlbumIndex();
    VimoSettings::SetExploreDirectory(A);
    QString title, label;
    // The inspector is set up first because the explorer opens within the call below. Title and
    // label are copied out while the explorer exists, and reject ends it without an import.
    DialogDriver::InspectNext([&](QWidget* w) {
        auto* explorer = qobject_cast<TFExplore*>(w);
        ASSERT_NE(explorer, nullptr);
        title = explorer->windowTitle();
        label = explorer->lbAlbum->text();
        explorer->reject();
    });
    ImportThroughExplorer(nullptr, Box.Path("Albums/Album1/"), "Example", true);
    EXPECT_EQ(title, "Import photos into album: Example");
    EXPECT_EQ(label, "Import photos into album: Example");
}

TEST_F(Explore, LocationListKeepsTwentyOneEntriesWithoutDuplicates)
{
    QStringList many;
    for (int i = 0; i < 25; ++i)
        many << QString("/photos/%1/").arg(i);
    // The new folder takes the first of the 21 places, which leaves 20 for the old ones:
    // /photos/0/ to /photos/19/ stay and /photos/20/ to /photos/24/ fall off the end.
    const QStringList after = LocationsAfterImport(many, "/photos/new/");
    ASSERT_EQ(after.size(), 21);
    EXPECT_EQ(after.first(), "/photos/new/");
    EXPECT_EQ(after.last(), "/photos/19/");
    // An equal entry moves to the front instead of appearing twice, with or without separator.
    EXPECT_EQ(LocationsAfterImport({ "/a", "/b/", "/c" }, "/b/"), QStringList({ "/b/", "/a", "/c" }));
    EXPECT_EQ(LocationsAfterImport({ "/a", "/b", "/c" }, "/b/"), QStringList({ "/b/", "/a", "/c" }));
}

TEST_F(Explore, UnreachableFolderAsksAndAbortGoesHome)
{
    TFExplore explorer;
    QStringList asked;
    // Returning false stands for abort. The explorer then asks no second time and goes to the home
    // folder, which is both the result of GoToFolder and the current folder.
    explorer.AskRetry = [&](const QString& message) {
        asked << message;
        return false;
    };
    explorer.Prepare(A);
    EXPECT_EQ(explorer.GoToFolder(Box.Path("gone")), QDir::homePath() + "/");
    ASSERT_EQ(asked.size(), 1);
    // The path was given without a closing separator, yet the message shows it with one.
    EXPECT_EQ(asked.first(), "Could not open path " + Box.Path("gone/") + ". Check if the path is available.");
    EXPECT_EQ(explorer.CurrentFolder(), QDir::homePath() + "/");
}

TEST_F(Explore, RetryLooksAgainUntilTheFolderIsThere)
{
    TFExplore explorer;
    const QString later = Box.Path("later/");
    int asked = 0;
    explorer.AskRetry = [&](const QString&) {
        // The folder is missing at the first look and at the look after the first question. The
        // second question creates it, so the third look succeeds and the count stops at two.
        if (++asked == 2)
            QDir().mkpath(later); // the disk came back
        return true;
    };
    explorer.Prepare(A);
    EXPECT_EQ(explorer.GoToFolder(later), later);
    EXPECT_EQ(asked, 2);
}

TEST_F(Explore, BrokenPicturesStayAsBrokenCardsAndCannotBeImported)
{
    // The name ends like a photo's, so the file gets a card, but its content cannot be decoded.
    WriteFile(A + "broken.jpg", "no picture");
    MakeTestPhoto(A + "good.jpg", 20, 20);
    TFExplore explorer;
    explorer.Prepare(A);
    Ready(explorer);
    ASSERT_EQ(explorer.Thumbnails()->List().Count(), 2);
    TImageCard* broken = explorer.Thumbnails()->CardOf(A + "broken.jpg");
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->Broken());
    Click(explorer, A + "broken.jpg");
    EXPECT_FALSE(explorer.btnImport->isEnabled());
    // This plain click replaces the selection, so the broken card no longer counts and the button
    // comes on again.
    Click(explorer, A + "good.jpg");
    EXPECT_TRUE(explorer.btnImport->isEnabled());
}

TEST_F(Explore, StayingOpenAfterImportClearsTheSelection)
{
    MakeTestPhoto(A + "x.jpg", 20, 20);
    TFExplore explorer;
    explorer.CloseAfterImport = false;
    int imports = 0;
    // With CloseAfterImport off and false returned, the explorer stays visible. The emptied
    // selection disables the import button, so the same photos are not handed over again by a
    // second press.
    explorer.OnImport = [&](const QString&, QString&) {
        ++imports;
        return false;
    };
    explorer.Prepare(A);
    Ready(explorer);
    Click(explorer, A + "x.jpg");
    explorer.btnImportClick();
    EXPECT_EQ(imports, 1);
    EXPECT_TRUE(explorer.SelectedFiles().isEmpty());
    EXPECT_FALSE(explorer.btnImport->isEnabled());
    EXPECT_TRUE(explorer.isVisible());
}

TEST_F(Explore, DoubleClickImportsUnlessSwitchedOff)
{
    MakeTestPhoto(A + "x.jpg", 20, 20);
    for (bool imports : { true, false }) {
        TFExplore explorer;
        explorer.DoubleClickImports = imports;
        int calls = 0;
        explorer.OnImport = [&](const QString&, QString&) {
            ++calls;
            return true;
        };
        explorer.Prepare(A);
        Ready(explorer);
        // The signal emitted below carries no click of its own, so the card is selected first to
        // give the import something to hand over.
        Click(explorer, A + "x.jpg");
        emit explorer.Thumbnails()->CardOf(A + "x.jpg")->OnDblClick();
        EXPECT_EQ(calls, imports ? 1 : 0);
    }
}

TEST_F(Explore, TypedLocationThatIsNoFolderIsRefused)
{
    TFExplore explorer;
    explorer.Prepare(A);
    explorer.LocationEntered(B.chopped(1)); // a trailing separator is added
    EXPECT_EQ(explorer.CurrentFolder(), B);
    // The refusal opens a message box that waits for an answer, so OK has to be lined up before
    // the location is entered. The explorer then still shows B, the last folder that was found.
    DialogDriver::AnswerNext("OK");
    explorer.LocationEntered(Box.Path("nothing"));
    EXPECT_TRUE(DialogDriver::LastDialogText().contains(
        "Could not find the directory. Check if the directory is typed correctly"));
    EXPECT_EQ(explorer.CurrentFolder(), B);
}

TEST_F(Explore, UnreachableDriveAsksAndAbortGoesHome)
{
    TFExplore explorer;
    QStringList asked;
    explorer.AskRetry = [&](const QString& message) {
        asked << message;
        return false;
    };
    explorer.Prepare(A);
    // The missing folder is appended as the last drive entry, hence the index count - 1. A drive
    // that cannot be reached has its own message, without the path, but abort leads home as it
    // does for a folder.
    explorer.cbDrive->addItem(Box.Path("unplugged/"));
    explorer.DriveChosen(explorer.cbDrive->count() - 1);
    EXPECT_EQ(asked, QStringList({ "Selected drive inaccessible." }));
    EXPECT_EQ(explorer.CurrentFolder(), QDir::homePath() + "/");
}

// "Change photosize..." of the explorer: enabled for exactly one usable photo while the program
// gives its file size dialog.
struct TSizeButtonCase {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* Name;
    QStringList Clicked; // in order; the later ones with Ctrl
    bool Enabled;
};

// Explore is a plain fixture, so the parameter interface is added as a second base to make
// GetParam available.
class SizeButton : public Explore, public ::testing::WithParamInterface<TSizeButtonCase> { };

TEST_P(SizeButton, FollowsTheSelection)
{
    const TSizeButtonCase& c = GetParam();
    MakeTestPhoto(A + "a.jpg", 20, 20);
    MakeTestPhoto(A + "b.jpg", 20, 20);
    WriteFile(A + "broken.jpg", "no picture");
    TFExplore explorer;
    explorer.Prepare(A);
    Ready(explorer);
    EXPECT_EQ(explorer.btnSize->text(), "Change photosize...");
    EXPECT_FALSE(explorer.btnSize->isEnabled());
    // The first click starts a new selection and each later one toggles its card. For a, b, b the
    // selection goes from a to a and b and back to a, so the button ends enabled; for a, a it ends
    // empty.
    for (int i = 0; i < c.Clicked.size(); ++i)
        Click(explorer, A + c.Clicked[i], i == 0 ? 0 : TImageCardList::ssCtrl);
    EXPECT_EQ(explorer.btnSize->isEnabled(), c.Enabled);
}

INSTANTIATE_TEST_SUITE_P(Selections, SizeButton,
    ::testing::Values(TSizeButtonCase { "OnePhoto", { "a.jpg" }, true },
        TSizeButtonCase { "TwoPhotos", { "a.jpg", "b.jpg" }, false },
        TSizeButtonCase { "BackToOnePhoto", { "a.jpg", "b.jpg", "b.jpg" }, true },
        TSizeButtonCase { "ClickedTwiceIsNoneSelected", { "a.jpg", "a.jpg" }, false },
        TSizeButtonCase { "BrokenPhoto", { "broken.jpg" }, false }),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Explore, SizeButtonRewritesThePhotoAndItsCardShowsIt)
{
    const QString photo = A + "a.jpg";
    MakeTestPhoto(photo, 80, 40);
    QStringList asked;
    QWidget* parent = nullptr;
    TFExplore explorer;
    explorer.Prepare(A);
    Ready(explorer);
    Click(explorer, photo);
    TImageCard* card = explorer.Thumbnails()->CardOf(photo);
    ASSERT_TRUE(card && card->Image());
    // The photo starts out wider than high and is later rewritten as 40 x 80. Comparing the sides
    // therefore tells the new thumbnail from the old one, whatever size the thumbnails are scaled
    // to.
    ASSERT_GT(card->Image()->Picture().width(), card->Image()->Picture().height());

    // Cancelled: nothing changes.
    AnswerFileSize(0, 0, &asked, &parent);
    explorer.btnSizeClick();
    EXPECT_EQ(asked, QStringList({ photo }));
    EXPECT_EQ(parent, &explorer);
    // The same pointer must come back: the card is kept rather than built anew, so its selection
    // survives.
    EXPECT_EQ(explorer.Thumbnails()->CardOf(photo), card);

    // Confirmed: the same card, still selected, shows the rewritten photo once it arrives.
    AnswerFileSize(40, 80, &asked);
    explorer.btnSizeClick();
    // The list was not emptied after the cancelled dialog, so two entries mean that each press
    // opened one dialog with one file.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(explorer.Thumbnails()->CardOf(photo), card);
    EXPECT_TRUE(card->Selected());
    EXPECT_TRUE(explorer.btnImport->isEnabled());
    // The new thumbnail arrives later than the click returns, and the card may have no image in
    // between, so the condition checks for one before it compares the sides.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return card->Image() && card->Image()->Picture().width() < card->Image()->Picture().height(); }));

    // Another folder: nothing is selected there.
    explorer.GoToFolder(B);
    EXPECT_FALSE(explorer.btnSize->isEnabled());
}

} // namespace
