// The editor on a desktop: Open file..., drops, Save a copy..., the tabs' modified mark, the
// keyboard, the mnemonics, the empty window's hint and the window's remembered place.
#include "albums/AlbumIndex.h"
#include "albumwindows/AlbumManager.h"
#include "albumwindows/Explorer.h"
#include "albumwindows/PhotoOverview.h"
#include "albumwindows/ThumbnailArea.h"
#include "imaging/Codecs.h"
#include "imaging/PhotoFormats.h"
#include "albums/SelectionText.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/IniFile.h"
#include "common/StartupGlobals.h"
#include "common/SystemSettings.h"
#include "common/VimoSettings.h"
#include "document/PhotoDocument.h"
#include "editor/AlbumPage.h"
#include "editor/ImageEditor.h"
#include "editor/MainWindow.h"
#include "photoview/OptionsDialog.h"
#include "support/DialogDriver.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The fixture builds a small home: a Pictures folder announced through the user-dirs file, three
// photos p0 to p2 and a bitmap. Unlike a fixture with one shared window, it lets the tests make
// their own with MakeMain or directly, since several need more than one or an unshown one. User
// input is imitated by sending drag events, clicking keys, triggering actions and queueing dialog
// answers; the results are read from pages, tabs, files and settings.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppName = "Glimmora";
        ProductKind = 2;
        Res::InstallStringTable(&Res::EditorStringTable());
        CreateMessageDialog();
        ASSERT_TRUE(WriteProductKey(ExeBaseName(), Box.ProgramFolder() + "/").Ok());
        VimoSettings::SetShowTip(false);
        // The user's Pictures folder is not $HOME itself.
        Pictures = Box.Path("home/Bilder");
        QDir().mkpath(Pictures);
        // The configuration folder may not exist yet, and opening the file below does not create
        // folders.
        QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME"));
        QFile dirs(qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs");
        EXPECT_TRUE(dirs.open(QIODevice::WriteOnly));
        // On XDG desktops Qt takes the Pictures location from this file, so this line decides
        // where the open dialog is expected to start.
        dirs.write(QString("XDG_PICTURES_DIR=\"%1\"\n").arg(Pictures).toUtf8());
        // Closed here so that the content is on disk before a window or dialog reads it.
        dirs.close();
        // The widths are 320, 321 and 322, so the three photos differ in size and can not be
        // mistaken for each other.
        for (int i = 0; i < 3; ++i)
            Photos << MakeTestPhoto(QString("%1/p%2.jpg").arg(Pictures).arg(i), 320 + i, 240);
        Bitmap = MakeTestPhoto(Pictures + "/b.bmp", 40, 30);
    }
    void TearDown() override
    {
        DialogDriver::CancelPending();
        // Removed again so that a later test is not pointed to a Pictures folder of this sandbox.
        QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs");
        DeleteProductKey(ExeBaseName());
    }

    // A shown, activated main window.
    std::unique_ptr<TFMain> MakeMain()
    {
        auto main = std::make_unique<TFMain>();
        main->resize(800, 600);
        main->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return main->Activated(); }));
        return main;
    }

    // Opens Path on a page and waits until its photo is read.
    TFImageEditor* OpenLoaded(TFMain& main, const QString& path)
    {
        main.OpenPhotoFiles({path});
        auto* editor = qobject_cast<TFImageEditor*>(main.ActiveDocument());
        // ASSERT can not be used in a function that returns a value, so a wrong page is recorded
        // here and returned as null; callers have to check for it.
        EXPECT_NE(editor, nullptr);
        if (editor)
            EXPECT_TRUE(QTest::qWaitFor([&] { return editor->PhotoLoaded(); }));
        return editor;
    }

    QString TabText(TFMain& main, int index) const
    {
        // The raw text of the tab: a literal ampersand appears doubled and unsaved changes as a
        // leading star.
        return main.findChild<QTabWidget*>("PageControl1")->tabText(index);
    }

    // Declared first, so it is destroyed after the strings that hold paths inside it.
    TSandbox Box;
    QString Pictures;
    QStringList Photos;
    QString Bitmap;
};

