// The photo windows as views of their documents: objects made, dragged, resized and kept on
// their spot of the photo, undo through the main window, the frame warning, saving and closing.
#include "albums/AlbumIndex.h"
#include "imaging/Codecs.h"
#include "canvas/ImageCard.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/SystemSettings.h"
#include "common/Paths.h"
#include "common/IniFile.h"
#include "common/StartupGlobals.h"
#include "common/VimoSettings.h"
#include "document/PhotoDocument.h"
#include "editor/CreateDesktop.h"
#include "editor/ImageEditor.h"
#include "editor/MainWindow.h"
#include "photoview/TextBalloon.h"
#include "photoview/PhotoView.h"
#include "photoview/SelectWindow.h"
#include "support/DialogDriver.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

// Fixture that gives a test its own sandbox, a 1600 x 1200 JPEG and a main window that is already
// shown and activated. Tests that need another picture assign Photo before they call OpenPhoto().
class PhotoWindowTest : public ::testing::Test {
protected:
    // The globals, the string table, the message dialog, the product key and the settings are in
    // place before TFMain is constructed. If an ASSERT fails here, the test body is skipped but
    // TearDown still runs, possibly with FMain still null.
    void SetUp() override
    {
        AppName = "Glimmora";
        ProductKind = 2;
        Res::InstallStringTable(&Res::EditorStringTable());
        CreateMessageDialog();
        ASSERT_TRUE(WriteProductKey(ExeBaseName(), Box.ProgramFolder() + "/").Ok());
        // No tip of the day at start.
        VimoSettings::SetShowTip(false);
        Photo = MakeTestPhoto(Box.Path("photos/beach.jpg"), 1600, 1200);
        FMain = std::make_unique<TFMain>();
        FMain->resize(1000, 800);
        FMain->show();
        // qWaitFor keeps the event loop running while it polls, so start-up work driven by events
        // can finish before the test touches the window. If activation never comes, the wait times
        // out and the test fails here.
        ASSERT_TRUE(QTest::qWaitFor([&] { return FMain->Activated(); }));
    }
    void TearDown() override
    {
        DialogDriver::CancelPending();
        // Reset by hand rather than left to the fixture's destructor, so the window is gone before
        // the product key is deleted. On a null pointer, after a failed SetUp, reset() does
        // nothing.
        FMain.reset();
        DeleteProductKey(ExeBaseName());
    }

    // Opens whatever Photo names at the time of the call and waits until its load is over. The
    // checks are EXPECT because ASSERT needs a function returning void; so null can come back, and
    // callers test for it before using the editor.
    TFImageEditor* OpenPhoto()
    {
        FMain->OpenPhotoFiles({Photo});
        auto* editor = qobject_cast<TFImageEditor*>(FMain->ActiveDocument());
        EXPECT_NE(editor, nullptr);
        if (editor) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return editor->PhotoLoaded(); }));
        }
        return editor;
    }

    // Declared first, so it is destroyed last: the sandbox outlives the window and the path that
    // points into it.
    TSandbox Box;
    QString Photo;
    std::unique_ptr<TFMain> FMain;
};

// A control's place and size as the document says they are shown.
QRect ExpectedShown(TPhotoForm* form, int id)
{
    // Takes the object's bounds in photo pixels and maps them with the view's current scale, so
    // the result is valid until the next resize. The id must belong to an object in the document.
    return form->View()->ShownRect(form->Document()->Object(id)->Bounds());
}

