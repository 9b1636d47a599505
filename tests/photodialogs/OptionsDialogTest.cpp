// The object properties window on a document: which controls each kind of object enables,
// every handler as a document operation (one undo step each, typing and the slider merged),
// the delete question, the dialogs it opens, and when it shows.
#include "DialogTestSupport.h"
#include "photoview/OptionsDialog.h"
#include "dialogs/PhotoDialogs.h"
#include "photoview/TransparentDialog.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QInputDialog>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace DialogTest;

namespace {

// Each test gets an empty 400 x 300 photo and a window that has no object yet; a test adds an
// object and hands its id to SelectionChanged before it touches the controls.
class OptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenPhoto(Doc);
        Dialog = std::make_unique<TOptionsDialog>();
    }
    void TearDown() override { DialogDriver::CancelPending(); }
    // The index of the undo stack goes up by one for a new step, stays the same when a change is
    // merged into the last one, and goes down on undo. Tests therefore compare it with a value
    // taken just before the action.
    int Steps() { return Doc.UndoStack()->index(); }
    // Dereferences without a check, so the id must belong to an object still in the document.
    // Tests that expect the object to be gone ask Doc.Object(id) directly.
    const TPhotoObject& Obj(int id) const { return *Doc.Object(id); }
    // The directions whose buttons are enabled.
    QList<TBalloonFocus> EnabledDirections() const
    {
        // Relies on the enumerators running without gaps from bfNone to bfBottomRight and on
        // DirectionButtons being indexed by them. The list comes out in enumerator order, so
        // expected lists must be written in that order too.
        QList<TBalloonFocus> focuses;
        for (int focus = bfNone; focus <= bfBottomRight; ++focus)
            if (Dialog->DirectionButtons[focus]->isEnabled())
                focuses << TBalloonFocus(focus);
        return focuses;
    }

    // Declared first, so it is set up before the document and the window and outlives both.
    TSandbox Sandbox;
    TPhotoDocument Doc;
    // Declared after Doc and so destroyed before it: the window never outlives the document it was
    // shown.
    std::unique_ptr<TOptionsDialog> Dialog;
};

// The upper half is magenta and the rest green. At 40 x 20, rows 0 to 9 are magenta and 10 to 19
// green, so the points (1, 1) and (5, 15) used by the transparency test lie in different colours.
QImage TwoColourPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(qRgb(0, 200, 0));
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(250, 0, 250));
    return image;
}

} // namespace