// Answers the next file dialog with Names typed into its name field (several in quotes), the
// filter Filter chosen first as the user would (-1: the one it offers).
void AnswerFileDialog(const QString& names, int filter = -1, std::function<void(QFileDialog*)> inspect = {})
{
    // Captured by value, because the function runs when the dialog appears, long after
    // AnswerFileDialog has returned. It must be called before the action that opens the dialog.
    DialogDriver::InspectNext([=](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr) << "not a file dialog";
        // The inspection comes first, while the dialog still has the folder and filter it was
        // opened with.
        if (inspect)
            inspect(dialog);
        // setCurrentIndex alone does not emit activated, which Qt sends for a user's choice. Both
        // signals are therefore emitted by hand, or the dialog would keep working with its former
        // filter.
        if (filter >= 0) {
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            ASSERT_NE(types, nullptr);
            types->setCurrentIndex(filter);
            emit types->activated(filter);
            emit types->textActivated(types->itemText(filter));
        }
        // fileNameEdit and fileTypeCombo are the object names inside Qt's own file dialog, so this
        // works with that dialog and not with a native one.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(names);
        // accept() is protected in QFileDialog, so it is called by name through the meta object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

TEST_F(DesktopTest, OpenFileStartsInPicturesOffersThePhotoFormatsAndOpensSeveral)
{
    auto main = MakeMain();
    // Several names are typed in quotes, separated by a blank, as Qt's dialog expects them. They
    // are relative, so they also depend on the dialog starting in Pictures.
    AnswerFileDialog(QString("\"p0.jpg\" \"b.bmp\""), -1, [this](QFileDialog* dialog) {
        // Both paths go through QDir, so that a different spelling of the same folder does not
        // fail the comparison.
        EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(Pictures).absolutePath());
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        const QString photos = dialog->nameFilters().value(0);
        for (const QString& extension : PhotoFormats::OpenableExtensions()) {
            EXPECT_TRUE(photos.contains("*." + extension)) << photos.toStdString();
            // The upper case form is expected too, so that a name like P0.JPG is offered where
            // filters distinguish case.
            EXPECT_TRUE(photos.contains("*." + extension.toUpper())) << photos.toStdString();
        }
    });
    main->actOpenFile->trigger();
    ASSERT_EQ(main->PageCount(), 2);
    auto* last = qobject_cast<TFImageEditor*>(main->ActiveDocument());
    ASSERT_NE(last, nullptr);
    // Waits for the last page alone; the list of names below does not depend on the first photo
    // being read.
    EXPECT_TRUE(QTest::qWaitFor([&] { return last->PhotoLoaded(); }));
    EXPECT_FALSE(last->LoadFailed());
    QStringList files;
    for (int i = 0; i < main->PageCount(); ++i)
        files << main->Page(i)->FileName;
    // The pages follow the order in which the names were typed.
    EXPECT_EQ(files, QStringList({Photos[0], Bitmap}));
}

TEST_F(DesktopTest, CtrlOOpensAFileAndTheAlbumsPhotosMoveToCtrlShiftO)
{
    // The window is not shown: the shortcuts are already set when it is constructed.
    TFMain main;
    EXPECT_EQ(main.actOpenFile->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(main.actOpen->shortcut(), QKeySequence("Ctrl+Shift+O"));
    // Keys and the commands they reach; no key may reach two (Qt would then run neither).
    const std::vector<std::pair<QAction*, QKeySequence>> keys = {
        {main.actSaveAs, QKeySequence("Ctrl+Shift+S")},      {main.actDeleteObject, QKeySequence(Qt::Key_Delete)},
        {main.actDeselectObject, QKeySequence(Qt::Key_Escape)}, {main.actNextPage, QKeySequence("Ctrl+Tab")},
        {main.actNextPage, QKeySequence("Ctrl+PgDown")},     {main.actPreviousPage, QKeySequence("Ctrl+Shift+Tab")},
        {main.actPreviousPage, QKeySequence("Ctrl+PgUp")},
    };
    // Tests for membership rather than equality, since an action may have several keys:
    // actNextPage answers to both Ctrl+Tab and Ctrl+PgDown.
    for (const auto& [action, key] : keys)
        EXPECT_TRUE(action->shortcuts().contains(key)) << action->objectName().toStdString() << " "
                                                       << key.toString().toStdString();
    // Maps a key to the action seen with it first. findChildren goes through the whole tree, so
    // actions outside the menus are covered too; an action listing one key twice would be reported
    // as well.
    QMap<QKeySequence, QString> owner;
    for (QAction* action : main.findChildren<QAction*>())
        for (const QKeySequence& key : action->shortcuts()) {
            EXPECT_FALSE(owner.contains(key)) << key.toString().toStdString() << ": "
                                              << owner.value(key).toStdString() << " and "
                                              << action->objectName().toStdString();
            owner.insert(key, action->objectName());
        }
}

// A drag's data as a file manager, a browser and other programs give it.
struct TDragCase {
    // Shown in the failure trace, so that a failing round can be told from the others.
    const char* Name;
    // Makes new data on each call and hands it to the caller, who owns it. It is built when the
    // case runs, because the paths are known only inside the fixture.
    std::function<QMimeData*(const QStringList& photos, const QString& folder)> Data;
    int Pages; // pages a drop on the window opens; 0: refused
};

TEST_F(DesktopTest, PhotosDroppedOnTheWindowOpenAndAnythingElseIsRefusedQuietly)
{
    const std::vector<TDragCase> cases = {
        {"file manager", [](const QStringList& photos, const QString&) {
             // Two local files in one drop give two pages.
             auto* data = new QMimeData;
             data->setUrls({QUrl::fromLocalFile(photos[0]), QUrl::fromLocalFile(photos[1])});
             return data;
         }, 2},
        {"browser", [](const QStringList& photos, const QString&) {
             auto* data = new QMimeData;
             // A browser offers one photo in several formats at once. All three hold the same
             // address, and the drop must still open one page, not three.
             const QString url = QUrl::fromLocalFile(photos[2]).toString();
             data->setData("text/uri-list", (url + "\r\n").toUtf8());
             data->setData("text/x-moz-url", (url + "\nphoto").toUtf8());
             data->setText(url);
             return data;
         }, 1},
        {"photo and text file", [](const QStringList& photos, const QString& folder) {
             // The text file really exists, so it is passed over for its kind and not for being
             // missing. The photo beside it still opens: two addresses, one page.
             QFile text(folder + "/notes.txt");
             text.open(QIODevice::WriteOnly);
             text.write("hello");
             text.close();
             auto* data = new QMimeData;
             data->setUrls({QUrl::fromLocalFile(folder + "/notes.txt"), QUrl::fromLocalFile(photos[0])});
             return data;
         }, 1},
        {"web photo", [](const QStringList&, const QString&) {
             auto* data = new QMimeData;
             // The extension fits, but the address is not a local file.
             data->setUrls({QUrl("https://example.org/p.jpg")});
             return data;
         }, 0},
        {"text", [](const QStringList&, const QString&) {
             auto* data = new QMimeData;
             // Text that merely looks like a path is not taken for a file.
             data->setText("/tmp/p.jpg");
             return data;
         }, 0},
        {"missing photo", [](const QStringList&, const QString& folder) {
             auto* data = new QMimeData;
             // The address is local and has a photo's extension, but there is no such file.
             data->setUrls({QUrl::fromLocalFile(folder + "/gone.jpg")});
             return data;
         }, 0},
        {"folder", [](const QStringList&, const QString& folder) {
             auto* data = new QMimeData;
             // The folder exists and holds photos; even so a folder is refused and its content not
             // opened.
             data->setUrls({QUrl::fromLocalFile(folder)});
             return data;
         }, 0},
    };
    for (const TDragCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a window of its own, so its page count starts at zero.
        auto main = MakeMain();
        std::unique_ptr<QMimeData> data(c.Data(Photos, Pictures));
        // The drag offers copying and moving. The window has to settle on the copy itself, since
        // after an accepted move the source program could delete its file.
        QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main.get(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.Pages > 0);
        if (c.Pages > 0)
            EXPECT_EQ(enter.dropAction(), Qt::CopyAction); // the photo stays where it is
        // Sent even when the enter was refused, which a real drag would not do. It shows that the
        // drop handler checks the data itself and does not lean on the enter.
        QDropEvent drop(QPointF(400, 300), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main.get(), &drop);
        EXPECT_EQ(drop.isAccepted(), c.Pages > 0);
        // Gives work queued by the drop a chance to run before the pages are counted.
        QTest::qWait(0);
        if (c.Pages > 0)
            EXPECT_TRUE(QTest::qWaitFor([&] { return main->PageCount() == c.Pages; })) << main->PageCount();
        QApplication::processEvents();
        // Counted again after the pending events: the wait above stops as soon as the number fits
        // and would miss a page too many. For the refused cases this is the check that nothing
        // opened.
        EXPECT_EQ(main->PageCount(), c.Pages);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a refused drop says nothing";
        main->CloseAll();
    }
}

TEST_F(DesktopTest, PhotosDroppedOnAPhotoPageAreInsertedAsPictures)
{
    auto main = MakeMain();
    TFImageEditor* editor = OpenLoaded(*main, Photos[0]);
    ASSERT_NE(editor, nullptr);
    QMimeData data;
    // Three addresses, two of them local: the web address is left out and two picture objects are
    // expected.
    data.setUrls({QUrl::fromLocalFile(Photos[1]), QUrl::fromLocalFile(Bitmap), QUrl("https://example.org/x.jpg")});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Sent to the editor itself, since the same photos dropped on the window would open as pages.
    QApplication::sendEvent(editor, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->Document()->Objects().size() == 2; }));
    ASSERT_EQ(editor->Document()->Objects().size(), 2);
    for (const TPhotoObject& o : editor->Document()->Objects())
        EXPECT_EQ(o.Kind, okPicture);
    EXPECT_EQ(main->PageCount(), 1) << "inserted, not opened";
    EXPECT_TRUE(editor->IsModified());
    // One undo step per picture, as From file... makes them.
    editor->Document()->UndoStack()->undo();
    editor->Document()->UndoStack()->undo();
    EXPECT_TRUE(editor->Document()->Objects().isEmpty());

    // Something else on the page is refused there too.
    QMimeData text;
    text.setText("hello");
    QDragEnterEvent refused(QPoint(50, 50), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(DesktopTest, PhotosDroppedOnTheAlbumPageAreImportedIntoTheSelectedAlbum)
{
    // The index is loaded before CreateAlbum adds the new album to it.
    ReadAlbumIndex();
    const QString folder = CreateAlbum("Holiday");
    ASSERT_FALSE(folder.isEmpty());
    // Set before the window exists, so that the album page comes up with this album selected. The
    // import needs a selected album as its target, which is checked below before anything is
    // dropped.
    VimoSettings::SetAlbum(AlbumFolderPath(folder));
    auto main = MakeMain();
    main->actAlbumMaintain->trigger();
    TFAlbumPage* page = main->AlbumPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->Map()->HasSelection());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Photos[2])});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Queued before the drop, because the import ends with a message that would otherwise stay
    // open.
    DialogDriver::AnswerNext("OK"); // the count of imported photos
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &drop);
    const QString imported = AlbumFolderPath(folder) + "p2.jpg";
    // The copy may be made after the drop event has returned, so the file is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(imported); })) << imported.toStdString();
    // The one page counted here is the album page itself.
    EXPECT_EQ(main->PageCount(), 1) << "imported, not opened";
    EXPECT_TRUE(QFileInfo::exists(Photos[2])) << "the dropped photo stays where it was";
}