// A photo that cannot be edited says why in the photo window, in the words of the photo
// cards: above the pixel limit (by its real size, read from its header) "Too large", anything
// else "ERROR", each with its hint.
TEST_F(PhotoWindowTest, APhotoThatCannotBeOpenedSaysWhy)
{
    // A small JPEG whose header claims Width x Height.
    const auto claiming = [](int width, int height) {
        // Makes a real 16 x 16 JPEG in memory and overwrites the size in its header, so the file
        // claims far more pixels than it holds and the test needs no huge picture.
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImage(16, 16, QImage::Format_RGB888).save(&buffer, "JPG");
        // Looks for the baseline frame marker FF C0. Two length bytes and one precision byte
        // follow it, then the height and the width, high byte first, at offsets 5 to 8. The search
        // starts after the two-byte start marker, and the i + 8 bound keeps the four writes inside
        // the array.
        for (int i = 2; i + 8 < jpeg.size(); ++i)
            if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == 0xC0) {
                // 20000 is 0x4E20, so the bytes written are 4E and 20, for the height first and
                // then the width.
                jpeg[i + 5] = char(height >> 8);
                jpeg[i + 6] = char(height & 0xFF);
                jpeg[i + 7] = char(width >> 8);
                jpeg[i + 8] = char(width & 0xFF);
                return jpeg;
            }
        // Empty means no marker was found. The loop below rejects empty bytes, so a change in the
        // encoder's output shows up as a failed precondition and not as a wrong message.
        return QByteArray();
    };
    const struct {
        const char* File;
        QByteArray Bytes;
        const char* Text;
        // Compared with contains(), so a part of the hint is enough. The file name is expected in
        // capitals.
        const char* Hint;
    } cases[] = {
        {"huge.jpg", claiming(20000, 20000), "Too large", "HUGE.JPG too large to edit"},
        {"broken.jpg", QByteArray("not a photo"), "ERROR", "can not be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        ASSERT_FALSE(c.Bytes.isEmpty());
        QFile file(Box.Path(c.File));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.Bytes);
        // Closed before opening, so that the buffered bytes are on disk when the editor reads the
        // file.
        file.close();
        FMain->OpenPhotoFiles({file.fileName()});
        auto* editor = qobject_cast<TFImageEditor*>(FMain->ActiveDocument());
        ASSERT_NE(editor, nullptr);
        // PhotoLoaded() says that loading is over, not that it went well: it is expected to turn
        // true for both unreadable files, and LoadFailed() tells the outcome.
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->PhotoLoaded(); }));
        EXPECT_TRUE(editor->LoadFailed());
        EXPECT_EQ(editor->ImageCard()->ImageText(), c.Text);
        EXPECT_TRUE(editor->ImageCard()->PanelHint().contains(c.Hint)) << editor->ImageCard()->PanelHint().toStdString();
        // Both words come from the string table.
        QStringList values;
        for (const QString& value : Res::CommonStringTable())
            values << value;
        EXPECT_TRUE(values.contains(editor->ImageCard()->ImageText()));
    }
}

TEST_F(PhotoWindowTest, ANewTalkBalloonOnANewPhoto)
{
    // Queued before the action is triggered, because trigger() runs the action at once and the
    // size dialog comes up inside that call.
    DialogDriver::AnswerNext("OK"); // the new photo's size: 640 x 480
    FMain->actNewDesktop->trigger();
    auto* window = qobject_cast<TFCreateDesktop*>(FMain->ActiveDocument());
    // qobject_cast gives null both when no document is active and when the active one is of
    // another type, so this one check covers both.
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Caption(), "noname");
    EXPECT_FALSE(window->IsModified());
    const int id = window->AddBalloon(btTalk);
    ASSERT_NE(id, 0);
    const TPhotoObject* o = window->Document()->Object(id);
    ASSERT_NE(o, nullptr);
    // 640 x 480 is shown at its own size: photo pixels are shown pixels.
    EXPECT_EQ(o->Bounds().size(), QSize(180, 120));
    EXPECT_EQ(o->Sequence, 0);
    EXPECT_EQ(o->Shape.Focus, bfBottom);
    EXPECT_EQ(window->SelectedObject(), id);
    EXPECT_TRUE(window->IsModified());
    TClientTextBalloon* control = window->View()->Control(id);
    ASSERT_NE(control, nullptr);
    // The control's rectangle is compared with the one worked out from the document, which ties
    // the view to the model rather than to fixed numbers.
    EXPECT_EQ(control->geometry(), ExpectedShown(window, id));
    EXPECT_TRUE(window->View()->SelectionFrame()->HandlesVisible());
}

