#include "albumwindows/AlbumImportDialogs.h"
#include "albums/AlbumIndex.h"
#include "albumwindows/AlbumManager.h"
#include "albumwindows/PhotoOverview.h"
#include "albumwindows/ThumbnailArea.h"
#include "canvas/ImageCard.h"
#include "widgets/MessageDialog.h"
#include "widgets/ProgressDialog.h"
#include "common/ResourceText.h"
#include "common/IniFile.h"
#include "common/StartupSettings.h"
#include "common/StartupGlobals.h"
#include "common/SystemSettings.h"
#include "document/PhotoDocument.h"
#include "editor/AlbumPage.h"
#include "editor/ImageEditor.h"
#include "editor/MainWindow.h"
#include "photoview/OptionsDialog.h"
#include "editor/ReopenList.h"
#include "editor/Splash.h"
#include "editor/DisplayModeOffer.h"
#include "objects/BalloonTypes.h"
#include "photoview/TipDialog.h"
#include "common/VimoSettings.h"
#include "platform/Registry.h"
#include "platform/FakeTools.h"
#include "support/DialogDriver.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QScreen>
#include <QClipboard>
#include <QMimeData>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QAbstractButton>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>
#include <QPointer>
#include <QToolButton>
#include <QToolBar>
#include <QCheckBox>
#include <QPushButton>
#include <QTextEdit>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppName = "Glimmora";
        ProductKind = 2;
        Res::InstallStringTable(&Res::EditorStringTable());
        CreateMessageDialog();
        ASSERT_TRUE(WriteProductKey(ExeBaseName(), Box.ProgramFolder() + "/").Ok());
        // No tip of the day at start: the tests that show it set this themselves.
        VimoSettings::SetShowTip(false);
        for (int i = 0; i < 4; ++i)
            Photos << MakeTestPhoto(Box.Path(QString("photos/p%1.jpg").arg(i)), 64 + i, 48);
    }
    void TearDown() override { DeleteProductKey(ExeBaseName()); }

    QString EditorFileOfPage(TFMain& main, int index)
    {
        auto* editor = qobject_cast<TFImageEditor*>(main.Page(index)->Form);
        return editor ? editor->FileName() : QString();
    }

    // The main window shown with the first photo open on its page.
    TFImageEditor* ShowWithOnePhoto(TFMain& main)
    {
        main.resize(800, 600);
        main.show();
        main.OpenPhotoFiles({Photos[0]});
        return qobject_cast<TFImageEditor*>(main.ActiveDocument());
    }

    TSandbox Box;
    QStringList Photos;
};

TEST_F(MainWindowTest, CommandsMenusAndToolBarsAreInPlace)
{
    TFMain main;
    EXPECT_EQ(main.windowTitle(), "Glimmora v1.6");
    EXPECT_EQ(main.minimumSize(), QSize(664, 544));
    const QList<QAction*> actions = main.Actions();
    EXPECT_EQ(actions.size(), 59);
    EXPECT_EQ(main.actDeleteObject->toolTip(), "Depete object from photo");
    EXPECT_EQ(main.actNewSlideshow->text(), "&Slideshow...");
    EXPECT_EQ(main.actAlbumImport->toolTip(), "Open selected album");
    QStringList menus;
    for (QAction* a : main.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&Insert", "&View", "&Create", "&Album", "E&mail", "&Window", "&Help"}));
    // Every menu is reached from the keyboard by its own Alt key.
    QSet<QChar> keys;
    for (const QString& menu : menus) {
        const qsizetype amp = menu.indexOf('&');
        ASSERT_GE(amp, 0) << menu.toStdString();
        const QChar key = menu.at(amp + 1).toLower();
        EXPECT_FALSE(keys.contains(key)) << menu.toStdString();
        keys.insert(key);
    }
    // The visible bar shows the short captions.
    QStringList captions;
    for (QToolButton* b : main.findChild<QToolBar*>("ToolBar2")->findChildren<QToolButton*>())
        if (b->defaultAction())
            captions << b->defaultAction()->text();
    EXPECT_TRUE(captions.contains("New") && captions.contains("Open") && captions.contains("Save"));
    EXPECT_FALSE(main.findChild<QToolBar*>("ToolBar1")->isVisibleTo(&main));
    EXPECT_FALSE(main.statusBar()->isVisibleTo(&main));

    // Without a page only the always-on commands are enabled; unbuilt ones stay off.
    main.UpdateActions();
    EXPECT_TRUE(main.actOpen->isEnabled());
    EXPECT_TRUE(main.actHelp->isEnabled());
    EXPECT_FALSE(main.actClose->isEnabled());
    EXPECT_FALSE(main.actAddTalkBalloon->isEnabled());
    main.OpenPhotoFiles({Photos[0]});
    main.UpdateActions();
    EXPECT_EQ(main.ActiveDocumentKind(), dkPhotoEditor);
    EXPECT_TRUE(main.actClose->isEnabled());
    EXPECT_TRUE(main.actCloseAll->isEnabled());
    EXPECT_FALSE(main.actBackGroundColor->isEnabled());
}

TEST_F(MainWindowTest, OpeningLoadsEachPhotoOnlyWhenItsPageIsFirstActivated)
{
    TFMain main;
    main.resize(800, 600);
    main.show();
    main.OpenPhotoFiles({Photos[0], Photos[1], Photos[2]});
    ASSERT_EQ(main.PageCount(), 3);
    EXPECT_EQ(main.ActivePage(), main.Page(2));
    EXPECT_TRUE(main.Page(2)->Loaded);
    EXPECT_FALSE(main.Page(0)->Loaded);
    EXPECT_EQ(EditorFileOfPage(main, 0), "");
    EXPECT_EQ(EditorFileOfPage(main, 2), Photos[2]);
    EXPECT_EQ(main.ActiveDocument()->Caption(), "p2");

    const auto items = main.WindowMenuItems();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "p0");
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_FALSE(items[0]->isChecked());
    items[0]->trigger();
    EXPECT_EQ(main.ActivePage(), main.Page(0));
    EXPECT_TRUE(main.Page(0)->Loaded);
    EXPECT_EQ(EditorFileOfPage(main, 0), Photos[0]);
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_FALSE(items[2]->isChecked());
    // The close button sits on the active page's top right corner.
    EXPECT_EQ(main.CloseButton()->parentWidget(), main.Page(0));
    EXPECT_EQ(main.CloseButton()->x(), main.Page(0)->width() - 20);
    EXPECT_TRUE(main.CloseButton()->isVisible());
}

TEST_F(MainWindowTest, CountQuestionAbove20Photos)
{
    TFMain main;
    QStringList many;
    for (int i = 0; i < 21; ++i)
        many << Box.Path(QString("many/%1.jpg").arg(i));
    DialogDriver::AnswerNext("No");
    main.OpenPhotoFiles(many);
    EXPECT_EQ(main.PageCount(), 0);
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("Are you sure opening 21 photos at once"));
    many.removeLast();
    main.OpenPhotoFiles(many); // 20: no question
    EXPECT_EQ(main.PageCount(), 20);
}

TEST_F(MainWindowTest, PhotoAlreadyOpenedQuestion)
{
    // The Window menu checks exactly the entry of the page shown, whatever was answered.
    const auto checkedEntries = [](TFMain& m) {
        QList<TDocumentForm*> checked;
        for (TFormMenuItem* item : m.WindowMenuItems())
            if (item->isChecked())
                checked << item->Form;
        return checked;
    };
    TFMain main;
    main.OpenPhotoFiles({Photos[0], Photos[1]});
    ASSERT_EQ(main.PageCount(), 2);
    DialogDriver::AnswerNext("No");
    main.OpenPhotoFiles({"\"" + Photos[0] + "\""});
    EXPECT_EQ(main.PageCount(), 2);
    EXPECT_EQ(main.ActivePage(), main.Page(0));
    EXPECT_EQ(checkedEntries(main), QList<TDocumentForm*>{main.Page(0)->Form});
    DialogDriver::AnswerNext("Cancel");
    main.OpenPhotoFiles({Photos[0]});
    EXPECT_EQ(main.PageCount(), 2);
    EXPECT_EQ(checkedEntries(main), QList<TDocumentForm*>{main.ActiveDocument()});
    // Opened from an album page's selection: the same.
    DialogDriver::AnswerNext("No");
    main.DoOpenPhoto("\"" + Photos[1] + "\"");
    EXPECT_EQ(main.ActivePage(), main.Page(1));
    EXPECT_EQ(checkedEntries(main), QList<TDocumentForm*>{main.Page(1)->Form});
    DialogDriver::AnswerNext("Yes");
    main.OpenPhotoFiles({Photos[0]});
    EXPECT_EQ(main.PageCount(), 3);
    EXPECT_EQ(checkedEntries(main), QList<TDocumentForm*>{main.Page(2)->Form});
    EXPECT_EQ(main.FindDocumentByFileName(Photos[0]), main.Page(2)->Form);
    EXPECT_EQ(main.FindDocumentByFileName(Photos[0].toUpper()), nullptr);
}