TEST_F(OptionsDialogTest, EachKindOfObjectEnablesItsControls)
{
    // One row per kind of object. The flags are filled by position, so a new one must be added at
    // the same place in each row and compared in the loop below.
    struct TCase {
        const char* Name;
        std::function<int(TPhotoDocument&)> Make;
        QList<TBalloonFocus> Directions;
        bool Text, Corner, Font, Color, Line, Border, Scale, Rotate, Transp;
    };
    const TCase cases[] = {
        {"talk balloon", [](TPhotoDocument& d) { return AddBalloon(d, btTalk); }, {bfNone, bfTopLeft, bfTop, bfTopRight, bfLeft, bfRight, bfBottomLeft, bfBottom, bfBottomRight},
         true, true, true, true, true, false, false, false, false},
        {"talk balloon without border",
         [](TPhotoDocument& d) {
             // Built by hand because AddBalloon has no way to take the border off. Without it a
             // talk balloon loses the four straight directions and keeps the centre and the
             // diagonals, like the thought balloon.
             TPhotoObject o = NewBalloonObject(btTalk);
             ObjectRules::SetBorderVisible(o, false);
             return d.AddObject(o);
         },
         {bfNone, bfTopLeft, bfTopRight, bfBottomLeft, bfBottomRight}, true, true, true, true, true, false, false, false, false},
        {"thought balloon: diagonals and centre only", [](TPhotoDocument& d) { return AddBalloon(d, btThink); },
         {bfNone, bfTopLeft, bfTopRight, bfBottomLeft, bfBottomRight}, true, true, true, true, true, false, false, false, false},
        {"stress balloon: no direction", [](TPhotoDocument& d) { return AddBalloon(d, btScreem); }, {},
         true, true, true, true, true, false, false, false, false},
        {"text field: rotate too", [](TPhotoDocument& d) { return AddBalloon(d, btText); }, {},
         true, true, true, true, true, false, false, true, false},
        {"picture", [](TPhotoDocument& d) { return AddPicture(d, TwoColourPicture(40, 20)); }, {},
         false, false, false, false, true, true, true, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The objects pile up in one document, so the window must follow the id it is given and
        // not, for example, the first or last object.
        const int id = c.Make(Doc);
        Dialog->SelectionChanged(&Doc, id);
        EXPECT_EQ(EnabledDirections(), c.Directions);
        EXPECT_EQ(Dialog->mmBaloonText->isEnabled(), c.Text);
        EXPECT_EQ(Dialog->tbBaloonCorner->isEnabled(), c.Corner);
        EXPECT_EQ(Dialog->sbFont->isEnabled(), c.Font);
        EXPECT_EQ(Dialog->sbColor->isEnabled(), c.Color);
        EXPECT_EQ(Dialog->sbLineColor->isEnabled(), c.Line);
        EXPECT_EQ(Dialog->cbBorder->isEnabled(), c.Border);
        EXPECT_EQ(Dialog->sbScalePicture->isEnabled(), c.Scale);
        EXPECT_EQ(Dialog->sbRotate->isEnabled(), c.Rotate);
        EXPECT_EQ(Dialog->sbAdvanced->isEnabled(), c.Transp);
        // Compared with the object and not with the table, because the state differs between
        // kinds: a text field starts out transparent, a picture opaque.
        EXPECT_EQ(Dialog->cbTransparent->isChecked(), Obj(id).Transparent);
        // "Transparent" only shows the state; the menus and the Transp... dialog change it.
        EXPECT_FALSE(Dialog->cbTransparent->isEnabled());
        EXPECT_TRUE(Dialog->isVisible());
    }
    // Id 0 stands for no selection: the controls are disabled and the window goes away.
    Dialog->SelectionChanged(&Doc, 0);
    EXPECT_TRUE(EnabledDirections().isEmpty());
    EXPECT_FALSE(Dialog->mmBaloonText->isEnabled());
    EXPECT_FALSE(Dialog->sbRotate->isEnabled());
    EXPECT_FALSE(Dialog->isVisible());
}

// Follows the undo index through two rounds of typing. Keystrokes merge while the field keeps the
// focus, and losing it closes the step.
TEST_F(OptionsDialogTest, TypingChangesTheTextAsOneStepUntilTheFieldIsLeft)
{
    const int id = AddBalloon(Doc, btTalk);
    Dialog->SelectionChanged(&Doc, id);
    QApplication::setActiveWindow(Dialog.get());
    Dialog->mmBaloonText->setFocus();
    // Taken after the balloon was added, so that adding it is not counted.
    const int before = Steps();
    QTest::keyClicks(Dialog->mmBaloonText, "Hello");
    EXPECT_EQ(Obj(id).Look.Text, "Hello");
    // Five keystrokes, one step: each letter is merged into the step the first one began.
    EXPECT_EQ(Steps(), before + 1);
    // Leaving the field ends the step: the next typing is a step of its own.
    Dialog->sbFont->setFocus();
    // Sent by hand so that the test does not depend on the platform having really activated the
    // window and moved the focus.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(Dialog->mmBaloonText, &out);
    // Puts the cursor behind "Hello", so that the new characters are appended wherever the cursor
    // stood before.
    Dialog->mmBaloonText->moveCursor(QTextCursor::End);
    QTest::keyClicks(Dialog->mmBaloonText, " you");
    EXPECT_EQ(Obj(id).Look.Text, "Hello you");
    EXPECT_EQ(Steps(), before + 2);
    // Undo shows in the field.
    Doc.UndoStack()->undo();
    EXPECT_EQ(Dialog->mmBaloonText->toPlainText(), "Hello");
    // The second undo takes back all of "Hello" at once, since its letters were one step.
    Doc.UndoStack()->undo();
    EXPECT_EQ(Dialog->mmBaloonText->toPlainText(), "");
}

TEST_F(OptionsDialogTest, TheCornerSliderIsOneStepPerDragAndEvenAStressBalloonTakesIt)
{
    // A stress balloon has no pointer directions, yet its corner value can be changed like that of
    // the other balloons.
    const int id = AddBalloon(Doc, btScreem);
    Dialog->SelectionChanged(&Doc, id);
    const int before = Steps();
    for (int n : {70, 80, 90, 100})
        Dialog->tbBaloonCorner->setValue(n);
    // The last of the four values wins, and together they count as one step.
    EXPECT_EQ(Obj(id).Shape.CornerDegree, 100);
    EXPECT_EQ(Steps(), before + 1);
    // setValue() alone does not send this signal, so the end of the drag is played by hand. The 40
    // that follows then starts a second step; without the release it would be merged into the
    // first.
    emit Dialog->tbBaloonCorner->sliderReleased();
    Dialog->tbBaloonCorner->setValue(40);
    EXPECT_EQ(Steps(), before + 2);
    Doc.UndoStack()->undo();
    // Undo takes back just the 40, which returns the object to the 100 where the first drag ended.
    EXPECT_EQ(Obj(id).Shape.CornerDegree, 100);
    // The slider shows where the user left it, not the object's value.
    EXPECT_EQ(Dialog->tbBaloonCorner->value(), 40);
}

TEST_F(OptionsDialogTest, DirectionButtonsSetThePointerAsOneStep)
{
    const int id = AddBalloon(Doc, btTalk);
    Dialog->SelectionChanged(&Doc, id);
    for (int focus = bfNone; focus <= bfBottomRight; ++focus) {
        SCOPED_TRACE(focus);
        const int before = Steps();
        Dialog->DirectionButtons[focus]->click();
        EXPECT_EQ(Obj(id).Shape.Focus, TBalloonFocus(focus));
        // At most one, because a click on the direction the balloon already has need not add a
        // step.
        EXPECT_LE(Steps(), before + 1);
    }
    // Each button is the one of its direction.
    EXPECT_EQ(Dialog->DirectionButtons[bfRight]->objectName(), QStringLiteral("ibtnRight"));
    // The names tie the array index to the real button. The loop above would still pass if two
    // buttons were laid out in each other's place, as it looks only at the index.
    EXPECT_EQ(Dialog->DirectionButtons[bfLeft]->objectName(), QStringLiteral("ibtnLeft"));
    EXPECT_EQ(Dialog->DirectionButtons[bfBottomRight]->objectName(), QStringLiteral("ibtnBottomRight"));
    EXPECT_EQ(Dialog->DirectionButtons[bfNone]->objectName(), QStringLiteral("ibtnNone"));
}

TEST_F(OptionsDialogTest, AFillColourMakesATransparentObjectOpaqueAndClearsTheBox)
{
    const int id = AddBalloon(Doc, btText);
    // A precondition: a new text field is transparent, and without that the change to opaque below
    // would prove nothing.
    ASSERT_TRUE(Obj(id).Transparent);
    Dialog->SelectionChanged(&Doc, id);
    ASSERT_TRUE(Dialog->cbTransparent->isChecked());
    const int before = Steps();
    // The answer is queued first, since the click does not return until the colour dialog has
    // closed.
    ChooseColorNext(QColor(255, 255, 0));
    Dialog->sbColor->click();
    EXPECT_EQ(Obj(id).Look.BalloonColor, QColor(255, 255, 0));
    EXPECT_TRUE(Obj(id).Look.ColorSet);
    EXPECT_FALSE(Obj(id).Transparent);
    EXPECT_FALSE(Dialog->cbTransparent->isChecked());
    // Setting the colour and dropping the transparency are one step, so a single undo takes back
    // both.
    EXPECT_EQ(Steps(), before + 1);
}

TEST_F(OptionsDialogTest, LineColourAndCancelledColourDialogs)
{
    const int id = AddBalloon(Doc, btTalk);
    Dialog->SelectionChanged(&Doc, id);
    // Asks for a plain QDialog because rejecting works the same for any dialog class.
    WithNext<QDialog>([](QDialog* d) { d->reject(); });
    Dialog->sbColor->click();
    // A cancelled dialog must not mark the fill colour as set, even if the colour itself would be
    // unchanged.
    EXPECT_FALSE(Obj(id).Look.ColorSet);
    ChooseColorNext(QColor(0, 0, 255));
    Dialog->sbLineColor->click();
    EXPECT_EQ(Obj(id).Look.LineColor, QColor(0, 0, 255));
    EXPECT_TRUE(Obj(id).Look.LineColorSet);
    // The line colour dialog starts at the line colour (not at the fill colour).
    QColor start;
    // The reference to start is good here because the dialog opens and closes within the click
    // below, while the variable still lives.
    WithNext<QColorDialog>([&start](QColorDialog* d) {
        start = d->currentColor();
        d->reject();
    });
    Dialog->sbLineColor->click();
    EXPECT_EQ(start, QColor(0, 0, 255));
}

TEST_F(OptionsDialogTest, RotatingATextFieldTwiceGivesRt180AndFourTimesNone)
{
    const int id = AddBalloon(Doc, btText);
    Dialog->SelectionChanged(&Doc, id);
    // Copied before the first turn, because width and height change places with each quarter turn.
    const QSize size(Obj(id).Shape.Width, Obj(id).Shape.Height);
    // The stored angle runs against the dialog's: turning by 90 from none gives rt270, then rt180,
    // rt90 and back to none.
    const TRotateType expected[] = {rt270, rt180, rt90, rtNone};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // For a text "Swap" is disabled and 90 degrees preselected.
        WithNext<TRotateDialog>([](TRotateDialog* d) {
            EXPECT_FALSE(d->rbSwap->isEnabled());
            EXPECT_TRUE(d->rbRotate->isChecked());
            EXPECT_TRUE(d->rb90->isEnabled());
            EXPECT_FALSE(d->rbHorizontal->isEnabled());
            // Accepts the preselected 90 degrees, so each pass of the loop is one quarter turn.
            d->btnOK->click();
        });
        Dialog->sbRotate->click();
        EXPECT_EQ(Obj(id).Look.RotateType, expected[i]);
        const QSize now(Obj(id).Shape.Width, Obj(id).Shape.Height);
        // After the first and third turn (i = 0 and 2) the text lies on its side and the size is
        // transposed; after the second and fourth it is back to the starting size.
        EXPECT_EQ(now, i % 2 == 0 ? size.transposed() : size);
    }
    // The new angle is the old one minus the turn, modulo 360: none with 270 gives 90, and 90 with
    // 90 gives none. Mirroring does not apply to a text and leaves the angle alone.
    const struct {
        TRotateType From;
        TTurn Choice;
        TRotateType To;
    } turns[] = {{rtNone, tnTurn90, rt270}, {rtNone, tnTurn180, rt180}, {rtNone, tnTurn270, rt90}, {rt90, tnTurn90, rtNone},
                 {rt270, tnTurn270, rtNone}, {rt180, tnMirror, rt180}};
    for (const auto& t : turns)
        EXPECT_EQ(TOptionsDialog::TurnedText(t.From, t.Choice), t.To) << t.From << " " << t.Choice;
}

