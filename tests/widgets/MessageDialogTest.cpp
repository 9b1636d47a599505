// The message dialog driven for real: buttons clicked and keys pressed in the shown window.
#include "widgets/MessageDialog.h"

#include "support/DialogDriver.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Opens the message dialog through Execute() and checks its answers, layout and custom button.
// Execute() returns only when the dialog has closed, so a test first queues with DialogDriver what
// is to happen in the next window and then makes the call. Whatever needs the open window is read
// inside the queued lambda and copied to locals, because the buttons are freed and the caption is
// reset when the call ends. CustomCaption and OnCustomClick last for one call and must be set
// again before the next. Buttons are looked up by the text the user sees, skipping hidden ones.
TDlgButton* ButtonByText(QWidget* dialog, const QString& text)
{
    for (TDlgButton* b : dialog->findChildren<TDlgButton*>())
        if (b->isVisible() && b->text() == text)
            return b;
    // Null when no visible button has exactly this text. The tests click the result directly, so
    // the text they pass must match the caption.
    return nullptr;
}

// Keeps the order of Buttons(), which the expected lists rely on. The driver hands over a plain
// QWidget, so the cast holds only when the open window is the message dialog.
QStringList VisibleButtons(QWidget* dialog)
{
    QStringList texts;
    for (TDlgButton* b : static_cast<TMessageDialog*>(dialog)->Buttons())
        if (b->isVisible())
            texts << b->text();
    return texts;
}

// A child counts as visible only while its window is shown, so this has to run with the dialog
// open. Names are joined, so two pictures shown at once give a text like "imOther,imError" and
// fail the comparison; no picture gives an empty string.
QString VisiblePicture(QWidget* dialog)
{
    QStringList names;
    for (const char* name : {"imOther", "imWarning", "imError", "imHappy"})
        if (auto* l = dialog->findChild<QLabel*>(name); l && l->isVisible())
            names << name;
    return names.join(',');
}

class MessageDialogTest : public ::testing::Test {
protected:
    // Runs before each test, so the dialog exists by the first MessageDialog() call.
    void SetUp() override { CreateMessageDialog(); }
};

// Buttons is a set of flags, while DefaultButton is an index: 0 Yes, 1 No, 2 Cancel, 3 OK, 5
// custom. The flag of index i is 1 << i.
struct TAnswerCase {
    // Becomes part of the test's name, so it must be unique in the list and hold only letters,
    // digits and underscores.
    const char* Name;
    unsigned Buttons;
    int DefaultButton;
    const char* ClickText; // or null to press Key
    int Key;
    int Expected;
};

class MessageDialogAnswer : public MessageDialogTest, public ::testing::WithParamInterface<TAnswerCase> {};

TEST_P(MessageDialogAnswer, ReturnsTheAnswer)
{
    const TAnswerCase& c = GetParam();
    if (c.ClickText)
        DialogDriver::AnswerNext(c.ClickText);
    else
        DialogDriver::PressKeyInNext(c.Key);
    EXPECT_EQ(MessageDialog().Execute("Question?", mkAttention, c.Buttons, c.DefaultButton), c.Expected);
    EXPECT_FALSE(MessageDialog().isVisible());
}

// Escape gives drNone whatever is offered, even with a lone OK. In YesNoEnterWithNoDefault the
// default is the No button, index 1, so Enter answers drNo; the name does not mean that a default
// is lacking.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageDialogAnswer,
    ::testing::Values(TAnswerCase{"OkClicked", dbOK, 3, "OK", 0, drOK},
                      TAnswerCase{"OkEscape", dbOK, 3, nullptr, Qt::Key_Escape, drNone},
                      TAnswerCase{"OkEnterPressesDefault", dbOK, 3, nullptr, Qt::Key_Return, drOK},
                      TAnswerCase{"YesNoEnterWithNoDefault", dbYes | dbNo, 1, nullptr, Qt::Key_Return, drNo},
                      TAnswerCase{"YesNoKeypadEnter", dbYes | dbNo, 1, nullptr, Qt::Key_Enter, drNo},
                      TAnswerCase{"YesNoEnterWithYesDefault", dbYes | dbNo, 0, nullptr, Qt::Key_Return, drYes},
                      TAnswerCase{"YesNoNoClicked", dbYes | dbNo, 0, "No", 0, drNo},
                      TAnswerCase{"YesNoEscape", dbYes | dbNo, 0, nullptr, Qt::Key_Escape, drNone},
                      TAnswerCase{"YesNoCancelCancel", dbYes | dbNo | dbCancel, 2, "Cancel", 0, drCancel},
                      TAnswerCase{"YesNoCancelEnterOnCancel", dbYes | dbNo | dbCancel, 2, nullptr, Qt::Key_Return, drCancel},
                      TAnswerCase{"NoButtonsEscape", 0, 0, nullptr, Qt::Key_Escape, drNone}),
    [](const auto& info) { return std::string(info.param.Name); });