// Sends a drag of Data into Target and drops it there; answers whether both were accepted.
bool DragAndDrop(QWidget* target, QMimeData* data)
{
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // Stops after a refused enter, as a real drag would, so the drop handler is not reached in
    // that case.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // The drag offers a move too; a target that accepted the drop as a move counts as failed here.
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

TEST_F(DesktopTest, PhotosDroppedOnTheOverviewAndTheExplorerAreImported)
{
    ReadAlbumIndex();
    const QString folder = CreateAlbum("Holiday");
    ASSERT_FALSE(folder.isEmpty());
    const QString album = AlbumFolderPath(folder);
    QMimeData photos;
    // The web address has to be passed over without the local photo beside it being refused.
    photos.setUrls({QUrl::fromLocalFile(Photos[1]), QUrl("http://example.org/x.jpg")});
    QMimeData text;
    text.setText("p1.jpg");
    {
        TFImageOverview overview;
        // Shows the still empty album, so the single thumbnail counted later can only be the
        // imported photo.
        overview.Prepare(album);
        EXPECT_FALSE(DragAndDrop(&overview, &text));
        // Queued after the refused text drop and right before the accepted one, whose import
        // brings up the message.
        DialogDriver::AnswerNext("OK"); // the count of imported photos
        EXPECT_TRUE(DragAndDrop(&overview, &photos));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(album + "p1.jpg"); }));
        // The overview shows the photo it took.
        EXPECT_TRUE(QTest::qWaitFor([&] { return overview.Thumbnails()->List().Count() == 1; }));
        EXPECT_TRUE(QFileInfo::exists(Photos[1]));
    }
    {
        TFExplore picker; // choosing files, not importing: no drops
        picker.Prepare(Pictures);
        // The picker has no OnImport, which is what distinguishes it here from the second
        // explorer; the very same photos are refused.
        EXPECT_FALSE(DragAndDrop(&picker, &photos));
        TFExplore explorer;
        QStringList imported;
        // Stands in for the real import: it records the selection and reports success, so no file
        // is copied in this part.
        explorer.OnImport = [&](const QString& selection, QString&) {
            imported << selection;
            return true;
        };
        explorer.Prepare(Pictures);
        EXPECT_FALSE(DragAndDrop(&explorer, &text));
        EXPECT_TRUE(DragAndDrop(&explorer, &photos));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !imported.isEmpty(); }));
        // The photos arrive as one selection text, built by JoinSelectionText, and the web address
        // is no longer in it.
        EXPECT_EQ(imported, QStringList({JoinSelectionText({Photos[1]})}));
        picker.Finish();
        explorer.Finish();
    }
}