TEST_F(MainWindowTest, ClosingActivatesTheNeighbourAndFeedsTheReopenList)
{
    TFMain main;
    main.OpenPhotoFiles({Photos[0], Photos[1], Photos[2]});
    main.ActivateDocument(main.Page(1)->Form);
    main.UpdateActions(); // what the idle update does
    main.actClose->trigger();
    ASSERT_EQ(main.PageCount(), 2);
    EXPECT_EQ(main.ActivePage(), main.Page(1));
    EXPECT_EQ(main.ActiveDocument()->Caption(), "p2");
    EXPECT_EQ(main.WindowMenuItems().size(), 2);
    main.actClose->trigger(); // the last page: the new last page becomes active
    ASSERT_EQ(main.PageCount(), 1);
    EXPECT_EQ(main.ActivePage(), main.Page(0));
    EXPECT_EQ(main.ReopenList().Entries(), QStringList({Photos[2], Photos[1]}));

    main.OpenPhotoFiles({Photos[3]});
    main.UpdateActions();
    main.actCloseAll->trigger();
    EXPECT_EQ(main.PageCount(), 0);
    EXPECT_FALSE(main.CloseButton()->isVisible());
    EXPECT_EQ(main.ReopenList().Entries().first(), Photos[0]);
    EXPECT_EQ(main.ReopenMenu()->actions().size(), 4);
    EXPECT_EQ(main.ReopenMenu()->actions().first()->text(), "p0  -  [Album: ]");
}

// Close all stopped by a changed page (Cancel to its question): that page is the one shown,
// active, and the only one checked in the Window menu.
TEST_F(MainWindowTest, ACloseAllThatStopsLeavesTheShownPageActive)
{
    TFMain main;
    main.resize(800, 600);
    main.show();
    main.OpenPhotoFiles({Photos[0], Photos[1], Photos[2]});
    main.ActivateDocument(main.Page(1)->Form);
    auto* changed = qobject_cast<TFImageEditor*>(main.Page(1)->Form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed->PhotoLoaded(); }));
    ASSERT_NE(changed->AddBalloon(btTalk), 0);
    main.ActivateDocument(main.Page(2)->Form);
    DialogDriver::AnswerNext("Cancel"); // "You have changed the photo p1. Save changes?"
    main.CloseAll();
    ASSERT_EQ(main.PageCount(), 2);
    EXPECT_EQ(main.ActiveDocument(), changed);
    QList<TDocumentForm*> checked;
    for (TFormMenuItem* item : main.WindowMenuItems())
        if (item->isChecked())
            checked << item->Form;
    EXPECT_EQ(checked, QList<TDocumentForm*>{changed});
    EXPECT_EQ(main.ActivePhotoForm(), changed);
    EXPECT_EQ(main.UndoGroup()->activeStack(), changed->Document()->UndoStack());
}

TEST_F(MainWindowTest, ProgramEndWritesReopenListAndTip)
{
    VimoSettings::SetShowTip(true);
    {
        TFMain main;
        main.OpenPhotoFiles({Photos[0], Photos[1]});
        EXPECT_TRUE(main.close());
        EXPECT_EQ(main.PageCount(), 0);
    }
    EXPECT_EQ(VimoSettings::ReopenFile(0), Photos[0]);
    EXPECT_EQ(VimoSettings::ReopenFile(1), Photos[1]);
    EXPECT_EQ(ReadIniValue(VimoSettings::FileName(), "Reopen", "Filename9"), "");
    EXPECT_EQ(ReadIniValue(VimoSettings::FileName(), "Startup", "ShowTip"), "1");
    TFMain again;
    EXPECT_EQ(again.ReopenList().Entries(), QStringList({Photos[0], Photos[1]}));
}

// The tip of the day at the first activation: shown when [Startup] ShowTip is missing or not
// 0, window-modal over the main window, once per run; its box is written back at the end.
TEST_F(MainWindowTest, StartupTipFollowsItsSettingAndIsShownOnce)
{
    const struct {
        const char* Name;
        const char* Setting; // nullptr: the key is missing
        bool Shown;
        bool Tick;           // tick "Don't show tips at startup again" before closing
        Qt::Key Close;       // how the tip is closed
        const char* Written; // ShowTip at the end
    } cases[] = {
        {"missing, Escape", nullptr, true, false, Qt::Key_Escape, "1"},
        {"1, ticked, Enter", "1", true, true, Qt::Key_Return, "0"},
        {"2, ticked, Escape", "2", true, true, Qt::Key_Escape, "0"},
        {"0", "0", false, false, Qt::Key_Escape, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(Box.Path("Vimo.ini"));
        if (c.Setting)
            WriteIniValue(Box.Path("Vimo.ini"), "Startup", "ShowTip", c.Setting);
        TFMain main;
        main.resize(800, 600);
        main.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.Activated(); }));
        QApplication::processEvents();
        if (!c.Shown) {
            EXPECT_EQ(main.StartupTip(), nullptr);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            EXPECT_FALSE(main.ShowTipAtStartup());
        } else {
            TShowTipDialog* tip = main.StartupTip();
            ASSERT_NE(tip, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }));
            // Modal for the main window only, and the start went on without waiting for it.
            EXPECT_EQ(QApplication::activeModalWidget(), tip);
            EXPECT_EQ(tip->windowModality(), Qt::WindowModal);
            EXPECT_EQ(tip->parentWidget(), &main);
            EXPECT_EQ(tip->windowTitle(), "Tip!");
            EXPECT_GE(tip->Tip(), 1);
            EXPECT_EQ(tip->mmTip->toPlainText(), Res::Display(TShowTipDialog::TipText(tip->Tip())));
            EXPECT_FALSE(tip->cbDontShow->isChecked());
            EXPECT_TRUE(tip->btnOK->isDefault());
            if (c.Tick)
                tip->cbDontShow->setChecked(true);
            QTest::keyClick(tip->focusWidget() ? tip->focusWidget() : tip, c.Close);
            ASSERT_TRUE(QTest::qWaitFor([&] { return main.StartupTip() == nullptr; })) << "the tip did not close";
            EXPECT_EQ(main.ShowTipAtStartup(), !c.Tick);
            // The answer is kept until the program ends.
            EXPECT_EQ(ReadIniValue(VimoSettings::FileName(), "Startup", "ShowTip"), c.Setting ? c.Setting : "");
        }
        // Once per run: neither another showing of the window nor another call brings it back.
        main.hide();
        main.show();
        if (c.Shown)
            main.ShowStartupTip();
        QApplication::processEvents();
        EXPECT_EQ(main.StartupTip(), nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(main.close());
        EXPECT_EQ(ReadIniValue(VimoSettings::FileName(), "Startup", "ShowTip"), c.Written);
    }
}

// A screen that wants a better mode, with every mode listed.
class TNarrowDisplay : public TDisplayModeProvider {
public:
    TDisplayMode Current(const QWidget*) const override { return {800, 600, 32}; }
    bool Available(const TDisplayMode&) const override { return true; }
    int Set(const TDisplayMode&) override { return 2; }
};

// The display-mode offer comes first; the tip only once it is answered, and not at all when
// the program ends for the installation check.
TEST_F(MainWindowTest, StartupTipFollowsTheDisplayModeOffer)
{
    VimoSettings::SetShowTip(true);
    TNarrowDisplay display;
    {
        TFMain main;
        main.SetDisplayModeProvider(&display);
        QString first;
        bool tipDuringQuestion = true;
        DialogDriver::InspectNext([&](QWidget* w) {
            first = DialogDriver::LastDialogText();
            tipDuringQuestion = main.StartupTip() != nullptr;
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                if (b->isVisible() && b->text().remove('&') == "No") {
                    b->click();
                    break;
                }
        });
        main.resize(800, 600);
        main.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.StartupTip() && main.StartupTip()->isVisible(); }));
        EXPECT_TRUE(first.contains("1024")) << first.toStdString();
        EXPECT_FALSE(tipDuringQuestion);
        QTest::keyClick(main.StartupTip(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.StartupTip() == nullptr; }));
    }
    DeleteProductKey(ExeBaseName());
    TFMain main;
    DialogDriver::AnswerNext("OK");
    main.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }));
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("is not properly installed"));
    EXPECT_EQ(main.StartupTip(), nullptr);
}

