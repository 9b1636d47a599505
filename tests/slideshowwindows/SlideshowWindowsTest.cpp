// The editor's slideshow windows driven as a user would: the name question, saving with its
// progress (cancel and failures keep the old slideshow), the slideshow list (view, mail,
// delete), and the photo screensaver's settings files byte for byte.
#include "albums/AlbumIndex.h"
#include "albumwindows/PhotoOverview.h"
#include "albumwindows/ThumbnailArea.h"
#include "canvas/ImageCard.h"
#include "widgets/MessageDialog.h"
#include "widgets/ProgressDialog.h"
#include "common/ResourceText.h"
#include "common/IniFile.h"
#include "platform/Registry.h"
#include "platform/SystemLocations.h"
#include "slideshow/Handshake.h"
#include "slideshow/PictureList.h"
#include "slideshowwindows/SelectFileDialog.h"
#include "slideshowwindows/SlideshowCommands.h"
#include "slideshowwindows/SlideshowFiles.h"
#include "slideshowwindows/SlideshowNameDialog.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

int GGeneration = 0; // answers left over from an earlier test give up

// Runs Fn with the next modal window of class T once it is shown (and only with such a
// window: a progress window or another dialog in between is left alone).
template <class T> void WhenShown(std::function<void(T*)> fn, int attemptsLeft = 2000, int generation = GGeneration)
{
    QTimer::singleShot(5, [fn, attemptsLeft, generation] {
        if (generation != GGeneration)
            return;
        T* w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible()) {
            if (attemptsLeft > 0)
                WhenShown<T>(fn, attemptsLeft - 1, generation);
            return;
        }
        fn(w);
    });
}

QStringList GMessages; // the texts of the messages answered, in order

// Answers the next suite message with the button captioned Button.
void AnswerMessage(const QString& button)
{
    WhenShown<TMessageDialog>([button](TMessageDialog* m) {
        QStringList texts;
        for (QLabel* l : m->findChildren<QLabel*>())
            if (!l->text().isEmpty() && l->isVisible())
                texts << l->text();
        GMessages << texts.join('\n');
        for (TDlgButton* b : m->Buttons())
            if (b->isVisible() && b->text().remove('&') == button) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no button " << button.toStdString() << " in " << texts.join('|').toStdString();
        m->reject();
    });
}

// Types Text into the next name dialog and presses OK; Then runs afterwards with the dialog
// (still open when it refused the name). Answers that the name dialog's messages need are
// queued from Before, right before OK is pressed.
void AnswerName(
    const QString& text, std::function<void()> before = {}, std::function<void(TSlideshowNameDialog*)> then = {})
{
    WhenShown<TSlideshowNameDialog>([=](TSlideshowNameDialog* d) {
        d->edtName->setText(text);
        if (before)
            before();
        d->btnOK->click();
        if (then)
            then(d);
    });
}

QByteArray Pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) & 0xFF);
    return bytes;
}

class SlideshowWindowsTest : public ::testing::Test {
protected:
    TSandbox Box;
    QString Folder = Box.Path("SlideShow");
    QWidget Parent;

