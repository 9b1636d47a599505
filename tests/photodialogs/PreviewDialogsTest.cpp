// The two dialogs with a live preview: black and white at a threshold, and a picture with
// the colours near a chosen point left out.
#include "DialogTestSupport.h"
#include "photoview/BlackWhiteDialog.h"
#include "photoview/TransparentDialog.h"
#include "support/Sandbox.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <gtest/gtest.h>

using namespace DialogTest;

namespace {

// Pixels with every channel from 0 to 255 in steps, some with a zero channel.
QImage Swatches()
{
    QImage image(4, 2, QImage::Format_RGB888);
    // Index i lands at (i % 4, i / 4), so entry 3, the one with no red, is at (3, 0) and entry 5,
    // the one with no green, is at (1, 1). Tests address the swatches by these positions.
    const QRgb pixels[8] = {qRgb(0, 0, 0),   qRgb(255, 255, 255), qRgb(1, 1, 1),     qRgb(0, 200, 200),
                            qRgb(128, 128, 128), qRgb(200, 0, 200), qRgb(254, 254, 254), qRgb(10, 20, 30)};
    for (int i = 0; i < 8; ++i)
        image.setPixel(i % 4, i / 4, pixels[i]);
    return image;
}

// Alpha is left out of both checks; only the three colour channels count.
bool IsWhite(QRgb p) { return qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 255; }
bool IsBlack(QRgb p) { return qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0; }

class PreviewDialogsTest : public ::testing::Test {
protected:
    void TearDown() override { DialogDriver::CancelPending(); }
    TSandbox Sandbox;
};

} // namespace

