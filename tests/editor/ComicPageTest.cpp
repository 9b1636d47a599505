// A saved comic opened again: the page shows its objects editable on the unflattened photo with
// a notice and a button for the saved photo itself, wherever the file lies now; a file changed
// elsewhere or a damaged state opens flat; the setting switches it all off.
#include "albums/AlbumIndex.h"
#include "albumwindows/PhotoOverview.h"
#include "albumwindows/ThumbnailArea.h"
#include "canvas/ImageCard.h"
#include "imaging/Codecs.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/SystemSettings.h"
#include "common/Paths.h"
#include "common/IniFile.h"
#include "common/StartupGlobals.h"
#include "common/VimoSettings.h"
#include "document/ComicProject.h"
#include "document/ComicStore.h"
#include "document/PhotoDocument.h"
#include "editor/ComicPage.h"
#include "editor/ImageEditor.h"
#include "editor/MainWindow.h"
#include "imaging/PictureLoader.h"
#include "photoview/PhotoView.h"
#include "support/DialogDriver.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

// Equal in every property but the id; pictures by their pixels.
bool SameButId(TPhotoObject a, TPhotoObject b)
{
    // QImage's comparison depends on the pixel format as well, and a stored picture may come back
    // in another one, so both are brought to RGB888 first. An alpha channel therefore plays no
    // part in the result.
    if (a.Source.convertToFormat(QImage::Format_RGB888) != b.Source.convertToFormat(QImage::Format_RGB888))
        return false;
    // Both parameters are copies, so the caller's objects stay untouched. With picture and id made
    // equal, SameObject decides on the remaining properties alone.
    b.Source = a.Source;
    b.Id = a.Id;
    return SameObject(a, b);
}

