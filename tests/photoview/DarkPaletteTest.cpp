// The suite's windows follow the palette: with Fusion and a dark palette their text stays
// readable (light on dark), judged on what the window really paints.
#include "canvas/ImageCard.h"
#include "widgets/HouseStyle.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "photoview/TipDialog.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Builds greys whose luminance equals their channel value: window 53, base 35 and text 235. Text
// thus stands 182 or 200 away from its background, well clear of the limits used in
// ExpectLightTextOnDark.
QPalette DarkPalette()
{
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), text(235, 235, 235);
    // Without a colour group, setColor sets the active, inactive and disabled colours together, so
    // the result does not depend on whether the test window is active.
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 48));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

// The weights add up to 1, so the result stays within 0..255 and can index a table of 256 entries.
// Pure green gives 182, pure blue only 18.
double Luminance(QRgb c) { return 0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c); }

// The background is the grab's most common luminance; the text is the pixel farthest from
// it. Returns how far apart they are (0..255).
int TextContrast(const QImage& grab)
{
    std::vector<int> counts(256, 0);
    const QImage image = grab.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[int(Luminance(image.pixel(x, y)))];
    // With two equally common values, max_element returns the first, which is the darker one.
    const int background = int(std::max_element(counts.begin(), counts.end()) - counts.begin());
    // Measures in both directions, so dark text on light counts as much as light on dark. One
    // pixel is enough to set the result, which keeps thin, smoothed letters measurable.
    int far = 0;
    for (int l = 0; l < 256; ++l)
        if (counts[l] > 0)
            far = std::max(far, std::abs(l - background));
    return far;
}

// The grab of a window's part, with its background's luminance.
struct TGrab {
    QImage Image;
    // Finds the most common luminance in the same way as TextContrast, so both checks speak of the
    // same background.
    int Background() const
    {
        std::vector<int> counts(256, 0);
        const QImage image = Image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[int(Luminance(image.pixel(x, y)))];
        return int(std::max_element(counts.begin(), counts.end()) - counts.begin());
    }
};

class DarkPaletteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps the name and not the pointer, because setStyle deletes the style that was in use.
        OldStyle = QApplication::style()->name();
        OldPalette = QApplication::palette();
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        // Set after the style, so that the dark colours have the last word over any palette the
        // style brings.
        QApplication::setPalette(DarkPalette());
        Res::InstallStringTable(&Res::EditorStringTable());
    }
    void TearDown() override
    {
        QApplication::setPalette(OldPalette);
        // The old style is made anew from its name, and the application takes ownership of it.
        QApplication::setStyle(QStyleFactory::create(OldStyle));
    }

    // Shows the whole window, since a part appears only with it, but grabs the part alone so that
    // its neighbours do not enter the count. It returns a value, so it can use EXPECT but not
    // ASSERT, which needs a void function.
    static QImage Shown(QWidget* part)
    {
        QWidget* window = part->window();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return part->grab().toImage();
    }

    // The part's text stands out from a dark background.
    static void ExpectLightTextOnDark(QWidget* part, const char* what)
    {
        SCOPED_TRACE(what);
        const TGrab grab{Shown(part)};
        // Leaves only this helper, not the calling test, and keeps the pixel counts from running
        // on an empty image.
        ASSERT_FALSE(grab.Image.isNull());
        // The palette's backgrounds of 53 and 35 pass, and a light one fails. Text at 235 on 53
        // differs by 182 and passes below, while black on 53 differs by only 53 and fails.
        EXPECT_LT(grab.Background(), 110);
        EXPECT_GT(TextContrast(grab.Image), 120);
    }

    TSandbox Box;
    QString OldStyle;
    QPalette OldPalette;
};

TEST_F(DarkPaletteTest, MessageDialogText)
{
    CreateMessageDialog();
    // The reference is valid only until DestroyMessageDialog at the end of the test.
    TMessageDialog& dialog = MessageDialog();
    auto* label = dialog.findChild<QLabel*>("Label1");
    ASSERT_NE(label, nullptr);
    label->setText("The photo could not be saved.");
    ExpectLightTextOnDark(label, "message dialog");
    dialog.hide();
    DestroyMessageDialog();
}

TEST_F(DarkPaletteTest, StartUpTipBox)
{
    TShowTipDialog tip;
    tip.SetTip(1);
    // A QTextEdit paints its text on the viewport, so grabbing that leaves the frame and scroll
    // bars out of the measurement.
    ExpectLightTextOnDark(tip.mmTip->viewport(), "tip box");
}

TEST_F(DarkPaletteTest, AlbumCardCaption)
{
    QWidget host;
    auto* card = new TImageCard(&host);
    card->SetHighQuality(false);
    card->SetFilename(MakeTestPhoto(Box.Path("cap.jpg"), 40, 30));
    card->SetCaption("Holiday");
    card->resize(120, 110);
    host.resize(120, 110);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Paints at once and does not wait for the event loop, so the caption is up to date before its
    // label is fetched.
    card->repaint();
    ASSERT_NE(card->CaptionLabel(), nullptr);
    ExpectLightTextOnDark(card->CaptionLabel(), "card caption");
}

TEST_F(DarkPaletteTest, HouseStyledCheckBox)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* box = new QCheckBox("Do not show again", &form);
    layout->addWidget(box);
    // Applied once the check box is in the form, so that what is measured is the box with the
    // house style on top of the dark palette.
    ApplyFormStyle(&form);
    ExpectLightTextOnDark(box, "check box");
}

} // namespace