TEST_F(DesktopTest, AnEmptyWindowSaysHowToBegin)
{
    auto main = MakeMain();
    QLabel* hint = main->EmptyWindowHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), Res::Text("EmptyWindowHint"));
    // Guards the wording itself: comparing with the resource alone would also pass if the text no
    // longer named the three ways to begin.
    EXPECT_TRUE(hint->text().contains("Open file") && hint->text().contains("drop") && hint->text().contains("New photo"));
    // isVisibleTo asks whether the hint would show if its window did, so the answer does not
    // depend on the state of the window.
    EXPECT_TRUE(hint->isVisibleTo(main.get()));
    // AlignCenter joins a horizontal and a vertical flag. Comparing the masked value with the
    // whole constant demands both; testing it for non-zero would accept either.
    EXPECT_EQ(hint->alignment() & Qt::AlignCenter, Qt::AlignCenter);
    // The window is 800 wide, so the hint has to take up more than half of it.
    EXPECT_GT(hint->width(), 400);
    main->OpenPhotoFiles({Photos[0]});
    EXPECT_FALSE(hint->isVisibleTo(main.get()));
    // The hint follows the number of pages in both directions: it leaves with the first page and
    // returns after the last one.
    main->CloseAll();
    EXPECT_TRUE(hint->isVisibleTo(main.get()));
}

// One save through the dialog and the file it should lead to. An extension in the typed name
// decides the format; a name without one takes the extension of the filter, so "chosen" with
// filter 1 becomes chosen.png.
struct TCopyCase {
    const char* Typed; // the name typed into the dialog
    int Filter;        // the filter chosen first, -1: the one offered (JPEG)
    const char* File;  // the file written
    const char* Magic; // its first bytes
};