    void SetUp() override
    {
        QDir().mkpath(Folder);
        GMessages.clear();
    }
    void TearDown() override { ++GGeneration; }
    QString Photo(const QString& name, int size, int seed = 1)
    {
        return WriteFile(Box.Path("Albums/album1/" + name), Pattern(size, seed));
    }
    QStringList FolderEntries() const
    {
        return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // The container as the one-pass writer makes it for Photos.
    QByteArray Expected(const QStringList& photos)
    {
        const QString path = Box.Path("expected.SHW");
        QFile::remove(path);
        QList<TSlideSource> sources;
        for (const QString& p : photos)
            sources.append({ p, {} });
        EXPECT_TRUE(CreateSlideshow(path, sources));
        return ReadFile(path);
    }
};

// ---- The name question ----

TEST_F(SlideshowWindowsTest, TheNameBecomesAFileInTheSlideshowFolder)
{
    struct TCase {
        QString Typed;
        QString File;
    } cases[] = {
        { "Summer", "Summer.SHW" },
        { "  Summer  ", "Summer.SHW" },
        { "holiday.jpg", "holiday.SHW" },
        { "a.b.c", "a.b.SHW" },
        { "it's \"ours\", $HOME", "it's \"ours\", $HOME.SHW" },
    };
    for (const TCase& c : cases) {
        TSlideshowNameDialog dialog(&Parent);
        dialog.SetFolder(Folder);
        dialog.SetExtension(".SHW");
        dialog.SetPrompt("prompt");
        AnswerName(c.Typed);
        ASSERT_TRUE(dialog.Execute()) << c.Typed.toStdString();
        EXPECT_EQ(dialog.Name(), Folder + "/" + c.File);
        EXPECT_EQ(dialog.lbPrompt->text(), "prompt");
    }
}

TEST_F(SlideshowWindowsTest, OnlySpacesKeepOKDisabled)
{
    TSlideshowNameDialog dialog(&Parent);
    WhenShown<TSlideshowNameDialog>([](TSlideshowNameDialog* d) {
        d->edtName->setText("   ");
        EXPECT_FALSE(d->btnOK->isEnabled());
        d->edtName->setText(" x ");
        EXPECT_TRUE(d->btnOK->isEnabled());
        d->btnCancel->click();
    });
    EXPECT_FALSE(dialog.Execute());
}

// Names that are no plain file name in the slideshow folder are refused with their message,
// and the dialog stays open with the typed text.
TEST_F(SlideshowWindowsTest, NamesThatAreNotFileNamesAreRefused)
{
    const QString photo = Photo("a.jpg", 900);
    struct TCase {
        QString Typed;
        QString Message;
    } cases[] = {
        { "/tmp/elsewhere", "You can only enter a filename. The location of saved files can not be altered." },
        { "sub/name", "You can only enter a filename. The location of saved files can not be altered." },
        { "back\\slash", "back\\slash can not be processed." },
        { QString("tab\there"), QString("tab\there can not be processed.") },
        { QString(300, 'n'), QString(300, 'n') + " can not be processed." },
    };
    for (const TCase& c : cases) {
        GMessages.clear();
        QString stayed;
        AnswerName(
            c.Typed, [] { AnswerMessage("OK"); },
            [&](TSlideshowNameDialog* d) {
                stayed = d->isVisible() ? d->edtName->text() : QString();
                d->btnCancel->click();
            });
        QString last;
        EXPECT_FALSE(Slideshows::SaveSlideshow(&Parent, { photo }, last)) << c.Typed.toStdString();
        EXPECT_EQ(stayed, c.Typed);
        EXPECT_EQ(GMessages, QStringList { c.Message });
        EXPECT_EQ(FolderEntries(), QStringList()) << c.Typed.toStdString();
    }
}

TEST_F(SlideshowWindowsTest, AMissingSlideshowFolderCannotBeSavedInto)
{
    QDir(Folder).removeRecursively();
    const QString photo = Photo("a.jpg", 900);
    QString last;
    AnswerName(
        "Summer", [] { AnswerMessage("OK"); }, [](TSlideshowNameDialog* d) { d->btnCancel->click(); });
    EXPECT_FALSE(Slideshows::SaveSlideshow(&Parent, { photo }, last));
    EXPECT_EQ(GMessages, QStringList { "Summer can not be processed." });
    EXPECT_FALSE(QFileInfo::exists(Folder));
}

TEST_F(SlideshowWindowsTest, AnotherExistingSlideshowIsReplacedOnlyOnYes)
{
    const QString photo = Photo("a.jpg", 900);
    WriteFile(Folder + "/Winter.SHW", "old");
    const QByteArray oldBytes = ReadFile(Folder + "/Winter.SHW");
    // No: the dialog stays open and nothing is written.
    QString last;
    bool stayed = false;
    AnswerName(
        "winter", [] { AnswerMessage("No"); },
        [&](TSlideshowNameDialog* d) {
            stayed = d->isVisible();
            d->btnCancel->click();
        });
    EXPECT_FALSE(Slideshows::SaveSlideshow(&Parent, { photo }, last));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(GMessages, QStringList { "Photo winter.SHW already exists. Overwrite?" });
    EXPECT_EQ(ReadFile(Folder + "/Winter.SHW"), oldBytes);

    // Yes: the slideshow of that name (whatever its letter case) is replaced, no second file.
    GMessages.clear();
    AnswerName("winter", [] {
        AnswerMessage("Yes");
        AnswerMessage("OK");
    });
    EXPECT_TRUE(Slideshows::SaveSlideshow(&Parent, { photo }, last));
    EXPECT_EQ(
        GMessages, (QStringList { "Photo winter.SHW already exists. Overwrite?", "Slideshow saved as Winter.SHW" }));
    EXPECT_EQ(FolderEntries(), QStringList { "Winter.SHW" });
    EXPECT_EQ(ReadFile(Folder + "/Winter.SHW"), Expected({ photo }));
    EXPECT_EQ(last, "winter");
}

// ---- Saving ----

TEST_F(SlideshowWindowsTest, SavedTwiceUnderTheSameNameWithoutAQuestion)
{
    const QString a = Photo("a.jpg", 1234, 1);
    const QString b = Photo("b.bmp", 5000, 2);
    QString last;
    AnswerName("Summer", [] { AnswerMessage("OK"); });
    // The same photo clicked three times is shown three times.
    ASSERT_TRUE(Slideshows::SaveSlideshow(&Parent, { a, b, a, a }, last));
    EXPECT_EQ(GMessages, QStringList { "Slideshow saved as Summer.SHW" });
    EXPECT_EQ(last, "Summer");
    EXPECT_EQ(ReadFile(Folder + "/Summer.SHW"), Expected({ a, b, a, a }));
    TPictureList reader(Folder + "/Summer.SHW");
    EXPECT_EQ(reader.CountPictures(), 4);

    // The second save proposes the name; accepting it replaces the first completely.
    GMessages.clear();
    QString proposed;
    WhenShown<TSlideshowNameDialog>([&](TSlideshowNameDialog* d) {
        proposed = d->edtName->text();
        AnswerMessage("OK");
        d->btnOK->click();
    });
    ASSERT_TRUE(Slideshows::SaveSlideshowSelection(&Parent, JoinSelectionText({ b }), last));
    EXPECT_EQ(proposed, "Summer");
    EXPECT_EQ(GMessages, QStringList { "Slideshow saved as Summer.SHW" });
    EXPECT_EQ(ReadFile(Folder + "/Summer.SHW"), Expected({ b }));
    EXPECT_EQ(FolderEntries(), QStringList { "Summer.SHW" });
}

TEST_F(SlideshowWindowsTest, CancelledNameWritesNothing)
{
    const QString a = Photo("a.jpg", 1234);
    QString last = "before";
    WhenShown<TSlideshowNameDialog>([](TSlideshowNameDialog* d) { d->btnCancel->click(); });
    EXPECT_FALSE(Slideshows::SaveSlideshow(&Parent, { a }, last));
    EXPECT_EQ(last, "before");
    EXPECT_EQ(FolderEntries(), QStringList());
}

TEST_F(SlideshowWindowsTest, NoPhotoNoSlideshow)
{
    QString last;
    AnswerMessage("OK");
    EXPECT_FALSE(Slideshows::SaveSlideshow(&Parent, {}, last));
    EXPECT_EQ(GMessages, QStringList { "Please select 1 photo or more" });
    EXPECT_EQ(FolderEntries(), QStringList());
}

// Cancel in the progress window, a photo that cannot be read, and a full disk in the middle:
// the old slideshow of the name stays byte for byte, no part of the new one is left, and the
// save does not count as done.
TEST_F(SlideshowWindowsTest, AnUnfinishedSaveKeepsTheOldSlideshow)
{
    const QString a = Photo("a.jpg", 300 * 1000, 1);
    const QString b = Photo("b.jpg", 300 * 1000, 2);
    enum TStop { Cancel, Unreadable, FullDisk };
    for (TStop stop : { Cancel, Unreadable, FullDisk }) {
        for (bool withOld : { false, true }) {
            SCOPED_TRACE(testing::Message() << "stop " << stop << " old " << withOld);
            QFile::remove(Folder + "/Show.SHW");
            QByteArray old;
            if (withOld) {
                ASSERT_TRUE(CreateSlideshow(Folder + "/Show.SHW", { { a, {} } }));
                old = ReadFile(Folder + "/Show.SHW");
            }
            GMessages.clear();
            QStringList photos { a, b };
            if (stop == Unreadable)
                photos.append(Box.Path("Albums/album1/gone.jpg"));
            QTimer canceller; // presses Cancel as soon as the progress window is up
            std::optional<TFileSizeLimit> full;
            QString last;
            AnswerName("Show", [&] {
                if (withOld)
                    AnswerMessage("Yes");
                if (stop == Cancel) {
                    QObject::connect(&canceller, &QTimer::timeout, [&canceller] {
                        for (QWidget* w : QApplication::topLevelWidgets())
                            if (auto* p = qobject_cast<TProgressDialog*>(w); p && p->isVisible()) {
                                p->findChild<QPushButton*>("btnCancel")->click();
                                canceller.stop();
                            }
                    });
                    canceller.start(0);
                } else {
                    AnswerMessage("OK");
                }
                if (stop == FullDisk)
                    full.emplace(500 * 1000); // room for the directory and the first photo
            });
            EXPECT_FALSE(Slideshows::SaveSlideshow(&Parent, photos, last));
            full.reset();
            EXPECT_EQ(ReadFile(Folder + "/Show.SHW"), old);
            EXPECT_EQ(FolderEntries(), withOld ? QStringList { "Show.SHW" } : QStringList());
            const QStringList asked
                = withOld ? QStringList { "Photo Show.SHW already exists. Overwrite?" } : QStringList();
            if (stop == Cancel) {
                EXPECT_EQ(GMessages, asked);
            } else {
                ASSERT_EQ(GMessages.size(), asked.size() + 1);
                EXPECT_FALSE(GMessages.last().startsWith("Slideshow saved")) << GMessages.last().toStdString();
            }
            EXPECT_EQ(last, "Show");
        }
    }
}

// ---- From the photo overview ----

// The overview on the album with every thumbnail delivered.
void Open(TFImageOverview& overview, const QString& album)
{
    overview.Prepare(album);
    overview.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return overview.Thumbnails()->PicturesPending() == 0; }));
    QCoreApplication::processEvents();
}

