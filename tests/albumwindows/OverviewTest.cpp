// The photo overview: loading, the strip's rules, the confirm handler, the close question,
// turning photos with the ".jpeg" rule, deleting.
#include "albums/AlbumIndex.h"
#include "albumwindows/AlbumManager.h"
#include "albums/PhotoFileOps.h"
#include "albumwindows/PhotoOverview.h"
#include "albumwindows/ThumbnailArea.h"
#include "imaging/Codecs.h"
#include "canvas/ImageCard.h"
#include "canvas/ThumbnailCard.h"
#include "widgets/MessageDialog.h"
#include "common/VimoSettings.h"
#include "dialogs/PhotoDialogs.h"
#include "document/ComicProject.h"
#include "document/PhotoObject.h"
#include "support/DialogDriver.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QCheckBox>
#include <QDir>
#include <QRadioButton>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Answers the next file size dialog: its files and parent noted, then W x H with OK (the
// proportion box off), or Cancel when W is 0.
void AnswerFileSize(int w, int h, QStringList* files = nullptr, QWidget** parent = nullptr)
{
    // Copies the two pointers, not what they point to, so the variables of the test have to live
    // until the dialog has come.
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
        // With the proportion box on, each field can change the other. On an 80 x 40 photo a width
        // of 40 would pull the height to 20, and the 80 typed next would push the width to 160.
        // The box is tested for null first, as the dialog may come without one.
        if (dialog->Fields->cbKeepScale)
            dialog->Fields->cbKeepScale->setChecked(false);
        dialog->Fields->edtPixelsW->setValue(w);
        dialog->Fields->edtPixelsH->setValue(h);
        dialog->btnOK->click();
    });
}

// Fixture for the photo overview with one album, Example in Album1. A test writes its photos
// first, sets the overview's Settings next and calls Open last, because Open reads the folder and
// waits until the thumbnails are there.
class Overview : public ::testing::Test {
protected:
    // Declared before Album, whose initial value calls Box.Path: members are built in the order of
    // their declaration.
    TSandbox Box;
    QString Album = Box.Path("Albums/Album1/");

    void SetUp() override
    {
        CreateMessageDialog();
        QDir().mkpath(Album);
        ReadAlbumIndex(); // the index with "Example" in Album1
    }
    // Drops an answer that was queued but not used, before the next test starts.
    void TearDown() override { DialogDriver::CancelPending(); }
    QString Photo(const QString& name, int w = 64, int h = 48) { return MakeTestPhoto(Album + name, w, h); }

    // Prepared on Album, every thumbnail delivered.
    void Open(TFImageOverview& overview)
    {
        overview.Prepare(Album);
        overview.show();
        // The pictures arrive in the background, so the cards are settled only when none is
        // pending. A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return overview.Thumbnails()->PicturesPending() == 0; }));
        // Runs what the last delivery may have posted, so the test starts from a quiet window.
        QCoreApplication::processEvents();
    }
    // Takes the full path and answers null when the file has no card, which tests use to show that
    // a file is not listed.
    static TImageCard* CardOf(TFImageOverview& overview, const QString& file)
    {
        return overview.Thumbnails()->CardOf(file);
    }
    static void Click(TFImageOverview& overview, const QString& file, int keys = 0)
    {
        TImageCardList& list = overview.Thumbnails()->List();
        // The list takes the modifier keys from this state and not from the keyboard. It is set
        // before the click and put back to 0 afterwards, so the next click without keys is a plain
        // one.
        list.SetShiftState(keys);
        TImageCard* card = CardOf(overview, file);
        ASSERT_NE(card, nullptr) << file.toStdString();
        card->CardClick();
        list.SetShiftState(0);
    }
    // Drops the sandbox folder from the paths, so expected lists can be written with bare file
    // names in order.
    static QStringList Names(const QStringList& files)
    {
        QStringList names;
        for (const QString& f : files)
            names << QFileInfo(f).fileName();
        return names;
    }
};

TEST_F(Overview, ListsThePhotosAndDropsTheBrokenOnes)
{
    Photo("a.jpg");
    Photo("b.bmp");
    WriteFile(Album + "broken.jpg", "no picture at all");
    WriteFile(Album + "notes.txt", "text");
    TFImageOverview overview;
    Open(overview);
    // notes.txt is not a photo by its ending, while broken.jpg has the right one and shows itself
    // as broken only when it is read. The wait covers the time until its card is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return overview.Thumbnails()->List().Count() == 2; }));
    EXPECT_NE(CardOf(overview, Album + "a.jpg"), nullptr);
    EXPECT_NE(CardOf(overview, Album + "b.bmp"), nullptr);
    EXPECT_EQ(CardOf(overview, Album + "broken.jpg"), nullptr);
}