TEST_F(DesktopTest, SaveACopyWritesTheFlattenedPhotoAnywhereInTheChosenFormat)
{
    const QString elsewhere = Box.Path("elsewhere");
    QDir().mkpath(elsewhere);
    // The first rows keep the offered JPEG filter and still expect PNG and BMP files, so the typed
    // extension outranks the filter. "plain" has neither an extension nor a chosen filter and ends
    // as plain.jpg.
    const TCopyCase cases[] = {
        {"copy.png", -1, "copy.png", "\x89PNG"},
        {"copy.bmp", -1, "copy.bmp", "BM"},
        {"copy.jpeg", -1, "copy.jpeg", "\xff\xd8"},
        {"plain", -1, "plain.jpg", "\xff\xd8"},
        {"chosen", 1, "chosen.png", "\x89PNG"},
        {"chosenbmp", 2, "chosenbmp.bmp", "BM"},
    };
    auto main = MakeMain();
    TFImageEditor* editor = OpenLoaded(*main, Photos[0]);
    ASSERT_NE(editor, nullptr);
    // Gives the page something that is not in the file, so a copy of the flattened page can be
    // told from a copy of the file.
    editor->AddBalloon(btTalk);
    ASSERT_TRUE(editor->IsModified());
    // The file's bytes before any copy is made; they are compared at the end to show that saving
    // copies leaves the photo alone.
    const QByteArray original = [&] {
        QFile f(Photos[0]);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    for (const TCopyCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        // The name is typed with its full path, so the file lands elsewhere although the dialog
        // starts in the photo's folder.
        AnswerFileDialog(elsewhere + "/" + c.Typed, c.Filter, [&](QFileDialog* dialog) {
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(Pictures).absolutePath()) << "the photo's folder";
        });
        main->actSaveCopy->trigger();
        const QString file = elsewhere + "/" + c.File;
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString() << " " << QDir(elsewhere).entryList(QDir::Files).join(",").toStdString();
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // Reads as many bytes as the expected signature has, four for PNG and two for BMP and
        // JPEG. The format is thus judged by content, not by the extension.
        EXPECT_TRUE(written.read(qstrlen(c.Magic)) == QByteArray(c.Magic)) << c.File;
        const QImage copy = QImage(file).convertToFormat(QImage::Format_RGB888);
        EXPECT_EQ(copy.size(), editor->Document()->PhotoSize());
        // A lossless copy is the flattened photo, balloon and all.
        if (qstrcmp(c.Magic, "\xff\xd8") != 0) {
            // JPEG alters pixels, so the exact comparison is made for PNG and BMP. Flattening at
            // the photo's own size gives the full resolution, not that of the display.
            const QImage flat = editor->Document()->Flatten(editor->Document()->PhotoSize()).convertToFormat(QImage::Format_RGB888);
            EXPECT_TRUE(copy == flat);
            // Without this, the comparison above would also pass if Flatten itself left the
            // balloon out.
            EXPECT_FALSE(copy == QImage(Photos[0]).convertToFormat(QImage::Format_RGB888)) << "the balloon is missing";
        }
    }
    // The page's own photo, name and unsaved state are as they were.
    EXPECT_EQ(editor->FileName(), Photos[0]);
    // Saving a copy is not saving the page: its changes still count as unsaved and the star stays
    // on the tab.
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(TabText(*main, 0), "*p0");
    QFile f(Photos[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), original);
    // The cases write six files with different names, so any further file would be a temporary one
    // left behind.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files).size(), int(std::size(cases))) << "no leftovers";

    // Cancelled: nothing written.
    DialogDriver::AnswerNext("Cancel");
    // The count must still be six after the cancelled dialog.
    main->actSaveCopy->trigger();
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files).size(), int(std::size(cases)));
}

TEST_F(DesktopTest, ATabShowsUnsavedChangesUntilThePhotoIsSaved)
{
    auto main = MakeMain();
    TFImageEditor* editor = OpenLoaded(*main, Photos[0]);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(TabText(*main, 0), "p0");
    editor->AddBalloon(btTalk);
    EXPECT_EQ(TabText(*main, 0), "*p0");
    // Saving does not clear the undo history, which the next steps use.
    main->actSave->trigger();
    EXPECT_FALSE(editor->IsModified());
    EXPECT_EQ(TabText(*main, 0), "p0");
    // Undo past the save is a change against the saved photo again.
    editor->Document()->UndoStack()->undo();
    EXPECT_EQ(TabText(*main, 0), "*p0");
    // Redo returns to the very state that was saved and the star goes away again. The mark follows
    // the distance from the save, not the mere fact that something happened since.
    editor->Document()->UndoStack()->redo();
    EXPECT_EQ(TabText(*main, 0), "p0");
    // Another page keeps its own state.
    TFImageEditor* second = OpenLoaded(*main, Photos[1]);
    ASSERT_NE(second, nullptr);
    second->AddBalloon(btText);
    // The second page is active and modified while the first is neither, so a mark taken from the
    // active page would show on the wrong tab.
    EXPECT_EQ(TabText(*main, 0), "p0");
    EXPECT_EQ(TabText(*main, 1), "*p1");
}