// The fixture gives a test its own sandbox, an 800 by 600 photo and a shown main window. The usual
// path is Open, MakeComic, SaveAndKeep, close the page and Open again; the objects returned by
// MakeComic are then compared with those of the new page. The helpers use EXPECT because they
// return values, so a test has to check the returned editor for null itself.
class ComicPageTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test's body, so the bodies may rely on the
    // window being there and activated.
    void SetUp() override
    {
        AppName = "Glimmora";
        ProductKind = 2;
        Res::InstallStringTable(&Res::EditorStringTable());
        CreateMessageDialog();
        ASSERT_TRUE(WriteProductKey(ExeBaseName(), Box.ProgramFolder() + "/").Ok());
        VimoSettings::SetShowTip(false);
        // Starts with no kept states: a leftover entry would spoil tests that count the entries or
        // expect a file to open flat.
        TComicStore().Clear();
        Photo = MakeTestPhoto(Box.Path("photos/beach.jpg"), 800, 600);
        FMain = std::make_unique<TFMain>();
        FMain->resize(1000, 800);
        FMain->show();
        // Activation arrives through the event loop, which qWaitFor keeps running while it polls.
        ASSERT_TRUE(QTest::qWaitFor([&] { return FMain->Activated(); }));
    }
    // Runs after a failed SetUp too, when FMain may still be null; reset() accepts that. The
    // window goes before the product key it was started with is deleted.
    void TearDown() override
    {
        DialogDriver::CancelPending();
        FMain.reset();
        DeleteProductKey(ExeBaseName());
    }

    // Loading is asynchronous, so this returns after PhotoLoaded has become true. That also
    // happens for a file that can not be read, as the damaged project shows, so success has to be
    // asked of LoadFailed separately. Returns null if the active page is not a photo editor.
    TFImageEditor* Open(const QString& file)
    {
        FMain->OpenPhotoFiles({file});
        auto* editor = qobject_cast<TFImageEditor*>(FMain->ActiveDocument());
        EXPECT_NE(editor, nullptr);
        if (editor)
            EXPECT_TRUE(QTest::qWaitFor([&] { return editor->PhotoLoaded(); }));
        return editor;
    }

    // Saves the page under its name and waits for its state to be kept; "" or the error.
    QString SaveAndKeep(TFImageEditor* editor)
    {
        // Success is reported as an empty string, so the starting value must be something else, or
        // "kept without error" could not be told from "no signal yet".
        QString kept = QStringLiteral("(not yet)");
        // Connected before the save, so that the signal can not be missed however quickly the
        // state is kept.
        QObject::connect(editor, &TPhotoForm::ComicStateKept, editor, [&kept](const QString& e) { kept = e; });
        EXPECT_TRUE(editor->SavePhoto(false));
        // Waiting for the work is not enough by itself: the result reaches kept through the
        // signal, so the event loop is run afterwards until it has arrived.
        ComicPage::WaitForKept();
        EXPECT_TRUE(QTest::qWaitFor([&] { return kept != QStringLiteral("(not yet)"); }));
        return kept;
    }

    // A page with one object of each kind, changed away from their defaults, saved.
    QList<TPhotoObject> MakeComic(TFImageEditor* editor)
    {
        // The edits go through EditObject by id, since the ids returned by AddBalloon stay valid
        // whatever the order of the objects becomes.
        TPhotoDocument* doc = editor->Document();
        const int talk = editor->AddBalloon(btTalk);
        doc->EditObject(talk, [](TPhotoObject& o) {
            // The bar and the line break are there on purpose: a text format that used either as a
            // separator would bring this text back changed.
            o.Look.Text = QStringLiteral("Typo here | fix me\nlater");
            ObjectRules::SetBalloonColor(o, QColor(255, 250, 200));
            ObjectRules::SetFocus(o, bfBottomLeft);
        });
        const int think = editor->AddBalloon(btThink);
        doc->EditObject(think, [](TPhotoObject& o) {
            ObjectRules::SetFocusVisible(o, false);
            // The offsets move the balloons away from where AddBalloon put them, so a lost
            // position shows up in the comparison.
            o.Position += QPoint(-200, -150);
        });
        const int stress = editor->AddBalloon(btScreem);
        doc->EditObject(stress, [](TPhotoObject& o) {
            o.Look.Text = QStringLiteral("BANG");
            o.Position += QPoint(150, 120);
        });
        const int text = editor->AddBalloon(btText);
        doc->EditObject(text, [](TPhotoObject& o) {
            o.Look.Text = QStringLiteral("Meanwhile");
            // The position is set after the rotation, so it ends at (20, 20) whatever turning the
            // text did to it.
            ObjectRules::SetRotateType(o, rt90);
            o.Position = QPoint(20, 20);
        });
        // Wider than high, so that a lost quarter turn of the picture can be seen in its shape.
        QImage stamp(40, 30, QImage::Format_RGB888);
        stamp.fill(QColor(20, 120, 220));
        TPhotoObject picture = NewPictureObject(stamp, QStringLiteral("/pictures/stamp.bmp"));
        picture.Position = QPoint(600, 400);
        ObjectRules::RotatePicture90(picture);
        doc->AddObject(picture);
        // Ensures that the talk balloon is at index 0; the reopening test takes Objects()[0] for
        // it.
        doc->SendObjectToBack(talk);
        // Returned by value, so the list can still be compared after the editor it came from is
        // closed.
        return doc->Objects();
    }

    // Declared first and so destroyed last: the sandbox folder outlasts the other members.
    TSandbox Box;
    QString Photo;
    std::unique_ptr<TFMain> FMain;
};

