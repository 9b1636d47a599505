// The photo operation dialogs: swap and rotate, new photo size, photo size and file size,
// with their limits, the proportion rule and the document operations they make.
#include "DialogTestSupport.h"
#include "imaging/Codecs.h"
#include "dialogs/PhotoDialogs.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace DialogTest;

namespace {

// Drives the photo dialogs the way a user does and checks what reaches the document or the files
// on disk. A call such as RotatePhoto returns only when its dialog has closed, so each test first
// queues what to do with the coming dialog and then makes the call. Values needed after the dialog
// has gone are copied out of the handler through captured variables. Each test starts with its own
// sandbox and a 40 x 30 photo, and TearDown drops queued handlers that no dialog has used up, so
// that they cannot act in a later test.
class PhotoDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { OpenPhoto(Doc, 40, 30); }
    void TearDown() override { DialogDriver::CancelPending(); }
    TSandbox Sandbox;
    TPhotoDocument Doc;
};

// Types Text into a size field as a user does (select all, then the keys).
void TypeInto(QSpinBox* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    // Typing an empty text would send no key and leave the selected old value standing, so
    // Backspace clears the field instead.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

} // namespace

TEST_F(PhotoDialogsTest, RotateDialogChoicesTurnOrFlipThePhotoAsOneStep)
{
    // The starting photo is kept for two uses: to put it back before each case, and as the source
    // for the pixel comparison.
    const QImage photo = Doc.Photo();
    // The landing points assume clockwise turns of a 40 x 30 photo. At 90 degrees (x, y) goes to
    // (29 - y, x), so (0, 0) lands on (29, 0). At 270 degrees it goes to (y, 39 - x), so (0, 0)
    // lands on (0, 39). Both swap width and height.
    const struct {
        const char* Name;
        std::function<void(TRotateDialog*)> Choose;
        int Choice;
        QSize Size;
        QPoint From, To; // a pixel of the photo and where it lands
    } cases[] = {
        {"confirmed unchanged: swap horizontal", [](TRotateDialog*) {}, tnMirror, {40, 30}, {0, 0}, {39, 0}},
        {"swap vertical", [](TRotateDialog* d) { d->rbVertical->click(); }, tnUpsideDown, {40, 30}, {0, 0}, {0, 29}},
        {"rotate 90", [](TRotateDialog* d) { d->rbRotate->click(); }, tnTurn90, {30, 40}, {0, 0}, {29, 0}},
        {"rotate 180", [](TRotateDialog* d) { d->rbRotate->click(); d->rb180->click(); }, tnTurn180, {40, 30}, {0, 0}, {39, 29}},
        {"rotate 270", [](TRotateDialog* d) { d->rbRotate->click(); d->rb270->click(); }, tnTurn270, {30, 40}, {0, 0}, {0, 39}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this the turns would add up from case to case. The undo count of 1 checked in
        // every pass also relies on it leaving no earlier steps on the stack.
        ASSERT_TRUE(Doc.SetPhoto(photo));
        int choice = -1;
        WithNext<TRotateDialog>([&](TRotateDialog* d) {
            // Only the sub-choices of the selected kind are enabled.
            EXPECT_TRUE(d->rbHorizontal->isEnabled());
            EXPECT_FALSE(d->rb90->isEnabled());
            c.Choose(d);
            EXPECT_EQ(d->rb90->isEnabled(), d->rbRotate->isChecked());
            EXPECT_EQ(d->rbVertical->isEnabled(), d->rbSwap->isChecked());
            // Read while the dialog still exists; the comparison with the table follows after the
            // call has returned.
            choice = d->Choice();
            d->btnOK->click();
        });
        ASSERT_TRUE(TRotateDialog::RotatePhoto(&Doc, nullptr));
        EXPECT_EQ(choice, c.Choice);
        EXPECT_EQ(Doc.PhotoSize(), c.Size);
        EXPECT_EQ(Doc.Photo().pixel(c.To), photo.pixel(c.From));
        EXPECT_EQ(Doc.UndoStack()->count(), 1);
    }
    WithNext<TRotateDialog>([](TRotateDialog* d) { d->btnCancel->click(); });
    EXPECT_FALSE(TRotateDialog::RotatePhoto(&Doc, nullptr));
}

TEST_F(PhotoDialogsTest, NewPhotoListClickSetsTheFieldsAndDoubleClickConfirms)
{
    // A failed ASSERT inside the handler leaves only the lambda; the test itself goes on after it.
    WithNext<TFNewPhotoDialog>([](TFNewPhotoDialog* d) {
        ASSERT_EQ(d->lbSizes->count(), 10);
        EXPECT_EQ(d->lbSizes->item(0)->text(), "640 * 480");
        EXPECT_EQ(d->lbSizes->item(9)->text(), "1200 * 1600");
        EXPECT_EQ(d->Width(), 640);
        EXPECT_EQ(d->Height(), 480);
        QListWidgetItem* item = d->lbSizes->item(6);
        ASSERT_EQ(item->text(), "1280 * 1024");
        // The list's signals are emitted directly, so the test does not depend on where an item is
        // drawn.
        emit d->lbSizes->itemClicked(item);
        EXPECT_EQ(d->Width(), 1280);
        EXPECT_EQ(d->Height(), 1024);
        // A single click only fills the fields. The dialog has to stay open for the double click
        // below, which takes entry 3, 600 x 800, and confirms at once.
        EXPECT_TRUE(d->isVisible());
        emit d->lbSizes->itemDoubleClicked(d->lbSizes->item(3));
    });
    ASSERT_TRUE(TFNewPhotoDialog::NewPhoto(&Doc, nullptr));
    EXPECT_EQ(Doc.PhotoSize(), QSize(600, 800));
    EXPECT_EQ(Doc.Photo().pixel(5, 5), qRgb(255, 255, 255));
    WithNext<TFNewPhotoDialog>([](TFNewPhotoDialog* d) { d->reject(); });
    // A rejected dialog is reported as an empty size, which callers must test before using it.
    EXPECT_TRUE(TFNewPhotoDialog::AskNewPhotoSize(nullptr).isEmpty());
}

TEST_F(PhotoDialogsTest, SizesFrom32To2400AreAcceptedOthersShowTheMessage)
{
    // Both limits belong to the accepted range: 32 and 2400 pass, 31 and 2401 do not. Each refused
    // case has just one bad side, which shows that width and height are both checked.
    const struct {
        int W, H;
        bool Accepted;
    } cases[] = {{32, 32, true}, {2400, 2400, true}, {31, 100, false}, {100, 31, false},
                 {2401, 100, false}, {100, 2401, false}, {0, 100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.W).arg(c.H).toStdString());
        bool stayedOpen = false;
        WithNext<TFNewPhotoDialog>([&](TFNewPhotoDialog* d) {
            d->Fields->SetValues(c.W, c.H);
            // The answer has to be queued before the click, because the click itself opens the
            // message and does not return until it is closed.
            if (!c.Accepted)
                DialogDriver::AnswerNext("OK");
            d->btnOK->click();
            stayedOpen = d->isVisible();
            // After a refusal the dialog is still running, and AskNewPhotoSize would not return
            // unless it were closed here.
            if (stayedOpen)
                d->reject();
        });
        const QSize size = TFNewPhotoDialog::AskNewPhotoSize(nullptr);
        EXPECT_EQ(stayedOpen, !c.Accepted);
        EXPECT_EQ(size.isEmpty(), !c.Accepted);
        if (!c.Accepted) {
            EXPECT_TRUE(DialogDriver::LastDialogText().contains("Values must be greater than 32 and less than 2400."));
        }
    }
}

