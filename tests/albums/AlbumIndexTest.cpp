/*
 * Checks the album index, a file of fixed 102-byte entries that pair an album's name with its
 * folder, and the album folders beside it. Most tests write raw bytes with Entry or let the album
 * functions build the index, then compare both the parsed list and the exact file contents. Each
 * fixture test works in its own sandbox. The order of calls matters, because ReadAlbumIndex is
 * what creates a missing index, while the other calls leave it missing. The last tests cover the
 * current album's path, the cover photo and the quoted text form of a selection.
 */
#include "albums/AlbumIndex.h"
#include "common/VimoSettings.h"
#include "common/Paths.h"
#include "common/IniFile.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "support/Files.h"

#include <gtest/gtest.h>

namespace {



// Builds one raw entry: two fields of 51 bytes, each a length byte followed by up to 50 bytes of
// text padded with zeros. Entry("Example", "Album1") has 7 at byte 0 and 6 at byte 51. Longer
// arguments would overrun their field.
QByteArray Entry(const QByteArray& name, const QByteArray& folder)
{
    QByteArray e(102, '\0');
    e[0] = char(name.size());
    e.replace(1, name.size(), name);
    e[51] = char(folder.size());
    e.replace(52, folder.size(), folder);
    return e;
}

class Albums : public ::testing::Test {
protected:
    TSandbox Box;
    // Box has to be declared before Index, whose initial value is taken from it.
    QString Index = Box.Path("Album.avq");
    void SetUp() override { QDir().mkpath(Box.Path("Albums")); }
    QStringList Folders() const
    {
        QStringList folders;
        // Reads through ReadAlbumIndex, so calling this without an index file would create one.
        for (const TAlbumEntry& e : ReadAlbumIndex())
            folders << e.Folder;
        return folders;
    }
};

TEST_F(Albums, FirstReadCreatesTheExampleEntry)
{
    // The read that creates the index still answers an empty list; only the second read returns
    // the example. The entry's folder is not created with it.
    EXPECT_TRUE(ReadAlbumIndex().isEmpty());
    EXPECT_EQ(ReadFile(Index), Entry("Example", "Album1"));
    EXPECT_FALSE(QFileInfo::exists(Box.Path("Albums/Album1")));
    EXPECT_EQ(ReadAlbumIndex(), (QList<TAlbumEntry> { { "Example", "Album1" } }));
}

TEST_F(Albums, FolderNumbersAreReusedSlotsAreNot)
{
    ReadAlbumIndex();
    EXPECT_EQ(CreateAlbum("Holiday"), "Album2");
    EXPECT_EQ(CreateAlbum("Party"), "Album3");
    EXPECT_EQ(CreateAlbum("Garden"), "Album4");
    EXPECT_TRUE(QFileInfo(Box.Path("Albums/Album3")).isDir());
    const QByteArray before = ReadFile(Index);

    DeleteAlbum("party");
    EXPECT_FALSE(QFileInfo::exists(Box.Path("Albums/Album3")));
    QByteArray blanked = before;
    // Party is the third entry, so it starts at byte 204 and its folder length is at byte 255.
    // Deleting clears just these two length bytes.
    blanked[2 * 102] = 0;
    blanked[2 * 102 + 51] = 0;
    EXPECT_EQ(ReadFile(Index), blanked); // the other 100 bytes stay

    EXPECT_EQ(CreateAlbum("Zoo"), "Album3");
    const QByteArray after = ReadFile(Index);
    // Zoo takes the free folder number 3 but is appended as a fifth entry at byte 408 instead of
    // filling the blanked one, so the file grows to 510 bytes and Album3 is listed last.
    ASSERT_EQ(after.size(), 5 * 102);
    EXPECT_EQ(after.mid(4 * 102), Entry("Zoo", "Album3"));
    EXPECT_EQ(Folders(), (QStringList { "Album1", "Album2", "Album4", "Album3" }));
}

TEST_F(Albums, NamesAreCutAndComparedWithoutCase)
{
    ReadAlbumIndex();
    const QString sixty = QString(50, 'n') + QString(10, 'z');
    CreateAlbum(sixty);
    // Names are compared as the index keeps them: the first 50 characters.
    EXPECT_TRUE(AlbumExists(sixty));
    EXPECT_TRUE(AlbumExists(QString(50, 'N') + "other end"));
    // A name of 49 letters is only a prefix of the stored 50, and that is not a match.
    EXPECT_FALSE(AlbumExists(QString(49, 'N')));
    EXPECT_EQ(StoredAlbumName(sixty), QString(50, 'n'));
    EXPECT_TRUE(AlbumExists(QString(50, 'N')));
    CreateAlbum("holiday");
    EXPECT_TRUE(AlbumExists("HOLIDAY"));
    EXPECT_EQ(FindAlbumName("album1"), "Example");
    EXPECT_EQ(FindAlbumName("ALBUM3"), "holiday");
    EXPECT_EQ(FindAlbumName("Album9"), "");

    RenameAlbum("HOLIDAY", "Trip " + QString(60, 't'));
    // Five characters of "Trip " and 45 of the 60 letters make up the 50 that are kept.
    EXPECT_EQ(FindAlbumName("Album3"), "Trip " + QString(45, 't'));
    RenameAlbum("nothing", "x");
    EXPECT_EQ(ReadAlbumIndex().size(), 3);
}

// Rename and delete by folder touch the one entry of that folder, whatever the names say (an
// index written before the stored-name check may hold one name twice).
TEST_F(Albums, RenameAndDeleteByFolderTouchOnlyThatEntry)
{
    // Both entries carry the same name on purpose, so a lookup by name could not tell them apart.
    WriteFile(Index, Entry("Same", "Album1") + Entry("Same", "Album2"));
    WriteFile(Box.Path("Albums/Album1/one.jpg"), "1");
    WriteFile(Box.Path("Albums/Album2/two.jpg"), "2");
    EXPECT_TRUE(RenameAlbumInFolder("album2", "Other"));
    EXPECT_EQ(ReadAlbumIndex(), (QList<TAlbumEntry> { { "Same", "Album1" }, { "Other", "Album2" } }));
    EXPECT_TRUE(DeleteAlbumInFolder("Album2"));
    EXPECT_EQ(ReadAlbumIndex(), (QList<TAlbumEntry> { { "Same", "Album1" } }));
    EXPECT_EQ(ReadFile(Box.Path("Albums/Album1/one.jpg")), "1");
    EXPECT_FALSE(QFileInfo::exists(Box.Path("Albums/Album2")));
    // No such album, or no folder at all: nothing changes, and the caller hears so.
    const QByteArray before = ReadFile(Index);
    EXPECT_FALSE(DeleteAlbumInFolder("Album2"));
    EXPECT_FALSE(RenameAlbumInFolder("Album7", "x"));
    // An empty folder name must be refused as well, so that it cannot match an entry whose folder
    // length is zero.
    EXPECT_FALSE(DeleteAlbumInFolder(QString()));
    EXPECT_EQ(ReadFile(Index), before);
}

TEST_F(Albums, FirstMatchInFileOrderWins)
{
    WriteFile(Index, Entry("Same", "Album1") + Entry("same", "Album2"));
    EXPECT_EQ(FindAlbumName("Album2"), "same");
    // The lookup by name ignores case and both entries fit, yet only the first is renamed.
    RenameAlbum("SAME", "First");
    EXPECT_EQ(ReadAlbumIndex(), (QList<TAlbumEntry> { { "First", "Album1" }, { "same", "Album2" } }));
}

TEST_F(Albums, WithoutAnIndexNothingIsWritten)
{
    EXPECT_EQ(FindAlbumName("Album1"), "");
    EXPECT_FALSE(AlbumExists("Example"));
    // Without an index a new album gets no folder either: the answer is an empty name, and Album1
    // is not found on disk below.
    EXPECT_EQ(CreateAlbum("x"), "");
    RenameAlbum("x", "y");
    DeleteAlbum("x");
    EXPECT_FALSE(QFileInfo::exists(Index));
    EXPECT_FALSE(QFileInfo::exists(Box.Path("Albums/Album1")));
}

TEST_F(Albums, EmptyIndexGetsAlbum1)
{
    // An index that exists but is empty differs from a missing one: no example is added, and
    // numbering starts at Album1.
    WriteFile(Index, {});
    EXPECT_TRUE(ReadAlbumIndex().isEmpty());
    EXPECT_EQ(CreateAlbum("First"), "Album1");
    EXPECT_EQ(ReadFile(Index), Entry("First", "Album1"));
}

TEST_F(Albums, TornLastEntryIsReplacedByTheNextOne)
{
    // The file holds 102 + 60 bytes. The incomplete 60 are not read as an entry, do not reserve
    // Album2 and are overwritten by the next entry, which leaves 204 bytes.
    WriteFile(Index, Entry("Example", "Album1") + Entry("Torn", "Album2").left(60));
    EXPECT_EQ(Folders(), QStringList { "Album1" });
    EXPECT_EQ(CreateAlbum("New"), "Album2");
    EXPECT_EQ(ReadFile(Index), Entry("Example", "Album1") + Entry("New", "Album2"));
}

TEST_F(Albums, DamagedLengthsAndHostileFolders)
{
    QByteArray longLengths = Entry(QByteArray(50, 'a'), QByteArray(50, 'b'));
    // Lengths of 200 and 255 exceed the field, so reading must stop at 50 characters and not run
    // on into the neighbouring bytes.
    longLengths[0] = char(200);
    longLengths[51] = char(255);
    WriteFile(Box.Path("outside/victim.jpg"), "keep");
    WriteFile(Box.Path("Albums/victim.jpg"), "keep too");
    WriteFile(Index, longLengths + Entry("Up", "../outside") + Entry("Dots", "..") + Entry("Empty", "x/"));
    EXPECT_EQ(ReadAlbumIndex().first(), (TAlbumEntry { QString(50, 'a'), QString(50, 'b') }));
    // These folder names do not name a plain folder inside Albums. Deleting removes the entries
    // from the index but must leave the files in both places alone.
    DeleteAlbum("Up");
    DeleteAlbum("Dots");
    DeleteAlbum("Empty");
    EXPECT_EQ(ReadFile(Box.Path("outside/victim.jpg")), "keep");
    EXPECT_EQ(ReadFile(Box.Path("Albums/victim.jpg")), "keep too");
    EXPECT_EQ(ReadAlbumIndex().size(), 1);
}

TEST_F(Albums, DeleteKeepsSubfolders)
{
    ReadAlbumIndex();
    CreateAlbum("Nested");
    WriteFile(Box.Path("Albums/Album2/a.jpg"), "a");
    WriteFile(Box.Path("Albums/Album2/sub/b.jpg"), "b");
    DeleteAlbum("Nested");
    EXPECT_FALSE(QFileInfo::exists(Box.Path("Albums/Album2/a.jpg")));
    // Only files directly in the album folder are deleted; a subfolder survives with its contents,
    // although the album leaves the index.
    EXPECT_TRUE(QFileInfo::exists(Box.Path("Albums/Album2/sub/b.jpg")));
    EXPECT_FALSE(AlbumExists("Nested"));
}

TEST_F(Albums, DeleteRemovesALinkedFolderNotItsTarget)
{
    ReadAlbumIndex();
    const QString linked = Box.Path("Albums/") + CreateAlbum("Linked");
    // CreateAlbum made a real folder; it has to go before a link can take its name.
    QDir().rmdir(linked);
    WriteFile(Box.Path("elsewhere/c.jpg"), "c");
    ASSERT_TRUE(QFile::link(Box.Path("elsewhere"), linked));
    DeleteAlbum("Linked");
    // Asks about the link itself, since an existence check would follow it to the target.
    EXPECT_FALSE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(ReadFile(Box.Path("elsewhere/c.jpg")), "c");
}

TEST_F(Albums, NamesOutsideAscii)
{
    // The single byte E9 is é in Latin-1 and is not valid UTF-8, yet it must be read as that
    // letter.
    WriteFile(Index, Entry("Caf\xE9", "Album1"));
    EXPECT_EQ(FindAlbumName("Album1"), QString::fromUtf8("Café"));
    EXPECT_TRUE(AlbumExists(QString::fromUtf8("CAFé"))); // ASCII letters only fold
    EXPECT_FALSE(AlbumExists(QString::fromUtf8("CAFÉ")));
    CreateAlbum(QString::fromUtf8("Fête"));
    CreateAlbum(QString::fromUtf8("Фото"));
    const QByteArray bytes = ReadFile(Index);
    // Fête is stored with one byte per letter, so its length is 4. The literal is split because
    // \x04F would be read as a single escape.
    EXPECT_EQ(bytes.mid(102, 5),
        QByteArray("\x04"
                   "F\xEAte"));
    // Cyrillic letters do not fit one byte each, so the name is stored as UTF-8: four letters give
    // a length byte of 8.
    EXPECT_EQ(bytes.mid(204, 9), QByteArray("\x08") + QString::fromUtf8("Фото").toUtf8());
    EXPECT_TRUE(AlbumExists(QString::fromUtf8("Фото")));
}

TEST_F(Albums, CurrentAlbumDefaultIsWrittenBack)
{
    const QString expected = Box.ProgramFolder() + "/Albums/album1/";
    EXPECT_EQ(CurrentAlbumPath(), expected);
    EXPECT_EQ(VimoSettings::Album(), expected);
    EXPECT_EQ(ReadIniValue(Box.Path("Vimo.ini"), "ALBUMS", "Album"), expected);

    QDir().mkpath(Box.Path("Albums/Album1")); // as installed: the folder spelled as the index does
    EXPECT_EQ(CurrentAlbumPath(), Box.ProgramFolder() + "/Albums/Album1/");
    // The spelling found on disk affects only the answer; the stored setting keeps the lower-case
    // default.
    EXPECT_EQ(VimoSettings::Album(), expected);
    EXPECT_EQ(FindAlbumName(LastFolderName(CurrentAlbumPath())), "");
    ReadAlbumIndex();
    EXPECT_EQ(FindAlbumName(LastFolderName(CurrentAlbumPath())), "Example");

    VimoSettings::SetAlbum(Box.Path("Albums/Album7/"));
    EXPECT_EQ(CurrentAlbumPath(), Box.Path("Albums/Album7/"));
}

TEST_F(Albums, CoverPhoto)
{
    QDir().mkpath(Box.Path("Albums/Album1"));
    const QString folder = Box.Path("Albums/Album1/");
    EXPECT_EQ(AlbumCoverPhoto(folder), "");
    WriteFile(folder + "notes.txt", "x");
    EXPECT_EQ(AlbumCoverPhoto(folder), "");
    WriteFile(folder + "cat.jpeg", "x");
    EXPECT_EQ(AlbumCoverPhoto(folder), folder + "cat.jpeg");
}

TEST(SelectionText, JoinAndSplit)
{
    // Each path is quoted and inner quotes are doubled, so commas, quotes and a leading space
    // survive the way there and back.
    const QStringList paths { "/photos/a.jpg", "/photos/with, comma.jpg", "/photos/say \"cheese\".jpg",
        " /lead space.bmp" };
    const QString text = JoinSelectionText(paths);
    EXPECT_EQ(text,
        "\"/photos/a.jpg\",\"/photos/with, comma.jpg\",\"/photos/say \"\"cheese\"\".jpg\","
        "\" /lead space.bmp\"");
    EXPECT_EQ(SplitSelectionText(text), paths);

    // Splitting accepts more than JoinSelectionText writes: blanks after a comma, unquoted items,
    // empty items, which are dropped, and a last quote that is never closed.
    const struct {
        const char* Text;
        QStringList Items;
    } cases[] = {
        { "", {} },
        { "\"/a.jpg\"", { "/a.jpg" } },
        { "\"/a.jpg\", \"/b.jpg\"", { "/a.jpg", "/b.jpg" } },
        { "/a.jpg,/b c.jpg", { "/a.jpg", "/b c.jpg" } },
        { "\"/a.jpg\",,\"/b.jpg\",", { "/a.jpg", "/b.jpg" } },
        { "\"/unterminated, still one", { "/unterminated, still one" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitSelectionText(c.Text), c.Items) << c.Text;
}

} // namespace