// The editor's photo comes from the shared picture loader (whole, with its display copy),
// delivered on the window's thread, as every other picture of the suite.
TEST_F(ComicPageTest, ThePhotoIsDecodedByThePictureLoader)
{
    // The loader is shared, so the test counts against what was already pending rather than
    // against zero.
    const int before = TPictureLoader::Shared().Pending();
    FMain->OpenPhotoFiles({Photo});
    auto* editor = qobject_cast<TFImageEditor*>(FMain->ActiveDocument());
    ASSERT_NE(editor, nullptr);
    // Checked before the event loop runs again. The finished picture is delivered through that
    // loop, so the request still counts as pending here even if decoding is already done.
    EXPECT_EQ(TPictureLoader::Shared().Pending(), before + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->PhotoLoaded(); }));
    EXPECT_EQ(TPictureLoader::Shared().Pending(), before);
    EXPECT_FALSE(editor->LoadFailed());
    EXPECT_EQ(editor->Document()->PhotoSize(), QSize(800, 600));
    // The width on the card is that of the whole photo, not of the copy scaled for display.
    EXPECT_EQ(editor->ImageCard()->PictureWidth(), 800);
}

TEST_F(ComicPageTest, ASavedComicOpensEditableAgainAfterMovingAndRenaming)
{
    TFImageEditor* editor = Open(Photo);
    ASSERT_NE(editor, nullptr);
    // QImage shares its pixels by reference count, so this copy stays valid after the page is
    // closed.
    const QImage unflattened = editor->Document()->Photo();
    const QList<TPhotoObject> objects = MakeComic(editor);
    ASSERT_EQ(SaveAndKeep(editor), QString());
    // The bytes of the first save are read now, since the second save at the end has to reproduce
    // them.
    const QByteArray first = ReadFile(Photo);
    ASSERT_FALSE(first.isEmpty());
    FMain->actClose->trigger();
    ASSERT_EQ(FMain->PageCount(), 0);

    // Both folder and name change, so a lookup by path would fail; the state has to be found by
    // the file's content.
    const QString moved = Box.Path("elsewhere/renamed comic.jpg");
    QDir().mkpath(QFileInfo(moved).absolutePath());
    ASSERT_TRUE(QFile::rename(Photo, moved));

    editor = Open(moved);
    ASSERT_NE(editor, nullptr);
    TPhotoDocument* doc = editor->Document();
    // The expected picture is the photo before the save. The file itself has the balloons drawn
    // into it and has been through JPEG, so equality here proves that the kept photo was used.
    EXPECT_EQ(doc->Photo().convertToFormat(QImage::Format_RGB888), unflattened.convertToFormat(QImage::Format_RGB888));
    ASSERT_EQ(doc->Objects().size(), objects.size());
    for (qsizetype i = 0; i < objects.size(); ++i)
        EXPECT_TRUE(SameButId(doc->Objects()[i], objects[i])) << "object " << i;
    // Bringing the objects back must not be an undoable step, or Undo on a freshly opened comic
    // would take them away.
    EXPECT_EQ(doc->UndoStack()->count(), 0);
    EXPECT_FALSE(editor->IsModified());
    ASSERT_NE(editor->Notice(), nullptr);
    EXPECT_TRUE(editor->Notice()->isVisible());
    EXPECT_EQ(editor->Notice()->findChild<QLabel*>()->text(), Res::Text("ComicReopened"));
    EXPECT_NE(editor->Notice()->findChild<QPushButton*>("ComicNoticeButton"), nullptr);

    // The balloon's text fixed, saved: editable again as it was just saved.
    const int talk = doc->Objects()[0].Id;
    // Two edits that cancel each other out: the page is saved again after real changes, yet its
    // objects equal those of the first save. The byte comparison below depends on that.
    ASSERT_TRUE(doc->EditObject(talk, [](TPhotoObject& o) { o.Look.Text = QStringLiteral("Fixed"); }));
    ASSERT_TRUE(doc->EditObject(talk, [](TPhotoObject& o) { o.Look.Text = QStringLiteral("Typo here | fix me\nlater"); }));
    // Another window size than at the first save: the photo is shown at another scale.
    const double firstScale = editor->View()->PhotoPerShown();
    FMain->resize(700, 560);
    // The resize reaches the view through events, so Refit is repeated on every poll until the
    // scale really differs. Without a different scale the comparison would not show that the
    // display size has no influence on the saved pixels.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        editor->View()->Refit();
        return editor->View()->PhotoPerShown() != firstScale;
    }));
    EXPECT_EQ(SaveAndKeep(editor), QString());
    // The same objects on the same photo: the same pixels, byte for byte.
    EXPECT_TRUE(ReadFile(moved) == first);
}