TEST_F(PhotoDialogsTest, KeepingTheProportionFollowsTheOtherField)
{
    TSizeFields fields(true);
    // The proportion comes from this reference and not from the values last shown. Below, width 2
    // gives height 2, and width 6 then gives 4; scaling from the shown 2 x 2 would give 6.
    fields.SetReference(1600, 1200);
    fields.SetValues(1600, 1200);
    fields.show();
    EXPECT_TRUE(fields.cbKeepScale->isChecked());
    // The keys arrive one by one, so the height follows 8, 80 and 800 and ends at 800 x 1200 /
    // 1600 = 600.
    TypeInto(fields.edtPixelsW, "800");
    EXPECT_EQ(fields.Height(), 600);
    TypeInto(fields.edtPixelsH, "300");
    EXPECT_EQ(fields.Width(), 400);
    // Halves go to the even neighbour: 1200 / 1600 x 2 = 1.5 -> 2, x 6 = 4.5 -> 4.
    TypeInto(fields.edtPixelsW, "2");
    EXPECT_EQ(fields.Height(), 2);
    TypeInto(fields.edtPixelsW, "6");
    EXPECT_EQ(fields.Height(), 4);
    fields.cbKeepScale->setChecked(false);
    TypeInto(fields.edtPixelsW, "1000");
    EXPECT_EQ(fields.Height(), 4);
    // A picture of extreme proportions fills the other field up to what it holds.
    fields.cbKeepScale->setChecked(true);
    // The height asked for is 99999 x 100000 = 9,999,900,000, more than a 32-bit int can hold, so
    // the result has to be limited and must not wrap around.
    fields.SetReference(1, 100000);
    TypeInto(fields.edtPixelsW, "99999");
    EXPECT_EQ(fields.Height(), TPixelField::MaxValue);
}