// "Open photo..." lists the project files beside the photos, by name, each with its preview
// (read from the project itself when no thumbnail is cached, as for one handed over from
// another machine) and the badge of a photo that can be edited again; the photo tools leave it
// alone; choosing it hands it on to be opened. The other picks list photos only.
TEST_F(Overview, OpenPhotoListsTheProjectsWithTheirPreviewAndBadge)
{
    Photo("b.jpg");
    TComicState state;
    state.Photo = QImage(64, 48, QImage::Format_RGB888);
    state.Photo.fill(QColor(30, 120, 200));
    state.Objects = {NewBalloonObject(btTalk)};
    const QString project = Album + "a strip.glimproj";
    // Write answers the text of an error, so an empty string means that the project was written.
    ASSERT_EQ(ComicProject::Write(project, state), QString());
    QFile::remove(ComicProject::ThumbnailPath(project));
    // A project that cannot be read. It is missing from the list expected below, which holds just
    // the good project and the photo.
    WriteFile(Album + "c.glimproj", "not a project at all");
    {
        // The scope closes this overview before the other picks open the same album.
        TFImageOverview overview;
        overview.Settings = OpenPhotoPick();
        Open(overview);
        QStringList files;
        for (int i = 0; i < overview.Thumbnails()->List().Count(); ++i)
            files << overview.Thumbnails()->List().Card(i)->Filename();
        EXPECT_EQ(Names(files), QStringList({"a strip.glimproj", "b.jpg"}));
        TImageCard* card = CardOf(overview, project);
        ASSERT_NE(card, nullptr);
        EXPECT_FALSE(card->Broken());
        // The badge is found by its object name, since nothing else about the card is asked here.
        EXPECT_NE(card->findChild<QLabel*>("EditableBadge"), nullptr);
        Click(overview, project);
        EXPECT_TRUE(overview.btnOK->isEnabled());
        EXPECT_FALSE(overview.btnRotate->isEnabled());
        EXPECT_FALSE(overview.btnSize->isEnabled());
        overview.btnOK->click();
        EXPECT_EQ(overview.result(), QDialog::Accepted);
        EXPECT_EQ(overview.SelectedFiles(), QStringList({project}));
    }
    // The same album and files as above, so the missing project can only come from the pick.
    for (const TPhotoPick& pick : {InsertPhotosPick(), StripPick("Slideshow")}) {
        TFImageOverview overview;
        overview.Settings = pick;
        Open(overview);
        EXPECT_EQ(CardOf(overview, project), nullptr);
        EXPECT_NE(CardOf(overview, Album + "b.jpg"), nullptr);
    }
}

TEST_F(Overview, CaptionAndLabelNameTheAlbum)
{
    TFImageOverview overview;
    overview.Settings.Caption = "Open photo";
    Open(overview);
    // The title joins the caption from Settings with the album's name from the index, not with its
    // folder Album1.
    EXPECT_EQ(overview.windowTitle(), "Open photo - Selected album: Example");
    EXPECT_EQ(overview.AlbumName(), "Example");
}

struct TStripCase {
    const char* Name;
    bool Strip;
    std::vector<std::pair<const char*, int>> Clicks; // file, keys
    // The strip may hold one file several times and keeps the order of the clicks; SelectedAfter
    // lists the thumbnails still selected, which can be fewer.
    QStringList StripAfter;
    QStringList SelectedAfter;
};

class StripRules : public Overview, public ::testing::WithParamInterface<TStripCase> { };

TEST_P(StripRules, ClicksFillTheStrip)
{
    const TStripCase& c = GetParam();
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
        Photo(name);
    TFImageOverview overview;
    overview.Settings.Strip = c.Strip;
    Open(overview);
    for (const auto& [file, keys] : c.Clicks)
        Click(overview, Album + file, keys);
    EXPECT_EQ(Names(overview.StripFiles()), c.StripAfter);
    EXPECT_EQ(Names(overview.SelectedFiles()), c.SelectedAfter);
    // Any click counts as a change and no click as none, also with the strip hidden.
    EXPECT_EQ(overview.StripChanged(), !c.Clicks.empty());
}