void Click(TFImageOverview& overview, const QString& file)
{
    TImageCard* card = overview.Thumbnails()->CardOf(file);
    ASSERT_NE(card, nullptr) << file.toStdString();
    card->CardClick();
}

TEST_F(SlideshowWindowsTest, NewSlideshowSavesTheStripAndAsksOnlyAboutUnsavedChanges)
{
    const QString album = Box.Path("Albums/album1/");
    const QString a = MakeTestPhoto(album + "a.jpg", 64, 48);
    const QString b = MakeTestPhoto(album + "b.jpg", 48, 64);
    {
        TFImageOverview overview(&Parent);
        overview.Settings = Slideshows::NewSlideshowPick(&Parent);
        Open(overview, album);
        EXPECT_EQ(overview.btnOK->text(), "Save Slideshow");
        // One photo clicked three times is shown three times.
        for (int i = 0; i < 3; ++i)
            Click(overview, a);
        AnswerName("Summer", [] { AnswerMessage("OK"); });
        overview.btnOKClick();
        EXPECT_TRUE(overview.isVisible()); // it stays open for more
        EXPECT_EQ(ReadFile(Folder + "/Summer.SHW"), Expected({ a, a, a }));
        EXPECT_EQ(GMessages, QStringList { "Slideshow saved as Summer.SHW" });

        // One more photo, then closing: the question, Yes saves under the name proposed again.
        Click(overview, b);
        GMessages.clear();
        AnswerMessage("Yes");
        AnswerName("Summer", [] { AnswerMessage("OK"); });
        overview.reject();
        EXPECT_FALSE(overview.isVisible());
        EXPECT_EQ(
            GMessages, (QStringList { "Slideshow has been changed. Save changes?", "Slideshow saved as Summer.SHW" }));
        EXPECT_EQ(ReadFile(Folder + "/Summer.SHW"), Expected({ a, a, a, b }));
    }
    {
        // Closing right after a save asks nothing.
        TFImageOverview overview(&Parent);
        overview.Settings = Slideshows::NewSlideshowPick(&Parent);
        Open(overview, album);
        Click(overview, b);
        GMessages.clear();
        AnswerName("Winter", [] { AnswerMessage("OK"); });
        overview.btnOKClick();
        overview.reject();
        EXPECT_FALSE(overview.isVisible());
        EXPECT_EQ(GMessages, QStringList { "Slideshow saved as Winter.SHW" });
        EXPECT_EQ(FolderEntries(), (QStringList { "Summer.SHW", "Winter.SHW" }));
    }
}

