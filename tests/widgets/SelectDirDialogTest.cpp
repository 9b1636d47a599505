// The folder chooser on a small hand-made folder tree, driven through its real controls.
#include "widgets/SelectDirDialog.h"

#include "support/DialogDriver.h"
#include "support/Sandbox.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Works the folder chooser through its list, tree, combo box and buttons, on a folder tree built
// anew for each test. A test that runs the dialog hands its steps to DialogDriver::InspectNext
// before calling Execute, because Execute returns only after the dialog has closed; those steps
// therefore end by closing it. What they see is mostly kept in locals and checked after Execute
// returns, together with SelectedFolder and SelectedFile. Other tests call the dialog object
// directly without running it.
class SelectDirDialogTest : public ::testing::Test {
protected:
    TSandbox Sandbox;
    QString Shows, Sub, Hidden;

    void SetUp() override
    {
        Shows = Sandbox.Path("Shows");
        Sub = Shows + "/Holiday";
        Hidden = Shows + "/.cache";
        // mkpath also makes missing parents, so Shows comes into being with Sub. The folders have
        // to exist before the files, since QFile creates none.
        for (const QString& dir : {Sub, Hidden, Sub + "/Deeper"})
            ASSERT_TRUE(QDir().mkpath(dir));
        // The extensions differ in case to test the mask, and notes.txt is the one it has to leave
        // out. Opening for writing is enough to create each empty file.
        for (const QString& file : {Shows + "/Beach.SHW", Shows + "/city.shw", Shows + "/notes.txt", Sub + "/Ski.Shw"}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }

    // Names come in row order, so comparing the result with a list checks the sorting too.
    static QStringList Files(QWidget* w)
    {
        QStringList names;
        auto* list = w->findChild<QListWidget*>("FileListBox1");
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }
    // Direct children only: with Shows current, Deeper is not reported. Without a current item the
    // list is empty.
    static QStringList TreeChildren(QWidget* w)
    {
        QStringList names;
        QTreeWidgetItem* current = w->findChild<QTreeWidget*>("DirectoryListBox1")->currentItem();
        for (int i = 0; current && i < current->childCount(); ++i)
            names << current->child(i)->text(0);
        return names;
    }
    static QPushButton* OK(QWidget* w) { return w->findChild<QPushButton*>("btnOK"); }
    static void ClickFile(QWidget* w, const QString& name, bool twice = false)
    {
        auto* list = w->findChild<QListWidget*>("FileListBox1");
        // value(0) gives null when no row matches. The ASSERT below then leaves only this helper,
        // and the calling test goes on.
        QListWidgetItem* item = list->findItems(name, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr) << name.toStdString();
        // visualItemRect answers in viewport coordinates, so the mouse events go to the viewport
        // rather than to the list itself.
        const QPoint at = list->visualItemRect(item).center();
        // A double click arrives as a click followed by the second press reported as a double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
};

TEST_F(SelectDirDialogTest, StartsWithItsOwnTexts)
{
    TFSelectDirDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Directory");
    EXPECT_EQ(dialog.findChild<QLabel*>("lbSelectDir")->text(), "Select which directory you want to browse");
    EXPECT_EQ(OK(&dialog)->text(), "OK");
    EXPECT_EQ(dialog.findChild<QPushButton*>("btnCancel")->text(), "Cancel");
    EXPECT_EQ(dialog.size(), QSize(430, 409));
    EXPECT_FALSE(OK(&dialog)->isEnabled());
}

TEST_F(SelectDirDialogTest, WithoutFilesOkIsAvailableAtOnceAndAnswersTheFolder)
{
    TFSelectDirDialog dialog;
    dialog.ShowFiles(false);
    dialog.SetPrompt("Please select directory to install to");
    // Both start at the value the checks below reject, so the test fails if the steps never run.
    bool okEnabled = false, filesVisible = true;
    DialogDriver::InspectNext([&](QWidget* w) {
        okEnabled = OK(w)->isEnabled();
        filesVisible = w->findChild<QListWidget*>("FileListBox1")->isVisible();
        OK(w)->click();
    });
    EXPECT_TRUE(dialog.Execute(Sub + "/"));
    EXPECT_TRUE(okEnabled);
    EXPECT_FALSE(filesVisible);
    EXPECT_EQ(dialog.SelectedFolder(), Sub) << "no trailing separator";
}

TEST_F(SelectDirDialogTest, FileListShowsTheMaskWithoutRegardToCaseAndOkFollowsTheChoice)
{
    TFSelectDirDialog dialog;
    QStringList files, folders;
    bool okAtStart = true, okAfterClick = false, okAfterFolderChange = true;
    DialogDriver::InspectNext([&](QWidget* w) {
        files = Files(w);
        folders = TreeChildren(w);
        okAtStart = OK(w)->isEnabled();
        ClickFile(w, "city.shw");
        okAfterClick = OK(w)->isEnabled();
        auto* tree = w->findChild<QTreeWidget*>("DirectoryListBox1");
        // With .cache hidden, Holiday is the only child. Leaving Shows drops the choice of
        // city.shw, which is why OK goes back to disabled.
        tree->setCurrentItem(tree->currentItem()->child(0)); // Holiday
        okAfterFolderChange = OK(w)->isEnabled();
        ClickFile(w, "Ski.Shw", true);
        if (w->isVisible())
            w->close(); // the double click failed; the assertions below tell
    });
    EXPECT_TRUE(dialog.Execute(Shows));
    EXPECT_EQ(files, (QStringList{"Beach.SHW", "city.shw"}));
    EXPECT_EQ(folders, QStringList{"Holiday"}) << "hidden folders stay hidden";
    EXPECT_FALSE(okAtStart);
    EXPECT_TRUE(okAfterClick);
    EXPECT_FALSE(okAfterFolderChange);
    EXPECT_EQ(dialog.SelectedFolder(), Sub);
    EXPECT_EQ(dialog.SelectedFile(), Sub + "/Ski.Shw") << "a double click acts as OK";
}

TEST_F(SelectDirDialogTest, KeyboardChoosesAFileAndEnterConfirms)
{
    TFSelectDirDialog dialog;
    DialogDriver::InspectNext([&](QWidget* w) {
        auto* list = w->findChild<QListWidget*>("FileListBox1");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_TRUE(OK(w)->isEnabled());
        QTest::keyClick(list, Qt::Key_Return);
        if (w->isVisible())
            w->close(); // Enter failed; the assertions below tell
    });
    ASSERT_TRUE(dialog.Execute(Shows));
    // Only the folder and the extension are checked, so the test does not depend on which of the
    // two shows the keys reach.
    EXPECT_EQ(QFileInfo(dialog.SelectedFile()).dir().path(), Shows);
    EXPECT_TRUE(dialog.SelectedFile().endsWith(".SHW", Qt::CaseInsensitive));
}

TEST_F(SelectDirDialogTest, MissingStartFolderLeavesTheTreeWhereItWas)
{
    TFSelectDirDialog dialog;
    // The first run places the tree at Sub; Escape makes Execute answer false but keeps that
    // folder for the second run.
    DialogDriver::PressKeyInNext(Qt::Key_Escape);
    EXPECT_FALSE(dialog.Execute(Sub));
    EXPECT_EQ(dialog.SelectedFolder(), Sub);

    QString shownFolder;
    DialogDriver::InspectNext([&](QWidget* w) {
        // Read while the dialog is open: had it not opened, shownFolder would stay empty and the
        // last check would fail.
        shownFolder = static_cast<TFSelectDirDialog*>(w)->SelectedFolder();
        w->findChild<QPushButton*>("btnCancel")->click();
    });
    EXPECT_FALSE(dialog.Execute(Shows + "/NoSuchFolder"));
    EXPECT_EQ(shownFolder, Sub) << "the dialog still opened, at the previous folder";
}

TEST_F(SelectDirDialogTest, ScreenshotForAPerson)
{
    const QString dir = ArtifactsDir();
    TFSelectDirDialog dialog;
    dialog.SetPrompt("Select a slideshow");
    QImage shot;
    DialogDriver::InspectNext([&](QWidget* w) {
        ClickFile(w, "city.shw");
        // The picture has to be taken before close, with the clicked file still selected.
        // Execute's answer is of no interest here.
        shot = w->grab().toImage();
        w->close();
    });
    dialog.Execute(Shows);
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(dir + "/select-dir-files.png"));
}

TEST_F(SelectDirDialogTest, AHiddenStartFolderStillOpens)
{
    TFSelectDirDialog dialog;
    // The tree does not list .cache, yet a hidden folder named outright is accepted.
    ASSERT_TRUE(dialog.SetFolder(Hidden));
    EXPECT_EQ(dialog.SelectedFolder(), Hidden);
}

TEST_F(SelectDirDialogTest, DrivesAreHomeAndRealVolumesAndChoosingOneMovesTheTree)
{
    const QStringList roots = TFSelectDirDialog::DriveRoots();
    ASSERT_FALSE(roots.isEmpty());
    EXPECT_EQ(roots.first(), QDir::homePath());
    EXPECT_TRUE(roots.contains("/"));
    for (const QString& root : roots) {
        // /dev is compared whole while the other two are prefixes, so a volume mounted at /dev/shm
        // would pass this check but one under /proc would not.
        EXPECT_FALSE(root.startsWith("/proc") || root.startsWith("/sys") || root == "/dev") << root.toStdString();
        EXPECT_TRUE(QFileInfo(root).isDir()) << root.toStdString();
    }

    TFSelectDirDialog dialog;
    ASSERT_TRUE(dialog.SetFolder(Sub));
    auto* drives = dialog.findChild<QComboBox*>("DriveComboBox1");
    // The lookup goes by the item's data, not its label, and gives -1 when "/" is absent.
    const int rootIndex = drives->findData("/");
    ASSERT_GE(rootIndex, 0);
    drives->setCurrentIndex(rootIndex);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it to stand in for the user.
    emit drives->activated(rootIndex);
    EXPECT_EQ(dialog.SelectedFolder(), "/");
}

} // namespace