TEST_F(DesktopTest, TheKeyboardChangesPagesLeavesAndDeletesTheSelection)
{
    auto main = MakeMain();
    // The photo opened last is the active page, so the keys below start from index 2.
    for (const QString& photo : Photos)
        OpenLoaded(*main, photo);
    ASSERT_EQ(main->PageCount(), 3);
    main->activateWindow();
    // Qt runs window shortcuts for the active window, so the keys would have no effect before
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QWidget* focus = main->ActiveDocument();
    ASSERT_NE(focus, nullptr);
    // Page is the index expected after the key. Starting at 2, Ctrl+Tab wraps to 0 and goes on to
    // 1; Ctrl+Shift+Tab goes back to 0 and wraps to 2; Ctrl+PgUp leads to 1 and Ctrl+PgDown to 2.
    // The steps build on one another and can not be reordered.
    struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int Page;
    } const steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 0},    {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, 1}, {Qt::Key_PageDown, Qt::ControlModifier, 2},
    };
    for (const auto& step : steps) {
        // The focus moves with the page, so the receiver is looked up for each key. The window
        // itself serves when nothing has the focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : main.get();
        QTest::keyClick(target, step.Key, step.Modifiers);
        EXPECT_EQ(main->ActivePage(), main->Page(step.Page)) << QKeySequence(step.Key | step.Modifiers).toString().toStdString();
    }
    auto* photo = main->ActivePhotoForm();
    ASSERT_NE(photo, nullptr);
    photo->AddBalloon(btTalk);
    ASSERT_TRUE(photo->HasSelectedObject());
    // The shortcut of a disabled action does not fire, so the actions are brought up to date with
    // the new selection before Escape is pressed.
    main->UpdateActions();
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : main.get();
    QTest::keyClick(target, Qt::Key_Escape);
    // Escape only drops the selection; the object itself must still be there.
    EXPECT_FALSE(photo->HasSelectedObject());
    EXPECT_EQ(photo->Document()->Objects().size(), 1);
    // Delete asks first; No keeps the object, Yes deletes it.
    photo->SelectObject(photo->Document()->Objects().first().Id);
    main->UpdateActions();
    // No has to come first: it leaves the object in place and selected for the round with Yes.
    for (const char* answer : {"No", "Yes"}) {
        EXPECT_TRUE(photo->HasSelectedObject()) << "the object stays selected after No";
        // The dialog of the previous round took the activation away, and the Delete shortcut needs
        // the window active again.
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        // Queued before the key, as the question appears while the key is being handled.
        DialogDriver::AnswerNext(answer);
        target = QApplication::focusWidget() ? QApplication::focusWidget() : main.get();
        QTest::keyClick(target, Qt::Key_Delete);
        EXPECT_TRUE(DialogDriver::LastDialogText().contains("delete", Qt::CaseInsensitive)) << answer;
        // One object is left after No and none after Yes.
        EXPECT_EQ(photo->Document()->Objects().size(), qstrcmp(answer, "No") == 0 ? 1 : 0) << answer;
        // Refreshes the actions for the next round, in which Delete has to be enabled again.
        main->UpdateActions();
    }
}