// Unlike a text, a picture can be swapped as well as turned, and both results are kept in the
// object as a count of turns and a mirror flag.
TEST_F(OptionsDialogTest, APictureSwapsAndTurnsThroughTheRotateDialog)
{
    const int id = AddPicture(Doc, TwoColourPicture(60, 30));
    Dialog->SelectionChanged(&Doc, id);
    const QRect start = Obj(id).Bounds();
    WithNext<TRotateDialog>([](TRotateDialog* d) {
        EXPECT_TRUE(d->rbSwap->isEnabled());
        d->rbRotate->click();
        d->rb270->click();
        d->btnOK->click();
    });
    Dialog->sbRotate->click();
    // The turns are counted in quarters, so 270 degrees is 3.
    EXPECT_EQ(Obj(id).PictureTurns, 3);
    EXPECT_EQ(Obj(id).Bounds().size(), start.size().transposed());
    // The picture turns about its centre: from 60 x 30 at (10, 10) it becomes 30 x 60, and its top
    // left corner moves so that the centre stays.
    EXPECT_EQ(Obj(id).Bounds().center(), start.center());
    WithNext<TRotateDialog>([](TRotateDialog* d) { d->btnOK->click(); }); // swap horizontal at start
    Dialog->sbRotate->click();
    EXPECT_TRUE(Obj(id).PictureMirrored);
}

