#include "albums/AlbumIndex.h"
#include "canvas/ImageCard.h"
#include "common/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/SysOrvan.h"
#include "common/SystemSettings.h"
#include "editor/ImageEditor.h"
#include "editor/MainWindow.h"
#include "editor/ReopenList.h"
#include "editor/Splash.h"
#include "common/VimoSettings.h"
#include "support/DialogDriver.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <QToolBar>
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
        WriteProductKey(ExeBaseName(), Box.ProgramFolder() + "/");
        for (int i = 0; i < 4; ++i)
            Photos << MakeTestPhoto(Box.Path(QString("photos/p%1.jpg").arg(i)), 64 + i, 48);
    }
    void TearDown() override { DeleteProductKey(ExeBaseName()); }

    QString EditorFileOfPage(TFMain& main, int index)
    {
        auto* editor = qobject_cast<TFImageEditor*>(main.Page(index)->Form);
        return editor ? editor->FileName() : QString();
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
    EXPECT_EQ(actions.size(), 36);
    EXPECT_EQ(main.actDeleteObject->toolTip(), "Depete object from photo");
    EXPECT_EQ(main.actNewSlideshow->text(), "&Slideshow...");
    EXPECT_EQ(main.actAlbumImport->toolTip(), "Open selected album");
    QStringList menus;
    for (QAction* a : main.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList({"File", "Edit", "Insert", "View", "Create", "Album", "Email", "Window", "Help"}));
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
    TFMain main;
    main.OpenPhotoFiles({Photos[0], Photos[1]});
    ASSERT_EQ(main.PageCount(), 2);
    DialogDriver::AnswerNext("No");
    main.OpenPhotoFiles({"\"" + Photos[0] + "\""});
    EXPECT_EQ(main.PageCount(), 2);
    EXPECT_EQ(main.ActivePage(), main.Page(0));
    DialogDriver::AnswerNext("Cancel");
    main.OpenPhotoFiles({Photos[0]});
    EXPECT_EQ(main.PageCount(), 2);
    DialogDriver::AnswerNext("Yes");
    main.OpenPhotoFiles({Photos[0]});
    EXPECT_EQ(main.PageCount(), 3);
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

TEST_F(MainWindowTest, ProgramEndWritesReopenListAndTip)
{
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
    QTRY_VERIFY(main.Activated());
    QTRY_VERIFY(!main.isVisible());
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("Glimmora is not properly installed."));
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("Program terminated"));
}

TEST_F(MainWindowTest, EveryCommandCanBeTriggered)
{
    TFMain main;
    main.show();
    QTRY_VERIFY(main.Activated());
    main.OpenPhotoFiles({Photos[0]});
    main.UpdateActions();
    for (QAction* action : main.Actions()) {
        SCOPED_TRACE(action->objectName().toStdString());
        if (!action->isEnabled())
            continue;
        if (action == main.actOpen)
            DialogDriver::AnswerNext("Cancel");
        const int before = main.PageCount();
        action->trigger();
        QApplication::processEvents();
        if (action == main.actOpen)
            EXPECT_EQ(main.PageCount(), before);
        main.UpdateActions();
    }
    EXPECT_EQ(main.PageCount(), 0); // Close or Close all took the page
    DialogDriver::AnswerNext("OK");
    main.actAbout->trigger();
    main.actExit->trigger();
    EXPECT_FALSE(main.isVisible());
}

TEST(Splash, PictureAndDisplayTime)
{
    TSandbox box;
    {
        TFSplash none;
        EXPECT_FALSE(none.Showable());
    }
    MakeTestPhoto(box.Path("logo.bmp"), 120, 80);
    WriteIniValue(box.Path("startup.ini"), "splash", "logo", box.Path("logo.bmp"));
    TFSplash stays;
    ASSERT_TRUE(stays.Showable());
    EXPECT_EQ(stays.size(), QSize(120, 80));
    stays.ShowSplash();
    EXPECT_TRUE(stays.isVisible());
    EXPECT_FALSE(stays.Timer()->isActive()); // no displaytime: stays until the program ends
    WriteIniValue(box.Path("startup.ini"), "splash", "displaytime", "50");
    TFSplash timed;
    timed.ShowSplash();
    EXPECT_TRUE(timed.isVisible());
    QTRY_VERIFY(!timed.isVisible());
    // A damaged picture gives no splash and no message.
    QFile bad(box.Path("bad.jpg"));
    bad.open(QIODevice::WriteOnly);
    bad.write("\xff\xd8\xff garbage");
    bad.close();
    WriteIniValue(box.Path("startup.ini"), "splash", "logo", box.Path("bad.jpg"));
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

#include "objects/TextBalloon.h"

namespace {

// Objects made from code live on the photo page's card and go into the saved photo.
TEST_F(MainWindowTest, ABalloonOnAPhotoPage)
{
    TFMain main;
    main.resize(900, 700);
    main.show();
    const QString photo = MakeTestPhoto(Box.Path("photos/wide.bmp"), 800, 600);
    main.OpenPhotoFiles({photo});
    auto* editor = qobject_cast<TFImageEditor*>(main.ActiveDocument());
    ASSERT_NE(editor, nullptr);
    TImageCard* card = editor->ImageCard();
    QTRY_VERIFY(card->PictureWidth() == 800);
    auto* balloon = new TTextBaloon(card);
    balloon->SetBalloonType(btTalk);
    balloon->SetText("Hello");
    balloon->move(card->ImageLeft() + 10, card->ImageTop() + 10);
    balloon->show();
    EXPECT_EQ(balloon->parentWidget(), card->InnerPanel());
    EXPECT_TRUE(balloon->isVisible());
    ASSERT_EQ(card->CardObjects().size(), 1);
    card->ShowProgress = false;
    ASSERT_TRUE(card->Save(Box.Path("out.bmp")));
    // The saved photo differs from the original where the balloon stands, and only there.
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
    QTRY_COMPARE_WITH_TIMEOUT(main.StatusText(1), QString(), 3000); // the action timer clears it
}

} // namespace

#include <QContextMenuEvent>
#include <QTextBrowser>

namespace {

TEST_F(MainWindowTest, PhotoPagesHaveTheirPopupMenuAndHelpOpensAtTheirTopic)
{
    TFMain main;
    main.resize(800, 600);
    main.show();
    main.OpenPhotoFiles({Photos[0]});
    auto* editor = qobject_cast<TFImageEditor*>(main.ActiveDocument());
    ASSERT_NE(editor, nullptr);
    QWidget* card = editor->ImageCard();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), card->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(card, &event);
    QTRY_VERIFY(main.PopupMenu1()->isVisible());
    main.PopupMenu1()->close();
    EXPECT_EQ(main.PopupMenu1()->actions().first(), main.actClose);

    QFile::copy(qEnvironmentVariable("GLIM_SOURCE_DIR") + "/data/PhotoHelp.html", Box.Path("PhotoHelp.html"));
    TFMain helped; // takes the help file of the program folder
    helped.OpenPhotoFiles({Photos[1]});
    helped.UpdateActions();
    helped.actHelp->trigger();
    QTextBrowser* help = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "HelpWindow" && w->isVisible())
            help = qobject_cast<QTextBrowser*>(w);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->source().toLocalFile().endsWith("PhotoHelp.html"));
    EXPECT_TRUE(help->toPlainText().contains("Editing a photo"));
    help->close();
}

} // namespace