// A switch the user keeps starts the editor again with the photos it was started with (as
// photos, whatever their names), and this one opens none of them.
TEST_F(MainWindowTest, TheRestartAfterASwitchKeepsTheStartPhotos)
{
    class TSwitchingDisplay : public TDisplayModeProvider {
    public:
        TDisplayMode Mode{800, 600, 32};
        TDisplayMode Current(const QWidget*) const override { return Mode; }
        bool Available(const TDisplayMode&) const override { return true; }
        int Set(const TDisplayMode& mode) override { return Mode = mode, 0; }
    } display;
    const QString dashed = MakeTestPhoto(Box.Path("photos/-dash.jpg"), 40, 30);
    TFMain main;
    main.SetDisplayModeProvider(&display);
    QStringList restartedWith;
    bool restarted = false;
    main.DisplayModeOffer().Restart = [&](const QStringList& arguments) {
        restartedWith = arguments;
        return restarted = true;
    };
    main.DisplayModeOffer().Quit = [] {};
    main.SetStartPhotos({Photos[0], dashed});
    DialogDriver::AnswerNext("Yes"); // the better mode
    DialogDriver::AnswerNext("Yes"); // kept
    main.resize(800, 600);
    main.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.Activated() && restarted; }));
    EXPECT_EQ(restartedWith, QStringList({"--", Photos[0], dashed}));
    EXPECT_EQ(TFMain::PhotosFromArguments(restartedWith, "/elsewhere"), QStringList({Photos[0], dashed}));
    EXPECT_EQ(main.PageCount(), 0);
    VimoSettings::ClearSavedScreenMode();
}

// A window restored from maximised keeps its frame, title bar included, inside the screen's
// available area: moved in, and made smaller when it does not fit.
TEST_F(MainWindowTest, ARestoredWindowFitsTheAvailableArea)
{
    const QRect area(0, 0, 1280, 1000);
    const QMargins frame(1, 20, 1, 5); // left, title bar, right, bottom
    const struct {
        const char* Name;
        QRect Geometry;
        QRect Fitted;
    } cases[] = {
        {"the whole area (as set at start)", {0, 0, 1280, 1000}, {1, 20, 1278, 975}},
        {"inside already", {100, 100, 800, 600}, {100, 100, 800, 600}},
        {"title bar above the screen", {100, 10, 800, 600}, {100, 20, 800, 600}},
        {"over the right and bottom edges", {700, 600, 800, 600}, {479, 395, 800, 600}},
        {"larger than the area and off to the left", {-300, -40, 2000, 1400}, {1, 20, 1278, 975}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFMain::FitFrameInto(c.Geometry, frame, area), c.Fitted) << c.Name;
    EXPECT_EQ(TFMain::FitFrameInto({5, 5, 10, 10}, frame, QRect()), QRect(5, 5, 10, 10)) << "no screen";

    // The window itself: restored from maximised to a normal geometry off the area, it comes back in.
    TFMain main;
    const QRect available = main.screen()->availableGeometry();
    main.setGeometry(available.translated(-200, -150));
    main.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.isMaximized(); }));
    main.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main.isMaximized(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return available.contains(main.frameGeometry()); }))
        << "restored to " << main.frameGeometry().x() << "," << main.frameGeometry().y();
}

TEST_F(MainWindowTest, ReopenListKeepsNineAndIgnoresDuplicates)
{
    TReopenList list;
    for (int i = 0; i < 10; ++i)
        list.Add(QString("/p/%1.jpg").arg(i));
    EXPECT_EQ(list.Count(), 9);
    EXPECT_EQ(list.Entries().first(), "/p/9.jpg");
    EXPECT_FALSE(list.Contains("/p/0.jpg"));
    EXPECT_FALSE(list.Add("\"/p/5.jpg\""));
    EXPECT_EQ(list.Entries().indexOf("/p/5.jpg"), 4);
    EXPECT_FALSE(list.Add(""));
}

TEST_F(MainWindowTest, MissingInstallationEndsTheProgram)
{
    DeleteProductKey(ExeBaseName());
    TFMain main;
    DialogDriver::AnswerNext("OK");
    main.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.Activated(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }));
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("Glimmora is not properly installed."));
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("Program terminated"));
}

TEST_F(MainWindowTest, PhotosFromTheCommandLineOpenOnceTheInstallationIsChecked)
{
    const struct {
        QStringList Args;
        QStringList Photos;
    } cases[] = {
        {{"/a/b.jpg", "c d.JPG"}, {"/a/b.jpg", "/start/c d.JPG"}},
        {{"--verbose", "../x.bmp", "./e/../f.jpg"}, {"/x.bmp", "/start/f.jpg"}},
        {{"-x.jpg", "--", "-y.jpg", "--"}, {"/start/-y.jpg", "/start/--"}},
        {{"", "--"}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFMain::PhotosFromArguments(c.Args, "/start"), c.Photos) << c.Args.join(' ').toStdString();

    {
        TFMain main;
        main.SetStartPhotos({Photos[0], Photos[1]});
        main.resize(800, 600);
        main.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.Activated(); }));
        ASSERT_EQ(main.PageCount(), 2);
        EXPECT_EQ(EditorFileOfPage(main, 1), Photos[1]);
        EXPECT_EQ(main.ActivePage(), main.Page(1));
    }
    // Without an installation the program ends and opens nothing.
    DeleteProductKey(ExeBaseName());
    TFMain main;
    main.SetStartPhotos({Photos[0]});
    DialogDriver::AnswerNext("OK");
    main.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.Activated(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }));
    EXPECT_EQ(main.PageCount(), 0);
}

// Activate background on a desktop the suite sets (a fake Plasma tool takes it) and on one it
// cannot: success is said only when the desktop applied it; otherwise the message says the
// choice is stored only and names the desktops the suite knows.
struct TBackgroundCase {
    const char* Desktop;
    int ToolExit;
    const char* Message;
    const char* Absent;
};
class ActivateBackground : public MainWindowTest, public ::testing::WithParamInterface<TBackgroundCase> {};

TEST_P(ActivateBackground, SaysWhatTheDesktopDid)
{
    const TBackgroundCase& c = GetParam();
    TFakeTools tools(Box, {{"plasma-apply-wallpaperimage", "", c.ToolExit}});
    TEnvVar desktop("XDG_CURRENT_DESKTOP", c.Desktop);
    TFMain main;
    TFImageEditor* editor = ShowWithOnePhoto(main);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->ImageCard()->PictureWidth() > 0; }));
    main.UpdateActions();
    QString message;
    DialogDriver::InspectNext([&](QWidget*) {
        DialogDriver::InspectNext([&](QWidget*) { message = DialogDriver::LastDialogText(); });
        DialogDriver::AnswerNext("OK");
    });
    DialogDriver::AnswerNext("Yes");
    main.actSaveAsBackground->trigger();
    EXPECT_TRUE(message.contains(c.Message)) << message.toStdString();
    EXPECT_FALSE(message.contains(c.Absent)) << message.toStdString();
    const QString file = ProgramDir + "/Desktop.BMP";
    EXPECT_EQ(Registry::ReadString(THive::CurrentUser, "Control Panel\\Desktop", "Wallpaper").value_or(QString()), file);
}

INSTANTIATE_TEST_SUITE_P(Desktops, ActivateBackground, ::testing::Values(
    TBackgroundCase{"KDE", 0, "Photo activated as desktopbackground", "cannot be told"},
    TBackgroundCase{"", 0, "this desktop cannot be told to show it", "Photo activated"},
    TBackgroundCase{"sway", 0, "GNOME, Budgie, Unity, Cinnamon, MATE, KDE Plasma and Xfce", "Photo activated"},
    TBackgroundCase{"KDE", 2, "exit code 2", "Photo activated"}));

TEST_F(MainWindowTest, ActivateBackgroundWritesDesktopBmpAndSetsTheWallpaper)
{
    qputenv("XDG_CURRENT_DESKTOP", ""); // no desktop is told: the choice is only stored
    TFMain main;
    TFImageEditor* editor = ShowWithOnePhoto(main);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->ImageCard()->PictureWidth() > 0; }));
    const QSize photo(editor->ImageCard()->PictureWidth(), editor->ImageCard()->PictureHeight());
    main.UpdateActions();
    ASSERT_TRUE(main.actSaveAsBackground->isEnabled());
    QString question, message;
    DialogDriver::InspectNext([&](QWidget*) {
        question = DialogDriver::LastDialogText();
        DialogDriver::InspectNext([&](QWidget*) { message = DialogDriver::LastDialogText(); });
        DialogDriver::AnswerNext("OK");
    });
    DialogDriver::AnswerNext("Yes");
    main.actSaveAsBackground->trigger();
    EXPECT_TRUE(question.contains("Would you like to activate the selected photo as desktopbackground?"));
    // Stored, not applied: no success is claimed, and the message names the stored file.
    EXPECT_FALSE(message.contains("Photo activated as desktopbackground")) << message.toStdString();
    EXPECT_TRUE(message.contains("Desktop.BMP")) << message.toStdString();
    const QString file = ProgramDir + "/Desktop.BMP";
    const QImage written(file);
    EXPECT_EQ(written.size(), photo);
    EXPECT_EQ(Registry::ReadString(THive::CurrentUser, "Control Panel\\Desktop", "Wallpaper").value_or(QString()), file);
    // The photo itself is untouched: same name, not modified.
    EXPECT_EQ(editor->FileName(), Photos[0]);
    EXPECT_FALSE(editor->IsModified());
    EXPECT_EQ(main.StatusText(1), QString());
}