TEST_F(OptionsDialogTest, DeleteInAnEmptyTextFieldAsksTheDeleteQuestion)
{
    const int id = AddBalloon(Doc, btTalk);
    Dialog->SelectionChanged(&Doc, id);
    // "No" comes first so that the object survives and the same key can ask again.
    DialogDriver::AnswerNext("No");
    QTest::keyClick(Dialog->mmBaloonText, Qt::Key_Delete);
    // The text is read after the dialog has closed, since the key press returns only then.
    EXPECT_EQ(DialogDriver::LastDialogText().contains("Would you like to delete the selected object?"), true);
    ASSERT_NE(Doc.Object(id), nullptr);
    DialogDriver::AnswerNext("Yes");
    QTest::keyClick(Dialog->mmBaloonText, Qt::Key_Delete);
    EXPECT_EQ(Doc.Object(id), nullptr);
    EXPECT_FALSE(Dialog->isVisible());
    // Once its object is deleted, the window must forget the id as well as hide.
    EXPECT_EQ(Dialog->ObjectId(), 0);
}

TEST_F(OptionsDialogTest, DeleteWithTextDeletesCharactersAndAPhotoWindowsCommandIsUsed)
{
    const int id = AddBalloon(Doc, btTalk);
    Dialog->SelectionChanged(&Doc, id);
    QTest::keyClicks(Dialog->mmBaloonText, "ab");
    // With the cursor at the start, Delete removes the "a" in front of it and leaves "b".
    Dialog->mmBaloonText->moveCursor(QTextCursor::Start);
    QTest::keyClick(Dialog->mmBaloonText, Qt::Key_Delete);
    EXPECT_EQ(Obj(id).Look.Text, "b");
    int asked = 0;
    // With a command set, the window calls it in place of its own question, so no dialog answer is
    // queued in this test.
    Dialog->SetDeleteCommand([&asked] { ++asked; });
    QTest::keyClick(Dialog->mmBaloonText, Qt::Key_Delete);
    EXPECT_EQ(Obj(id).Look.Text, "");
    // This Delete still had the "b" to remove, so it counts as editing and must not reach the
    // command.
    EXPECT_EQ(asked, 0);
    QTest::keyClick(Dialog->sbFont, Qt::Key_Delete); // any control: the form sees the key first
    EXPECT_EQ(asked, 1);
}

