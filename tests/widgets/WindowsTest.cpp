// The program's windows and the end of the program: the task-bar button routine and the help
// window must never keep a program running after its main window closes.
#include "widgets/DialogPlacement.h"
#include "widgets/ProgramWindow.h"
#include "widgets/HelpWindow.h"
#include "support/DialogDriver.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int StillRunning = 77;

// Runs the program's event loop, does Act in it, and answers how the loop ended: 0 when the
// program ended by itself (its last window closed), StillRunning when it was still running
// long after (a guard, not a measured time).
int RunAndDo(const std::function<void()>& act)
{
    QTimer::singleShot(0, act);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(StillRunning); });
    guard.start(10000);
    return QApplication::exec();
}

// Windows left shown by earlier tests would keep any program running.
void ExpectNoOtherShownWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        ASSERT_FALSE(w->isVisible() && w->testAttribute(Qt::WA_QuitOnClose)) << w->metaObject()->className();
}

void ShowActive(QWidget& w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

TEST(Windows, HideTaskbarButtonTouchesOnlyTheMainWindowAndTheProgramStillEnds)
{
    struct TCase {
        const char* Name;
        bool ShownFirst; // the window is on screen (and active) when the button goes
        bool Explicit;   // HideTaskbarButton(window) rather than the program's main window
    };
    const TCase cases[] = {
        {"main window on screen", true, false},
        {"window passed before it is shown", false, true},
        {"window passed while on screen", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectNoOtherShownWindows();
        QMainWindow main;
        QWidget other; // another top-level window of the program, not shown
        if (c.ShownFirst)
            ShowActive(main);
        if (c.Explicit)
            HideTaskbarButton(&main);
        else
            HideTaskbarButton();
        if (!c.ShownFirst)
            ShowActive(main);
        EXPECT_EQ(main.windowType(), Qt::Tool);
        EXPECT_TRUE(main.isVisible());
        EXPECT_EQ(other.windowType(), Qt::Window) << "only the main window changes";
        EXPECT_EQ(RunAndDo([&] { main.close(); }), 0) << "closing the main window ends the program";
    }
}

TEST(Windows, HelpWindowBelongsToTheMainWindowAndNeverKeepsTheProgramAlive)
{
    struct TCase {
        const char* Name;
        bool FromDialog; // help asked for in a dialog of the main window
    };
    const TCase cases[] = {{"from the main window", false}, {"from a dialog of the main window", true}};
    TSandbox box;
    const QString oldHelp = HelpFile();
    SetHelpFile(WriteFile(box.Path("PhotoHelp.html"),
                          "<html><body><h1 id=\"contents\">Contents</h1><h2 id=\"topic-14\">Photo window</h2></body></html>"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectNoOtherShownWindows();
        QMainWindow main;
        ShowActive(main);
        QDialog dialog(&main);
        if (c.FromDialog)
            ShowActive(dialog);
        ShowHelp("14");
        QPointer<QTextBrowser> help;
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == "HelpWindow")
                help = qobject_cast<QTextBrowser*>(w);
        ASSERT_TRUE(help);
        EXPECT_TRUE(help->isVisible());
        EXPECT_TRUE(help->isWindow());
        EXPECT_EQ(help->parentWidget(), &main);
        EXPECT_EQ(RunAndDo([&] { main.close(); }), 0) << "the help window kept the program running";
        EXPECT_TRUE(!help || !help->isVisible()) << "the help window closes with the main window";
    }
    SetHelpFile(oldHelp);
}

QTextBrowser* ShownHelpWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "HelpWindow" && w->isVisible())
            return qobject_cast<QTextBrowser*>(w);
    return nullptr;
}