TEST_F(PhotoWindowTest, ADragIsOneStepTheObjectKeepsItsSpotAndUndoTakesItBack)
{
    TFImageEditor* editor = OpenPhoto();
    ASSERT_NE(editor, nullptr);
    const int id = editor->AddBalloon(btThink);
    TClientTextBalloon* control = editor->View()->Control(id);
    ASSERT_NE(control, nullptr);
    const QPoint before = editor->Document()->Object(id)->Position;
    // Counted after the balloon was added, so the step for adding it is already in the number and
    // the later check sees the drag alone.
    const int steps = editor->Document()->UndoStack()->count();

    const QPoint at = control->rect().center();
    const QPoint shownBefore = control->pos();
    QTest::mousePress(control, Qt::LeftButton, {}, at);
    EXPECT_FALSE(editor->View()->SelectionFrame()->HandlesVisible()); // gone while dragged
    // Positions are the control's own, and it follows the mouse: 20 + 20 across, 15 + 15 down.
    QTest::mouseMove(control, at + QPoint(20, 15));
    // The same local point is sent twice on purpose. After the first move the control has shifted
    // by (20, 15), so the same local point lies another (20, 15) further on the screen, which
    // makes (40, 30) in all.
    QTest::mouseMove(control, at + QPoint(20, 15));
    // Measured before the release, so it shows the live drag. The release comes at the grab point
    // itself and adds no further movement.
    const QPoint shownDelta = control->pos() - shownBefore;
    QTest::mouseRelease(control, Qt::LeftButton, {}, at);
    EXPECT_EQ(shownDelta, QPoint(40, 30));
    EXPECT_TRUE(editor->View()->SelectionFrame()->HandlesVisible());

    // A press, two moves and a release must add exactly one undo step, not one for each move.
    EXPECT_EQ(editor->Document()->UndoStack()->count(), steps + 1);
    const QPoint moved = editor->Document()->Object(id)->Position;
    const double f = editor->View()->PhotoPerShown();
    // The drag is in shown pixels and Position in photo pixels, so the distance is scaled by f.
    // The tolerance is one shown pixel plus one photo pixel for rounding: with f = 2, 40 shown
    // pixels should give 80, give or take 3.
    EXPECT_NEAR(moved.x() - before.x(), 40 * f, f + 1);
    EXPECT_NEAR(moved.y() - before.y(), 30 * f, f + 1);
    EXPECT_EQ(control->geometry(), ExpectedShown(editor, id));

    // A smaller window shows the photo smaller: the object stays on the same photo pixels and
    // is drawn where they are, however often the window is resized.
    for (QSize size : {QSize(760, 620), QSize(1000, 800), QSize(700, 560)}) {
        FMain->resize(size);
        QApplication::processEvents();
        // The resize events are handled first, then the card is painted at once, so the geometry
        // read below belongs to the new size.
        editor->ImageCard()->repaint();
        // Compared exactly, with no tolerance: a position worked back from shown pixels would pick
        // up rounding errors over the three sizes.
        EXPECT_EQ(editor->Document()->Object(id)->Position, moved);
        EXPECT_EQ(control->geometry(), ExpectedShown(editor, id)) << size.width();
    }

    // Edit > Undo names the step and takes it back; Redo brings it again.
    FMain->UpdateActions();
    // Read after UpdateActions(), which brings the action's state and text up to date with the
    // active document.
    ASSERT_TRUE(FMain->actUndo->isEnabled());
    EXPECT_TRUE(FMain->actUndo->text().startsWith("&Undo")) << FMain->actUndo->text().toStdString();
    FMain->actUndo->trigger();
    EXPECT_EQ(editor->Document()->Object(id)->Position, before);
    FMain->actRedo->trigger();
    EXPECT_EQ(editor->Document()->Object(id)->Position, moved);
}

TEST_F(PhotoWindowTest, ACornerHandleResizesTheObjectInPhotoPixels)
{
    TFImageEditor* editor = OpenPhoto();
    ASSERT_NE(editor, nullptr);
    const int id = editor->AddBalloon(btText);
    // A new balloon becomes the selected object, so the frame and the handle taken from it belong
    // to this balloon.
    THICSelectWindow* frame = editor->View()->SelectionFrame();
    TBlock* corner = frame->Handle(hnBottomRight);
    ASSERT_NE(corner, nullptr);
    const QRect shownBefore = editor->View()->Control(id)->geometry();
    const QPoint at(4, 4);
    QTest::mousePress(corner, Qt::LeftButton, {}, at);
    // These positions are the handle's own, so the total travel depends on where the handle stands
    // at each event. That is why the checks below use lower bounds for the growth and not exact
    // sizes.
    QTest::mouseMove(corner, at + QPoint(30, 15));
    QTest::mouseMove(corner, at + QPoint(60, 30));
    QTest::mouseRelease(corner, Qt::LeftButton, {}, at + QPoint(60, 30));
    const QRect shownAfter = editor->View()->Control(id)->geometry();
    // Pulling the bottom right corner must leave the opposite corner where it was; a resize that
    // also moved the object would fail here.
    EXPECT_EQ(shownAfter.topLeft(), shownBefore.topLeft());
    EXPECT_GT(shownAfter.width(), shownBefore.width() + 40);
    EXPECT_GT(shownAfter.height(), shownBefore.height() + 10);
    EXPECT_EQ(shownAfter, ExpectedShown(editor, id));
    // Together with the line above, this makes the document, the control and the selection frame
    // agree on one rectangle.
    EXPECT_EQ(frame->Bounds(), shownAfter);
    EXPECT_TRUE(editor->IsModified());
}