TEST_F(OptionsDialogTest, FontTakesNameStyleAndColourButKeepsTheSize)
{
    const int id = AddBalloon(Doc, btTalk);
    Dialog->SelectionChanged(&Doc, id);
    // The size is kept to compare with, because the font dialog's answer must leave it alone.
    const qreal size = Obj(id).Look.Font.pointSizeF();
    WithNext<TFontChooser>([](TFontChooser* d) {
        d->cbStyle->setCurrentIndex(3); // bold italic
        d->cbUnderline->setChecked(true);
        // Queued from inside the font dialog. If it were queued beforehand, it would meet the font
        // dialog itself and fail as the wrong kind.
        ChooseColorNext(QColor(0, 0, 128));
        d->btnColor->click();
        d->accept();
    });
    Dialog->sbFont->click();
    EXPECT_TRUE(Obj(id).Look.Font.bold());
    EXPECT_TRUE(Obj(id).Look.Font.italic());
    EXPECT_TRUE(Obj(id).Look.Font.underline());
    EXPECT_EQ(Obj(id).Look.Font.pointSizeF(), size);
    EXPECT_EQ(Obj(id).Look.FontColor, QColor(0, 0, 128));
}

TEST_F(OptionsDialogTest, BorderAndTransparentBoxesOfAPicture)
{
    const int id = AddPicture(Doc, TwoColourPicture(40, 20));
    Dialog->SelectionChanged(&Doc, id);
    const QRect start = Obj(id).Bounds();
    Dialog->cbBorder->click();
    EXPECT_TRUE(Obj(id).Look.BorderVisible);
    // The border widens the bounds by one pixel on each side: 40 x 20 at (10, 10) becomes 42 x 22
    // at (9, 9).
    EXPECT_EQ(Obj(id).Bounds(), start.adjusted(-1, -1, 1, 1));
    Dialog->SetTransparentBox(true);
    EXPECT_TRUE(Obj(id).Transparent);
    EXPECT_EQ(Dialog->pcOptions->currentIndex(), int(TOptionsDialog::pgOptions));
}

