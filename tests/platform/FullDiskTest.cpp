// Every writer of the suite on a full disk: the call says it failed, the old file keeps its
// bytes and nothing else is left in its folder.
#include "albums/AlbumImport.h"
#include "albums/AlbumIndex.h"
#include "imaging/Codecs.h"
#include "common/IniFile.h"
#include "imaging/ThumbnailCache.h"
#include "common/Paths.h"
#include "document/ComicProject.h"
#include "document/ComicStore.h"
#include "document/PhotoObject.h"
#include "installer/InstallScript.h"
#include "platform/AtomicWrite.h"
#include "platform/DesktopEntries.h"
#include "platform/MimeTypes.h"
#include "platform/Registry.h"
#include "player/ImageScroller.h"
#include "slideshow/PictureList.h"
#include "uninstaller/InstallList.h"
#include "uninstaller/UninstallCore.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Builds one album index record of fixed size with two length-prefixed texts: the name's length at
// byte 0 and its bytes from 1, the folder's length at 51 and its bytes from 52. For "Cats" and
// "Album2" byte 0 is 4 and byte 51 is 6. The name can have at most 50 bytes before it runs into
// the folder's length. Each replace swaps equal lengths, so the record keeps its size and the rest
// stays zero.
QByteArray AlbumEntry(const QByteArray& name, const QByteArray& folder)
{
    QByteArray e(AlbumEntrySize, '\0');
    e[0] = char(name.size());
    e.replace(1, name.size(), name);
    e[51] = char(folder.size());
    e.replace(52, folder.size(), folder);
    return e;
}

