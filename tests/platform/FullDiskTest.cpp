// Every writer of the suite on a full disk: the call says it failed, the old file keeps its
// bytes and nothing else is left in its folder.
#include "albums/AlbumImport.h"
#include "albums/AlbumIndex.h"
#include "imaging/Codecs.h"
#include "common/SysOrvan.h"
#include "installer/InstallScript.h"
#include "platform/AtomicWrite.h"
#include "platform/DesktopEntries.h"
#include "platform/MimeTypes.h"
#include "platform/Registry.h"
#include "slideshow/PictureList.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>

namespace {

QByteArray AlbumEntry(const QByteArray& name, const QByteArray& folder)
{
    QByteArray e(AlbumEntrySize, '\0');
    e[0] = char(name.size());
    e.replace(1, name.size(), name);
    e[51] = char(folder.size());
    e.replace(52, folder.size(), folder);
    return e;
}

QImage SmallPicture()
{
    QImage image(16, 12, QImage::Format_RGB888);
    image.fill(QColor(200, 40, 90));
    return image;
}

struct TWriter {
    const char* What;
    // Makes the old file (outside the full disk) and answers its path.
    std::function<QString(TSandbox&)> Prepare;
    // The write, on the full disk: true when the call says it succeeded.
    std::function<bool(TSandbox&)> Write;
};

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
            ui.AskOverwrite = [](const QString&) { return iaYes; };
            const TImportResult r
                = ImportPhotos(JoinSelectionText({box.Path("incoming/beach.jpg")}), box.Path("Albums/Album1/"), ui);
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
            return MimeTypes::Register(".SHW", "Slideshow", box.Path("Reelvane"), QString(), false).Ok;
        }},
    {"program's desktop entry for its file type",
        [](TSandbox& box) { return WriteFile(MimeTypes::ProgramEntryFile(box.Path("Reelvane")), "[Desktop Entry]\n"); },
        [](TSandbox& box) {
            return MimeTypes::Register(".SHW", "Slideshow", box.Path("Reelvane"), QString(), false).Ok;
        }},
    {"installer's album index merge",
        [](TSandbox& box) {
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
                list.ExtractEntry(1);
                return true;
            } catch (const TInOutError&) {
                return false;
            }
        }},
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
        ASSERT_FALSE(old.isEmpty());
        const QString folder = QFileInfo(path).absolutePath();
        const QStringList before = FolderNames(folder);
        bool said = true;
        {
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
        EXPECT_NE(ReadFile(path), old);
    }
}

// A first file where there was none: on a full disk no empty or partial file appears.
TEST(FullDisk, NoNewFileAppears)
{
    TSandbox box;
    MakeTestPhoto(box.Path("incoming/a.jpg"), 40, 30);
    const QStringList before = FolderNames(box.ProgramFolder());
    {
        TFullDisk full;
        EXPECT_FALSE(WriteFileAtomically(box.Path("new.txt"), "text"));
        EXPECT_FALSE(WriteIniValue(box.Path("new.ini"), "S", "k", "v"));
        EXPECT_FALSE(EncodeJpegFile(SmallPicture(), box.Path("new.jpg"), 90));
        EXPECT_THROW(TPictureList(box.Path("new.SHW")).AppendPicture(box.Path("incoming/a.jpg")), TInOutError);
    }
    EXPECT_EQ(FolderNames(box.ProgramFolder()), before);
}

} // namespace