TEST_F(ComicPageTest, TheButtonOpensTheSavedPhotoItself)
{
    TFImageEditor* editor = Open(Photo);
    ASSERT_NE(editor, nullptr);
    MakeComic(editor);
    ASSERT_EQ(SaveAndKeep(editor), QString());
    FMain->actClose->trigger();
    editor = Open(Photo);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->Notice(), nullptr);
    // Without objects at this point, the empty list expected after the click would prove nothing.
    ASSERT_FALSE(editor->Document()->Objects().isEmpty());
    // The switch to the flat photo is complete when the click returns, so the checks after it do
    // not wait. Notice() is asked anew because the notice goes away with the click.
    QTest::mouseClick(editor->Notice()->findChild<QPushButton*>("ComicNoticeButton"), Qt::LeftButton);
    EXPECT_EQ(editor->Notice(), nullptr);
    EXPECT_TRUE(editor->Document()->Objects().isEmpty());
    const TDecodeResult flat = DecodeImageFile(Photo);
    ASSERT_TRUE(flat.Ok());
    // The decoded side is compared without a conversion, so this also relies on DecodeImageFile
    // delivering RGB888.
    EXPECT_EQ(editor->Document()->Photo().convertToFormat(QImage::Format_RGB888), flat.Image);
    EXPECT_FALSE(editor->IsModified());
}

TEST_F(ComicPageTest, AFileChangedElsewhereOrADamagedStateOpensFlat)
{
    TFImageEditor* editor = Open(Photo);
    ASSERT_NE(editor, nullptr);
    MakeComic(editor);
    ASSERT_EQ(SaveAndKeep(editor), QString());
    FMain->actClose->trigger();
    // Copied before the photo is written again: the copy has the saved bytes and therefore still
    // leads to the kept state.
    const QString copy = Box.Path("copy.jpg");
    ASSERT_TRUE(QFile::copy(Photo, copy));

    // Another program wrote the photo again.
    const TDecodeResult decoded = DecodeImageFile(Photo);
    // The picture is the same but encoding it anew gives other bytes, so the hash no longer
    // matches the entry in the store.
    ASSERT_TRUE(EncodeJpegFile(decoded.Image, Photo, 80));
    editor = Open(Photo);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->Document()->Objects().isEmpty());
    EXPECT_EQ(editor->Notice(), nullptr);
    FMain->actClose->trigger();

    // The copy still has the saved content, but its kept photo is damaged.
    qint64 size = 0;
    // An entry of the store is a folder named after the hash of the saved file. The hash of the
    // copy leads to the entry made for Photo, as both have the same content; the size is an output
    // the test does not need.
    const QString entry = JoinPath(TComicStore::DefaultFolder(), QString::fromLatin1(TComicStore::HashOfFile(copy, &size)));
    ASSERT_TRUE(QFileInfo(entry).isDir());
    // The data begins with the PNG signature and ends in rubbish, so the damage shows when the
    // picture is decoded. The other files of the entry stay as they were.
    WriteFile(JoinPath(entry, "photo.png"), "\x89PNG\r\n\x1a\n broken");
    editor = Open(copy);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->LoadFailed());
    EXPECT_TRUE(editor->Document()->Objects().isEmpty());
    // The fallback is the saved photo with its balloons drawn in, which is why LoadFailed stays
    // false.
    EXPECT_EQ(editor->Document()->Photo().convertToFormat(QImage::Format_RGB888), DecodeImageFile(copy).Image);
    ASSERT_NE(editor->Notice(), nullptr);
    EXPECT_TRUE(editor->Notice()->findChild<QLabel*>()->text().contains("can not be used"));
    // The page already shows the saved photo itself, so there is nothing for the button to switch
    // to.
    EXPECT_EQ(editor->Notice()->findChild<QPushButton*>("ComicNoticeButton"), nullptr);
}