TEST_F(PhotoWindowTest, TheFrameTurnsRedWhileAnObjectIsPartlyOffThePhoto)
{
    TFImageEditor* editor = OpenPhoto();
    ASSERT_NE(editor, nullptr);
    const int id = editor->AddBalloon(btTalk);
    FMain->UpdateActions();
    EXPECT_EQ(editor->FrameColor(), 0);
    EXPECT_EQ(FMain->StatusText(2), QString());
    // Kept so that the object can be put back exactly where it was and the warning seen to go
    // away.
    const QPoint inside = editor->Document()->Object(id)->Position;
    // Moved through the document and not with the mouse. Only x changes, so the object crosses the
    // left edge alone, by 30 photo pixels.
    editor->Document()->MoveObject(id, QPoint(-30, inside.y()));
    FMain->UpdateActions();
    // Read after UpdateActions() again: the colour and the status text are checked once the window
    // has looked at the object's new place.
    EXPECT_EQ(editor->FrameColor(), 1);
    EXPECT_EQ(editor->ImageCard()->FrameColor(), 1);
    EXPECT_EQ(FMain->StatusText(2),
              "Attention: visible parts of the photo outside the dotted photoframe will not be saved");
    editor->Document()->MoveObject(id, inside);
    FMain->UpdateActions();
    EXPECT_EQ(editor->FrameColor(), 0);
    EXPECT_EQ(FMain->StatusText(2), QString());
}

TEST_F(PhotoWindowTest, DeleteAsksAndSelectsTheLastObjectLeft)
{
    TFImageEditor* editor = OpenPhoto();
    ASSERT_NE(editor, nullptr);
    const int a = editor->AddBalloon(btTalk);
    // Added last and therefore selected. DeleteObject() takes no id and works on the selection, so
    // b is the one the question is about.
    const int b = editor->AddBalloon(btScreem);
    DialogDriver::AnswerNext("No");
    EXPECT_FALSE(editor->DeleteObject());
    EXPECT_NE(editor->Document()->Object(b), nullptr);
    DialogDriver::AnswerNext("Yes");
    EXPECT_TRUE(editor->DeleteObject());
    // The object must be gone from the document and its control from the view; a control left
    // behind would stand for an id that no longer exists.
    EXPECT_EQ(editor->Document()->Object(b), nullptr);
    EXPECT_EQ(editor->View()->Control(b), nullptr);
    EXPECT_EQ(editor->SelectedObject(), a);
    // Undo brings the object and its control back.
    editor->Document()->UndoStack()->undo();
    // Asked for by id again, as the object comes back under the same id after the undo.
    ASSERT_NE(editor->View()->Control(b), nullptr);
    EXPECT_TRUE(editor->View()->Control(b)->isVisible());
}