TEST_F(PhotoDialogsTest, AnEmptiedFieldShowsZeroWhenLeftAndTheCheckRefusesIt)
{
    TSizeFields fields(true);
    fields.SetReference(640, 480);
    fields.SetValues(640, 480);
    fields.show();
    TypeInto(fields.edtPixelsW, "");
    EXPECT_EQ(fields.Width(), 0);
    EXPECT_EQ(fields.Height(), 480); // an emptied field is no number: the other stays
    fields.edtPixelsH->setFocus();
    // The signal is emitted by hand, so the result does not hang on how the platform delivers the
    // change of focus.
    emit fields.edtPixelsW->editingFinished();
    EXPECT_EQ(fields.edtPixelsW->text(), "0");
    // CheckRange reports a bad size in a message box, which needs its answer waiting before the
    // call.
    DialogDriver::AnswerNext("OK");
    EXPECT_FALSE(fields.CheckRange());
}

TEST_F(PhotoDialogsTest, PhotoSizeResizesTheDocumentAsOneStep)
{
    // Replaces the small photo from SetUp with one whose sides divide evenly by the 4 : 3
    // proportion.
    OpenPhoto(Doc, 1600, 1200);
    WithNext<TFResizePhoto>([](TFResizePhoto* d) {
        EXPECT_EQ(d->Width(), 1600);
        EXPECT_EQ(d->Height(), 1200);
        EXPECT_TRUE(d->btnOK->isDefault());
        // A value set by the program follows the proportion rule just as typed keys do: 800 x 1200
        // / 1600 = 600.
        d->Fields->edtPixelsW->setValue(800);
        EXPECT_EQ(d->Height(), 600);
        d->btnOK->click();
    });
    ASSERT_TRUE(TFResizePhoto::ResizePhoto(&Doc, nullptr));
    EXPECT_EQ(Doc.PhotoSize(), QSize(800, 600));
    EXPECT_EQ(Doc.UndoStack()->count(), 1);
    // Escape cancels.
    DialogDriver::PressKeyInNext(Qt::Key_Escape);
    EXPECT_FALSE(TFResizePhoto::ResizePhoto(&Doc, nullptr));
    EXPECT_EQ(Doc.PhotoSize(), QSize(800, 600));
}