TEST_F(OptionsDialogTest, ScaleChangesSizeOrShowsThePictureAtItsOwnSize)
{
    // A 100 x 50 picture shown at 40 x 20 on a 400 x 300 photo.
    const int id = AddPicture(Doc, TwoColourPicture(100, 50));
    // Makes the shown size differ from the picture's own, so that the two can be told apart in the
    // results.
    ASSERT_TRUE(Doc.SetObjectBounds(id, QRect(10, 10, 40, 20)));
    Dialog->SelectionChanged(&Doc, id);
    WithNext<TImageOptions>([](TImageOptions* d) {
        // The dialog starts from the size shown on the photo, 40 x 20, and not from the picture's
        // 100 x 50.
        EXPECT_EQ(d->Width(), 40);
        EXPECT_EQ(d->Height(), 20);
        EXPECT_TRUE(d->rbChangeSize->isChecked());
        d->Fields->edtPixelsW->setValue(120); // keeps the proportion
        d->btnOK->click();
    });
    Dialog->sbScalePicture->click();
    // 120 is three times the width of 40, so the height goes from 20 to 60 while the top left
    // corner stays.
    EXPECT_EQ(Obj(id).Bounds(), QRect(10, 10, 120, 60));
    WithNext<TImageOptions>([](TImageOptions* d) {
        // With this choice the size typed earlier no longer matters: the result is the picture's
        // own 100 x 50.
        d->rbScale->click();
        d->cbResizeToOriginal->setChecked(true);
        d->btnOK->click();
    });
    Dialog->sbScalePicture->click();
    EXPECT_EQ(Obj(id).Bounds(), QRect(10, 10, 100, 50));
}

TEST_F(OptionsDialogTest, APictureLargerThanThePhotoIsFittedWithTheMessage)
{
    // Added at (10, 10) in its own size, it reaches far beyond the 400 x 300 photo.
    const int id = AddPicture(Doc, TwoColourPicture(800, 200));
    Dialog->SelectionChanged(&Doc, id);
    WithNext<TImageOptions>([](TImageOptions* d) {
        d->rbScale->click();
        d->cbResizeToOriginal->setChecked(true);
        DialogDriver::AnswerNext("OK"); // the message comes after the dialog closed
        d->btnOK->click();
    });
    Dialog->sbScalePicture->click();
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("The original size is too large"));
    // Halved to fit the width, 800 x 200 becomes 400 x 100. At x = 10 it would still stick out on
    // the right, so it moves to 0; y = 10 leaves enough room and stays.
    EXPECT_EQ(Obj(id).Bounds(), QRect(0, 10, 400, 100)); // kept on the photo
    // One that fits, near the corner: moved in as far as needed to lie on the photo.
    const int small = AddPicture(Doc, TwoColourPicture(100, 50));
    ASSERT_TRUE(Doc.SetObjectBounds(small, QRect(350, 280, 20, 10)));
    Dialog->SelectionChanged(&Doc, small);
    WithNext<TImageOptions>([](TImageOptions* d) {
        d->rbScale->click();
        d->cbResizeToOriginal->setChecked(true);
        d->btnOK->click();
    });
    Dialog->sbScalePicture->click();
    // At (350, 280) a 100 x 50 picture would end at 450 and 330, so it moves left by 50 and up by
    // 30.
    EXPECT_EQ(Obj(small).Bounds(), QRect(300, 250, 100, 50));
    // The tighter side sets the scale. For 500 x 500 on 400 x 300 that is the height, 300 / 500,
    // giving 300 x 300. A picture exactly as large as the photo is not too large.
    const struct {
        QSize Picture, Photo, Result;
        bool TooLarge;
    } cases[] = {{{100, 50}, {400, 300}, {100, 50}, false}, {{400, 300}, {400, 300}, {400, 300}, false},
                 {{800, 200}, {400, 300}, {400, 100}, true}, {{200, 600}, {400, 300}, {100, 300}, true},
                 {{500, 500}, {400, 300}, {300, 300}, true}};
    for (const auto& c : cases) {
        bool tooLarge = false;
        EXPECT_EQ(OriginalPictureSize(c.Picture, c.Photo, &tooLarge), c.Result);
        EXPECT_EQ(tooLarge, c.TooLarge);
    }
}