TEST_F(PhotoWindowTest, ClosingAsksOnlyAfterAChangeWithThePhotosName)
{
    {
        TFImageEditor* editor = OpenPhoto();
        ASSERT_NE(editor, nullptr);
        // No answer is queued here, and the page must be gone as soon as trigger() returns. The
        // block keeps the closed editor's pointer from being used further down.
        FMain->actClose->trigger(); // unchanged: no question
        EXPECT_EQ(FMain->PageCount(), 0);
    }
    TFImageEditor* editor = OpenPhoto();
    ASSERT_NE(editor, nullptr);
    editor->AddBalloon(btTalk);
    QString question;
    // Reads the question while the dialog is up; the answer queued next then dismisses that same
    // dialog.
    DialogDriver::InspectNext([&](QWidget*) { question = DialogDriver::LastDialogText(); });
    DialogDriver::AnswerNext("Cancel");
    FMain->actClose->trigger();
    // The photo is named without its folder and extension: beach.jpg appears as beach.
    EXPECT_TRUE(question.contains("You have changed the photo beach. Save changes?")) << question.toStdString();
    EXPECT_EQ(FMain->PageCount(), 1);

    // Yes saves the photo with its balloon, then closes.
    // Written an hour ago, so a save now is seen without waiting for the clock.
    const QDateTime written = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile photo(Photo);
        // ReadWrite opens the file without emptying it, so the time can be set and the picture
        // stays whole. The block closes the file before the editor saves over it.
        ASSERT_TRUE(photo.open(QIODevice::ReadWrite) && photo.setFileTime(written, QFileDevice::FileModificationTime));
    }
    DialogDriver::AnswerNext("Yes");
    FMain->actClose->trigger();
    EXPECT_EQ(FMain->PageCount(), 0);
    EXPECT_GT(QFileInfo(Photo).lastModified(), written);
    EXPECT_EQ(QImageReader(Photo).format(), "jpeg");
}

TEST_F(PhotoWindowTest, ANewPhotoSavedAsXIsXJpgInTheCurrentAlbum)
{
    {
        QFile index(AlbumIndexFile()); // an empty album index
        // Opening for writing is enough to create the file with no content. It is closed at the
        // end of the block, before CreateAlbum() is called.
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    }
    const QString folder = CreateAlbum("Holiday");
    ASSERT_FALSE(folder.isEmpty());
    const QString album = AlbumsFolder() + "/" + folder + "/";
    // Makes the new album the current one; the dialog's title and the folder of the saved file are
    // both checked against it.
    VimoSettings::SetAlbum(album);
    DialogDriver::AnswerNext("OK"); // the new photo's size: 640 x 480
    FMain->actNewDesktop->trigger();
    auto* window = qobject_cast<TFCreateDesktop*>(FMain->ActiveDocument());
    ASSERT_NE(window, nullptr);
    window->AddBalloon(btText);
    FMain->UpdateActions();
    EXPECT_TRUE(window->FileName().isEmpty());
    // A photo without a file name has nothing to save over, so Save stays off although the photo
    // was changed. Save As gives it a name, and Save is on at the end of the test.
    EXPECT_FALSE(FMain->actSave->isEnabled()) << window->FileName().toStdString(); // no name yet
    QString caption;
    // Fills in the name without an extension; the OK queued below then accepts it. The .jpg
    // expected later must be added by the save itself.
    DialogDriver::InspectNext([&](QWidget* dialog) {
        caption = dialog->windowTitle();
        dialog->findChild<QLineEdit*>("edtName")->setText("x");
    });
    DialogDriver::AnswerNext("OK");
    FMain->actSaveAs->trigger();
    EXPECT_EQ(caption, "Save (Album: Holiday)");
    const QString saved = JoinPath(album, "x.jpg");
    EXPECT_EQ(window->FileName(), saved);
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(QImageReader(saved).format(), "jpeg");
    EXPECT_EQ(QImage(saved).size(), QSize(640, 480));
    EXPECT_EQ(window->Caption(), "x");
    EXPECT_FALSE(window->IsModified());
    FMain->UpdateActions();
    EXPECT_TRUE(FMain->actSave->isEnabled());
}

TEST_F(PhotoWindowTest, CloseAllAsksEveryModifiedPageAndStopsAtCancel)
{
    TFImageEditor* first = OpenPhoto();
    ASSERT_NE(first, nullptr);
    first->AddBalloon(btTalk);
    DialogDriver::AnswerNext("OK"); // the new photo's size: 640 x 480
    FMain->actNewDesktop->trigger();
    // Cast to TPhotoForm, which both kinds of photo page convert to, since the test needs nothing
    // specific to a new photo here.
    auto* second = qobject_cast<TPhotoForm*>(FMain->ActiveDocument());
    ASSERT_NE(second, nullptr);
    second->AddBalloon(btThink);
    // The last page is asked first: No closes it, Cancel keeps the other.
    DialogDriver::AnswerNext("No");
    // Cancel is queued from inside the callback while a dialog is open, not up front beside No, so
    // that it is left for the second question.
    DialogDriver::InspectNext([](QWidget*) { DialogDriver::AnswerNext("Cancel"); });
    FMain->actCloseAll->trigger();
    EXPECT_EQ(FMain->PageCount(), 1);
    // The page whose question was cancelled stays open and active, while the one closed with No is
    // not brought back.
    EXPECT_EQ(FMain->ActiveDocument(), first);
}

} // namespace