TEST_F(ComicPageTest, WithTheSettingOffNothingIsKeptNorLookedUp)
{
    TFImageEditor* editor = Open(Photo);
    ASSERT_NE(editor, nullptr);
    MakeComic(editor);
    ASSERT_EQ(SaveAndKeep(editor), QString());
    FMain->actClose->trigger();
    // Switched off after a state was kept, so the flat page that follows shows that an existing
    // entry is not looked up.
    ASSERT_TRUE(VimoSettings::SetKeepComicStates(false));
    editor = Open(Photo);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->Document()->Objects().isEmpty());
    EXPECT_EQ(editor->Notice(), nullptr);
    editor->AddBalloon(btTalk);
    ASSERT_TRUE(editor->SavePhoto(false));
    // Lets any keeping still under way finish first; otherwise finding nothing could just mean
    // asking too early.
    ComicPage::WaitForKept();
    TComicState state;
    // The second save gave the photo new bytes. The entry from the first save belongs to the old
    // ones, so None means that nothing was kept for this save.
    EXPECT_EQ(TComicStore().Find(Photo, state), TComicLookup::None);
}

TEST_F(ComicPageTest, TheFileMenuSwitchesTheStoreOffAndEmptiesIt)
{
    TFImageEditor* editor = Open(Photo);
    ASSERT_NE(editor, nullptr);
    MakeComic(editor);
    ASSERT_EQ(SaveAndKeep(editor), QString());
    // One save makes one entry, which gives the emptiness checked after the clearing something to
    // be measured against.
    ASSERT_EQ(TComicStore().Hashes().size(), 1);

    auto* clear = FMain->findChild<QAction*>("actClearComics");
    ASSERT_NE(clear, nullptr);
    clear->trigger();
    EXPECT_TRUE(TComicStore().Hashes().isEmpty());

    auto* keep = FMain->findChild<QAction*>("actKeepComics");
    ASSERT_NE(keep, nullptr);
    EXPECT_TRUE(keep->isChecked());
    // Triggering a checkable action toggles it, so the first trigger switches keeping off and the
    // second one on again.
    keep->trigger();
    EXPECT_FALSE(VimoSettings::KeepComicStates());
    // Read from the settings file itself, to show that the choice was written and not merely
    // remembered in memory.
    EXPECT_EQ(ReadIniValue(VimoSettings::FileName(), "Comics", "KeepStates"), "0");
    keep->trigger();
    EXPECT_TRUE(VimoSettings::KeepComicStates());
}