TEST_F(PreviewDialogsTest, ThresholdsOfTheBlackAndWhitePreview)
{
    TBlackWhiteDialog dialog;
    const QImage source = Swatches();
    dialog.SetPicture(source);
    // A pixel turns white only when all three channels lie above the threshold. At 255 none can,
    // so even white becomes black. At 0 a single zero channel is enough for black, as in (0, 200,
    // 200). At 128 the comparison is strict, so grey 128 becomes black while 254 becomes white.
    const struct {
        int Threshold;
        std::function<bool(QRgb source, QRgb shown)> Rule;
    } cases[] = {
        {255, [](QRgb, QRgb shown) { return IsBlack(shown); }},
        {0, [](QRgb s, QRgb shown) { return (qRed(s) && qGreen(s) && qBlue(s)) ? IsWhite(shown) : IsBlack(shown); }},
        {128, [](QRgb s, QRgb shown) { return (qRed(s) > 128 && qGreen(s) > 128 && qBlue(s) > 128) ? IsWhite(shown) : IsBlack(shown); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Threshold);
        // QSlider signals valueChanged only when its value differs from the one before, so the
        // slider is first moved to another value.
        dialog.tbTolerance->setValue(c.Threshold == 255 ? 254 : 255); // a real move each time
        dialog.tbTolerance->setValue(c.Threshold);
        EXPECT_EQ(dialog.Threshold(), c.Threshold);
        EXPECT_EQ(dialog.edtTolerance->text(), QString::number(c.Threshold));
        // No call to Render comes before this: moving the slider alone must have refreshed the
        // picture.
        const QImage shown = dialog.Rendered();
        ASSERT_EQ(shown.size(), source.size());
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                EXPECT_TRUE(c.Rule(source.pixel(x, y), shown.pixel(x, y))) << x << "," << y;
    }
}

TEST_F(PreviewDialogsTest, TheFieldTheSliderAndTheBoxDriveThePreview)
{
    TBlackWhiteDialog dialog;
    dialog.SetPicture(Swatches());
    dialog.SetThreshold(100);
    dialog.Render();
    dialog.show();
    dialog.edtTolerance->setFocus();
    dialog.edtTolerance->selectAll();
    // The field passes through 2 and 25 on its way to 255, and the slider has to follow to the
    // last value.
    QTest::keyClicks(dialog.edtTolerance, "255");
    EXPECT_EQ(dialog.Threshold(), 255);
    EXPECT_EQ(dialog.tbTolerance->value(), 255);
    // Pixel (1, 0) is the white swatch. It shows black because 255 is not above a threshold of
    // 255.
    EXPECT_TRUE(IsBlack(dialog.Rendered().pixel(1, 0)));
    // Text that is no number counts as 0.
    dialog.edtTolerance->setText("");
    // QLineEdit emits textEdited for user input only and not for setText, so the signal is sent by
    // hand.
    emit dialog.edtTolerance->textEdited("");
    EXPECT_EQ(dialog.Threshold(), 0);
    dialog.cbBlackWhite->setChecked(false);
    // The swatch at (3, 0) is (0, 200, 200), which is neither black nor white, so a preview still
    // using the threshold could not match it.
    EXPECT_EQ(dialog.Rendered().pixel(3, 0), Swatches().pixel(3, 0));
    EXPECT_FALSE(dialog.BlackWhite());
    // Text that cannot be read gives 0, a number above the range is cut to 255, and blanks around
    // a number are ignored.
    EXPECT_EQ(ToleranceOf("abc"), 0);
    EXPECT_EQ(ToleranceOf("300"), 255);
    EXPECT_EQ(ToleranceOf(" 42 "), 42);
}

TEST_F(PreviewDialogsTest, BlackAndWhiteOfTheDocumentIsOneStepAtTheChosenThreshold)
{
    TPhotoDocument doc;
    OpenPhoto(doc, 60, 40);
    // For a photo still in colour the dialog opens ticked at 128, so pressing OK straight away
    // would apply black and white.
    WithNext<TBlackWhiteDialog>([](TBlackWhiteDialog* d) {
        EXPECT_EQ(d->Threshold(), 128);
        EXPECT_TRUE(d->BlackWhite());
        d->tbTolerance->setValue(90);
        d->btnOK->click();
    });
    ASSERT_TRUE(TBlackWhiteDialog::BlackWhitePhoto(&doc, nullptr));
    EXPECT_TRUE(doc.BlackWhite());
    EXPECT_EQ(doc.Threshold(), 90);
    EXPECT_EQ(doc.UndoStack()->count(), 1);
    // Opened again it previews the colour photo at the photo's threshold; unticked is off.
    WithNext<TBlackWhiteDialog>([](TBlackWhiteDialog* d) {
        EXPECT_EQ(d->Threshold(), 90);
        d->cbBlackWhite->setChecked(false);
        // GradientPhoto of the same size serves as the reference for the photo that OpenPhoto put
        // into the document.
        EXPECT_EQ(d->Rendered().pixel(0, 0), GradientPhoto(60, 40).pixel(0, 0));
        d->btnOK->click();
    });
    ASSERT_TRUE(TBlackWhiteDialog::BlackWhitePhoto(&doc, nullptr));
    EXPECT_FALSE(doc.BlackWhite());
    EXPECT_EQ(doc.Photo().pixel(0, 0), GradientPhoto(60, 40).pixel(0, 0));
    DialogDriver::PressKeyInNext(Qt::Key_Escape);
    EXPECT_FALSE(TBlackWhiteDialog::BlackWhitePhoto(&doc, nullptr));
    // Switching on and switching off are a step each, and the cancelled dialog adds none.
    EXPECT_EQ(doc.UndoStack()->count(), 2);
}

TEST_F(PreviewDialogsTest, WithToleranceZeroOnlyTheChosenColourIsSeeThrough)
{
    QImage picture(3, 2, QImage::Format_RGB888);
    picture.fill(qRgb(100, 100, 100));
    // Differs from the rest by 1 in red only, so it stays at tolerance 0 and is left out at 1.
    picture.setPixel(1, 0, qRgb(101, 100, 100));
    picture.setPixel(2, 1, qRgb(100, 100, 100));
    TTransparentDialog dialog;
    dialog.SetPicture(picture);
    // The colour to leave out is the one found at this point of the picture, here (100, 100, 100).
    dialog.SetPickPoint(QPoint(0, 0));
    const struct {
        int Tolerance;
        bool NearOneLeftOut;
    } cases[] = {{0, false}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tolerance);
        dialog.SetTolerance(c.Tolerance);
        // The tolerance is set by the program, so the preview is rendered explicitly before it is
        // read.
        dialog.Render();
        // Converting gives pixels with an alpha channel whatever format the preview uses; a
        // picture without alpha would read as 255 everywhere.
        const QImage shown = dialog.Rendered().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
        // The pixel at (2, 1) does not touch the picked one at a side or corner, yet it goes too.
        EXPECT_EQ(qAlpha(shown.pixel(2, 1)), 0);
        EXPECT_EQ(qAlpha(shown.pixel(1, 0)) == 0, c.NearOneLeftOut);
    }
    dialog.cbTransparent->setChecked(false);
    EXPECT_EQ(qAlpha(dialog.Rendered().convertToFormat(QImage::Format_ARGB32).pixel(0, 0)), 255);
}