// A save that fails (a photo gone, a full disk) keeps the strip: closing asks again, Yes that
// fails again keeps the window open, and only a save that works or No lets it go.
TEST_F(SlideshowWindowsTest, AFailedSaveKeepsTheStripUntilSavedOrDiscarded)
{
    const QString album = Box.Path("Albums/album1/");
    enum TFailure { PhotoGone, FullDisk };
    for (TFailure failure : { PhotoGone, FullDisk }) {
        for (const char* last : { "Yes", "No" }) {
            SCOPED_TRACE(testing::Message() << "failure " << failure << " then " << last);
            QFile::remove(Folder + "/Show.SHW");
            const QString a = MakeTestPhoto(album + "a.jpg", 64, 48);
            const QString b = MakeTestPhoto(album + "b.jpg", 48, 64);
            TFImageOverview overview(&Parent);
            overview.Settings = Slideshows::NewSlideshowPick(&Parent);
            Open(overview, album);
            Click(overview, a);
            Click(overview, b);
            std::optional<TFileSizeLimit> full;
            if (failure == PhotoGone)
                ASSERT_TRUE(QFile::remove(b));
            else
                full.emplace(Slide::DirectorySize + 100); // the directory, not the photos

            GMessages.clear();
            AnswerName("Show", [] { AnswerMessage("OK"); });
            overview.btnOKClick();
            ASSERT_EQ(GMessages.size(), 1);
            EXPECT_FALSE(GMessages[0].startsWith("Slideshow saved")) << GMessages[0].toStdString();
            EXPECT_TRUE(overview.isVisible());
            EXPECT_TRUE(overview.StripChanged()) << "a failed save leaves the strip unsaved";
            EXPECT_EQ(overview.StripFiles(), (QStringList { a, b }));

            // Closing asks; Yes saves, fails again, and the window stays with its strip.
            GMessages.clear();
            AnswerMessage("Yes");
            AnswerName("Show", [] { AnswerMessage("OK"); });
            overview.reject();
            ASSERT_EQ(GMessages.size(), 2);
            EXPECT_EQ(GMessages[0], "Slideshow has been changed. Save changes?");
            EXPECT_FALSE(GMessages[1].startsWith("Slideshow saved")) << GMessages[1].toStdString();
            EXPECT_TRUE(overview.isVisible());
            EXPECT_EQ(overview.StripFiles(), (QStringList { a, b }));
            EXPECT_EQ(FolderEntries(), QStringList());

            full.reset();
            if (failure == PhotoGone)
                MakeTestPhoto(b, 48, 64);
            GMessages.clear();
            AnswerMessage(last);
            if (QString(last) == "Yes")
                AnswerName("Show", [] { AnswerMessage("OK"); });
            overview.reject();
            EXPECT_FALSE(overview.isVisible());
            if (QString(last) == "Yes") {
                EXPECT_EQ(GMessages,
                    (QStringList { "Slideshow has been changed. Save changes?", "Slideshow saved as Show.SHW" }));
                EXPECT_EQ(ReadFile(Folder + "/Show.SHW"), Expected({ a, b }));
            } else {
                EXPECT_EQ(GMessages, QStringList { "Slideshow has been changed. Save changes?" });
                EXPECT_EQ(FolderEntries(), QStringList());
            }
        }
    }
}