TEST_F(DesktopTest, ObjectsAreCutCopiedPastedAndDuplicatedWithinAndAcrossPages)
{
    auto main = MakeMain();
    TFImageEditor* first = OpenLoaded(*main, Photos[0]);
    ASSERT_NE(first, nullptr);
    first->AddBalloon(btText);
    // A copy and not a reference, because the object in the document is changed and the list grows
    // afterwards.
    const TPhotoObject original = first->Document()->Objects().first();
    TPhotoObject changed = original;
    changed.Look.Text = "HELLO";
    ASSERT_TRUE(first->Document()->ChangeObject(original.Id, changed));
    // Copy has to be enabled for the selected balloon before it is triggered.
    main->UpdateActions();
    main->actCopyObject->trigger();

    // Pasted on its own page: a second object of the same kind and text, a little aside.
    main->actPasteObject->trigger();
    const QList<TPhotoObject>& own = first->Document()->Objects();
    ASSERT_EQ(own.size(), 2);
    EXPECT_EQ(own[1].Look.Text, "HELLO");
    EXPECT_EQ(own[1].Shape.Type, original.Shape.Type);
    // The paste keeps the size while the position differs, so the new object does not hide exactly
    // behind the old one.
    EXPECT_EQ(own[1].Bounds().size(), original.Bounds().size());
    EXPECT_NE(own[1].Position, original.Position);
    EXPECT_NE(own[1].Id, original.Id);
    // The pasted object becomes the selected one, ready to be moved.
    EXPECT_EQ(first->SelectedObject(), own[1].Id);
    first->Document()->UndoStack()->undo();
    EXPECT_EQ(first->Document()->Objects().size(), 1) << "a paste is one undo step";

    // Pasted on another page, where it stays on the photo.
    TFImageEditor* second = OpenLoaded(*main, Photos[1]);
    ASSERT_NE(second, nullptr);
    // The clipboard still holds the object from the first page; the undo there took back the paste
    // and not the copy.
    main->actPasteObject->trigger();
    ASSERT_EQ(second->Document()->Objects().size(), 1);
    EXPECT_EQ(second->Document()->Objects().first().Look.Text, "HELLO");
    // The position comes from another photo, so it has to be checked against this one.
    EXPECT_TRUE(second->Document()->ObjectsInsidePhoto());
    EXPECT_EQ(first->Document()->Objects().size(), 1) << "the copy's page keeps its object";

    // Duplicate leaves the clipboard alone; Cut takes the object off as one step.
    main->UpdateActions();
    // The page goes from one object to two here, back to one with Cut and to two again with a
    // single undo.
    main->actDuplicateObject->trigger();
    EXPECT_EQ(second->Document()->Objects().size(), 2);
    main->actCutObject->trigger();
    EXPECT_EQ(second->Document()->Objects().size(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    second->Document()->UndoStack()->undo();
    EXPECT_EQ(second->Document()->Objects().size(), 2);

    // A picture another program put on the clipboard pastes as a picture object.
    QImage picture(120, 90, QImage::Format_ARGB32);
    // One plain colour, so that the pasted pixels can be recognised even if the picture was
    // scaled.
    picture.fill(QColor(10, 200, 30));
    QGuiApplication::clipboard()->setImage(picture);
    main->actPasteObject->trigger();
    ASSERT_EQ(second->Document()->Objects().size(), 3);
    const TPhotoObject& pasted = second->Document()->Objects().last();
    EXPECT_EQ(pasted.Kind, okPicture);
    ASSERT_FALSE(pasted.Source.isNull());
    // Taken from the middle, away from the edges, where scaling or a border could change the
    // colour.
    EXPECT_EQ(pasted.Source.pixelColor(pasted.Source.width() / 2, pasted.Source.height() / 2), QColor(10, 200, 30));
    // Text is nothing to paste.
    QGuiApplication::clipboard()->setText("HELLO");
    // The trigger must neither add an object nor fall back on the picture pasted before.
    main->actPasteObject->trigger();
    EXPECT_EQ(second->Document()->Objects().size(), 3);

    // Copy photo: the flattened photo, objects and all, its modified state untouched.
    const bool modified = second->IsModified();
    main->actCopyPhoto->trigger();
    // The clipboard may hand the picture back in another pixel format, so both sides are compared
    // as RGB888.
    const QImage photo = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(photo.size(), second->Document()->PhotoSize());
    EXPECT_TRUE(photo == second->Document()->Flatten(second->Document()->PhotoSize()).convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(second->IsModified(), modified);
}

TEST_F(DesktopTest, AnAmpersandInAPhotosNameIsShownNotTakenForAMnemonic)
{
    const QString photo = MakeTestPhoto(Pictures + "/Tom & Jerry.jpg", 80, 60);
    auto main = MakeMain();
    TFImageEditor* editor = OpenLoaded(*main, photo);
    ASSERT_NE(editor, nullptr);
    // Qt shows a doubled ampersand as one, while a single one would vanish and underline the
    // character after it.
    EXPECT_EQ(TabText(*main, 0), "Tom && Jerry");
    ASSERT_EQ(main->WindowMenuItems().size(), 1);
    // The pattern removes an ampersand that no other follows. That takes out a mnemonic mark and
    // the second half of a pair alike: "&Tom && Jerry" becomes "Tom & Jerry". The replacement
    // after it matters for longer runs, where two could remain.
    EXPECT_EQ(main->WindowMenuItems()[0]->text().remove(QRegularExpression("&(?!&)")).replace("&&", "&"), "Tom & Jerry")
        << main->WindowMenuItems()[0]->text().toStdString();
    editor->AddBalloon(btTalk);
    EXPECT_EQ(TabText(*main, 0), "*Tom && Jerry");
}

// Every item of a menu has a mnemonic of its own there.
void ExpectMnemonics(QMenu* menu, const QString& path)
{
    // Belongs to this one menu: a submenu starts with a set of its own, so the same letter may be
    // used again on another level.
    QSet<QChar> keys;
    for (QAction* action : menu->actions()) {
        // Separators have no text to mark, and hidden items can not clash for the user.
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QString text = action->text();
        const QString item = path + " > " + text;
        int marks = 0;
        QChar key;
        // Stops before the last character, since a mark needs one after it; an ampersand at the
        // very end is not counted.
        for (qsizetype i = 0; i + 1 < text.size(); ++i)
            if (text.at(i) == '&') {
                // A pair is a literal ampersand. Both halves are skipped, so in "Cut && &Paste"
                // one mark is counted and the key is p.
                if (text.at(i + 1) == '&') {
                    ++i;
                    continue;
                }
                ++marks;
                // Mnemonics ignore case, so the letters are compared in lower case.
                key = text.at(i + 1).toLower();
            }
        EXPECT_EQ(marks, 1) << item.toStdString();
        // An item without a mark leaves key null, so a second such item in the same menu is
        // reported here as well.
        EXPECT_FALSE(keys.contains(key)) << item.toStdString() << ": '" << QString(key).toStdString() << "' twice";
        keys.insert(key);
        // The path grows with each level, so a failure names the menu the item is in.
        if (action->menu())
            ExpectMnemonics(action->menu(), item);
    }
}

TEST_F(DesktopTest, EveryMenuItemHasAMnemonicOfItsOwn)
{
    auto main = MakeMain();
    // The Window and Reopen menus filled as well.
    main->OpenPhotoFiles({Photos[0], Photos[1]});
    // One page stays open for the Window menu, and the closed one gives the Reopen menu its entry.
    main->CloseDocument(main->ActiveDocument());
    int menus = 0;
    for (QAction* top : main->menuBar()->actions()) {
        ASSERT_NE(top->menu(), nullptr);
        // Menus may fill themselves when they are about to show. As none is really opened here,
        // the signal is emitted by hand, for the top menu first and then for the submenus it holds
        // by then.
        emit top->menu()->aboutToShow();
        for (QAction* a : top->menu()->actions())
            if (a->menu())
                emit a->menu()->aboutToShow();
        ExpectMnemonics(top->menu(), top->text());
        ++menus;
    }
    // A fixed number, so that a menu bar that came up empty or short does not pass; adding a menu
    // means changing it here.
    EXPECT_EQ(menus, 9);
    EXPECT_EQ(main->actExit->text().remove('&'), "Exit");
}

// FitIntoArea is called without a window, so this needs no fixture. A rectangle keeps its size as
// long as it fits and is otherwise cut to the area's size; then it is moved just far enough to lie
// inside.
TEST(WindowPlace, FitIntoAreaMovesAndShrinksOnlyWhatLiesOutside)
{
    // The area starts at y 30, as under a panel at the top. For an 800 by 600 window the largest x
    // is 1920 - 800 = 1120 and the largest y is 30 + 1050 - 600 = 480.
    const QRect area(0, 30, 1920, 1050);
    const struct {
        QRect In, Out;
    } cases[] = {
        {QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},     // inside: as it is
        {QRect(3000, 100, 800, 600), QRect(1120, 100, 800, 600)},   // on a screen that is gone
        {QRect(-500, -40, 800, 600), QRect(0, 30, 800, 600)},       // above and left
        {QRect(10, 10, 2500, 1200), QRect(0, 30, 1920, 1050)},      // larger than the screen
        {QRect(1500, 900, 800, 600), QRect(1120, 480, 800, 600)},   // half off the corner
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFMain::FitIntoArea(c.In, area), c.Out);
}

TEST_F(DesktopTest, TheWindowsPlaceIsKeptAndRestoredInsideTheScreen)
{
    // The expectations are worked out from the real screen, so the test does not depend on its
    // size or on where panels lie.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TFMain main;
        // Nothing stored: maximised.
        main.ShowAtSavedPlace();
        EXPECT_TRUE(main.isMaximized());
        // Leaves the maximised state before the geometry is set, so that it applies to the normal
        // window.
        main.showNormal();
        main.setGeometry(QRect(screen.topLeft() + QPoint(20, 10), QSize(700, 560)));
        // The window system applies the size in its own time; closing earlier could store another
        // one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.geometry().size() == QSize(700, 560); }));
        main.OptionsDialog()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.OptionsDialog()));
        // Lets everything queued by showing the dialog run first, so that no late placement
        // overrides the move.
        QTest::qWait(0);
        QApplication::processEvents();
        main.OptionsDialog()->move(screen.topLeft() + QPoint(30, 40));
        // Closing is what stores the two places, which are read back after the window is gone.
        main.close();
    }
    VimoSettings::TWindowPlace stored = VimoSettings::MainWindowPlace();
    EXPECT_EQ(stored.Normal.size(), QSize(700, 560));
    EXPECT_FALSE(stored.Maximized);
    QPoint properties;
    ASSERT_TRUE(VimoSettings::PropertiesWindowPlace(properties));
    EXPECT_EQ(properties, screen.topLeft() + QPoint(30, 40));
    {
        TFMain main;
        main.ShowAtSavedPlace();
        EXPECT_FALSE(main.isMaximized());
        // The stored rectangle mixes two measures: its corner is that of the frame, its size that
        // of the window without the frame. Code that reads or writes it has to keep both, or the
        // window would creep by the frame's width from one start to the next.
        EXPECT_EQ(main.frameGeometry().topLeft(), stored.Normal.topLeft());
        EXPECT_EQ(main.size(), QSize(700, 560));
        main.OptionsDialog()->show();
        // The dialog's position may settle only after it is shown, so it is waited for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return main.OptionsDialog()->pos() == screen.topLeft() + QPoint(30, 40); }))
            << main.OptionsDialog()->pos().x() << "," << main.OptionsDialog()->pos().y();
        main.OptionsDialog()->hide();
    }
    // A place off every screen comes back inside the available area.
    VimoSettings::SetMainWindowPlace({QRect(screen.right() + 2000, screen.top() - 3000, 700, 560), false});
    {
        TFMain main;
        main.ShowAtSavedPlace();
        EXPECT_FALSE(main.isMaximized());
        // The whole frame has to be inside, title bar included, so that the window can be grasped
        // and moved.
        EXPECT_TRUE(screen.contains(main.frameGeometry()))
            << main.frameGeometry().x() << "," << main.frameGeometry().y();
    }
    // A maximised one comes back maximised.
    VimoSettings::SetMainWindowPlace({QRect(screen.right() + 2000, screen.bottom() + 100, 700, 560), true});
    // The Properties window is stored far off the screen too, to be brought back by itself further
    // down.
    VimoSettings::SetPropertiesWindowPlace(QPoint(-5000, -5000));
    {
        TFMain main;
        main.ShowAtSavedPlace();
        EXPECT_TRUE(main.isMaximized());
        // Brings out the normal place that lay behind the maximised state, which was stored off
        // the screen.
        main.showNormal();
        // Its restored place starts on the screen (the window manager keeps the frame there).
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen.contains(main.frameGeometry().topLeft()); }))
            << main.frameGeometry().x() << "," << main.frameGeometry().y();
        // The stored size survives both the maximising and the move back onto the screen.
        EXPECT_EQ(main.size(), QSize(700, 560));
        main.OptionsDialog()->show();
        // Unlike for the main window just above, the whole frame of the dialog is required to be
        // on the screen.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen.contains(main.OptionsDialog()->frameGeometry()); }));
        main.OptionsDialog()->hide();
    }
}

} // namespace