TEST_F(ComicPageTest, AProjectSavedHereOpensEditableFromAnotherFolder)
{
    {
        // The block closes the file before CreateAlbum works with the index.
        QFile index(AlbumIndexFile()); // an empty album index
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    }
    const QString folder = CreateAlbum("Comics");
    ASSERT_FALSE(folder.isEmpty());
    const QString album = AlbumsFolder() + "/" + folder + "/";
    // The selected album is where Save project puts its file, hence the path expected for
    // strip.glimproj below.
    VimoSettings::SetAlbum(album);
    TFImageEditor* editor = Open(Photo);
    ASSERT_NE(editor, nullptr);
    const QImage unflattened = editor->Document()->Photo();
    const QList<TPhotoObject> objects = MakeComic(editor);
    // The actions' enabled state is refreshed on request here instead of waiting for the window to
    // do it.
    FMain->UpdateActions();
    ASSERT_TRUE(FMain->actSaveProject->isEnabled());
    // Both dialog steps are queued before the trigger, since the trigger does not return until the
    // modal dialog is closed: first the name is filled in, then OK is pressed.
    DialogDriver::InspectNext([](QWidget* dialog) { dialog->findChild<QLineEdit*>("edtName")->setText("strip"); });
    DialogDriver::AnswerNext("OK");
    FMain->actSaveProject->trigger();
    const QString project = JoinPath(album, "strip.glimproj");
    ASSERT_TRUE(ComicProject::IsProjectFile(project));
    EXPECT_TRUE(editor->IsModified()); // the photo itself is not saved by it
    // The page still counts as modified, so closing it asks about saving; No leaves the photo file
    // as it was.
    DialogDriver::AnswerNext("No");
    FMain->actClose->trigger();
    ASSERT_EQ(FMain->PageCount(), 0);

    // Handed on: another folder, nothing kept in the store.
    TComicStore().Clear();
    // The project has a new folder and a new name as well. With the store emptied, the objects can
    // come from the project file alone.
    const QString copy = WriteFile(Box.Path("inbox/strip from a friend.glimproj"), ReadFile(project));
    editor = Open(copy);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->LoadFailed());
    EXPECT_EQ(editor->Document()->Photo().convertToFormat(QImage::Format_RGB888), unflattened.convertToFormat(QImage::Format_RGB888));
    ASSERT_EQ(editor->Document()->Objects().size(), objects.size());
    for (qsizetype i = 0; i < objects.size(); ++i)
        EXPECT_TRUE(SameButId(editor->Document()->Objects()[i], objects[i])) << "object " << i;
    EXPECT_EQ(editor->Document()->UndoStack()->count(), 0);
    ASSERT_NE(editor->Notice(), nullptr);
    EXPECT_EQ(editor->Notice()->findChild<QLabel*>()->text(), Res::Text("ProjectOpened"));
    // Save asks where the photo goes: the project is never overwritten by a photo.
    EXPECT_TRUE(editor->FileName().isEmpty());
    FMain->UpdateActions();
    // Without a file name the plain Save has no target and must be disabled.
    EXPECT_FALSE(FMain->actSave->isEnabled());

    // Dropped from a file manager onto the window, on a photo page too, it opens as a page with
    // its objects; the album's drop refuses it; Open file... offers the project files.
    // Copies of their own: a file open already would be asked about first.
    const int pages = FMain->PageCount();
    const QString first = WriteFile(Box.Path("inbox/strip dropped.glimproj"), ReadFile(project));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(first)});
    // The events are sent by hand, so the enter that normally precedes a drop has to be sent too.
    // The position has no meaning for the test.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FMain.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent onWindow(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FMain.get(), &onWindow);
    EXPECT_TRUE(onWindow.isAccepted());
    // The page may be opened after the drop event has returned, so the count is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FMain->PageCount() == pages + 1; }));
    auto* dropped = qobject_cast<TFImageEditor*>(FMain->ActiveDocument());
    ASSERT_NE(dropped, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropped->PhotoLoaded(); }));
    EXPECT_EQ(dropped->Document()->Objects().size(), objects.size());
    const QString second = WriteFile(Box.Path("inbox/strip again.glimproj"), ReadFile(project));
    QMimeData again;
    again.setUrls({QUrl::fromLocalFile(second)});
    QDragEnterEvent enterPage(QPoint(10, 10), Qt::CopyAction, &again, Qt::LeftButton, Qt::NoModifier);
    // Sent to the page and not to the window: photos dropped there are inserted as pictures, while
    // a project has to open a page of its own.
    QApplication::sendEvent(dropped, &enterPage);
    EXPECT_TRUE(enterPage.isAccepted());
    QDropEvent onPage(QPointF(10, 10), Qt::CopyAction, &again, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dropped, &onPage);
    EXPECT_TRUE(onPage.isAccepted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return FMain->PageCount() == pages + 2; }));
    // dropped still points to the page that received the drop, although the new page is the active
    // one by now.
    EXPECT_EQ(dropped->Document()->Objects().size(), objects.size()) << "nothing was inserted into the page";
    // The two lists must not overlap, or one dropped project would be handled as a photo as well.
    EXPECT_EQ(TFMain::DroppedProjects(&data), QStringList{first});
    EXPECT_TRUE(TFMain::DroppedPhotos(&data).isEmpty());

}