// Enter answers what the window shows: the focused button, else the default one, else nothing
// (the question stays until Escape). Every button set in use, the focus on each of its buttons
// or on none, and each default button of the set or none (index 4 is never offered).
TEST_F(MessageDialogTest, EnterPressesTheFocusedButtonElseTheDefault)
{
    const unsigned sets[] = {dbOK, dbYes | dbNo, dbYes | dbNo | dbCancel, dbYes | dbNo | dbCustom, dbOK | dbCustom};
    // Looked up by button index, so one table serves both the focus and the default. For dbYes |
    // dbNo with default 1, focus -1 expects results[1] = drNo and focus 0 expects results[0] =
    // drYes. Entry 4 belongs to no button and stands for no answer.
    constexpr int results[] = {drYes, drNo, drCancel, drOK, drNone, drCustom};
    for (unsigned set : sets)
        for (int focus = -1; focus < 6; ++focus)
            for (int def = 0; def < 6; ++def) {
                // Skips a focus or default whose button is not in the set: for dbYes | dbNo, index
                // 2 gives 1 << 2 = 4, which is not among the flags. focus >= 0 is tested first
                // because a shift by -1 is undefined. Default 4 is let through to mean no default,
                // while focus 4 drops out since no set has that flag.
                if ((focus >= 0 && !(set & (1u << focus))) || (def != 4 && !(set & (1u << def))))
                    continue;
                for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
                    const int expected = focus >= 0 ? results[focus] : results[def];
                    bool stayedOpen = false;
                    DialogDriver::InspectNext([&](QWidget* w) {
                        auto* dialog = static_cast<TMessageDialog*>(w);
                        if (focus >= 0) {
                            for (TDlgButton* b : dialog->Buttons())
                                if (b->Index() == focus)
                                    b->setFocus(Qt::TabFocusReason);
                        } else {
                            // The dialog takes the focus itself, so no button has it and only the
                            // default can answer.
                            w->setFocus(Qt::OtherFocusReason);
                        }
                        QTest::keyClick(w->focusWidget(), Qt::Key(key));
                        // Read before the Escape below, which hides the window in any case. That
                        // Escape is sent only when Enter did nothing, as Execute() would otherwise
                        // never return; it answers drNone, just what such a row expects.
                        stayedOpen = w->isVisible();
                        if (stayedOpen)
                            QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
                    });
                    MessageDialog().CustomCaption = "Show";
                    const int answer = MessageDialog().Execute("Overwrite?", mkAttention, set, def);
                    const QString row = QString("set %1, focus %2, default %3, key %4").arg(set).arg(focus).arg(def).arg(key);
                    EXPECT_EQ(answer, expected) << row.toStdString();
                    EXPECT_EQ(stayedOpen, expected == drNone) << row.toStdString();
                }
            }
}