TEST_F(OptionsDialogTest, TransparencyDialogSetsTheColourAndTolerance)
{
    const int id = AddPicture(Doc, TwoColourPicture(40, 20));
    Dialog->SelectionChanged(&Doc, id);
    WithNext<TTransparentDialog>([](TTransparentDialog* d) {
        // Tolerance 25 and the point (1, 1) are what the dialog shows for a picture that was never
        // made transparent.
        EXPECT_EQ(d->Tolerance(), 25);
        EXPECT_EQ(d->PickPoint(), QPoint(1, 1));
        d->SetTolerance(7);
        // Lies in the green lower half, away from the magenta under the starting point.
        d->SetPickPoint(QPoint(5, 15));
        d->btnOK->click();
    });
    Dialog->sbAdvanced->click();
    EXPECT_EQ(Obj(id).Level, 7);
    EXPECT_EQ(QPoint(Obj(id).PickX, Obj(id).PickY), QPoint(5, 15));
    EXPECT_TRUE(Obj(id).Transparent);
    EXPECT_TRUE(Dialog->cbTransparent->isChecked());
    // Cancelled: nothing changes, whatever the dialog showed.
    int steps = Steps();
    // Changes both the tolerance and the box before cancelling, so that a window which applied
    // them while the dialog was open would be caught.
    WithNext<TTransparentDialog>([](TTransparentDialog* d) {
        d->SetTolerance(99);
        d->cbTransparent->setChecked(false);
        d->btnCancel->click();
    });
    Dialog->sbAdvanced->click();
    EXPECT_EQ(Obj(id).Level, 7);
    EXPECT_TRUE(Obj(id).Transparent);
    EXPECT_EQ(Steps(), steps);
}