// Saving over a photo larger than the save limit asks with both sizes; "Always full" is kept
// in Vimo.ini and the next such save asks nothing.
TEST_F(PhotoWindowTest, SavingOverALargerPhotoAsksTheSizeAndCanRememberFullSize)
{
    // Replaces the fixture's photo before OpenPhoto() reads the path, with one above the save
    // limit.
    Photo = MakeTestPhoto(Box.Path("photos/large.jpg"), 2000, 1500);
    TFImageEditor* editor = OpenPhoto();
    ASSERT_NE(editor, nullptr);
    // Reads the size from the file at each call, so it shows what is on disk and not what the
    // editor holds. If reading fails, size stays invalid and matches none of the expected sizes.
    const auto savedSize = [&] {
        QSize size;
        EXPECT_TRUE(ReadImageSize(Photo, size));
        return size;
    };

    // Cancel: nothing written, no error message.
    editor->AddBalloon(btTalk);
    QString question;
    DialogDriver::InspectNext([&](QWidget*) { question = DialogDriver::LastDialogText(); });
    DialogDriver::AnswerNext("Cancel");
    // With false the photo is saved over its own file; true, used in the last test, brings up the
    // save dialog. A cancelled question counts as not saved.
    EXPECT_FALSE(editor->SavePhoto(false));
    // The question must name the present size and the reduced one, in which both sides come down
    // to roughly four fifths.
    EXPECT_TRUE(question.contains("2000 x 1500")) << question.toStdString();
    EXPECT_TRUE(question.contains("1594 x 1193")) << question.toStdString();
    // After Cancel the change is still pending and the file is untouched, so the same editor can
    // go on to the next answer.
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(savedSize(), QSize(2000, 1500));

    // No: the save limit.
    DialogDriver::AnswerNext("No");
    ASSERT_TRUE(editor->SavePhoto(false));
    EXPECT_EQ(savedSize(), QSize(1594, 1193));
    FMain->actClose->trigger();

    // Made anew because the save above left the file at 1594 x 1193, which no longer exceeds the
    // limit and would raise no question.
    Photo = MakeTestPhoto(Box.Path("photos/large.jpg"), 2000, 1500);
    editor = OpenPhoto();
    ASSERT_NE(editor, nullptr);
    editor->AddBalloon(btTalk);
    DialogDriver::AnswerNext("Always full");
    ASSERT_TRUE(editor->SavePhoto(false));
    EXPECT_EQ(savedSize(), QSize(2000, 1500));
    // Checked twice: through the settings and in the ini file itself, so a value held in memory
    // alone would not pass.
    EXPECT_TRUE(VimoSettings::SaveFullSize());
    EXPECT_EQ(ReadIniValue(Box.Path("Vimo.ini"), "Save", "FullSize"), "1");

    // Remembered: no question at all.
    editor->AddBalloon(btText);
    // No answer is queued. The new balloon makes the photo modified again, so this is a real save
    // and not one with nothing to do.
    ASSERT_TRUE(editor->SavePhoto(false));
    EXPECT_EQ(savedSize(), QSize(2000, 1500));
    EXPECT_FALSE(editor->IsModified());
}