TEST_F(PreviewDialogsTest, APressOnThePreviewPicksThePixelUnderIt)
{
    QImage picture(100, 50, QImage::Format_RGB888);
    picture.fill(qRgb(0, 0, 255));
    // The left half stays blue and the right half becomes red, so the colour alone tells which
    // side a point fell on.
    for (int x = 50; x < 100; ++x)
        for (int y = 0; y < 50; ++y)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    picture.setPixel(0, 49, qRgb(0, 255, 0)); // the key colour: the bottom-left pixel
    TTransparentDialog dialog;
    dialog.SetPicture(picture);
    dialog.show();
    // The preview's size is used below to work out mouse positions, so the window must be on
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Starts switched off, so that the press below can be seen to switch it on.
    dialog.cbTransparent->setChecked(false);
    TPreviewImage* preview = dialog.pnPreview->Preview();
    const QSize shown = preview->size();
    ASSERT_FALSE(shown.isEmpty());
    // The picture is 100 x 50, so the height is half the width, rounded down for an odd width.
    EXPECT_EQ(shown.width() * 50 / 100, shown.height()); // the picture's aspect
    // Moving alone already reports the colour under the pointer: a quarter of the width is picture
    // column 25, in the blue half.
    QTest::mouseMove(preview, QPoint(shown.width() / 4, shown.height() / 2));
    EXPECT_EQ(dialog.SelectedColor(), QColor(0, 0, 255));
    QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(shown.width() * 3 / 4, shown.height() / 2));
    EXPECT_TRUE(dialog.Transparent());
    // Three quarters of the width is column 75 and half the height is row 25. One pixel of slack
    // allows for rounding between preview and picture coordinates.
    EXPECT_NEAR(dialog.PickPoint().x(), 75, 1);
    EXPECT_NEAR(dialog.PickPoint().y(), 25, 1);
    EXPECT_EQ(dialog.TransparentColor(), QColor(255, 0, 0));
    const QImage rendered = dialog.Rendered().convertToFormat(QImage::Format_ARGB32);
    // The point at (80, 10) is red like the picked pixel and becomes clear, while (10, 10) in the
    // blue half stays opaque.
    EXPECT_EQ(qAlpha(rendered.pixel(80, 10)), 0);
    EXPECT_EQ(qAlpha(rendered.pixel(10, 10)), 255);
    // The last column of the preview stays on the picture.
    EXPECT_EQ(dialog.PicturePoint(QPoint(shown.width(), shown.height())), QPoint(99, 49));
}

namespace {

// The luminance of Rec. 601 (0.299 R + 0.587 G + 0.114 B), the reference grey tones follow.
int Luminance(QRgb c) { return int(std::lround(0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c))); }

// Every pixel of Shown is grey at the luminance of the same pixel of Source, within 1.
void ExpectGreyTonesOf(const QImage& source, const QImage& shown)
{
    // A failed ASSERT leaves only this helper, so the calling test carries on with its next line.
    ASSERT_EQ(shown.size(), source.size());
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb s = source.pixel(x, y), g = shown.pixel(x, y);
            ASSERT_TRUE(qRed(g) == qGreen(g) && qGreen(g) == qBlue(g)) << x << "," << y;
            ASSERT_LE(std::abs(qRed(g) - Luminance(s)), 1) << x << "," << y;
        }
}

} // namespace