// The strip only gains from clicks, while the selection follows the usual rules. In the first case
// the Ctrl click deselects a.jpg but adds it again, so the strip holds it twice with nothing
// selected. With the strip hidden a second click adds nothing. Plain clicks on c, a, b leave only
// b selected, and Shift from a to c brings b along.
INSTANTIATE_TEST_SUITE_P(Clicks, StripRules,
    ::testing::Values(TStripCase { "ShownStripTakesAPhotoClickedTwiceTwice", true,
                          { { "a.jpg", 0 }, { "a.jpg", TImageCardList::ssCtrl } }, { "a.jpg", "a.jpg" }, {} },
        TStripCase {
            "HiddenStripTakesAPhotoOnce", false, { { "a.jpg", 0 }, { "a.jpg", 0 } }, { "a.jpg" }, { "a.jpg" } },
        TStripCase { "StripKeepsClickOrder", true, { { "c.jpg", 0 }, { "a.jpg", 0 }, { "b.jpg", 0 } },
            { "c.jpg", "a.jpg", "b.jpg" }, { "b.jpg" } },
        TStripCase { "ShiftRunAddsEveryPhotoOfTheRun", true, { { "a.jpg", 0 }, { "c.jpg", TImageCardList::ssShift } },
            { "a.jpg", "b.jpg", "c.jpg" }, { "a.jpg", "b.jpg", "c.jpg" } },
        TStripCase { "NoClickNoChange", true, {}, {}, {} }),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Overview, BackAndForwardFollowTheSelectedEntry)
{
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
        Photo(name);
    TFImageOverview overview;
    Open(overview);
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
        Click(overview, Album + name);
    // Clicks on thumbnails fill the strip but choose no entry in it, so there is nothing to move
    // yet; Deselect All needs only a strip that is not empty.
    EXPECT_FALSE(overview.btnBack->isEnabled());
    EXPECT_FALSE(overview.btnForward->isEnabled());
    EXPECT_TRUE(overview.btnDeselectAll->isEnabled());

    overview.ClickStripEntry(2); // the last entry
    EXPECT_FALSE(overview.btnForward->isEnabled());
    EXPECT_TRUE(overview.btnBack->isEnabled());
    // The chosen entry moves and stays chosen. From a, b, c with c at index 2, the first step
    // gives a, c, b with index 1 and the second c, a, b with index 0. Forward then brings c back
    // to index 1, which is the entry clicked at the end.
    overview.btnBackClick();
    EXPECT_EQ(Names(overview.StripFiles()), QStringList({ "a.jpg", "c.jpg", "b.jpg" }));
    overview.btnBackClick();
    EXPECT_EQ(Names(overview.StripFiles()), QStringList({ "c.jpg", "a.jpg", "b.jpg" }));
    EXPECT_EQ(overview.StripSelected(), 0);
    EXPECT_FALSE(overview.btnBack->isEnabled()); // the first entry
    EXPECT_TRUE(overview.btnForward->isEnabled());
    overview.btnForwardClick();
    EXPECT_EQ(Names(overview.StripFiles()), QStringList({ "a.jpg", "c.jpg", "b.jpg" }));

    overview.ClickStripEntry(1); // clicking the selected entry again clears the choice
    EXPECT_EQ(overview.StripSelected(), -1);
    EXPECT_FALSE(overview.btnDeselect->isEnabled());
}

TEST_F(Overview, DeselectRemovesTheEntryAndDeselectsItsThumbnail)
{
    for (const char* name : { "a.jpg", "b.jpg" })
        Photo(name);
    TFImageOverview overview;
    Open(overview);
    Click(overview, Album + "a.jpg");
    Click(overview, Album + "b.jpg", TImageCardList::ssCtrl);
    ASSERT_EQ(Names(overview.SelectedFiles()), QStringList({ "a.jpg", "b.jpg" }));
    // Entry 0 is a.jpg, as it was clicked first. Removing it must take it from the strip and clear
    // its thumbnail, while b.jpg stays in both.
    overview.ClickStripEntry(0);
    overview.btnDeselectClick();
    EXPECT_EQ(Names(overview.StripFiles()), QStringList({ "b.jpg" }));
    EXPECT_EQ(Names(overview.SelectedFiles()), QStringList({ "b.jpg" }));
    overview.btnDeselectAllClick();
    EXPECT_TRUE(overview.StripFiles().isEmpty());
    EXPECT_TRUE(overview.SelectedFiles().isEmpty());
    EXPECT_FALSE(overview.btnDeselectAll->isEnabled());
}