// A damaged photo opens with what could be read and a notice on its page; saving over it asks.
TEST_F(PhotoWindowTest, ADamagedPhotoShowsANoticeAndSavingOverItAsks)
{
    Photo = MakeTestPhoto(Box.Path("photos/cut.jpg"), 800, 600);
    QByteArray bytes;
    {
        QFile f(Photo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Keeps the first half of the file. The header is at the start and survives, so the size
        // is known and part of the picture can be decoded, while the rest of the data is missing.
        bytes = f.readAll().left(f.size() / 2);
    }
    {
        QFile f(Photo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The byte count is checked so that a short write cannot pass for the intended damage;
        // bytes is also the reference for the comparison further down.
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    TFImageEditor* editor = OpenPhoto();
    ASSERT_NE(editor, nullptr);
    // Damage is not the same as a failed load: unlike the file with no picture in it at all, this
    // one opens for editing and carries a notice.
    ASSERT_FALSE(editor->LoadFailed());
    ASSERT_NE(editor->Notice(), nullptr);
    EXPECT_TRUE(editor->Notice()->isVisible());
    EXPECT_TRUE(editor->Notice()->findChild<QLabel*>()->text().startsWith("This photo's file is damaged"))
        << editor->Notice()->findChild<QLabel*>()->text().toStdString();

    editor->AddBalloon(btTalk);
    QString question;
    DialogDriver::InspectNext([&](QWidget*) { question = DialogDriver::LastDialogText(); });
    DialogDriver::AnswerNext("No");
    EXPECT_FALSE(editor->SavePhoto(false));
    EXPECT_TRUE(question.contains("damaged")) << question.toStdString();
    QFile f(Photo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte for byte: No must leave even a damaged file exactly as it was.
    EXPECT_EQ(f.readAll(), bytes);
    // Closed before the next save, since on some platforms a file that is still open cannot be
    // replaced.
    f.close();

    DialogDriver::AnswerNext("Yes");
    ASSERT_TRUE(editor->SavePhoto(false));
    // The save wrote a whole picture, so the notice about the damaged file no longer applies and
    // must be gone.
    EXPECT_EQ(editor->Notice(), nullptr);
    const TDecodeResult saved = DecodeImageFile(Photo);
    ASSERT_TRUE(saved.Ok());
    // Checked besides Ok(), because a file can be decoded in part and still be reported as
    // corrupt.
    EXPECT_FALSE(saved.CorruptData);
}

// The save-photo dialog offers the formats; the one chosen decides the name's extension and
// what the file holds.
TEST_F(PhotoWindowTest, TheSaveDialogOffersTheFormat)
{
    {
        QFile index(AlbumIndexFile());
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    }
    const QString folder = CreateAlbum("Formats");
    ASSERT_FALSE(folder.isEmpty());
    const QString album = AlbumsFolder() + "/" + folder + "/";
    VimoSettings::SetAlbum(album);
    const struct {
        // An index into the format list, whose order is checked below: 0 is JPEG, 1 PNG and 2 BMP.
        int Format; // -1: as offered
        const char* Saved;
        // The first two bytes expected in the file, so the content is tested and not just the
        // extension: FF D8 starts a JPEG, 89 and P a PNG, BM a bitmap.
        const char* Magic;
    } cases[] = {{-1, "a.jpg", "\xFF\xD8"}, {1, "b.png", "\x89P"}, {2, "c.bmp", "BM"}, {0, "d.jpg", "\xFF\xD8"}};
    // One editor goes through all four cases, so a save starts from the name and format the one
    // before left behind. The last case goes back from BMP to JPEG.
    TFImageEditor* editor = OpenPhoto();
    ASSERT_NE(editor, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Saved);
        QStringList offered;
        QString shown;
        DialogDriver::InspectNext([&](QWidget* dialog) {
            auto* list = dialog->findChild<QComboBox*>("cmbFormat");
            // Inside the callback a failed ASSERT leaves the callback alone, not the test; it does
            // keep the null list from being used.
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i)
                offered << list->itemText(i);
            // Read before the index is changed, so it holds the format the dialog offered by
            // itself; the first case checks that this is JPEG.
            shown = list->currentText();
            if (c.Format >= 0)
                list->setCurrentIndex(c.Format);
            // Types just the first letter, "b" for b.png, so the extension in the saved name has
            // to come from the chosen format.
            dialog->findChild<QLineEdit*>("edtName")->setText(QString::fromLatin1(c.Saved).left(1));
        });
        DialogDriver::AnswerNext("OK");
        ASSERT_TRUE(editor->SavePhoto(true));
        EXPECT_EQ(offered, (QStringList{"JPEG photo (.jpg)", "PNG picture (.png)", "BMP picture (.bmp)"}));
        if (c.Format < 0)
            EXPECT_EQ(shown, "JPEG photo (.jpg)");
        const QString saved = JoinPath(album, c.Saved);
        EXPECT_EQ(editor->FileName(), saved);
        QFile f(saved);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.read(2), QByteArray(c.Magic));
        // The picture is read back at its full 1600 x 1200, so changing the format must not change
        // the size.
        EXPECT_EQ(QImage(saved).size(), QSize(1600, 1200));
    }
}
