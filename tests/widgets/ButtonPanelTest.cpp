// Button panels on a real (offscreen) form: colours, focus rule, Enter, clicks and bevels.
#include "widgets/ButtonPanel.h"
#include "widgets/HouseStyle.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Sends mouse, key, enter and leave events to button panels and checks the colours, states and
// click counts that follow. Hover, click and bevel tests need no window: the events go straight to
// the panel, and grab() paints a widget that was never shown. Focus, Enter and the default panel
// depend on an active window, so those tests use TForm or build a dialog and wait for it. Colour
// numbers carry red in the lowest byte.
constexpr unsigned Silver = 0xC0C0C0;
constexpr unsigned Gray = 0x808080;

// Dialog is declared first because member initialisers run in declaration order and each child
// takes its address. As their parent it also deletes the three widgets, so nothing here frees
// them.
struct TForm {
    QDialog Dialog;
    QLineEdit* Edit = new QLineEdit(&Dialog);
    TButtonPanel* A = new TButtonPanel(&Dialog);
    TButtonPanel* B = new TButtonPanel(&Dialog);
    int ClicksA = 0, ClicksB = 0;

    TForm()
    {
        Dialog.resize(300, 120);
        Edit->setGeometry(10, 10, 120, 24);
        A->setGeometry(10, 50, 100, 40);
        A->SetCaption("First");
        B->setGeometry(150, 50, 100, 40);
        B->SetCaption("Second");
        QObject::connect(A, &TButtonPanel::OnClick, [this](TButtonPanel*) { ++ClicksA; });
        QObject::connect(B, &TButtonPanel::OnClick, [this](TButtonPanel*) { ++ClicksB; });
        Dialog.show();
        Dialog.activateWindow();
        // Focus takes effect only in an active window, so the form is ready only after this wait.
        // ASSERT cannot be used here: it returns from the function, which a constructor does not
        // allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    }
};

// Raised panels are light at their top-left corner, sunk ones dark.
bool LooksSunk(TButtonPanel* panel)
{
    // grab() paints the panel in its present state, so the bevel is judged from the drawing and
    // not from a flag. The corner is compared with the current colour because highlighting changes
    // the face: 0xFFCDB3 is RGB 179, 205, 255 with lightness (255 + 179) / 2 = 217, and a corner
    // below that counts as sunk.
    const QImage image = panel->grab().toImage();
    const QColor corner = image.pixelColor(0, 0);
    return corner.lightness() < ColorFromTColor(panel->Color()).lightness();
}

TEST(ButtonPanel, StartsWithItsOwnColoursAndFont)
{
    TButtonPanel panel;
    EXPECT_EQ(panel.DefaultColor(), 0xFFCDB3u);
    EXPECT_EQ(panel.FocusColor(), 0xFFB48Au);
    EXPECT_EQ(panel.Color(), 0xFFCDB3u);
    EXPECT_TRUE(panel.ClickEnabled());
    EXPECT_FALSE(panel.Active());
    EXPECT_EQ(panel.font().family(), "Comic Sans MS");
    EXPECT_EQ(panel.font().pointSize(), 14);
    // Low byte first: 0x41 = 65 is red, 0x6E = 110 green, 0xAF = 175 blue.
    EXPECT_EQ(ColorFromTColor(0xAF6E41), QColor(65, 110, 175));
}

TEST(ButtonPanel, HoverHighlightsAndLeavingRestores)
{
    TButtonPanel panel;
    int entered = 0, left = 0;
    QObject::connect(&panel, &TButtonPanel::OnMouseEnter, [&](TButtonPanel*) { ++entered; });
    QObject::connect(&panel, &TButtonPanel::OnMouseLeave, [&](TButtonPanel*) { ++left; });
    // Made by hand, so the real pointer's place does not matter. sendEvent() delivers at once, and
    // the state can be read on the next line.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&panel, &enter);
    EXPECT_TRUE(panel.Highlighted());
    EXPECT_EQ(panel.Color(), panel.FocusColor());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&panel, &leave);
    EXPECT_FALSE(panel.Highlighted());
    EXPECT_EQ(panel.Color(), panel.DefaultColor());
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);
}