TEST(Splash, PictureAndDisplayTime)
{
    TSandbox box;
    {
        TFSplash none;
        EXPECT_FALSE(none.Showable());
    }
    MakeTestPhoto(box.Path("logo.bmp"), 120, 80);
    ASSERT_TRUE(StartupSettings::SetSplashLogo(box.Path("logo.bmp")));
    TFSplash stays;
    ASSERT_TRUE(stays.Showable());
    EXPECT_EQ(stays.size(), QSize(120, 80));
    stays.ShowSplash();
    EXPECT_TRUE(stays.isVisible());
    EXPECT_FALSE(stays.Timer()->isActive()); // no displaytime: stays until the program ends
    ASSERT_TRUE(StartupSettings::SetSplashDisplayTime(50));
    TFSplash timed;
    timed.ShowSplash();
    EXPECT_TRUE(timed.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !timed.isVisible(); }));
    // A damaged picture gives no splash and no message.
    QFile bad(box.Path("bad.jpg"));
    bad.open(QIODevice::WriteOnly);
    bad.write("\xff\xd8\xff garbage");
    bad.close();
    ASSERT_TRUE(StartupSettings::SetSplashLogo(box.Path("bad.jpg")));
    TFSplash broken;
    EXPECT_FALSE(broken.Showable());
}

} // namespace

namespace {

TEST_F(MainWindowTest, ReopenEntriesNameTheirAlbum)
{
    ReadAlbumIndex(); // creates the index with "Example" in Album1
    const QString inAlbum = MakeTestPhoto(Box.Path("Albums/Album1/beach.jpg"), 40, 30);
    TFMain main;
    main.OpenPhotoFiles({inAlbum});
    main.CloseAll();
    ASSERT_EQ(main.ReopenMenu()->actions().size(), 1);
    EXPECT_EQ(main.ReopenMenu()->actions().first()->text(), "beach  -  [Album: Example]");
    // A photo that has gone: the not-found message, and the entry is dropped.
    QFile::remove(inAlbum);
    DialogDriver::AnswerNext("OK");
    main.ReopenMenu()->actions().first()->trigger();
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("Photo beach not found. Photo has been deleted or removed"));
    EXPECT_EQ(main.ReopenList().Count(), 0);
    EXPECT_EQ(main.PageCount(), 0);
}

TEST_F(MainWindowTest, DoOpenPhotoTakesASelectionText)
{
    TFMain main;
    EXPECT_FALSE(main.DoOpenPhoto(JoinSelectionText({Photos[0], Photos[1]})));
    ASSERT_EQ(main.PageCount(), 2);
    EXPECT_EQ(main.ActivePage(), main.Page(0)); // the first photo is activated
    EXPECT_TRUE(main.Page(0)->Loaded);
    EXPECT_FALSE(main.Page(1)->Loaded);
}

} // namespace

#include "photoview/TextBalloon.h"
#include "photoview/PhotoView.h"

namespace {

// Objects made from code live on the photo page's card and go into the saved photo.
TEST_F(MainWindowTest, ABalloonOnAPhotoPageIsSavedWhereItIsShown)
{
    TFMain main;
    main.resize(900, 700);
    main.show();
    const QString photo = MakeTestPhoto(Box.Path("photos/wide.bmp"), 800, 600);
    main.OpenPhotoFiles({photo});
    auto* editor = qobject_cast<TFImageEditor*>(main.ActiveDocument());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->PhotoLoaded(); }));
    TImageCard* card = editor->ImageCard();
    const int id = editor->AddBalloon(btTalk);
    ASSERT_NE(id, 0);
    editor->Document()->EditObject(id, [](TPhotoObject& o) { o.Look.Text = "Hello"; });
    TClientTextBalloon* balloon = editor->View()->Control(id);
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->parentWidget(), card->InnerPanel());
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(balloon->Text(), "Hello");
    ASSERT_TRUE(editor->Document()->Save(Box.Path("out.bmp")));
    // The saved photo differs from the original where the balloon is shown, and only there.
    const QImage saved = QImage(Box.Path("out.bmp")).convertToFormat(QImage::Format_RGB32);
    const QImage original = QImage(photo).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saved.size(), original.size());
    const double f = 800.0 / card->ImageWidth();
    const QRect area(int((balloon->x() - card->ImageLeft()) * f), int((balloon->y() - card->ImageTop()) * f),
                     int(balloon->width() * f), int(balloon->height() * f));
    int inside = 0, outside = 0;
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x)
            if (saved.pixel(x, y) != original.pixel(x, y))
                ++(area.adjusted(-3, -3, 3, 3).contains(x, y) ? inside : outside);
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    main.ShowStatus(2, "Save photo completed");
    EXPECT_EQ(main.StatusText(1), "Save photo completed");
    EXPECT_TRUE(QTest::qWaitFor([&] { return main.StatusText(1).isEmpty(); }, 3000)); // the action timer clears it
}

} // namespace

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>

namespace {

QTextBrowser* OpenHelpWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "HelpWindow" && w->isVisible())
            return qobject_cast<QTextBrowser*>(w);
    return nullptr;
}

QStringList AnchorsOf(const QTextBlock& block)
{
    QStringList names;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        names << it.fragment().charFormat().anchorNames();
    return names;
}

QTextBlock BlockWithAnchor(QTextDocument* document, const QString& name)
{
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
        if (AnchorsOf(b).contains(name))
            return b;
    return {};
}

TEST_F(MainWindowTest, PhotoPagesHaveTheirPopupMenuAndHelpOpensAtTheirTopic)
{
    TFMain main;
    TFImageEditor* editor = ShowWithOnePhoto(main);
    ASSERT_NE(editor, nullptr);
    QWidget* card = editor->ImageCard();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), card->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(card, &event);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.PopupMenu1()->isVisible(); }));
    main.PopupMenu1()->close();
    EXPECT_EQ(main.PopupMenu1()->actions().first(), main.actClose);

    QFile::copy(qEnvironmentVariable("GLIM_SOURCE_DIR") + "/data/PhotoHelp.html", Box.Path("PhotoHelp.html"));
    // Help from a photo page shows the photo topic's own section at the top of the window;
    // without a page it shows the contents. The window is kept small so the page must scroll.
    const struct {
        const char* Name;
        bool PhotoPage;
        const char* Anchor;     // the section that must start at the top of the window
        const char* FirstLine;  // that section's first paragraph begins so
    } cases[] = {
        {"no page", false, "contents", "Editing a photo"},
        {"photo page", true, "topic-14", "Each photo you open gets a page of its own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFMain helped; // takes the help file of the program folder
        if (c.PhotoPage)
            helped.OpenPhotoFiles({Photos[1]});
        helped.UpdateActions();
        helped.actHelp->trigger();
        QTextBrowser* help = OpenHelpWindow();
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->source().toLocalFile().endsWith("PhotoHelp.html"));
        help->resize(360, 140);
        helped.actHelp->trigger(); // again, now that the page cannot fit
        ASSERT_EQ(OpenHelpWindow(), help);
        const QTextBlock top = help->cursorForPosition(QPoint(4, 4)).block();
        EXPECT_TRUE(AnchorsOf(top).contains(c.Anchor)) << "top line: " << top.text().toStdString();
        EXPECT_TRUE(top.next().text().startsWith(c.FirstLine)) << top.next().text().toStdString();
        // The section starts exactly at the top: the scroll position is its anchor's place.
        const QTextBlock anchored = BlockWithAnchor(help->document(), c.Anchor);
        ASSERT_TRUE(anchored.isValid());
        const int y = qRound(help->document()->documentLayout()->blockBoundingRect(anchored).top());
        // The contents stand at the very top of the page; the photo topic lies below them.
        EXPECT_EQ(help->verticalScrollBar()->value(), c.PhotoPage ? y : 0);
        if (c.PhotoPage) {
            EXPECT_GT(y, 0);
        }
        help->close();
        QApplication::processEvents();
    }
}

} // namespace