// Cancel and Escape in the transparency dialog leave an opaque picture opaque (the dialog's box
// is ticked when it opens) and add no undo step; OK with the box ticked makes it transparent.
TEST_F(OptionsDialogTest, CancelledTransparencyDialogChangesNothing)
{
    const struct {
        const char* Name;
        std::function<void(TTransparentDialog*)> Answer;
        bool Transparent;
    } cases[] = {
        {"Cancel", [](TTransparentDialog* d) { d->btnCancel->click(); }, false},
        {"Escape", [](TTransparentDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
        {"Cancel after a pick", [](TTransparentDialog* d) { d->SetPickPoint(QPoint(3, 3)); d->SetTolerance(60);
                                                              d->btnCancel->click(); }, false},
        {"OK", [](TTransparentDialog* d) { d->btnOK->click(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new picture for each case, so that no earlier answer can have changed its state; the
        // assertion below confirms that it starts opaque.
        const int id = AddPicture(Doc, TwoColourPicture(40, 20));
        Dialog->SelectionChanged(&Doc, id);
        ASSERT_FALSE(Obj(id).Transparent);
        // A copy of the whole object, since a reference would show the values after the dialog and
        // compare them with themselves.
        const TPhotoObject before = Obj(id);
        const int steps = Steps();
        bool boxTicked = false;
        WithNext<TTransparentDialog>([&](TTransparentDialog* d) {
            // Noted here and checked after the click, because the box's state can be read only
            // while the dialog is open, before the answer closes it.
            boxTicked = d->cbTransparent->isChecked();
            c.Answer(d);
        });
        Dialog->sbAdvanced->click();
        EXPECT_TRUE(boxTicked);
        EXPECT_EQ(Obj(id).Transparent, c.Transparent);
        // After OK the level and the point may be stored, so they must match the old values just
        // in the cancelled cases.
        if (!c.Transparent) {
            EXPECT_EQ(Steps(), steps);
            EXPECT_EQ(Obj(id).Level, before.Level);
            EXPECT_EQ(QPoint(Obj(id).PickX, Obj(id).PickY), QPoint(before.PickX, before.PickY));
        }
    }
}

TEST_F(OptionsDialogTest, ShowsForASelectionAndHidesWhilePrintingOrOnAnotherPage)
{
    const int id = AddBalloon(Doc, btTalk);
    Dialog->SelectionChanged(&Doc, id);
    EXPECT_TRUE(Dialog->isVisible());
    // Printing hides the window without dropping the selection, which is why it returns below with
    // no new SelectionChanged.
    Dialog->SetPrinting(true);
    EXPECT_FALSE(Dialog->isVisible());
    Dialog->SetPrinting(false);
    EXPECT_TRUE(Dialog->isVisible());
    Dialog->SetPhotoPageActive(false);
    EXPECT_FALSE(Dialog->isVisible());
    // A selection made while another page is active is remembered but not shown; the window
    // appears when the photo page comes back.
    Dialog->SelectionChanged(&Doc, id);
    EXPECT_FALSE(Dialog->isVisible());
    Dialog->SetPhotoPageActive(true);
    EXPECT_TRUE(Dialog->isVisible());
    // Undoing the object's adding takes it away.
    Doc.UndoStack()->undo();
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->ObjectId(), 0);
    Doc.UndoStack()->redo();
    // The window forgot the object on undo, so it is selected again to give the closing below
    // something to take away.
    Dialog->SelectionChanged(&Doc, id);
    // The window must let go of its pointer when told that the document closes, or it would go on
    // referring to one that may soon be destroyed.
    Dialog->DocumentClosed(&Doc);
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->Document(), nullptr);
}

TEST_F(OptionsDialogTest, APictureOpensOnItsOptionsAndOtherObjectsOnTheirText)
{
    const int text = AddBalloon(Doc, btTalk);
    const int picture = AddPicture(Doc, TwoColourPicture(40, 20));
    Dialog->SelectionChanged(&Doc, picture);
    EXPECT_EQ(Dialog->pcOptions->currentIndex(), int(TOptionsDialog::pgOptions));
    // Hidden first, so that the next selection opens the window again and the page it opens on can
    // be checked.
    Dialog->hide();
    Dialog->SelectionChanged(&Doc, text);
    EXPECT_EQ(Dialog->pcOptions->currentIndex(), int(TOptionsDialog::pgText));
}

TEST_F(OptionsDialogTest, ItStandsAtTheRightEdgeOfTheScreen50PixelsAboveTheBottom)
{
    const int id = AddBalloon(Doc, btTalk);
    Dialog->SelectionChanged(&Doc, id);
    // The whole screen counts, not the part left free by a task bar.
    const QRect screen = Dialog->screen()->geometry();
    // The frame is measured, title bar and borders included, as the contents alone would end short
    // of the edge.
    const QRect frame = Dialog->frameGeometry();
    EXPECT_EQ(frame.right(), screen.right());
    // The y axis points down, so 50 pixels higher is a smaller value. QRect counts its last pixel
    // as inside, on both sides of the comparison.
    EXPECT_EQ(frame.bottom(), screen.bottom() - 50);
    // A tool window of its main window, never above other programs.
    EXPECT_FALSE(Dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(Dialog->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(Dialog->windowTitle(), "Object properties");
}

TEST_F(OptionsDialogTest, EditTextFromTheMenuKeepsLineBreaks)
{
    const int id = AddBalloon(Doc, btTalk);
    Dialog->SelectionChanged(&Doc, id);
    WithNext<QInputDialog>([](QInputDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Text");
        EXPECT_EQ(d->labelText(), "Enter text");
        // The text goes in with a line break, which a single-line input would not keep.
        d->setTextValue("one\ntwo");
        d->accept();
    });
    const int before = Steps();
    Dialog->EditText();
    EXPECT_EQ(Obj(id).Look.Text, "one\ntwo");
    // The whole text arrives at once and is one step, though it also has to appear in the window's
    // own field.
    EXPECT_EQ(Steps(), before + 1);
    // Editing from the menu leaves the window on the text page.
    EXPECT_EQ(Dialog->pcOptions->currentIndex(), int(TOptionsDialog::pgText));
}