// A slideshow holds 199 photos: with more the limit is said at once, before any name is asked.
TEST_F(SlideshowWindowsTest, MoreThan199PhotosAreSaidBeforeTheNameIsAsked)
{
    const QString a = Photo("a.jpg", 100);
    struct TCase {
        int Photos;
        bool Saved;
    } cases[] = { { 199, true }, { 200, false }, { 300, false } };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Photos);
        QFile::remove(Folder + "/Many.SHW");
        GMessages.clear();
        bool asked = false;
        if (c.Saved) {
            AnswerName("Many", [&] {
                asked = true;
                AnswerMessage("OK");
            });
        } else {
            WhenShown<TSlideshowNameDialog>([&](TSlideshowNameDialog* d) {
                asked = true;
                d->reject();
            });
            AnswerMessage("OK");
        }
        QString last;
        EXPECT_EQ(Slideshows::SaveSlideshow(&Parent, QStringList(c.Photos, a), last), c.Saved);
        EXPECT_EQ(asked, c.Saved);
        if (c.Saved) {
            EXPECT_EQ(GMessages, QStringList { "Slideshow saved as Many.SHW" });
            EXPECT_EQ(TPictureList(Folder + "/Many.SHW").CountPictures(), 199);
        } else {
            EXPECT_EQ(GMessages,
                QStringList { QString("A slideshow can hold at most 199 photos and %1 are selected. Please remove "
                                      "photos from the selected photos first")
                                  .arg(c.Photos) });
            EXPECT_EQ(FolderEntries(), QStringList());
        }
        ++GGeneration; // the name question that was not asked is not waited for
    }
}

TEST_F(SlideshowWindowsTest, NewScreensaverTakesTheStripInItsOrder)
{
    const QString album = Box.Path("Albums/album1/");
    const QString a = MakeTestPhoto(album + "a.jpg", 64, 48);
    const QString b = MakeTestPhoto(album + "b.jpg", 48, 64);
    TFImageOverview overview(&Parent);
    overview.Settings = Slideshows::NewScreensaverPick();
    Open(overview, album);
    EXPECT_EQ(overview.btnOK->text(), "Activate screensaver");
    Click(overview, b);
    Click(overview, a);
    overview.btnOKClick();
    EXPECT_EQ(overview.result(), int(QDialog::Accepted));
    AnswerMessage("OK");
    ASSERT_TRUE(Slideshows::ActivateScreensaver(&Parent, overview.StripFiles()));
    EXPECT_EQ(ReadIniValue(Slideshows::ScreensaverSettingsFile(), "config", "files"),
        JoinSelectionText({ b, a }).mid(1).chopped(1));
}

// ---- The slideshow list ----

TEST_F(SlideshowWindowsTest, AnEmptyListOffersNothing)
{
    for (bool folderThere : { true, false }) {
        if (!folderThere)
            QDir(Folder).removeRecursively();
        WriteFile(Box.Path("SlideShow/notes.txt"), "x");
        TFSelectFileDialog dialog(&Parent);
        bool checked = false;
        WhenShown<TFSelectFileDialog>([&](TFSelectFileDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Select slideshow");
            ASSERT_EQ(d->lbFiles->count(), 1);
            EXPECT_EQ(d->lbFiles->item(0)->text(), "[No slideshows available]");
            QTest::mouseClick(
                d->lbFiles->viewport(), Qt::LeftButton, {}, d->lbFiles->visualItemRect(d->lbFiles->item(0)).center());
            EXPECT_FALSE(d->btnOK->isEnabled());
            EXPECT_FALSE(d->btnDelete->isEnabled());
            d->btnDelete->click();
            d->btnOK->click();
            EXPECT_TRUE(d->isVisible());
            checked = true;
            QTest::keyClick(d, Qt::Key_Escape);
        });
        EXPECT_FALSE(dialog.Execute());
        EXPECT_TRUE(checked);
        EXPECT_EQ(dialog.FileName(), QString());
    }
}