#include <map>

namespace {

// The rules by which the editor enables its commands, each with the commands it enables, as the
// editor's description gives them; the commands that came later stand in the rows of their
// rules, after those the description names. The command table must give each command this rule.
const std::vector<std::pair<TEnableRule, QStringList>> EnablingRules = {
    {erAlways, {"actNewDesktop", "actOpen", "actViewSlideShow", "actNewSlideshow", "actNewScreensaver",
                "actContactSheet", "actAlbumMaintain", "actSendPhoto", "actSendSlideshow", "actHelp",
                "actOpenFile", "Exit1", "About1"}},
    {erAnyPage, {"actClose", "actCloseAll", "actNextPage", "actPreviousPage"}},
    {erPhotoWindow, {"actAddTalkBalloon", "actAddThinkBalloon", "actAddScreemBalloon", "actAddTextBalloon",
                     "actAddPicture", "actImportPhotos", "actRotate", "actScalePhoto", "actPrint",
                     "actSaveAsBackground", "actSaveAs", "actSendCurrentPicture", "actPreviewPhoto",
                     "actSaveCopy", "actSaveProject", "actPasteObject", "actCopyPhoto"}},
    {erPhotoWithObject, {"actDeleteObject", "actSendToBack", "actBringToFront",
                         "actDeselectObject", "actCutObject", "actCopyObject", "actDuplicateObject",
                         "actObjectText", "actObjectFont", "actObjectColor", "actObjectLineColor",
                         "actObjectTransparent", "actPictureRotate", "actPictureScale", "actPictureTransparency"}},
    {erPhotoWithFileName, {"actSave"}},
    {erNewPhoto, {"actBackGroundColor"}},
    {erPhotoEditor, {"actBlackWhite"}},
    {erAlbumPage, {"actAlbumNew"}},
    {erAlbumSelected, {"actAlbumOpen", "actAlbumDelete", "actAlbumRename", "actAlbumImport"}},
    {erCanUndo, {"actUndo"}},
    {erCanRedo, {"actRedo"}},
};

// Every command of the rules above with its rule.
std::map<QString, TEnableRule> RuleOfEveryCommand()
{
    std::map<QString, TEnableRule> rules;
    for (const auto& [rule, names] : EnablingRules)
        for (const QString& name : names) {
            EXPECT_FALSE(rules.count(name)) << name.toStdString() << " stands in two rows";
            rules[name] = rule;
        }
    return rules;
}

// The states of the editor this test can bring about.
enum TEditorState {
    esNoPage,
    esPhotoPage,
    esSelectedObject,
    esNewPhotoPage,
    esAlbumPage,     // the album management page, no album selected
    esSelectedAlbum, // the album management page with the album "Holiday" selected
};
const TEditorState AllStates[] = {esNoPage, esPhotoPage, esSelectedObject, esNewPhotoPage, esAlbumPage, esSelectedAlbum};

// Whether Rule holds in State (in the test's states only the selected object's balloon, just
// added, is a step to take back, and nothing is there to do again).
bool Satisfies(TEditorState state, TEnableRule rule)
{
    const bool editor = state == esPhotoPage || state == esSelectedObject;
    const bool album = state == esAlbumPage || state == esSelectedAlbum;
    switch (rule) {
    case erAlways: return true;
    case erAnyPage: return state != esNoPage;
    case erPhotoWindow: return state != esNoPage && !album;
    case erPhotoWithFileName:
    case erPhotoEditor: return editor;
    case erPhotoWithObject: return state == esSelectedObject;
    case erNewPhoto: return state == esNewPhotoPage;
    case erAlbumPage: return album;
    case erAlbumSelected: return state == esSelectedAlbum;
    case erCanUndo: return state == esSelectedObject;
    case erCanRedo: return false;
    }
    return false;
}

// The state a command is triggered in: the least that its rule needs (Redo: that state with
// its step taken back).
TEditorState StateFor(TEnableRule rule)
{
    switch (rule) {
    case erAlways: return esNoPage;
    case erPhotoWithObject:
    case erCanUndo:
    case erCanRedo: return esSelectedObject;
    case erNewPhoto: return esNewPhotoPage;
    case erAlbumPage: return esAlbumPage;
    case erAlbumSelected: return esSelectedAlbum;
    default: return esPhotoPage;
    }
}

// Commands whose windows the editor does not have yet: they stay disabled in every state.
// A command leaves this list when its window arrives.
const QStringList ExpectedDisabled = {};

// The type of the one object on the active photo, selected; -1 when that is not so.
int AddedType(TFMain& m)
{
    TPhotoForm* photo = m.ActivePhotoForm();
    if (!photo || photo->Document()->Objects().size() != 1 || !photo->HasSelectedObject())
        return -1;
    return photo->Document()->Objects().first().Shape.Type;
}

class CommandTest : public MainWindowTest {
protected:
    // A main window, shown and activated, in State.
    std::unique_ptr<TFMain> MakeMain(TEditorState state)
    {
        auto main = std::make_unique<TFMain>();
        main->resize(800, 600);
        main->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return main->Activated(); }));
        if (state == esPhotoPage || state == esSelectedObject) {
            main->OpenPhotoFiles({Photos[0]});
            EXPECT_EQ(main->ActiveDocumentKind(), dkPhotoEditor);
            auto* editor = qobject_cast<TFImageEditor*>(main->ActiveDocument());
            EXPECT_TRUE(QTest::qWaitFor([&] { return editor->PhotoLoaded(); }));
        }
        if (state == esSelectedObject) {
            auto* editor = qobject_cast<TFImageEditor*>(main->ActiveDocument());
            editor->AddBalloon(btTalk);
            EXPECT_TRUE(editor->HasSelectedObject());
        }
        if (state == esNewPhotoPage) {
            DialogDriver::AnswerNext("OK"); // the new photo's size: 640 x 480
            main->actNewDesktop->trigger();
            EXPECT_EQ(main->ActiveDocumentKind(), dkNewPhoto);
        }
        if (state == esAlbumPage || state == esSelectedAlbum) {
            // The page opens with the current album selected.
            MakeHoliday(state == esSelectedAlbum);
            main->UpdateActions();
            main->actAlbumMaintain->trigger();
            EXPECT_EQ(main->ActiveDocumentKind(), dkAlbumManager);
            TFMapOverview* map = main->AlbumPage() ? main->AlbumPage()->Map() : nullptr;
            EXPECT_NE(map, nullptr);
            EXPECT_EQ(map && map->HasSelection(), state == esSelectedAlbum);
        }
        main->UpdateActions();
        return main;
    }

    // The album "Holiday" with one photo (made again when a command took it); the current
    // album when Current is set, else a folder outside the index is.
    void MakeHoliday(bool current)
    {
        ReadAlbumIndex(); // a fresh program folder gets its index
        if (HolidayFolder.isEmpty() || !AlbumExists("Holiday")) {
            HolidayFolder = CreateAlbum("Holiday");
            ASSERT_FALSE(HolidayFolder.isEmpty());
        }
        HolidayPhoto = MakeTestPhoto(AlbumFolderPath(HolidayFolder) + "beach.jpg", 80, 60);
        const QString album = current ? AlbumFolderPath(HolidayFolder) : Box.Path("elsewhere") + "/";
        VimoSettings::SetAlbum(album);
        ASSERT_EQ(CurrentAlbumPath(), album);
    }

    // Types Name into the next name dialog and confirms it.
    static void NameNext(const QString& name)
    {
        DialogDriver::InspectNext([name](QWidget* w) {
            auto* edit = w->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClicks(edit, name);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }

    QString HolidayFolder;
    QString HolidayPhoto;
};

TEST_F(CommandTest, EveryCommandIsEnabledExactlyWhenItCanRun)
{
    const std::map<QString, TEnableRule> rules = RuleOfEveryCommand();
    {
        // The table gives every command the rule of the description, and has every command.
        TFMain main;
        QStringList names;
        for (QAction* action : main.Actions()) {
            const QString name = action->objectName();
            names << name;
            SCOPED_TRACE(name.toStdString());
            const std::optional<TEnableRule> rule = main.CommandRule(name);
            ASSERT_TRUE(rule.has_value()) << "the table gives no rule";
            ASSERT_TRUE(rules.count(name)) << "add it to the row of its rule";
            EXPECT_EQ(int(*rule), int(rules.at(name)));
        }
        for (const auto& [name, rule] : rules)
            EXPECT_TRUE(names.contains(name)) << name.toStdString() << " is not in the command table";
        EXPECT_FALSE(main.CommandRule("actNoSuchCommand").has_value());
        for (const QString& name : ExpectedDisabled)
            EXPECT_TRUE(names.contains(name)) << name.toStdString();
    }
    // In every state each command is enabled exactly when the rule the table gives it holds.
    for (TEditorState state : AllStates) {
        SCOPED_TRACE(testing::Message() << "state " << int(state));
        auto main = MakeMain(state);
        for (QAction* action : main->Actions()) {
            const QString name = action->objectName();
            if (ExpectedDisabled.contains(name))
                EXPECT_FALSE(action->isEnabled())
                    << name.toStdString() << " is enabled: take it off the expected-disabled list";
            else
                EXPECT_EQ(action->isEnabled(), Satisfies(state, *main->CommandRule(name))) << name.toStdString();
        }
    }
    // Every rule but Redo's is brought about by the state its commands are triggered in.
    for (const auto& [name, rule] : rules)
        if (rule != erCanRedo)
            EXPECT_TRUE(Satisfies(StateFor(rule), rule)) << name.toStdString();
}

TEST_F(CommandTest, EveryCommandCanBeTriggered)
{
    // How a command's outcome is checked, and the answer for a dialog it opens.
    struct TOutcome {
        QString Answer; // a button to press in the dialog the command opens
        std::function<void(TFMain&)> Check;
        std::function<void()> Before = {};
        std::function<void(TFMain&)> Prepare = {}; // the window brought into the state further
    };
    // The one object on the photo, as the state with a selected object has it: a talk balloon.
    const auto objectUnchanged = [](TFMain& m) {
        TPhotoDocument* document = m.ActivePhotoForm()->Document();
        ASSERT_EQ(document->Objects().size(), 1);
        EXPECT_EQ(document->Objects().first().Shape.Type, btTalk);
        EXPECT_EQ(document->UndoStack()->count(), 1);
    };
    // A dialog opened (and closed without an answer), the object as it was.
    QStringList dialogs;
    const auto closeNextDialog = [&dialogs] {
        dialogs.clear();
        DialogDriver::InspectNext([&dialogs](QWidget* w) {
            dialogs << QString::fromLatin1(w->metaObject()->className());
            w->close();
        });
    };
    const auto dialogOpened = [&dialogs, objectUnchanged](TFMain& m) {
        EXPECT_EQ(dialogs.size(), 1) << "no dialog opened";
        objectUnchanged(m);
    };
    const auto unchanged = [](TFMain& m) {
        EXPECT_EQ(m.PageCount(), 1);
        EXPECT_FALSE(m.ActivePhotoForm()->IsModified());
    };
    const auto noPage = [](TFMain& m) { EXPECT_EQ(m.PageCount(), 0); };
    const std::map<QString, TOutcome> outcomes = {
        {"actOpen", {"Cancel", [](TFMain& m) { EXPECT_EQ(m.PageCount(), 0); }}},
        {"actOpenFile", {"Cancel", [](TFMain& m) { EXPECT_EQ(m.PageCount(), 0); }}},
        {"actSaveCopy", {"Cancel", [this, unchanged](TFMain& m) {
             unchanged(m);
             EXPECT_EQ(m.ActivePhotoForm()->FileName(), Photos[0]);
             EXPECT_EQ(QDir(QFileInfo(Photos[0]).absolutePath()).entryList(QDir::Files).size(), Photos.size());
         }}},
        {"actDeselectObject", {{}, [](TFMain& m) {
             EXPECT_EQ(m.ActivePhotoForm()->Document()->Objects().size(), 1);
             EXPECT_FALSE(m.ActivePhotoForm()->HasSelectedObject());
         }}},
        {"actCutObject", {{}, [](TFMain& m) {
             EXPECT_TRUE(m.ActivePhotoForm()->Document()->Objects().isEmpty());
             m.ActivePhotoForm()->Document()->UndoStack()->undo();
             EXPECT_EQ(m.ActivePhotoForm()->Document()->Objects().size(), 1);
         }}},
        {"actCopyObject", {{}, [](TFMain& m) {
             EXPECT_EQ(m.ActivePhotoForm()->Document()->Objects().size(), 1);
             EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->formats().isEmpty());
         }}},
        {"actPasteObject", {{}, unchanged, [] { QGuiApplication::clipboard()->clear(); }}},
        {"actDuplicateObject", {{}, [](TFMain& m) {
             const QList<TPhotoObject>& objects = m.ActivePhotoForm()->Document()->Objects();
             ASSERT_EQ(objects.size(), 2);
             EXPECT_EQ(m.ActivePhotoForm()->SelectedObject(), objects[1].Id);
         }}},
        {"actCopyPhoto", {{}, [unchanged](TFMain& m) {
             unchanged(m);
             EXPECT_EQ(QGuiApplication::clipboard()->image().size(), m.ActivePhotoForm()->Document()->PhotoSize());
         }}},
        {"actNextPage", {{}, [](TFMain& m) {
             EXPECT_EQ(m.PageCount(), 1);
             EXPECT_EQ(m.ActivePage(), m.Page(0));
         }}},
        {"actPreviousPage", {{}, [](TFMain& m) {
             EXPECT_EQ(m.PageCount(), 1);
             EXPECT_EQ(m.ActivePage(), m.Page(0));
         }}},
        {"actClose", {{}, [this](TFMain& m) {
             EXPECT_EQ(m.PageCount(), 0);
             EXPECT_EQ(m.ReopenList().Entries().value(0), Photos[0]);
         }}},
        {"actCloseAll", {{}, [](TFMain& m) { EXPECT_EQ(m.PageCount(), 0); }}},
        {"actSaveAsBackground", {"No", [](TFMain& m) {
             EXPECT_FALSE(QFileInfo::exists(ProgramDir + "/Desktop.BMP"));
             EXPECT_EQ(m.PageCount(), 1);
         }}},
        {"actNewDesktop", {"OK", [](TFMain& m) {
             EXPECT_EQ(m.PageCount(), 1);
             EXPECT_EQ(m.ActiveDocumentKind(), dkNewPhoto);
             EXPECT_EQ(m.ActivePhotoForm()->Document()->PhotoSize(), QSize(640, 480));
         }}},
        {"actSave", {{}, [](TFMain& m) { EXPECT_EQ(m.StatusText(1), "Save photo completed"); }}},
        {"actSaveAs", {"Cancel", [this](TFMain& m) {
             EXPECT_EQ(m.ActivePhotoForm()->FileName(), Photos[0]);
             EXPECT_EQ(m.PageCount(), 1);
         }}},
        {"actSaveProject", {"Cancel", [this](TFMain& m) {
             EXPECT_EQ(m.ActivePhotoForm()->FileName(), Photos[0]);
             EXPECT_EQ(m.PageCount(), 1);
         }}},
        {"actDeleteObject", {"Yes", [](TFMain& m) {
             EXPECT_TRUE(m.ActivePhotoForm()->Document()->Objects().isEmpty());
         }}},
        {"actSendToBack", {{}, [](TFMain& m) { EXPECT_EQ(m.ActivePhotoForm()->Document()->Objects().size(), 1); }}},
        {"actBringToFront", {{}, [](TFMain& m) { EXPECT_EQ(m.ActivePhotoForm()->Document()->Objects().size(), 1); }}},
        {"actBackGroundColor", {"Cancel", [](TFMain& m) {
             EXPECT_FALSE(m.ActivePhotoForm()->IsModified());
         }}},
        {"actAddTalkBalloon", {{}, [](TFMain& m) { EXPECT_EQ(AddedType(m), btTalk); }}},
        {"actAddThinkBalloon", {{}, [](TFMain& m) { EXPECT_EQ(AddedType(m), btThink); }}},
        {"actAddScreemBalloon", {{}, [](TFMain& m) { EXPECT_EQ(AddedType(m), btScreem); }}},
        {"actAddTextBalloon", {{}, [](TFMain& m) { EXPECT_EQ(AddedType(m), btText); }}},
        {"actImportPhotos", {"Cancel", [](TFMain& m) { EXPECT_TRUE(m.ActivePhotoForm()->Document()->Objects().isEmpty()); }}},
        {"actAddPicture", {"Cancel", [](TFMain& m) { EXPECT_TRUE(m.ActivePhotoForm()->Document()->Objects().isEmpty()); }}},
        {"actBlackWhite", {"Cancel", unchanged}},
        {"actRotate", {"Cancel", unchanged}},
        {"actScalePhoto", {"Cancel", unchanged}},
        {"actPreviewPhoto", {"<< Back", [unchanged](TFMain& m) {
             unchanged(m);
             EXPECT_FALSE(QFileInfo::exists(ProgramDir + "/PRVTMP.JPG"));
         }}},
        {"actPrint", {"Cancel", unchanged}},
        {"actSendCurrentPicture", {{}, [this, unchanged](TFMain& m) {
             unchanged(m);
             EXPECT_TRUE(QTest::qWaitFor([this] { return QFileInfo::exists(Box.Path("mail-args")); }))
                 << "the mail program was not called";
         }, [this] {
             // A stand-in for the desktop's mail hand-over that records its call.
             const QString bin = Box.Path("bin");
             QDir().mkpath(bin);
             QFile tool(bin + "/xdg-email");
             ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
             tool.write(QString("#!/bin/sh\necho \"$@\" > '%1'\nexit 0\n").arg(Box.Path("mail-args")).toUtf8());
             tool.close();
             tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner);
             qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toUtf8());
             qputenv("MAILER", "stand-in"); // the user's own mail program, not the desktop's handler
         }}},
        {"actViewSlideShow", {"Cancel", noPage}},
        {"actNewSlideshow", {"Cancel", noPage}},
        {"actNewScreensaver", {"Cancel", noPage}},
        {"actContactSheet", {"Cancel", noPage}},
        {"actSendPhoto", {"Close", noPage}},
        {"actSendSlideshow", {"Cancel", noPage}},
        {"actAlbumMaintain", {{}, [](TFMain& m) {
             EXPECT_EQ(m.PageCount(), 1);
             EXPECT_EQ(m.ActiveDocumentKind(), dkAlbumManager);
         }}},
        {"actAlbumNew", {{}, [](TFMain& m) {
             EXPECT_TRUE(AlbumExists("Summer"));
             EXPECT_TRUE(AlbumExists("Holiday"));
             ASSERT_NE(m.AlbumPage(), nullptr);
             EXPECT_EQ(m.AlbumPage()->Map()->SelectedAlbumName(), "Summer");
             EXPECT_EQ(m.PageCount(), 1);
         }, [] { NameNext("Summer"); }}},
        {"actAlbumOpen", {{}, [this](TFMain& m) {
             // The album's photo chosen in its photos window opens as a photo page.
             ASSERT_EQ(m.PageCount(), 2);
             EXPECT_EQ(m.ActiveDocumentKind(), dkPhotoEditor);
             EXPECT_EQ(m.ActivePhotoForm()->FileName(), HolidayPhoto);
         }, [this] {
             DialogDriver::InspectNext([this](QWidget* w) {
                 auto* photos = qobject_cast<TFImageOverview*>(w);
                 ASSERT_NE(photos, nullptr) << "not the album's photos window";
                 // The album's photo, once its thumbnail is there, clicked.
                 auto* area = photos->Thumbnails();
                 EXPECT_TRUE(QTest::qWaitFor([&] { return area->PicturesPending() == 0; }));
                 EXPECT_EQ(area->List().Count(), 1);
                 TImageCard* card = area->CardOf(HolidayPhoto);
                 if (card)
                     card->CardClick();
                 for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                     if (b->isVisible() && b->isEnabled() && b->text().remove('&') == "Open") {
                         b->click();
                         return;
                     }
                 ADD_FAILURE() << "no enabled Open button once a photo is chosen";
                 w->close();
             });
         }}},
        {"actAlbumDelete", {"Yes", [](TFMain& m) {
             EXPECT_FALSE(AlbumExists("Holiday"));
             ASSERT_NE(m.AlbumPage(), nullptr);
             EXPECT_FALSE(m.AlbumPage()->Map()->HasSelection());
             EXPECT_TRUE(DialogDriver::LastDialogText().contains("delete")) << DialogDriver::LastDialogText().toStdString();
         }}},
        {"actAlbumRename", {{}, [](TFMain& m) {
             EXPECT_TRUE(AlbumExists("Winter"));
             EXPECT_FALSE(AlbumExists("Holiday"));
             ASSERT_NE(m.AlbumPage(), nullptr);
             EXPECT_EQ(m.AlbumPage()->Map()->SelectedAlbumName(), "Winter");
         }, [] { NameNext("Winter"); }}},
        {"actAlbumImport", {"Close", [](TFMain& m) {
             EXPECT_TRUE(DialogDriver::LastDialogText().contains("Holiday")) << DialogDriver::LastDialogText().toStdString();
             EXPECT_TRUE(AlbumExists("Holiday"));
             EXPECT_EQ(m.PageCount(), 1);
         }}},
        {"actHelp", {{}, [](TFMain&) {
             QTextBrowser* help = OpenHelpWindow();
             ASSERT_NE(help, nullptr);
             help->close();
         }}},
        {"actUndo", {{}, [](TFMain& m) {
             EXPECT_TRUE(m.ActivePhotoForm()->Document()->Objects().isEmpty());
             EXPECT_TRUE(m.actRedo->isEnabled());
         }}},
        {"actRedo", {{}, [](TFMain& m) { EXPECT_EQ(AddedType(m), btTalk); },
             {}, [](TFMain& m) {
                 m.ActivePhotoForm()->Document()->UndoStack()->undo();
                 m.UpdateActions();
             }}},
        {"Exit1", {{}, [](TFMain& m) {
             EXPECT_FALSE(m.isVisible());
             EXPECT_EQ(m.PageCount(), 0);
         }}},
        {"About1", {"OK", [](TFMain&) { EXPECT_TRUE(DialogDriver::LastDialogText().contains("Version 1.6")); }}},
        // The object menus' items open the object properties window's dialogs on the object.
        {"actObjectText", {{}, dialogOpened, closeNextDialog}},
        {"actObjectFont", {{}, dialogOpened, closeNextDialog}},
        {"actObjectColor", {{}, dialogOpened, closeNextDialog}},
        {"actObjectLineColor", {{}, dialogOpened, closeNextDialog}},
        {"actObjectTransparent", {{}, [](TFMain& m) {
             TPhotoForm* photo = m.ActivePhotoForm();
             const TPhotoObject* object = photo->Document()->Object(photo->SelectedObject());
             ASSERT_NE(object, nullptr);
             EXPECT_TRUE(object->Transparent);
             EXPECT_TRUE(m.OptionsDialog()->isVisible());
         }}},
        {"actPictureRotate", {"Cancel", objectUnchanged}},
        {"actPictureScale", {"Cancel", objectUnchanged}},
        {"actPictureTransparency", {"Cancel", objectUnchanged}},
    };
    int triggered = 0;
    const std::map<QString, TEnableRule> rules = RuleOfEveryCommand();
    for (const auto& [name, rule] : rules) {
        if (ExpectedDisabled.contains(name))
            continue;
        SCOPED_TRACE(name.toStdString());
        const TEditorState state = StateFor(rule);
        auto main = MakeMain(state);
        QAction* action = main->findChild<QAction*>(name);
        ASSERT_NE(action, nullptr);
        const auto outcome = outcomes.find(name);
        ASSERT_NE(outcome, outcomes.end()) << "say how to check the outcome of " << name.toStdString();
        if (outcome->second.Prepare)
            outcome->second.Prepare(*main);
        ASSERT_TRUE(action->isEnabled()) << "the test cannot bring about what it needs";
        if (outcome->second.Before)
            outcome->second.Before();
        if (!outcome->second.Answer.isEmpty())
            DialogDriver::AnswerNext(outcome->second.Answer);
        action->trigger();
        QApplication::processEvents();
        DialogDriver::CancelPending();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a dialog was left open";
        outcome->second.Check(*main);
        main->UpdateActions();
        ++triggered;
    }
    EXPECT_EQ(triggered, int(rules.size()) - ExpectedDisabled.size());

    // The menu items outside the command list.
    auto main = MakeMain(esPhotoPage);
    DialogDriver::AnswerNext("OK");
    main->actAbout->trigger();
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("Version 1.6"));
    main->actExit->trigger();
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(main->PageCount(), 0);
}