TEST_F(Overview, ManyEntriesShowTheLastOnesAndScroll)
{
    Photo("a.jpg");
    TFImageOverview overview;
    overview.resize(600, 500);
    Open(overview);
    // Each click on the same photo adds another entry, so one file is enough to fill the strip
    // beyond the width of the window.
    for (int i = 0; i < 12; ++i)
        Click(overview, Album + "a.jpg");
    ASSERT_EQ(overview.StripFiles().size(), 12);
    EXPECT_GT(overview.StripFirstShown(), 0);
    EXPECT_TRUE(overview.btnScrollLeft->isEnabled());
    // The strip has scrolled to its end, so the newest entry is in view and the first is not.
    // isVisibleTo asks about the entry within the overview, whatever the state of the window on
    // the screen.
    EXPECT_TRUE(overview.StripCards().last()->isVisibleTo(&overview));
    EXPECT_FALSE(overview.StripCards().first()->isVisibleTo(&overview));
    const int first = overview.StripFirstShown();
    // One step to the left uncovers an earlier entry and pushes the last one out on the right, so
    // the right button has to be enabled now.
    overview.ScrollStrip(-1);
    EXPECT_EQ(overview.StripFirstShown(), first - 1);
    EXPECT_TRUE(overview.btnScrollRight->isEnabled());
}

// With the strip hidden it only remembers clicks; the handler gets what is selected.
TEST_F(Overview, HiddenStripConfirmGetsTheSelectedPhotosOnly)
{
    for (const char* name : { "a.jpg", "b.jpg" })
        Photo(name);
    TFImageOverview overview;
    overview.Settings = OpenPhotoPick();
    QString handed;
    overview.Settings.OnConfirm = [&](const QString& selection, QString&) {
        handed = selection;
        // True means that the handler took the photos, and the dialog is then accepted.
        return true;
    };
    Open(overview);
    // Both clicks are remembered, but the second plain click moves the selection to b.jpg, so only
    // this photo may reach the handler.
    Click(overview, Album + "a.jpg");
    Click(overview, Album + "b.jpg");
    ASSERT_TRUE(overview.btnOK->isEnabled());
    overview.btnOKClick();
    EXPECT_EQ(handed, JoinSelectionText({ Album + "b.jpg" }));
    EXPECT_EQ(overview.result(), QDialog::Accepted);
}

TEST_F(Overview, ShownStripConfirmGetsTheStripAndRemembersTheName)
{
    for (const char* name : { "a.jpg", "b.jpg" })
        Photo(name);
    TFImageOverview overview;
    overview.Settings = StripPick("New Slideshow");
    overview.Settings.CloseOnOK = false;
    overview.Settings.OnConfirm = [&](const QString& selection, QString& name) {
        // With the strip shown the handler gets every entry in click order, doubles included,
        // although only the last b.jpg is still selected.
        EXPECT_EQ(selection, JoinSelectionText({ Album + "b.jpg", Album + "a.jpg", Album + "b.jpg" }));
        // The name is passed by reference, so the handler can hand one back. The overview keeps it
        // without folder and ending: "/somewhere/Holiday.SHW" becomes "Holiday".
        name = "/somewhere/Holiday.SHW";
        return true;
    };
    Open(overview);
    Click(overview, Album + "b.jpg");
    Click(overview, Album + "a.jpg");
    Click(overview, Album + "b.jpg");
    overview.btnOKClick();
    EXPECT_EQ(overview.Settings.RememberedName, "Holiday");
    // A successful confirm counts as saving, so closing afterwards finds no change to ask about.
    EXPECT_FALSE(overview.StripChanged());
    EXPECT_TRUE(overview.isVisible()); // close on OK is off
}