// A project chosen in the album's "Open photo..." opens as Open file... opens it: a page of its
// own with every object editable on the unflattened photo, undo empty, no photo file name.
TEST_F(ComicPageTest, AProjectChosenInTheAlbumOpensEditable)
{
    {
        QFile index(AlbumIndexFile()); // an empty album index
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    }
    const QString folder = CreateAlbum("Comics");
    ASSERT_FALSE(folder.isEmpty());
    const QString album = AlbumsFolder() + "/" + folder + "/";
    VimoSettings::SetAlbum(album);
    TFImageEditor* editor = Open(Photo);
    ASSERT_NE(editor, nullptr);
    const QList<TPhotoObject> objects = MakeComic(editor);
    TComicState state;
    state.Photo = editor->Document()->Photo();
    state.Objects = objects;
    const QString project = album + "strip.glimproj";
    // Written directly, without the save dialog, as this test is about choosing and opening. An
    // empty string means the project was written.
    ASSERT_EQ(ComicProject::Write(project, state), QString());
    // A second item in the album, so that picking the card of the project is a real choice.
    MakeTestPhoto(album + "other.jpg", 64, 48);
    const int pages = FMain->PageCount();

    // Runs while the window opened by actOpen is on the screen. Each way out has to close that
    // window, or the trigger below would not return; a failed ASSERT leaves this function but not
    // the test.
    DialogDriver::InspectNext([&project](QWidget* w) {
        auto* photos = qobject_cast<TFImageOverview*>(w);
        ASSERT_NE(photos, nullptr) << "not the album's photos window";
        TThumbnailArea* area = photos->Thumbnails();
        EXPECT_TRUE(QTest::qWaitFor([&] { return area->PicturesPending() == 0; }));
        // If the album does not show the project there is no card, nothing gets selected, and the
        // disabled OK button leads to the failure below.
        if (TImageCard* card = area->CardOf(project))
            card->CardClick();
        if (photos->btnOK->isEnabled()) {
            photos->btnOK->click();
            return;
        }
        ADD_FAILURE() << "the project cannot be chosen";
        // Ends the modal window so that the test can go on and fail instead of hanging.
        w->close();
    });
    FMain->actOpen->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FMain->PageCount() == pages + 1; }));
    auto* opened = qobject_cast<TFImageEditor*>(FMain->ActiveDocument());
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->PhotoLoaded(); }));
    EXPECT_FALSE(opened->LoadFailed());
    EXPECT_EQ(opened->Document()->Photo().convertToFormat(QImage::Format_RGB888),
              state.Photo.convertToFormat(QImage::Format_RGB888));
    ASSERT_EQ(opened->Document()->Objects().size(), objects.size());
    for (qsizetype i = 0; i < objects.size(); ++i)
        EXPECT_TRUE(SameButId(opened->Document()->Objects()[i], objects[i])) << "object " << i;
    EXPECT_EQ(opened->Document()->UndoStack()->count(), 0);
    EXPECT_TRUE(opened->FileName().isEmpty());
}

TEST_F(ComicPageTest, ADamagedProjectIsReportedOnThePage)
{
    // The first eight bytes make the file recognisable as a project, while what follows can not be
    // read as one. The length is given explicitly, so the marker need not end in a zero.
    const QString file = WriteFile(Box.Path("broken.glimproj"), QByteArray(ComicProject::Magic, 8) + "FILE\xff");
    TFImageEditor* editor = Open(file);
    ASSERT_NE(editor, nullptr);
    // The damaged project still gets its page, and the reason is told in the page's notice.
    EXPECT_TRUE(editor->LoadFailed());
    ASSERT_NE(editor->Notice(), nullptr);
    EXPECT_TRUE(editor->Notice()->findChild<QLabel*>()->text().startsWith("This project can not be opened"));
}

} // namespace