TEST_F(PreviewDialogsTest, GreyTonesArePreviewedAndMadeAsOneStep)
{
    TBlackWhiteDialog dialog;
    const QImage source = GradientPhoto(64, 48);
    dialog.SetPicture(source);
    // Stops the test before the pointer is used if the box was not created.
    ASSERT_NE(dialog.cbGreyTones, nullptr);
    EXPECT_FALSE(dialog.GreyTones()); // the threshold, as before
    dialog.cbGreyTones->setChecked(true);
    // Grey tones do not depend on the threshold, so its slider is locked while they are chosen.
    EXPECT_FALSE(dialog.tbTolerance->isEnabled());
    ExpectGreyTonesOf(source, dialog.Rendered());
    dialog.cbGreyTones->setChecked(false);
    EXPECT_TRUE(dialog.tbTolerance->isEnabled());
    // Without grey tones each result must be pure black or pure white; two distant points of the
    // gradient are sampled.
    for (QRgb c : {dialog.Rendered().pixel(5, 5), dialog.Rendered().pixel(60, 40)})
        EXPECT_TRUE(IsBlack(c) || IsWhite(c));

    TPhotoDocument doc;
    OpenPhoto(doc, 60, 40);
    WithNext<TBlackWhiteDialog>([](TBlackWhiteDialog* d) {
        d->cbGreyTones->setChecked(true);
        d->btnOK->click();
    });
    ASSERT_TRUE(TBlackWhiteDialog::BlackWhitePhoto(&doc, nullptr));
    // Grey tones are a variant of black and white, so both flags are set together. Code that tests
    // BlackWhite alone cannot tell which of the two is in use.
    EXPECT_TRUE(doc.BlackWhite());
    EXPECT_TRUE(doc.GreyTones());
    EXPECT_EQ(doc.UndoStack()->count(), 1);
    ExpectGreyTonesOf(GradientPhoto(60, 40), doc.Photo());
    // The flattened picture is checked as well as the photo, since it has to carry the same grey
    // tones.
    ExpectGreyTonesOf(GradientPhoto(60, 40), doc.Flatten(doc.PhotoSize()));
    // Opened again it shows grey tones ticked; the threshold then is a step of its own.
    WithNext<TBlackWhiteDialog>([](TBlackWhiteDialog* d) {
        EXPECT_TRUE(d->GreyTones());
        d->cbGreyTones->setChecked(false);
        d->btnOK->click();
    });
    ASSERT_TRUE(TBlackWhiteDialog::BlackWhitePhoto(&doc, nullptr));
    EXPECT_FALSE(doc.GreyTones());
    EXPECT_TRUE(IsBlack(doc.Photo().pixel(0, 0)) || IsWhite(doc.Photo().pixel(0, 0)));
    EXPECT_EQ(doc.UndoStack()->count(), 2);
    // Takes back only the change to the threshold. The flag and the pixels must both return to
    // grey.
    doc.UndoStack()->undo();
    EXPECT_TRUE(doc.GreyTones());
    ExpectGreyTonesOf(GradientPhoto(60, 40), doc.Photo());
    // Resized while grey, the photo is made grey again from the resized colour photo.
    ASSERT_TRUE(doc.ResizePhoto(30, 20));
    ASSERT_TRUE(doc.GreyTones());
    ExpectGreyTonesOf(doc.ColorPhoto(), doc.Photo());
    // The stack now holds the grey step and the resize, because pushing the resize dropped the
    // undone threshold step. The first undo restores the size and the second the colours.
    doc.UndoStack()->undo();
    doc.UndoStack()->undo();
    EXPECT_FALSE(doc.BlackWhite());
    EXPECT_EQ(doc.Photo().pixel(0, 0), GradientPhoto(60, 40).pixel(0, 0));
}