TEST_F(Overview, CloseQuestionYesHandsTheStripNoJustCloses)
{
    Photo("a.jpg");
    for (const char* answer : { "Yes", "No", "Cancel" }) {
        TFImageOverview overview;
        overview.Settings = StripPick("New Slideshow");
        overview.Settings.CloseQuestion = "Slideshow has been changed. Save changes?";
        int calls = 0;
        overview.Settings.OnConfirm = [&](const QString&, QString&) {
            ++calls;
            return true;
        };
        Open(overview);
        // Without this click the strip would be unchanged, and the question is about changes.
        Click(overview, Album + "a.jpg");
        DialogDriver::AnswerNext(answer);
        overview.reject();
        const bool cancelled = QString(answer) == "Cancel";
        // Yes hands the strip to the handler once and closes, No closes without calling it, and
        // Cancel does neither, so the window stays open.
        EXPECT_EQ(calls, QString(answer) == "Yes" ? 1 : 0) << answer;
        EXPECT_EQ(overview.isVisible(), cancelled) << answer;
    }
}

TEST_F(Overview, DoubleClickOpensAtOnceWithTheStripHidden)
{
    Photo("a.jpg");
    TFImageOverview overview;
    overview.Settings = OpenPhotoPick();
    Open(overview);
    // A real double click begins with a single one, which selects the photo. The signal sent next
    // stands for the second half.
    Click(overview, Album + "a.jpg");
    emit CardOf(overview, Album + "a.jpg")->OnDblClick();
    EXPECT_EQ(overview.result(), QDialog::Accepted);
    EXPECT_FALSE(overview.isVisible());
}

TEST_F(Overview, SelectionEnablesTheToolsByCount)
{
    for (const char* name : { "a.jpg", "b.jpg" })
        Photo(name);
    TFImageOverview overview;
    overview.Settings = OpenPhotoPick();
    Open(overview);
    EXPECT_FALSE(overview.btnOK->isEnabled());
    EXPECT_FALSE(overview.btnDelete->isEnabled());
    Click(overview, Album + "a.jpg");
    EXPECT_TRUE(overview.btnOK->isEnabled());
    EXPECT_TRUE(overview.btnRotate->isEnabled());
    EXPECT_TRUE(overview.btnSize->isEnabled());
    Click(overview, Album + "b.jpg", TImageCardList::ssCtrl);
    EXPECT_FALSE(overview.btnSize->isEnabled()); // only for one photo
    EXPECT_TRUE(overview.btnDelete->isEnabled());
}

// The rotate and size dialogs are the overview's own: nothing has to be set up for its tools.
TEST_F(Overview, ToolsNeedNothingSetUp)
{
    Photo("a.jpg");
    TFImageOverview overview;
    overview.Settings = OpenPhotoPick();
    Open(overview);
    Click(overview, Album + "a.jpg");
    EXPECT_TRUE(overview.btnOK->isEnabled());
    EXPECT_TRUE(overview.btnRotate->isEnabled());
    EXPECT_TRUE(overview.btnSize->isEnabled());
}

TEST_F(Overview, RotatingKeepsTheJpegFileAndTurnsTheJpg)
{
    const QString beach = Photo("beach.jpeg", 60, 40);
    const QString sea = Photo("sea.jpg", 60, 40);
    // Kept to prove that the .jpeg file is not touched at all; comparing its size alone would miss
    // a file written again.
    const QByteArray beachBefore = ReadFile(beach);
    TFImageOverview overview;
    overview.Settings = OpenPhotoPick();
    Open(overview);
    Click(overview, beach);
    Click(overview, sea, TImageCardList::ssCtrl);
    // "Rotate degree" at 90, in the overview's own dialog.
    QWidget* asker = nullptr;
    // btnRotateClick waits for its dialog, so the choices are queued before it is called.
    DialogDriver::InspectNext([&](QWidget* w) {
        auto* dialog = qobject_cast<TRotateDialog*>(w);
        ASSERT_NE(dialog, nullptr) << "another dialog came: " << qPrintable(w->metaObject()->className());
        asker = dialog->parentWidget();
        dialog->rbRotate->click();
        dialog->rb90->click();
        dialog->btnOK->click();
    });
    overview.btnRotateClick();
    EXPECT_EQ(asker, &overview);
    EXPECT_EQ(ReadFile(beach), beachBefore);
    QSize size;
    // A quarter turn swaps the sides, 60 x 40 to 40 x 60. The turned beach.jpeg goes into a new
    // beach.jpg beside it, while sea.jpg is replaced in place, which makes three files out of two.
    ASSERT_TRUE(ReadImageSize(Album + "beach.jpg", size));
    EXPECT_EQ(size, QSize(40, 60));
    ASSERT_TRUE(ReadImageSize(sea, size));
    EXPECT_EQ(size, QSize(40, 60));
    EXPECT_EQ(QDir(Album).entryList(QDir::Files, QDir::Name), QStringList({ "beach.jpeg", "beach.jpg", "sea.jpg" }));
    // The thumbnails were read again: three photos now, nothing selected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return overview.Thumbnails()->List().Count() == 3; }));
    EXPECT_FALSE(overview.btnOK->isEnabled());
}