// The colour can be chosen so that two pictures of the same size encode to different bytes.
QImage SmallPicture(QColor colour = QColor(200, 40, 90))
{
    QImage image(16, 12, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

// A photo page's working state with one balloon saying Text, as a save keeps it.
TComicState ComicState(const QString& text)
{
    TComicState state;
    state.Photo = QImage(64, 48, QImage::Format_RGB888);
    state.Photo.fill(QColor(30, 120, 200));
    TPhotoObject balloon = NewBalloonObject(btTalk);
    balloon.Look.Text = text;
    state.Objects = {balloon};
    // A fixed time, so two states differ in their balloon text and not in when the test ran.
    state.SavedAt = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
    return state;
}

// A saved photo and its state in the store; a second keep of the same photo replaces it.
QString KeepComic(TSandbox& box, const QString& text)
{
    const QString saved = box.Path("comic.jpg");
    // The photo is made once. The store names its folder by the hash of this file, so a second
    // call with another text lands on the same state and replaces it.
    if (!QFileInfo::exists(saved))
        MakeTestPhoto(saved, 64, 48);
    const TComicState state = ComicState(text);
    // Keep answers an empty string on success, and this function passes that answer on.
    return TComicStore(box.Path("comics")).Keep(saved, state.Photo, state.Objects, 1.0, QDateTime::currentDateTimeUtc());
}

// A slideshow whose one picture is a bitmap, and the picture the player shows from its folder.
QString BitmapShow(TSandbox& box)
{
    // The show's entry and the file in "private" share the name a.bmp, so a decode that wrote its
    // copy under the entry's name would overwrite the picture being shown.
    MakeTestPhoto(box.Path("incoming/a.bmp"), 40, 30);
    EXPECT_TRUE(CreateSlideshow(box.Path("show.SHW"), {{box.Path("incoming/a.bmp"), {}}}));
    return WriteFile(box.Path("private/a.bmp"), "the picture being shown");
}

// One row of the table: Prepare makes the old file and Write tries to replace it in the same
// sandbox. Write must produce bytes other than the old ones, or the test with room on the disk
// could not see that it wrote.
struct TWriter {
    const char* What;
    // Makes the old file (outside the full disk) and answers its path.
    std::function<QString(TSandbox&)> Prepare;
    // The write, on the full disk: true when the call says it succeeded.
    std::function<bool(TSandbox&)> Write;
    // Writes only a scratch file that never gets a name: the file Prepare answers lies beside
    // it and keeps its bytes even when the write succeeds.
    bool Scratch = false;
};

// Three tests run over this table, each with a fresh sandbox for each row, so a writer added here
// is checked on a full disk, with room and when killed.
const TWriter Writers[] = {
    {"registry hive",
        [](TSandbox&) {
            EXPECT_TRUE(Registry::WriteString(THive::LocalMachine, "Software\\Orvan\\Glimmora", "Key", "ABCD-1234"));
            return Registry::HiveFile(THive::LocalMachine);
        },
        [](TSandbox&) { return Registry::WriteString(THive::LocalMachine, "Software\\Orvan\\Glimmora", "Key", "WXYZ"); }},
    {"INI file",
        [](TSandbox& box) { return WriteFile(box.Path("Vimo.ini"), "[Albums]\nalbum=Album1\n"); },
        [](TSandbox& box) { return WriteIniValue(box.Path("Vimo.ini"), "Albums", "album", "Album2"); }},
    {"album index",
        [](TSandbox& box) {
            QDir().mkpath(box.Path("Albums/Album1"));
            return WriteFile(box.Path("Album.avq"), AlbumEntry("Example", "Album1") + AlbumEntry("Cats", "Album2"));
        },
        [](TSandbox&) { return !CreateAlbum("Holiday").isEmpty(); }},
    {"photo imported over an album photo",
        [](TSandbox& box) {
            MakeTestPhoto(box.Path("incoming/beach.jpg"), 40, 30);
            return WriteFile(box.Path("Albums/Album1/beach.jpg"), "the album's own photo");
        },
        [](TSandbox& box) {
            TImportUi ui;
            // Agrees to replace the album's photo, so that the import reaches the write instead of
            // skipping the file.
            ui.AskOverwrite = [](const QString&) { return iaYes; };
            const TImportResult r
                = ImportPhotos(JoinSelectionText({box.Path("incoming/beach.jpg")}), box.Path("Albums/Album1/"), ui);
            // Success needs both a counted photo and no error text.
            return r.Imported > 0 && r.Error.isEmpty();
        }},
    {"JPEG save",
        [](TSandbox& box) { return WriteFile(box.Path("photo.jpg"), "old jpeg"); },
        [](TSandbox& box) { return EncodeJpegFile(SmallPicture(), box.Path("photo.jpg"), 90); }},
    {"JPEG save of rows",
        [](TSandbox& box) { return WriteFile(box.Path("rows.jpg"), "old jpeg"); },
        [](TSandbox& box) {
            return EncodeJpegRows(
                QSize(16, 12), [](int, uchar* row) { std::fill(row, row + 16 * 3, uchar(128)); }, box.Path("rows.jpg"), 90);
        }},
    {"BMP save",
        [](TSandbox& box) { return WriteFile(box.Path("photo.bmp"), "old bmp"); },
        [](TSandbox& box) { return WriteBmp24(SmallPicture(), box.Path("photo.bmp")); }},
    {"desktop entry",
        [](TSandbox& box) { return WriteFile(box.Path("Glimmora.desktop"), "[Desktop Entry]\nType=Link\n"); },
        [](TSandbox& box) {
            return DesktopEntries::WriteEntry(box.Path("Glimmora.desktop"), "[Desktop Entry]\nType=Application\n", true);
        }},
    {"mime type file",
        [](TSandbox&) { return WriteFile(MimeTypes::PackageFile(".SHW"), "<old/>"); },
        [](TSandbox& box) {
            // Register writes two files, and the next row makes the same call. The rows differ in
            // which old file Prepare makes and the test then watches: the type's package file
            // here, the program's entry there. The last argument turns the database update off, so
            // no real tool is started.
            return MimeTypes::Register(".SHW", "Slideshow", box.Path("Reelvane"), QString(), false).Ok;
        }},
    {"program's desktop entry for its file type",
        [](TSandbox& box) { return WriteFile(MimeTypes::ProgramEntryFile(box.Path("Reelvane")), "[Desktop Entry]\n"); },
        [](TSandbox& box) {
            return MimeTypes::Register(".SHW", "Slideshow", box.Path("Reelvane"), QString(), false).Ok;
        }},
    {"installer's album index merge",
        [](TSandbox& box) {
            // The medium's index has the album Zoo, which the installed one lacks, so the merge
            // has something to add.
            WriteFile(box.Path("medium/Album.avq"), AlbumEntry("Example", "Album1") + AlbumEntry("Zoo", "Album7"));
            return WriteFile(box.Path("Album.avq"), AlbumEntry("Example", "Album1"));
        },
        [](TSandbox& box) { return Install::MergeAlbumIndex(box.Path("medium/Album.avq"), box.Path("Album.avq")); }},
    {"slideshow replaced",
        [](TSandbox& box) {
            MakeTestPhoto(box.Path("incoming/a.jpg"), 40, 30);
            return WriteFile(box.Path("show.SHW"), "an older slideshow");
        },
        [](TSandbox& box) {
            // A slideshow can fail by answering false or by throwing TInOutError, and both count
            // as the call saying so.
            try {
                return CreateSlideshow(box.Path("show.SHW"), {{box.Path("incoming/a.jpg"), {}}});
            } catch (const TInOutError&) {
                return false;
            }
        }},
    {"picture added to a slideshow",
        [](TSandbox& box) {
            MakeTestPhoto(box.Path("incoming/a.jpg"), 40, 30);
            MakeTestPhoto(box.Path("incoming/b.jpg"), 40, 30);
            // The show must be a real one here, as the append reads it before adding the second
            // picture.
            EXPECT_TRUE(CreateSlideshow(box.Path("show.SHW"), {{box.Path("incoming/a.jpg"), {}}}));
            return box.Path("show.SHW");
        },
        [](TSandbox& box) {
            try {
                TPictureList list(box.Path("show.SHW"));
                list.AppendPicture(box.Path("incoming/b.jpg"));
                return true;
            } catch (const TInOutError&) {
                return false;
            }
        }},
    {"slideshow entry extracted over a file of its name",
        [](TSandbox& box) {
            MakeTestPhoto(box.Path("incoming/a.jpg"), 40, 30);
            EXPECT_TRUE(CreateSlideshow(box.Path("show.SHW"), {{box.Path("incoming/a.jpg"), {}}}));
            return WriteFile(box.Path("out/a.jpg"), "the picture extracted before");
        },
        [](TSandbox& box) {
            try {
                TPictureList list(box.Path("show.SHW"));
                list.SetTempFolder(box.Path("out"));
                // Entry 1 is the show's single picture a.jpg, which goes to out/a.jpg, where
                // Prepare has put a file with other content.
                list.ExtractEntry(1);
                return true;
            } catch (const TInOutError&) {
                return false;
            }
        }},
    {"thumbnail cache entry",
        [](TSandbox& box) {
            const QString photo = MakeTestPhoto(box.Path("photos/a.jpg"), 40, 30);
            const TThumbnailCache cache(box.Path("thumbnails"));
            // The photo is not touched between the two writes, so both lead to the same cache
            // entry; the green picture of the second one gives it new bytes.
            EXPECT_TRUE(cache.Write(QFileInfo(photo), TThumbnailSize::Normal, SmallPicture(), QSize(40, 30)));
            return cache.EntryPath(photo, TThumbnailSize::Normal);
        },
        [](TSandbox& box) {
            return TThumbnailCache(box.Path("thumbnails"))
                .Write(QFileInfo(box.Path("photos/a.jpg")), TThumbnailSize::Normal, SmallPicture(Qt::green), QSize(40, 30));
        }},
    {"installation's list of installed files",
        [](TSandbox& box) {
            QDir().mkpath(box.Path("Glimmora"));
            // The old list holds one name and the new one adds "Help/", so a successful write is
            // bound to change the file.
            EXPECT_TRUE(Uninstall::WriteInstallList(box.Path("Glimmora"), {"Glimmora"}));
            return box.Path("Glimmora/") + Uninstall::InstallListName;
        },
        [](TSandbox& box) { return Uninstall::WriteInstallList(box.Path("Glimmora"), {"Glimmora", "Help/"}); }},
    {"uninstaller's copy of itself for its second stage",
        [](TSandbox& box) {
            WriteFile(box.Path("Glimmora/Uninstall"), "the uninstaller");
            // The first call makes the copy that serves as the old file. The uninstaller is then
            // given other content, so that the second call has a difference to write.
            const QString copy = Uninstall::PrepareSecondStage(box.Path("Glimmora/Uninstall"), box.Path("Glimmora"));
            EXPECT_FALSE(copy.isEmpty());
            WriteFile(box.Path("Glimmora/Uninstall"), "a newer uninstaller");
            return copy;
        },
        [](TSandbox& box) {
            return !Uninstall::PrepareSecondStage(box.Path("Glimmora/Uninstall"), box.Path("Glimmora")).isEmpty();
        }},
    {"installer's copy of a file over an installed one",
        [](TSandbox& box) {
            // 3 << 20 is 3145728 bytes, far more than the short text installed under the same
            // name.
            WriteFile(box.Path("medium/DATA/Help.dat"), QByteArray(3 << 20, 'h'));
            return WriteFile(box.Path("Glimmora/Help.dat"), "the installed help");
        },
        [](TSandbox& box) {
            // The copy has to answer true and also list the file among those copied.
            Install::TInstallation installation;
            return installation.CopyFolderFiles(box.Path("medium/DATA"), box.Path("Glimmora"))
                && installation.CopiedFiles.contains(box.Path("Glimmora/Help.dat"));
        }},
    {"player's copy of a bitmap entry for decoding",
        BitmapShow,
        [](TSandbox& box) {
            // Decoding the entry needs a scratch copy of the bitmap on disk, so with no room it
            // has to fail. The true below marks the row as Scratch: a.bmp keeps its bytes even
            // when decoding succeeds.
            return PrepareContainerEntry(box.Path("show.SHW"), 1, QSize(200, 150), box.Path("private")).Decoded.Ok();
        },
        true},
    {"kept working state of a comic",
        [](TSandbox& box) {
            EXPECT_EQ(KeepComic(box, "Hello"), QString());
            const QByteArray hash = TComicStore::HashOfFile(box.Path("comic.jpg"));
            // The state lies in a folder named by the photo's hash, so the path can be worked out
            // without asking the store.
            return box.Path("comics/") + QString::fromLatin1(hash) + "/scene.ini";
        },
        [](TSandbox& box) { return KeepComic(box, "Goodbye").isEmpty(); }},
    {"project file",
        [](TSandbox& box) {
            // Write answers an empty string on success, which is why the row's own write tests
            // isEmpty.
            EXPECT_EQ(ComicProject::Write(box.Path("comic.glimproj"), ComicState("Hello")), QString());
            return box.Path("comic.glimproj");
        },
        [](TSandbox& box) { return ComicProject::Write(box.Path("comic.glimproj"), ComicState("Goodbye")).isEmpty(); }},
    {"shared writer",
        [](TSandbox& box) { return WriteFile(box.Path("any.txt"), "old text"); },
        [](TSandbox& box) { return WriteFileAtomically(box.Path("any.txt"), "new"); }},
};

TEST(FullDisk, EveryWriterKeepsTheOldFileAndSaysItFailed)
{
    for (const TWriter& w : Writers) {
        SCOPED_TRACE(w.What);
        TSandbox box;
        const QString path = w.Prepare(box);
        const QByteArray old = ReadFile(path);
        // Comparing against an empty old file would prove little, as a lost file could look the
        // same.
        ASSERT_FALSE(old.isEmpty());
        const QString folder = QFileInfo(path).absolutePath();
        // Taken after Prepare, so files it made on purpose are not mistaken for leftovers.
        const QStringList before = FolderNames(folder);
        bool said = true;
        {
            // The disk is full just for the write. The block ends it before the file is read back
            // and the folder is listed.
            TFullDisk full;
            said = w.Write(box);
        }
        EXPECT_FALSE(said) << "the call said it succeeded";
        EXPECT_EQ(ReadFile(path), old) << "the old file changed";
        EXPECT_EQ(FolderNames(folder), before) << "something was left beside it";
    }
}

// The same writers with room on the disk do write (so the table above sees real writers fail).
TEST(FullDisk, EveryWriterWritesWithRoom)
{
    for (const TWriter& w : Writers) {
        SCOPED_TRACE(w.What);
        TSandbox box;
        const QString path = w.Prepare(box);
        const QByteArray old = ReadFile(path);
        EXPECT_TRUE(w.Write(box));
        // For a Scratch row the write succeeds and the watched file must still be unchanged; for
        // the others new bytes prove that something was written.
        if (w.Scratch)
            EXPECT_EQ(ReadFile(path), old);
        else
            EXPECT_NE(ReadFile(path), old);
    }
}

// Killed at its first write into a file: the old file is whole and nothing is left beside it
// under any name.
TEST(KilledWriter, EveryWriterLeavesTheOldFileAndNothingElse)
{
    for (const TWriter& w : Writers) {
        SCOPED_TRACE(w.What);
        TSandbox box;
        const QString path = w.Prepare(box);
        const QByteArray old = ReadFile(path);
        ASSERT_FALSE(old.isEmpty());
        const QString folder = QFileInfo(path).absolutePath();
        const QStringList before = FolderNames(folder);
        // The write's own answer is dropped, as it is killed before it can give one. Being killed
        // is checked itself: a writer that never reached a write would pass the two comparisons
        // below without showing anything.
        EXPECT_TRUE(KilledWhileWriting([&] { w.Write(box); })) << "not killed while writing";
        EXPECT_EQ(ReadFile(path), old) << "the old file changed";
        EXPECT_EQ(FolderNames(folder), before) << "something was left beside it";
    }
}

// A first file where there was none: on a full disk no empty or partial file appears.
TEST(FullDisk, NoNewFileAppears)
{
    TSandbox box;
    // Made before the listing and while there is room, so that the append below fails at its own
    // write and not for want of a picture.
    MakeTestPhoto(box.Path("incoming/a.jpg"), 40, 30);
    const QStringList before = FolderNames(box.ProgramFolder());
    {
        TFullDisk full;
        EXPECT_FALSE(WriteFileAtomically(box.Path("new.txt"), "text"));
        EXPECT_FALSE(WriteIniValue(box.Path("new.ini"), "S", "k", "v"));
        EXPECT_FALSE(EncodeJpegFile(SmallPicture(), box.Path("new.jpg"), 90));
        // The list reports by throwing, unlike the three calls above, which answer false. No show
        // exists under this name, so the append would have to create it.
        EXPECT_THROW(TPictureList(box.Path("new.SHW")).AppendPicture(box.Path("incoming/a.jpg")), TInOutError);
    }
    // The whole listing is compared, so a leftover under a temporary name fails the test just like
    // one of the four new names.
    EXPECT_EQ(FolderNames(box.ProgramFolder()), before);
}

} // namespace