TEST(ButtonPanel, WithoutClickEnabledClicksAreIgnoredAndColoursGrey)
{
    TButtonPanel panel;
    panel.resize(80, 30);
    int clicks = 0;
    QObject::connect(&panel, &TButtonPanel::OnClick, [&](TButtonPanel*) { ++clicks; });
    panel.SetClickEnabled(false);
    QTest::mouseClick(&panel, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(panel.Color(), Silver);
    EXPECT_EQ(panel.cursor().shape(), Qt::ForbiddenCursor);
    panel.SetDown(true);
    EXPECT_EQ(panel.Color(), Gray) << "the disabled highlight colour";
    // Taken back before clicks are enabled again: a down panel shows the focus colour, and the
    // check for the default colour below would fail.
    panel.SetDown(false);

    panel.SetClickEnabled(true);
    QTest::mouseClick(&panel, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(panel.Color(), panel.DefaultColor());
    EXPECT_EQ(panel.cursor().shape(), Qt::PointingHandCursor);
}

TEST(ButtonPanel, SinksWhilePressedAndADownPanelStaysSunk)
{
    TButtonPanel panel;
    panel.resize(80, 30);
    int clicks = 0;
    QObject::connect(&panel, &TButtonPanel::OnClick, [&](TButtonPanel*) { ++clicks; });
    EXPECT_FALSE(LooksSunk(&panel));
    QTest::mousePress(&panel, Qt::LeftButton);
    EXPECT_TRUE(panel.Pressed());
    EXPECT_TRUE(LooksSunk(&panel));
    // (200, 200) is outside the 80 by 30 panel. The release still goes to this panel and ends the
    // press, but must not count as a click.
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(200, 200)); // released off the panel
    EXPECT_FALSE(LooksSunk(&panel));
    EXPECT_EQ(clicks, 0);

    // Down and Pressed are separate states that each sink the bevel, so Pressed can be false
    // afterwards while the panel still looks sunk.
    panel.SetDown(true);
    QTest::mouseClick(&panel, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(panel.Pressed());
    EXPECT_TRUE(LooksSunk(&panel)) << "Down keeps it sunk after release";
    EXPECT_EQ(panel.Color(), panel.FocusColor());
}

TEST(ButtonPanel, FocusMakesOnePanelActiveAndTheDefaultOneElsewhere)
{
    TForm form;
    // On a form already shown, becoming the default also brings the focus at once.
    form.B->SetDefault(true);
    EXPECT_TRUE(form.B->hasFocus());
    EXPECT_TRUE(form.B->Active());

    form.A->setFocus();
    EXPECT_TRUE(form.A->Active());
    EXPECT_FALSE(form.B->Active());
    EXPECT_EQ(form.A->Color(), form.A->FocusColor());
    EXPECT_EQ(form.B->Color(), form.B->DefaultColor());

    form.Edit->setFocus();
    EXPECT_FALSE(form.A->Active());
    EXPECT_TRUE(form.B->Active()) << "the default panel answers while an edit has the focus";
}

TEST(ButtonPanel, EnterPressesTheActivePanel)
{
    TForm form;
    form.B->SetDefault(true);
    form.Edit->setFocus();
    QTest::keyClick(form.Edit, Qt::Key_Return);
    EXPECT_EQ(form.ClicksB, 1);
    EXPECT_EQ(form.ClicksA, 0);

    // A focused panel takes Enter alone: ClicksB stays at 1 although Second is still the default.
    form.A->setFocus();
    QTest::keyClick(form.A, Qt::Key_Return);
    EXPECT_EQ(form.ClicksA, 1);
    EXPECT_EQ(form.ClicksB, 1);
    EXPECT_FALSE(form.A->Pressed()) << "released again after the click";

    form.A->SetClickEnabled(false);
    QTest::keyClick(form.A, Qt::Key_Enter);
    EXPECT_EQ(form.ClicksA, 1);
}

// A dialog that picks its default panel while it is built, before it is shown: "Cancel" comes
// first in the focus chain, "OK" is the default.
struct TDefaultBeforeShowCase {
    const char* Name;
    bool EditFirst;    // a text field ahead of the panels
    bool HideOk;       // the default panel hidden on its own: it cannot take the focus
};

TEST(ButtonPanel, DefaultSetBeforeTheFormIsShownTakesEnter)
{
    const TDefaultBeforeShowCase cases[] = {
        {"panels only", false, false},
        {"a text field first", true, false},
        {"default panel hidden", false, true},
    };
    for (const TDefaultBeforeShowCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QDialog dialog;
        dialog.resize(300, 120);
        if (c.EditFirst)
            (new QLineEdit(&dialog))->setGeometry(10, 10, 120, 24);
        auto* cancel = new TButtonPanel(&dialog);
        cancel->setGeometry(10, 50, 100, 40);
        cancel->SetCaption("Cancel");
        auto* ok = new TButtonPanel(&dialog);
        ok->setGeometry(150, 50, 100, 40);
        ok->SetCaption("OK");
        if (c.HideOk)
            ok->hide();
        // Nothing can hold the focus before show(), so the choice has to last until the form
        // opens.
        ok->SetDefault(true);
        int cancelClicks = 0, okClicks = 0;
        QObject::connect(cancel, &TButtonPanel::OnClick, [&](TButtonPanel*) { ++cancelClicks; });
        QObject::connect(ok, &TButtonPanel::OnClick, [&](TButtonPanel*) { ++okClicks; });

        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (c.HideOk) {
            EXPECT_NE(focus, ok);
            EXPECT_FALSE(ok->Active());
            // Where the focus goes instead is left open, as long as some widget other than the
            // hidden panel has it.
            continue;
        }
        EXPECT_EQ(focus, ok) << "the default panel holds the focus once the form is shown";
        EXPECT_TRUE(ok->Active());
        EXPECT_FALSE(cancel->Active());
        EXPECT_EQ(ok->Color(), ok->FocusColor());
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_EQ(okClicks, 1);
        EXPECT_EQ(cancelClicks, 0);
    }
}

TEST(ButtonPanel, EnterWithNoActivePanelDoesNothing)
{
    // No SetDefault() here, so there is no panel to fall back on while the edit has the focus.
    TForm form;
    form.Edit->setFocus();
    QTest::keyClick(form.Edit, Qt::Key_Return);
    EXPECT_EQ(form.ClicksA + form.ClicksB, 0);
}

TEST(ButtonPanel, FormStyleColoursEveryButtonPanel)
{
    QDialog form;
    auto* plain = new TButtonPanel(&form);
    auto* image = new TImageButtonPanel(&form);
    auto* push = new QPushButton("OK", &form);
    // The style takes its focus colour from the global, which must therefore be set before each
    // ApplyFormStyle(). The second round restyles the same widgets and shows that a later style
    // replaces the earlier one.
    for (unsigned focus : {StyleFocusColor, StyleInstallerFocusColor}) {
        FormFocusColor = focus;
        ApplyFormStyle(&form);
        // The cast gives both list elements one type; without it the loop does not compile.
        for (TButtonPanel* panel : {plain, static_cast<TButtonPanel*>(image)}) {
            EXPECT_EQ(panel->DefaultColor(), 0xAF6E41u);
            EXPECT_EQ(panel->FocusColor(), focus);
            EXPECT_EQ(panel->Color(), 0xAF6E41u);
            EXPECT_EQ(panel->palette().color(QPalette::WindowText), QColor(Qt::white));
            EXPECT_EQ(panel->font().family(), "MS Sans Serif");
        }
        EXPECT_EQ(push->font().family(), "MS Sans Serif");
    }
    // The global outlives this test, and the installer colour would carry over to forms styled
    // later in the same process.
    FormFocusColor = StyleFocusColor;
}

TEST(ImageButtonPanel, PictureFillsThePanelAndMouseReachesThePanel)
{
    TImageButtonPanel panel;
    panel.resize(40, 30);
    EXPECT_TRUE(panel.Picture().isNull());
    EXPECT_EQ(panel.findChild<TButtonImage*>(), nullptr) << "made on first use";
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    panel.SetPicture(picture);
    auto* image = panel.findChild<TButtonImage*>();
    ASSERT_NE(image, nullptr);
    // One pixel stays free on each side: 40 - 2 = 38 and 30 - 2 = 28.
    EXPECT_EQ(image->geometry(), QRect(1, 1, 38, 28));
    EXPECT_EQ(panel.Picture().size(), QSize(16, 16));

    int clicks = 0;
    QObject::connect(&panel, &TButtonPanel::OnClick, [&](TButtonPanel*) { ++clicks; });
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_EQ(image->geometry().topLeft(), QPoint(2, 2)) << "the picture sinks with the panel";
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(image->geometry().topLeft(), QPoint(1, 1));
    // QTest sends the mouse to the panel itself, so the click above does not show that a real one
    // gets through the picture; this attribute does.
    EXPECT_TRUE(image->testAttribute(Qt::WA_TransparentForMouseEvents));

    const QImage shot = panel.grab().toImage();
    EXPECT_EQ(shot.pixelColor(20, 15), QColor(Qt::red));
    // A 16 by 16 picture centred in the 38 pixel width would start at x = 1 + 11 = 12, so red at
    // (3, 3) needs stretching.
    panel.SetStretch(true);
    EXPECT_EQ(panel.grab().toImage().pixelColor(3, 3), QColor(Qt::red));
}

} // namespace