struct TTurnCase {
    const char* Name;
    const char* File;
    TTurn Turn;
    // The file that receives the turned picture: the same one, except that a .jpeg gets a .jpg of
    // the same name.
    const char* Written;
    QSize Size;
    // The whole content of the album afterwards, sorted by name, so a stray file left by the turn
    // fails the test too.
    QStringList Files;
};

class Turns : public Overview, public ::testing::WithParamInterface<TTurnCase> { };

TEST_P(Turns, EachTurnWritesItsFile)
{
    const TTurnCase& c = GetParam();
    Photo(c.File, 30, 20);
    QString error;
    // Answers the path of the file written, or an empty string when the turn failed.
    EXPECT_EQ(TurnPhotoFile(Album + c.File, c.Turn, &error), Album + c.Written) << error.toStdString();
    QSize size;
    ASSERT_TRUE(ReadImageSize(Album + c.Written, size));
    EXPECT_EQ(size, c.Size);
    EXPECT_EQ(QDir(Album).entryList(QDir::Files, QDir::Name), c.Files);
}

// All photos start at 30 x 20. The turn by 270 degrees swaps the sides to 20 x 30; the mirror, the
// upside-down and the 180 degree cases keep them.
INSTANTIATE_TEST_SUITE_P(Files, Turns,
    ::testing::Values(
        TTurnCase { "UpperCaseJpgIsReplaced", "sun.JPG", tnTurn270, "sun.JPG", { 20, 30 }, { "sun.JPG" } },
        TTurnCase { "BitmapStaysABitmap", "map.bmp", tnMirror, "map.bmp", { 30, 20 }, { "map.bmp" } },
        TTurnCase { "UpsideDownKeepsTheSize", "x.jpg", tnUpsideDown, "x.jpg", { 30, 20 }, { "x.jpg" } },
        TTurnCase { "JpegGainsAJpg", "y.jpeg", tnTurn180, "y.jpg", { 30, 20 }, { "y.jpeg", "y.jpg" } }),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Overview, TurningAFileThatIsNoPictureFailsAndWritesNothing)
{
    WriteFile(Album + "bad.jpg", "not a picture");
    QString error;
    EXPECT_TRUE(TurnPhotoFile(Album + "bad.jpg", tnTurn90, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // The source is compared as bytes because a turn replaces the file in place: a failure must
    // come before anything is written.
    EXPECT_EQ(ReadFile(Album + "bad.jpg"), QByteArray("not a picture"));
}

TEST_F(Overview, DeleteAsksAndRemovesTheSelectedPhotos)
{
    for (const char* name : { "a.jpg", "b.jpg" })
        Photo(name);
    TFImageOverview overview;
    overview.Settings = OpenPhotoPick();
    Open(overview);
    Click(overview, Album + "a.jpg");
    DialogDriver::AnswerNext("No");
    overview.btnDeleteClick();
    EXPECT_TRUE(QFileInfo::exists(Album + "a.jpg"));
    // A plain click on a photo that is already selected leaves it selected here, so the second
    // attempt works whether or not the No kept the selection.
    Click(overview, Album + "a.jpg");
    DialogDriver::AnswerNext("Yes");
    overview.btnDeleteClick();
    EXPECT_FALSE(QFileInfo::exists(Album + "a.jpg"));
    EXPECT_TRUE(QFileInfo::exists(Album + "b.jpg"));
    // Checked without waiting: the card has to be gone when the command returns, and the buttons
    // with it, as nothing is selected any more.
    EXPECT_EQ(overview.Thumbnails()->List().Count(), 1);
    EXPECT_FALSE(overview.btnOK->isEnabled());
    EXPECT_FALSE(overview.btnDelete->isEnabled());
}

TEST_F(Overview, CtrlASelectsEveryPhotoInOrder)
{
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
        Photo(name);
    TFImageOverview overview;
    Open(overview);
    // The key goes to the thumbnail area itself, so no photo has to be clicked first.
    QTest::keyClick(overview.Thumbnails(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Names(overview.SelectedFiles()), QStringList({ "a.jpg", "b.jpg", "c.jpg" }));
    // The photos enter the strip as if clicked one by one, in the order in which they are shown.
    EXPECT_EQ(Names(overview.StripFiles()), QStringList({ "a.jpg", "b.jpg", "c.jpg" }));
}

TEST_F(Overview, F5ReadsTheFolderAgain)
{
    Photo("a.jpg");
    TFImageOverview overview;
    Open(overview);
    // Written after the folder was read, so the overview does not have a card for it until F5.
    Photo("b.jpg");
    QTest::keyClick(overview.Thumbnails(), Qt::Key_F5);
    // Only the cards are counted, so there is no need to wait for the new photo's picture.
    EXPECT_EQ(overview.Thumbnails()->List().Count(), 2);
}

// Camera photos of 12 megapixels are above the image card's own thumbnail limit; the album
// windows decode them reduced in the background, so they are shown, not dropped.
TEST_F(Overview, CameraPhotoAboveTheCardLimitIsShown)
{
    // 4000 x 3000 makes exactly 12 million pixels.
    QImage camera(4000, 3000, QImage::Format_RGB888);
    camera.fill(QColor(200, 120, 40));
    ASSERT_TRUE(EncodeJpegFile(camera, Album + "camera.jpg", 75));
    TFImageOverview overview;
    Open(overview);
    // Asserted, since the next line takes card 0.
    ASSERT_EQ(overview.Thumbnails()->List().Count(), 1);
    EXPECT_FALSE(overview.Thumbnails()->List().Card(0)->Broken());
}

TEST_F(Overview, ChosenAlbumBecomesTheFolderAndTheCurrentAlbum)
{
    CreateAlbum("Holiday"); // Album2
    MakeTestPhoto(Box.Path("Albums/Album2/x.jpg"), 20, 20);
    Photo("a.jpg");
    TFImageOverview overview;
    overview.Settings.Caption = "Photos";
    Open(overview);
    DialogDriver::InspectNext([](QWidget* w) {
        auto* dialog = qobject_cast<TFMapOverview*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Select photo album");
        // The chooser opens with the overview's present album selected, so the change to Album2 is
        // a real one.
        EXPECT_EQ(dialog->SelectedFolder(), "Album1");
        dialog->SelectCard(dialog->CardOfFolder("Album2"));
        dialog->btnOpen->click();
    });
    overview.btnAlbumClick();
    EXPECT_EQ(overview.CurrentFolder(), Box.Path("Albums/Album2/"));
    // The choice goes into the settings as well, so it is the current album beyond this window.
    EXPECT_EQ(VimoSettings::Album(), Box.Path("Albums/Album2/"));
    EXPECT_EQ(overview.windowTitle(), "Photos - Selected album: Holiday");
    ASSERT_TRUE(QTest::qWaitFor([&] { return overview.Thumbnails()->PicturesPending() == 0; }));
    EXPECT_NE(CardOf(overview, Box.Path("Albums/Album2/x.jpg")), nullptr);
    // a.jpg of the former album must be gone: the new folder replaces the cards and does not add
    // to them.
    EXPECT_EQ(overview.Thumbnails()->List().Count(), 1);
}

TEST_F(Overview, ResizingOnePhotoShowsItsNewPicture)
{
    // Wide on purpose, and resized to 40 x 80 below. The thumbnail may be reduced to any size, so
    // the test compares only its width with its height, and these change places.
    const QString photo = Photo("a.jpg", 80, 40);
    TFImageOverview overview;
    overview.Settings = OpenPhotoPick();
    Open(overview);
    Click(overview, photo);
    TImageCard* card = CardOf(overview, photo);
    ASSERT_TRUE(overview.btnSize->isEnabled());
    QStringList files;
    // Queued before the button is pressed. The list collects which files the dialog was given, and
    // that must be just the selected photo.
    AnswerFileSize(40, 80, &files);
    overview.btnSizeClick();
    EXPECT_EQ(files, QStringList { photo });
    // The same card (still selected) shows the upright picture once it arrives.
    EXPECT_EQ(CardOf(overview, photo), card);
    EXPECT_TRUE(card->Selected());
    // The new picture is read in the background and the old one can still be there for a while, so
    // the test waits for the change of shape. Image is checked first, as it may be null.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return card->Image() && card->Image()->Picture().width() < card->Image()->Picture().height(); }));
}

} // namespace