TEST_F(SlideshowWindowsTest, TheListHoldsTheSlideshowsAndDeletesAtOnce)
{
    WriteFile(Folder + "/b.shw", "b");
    WriteFile(Folder + "/A.SHW", "a");
    WriteFile(Folder + "/c.Shw", "c");
    WriteFile(Folder + "/notes.txt", "n");
    QDir().mkpath(Folder + "/folder.SHW");
    TFSelectFileDialog dialog(&Parent);
    dialog.Caption = "View slideshow";
    dialog.Prompt = "Select the slideshow you wish to view";
    WhenShown<TFSelectFileDialog>([&](TFSelectFileDialog* d) {
        QStringList listed;
        for (int i = 0; i < d->lbFiles->count(); ++i)
            listed << d->lbFiles->item(i)->text();
        EXPECT_EQ(listed, (QStringList { "A.SHW", "b.shw", "c.Shw" }));
        EXPECT_EQ(d->lbPrompt->text(), "Select the slideshow you wish to view");
        EXPECT_FALSE(d->btnOK->isEnabled());
        QListWidgetItem* b = d->lbFiles->item(1);
        QTest::mouseClick(d->lbFiles->viewport(), Qt::LeftButton, {}, d->lbFiles->visualItemRect(b).center());
        EXPECT_TRUE(d->btnOK->isEnabled());
        EXPECT_TRUE(d->btnDelete->isEnabled());
        d->btnDelete->click(); // no question
        EXPECT_FALSE(QFile::exists(Folder + "/b.shw"));
        EXPECT_EQ(d->lbFiles->count(), 2);
        EXPECT_FALSE(d->btnOK->isEnabled());
        EXPECT_FALSE(d->btnDelete->isEnabled());
        QListWidgetItem* c = d->lbFiles->item(1);
        d->lbFiles->doItemsLayout(); // the list lays out the rest of its lines later
        const QPoint at = d->lbFiles->visualItemRect(c).center();
        QTest::mouseClick(d->lbFiles->viewport(), Qt::LeftButton, {}, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, d->lbFiles->viewport()->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d->lbFiles->viewport(), &twice);
        QTest::mouseRelease(d->lbFiles->viewport(), Qt::LeftButton, {}, at);
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.windowTitle(), "View slideshow");
    EXPECT_EQ(dialog.FileName(), "c.Shw");
    EXPECT_EQ(FolderEntries(), (QStringList { "A.SHW", "c.Shw", "folder.SHW", "notes.txt" }));
}

TEST_F(SlideshowWindowsTest, TheMailListChoosesWithoutDelete)
{
    WriteFile(Folder + "/Trip.SHW", "t");
    WhenShown<TFSelectFileDialog>([](TFSelectFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Email slideshow");
        EXPECT_EQ(d->lbPrompt->text(), "Select the slideshow you wish to email");
        EXPECT_EQ(d->btnOK->text(), "Send by mail...");
        EXPECT_FALSE(d->btnDelete->isVisible());
        d->lbFiles->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        d->btnOK->click();
    });
    EXPECT_EQ(Slideshows::ChooseSlideshowToSend(&Parent), "Trip.SHW");
    WhenShown<TFSelectFileDialog>([](TFSelectFileDialog* d) {
        d->lbFiles->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        d->btnCancel->click();
    });
    EXPECT_EQ(Slideshows::ChooseSlideshowToSend(&Parent), QString());
}

QString Slurp(const QString& path)
{
    return QString::fromUtf8(ReadFile(path));
}

// A recording program: writes its arguments, one a line, and its working folder to Out.
QString MakeRecorder(const QString& path, const QString& out)
{
    WriteFile(path,
        QString("#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '%1.part'\n"
                "mv '%1.part' '%1'\n")
            .arg(out)
            .toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST_F(SlideshowWindowsTest, ViewHandsTheSlideshowToThePlayer)
{
    const QString show = WriteFile(Folder + "/Trip 'one'.SHW", "t");
    // Through the desktop's association of slideshows.
    const QString opener = MakeRecorder(Box.Path("bin/open show"), Box.Path("opened.txt"));
    Registry::WriteString(THive::ClassesRoot, ".SHW", "", "SHW_auto_file");
    Registry::WriteString(THive::ClassesRoot, "SHW_auto_file\\Shell\\Open\\Command", "", "\"" + opener + "\" \"%1\"");
    WhenShown<TFSelectFileDialog>([](TFSelectFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), "View slideshow");
        EXPECT_TRUE(d->btnDelete->isVisible());
        d->lbFiles->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        d->btnOK->click();
    });
    ASSERT_TRUE(Slideshows::ViewSlideshow(&Parent));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(Box.Path("opened.txt")); }, 10000));
    EXPECT_EQ(Slurp(Box.Path("opened.txt")).section('\n', 1), show + "\n");
    Registry::DeleteKey(THive::ClassesRoot, ".SHW");
    Registry::DeleteKey(THive::ClassesRoot, "SHW_auto_file");

    // The player beside the program is started directly, in its own folder.
    const QString player = MakeRecorder(Box.Path("programs/Reelvane"), Box.Path("played.txt"));
    ASSERT_TRUE(Slideshows::PlaySlideshow(show, Box.Path("programs")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(Box.Path("played.txt")); }, 10000));
    EXPECT_EQ(Slurp(Box.Path("played.txt")), Box.Path("programs") + "\n" + show + "\n");
    Q_UNUSED(player);
}