// Work under the progress window lets the event loop run so that its Cancel is seen, and with
// it the main window's own input: a close, Exit or another command given then must not take away
// what the work uses. Each row acts once while the work runs (after it has made some progress);
// the work then ends as if nothing had been asked, and the program closes normally afterwards.
class WorkTest : public CommandTest {
protected:
    // Runs Act once, at the first turn of the event loop at which a progress window is open and
    // Ready holds; Acted tells whether it ran.
    void DuringWork(std::function<bool()> ready, std::function<void()> act)
    {
        Acted = false;
        auto* timer = new QTimer(qApp);
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, ready, act] {
            bool progress = false;
            for (QWidget* w : QApplication::topLevelWidgets())
                progress = progress || qobject_cast<TProgressDialog*>(w);
            if (!progress || !ready())
                return;
            timer->deleteLater();
            timer->stop();
            Acted = true;
            act();
        });
        timer->start();
        Timer = timer;
    }
    void TearDown() override
    {
        delete Timer.data();
        DialogDriver::CancelPending();
        CommandTest::TearDown();
    }

    // The ways a user asks for the page or the program to go, or for more work.
    struct TRequest {
        const char* Name;
        std::function<void(TFMain&)> Ask;
    };
    std::vector<TRequest> Requests()
    {
        return {
            {"Close on the tool bar", [](TFMain& m) {
                 auto* button = m.findChild<QToolBar*>("ToolBar2")->widgetForAction(m.actClose);
                 ASSERT_NE(button, nullptr);
                 QTest::mouseClick(button, Qt::LeftButton);
             }},
            {"the page's close button", [](TFMain& m) { m.CloseButton()->click(); }},
            {"Ctrl+W", [](TFMain& m) { m.actClose->trigger(); }},
            {"Close all", [](TFMain& m) { m.actCloseAll->trigger(); }},
            {"Exit", [](TFMain& m) { m.actExit->trigger(); }},
            {"the window's close box", [](TFMain& m) { m.close(); }},
            {"Album management", [](TFMain& m) { m.actAlbumMaintain->trigger(); }},
        };
    }

    QPointer<QTimer> Timer;
    bool Acted = false;
};