TEST_F(PhotoDialogsTest, FileSizeRewritesEveryListedFileInItsOwnFormat)
{
    // The upper-case extension checks that the format is kept for a file named this way too.
    const QString jpeg = MakeTestPhoto(Sandbox.Path("a/one.JPG"), 200, 100);
    const QString bmp = MakeTestPhoto(Sandbox.Path("a/two.bmp"), 300, 100);
    // The order matters, since the first file supplies the size shown and the proportion. The
    // bitmap, 300 x 100, also ends as 100 x 50 and so loses its own proportion.
    const QStringList list { jpeg, bmp };
    TFScaleImage dialog;
    WithNext<TFScaleImage>([](TFScaleImage* d) {
        EXPECT_EQ(d->Width(), 200); // the first file's size
        EXPECT_EQ(d->Height(), 100);
        d->Fields->edtPixelsW->setValue(100);
        EXPECT_EQ(d->Height(), 50);
        d->btnOK->click();
    });
    ASSERT_TRUE(dialog.Execute(list));
    QSize size;
    ASSERT_TRUE(ReadImageSize(jpeg, size));
    EXPECT_EQ(size, QSize(100, 50));
    EXPECT_EQ(ImageKindOf(jpeg), TImageKind::Jpeg);
    ASSERT_TRUE(ReadImageSize(bmp, size));
    EXPECT_EQ(size, QSize(100, 50));
    EXPECT_EQ(ImageKindOf(bmp), TImageKind::Bmp);
    // Nothing else appeared beside them.
    EXPECT_EQ(QDir(Sandbox.Path("a")).entryList(QDir::Files).size(), 2);
}

TEST_F(PhotoDialogsTest, AnUnreadableFileStopsTheRewritingAndTheDialogStaysOpen)
{
    // The broken file stands between two good ones, so the test can tell what happens before the
    // failure from what happens after it.
    const QString first = MakeTestPhoto(Sandbox.Path("b/first.jpg"), 200, 100);
    const QString broken = WriteFile(Sandbox.Path("b/broken.jpg"), "not a photo");
    const QString last = MakeTestPhoto(Sandbox.Path("b/last.jpg"), 200, 100);
    TFScaleImage dialog;
    bool stayedOpen = false;
    WithNext<TFScaleImage>([&](TFScaleImage* d) {
        // The height follows the first file's 200 x 100, so 64 gives 32.
        d->Fields->edtPixelsW->setValue(64);
        // Queued inside the outer handler because the message appears during the click on OK,
        // while the dialog is still open.
        WithNext<QMessageBox>([](QMessageBox* box) { box->accept(); });
        d->btnOK->click();
        stayedOpen = d->isVisible();
        d->btnCancel->click();
    });
    // False does not mean that nothing was written: files ahead of the failing one keep their new
    // size, while the failing one and those after it stay as they were.
    EXPECT_FALSE(dialog.Execute({ first, broken, last }));
    EXPECT_TRUE(stayedOpen);
    QSize size;
    ASSERT_TRUE(ReadImageSize(first, size));
    EXPECT_EQ(size, QSize(64, 32));
    EXPECT_EQ(ReadFile(broken), QByteArray("not a photo"));
    ASSERT_TRUE(ReadImageSize(last, size));
    EXPECT_EQ(size, QSize(200, 100));
}

TEST_F(PhotoDialogsTest, ThePictureOptionsSwitchModes)
{
    TImageOptions dialog;
    // The two reference values arrive separately, and the proportion rule works only once both are
    // known.
    dialog.SetReferenceWidth(200);
    dialog.SetReferenceHeight(100);
    EXPECT_EQ(dialog.Width(), 200);
    EXPECT_EQ(dialog.Height(), 100);
    EXPECT_EQ(dialog.Mode(), int(TImageOptions::moChangeSize));
    EXPECT_TRUE(dialog.Fields->edtPixelsW->isEnabled());
    EXPECT_FALSE(dialog.cbScaleToProportion->isEnabled());
    // Scale mode locks the pixel fields together with their proportion box and frees the scaling
    // options, the reverse of the size mode above.
    dialog.SetMode(TImageOptions::moScale);
    EXPECT_FALSE(dialog.Fields->edtPixelsW->isEnabled());
    EXPECT_FALSE(dialog.Fields->cbKeepScale->isEnabled());
    EXPECT_TRUE(dialog.cbResizeToOriginal->isEnabled());
    // Without both reference values the proportion rule does nothing.
    TImageOptions empty;
    empty.SetReferenceWidth(200);
    empty.Fields->edtPixelsW->setValue(300);
    EXPECT_EQ(empty.Height(), 0);
}