// Help asked for in a modal dialog is usable at once: it stands above that dialog (its
// transient, which the window manager keeps above it), it takes keys from the window system
// while the dialog is open (Escape and Ctrl+W close it), and it stays open above the main window
// when the dialog closes. It opens centred on the main window.
TEST(Windows, HelpFromAModalDialogIsAboveItAndTakesTheKeyboard)
{
    TSandbox box;
    const QString oldHelp = HelpFile();
    SetHelpFile(WriteFile(box.Path("PhotoHelp.html"),
                          "<html><body><h1 id=\"contents\">Contents</h1><h2 id=\"topic-05\">Black and white</h2>"
                          "</body></html>"));
    QMainWindow main;
    main.setGeometry(100, 20, 700, 580);
    ShowActive(main);

    for (const auto& closing : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        SCOPED_TRACE(QKeySequence(closing).toString().toStdString());
        QDialog dialog(&main);
        bool shown = false, above = false, closedByKey = false, centred = false;
        DialogDriver::InspectNext([&](QWidget* w) {
            ShowHelp("05");
            QTextBrowser* help = ShownHelpWindow();
            shown = help != nullptr;
            if (!help)
                return w->close(), void();
            above = help->windowHandle()->transientParent() == w->windowHandle();
            centred = help->frameGeometry().center() == main.frameGeometry().center();
            // Through the window system, as a user's key arrives: a blocked window drops it.
            QTest::keyClick(help->windowHandle(), closing.key(), closing.keyboardModifiers());
            closedByKey = QTest::qWaitFor([] { return !ShownHelpWindow(); }, 2000);
            w->close();
        });
        dialog.exec();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(above) << "the help window is not above the dialog it was asked from";
        EXPECT_TRUE(centred);
        EXPECT_TRUE(closedByKey) << "the help window did not take the key while the dialog was open";
        if (QTextBrowser* help = ShownHelpWindow())
            help->close();
    }

    // Still open when the dialog closes, then above the main window.
    {
        QDialog dialog(&main);
        DialogDriver::InspectNext([&](QWidget* w) {
            ShowHelp("05");
            w->close();
        });
        dialog.exec();
        QTextBrowser* help = ShownHelpWindow();
        ASSERT_NE(help, nullptr) << "the help window closed with the dialog";
        EXPECT_EQ(help->windowHandle()->transientParent(), main.windowHandle());
        EXPECT_EQ(help->parentWidget(), &main);
        QTest::keyClick(help->windowHandle(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([] { return !ShownHelpWindow(); }, 2000));
    }
    SetHelpFile(oldHelp);
}

// Dialogs open centred on the window that asked for them: the parent window, the window a
// tool window belongs to (a tool window at the screen's corner does not drag its dialogs
// there), the active window for a dialog without a parent; kept on the screen; a dialog the
// program moved keeps its place.
TEST(Windows, DialogsOpenCentredOnTheWindowThatAskedForThem)
{
    InstallDialogPlacement();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QMainWindow main;
    main.setGeometry(area.left() + 20, area.top() + 30, 420, 300); // well off the screen's centre
    ShowActive(main);
    QWidget tool(&main, Qt::Tool);
    tool.setGeometry(area.right() - 160, area.bottom() - 120, 150, 110); // the bottom-right corner
    tool.show();
    QWidget edge;
    edge.setGeometry(area.right() - 200, area.top() + 200, 180, 120);

    enum TParent { paMain, paTool, paNone, paEdge };
    const struct {
        const char* Name;
        TParent Parent;
        bool MovedByProgram;
    } cases[] = {{"parent main window", paMain, false},
                 {"asked from a tool window", paTool, false},
                 {"no parent, main window active", paNone, false},
                 {"owner at the screen's edge", paEdge, false},
                 {"placed by the program", paTool, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Parent == paEdge)
            ShowActive(edge);
        else
            ShowActive(main);
        QWidget* parent = c.Parent == paMain ? &main : c.Parent == paTool ? &tool : c.Parent == paEdge ? &edge : nullptr;
        QDialog dialog(parent);
        dialog.resize(300, 200);
        const QPoint placed(area.left() + 5, area.top() + 6);
        if (c.MovedByProgram)
            dialog.move(placed);
        QRect frame;
        DialogDriver::InspectNext([&](QWidget* w) {
            frame = w->frameGeometry();
            w->close();
        });
        dialog.exec();
        ASSERT_TRUE(frame.isValid());
        EXPECT_TRUE(area.contains(frame)) << "off the screen";
        if (c.MovedByProgram) {
            EXPECT_EQ(frame.topLeft(), placed);
        } else if (c.Parent == paEdge) {
            EXPECT_EQ(frame.right(), area.right()) << "kept on the screen";
            EXPECT_EQ(frame.center().y(), edge.frameGeometry().center().y());
        } else {
            EXPECT_EQ(frame.center(), main.frameGeometry().center());
        }
        edge.hide();
    }
}

// A picture control takes the size FitImageToPictureSize gives for the picture.
TEST(Windows, PictureControlTakesTheFittedSize)
{
    QWidget w;
    w.resize(300, 200);
    FitImageToPicture(&w, {400, 400});
    EXPECT_EQ(w.size(), QSize(300, 300));
}

} // namespace