TEST_F(WorkTest, NothingTheInsertionUsesGoesWhileItRuns)
{
    QStringList pictures;
    for (int i = 0; i < 6; ++i)
        pictures << MakeTestPhoto(Box.Path(QString("insert/%1.jpg").arg(i)), 40 + i, 30);
    for (const TRequest& request : Requests()) {
        SCOPED_TRACE(request.Name);
        auto main = MakeMain(esPhotoPage);
        QPointer<TPhotoForm> photo = main->ActivePhotoForm();
        ASSERT_NE(photo, nullptr);
        // Had the page gone, its close question would be answered No (the changes dropped).
        DialogDriver::AnswerNext("No");
        DuringWork([&] { return photo && !photo->Document()->Objects().isEmpty(); },
                   [&] { request.Ask(*main); });
        QSignalSpy inserted(photo.data(), &TPhotoForm::PicturesInserted);
        ASSERT_TRUE(photo->InsertPictures(pictures));
        ASSERT_TRUE(QTest::qWaitFor([&] { return inserted.count() == 1; }, 30000));
        const int added = inserted.first().first().toInt();
        ASSERT_TRUE(Acted) << "the request came after the work";
        DialogDriver::CancelPending();
        ASSERT_FALSE(photo.isNull()) << "the page went while pictures were added to it";
        EXPECT_EQ(added, 6);
        EXPECT_EQ(photo->Document()->Objects().size(), 6);
        EXPECT_EQ(main->PageCount(), 1);
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Once the work has ended the commands are back: the page closes (its changes dropped).
        main->UpdateActions();
        EXPECT_TRUE(main->actClose->isEnabled());
        DialogDriver::AnswerNext("No");
        main->actClose->trigger();
        EXPECT_EQ(main->PageCount(), 0);
    }
}