// Tab moves the focus as the user sees it, and Enter then presses the button Tab reached.
TEST_F(MessageDialogTest, TabThenEnterAnswersTheButtonTabReached)
{
    // Tabs are counted from the default button, which has the focus when the window opens. Tab
    // follows index order and wraps: with Yes, No and Cancel and default 2, one Tab comes round to
    // Yes.
    struct {
        unsigned Buttons;
        int DefaultButton;
        int Tabs;
        int Expected;
    } cases[] = {{dbYes | dbNo, 0, 1, drNo},
                 {dbYes | dbNo, 1, 1, drYes},
                 {dbYes | dbNo | dbCancel, 0, 2, drCancel},
                 {dbYes | dbNo | dbCancel, 2, 1, drYes}};
    for (const auto& c : cases) {
        QString focused;
        DialogDriver::InspectNext([&](QWidget* w) {
            // focusWidget() is asked again for each key, because every Tab moves the focus and the
            // next key belongs to the new holder.
            for (int i = 0; i < c.Tabs; ++i)
                QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
            // Serves the failure message only, and is taken before Return closes the window.
            focused = qobject_cast<QPushButton*>(w->focusWidget()) ? static_cast<QPushButton*>(w->focusWidget())->text()
                                                                   : QString();
            QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        });
        EXPECT_EQ(MessageDialog().Execute("Overwrite?", mkAttention, c.Buttons, c.DefaultButton), c.Expected)
            << c.Buttons << " default " << c.DefaultButton << " tabs " << c.Tabs << " focus " << focused.toStdString();
    }
}

TEST_F(MessageDialogTest, KindsSetCaptionAndPicture)
{
    // Kind 0 counts as information. An unknown kind such as 7 gets the Message caption and no
    // picture.
    struct {
        int Kind;
        const char* Caption;
        const char* Picture;
    } cases[] = {{mkError, "Error message", "imError"},
                 {mkInformation, "Information", "imOther"},
                 {0, "Information", "imOther"},
                 {mkAttention, "Attention", "imWarning"},
                 {mkMessage, "Message", "imHappy"},
                 {7, "Message", ""}};
    for (const auto& c : cases) {
        QString caption, picture;
        QSize pictureSize;
        DialogDriver::InspectNext([&](QWidget* w) {
            caption = w->windowTitle();
            picture = VisiblePicture(w);
            if (auto* l = w->findChild<QLabel*>(c.Picture))
                pictureSize = l->size();
            ButtonByText(w, "OK")->click();
        });
        EXPECT_EQ(MessageDialog().Execute("Text", c.Kind, dbOK, 3), drOK);
        EXPECT_EQ(caption, c.Caption) << c.Kind;
        EXPECT_EQ(picture, c.Picture) << c.Kind;
        if (*c.Picture) {
            EXPECT_EQ(pictureSize, QSize(33, 37)) << c.Kind;
        }
        EXPECT_EQ(MessageDialog().windowTitle(), "Message") << "caption back after close";
    }
}

TEST_F(MessageDialogTest, ButtonsAreSpreadEvenlyInIndexOrder)
{
    // With n buttons the width of 322 is cut into n + 1 parts and each button is centred on a cut:
    // left = 322 / (n + 1) * i - 40, with i from 1 and 40 as half a button. The whole-number
    // division comes first. Two buttons: 322 / 3 = 107, so 67 and 174. Three: 322 / 4 = 80, so 40,
    // 120 and 200.
    struct {
        unsigned Buttons;
        QStringList Texts;
        QList<int> Lefts;
    } cases[] = {
        {dbOK, {"OK"}, {322 / 2 - 40}},
        {dbYes | dbNo, {"Yes", "No"}, {322 / 3 - 40, 322 / 3 * 2 - 40}},
        {dbYes | dbNo | dbCancel, {"Yes", "No", "Cancel"}, {40, 120, 200}},
        {dbYes | dbNo | dbCustom, {"Yes", "No", "Show"}, {40, 120, 200}},
        {dbOK | dbCustom, {"OK", "Show"}, {322 / 3 - 40, 322 / 3 * 2 - 40}},
    };
    for (const auto& c : cases) {
        QStringList texts;
        QList<int> lefts;
        QList<int> tops;
        QSize size;
        QString defaultText;
        DialogDriver::InspectNext([&](QWidget* w) {
            size = w->size();
            for (TDlgButton* b : static_cast<TMessageDialog*>(w)->Buttons()) {
                texts << b->text();
                lefts << b->x();
                tops << b->y();
                EXPECT_EQ(b->size(), QSize(80, 25));
                if (b->isDefault())
                    defaultText = b->text();
            }
            QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
        });
        MessageDialog().CustomCaption = "Show";
        MessageDialog().Execute("Spread", mkMessage, c.Buttons, 1);
        EXPECT_EQ(texts, c.Texts);
        EXPECT_EQ(lefts, c.Lefts);
        EXPECT_EQ(size, QSize(322, 125));
        for (int top : tops)
            EXPECT_EQ(top, 125 - 60);
        // Default index 1 is passed for every set, but only those with dbNo have that button, so
        // the default is checked for them alone.
        if (c.Buttons & dbNo) {
            EXPECT_EQ(defaultText, "No");
        }
    }
}