// Nothing could be started: the user is told instead of seeing nothing happen.
TEST_F(SlideshowWindowsTest, ASlideshowNothingCanOpenIsReported)
{
    WriteFile(Folder + "/Trip.SHW", "t");
    const QByteArray path = qgetenv("PATH");
    QDir().mkpath(Box.Path("empty"));
    qputenv("PATH", Box.Path("empty").toUtf8()); // no xdg-open, and no association is registered
    WhenShown<TFSelectFileDialog>([](TFSelectFileDialog* d) {
        d->lbFiles->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        AnswerMessage("OK");
        d->btnOK->click();
    });
    const bool played = Slideshows::ViewSlideshow(&Parent);
    qputenv("PATH", path);
    EXPECT_FALSE(played);
    EXPECT_EQ(GMessages, QStringList { "Trip.SHW can not be processed." });
}

// ---- The photo screensaver ----

QString Windows()
{
    return SystemLocations::WindowsDir();
}

// PATH holds only the named programs (empty scripts) while it lives, so that the desktop's
// screensaver hosts the machine happens to have do not decide what a test sees.
class TOnlyPrograms {
public:
    TOnlyPrograms(const QString& folder, const QStringList& programs)
        : FOld(qgetenv("PATH"))
    {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (const QString& program : programs) {
            WriteFile(folder + "/" + program, "#!/bin/sh\nexit 0\n");
            QFile::setPermissions(folder + "/" + program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(folder));
    }
    ~TOnlyPrograms() { qputenv("PATH", FOld); }

private:
    QByteArray FOld;
};

TEST_F(SlideshowWindowsTest, TheScreensaverIsActivatedOnlyWhereAHostTookIt)
{
    const QString a = Photo("a.jpg", 100);
    struct TCase {
        const char* What;
        QStringList Programs;
        QString Message;
        bool Listed; // ~/.xscreensaver chooses the hack
    };
    const TCase cases[] = {
        {"XScreenSaver and the suite's screensaver", {"xscreensaver", "quilme"}, "Screensaver activated", true},
        {"no screensaver host", {"quilme"}, "", false},
        {"a host, but no screensaver program", {"xscreensaver"}, "The screensaver could not be set:", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        QFile::remove(QDir::homePath() + "/.xscreensaver");
        TOnlyPrograms only(Box.Path("bin"), c.Programs);
        GMessages.clear();
        AnswerMessage("OK");
        ASSERT_TRUE(Slideshows::ActivateScreensaver(&Parent, {a}));
        ASSERT_EQ(GMessages.size(), 1);
        if (QString(c.Message).isEmpty())
            EXPECT_TRUE(GMessages.first().contains("runs no screensaver that Glimmora can set")) << GMessages.first().toStdString();
        else
            EXPECT_TRUE(GMessages.first().startsWith(c.Message)) << GMessages.first().toStdString();
        const QString settings = Slurp(QDir::homePath() + "/.xscreensaver");
        EXPECT_EQ(settings.contains(Box.Path("bin") + "/quilme --root") && settings.contains("mode:\t\tone\n"), c.Listed)
            << settings.toStdString();
        // The suite's own settings are written whatever the desktop.
        EXPECT_EQ(Handshake::PhotoList(), QStringList {a});
    }
}

TEST_F(SlideshowWindowsTest, TheScreensaverSettingsFilesByteForByte)
{
    const QString a = Photo("a.jpg", 100);
    const QString b = Photo("with, comma.jpg", 100);
    TOnlyPrograms host(Box.Path("bin"), {"xscreensaver", "quilme"});
    QDir(Windows()).removeRecursively();
    for (bool playerBefore : { false, true }) {
        SCOPED_TRACE(playerBefore);
        QDir(Windows()).removeRecursively();
        if (playerBefore) // the player had made a slideshow the screensaver
            WriteFile(Windows() + "/QUILMERE.INI", "[Screensaver]\nProgram=/p/Reelvane\nFilename=/p/SlideShow/x.SHW\n");
        GMessages.clear();
        AnswerMessage("OK");
        ASSERT_TRUE(Slideshows::ActivateScreensaver(&Parent, { a, b }));
        EXPECT_EQ(GMessages, QStringList { "Screensaver activated" });
        const QString list = "\"" + a + "\",\"" + b + "\"";
        const QString expected = playerBefore ? "[Screensaver]\nProgram=\nFilename=\n\n[config]\nfiles=" + list + "\n"
                                              : "[config]\nfiles=" + list + "\n\n[Screensaver]\nProgram=\nFilename=\n";
        EXPECT_EQ(Slurp(Windows() + "/QUILMERE.INI").toStdString(), expected.toStdString());
        EXPECT_EQ(Slurp(Windows() + "/System.Ini").toStdString(),
            ("[boot]\nSCRNSAVE.EXE=" + Windows() + "/Quilme~1.scr\n").toStdString());
        // The reader gets the list without its first and last quote, and puts them back.
        const QString read = ReadIniValue(Windows() + "/QUILMERE.INI", "config", "files");
        EXPECT_EQ(read, list.mid(1, list.size() - 2));
        EXPECT_EQ(SplitSelectionText("\"" + read + "\""), (QStringList { a, b }));
        // As the player and the screensaver read it.
        EXPECT_EQ(Handshake::PhotoList(), (QStringList { a, b }));
        EXPECT_EQ(Handshake::SaverProgram(), QString());
        EXPECT_EQ(Handshake::SaverSlideshow(), QString());
    }
}

// A photo whose name holds a line break cannot be in the screensaver's list: the message names
// the photo (not the settings file), nothing is written, and the picker stays open for the strip.
TEST_F(SlideshowWindowsTest, APhotoNameTheSettingsCannotHoldIsNamedAsTheCause)
{
    const QString a = Photo("a.jpg", 100);
    for (const QString& odd : { Photo("two\nlines.jpg", 100), Photo("carriage\rreturn.jpg", 100) }) {
        SCOPED_TRACE(odd.toStdString());
        QDir(Windows()).removeRecursively();
        // As the message shows it: a carriage return breaks the line there too.
        const std::string expected = Res::Display("The name of the photo " + odd
            + " holds a line break, which the screensaver settings can not store. Please rename the photo or "
              "remove it from the selected photos")
                                         .toStdString();
        GMessages.clear();
        AnswerMessage("OK");
        EXPECT_FALSE(Slideshows::ActivateScreensaver(&Parent, { a, odd }));
        EXPECT_EQ(GMessages.join('|').toStdString(), expected);
        EXPECT_FALSE(QFile::exists(Windows() + "/QUILMERE.INI"));
        EXPECT_FALSE(QFile::exists(Windows() + "/System.Ini"));

        // The picker's confirm: said there, and the picker does not close.
        const TPhotoPick pick = Slideshows::NewScreensaverPick();
        ASSERT_TRUE(bool(pick.OnConfirm));
        QString name;
        GMessages.clear();
        AnswerMessage("OK");
        EXPECT_FALSE(pick.OnConfirm(JoinSelectionText({ a, odd }), name));
        EXPECT_EQ(GMessages.join('|').toStdString(), expected);
        EXPECT_TRUE(pick.OnConfirm(JoinSelectionText({ a }), name));
    }
}

TEST_F(SlideshowWindowsTest, ASettingsFileThatCannotBeWrittenIsReported)
{
    const QString a = Photo("a.jpg", 100);
    struct TCase {
        const char* What;
        QString Blocked; // made a folder, so it cannot be written as a file
        QString Reported;
        bool FilesWritten;
    } cases[] = {
        { "handshake", "QUILMERE.INI", "QUILMERE.INI", false },
        { "system", "System.Ini", "System.Ini", true },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        QDir(Windows()).removeRecursively();
        QDir().mkpath(Windows() + "/" + c.Blocked);
        GMessages.clear();
        AnswerMessage("OK");
        EXPECT_FALSE(Slideshows::ActivateScreensaver(&Parent, { a }));
        EXPECT_EQ(GMessages, QStringList { "Unable to write to " + Windows() + "/" + c.Reported });
        // The steps before stay done, none after it is taken.
        EXPECT_EQ(Slurp(Windows() + "/QUILMERE.INI"), c.FilesWritten ? "[config]\nfiles=\"" + a + "\"\n" : QString());
    }
}

} // namespace