TEST_F(WorkTest, OpeningManyPhotosOpensThemAllWhateverIsAskedMeanwhile)
{
    QStringList photos;
    for (int i = 0; i < 8; ++i)
        photos << MakeTestPhoto(Box.Path(QString("many/%1.jpg").arg(i)), 40 + i, 30);
    for (const TRequest& request : Requests()) {
        SCOPED_TRACE(request.Name);
        auto main = MakeMain(esNoPage);
        DuringWork([&] { return main->PageCount() >= 2; }, [&] { request.Ask(*main); });
        main->OpenPhotoFiles(photos);
        ASSERT_TRUE(Acted) << "the request came after the work";
        DialogDriver::CancelPending();
        EXPECT_EQ(main->PageCount(), 8);
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(main->ActivePhotoForm() ? main->ActivePhotoForm()->FileName() : QString(), photos.last());
        // The window menu checks the active page's entry.
        int checked = 0;
        for (TFormMenuItem* item : main->WindowMenuItems())
            checked += item->isChecked() && item->Form == main->ActiveDocument();
        EXPECT_EQ(checked, 1);
    }
}

// Whatever work a progress window stands for (a slideshow written, contact sheets made, pictures
// inserted), no command but Help runs while it is open: none opens a window, adds or closes a
// page or changes the photo; once it has gone they are back.
TEST_F(WorkTest, NoCommandButHelpRunsWhileAProgressWindowIsOpen)
{
    auto main = MakeMain(esSelectedObject);
    TPhotoForm* photo = main->ActivePhotoForm();
    ASSERT_NE(photo, nullptr);
    const int objects = int(photo->Document()->Objects().size());
    const int steps = photo->Document()->UndoStack()->count();
    {
        TProgressDialog progress(main.get());
        progress.Start();
        QStringList opened;
        QList<QAction*> commands = main->Actions();
        commands << main->actExit;
        for (QAction* action : commands) {
            if (action == main->actHelp)
                continue;
            SCOPED_TRACE(action->objectName().toStdString());
            DialogDriver::InspectNext([&opened, action](QWidget* w) {
                opened << action->objectName();
                w->close();
            });
            action->trigger();
            QApplication::processEvents();
            DialogDriver::CancelPending();
            EXPECT_EQ(main->PageCount(), 1);
            EXPECT_EQ(main->ActivePhotoForm(), photo);
            EXPECT_EQ(int(photo->Document()->Objects().size()), objects);
            EXPECT_EQ(photo->Document()->UndoStack()->count(), steps);
            EXPECT_TRUE(main->isVisible());
        }
        EXPECT_TRUE(opened.isEmpty()) << opened.join(", ").toStdString();
        main->UpdateActions();
        for (QAction* action : commands)
            EXPECT_EQ(action->isEnabled(), action == main->actHelp) << action->objectName().toStdString();
    }
    main->UpdateActions();
    EXPECT_TRUE(main->actClose->isEnabled());
    EXPECT_TRUE(main->actExit->isEnabled());
    EXPECT_TRUE(main->actDeleteObject->isEnabled());
}

TEST_F(WorkTest, TheAlbumPageStaysWhileAnImportRuns)
{
    auto main = MakeMain(esSelectedAlbum);
    ASSERT_NE(main->AlbumPage(), nullptr);
    QPointer<TFAlbumPage> page = main->AlbumPage();
    QStringList selection;
    for (int i = 0; i < 4; ++i)
        selection << "\"" + MakeTestPhoto(Box.Path(QString("import/%1.jpg").arg(i)), 40 + i, 30) + "\"";
    DuringWork([] { return true; }, [&] { main->actClose->trigger(); });
    DialogDriver::AnswerNext("OK"); // "4 photos succesfully imported"
    ImportPhotosIntoAlbum(selection.join(','), AlbumFolderPath(HolidayFolder));
    ASSERT_TRUE(Acted);
    EXPECT_FALSE(page.isNull()) << "the album page went while photos were imported into its album";
    EXPECT_EQ(main->PageCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(AlbumFolderPath(HolidayFolder) + "3.jpg"));
}

} // namespace

namespace {

// Every text the main window shows comes from the string tables: menus, commands, tool bar
// captions, the close button and the caption.
TEST_F(MainWindowTest, EveryTextOfTheMainWindowComesFromTheStringTable)
{
    QSet<QString> texts;
    for (const Res::TStringTable* table : {&Res::EditorStringTable(), &Res::CommonStringTable()})
        for (const QString& value : *table)
            texts << value;
    TFMain main;
    EXPECT_TRUE(texts.contains(main.windowTitle()));
    int checked = 0;
    for (QAction* action : main.findChildren<QAction*>()) {
        if (action->isSeparator() || action->text().isEmpty())
            continue;
        // A menu item's caption may carry a mnemonic the menu gave it.
        EXPECT_TRUE(texts.contains(action->text()) || texts.contains(QString(action->text()).remove('&')))
            << action->text().toStdString();
        EXPECT_TRUE(action->statusTip().isEmpty() || texts.contains(action->statusTip()))
            << action->statusTip().toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 50) << "commands, menus and tool bar buttons";
    EXPECT_TRUE(texts.contains(main.CloseButton()->text()));
    EXPECT_TRUE(texts.contains(main.CloseButton()->toolTip()));
    EXPECT_EQ(main.CloseButton()->toolTip(), "Close current photo");
    EXPECT_EQ(main.actOpen->text(), "&Open photo...");
    EXPECT_EQ(main.actExit->text(), "E&xit");
    // The tool bars follow the pages; no menu switches them.
    EXPECT_EQ(main.createPopupMenu(), nullptr);
}

} // namespace