TEST_F(MessageDialogTest, WithoutButtonsTheWindowIsLowerAndTheCloseBoxAnswersNone)
{
    QSize size;
    DialogDriver::InspectNext([&](QWidget* w) {
        size = w->size();
        // Stands in for the close box; there is no button to click in this window.
        w->close();
    });
    EXPECT_EQ(MessageDialog().Execute("No buttons", mkInformation, 0, 0), drNone);
    EXPECT_EQ(size, QSize(322, 103));
}

TEST_F(MessageDialogTest, CustomButtonKeepsTheDialogOpenWhileItsActionRuns)
{
    int calls = 0;
    bool senderIsTheButton = false;
    bool openDuringAction = false;
    MessageDialog().CustomCaption = "Show photo";
    // The result arrives already set to drCustom, and the action may change it. Having an action
    // is what keeps the window open, since a custom button without one closes it.
    MessageDialog().OnCustomClick = [&](QObject* s, int& result) {
        ++calls;
        auto* button = qobject_cast<TDlgButton*>(s);
        senderIsTheButton = button && button->text() == "Show photo";
        openDuringAction = MessageDialog().isVisible();
        EXPECT_EQ(result, drCustom);
    };
    QStringList shown;
    DialogDriver::InspectNext([&](QWidget* w) {
        shown = VisibleButtons(w);
        // Two clicks show that the button still works after its action has run. No then closes the
        // window with its own answer, and the drCustom of the earlier clicks does not stick.
        ButtonByText(w, "Show photo")->click();
        ButtonByText(w, "Show photo")->click();
        EXPECT_TRUE(w->isVisible());
        ButtonByText(w, "No")->click();
    });
    EXPECT_EQ(MessageDialog().Execute("Delete?", mkAttention, dbYes | dbNo | dbCustom, 1), drNo);
    EXPECT_EQ(shown, (QStringList{"Yes", "No", "Show photo"}));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(openDuringAction);
    EXPECT_TRUE(senderIsTheButton);
    // Both are dropped with the call, so an old action cannot answer a later question. The second
    // Execute() checks this from outside: calls stays at 2.
    EXPECT_EQ(MessageDialog().CustomCaption, QString());
    EXPECT_FALSE(MessageDialog().OnCustomClick);

    // The next call without the custom bit shows no custom button and cannot reach the old action.
    DialogDriver::InspectNext([&](QWidget* w) {
        shown = VisibleButtons(w);
        QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(MessageDialog().Execute("Again", mkAttention, dbYes | dbNo, 0), drNone);
    EXPECT_EQ(shown, (QStringList{"Yes", "No"}));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(MessageDialog().findChildren<TDlgButton*>().isEmpty()) << "buttons freed after the call";
}

TEST_F(MessageDialogTest, CustomButtonWithoutActionClosesAndActionMayChangeTheResult)
{
    MessageDialog().CustomCaption = "More";
    DialogDriver::AnswerNext("More");
    EXPECT_EQ(MessageDialog().Execute("x", mkMessage, dbOK | dbCustom, 3), drCustom);

    MessageDialog().CustomCaption = "More";
    // Escape follows the click, yet Execute() returns 42 and not drNone: the value written by the
    // action is kept.
    MessageDialog().OnCustomClick = [](QObject*, int& result) { result = 42; };
    DialogDriver::InspectNext([](QWidget* w) {
        ButtonByText(w, "More")->click();
        QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(MessageDialog().Execute("x", mkMessage, dbOK | dbCustom, 3), 42);
}

TEST_F(MessageDialogTest, ActionThatClosesTheDialogIsSafe)
{
    MessageDialog().CustomCaption = "Close";
    // reject() runs while the click is still being handled. The answer stays drCustom, not the
    // drNone that a dismissed window gives elsewhere.
    MessageDialog().OnCustomClick = [](QObject*, int&) { MessageDialog().reject(); };
    DialogDriver::AnswerNext("Close");
    EXPECT_EQ(MessageDialog().Execute("x", mkMessage, dbOK | dbCustom, 3), drCustom);
}

TEST_F(MessageDialogTest, NestedExecuteFromTheActionIsRefused)
{
    int nested = 0;
    MessageDialog().CustomCaption = "Nested";
    // This runs inside the outer Execute(). The inner call must return drNone without opening a
    // window, since no answer is queued for it; the outer question stays open and still takes OK.
    MessageDialog().OnCustomClick = [&](QObject*, int&) { nested = MessageDialog().Execute("inner", mkError, dbOK, 3); };
    DialogDriver::InspectNext([](QWidget* w) {
        ButtonByText(w, "Nested")->click();
        ButtonByText(w, "OK")->click();
    });
    EXPECT_EQ(MessageDialog().Execute("outer", mkMessage, dbOK | dbCustom, 3), drOK);
    EXPECT_EQ(nested, drNone);
}

TEST_F(MessageDialogTest, TextShowsWithLineBreaksAndLongTextIsNotCut)
{
    QString label;
    int labelHeight = 0, needed = 0, windowHeight = 0, buttonBottom = 0;
    // Each \r has to come out as a \n in the label, and %S must pass through unchanged. Five lines
    // need more room than the usual height of 125, so the window has to grow.
    const QString text = "Photo %S not found.\rPhoto has been deleted or removed\rline three\rline four\rline five";
    DialogDriver::InspectNext([&](QWidget* w) {
        auto* l = w->findChild<QLabel*>("Label1");
        label = l->text();
        labelHeight = l->height();
        // The height the text takes at the label's present width; a smaller label would cut it.
        needed = l->heightForWidth(l->width());
        windowHeight = w->height();
        // bottom() is y + height - 1, the button's last row, so a value below the window height
        // puts the whole button inside.
        buttonBottom = static_cast<TMessageDialog*>(w)->Buttons().first()->geometry().bottom();
        ButtonByText(w, "OK")->click();
    });
    MessageDialog().Execute(text, mkError, dbOK, 3);
    EXPECT_EQ(label, "Photo %S not found.\nPhoto has been deleted or removed\nline three\nline four\nline five");
    EXPECT_GE(labelHeight, needed);
    EXPECT_GT(windowHeight, 125);
    EXPECT_LT(buttonBottom, windowHeight);
    EXPECT_GT(MessageDialog().findChild<QLabel*>("Label1")->height(), 0);
}

TEST_F(MessageDialogTest, ScreenshotsOfEveryButtonSet)
{
    struct {
        const char* File;
        int Kind;
        unsigned Buttons;
        const char* Text;
    } cases[] = {
        {"message-ok-error.png", mkError, dbOK, "Save photo abort"},
        {"message-yesno-attention.png", mkAttention, dbYes | dbNo,
         "Photo already opened. Open this photo again in a new window?"},
        {"message-yesnocancel-information.png", mkInformation, dbYes | dbNo | dbCancel,
         "Save changes to the photo before closing?"},
        {"message-yesno-custom-message.png", mkMessage, dbYes | dbNo | dbCustom, "Delete this photo from the album?"},
        {"message-ok-custom-information.png", mkInformation, dbOK | dbCustom, "Save photo completed"},
        {"message-none-message.png", mkMessage, 0, "Please wait..."},
    };
    const QString dir = ArtifactsDir();
    for (const auto& c : cases) {
        QImage shot;
        DialogDriver::InspectNext([&](QWidget* w) {
            shot = w->grab().toImage();
            // Without buttons there may be no focus widget, and the key then goes to the window
            // itself.
            QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
        });
        MessageDialog().CustomCaption = "Show photo";
        MessageDialog().Execute(c.Text, c.Kind, c.Buttons, 0);
        // A null image means that nothing was captured, so the test stops before saving it.
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(dir + "/" + c.File)) << c.File;
        // The picture is drawn: its area is not plain background.
        const QImage area = shot.copy(QRect(16, 10, 33, 37).translated(0, 0));
        QSet<QRgb> colours;
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                colours.insert(area.pixel(x, y));
        // The area copied is the picture's 33 by 37 pixels. A flat background would give a single
        // colour, so more than three show that something was drawn there.
        EXPECT_GT(colours.size(), 3) << c.File;
    }
}

} // namespace
