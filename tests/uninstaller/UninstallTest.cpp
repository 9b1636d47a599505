// The uninstaller: what it removes, what it keeps, and the folders it refuses to touch.
#include "common/UninstallSettings.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/SystemSettings.h"
#include "platform/MimeTypes.h"
#include "platform/Registry.h"
#include "platform/SystemLocations.h"
#include "support/ChildHelper.h"
#include "support/DialogDriver.h"
#include "support/Files.h"
#include "support/Sandbox.h"
#include "uninstaller/InstallList.h"
#include "uninstaller/UninstallCore.h"
#include "uninstaller/UninstallForm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QAbstractButton>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds complete installations in the sandbox's home folder, runs the uninstaller on them, and
// compares what is left on disk, in the registry and among the shortcuts. Install lays an
// installation down and registers it, a test then adds to it or spoils it, and a TUninstaller made
// from the product and the folder it was started from does the work in DoUninstall. Tree and
// Exists read the outcome; in refusals the tree is also taken beforehand and must be unchanged.
// SetUp runs once per test, not once per table row, so loops that reuse a folder clear it
// themselves. The window tests queue their answers in DialogDriver before they press the start
// button.
const QString UninstallList = "software\\microsoft\\windows\\currentversion\\uninstall\\";

// One entry of the album index: name length, 50 name bytes, folder length, 50 folder bytes; a
// deleted album has a folder length of 0.
QByteArray AlbumEntry(const QByteArray& name, const QByteArray& folder, bool deleted = false)
{
    // 102 is 1 + 50 + 1 + 50. The name length is at 0, the name at 1 to 50, the folder length at
    // 51 and the folder at 52 to 101, and unused bytes stay zero. For "Example" in "Album1", byte
    // 0 is 7 and byte 51 is 6.
    QByteArray entry(102, '\0');
    entry[0] = char(name.size());
    // As many bytes are taken out as are put in, so the later offsets do not shift. The name may
    // have 50 bytes at most, or it runs into the folder length.
    entry.replace(1, name.size(), name);
    // Only the length marks the deletion. The folder bytes are still written below, so a reader
    // that ignored the length would find the name of a deleted album's folder.
    entry[51] = deleted ? '\0' : char(folder.size());
    entry.replace(52, folder.size(), folder);
    return entry;
}

class UninstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The string table is shared by the whole process. TearDown puts the editor's back, so
        // that tests outside this fixture do not get the uninstaller's words.
        Res::InstallStringTable(&Res::UninstallerStringTable());
        // Each test starts without installations, keys or shortcuts.
        QDir(Maker()).removeRecursively();
        // The registry is kept in a folder here, so removing that folder drops all product keys
        // and uninstall entries at once.
        QDir(SystemLocations::RegistryDir()).removeRecursively();
        QDir(ShortcutFolder(spDesktop, "")).removeRecursively();
        QDir(QDir::homePath() + "/.local/share/applications").removeRecursively();
    }
    void TearDown() override
    {
        // Answers that no dialog used up, for instance after a failed assertion, would otherwise
        // reply to the first dialog of the next test.
        DialogDriver::CancelPending();
        Res::InstallStringTable(&Res::EditorStringTable());
    }

    // The maker folder of this test's installations, in the sandbox's home.
    QString Maker() const { return QDir::homePath() + "/.local/opt/Orvan Software"; }

    // An installation as the installer leaves it: the program, the uninstaller with its
    // Uninstall.ini, help, the list of these and the Extra files, shortcuts, the product key
    // and the uninstall entry.
    QString Install(const QString& product, const QString& folder = QString(), const QStringList& extra = {})
    {
        // Without a folder the product goes to its usual place, a folder of its own name below the
        // maker folder. Tests pass a folder to get a backup copy or an installation in an unusual
        // place.
        const QString dir = folder.isEmpty() ? Maker() + "/" + product : folder;
        // The literal is in two pieces because a hex escape takes every hex digit that follows: in
        // "\x7fELF" the E would become part of the escape.
        WriteFile(dir + "/" + product, "\x7f" "ELF program");
        WriteFile(dir + "/Uninstall", "\x7f" "ELF uninstaller");
        // This value ties the folder to the product. A folder whose Uninstall.ini names no product
        // or a different one is refused.
        EXPECT_TRUE(UninstallSettings::SetProgram(dir + "/Uninstall.ini", product));
        WriteFile(dir + "/PhotoHelp.html", "<p>help</p>");
        for (const QString& file : extra)
            WriteFile(dir + "/" + file, "installed");
        // The entries are relative to the folder. The list does not name itself, yet it is deleted
        // with the rest and counts as a step of its own.
        EXPECT_TRUE(Uninstall::WriteInstallList(dir, QStringList{product, "Uninstall", "Uninstall.ini", "PhotoHelp.html"} + extra));
        QFile::setPermissions(dir + "/" + product, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The key holds the folder with a slash at its end, which is the form InstallPath gives
        // back. A second Install of the same product registers its own folder instead, so tests
        // that need a particular path write the key again afterwards.
        EXPECT_TRUE(WriteProductKey(product, dir + "/").Ok());
        EXPECT_TRUE(WriteUninstallEntry(dir, product).Ok());
        CreateShortcut(dir + "/" + product, spDesktop, product);
        // The program group gets two shortcuts, the program and its uninstaller, so the group's
        // folder is empty only when both are gone.
        CreateShortcut(dir + "/" + product, spProgramGroup, product);
        CreateShortcut(dir + "/Uninstall", spProgramGroup, product);
        return dir;
    }

    // Uses lstat, which looks at the link itself. A link whose target is missing still exists
    // here, while a check that follows links would report it as gone.
    static bool Exists(const QString& path)
    {
        struct stat st;
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    }
    // Lists everything below root as sorted relative paths; root must not end in a slash, or the
    // first letter of each path is lost. Links are listed but not entered. A missing folder gives
    // an empty list, so an expected {} does not by itself prove that the folder is gone. Sorting
    // is by character code, capitals first: "Albums/Mine" comes before "Albums/album2", and
    // expected lists must follow that order.
    static QStringList Tree(const QString& root)
    {
        QStringList all;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            all << it.next().mid(root.size() + 1);
        all.sort();
        return all;
    }
};

// Albums are recognised by the folder name in any letter case, at any depth, and the index by its
// file name likewise. Every album file here is on the installation's list, and still the unticked
// choice keeps it.
TEST_F(UninstallTest, AlbumsAreKeptAtAnyDepthAndLetterCaseOrDeletedOnRequest)
{
    TSandbox box;
    struct TCase {
        bool AlsoDeleteAlbums;
        QStringList Left; // below the installation folder
    };
    // The album index beside a kept Albums folder stays with it (it names the albums); one
    // without albums beside it goes.
    const QStringList albums = {"Album.avq", "Albums", "Albums/Album.avq", "Albums/album1", "Albums/album1/Cat.jpg",
                                "data", "data/albums", "data/albums/x.jpg", "data/deep", "data/deep/ALBUMS",
                                "data/deep/ALBUMS/Dog.jpg", "data/deep/album.AVQ"};
    // With albums kept, data/other disappears although it held an Album.avq, because no albums
    // folder lies beside that index.
    const TCase cases[] = {{false, albums}, {true, {}}};
    for (const TCase& c : cases) {
        // All of them the installation's own.
        const QString dir = Install("Glimmora", {}, {"Albums/album1/Cat.jpg", "Albums/Album.avq",
                                                     "data/deep/ALBUMS/Dog.jpg", "data/albums/x.jpg",
                                                     "data/other/y.txt", "Help/Index.html", "Album.avq",
                                                     "data/deep/album.AVQ", "data/other/Album.avq"});
        Uninstall::TUninstaller u("Glimmora", dir);
        ASSERT_EQ(u.InstallPath(), dir + "/");
        u.AlsoDeleteAlbums = c.AlsoDeleteAlbums;
        int steps = 0;
        // The callback has to be set before the run, since it is called while files are being
        // deleted.
        u.OnStep = [&steps] { ++steps; };
        QString reason;
        ASSERT_TRUE(u.DoUninstall(&reason)) << reason.toStdString();
        EXPECT_EQ(Tree(dir).join(", ").toStdString(), c.Left.join(", ").toStdString())
            << "albums deleted: " << c.AlsoDeleteAlbums;
        // The installation folder itself goes only when nothing was kept in it.
        EXPECT_EQ(Exists(dir), c.AlsoDeleteAlbums == false);
        // Install writes 4 files, the extras add 9 and the list is 1, which makes 14. Keeping
        // albums spares 6 of them, three pictures and three indexes, which leaves 8.
        EXPECT_EQ(steps, c.AlsoDeleteAlbums ? 14 : 8) << "every deleted file moves the gauge, the list too";
        // CountFiles counts what a run would delete, not what is there: with albums kept the
        // folder still holds six files and the count is 0.
        EXPECT_EQ(u.CountFiles(dir), 0) << "nothing of the installation is left to delete";
        // The maker folder goes only with the last thing in it.
        EXPECT_EQ(Exists(Maker()), !c.AlsoDeleteAlbums);
        // The key, the uninstall entry and the shortcuts go in both cases, even when kept albums
        // leave the folder standing.
        EXPECT_FALSE(ProductKeyExists("Glimmora"));
        EXPECT_FALSE(Registry::KeyExists(THive::LocalMachine, UninstallList + "Glimmora"));
        EXPECT_FALSE(Exists(ShortcutFolder(spDesktop, "") + "/Glimmora.desktop"));
        EXPECT_FALSE(Exists(ShortcutFolder(spProgramGroup, "Glimmora")));
        // Kept albums from the first case would otherwise turn up in the tree of the second.
        QDir(Maker()).removeRecursively();
    }
}

// A file goes if the list or the medium's names cover it, if the programs are known to make it, or
// if it belongs to an album the index names and albums are to go. Anything else is the user's and
// stays, together with the folders above it.
TEST_F(UninstallTest, OnlyWhatTheInstallationAndTheProgramsMadeIsRemoved)
{
    TSandbox box;
    const auto write = [](const QString& dir, const QStringList& files) {
        for (const QString& file : files)
            WriteFile(dir + "/" + file, "x");
    };
    // The medium's files of an installation made before the installer kept its list.
    const QStringList older = {"startup.ini", "splash.svg", "Glimmora.png", "Quilme", "Quilme.png"};
    // The second entry says ALBUM2 while the folder on disk is album2, so the match has to ignore
    // letter case. The third entry is a deleted album and names no folder any more.
    const QByteArray index = AlbumEntry("Example", "Album1") + AlbumEntry("Holiday", "ALBUM2") +
                             AlbumEntry("Gone", "Album3", true);
    // Four situations: Album1 named as it is spelled, album2 named in other letters, Album3 named
    // only by a deleted entry, and Mine not named at all.
    const QStringList albums = {"Albums/Album1/Cat.jpg", "Albums/album2/Beach.jpg", "Albums/Album3/Old.jpg",
                                "Albums/Mine/Dog.jpg"};
    struct TCase {
        const char* What;
        bool WithList;
        bool AlsoDeleteAlbums;
        std::function<void(const QString&)> Setup;
        QStringList Left; // below the installation folder; empty: the folder is gone
    };
    const TCase cases[] = {
        {"a fresh installation", true, true, [](const QString&) {}, {}},
        {"the user's files at the top and in sub-folders", true, true,
         [&](const QString& dir) {
             // Help/Index.html is on the list and goes, but Mine.html beside it keeps the Help
             // folder alive. Glimmora.bak stays although it begins with the program's name.
             write(dir, {"My notes.txt", "Letters/2026/Letter.txt", "Help/Mine.html", "Glimmora.bak"});
         },
         {"Glimmora.bak", "Help", "Help/Mine.html", "Letters", "Letters/2026", "Letters/2026/Letter.txt",
          "My notes.txt"}},
        {"what the programs made", true, true,
         [&](const QString& dir) {
             // Both Trip.SHW and old.shw go, so the extension counts in either letter case. The
             // SlideShow folder follows once it is empty.
             write(dir, {"Vimo.ini", "DIAVIMO.INI", "PRVTMP.JPG", "Desktop.BMP", "SAVETMP.BMP", "$$tmp.bmp",
                         "$$tmp.jpg", "SlideShow/Trip.SHW", "SlideShow/old.shw"});
         },
         {}},
        {"the user's files among what the programs made", true, true,
         [&](const QString& dir) {
             // The lower-case desktop.bmp stays, while Desktop.BMP in the case above goes.
             // Slideshows are taken only directly from the SlideShow folder, so Sub/Inner.SHW is
             // the user's.
             write(dir, {"Vimo.ini", "desktop.bmp", "SlideShow/Trip.SHW", "SlideShow/Notes.txt",
                         "SlideShow/Sub/Inner.SHW"});
         },
         {"SlideShow", "SlideShow/Notes.txt", "SlideShow/Sub", "SlideShow/Sub/Inner.SHW", "desktop.bmp"}},
        {"an older installation without the list", false, true,
         [&](const QString& dir) {
             // Without a list the names of the product's medium decide. The album picture that
             // Install wrote is not among those names; it goes because the index written next
             // names Album1 and albums are to be deleted.
             write(dir, older);
             WriteFile(dir + "/Album.avq", AlbumEntry("Example", "Album1"));
         },
         {}},
        {"an older installation with the user's files", false, true,
         [&](const QString& dir) {
             // The same Help/Index.html that goes when the list names it stays here, because
             // nothing records it as installed.
             write(dir, older + QStringList{"My notes.txt", "Letters/Letter.txt", "Help/Index.html"});
             WriteFile(dir + "/Album.avq", AlbumEntry("Example", "Album1"));
         },
         {"Help", "Help/Index.html", "Letters", "Letters/Letter.txt", "My notes.txt"}},
        {"albums deleted: those the index names", true, true,
         [&](const QString& dir) {
             // Cat.jpg and Beach.jpg go. Old.jpg stays because its entry is a deleted one, and
             // Mine because no entry names it. The index itself goes even though some albums
             // remain.
             write(dir, albums);
             WriteFile(dir + "/Album.avq", index);
         },
         {"Albums", "Albums/Album3", "Albums/Album3/Old.jpg", "Albums/Mine", "Albums/Mine/Dog.jpg"}},
        {"albums kept", true, false,
         [&](const QString& dir) {
             // The same files and index as in the case before. The unticked choice outweighs both
             // the index and the list, which names Albums/Album1/Cat.jpg.
             write(dir, albums);
             WriteFile(dir + "/Album.avq", index);
         },
         {"Album.avq", "Albums", "Albums/Album1", "Albums/Album1/Cat.jpg", "Albums/Album3", "Albums/Album3/Old.jpg",
          "Albums/Mine", "Albums/Mine/Dog.jpg", "Albums/album2", "Albums/album2/Beach.jpg"}},
    };
    for (const TCase& c : cases) {
        // The installer copied the help into a folder of its own and the album Example.
        const QString dir = Install("Glimmora", {}, {"Help/Index.html", "Albums/Album1/Cat.jpg"});
        // Takes away what an older installer did not leave. This has to come before Setup, or the
        // Help file that one case adds for the user would be removed with the folder.
        if (!c.WithList) {
            // Older media had no help folder; a file there is nobody's but the user's.
            ASSERT_TRUE(QFile::remove(dir + "/Uninstall.lst"));
            ASSERT_TRUE(QDir(dir + "/Help").removeRecursively());
        }
        // Runs after Install, so files written here are not on the installation's list.
        c.Setup(dir);
        Uninstall::TUninstaller u("Glimmora", dir);
        u.AlsoDeleteAlbums = c.AlsoDeleteAlbums;
        QString reason;
        ASSERT_TRUE(u.DoUninstall(&reason)) << c.What << ": " << reason.toStdString();
        EXPECT_EQ(Tree(dir).join(", ").toStdString(), c.Left.join(", ").toStdString()) << c.What;
        // Tree gives the same empty list for an empty folder and a missing one, so the folder's
        // own removal is checked separately.
        EXPECT_EQ(Exists(dir), !c.Left.isEmpty()) << c.What;
        EXPECT_FALSE(ProductKeyExists("Glimmora")) << c.What;
        EXPECT_FALSE(Exists(ShortcutFolder(spDesktop, "") + "/Glimmora.desktop")) << c.What;
        QDir(Maker()).removeRecursively();
    }
}

TEST_F(UninstallTest, AListNamesOnlyPathsInsideItsFolder)
{
    struct TCase {
        QString Entry;
        bool Plain;
    };
    // ".." is refused only as a whole part of the path, so "..x" is an ordinary name. One slash at
    // the end marks a folder and is accepted, two are not. The zero character is joined on
    // separately because a plain literal would end there.
    const TCase cases[] = {
        {"Glimmora", true},       {"Help/Index.html", true}, {"Albums/Album1/", true}, {"My Photos/a b.jpg", true},
        {"..x", true},            {"", false},               {"/etc/passwd", false},   {"../x", false},
        {"a/../../x", false},     {"a/..", false},           {"./x", false},           {"a//b", false},
        {"a/b//", false},         {"/", false},              {QString("a") + QChar(0) + "b", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Uninstall::IsPlainRelativePath(c.Entry), c.Plain) << c.Entry.toStdString();
    // Comments, blank lines, line ends of the old kind, repeats and refused lines.
    int refused = 0;
    // Refused are "../x", "/etc/passwd" and the last line, whose bytes are not valid UTF-8, which
    // makes 3. The heading, the blank line and the second Glimmora are dropped without being
    // counted.
    const QStringList parsed = Uninstall::ParseInstallList(
        "# heading\r\nGlimmora\r\n\n../x\n/etc/passwd\nHelp/Index.html\nGlimmora\n\xff\xfe\n", &refused);
    EXPECT_EQ(parsed.join(" | ").toStdString(), "Glimmora | Help/Index.html");
    EXPECT_EQ(refused, 3);
    // Written and read back; a link of the list's name is replaced, never written through.
    TSandbox box;
    const QString folder = box.Path("inst");
    const QString victim = WriteFile(box.Path("victim.txt"), "mine");
    QDir().mkpath(folder);
    // The link stands under the list's name before anything is written, so a writer that opened
    // the name directly would overwrite victim.txt.
    ASSERT_TRUE(QFile::link(victim, folder + "/Uninstall.lst"));
    EXPECT_FALSE(Uninstall::ReadInstallList(folder).has_value()) << "a link is no list";
    // An entry that leads outside is left out and the writing still succeeds. The repeated "a" is
    // stored once, and "b", "a" come back as "a | b".
    ASSERT_TRUE(Uninstall::WriteInstallList(folder, {"b", "a", "../x", "a"}));
    EXPECT_EQ(ReadFile(victim), "mine");
    EXPECT_FALSE(QFileInfo(folder + "/Uninstall.lst").isSymLink());
    // The word none stands in for a missing list, so a failure shows up as a readable difference.
    EXPECT_EQ(Uninstall::ReadInstallList(folder).value_or(QStringList{"none"}).join(" | ").toStdString(), "a | b");
}

TEST_F(UninstallTest, TheMediumsNamesAreKnownForEachProduct)
{
    struct TCase {
        QString Product;
        QStringList Some; // among them
    };
    // The product is matched in any letter case, but the names come back in their own spelling:
    // REELVANE yields "Reelvane". Only some of the names are checked.
    const TCase cases[] = {
        {"Glimmora", {"Glimmora", "Uninstall", "Uninstall.ini", "PhotoHelp.html", "startup.ini", "Album.avq"}},
        {"REELVANE", {"Reelvane", "Uninstall", "Uninstall.ini", "DiaHelp.html"}},
    };
    for (const TCase& c : cases) {
        const QStringList names = Uninstall::MediumFileNames(c.Product);
        for (const QString& name : c.Some)
            EXPECT_TRUE(names.contains(name)) << c.Product.toStdString() << ": " << name.toStdString();
    }
    EXPECT_FALSE(Uninstall::MediumFileNames("Reelvane").contains("PhotoHelp.html"));
    // An unknown product gets no names at all, not a common set such as Uninstall and
    // Uninstall.ini.
    EXPECT_TRUE(Uninstall::MediumFileNames("Other").isEmpty());
}

TEST_F(UninstallTest, TheMakerFolderStaysWhileAnotherProductIsInIt)
{
    TSandbox box;
    const QString editor = Install("Glimmora");
    const QString player = Install("Reelvane");
    Uninstall::TUninstaller first("Glimmora", editor);
    // The player's folder lies in the maker folder too, so this run may remove only the editor's
    // folder and the editor's shortcuts.
    ASSERT_TRUE(first.DoUninstall());
    EXPECT_FALSE(Exists(editor));
    EXPECT_TRUE(Exists(player + "/Reelvane"));
    EXPECT_TRUE(Exists(ShortcutFolder(spProgramGroup, "Reelvane") + "/Reelvane.desktop"));
    Uninstall::TUninstaller second("Reelvane", player);
    ASSERT_TRUE(second.DoUninstall());
    EXPECT_FALSE(Exists(Maker()));
    // FolderOfPath cuts behind the last slash. With the last character chopped off first, the cut
    // falls before the product's name, and the result is the menu folder that both products share.
    EXPECT_FALSE(Exists(FolderOfPath(ShortcutFolder(spProgramGroup, "Reelvane").chopped(1))))
        << "the maker's menu folder goes when empty";
}

// The player's slideshow type, registered as the installer and the player register it, goes
// with the player; a type another installation's player opens stays.
TEST_F(UninstallTest, TheSlideshowTypeGoesWithThePlayerThatOpensIt)
{
    TSandbox box;
    const QString typeFile = MimeTypes::PackageFile(".SHW");
    for (bool another : {false, true}) {
        SCOPED_TRACE(another ? "registered for another player" : "registered for this player");
        const QString player = Install("Reelvane");
        const QString elsewhere = box.Path("Elsewhere/Reelvane");
        // The other player gets a program file of its own, so that the registered type points at a
        // program that is there.
        if (another)
            WriteFile(elsewhere + "/Reelvane", "\x7f" "ELF program");
        QString reason;
        ASSERT_TRUE(RegisterSlideshowFileType(another ? elsewhere : player, "Reelvane", &reason)) << reason.toStdString();
        // The program's entry file depends on the program's full path, so the two players have
        // different ones although both are called Reelvane.
        const QString entry = MimeTypes::ProgramEntryFile((another ? elsewhere : player) + "/Reelvane");
        ASSERT_TRUE(Exists(typeFile));
        ASSERT_TRUE(Exists(entry));
        ASSERT_TRUE(Registry::KeyExists(THive::ClassesRoot, ".SHW"));
        Uninstall::TUninstaller u("Reelvane", player);
        ASSERT_TRUE(u.DoUninstall(&reason)) << reason.toStdString();
        EXPECT_FALSE(Exists(player));
        // The type file, the program's entry and both registry keys share one fate: all stay if
        // another player is registered, all go otherwise.
        EXPECT_EQ(Exists(typeFile), another);
        EXPECT_EQ(Exists(entry), another);
        EXPECT_EQ(Registry::KeyExists(THive::ClassesRoot, ".SHW"), another);
        EXPECT_EQ(Registry::KeyExists(THive::ClassesRoot, "SHW_auto_file"), another);
        // The desktop no longer knows the type when nothing opens it.
        const QString mimeCache = qEnvironmentVariable("XDG_DATA_HOME") + "/mime/globs2";
        // The cache is only there if the desktop's own tool has built it, so its absence is no
        // failure.
        if (!another && Exists(mimeCache))
            EXPECT_FALSE(ReadFile(mimeCache).contains("x-orvan-shw"));
        // The pass with another player leaves all of these behind, and they must not reach later
        // tests.
        Registry::DeleteKey(THive::ClassesRoot, ".SHW");
        Registry::DeleteKey(THive::ClassesRoot, "SHW_auto_file");
        QFile::remove(typeFile);
        QFile::remove(entry);
        QDir(box.Path("Elsewhere")).removeRecursively();
        QDir(Maker()).removeRecursively();
    }
}

TEST_F(UninstallTest, TheOlderKeyNameWithAnExclamationMarkIsFound)
{
    TSandbox box;
    const QString dir = Install("Glimmora");
    // Only the product key changes its name. The uninstall entry keeps the plain one, and the last
    // check expects that entry to go as well.
    DeleteProductKey("Glimmora");
    ASSERT_TRUE(WriteProductKey("Glimmora!", dir + "/").Ok());
    Uninstall::TUninstaller u("Glimmora", dir);
    // The uninstaller is asked for "Glimmora" and settles on the key that exists. The same name
    // has to be used for deleting, or the key with the mark would stay behind.
    EXPECT_EQ(u.KeyName(), "Glimmora!");
    EXPECT_EQ(u.InstallPath(), dir + "/");
    ASSERT_TRUE(u.DoUninstall());
    EXPECT_FALSE(Exists(dir));
    EXPECT_FALSE(ProductKeyExists("Glimmora!"));
    EXPECT_FALSE(Registry::KeyExists(THive::LocalMachine, UninstallList + "Glimmora"));
}

TEST_F(UninstallTest, RefusedFoldersAreNamedWhatTheyAre)
{
    const QString home = QDir::homePath();
    struct TCase {
        QString Path;
        bool Refused;
    };
    // Paths are judged after tidying, so home + "/sub/.." counts as the home folder. A system
    // folder such as /opt is refused itself, but a product's folder two levels below it is
    // accepted; another user's home is treated in the same way.
    const TCase cases[] = {
        {"/", true},
        {"//", true},
        {home, true},
        {home + "/", true},
        {home + "/sub/..", true},
        {FolderOfPath(home).chopped(1), true}, // above the home folder
        {"/usr", true},
        {"/etc/", true},
        {"/usr/bin", true},
        {"/usr/share/applications", true},
        {"/home/someone", true},
        {"/opt", true},
        {"relative/Glimmora", true},
        {"", true},
        {"   ", true},
        {home + "/.local/opt/Orvan Software/Glimmora/", false},
        {"/opt/Orvan Software/Glimmora", false},
        {"/home/someone/Programs/Glimmora", false},
    };
    // An empty reason means that the folder is accepted.
    for (const TCase& c : cases)
        EXPECT_EQ(!Uninstall::RefusedFolderReason(c.Path).isEmpty(), c.Refused) << c.Path.toStdString();
}

TEST_F(UninstallTest, ARefusedPathRemovesNothingAndSaysSo)
{
    TSandbox box;
    // Even a home folder that looks like an installation is never removed.
    const QString home = QDir::homePath();
    // FolderOfPath leaves a slash at the end, so /home/name gives /home/, and chopping one
    // character gives /home.
    const QString outside = FolderOfPath(home).chopped(1);
    struct TCase {
        QString Folder;   // where the look of an installation is put
        QString Registered;
    };
    const TCase cases[] = {
        {home, home + "/"},
        {home, home + "/Photos/.."},
        {outside, outside + "/"},
    };
    for (const TCase& c : cases) {
        Install("Glimmora", c.Folder);
        // Install has just registered the plain folder. This puts the spelling under test in its
        // place, for example the one with "/Photos/.." at its end.
        ASSERT_TRUE(WriteProductKey("Glimmora", c.Registered).Ok());
        WriteFile(home + "/Pictures/Holiday.jpg", "photo");
        // Taken after the picture is written. The home folder lies inside the outside folder, so
        // the comparison covers the picture in every case.
        const QStringList before = Tree(c.Folder);
        Uninstall::TUninstaller u("Glimmora", c.Folder);
        QString reason;
        EXPECT_FALSE(u.DoUninstall(&reason)) << c.Registered.toStdString();
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(Tree(c.Folder), before) << c.Registered.toStdString();
        EXPECT_TRUE(ProductKeyExists("Glimmora")) << "nothing is removed, the key neither";
        EXPECT_TRUE(Registry::KeyExists(THive::LocalMachine, UninstallList + "Glimmora"));
        // Only the files that Install made are deleted, one by one, because the folder is the home
        // folder or the one above it and cannot simply be cleared.
        for (const char* name : {"Glimmora", "Uninstall", "Uninstall.ini", "PhotoHelp.html", "Uninstall.lst"})
            QFile::remove(c.Folder + "/" + name);
    }
}

// The product key alone does not decide. The folder it names must be the one the uninstaller was
// started from, and otherwise neither folder loses anything.
TEST_F(UninstallTest, OnlyTheFolderTheUninstallerWasStartedFromIsRemoved)
{
    TSandbox box;
    const QString home = QDir::homePath();
    struct TCase {
        const char* What;
        QString Registered;            // the folder the product key names
        std::function<void()> Prepare; // makes it
        bool Removed;                  // the registered folder is removed
        std::function<QString(const QString&)> StartedFrom; // from the real installation's folder
    };
    const auto same = [](const QString& dir) { return dir; };
    const TCase cases[] = {
        {"a backup copy of the installation", home + "/Backup/Glimmora",
         [&] {
             // This second Install also points the key and the uninstall entry at the backup,
             // which is complete and has a list of its own. Only the place it was started from
             // tells it from the real installation.
             Install("Glimmora", home + "/Backup/Glimmora", {"Albums/Album1/Cat.jpg"});
             WriteFile(home + "/Backup/Glimmora/Album.avq", AlbumEntry("Example", "Album1"));
         },
         false, same},
        {"a folder of the user's made to look like one, without a list", home + "/Documents",
         [&] {
             // With the program's name, a matching Uninstall.ini and no list, the medium's names
             // would apply, and they and the index would reach the user's pictures.
             WriteFile(home + "/Documents/Glimmora", "planted");
             EXPECT_TRUE(UninstallSettings::SetProgram(home + "/Documents/Uninstall.ini", "Glimmora"));
             WriteFile(home + "/Documents/Glimmora.png", "the user's photo");
             WriteFile(home + "/Documents/Album.avq", AlbumEntry("Mine", "Mine"));
             WriteFile(home + "/Documents/Albums/Mine/Beach.jpg", "the user's photo");
         },
         false, same},
        {"not known where it was started", home + "/Backup/Glimmora",
         [&] { Install("Glimmora", home + "/Backup/Glimmora"); }, false, [](const QString&) { return QString(); }},
        {"the installation itself, reached through a link", Maker() + "/Glimmora", [] {}, true,
         [&](const QString&) {
             // The path differs in its text from the registered one but leads to the same folder,
             // so links have to be resolved before the two are compared.
             QFile::link(Maker(), box.Path("maker-link"));
             return box.Path("maker-link") + "/Glimmora/";
         }},
    };
    for (const TCase& c : cases) {
        const QString real = Install("Glimmora", {}, {"Albums/Album1/Cat.jpg"});
        WriteFile(real + "/Album.avq", AlbumEntry("Example", "Album1"));
        c.Prepare();
        // Comes after Prepare, because an Install in there registers its own folder.
        ASSERT_TRUE(WriteProductKey("Glimmora", c.Registered + "/").Ok());
        const QStringList registered = Tree(c.Registered);
        // Both trees are recorded, since a refusal must spare the real installation as well as the
        // folder the key names.
        const QStringList installed = Tree(real);
        Uninstall::TUninstaller u("Glimmora", c.StartedFrom(real));
        // Asks for as much as possible to be deleted, so that a wrongly accepted folder would lose
        // its albums too.
        u.AlsoDeleteAlbums = true;
        QString reason;
        EXPECT_EQ(u.DoUninstall(&reason), c.Removed) << c.What << ": " << reason.toStdString();
        if (c.Removed) {
            EXPECT_FALSE(Exists(real)) << c.What;
        } else {
            EXPECT_FALSE(reason.isEmpty()) << c.What;
            EXPECT_EQ(Tree(c.Registered), registered) << c.What;
            EXPECT_EQ(Tree(real), installed) << c.What;
            EXPECT_TRUE(ProductKeyExists("Glimmora")) << c.What;
            EXPECT_TRUE(Exists(ShortcutFolder(spDesktop, "") + "/Glimmora.desktop")) << c.What;
            EXPECT_TRUE(Registry::KeyExists(THive::LocalMachine, UninstallList + "Glimmora")) << c.What;
        }
        QDir(Maker()).removeRecursively();
        QDir(home + "/Backup").removeRecursively();
        QDir(home + "/Documents").removeRecursively();
        // Removes the link itself, not the folder behind it.
        QFile::remove(box.Path("maker-link"));
    }
}

TEST_F(UninstallTest, OnlyAFolderThatIsTheProductsInstallationIsRemoved)
{
    TSandbox box;
    const QString dir = Maker() + "/Glimmora";
    struct TCase {
        const char* What;
        std::function<void()> Spoil;
    };
    // Each case breaks one mark of an installation: Uninstall.ini must be there as a file of its
    // own and name this product, and the program must be a file.
    const TCase cases[] = {
        {"no Uninstall.ini", [&] { QFile::remove(dir + "/Uninstall.ini"); }},
        {"Uninstall.ini of another product", [&] { EXPECT_TRUE(UninstallSettings::SetProgram(dir + "/Uninstall.ini", "Reelvane")); }},
        {"Uninstall.ini without program", [&] { WriteFile(dir + "/Uninstall.ini", "[Uninstall]\n"); }},
        {"program missing", [&] { QFile::remove(dir + "/Glimmora"); }},
        {"program is a folder", [&] { QFile::remove(dir + "/Glimmora"); QDir().mkpath(dir + "/Glimmora"); }},
        {"Uninstall.ini is a link", [&] {
             // The file behind the link names the right product, so its content would pass. It is
             // refused for being a link.
             EXPECT_TRUE(UninstallSettings::SetProgram(box.Path("elsewhere.ini"), "Glimmora"));
             QFile::remove(dir + "/Uninstall.ini");
             QFile::link(box.Path("elsewhere.ini"), dir + "/Uninstall.ini");
         }},
    };
    for (const TCase& c : cases) {
        Install("Glimmora");
        WriteFile(dir + "/Albums/a/Cat.jpg", "photo");
        c.Spoil();
        const QStringList before = Tree(dir);
        Uninstall::TUninstaller u("Glimmora", dir);
        QString reason;
        EXPECT_FALSE(u.DoUninstall(&reason)) << c.What;
        EXPECT_EQ(Tree(dir), before) << c.What;
        EXPECT_TRUE(ProductKeyExists("Glimmora")) << c.What;
        // Clears the whole folder, because a folder in the program's place or a linked
        // Uninstall.ini would get in the way of the next Install.
        QDir(dir).removeRecursively();
    }
    // The "Program" value may carry the old extension.
    Install("Glimmora");
    EXPECT_TRUE(UninstallSettings::SetProgram(dir + "/Uninstall.ini", "Glimmora.exe"));
    // The comparison leaves out both the ".exe" of the value and the exclamation mark of the older
    // key name, so "Glimmora.exe" fits "Glimmora!".
    EXPECT_TRUE(Uninstall::IsProductInstallation(dir, "Glimmora!"));
}

TEST_F(UninstallTest, ARegisteredPathThatIsALinkIsRefused)
{
    TSandbox box;
    const QString real = Install("Glimmora", box.Path("real/Glimmora"));
    QDir().mkpath(Maker());
    ASSERT_TRUE(QFile::link(real, Maker() + "/Glimmora"));
    // Here the registered path itself is the link, and it is refused even though the uninstaller
    // was started from that very path. A link is accepted only on the way the uninstaller was
    // started.
    ASSERT_TRUE(WriteProductKey("Glimmora", Maker() + "/Glimmora/").Ok());
    Uninstall::TUninstaller u("Glimmora", Maker() + "/Glimmora");
    EXPECT_FALSE(u.DoUninstall());
    EXPECT_TRUE(Exists(real + "/Glimmora"));
    EXPECT_TRUE(Exists(Maker() + "/Glimmora"));
}

TEST_F(UninstallTest, ListEntriesReachNothingOutsideTheInstallation)
{
    TSandbox box;
    // The user's things beside the installation, and links inside it pointing at them.
    struct TCase {
        const char* What;
        QString Entry;     // in the installation's list
        QString Outside;   // the file it aims at, which stays
    };
    // The first three entries leave the folder by their text. The others look plain, so only a
    // check of each folder on the way, and of the last name itself, finds the link.
    const TCase cases[] = {
        {"a level up", "../Outside.txt", "Outside.txt"},
        {"a level up further down", "Help/../../Outside.txt", "Outside.txt"},
        {"an absolute path", box.Path("mine/letter.txt"), "mine/letter.txt"},
        {"through a link to a folder", "Photos/Cat.jpg", "mine/photos/Cat.jpg"},
        {"through a link deeper down", "sub/Albums/letter.txt", "mine/letter.txt"},
        {"a link to a file", "letter", "mine/letter.txt"},
        {"a link to a folder", "Photos", "mine/photos/Cat.jpg"},
    };
    for (const TCase& c : cases) {
        const QString dir = Install("Glimmora");
        const QString outside = WriteFile(box.Path(c.Outside), "mine");
        // The two entries with ".." lead to this file: from the installation folder, both "../"
        // and "Help/../../" end in the maker folder.
        WriteFile(FolderOfPath(dir) + "Outside.txt", "mine");
        WriteFile(box.Path("mine/photos/Cat.jpg"), "mine");
        WriteFile(box.Path("mine/letter.txt"), "mine");
        ASSERT_TRUE(QFile::link(box.Path("mine/photos"), dir + "/Photos"));
        ASSERT_TRUE(QFile::link(box.Path("mine/letter.txt"), dir + "/letter"));
        QDir().mkpath(dir + "/sub");
        // The link is called Albums and albums are to be deleted, so the search for albums must
        // not follow it either.
        ASSERT_TRUE(QFile::link(box.Path("mine"), dir + "/sub/Albums"));
        ASSERT_TRUE(Uninstall::WriteInstallList(dir, {"Glimmora", "Uninstall", "Uninstall.ini", "PhotoHelp.html"}));
        // Written as they would stand in a list someone changed.
        QFile list(dir + "/Uninstall.lst");
        // WriteInstallList leaves out entries that lead outside, so the line is added to the file
        // directly.
        ASSERT_TRUE(list.open(QIODevice::Append));
        list.write(c.Entry.toUtf8() + "\n");
        list.close();
        Uninstall::TUninstaller u("Glimmora", dir);
        u.AlsoDeleteAlbums = true;
        QString reason;
        // A refused entry is passed over and does not stop the run. The installation's own files
        // still go, and so does the key.
        ASSERT_TRUE(u.DoUninstall(&reason)) << c.What << ": " << reason.toStdString();
        EXPECT_EQ(ReadFile(outside), "mine") << c.What;
        EXPECT_EQ(ReadFile(FolderOfPath(dir) + "Outside.txt"), "mine") << c.What;
        // The links are the user's: they stay, and with them the folders that hold them.
        EXPECT_EQ(Tree(dir).join(", ").toStdString(), "Photos, letter, sub, sub/Albums") << c.What;
        EXPECT_FALSE(ProductKeyExists("Glimmora")) << c.What;
        QDir(box.Path("mine")).removeRecursively();
        QDir(Maker()).removeRecursively();
    }
}

// Deletes as the owner of the installation: as root a read-only file would go whatever the
// uninstaller does, so the test drops to the owner first.
GLIM_CHILD_HELPER(UninstallAsOwner)
{
    // The child is a separate process, so the folder comes to it through the environment.
    const QString dir = qEnvironmentVariable("GLIM_UNINSTALL_DIR");
    struct stat st;
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0)
        return 3;
    // Nothing is dropped if the folder belongs to root, which is why the test first gives the tree
    // to another id.
    if (::geteuid() == 0 && st.st_uid != 0) {
        // The order matters: once the user id is changed, the process may no longer change its
        // groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(st.st_gid) != 0 || ::setuid(st.st_uid) != 0)
            return 4;
    }
    // The table the parent installed does not carry over to a newly started program.
    Res::InstallStringTable(&Res::UninstallerStringTable());
    Uninstall::TUninstaller u("Glimmora", dir);
    // The exit codes tell the causes apart: 3 and 4 mean that the preparation failed, 5 that the
    // uninstaller did.
    return u.DoUninstall() ? 0 : 5;
}

// Changes the owner of the root and of everything below it. lchown acts on a link itself, so
// nothing a link points at outside the tree changes hands.
void ChownTree(const QString& root, uid_t uid, gid_t gid)
{
    ::lchown(QFile::encodeName(root).constData(), uid, gid);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ::lchown(QFile::encodeName(it.next()).constData(), uid, gid);
}

TEST_F(UninstallTest, AReadOnlyFileInAReadOnlyFolderIsDeleted)
{
    TSandbox box;
    const QString dir = Install("Glimmora", {}, {"Help/ReadOnly.html"});
    const QString file = dir + "/Help/ReadOnly.html";
    QFile::setPermissions(file, QFile::ReadOwner);
    // Deleting a file takes write permission on its folder, not on the file. The uninstaller
    // therefore has to make both Help and the installation folder writable before it can empty
    // them.
    QFile::setPermissions(dir + "/Help", QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    const bool root = ::geteuid() == 0;
    if (root)
        ChownTree(box.Root(), 65534, 65534);
    QProcess child;
    QProcessEnvironment env = ChildHelper::Environment("UninstallAsOwner");
    env.insert("GLIM_UNINSTALL_DIR", dir);
    child.setProcessEnvironment(env);
    // Starts this same test program again without arguments. The environment alone makes it run
    // the helper instead of the tests.
    child.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(child.waitForFinished(60000));
    // Handed back before the results are checked, so that the sandbox belongs to root again
    // whatever they are.
    if (root)
        ChownTree(box.Root(), 0, 0);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    EXPECT_FALSE(Exists(file));
    EXPECT_FALSE(Exists(dir));
}

TEST_F(UninstallTest, TheSecondStageRunsFromAFolderOfTheUsersOwn)
{
    TSandbox box;
    const QString dir = Install("Glimmora");
    QDir::setCurrent(dir);
    EXPECT_EQ(Uninstall::ProductKeyNameIn(dir), "Glimmora");
    QString error;
    const QString copy = Uninstall::PrepareSecondStage(dir + "/Uninstall", dir, &error);
    ASSERT_FALSE(copy.isEmpty()) << error.toStdString();
    // The copy must lie outside the installation, or it would be deleted along with the folder it
    // is removing.
    EXPECT_FALSE(copy.startsWith(dir));
    EXPECT_EQ(ReadFile(copy), "\x7f" "ELF uninstaller");
    EXPECT_TRUE(QFileInfo(copy).isExecutable());
    // The copy's file is spelled UnInstall.ini, unlike the installation's Uninstall.ini, and the
    // difference counts where file names are case-sensitive. It carries the product over to the
    // second stage.
    EXPECT_EQ(ReadFile(FolderOfPath(copy) + "UnInstall.ini"), "[Uninstall]\nProgram=Glimmora\n");
    EXPECT_TRUE(Uninstall::IsSecondStage(copy));
    EXPECT_FALSE(Uninstall::IsSecondStage(dir + "/Uninstall"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(FolderOfPath(copy)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "owner-only";

    // A link planted under the copy's name is replaced, never written through.
    const QString victim = WriteFile(box.Path("victim"), "keep");
    // A link cannot be created under a name that is taken, so the first copy goes before it.
    QFile::remove(copy);
    ASSERT_TRUE(QFile::link(victim, copy));
    // The second call uses the same folder and the same name again, which is why copy can still be
    // checked afterwards.
    ASSERT_FALSE(Uninstall::PrepareSecondStage(dir + "/Uninstall", dir).isEmpty());
    EXPECT_EQ(ReadFile(victim), "keep");
    EXPECT_FALSE(QFileInfo(copy).isSymLink());

    // The folder itself a link, or a file: refused, nothing is written where it points.
    const QString stage = FolderOfPath(copy).chopped(1);
    QDir(stage).removeRecursively();
    QDir().mkpath(box.Path("planted"));
    ASSERT_TRUE(QFile::link(box.Path("planted"), stage));
    EXPECT_TRUE(Uninstall::PrepareSecondStage(dir + "/Uninstall", dir, &error).isEmpty());
    EXPECT_TRUE(error.contains("refused")) << error.toStdString();
    // The refusal has to come before the first write, or a copy would already lie in the folder
    // the link points at.
    EXPECT_TRUE(QDir(box.Path("planted")).isEmpty());
    QFile::remove(stage);
    WriteFile(stage, "a file");
    EXPECT_TRUE(Uninstall::PrepareSecondStage(dir + "/Uninstall", dir).isEmpty());
    QFile::remove(stage);

    // A folder wider than owner-only is tightened.
    QDir().mkpath(stage);
    // The value has one hex digit each for owner, user, group and others, and 7 is read, write and
    // execute. The folder starts out open to everybody.
    QFile::setPermissions(stage, QFileDevice::Permissions(0x7777));
    ASSERT_FALSE(Uninstall::PrepareSecondStage(dir + "/Uninstall", dir).isEmpty());
    ASSERT_EQ(::stat(QFile::encodeName(stage).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(UninstallTest, TheSecondStageFolderOfAnotherUserIsRefused)
{
    // Only root may give a folder to another user, so without root the test fails here instead of
    // passing unchecked.
    ASSERT_EQ(::geteuid(), 0u) << "run as root: this check gives the folder to another user";
    TSandbox box;
    QString error;
    const QString stage = Uninstall::SecondStageFolder(&error);
    ASSERT_FALSE(stage.isEmpty()) << error.toStdString();
    ASSERT_EQ(::chown(QFile::encodeName(stage).constData(), 65534, 65534), 0);
    // The first call made the folder and returned it. This one finds it already there with a
    // different owner and must not use it.
    EXPECT_TRUE(Uninstall::SecondStageFolder(&error).isEmpty());
    EXPECT_TRUE(error.contains("another user")) << error.toStdString();
    // A folder left with the other owner would make every later second stage refuse as well.
    QDir(stage).removeRecursively();
}

// ---- the window

TEST_F(UninstallTest, ThePlayerNeverOffersToDeleteAlbums)
{
    TSandbox box;
    // The player is recognised anywhere in the name and in any letter case, so the older key form
    // "REELVANE!" and a name like "MyReelvane2" count too.
    for (const char* name : {"Reelvane", "reelvane", "REELVANE!", "MyReelvane2"}) {
        Uninstall::TForm1 form(name, QString());
        EXPECT_FALSE(form.AlbumsCheckBox()->isChecked()) << name;
        // The form is not shown here, so isVisible would be false for every box. isHidden tells
        // whether the box itself was hidden.
        EXPECT_TRUE(form.AlbumsCheckBox()->isHidden()) << name;
    }
    Uninstall::TForm1 editor("Glimmora", QString());
    EXPECT_TRUE(editor.AlbumsCheckBox()->isChecked());
    EXPECT_FALSE(editor.AlbumsCheckBox()->isHidden());
    EXPECT_EQ(editor.windowTitle(), "Remove Glimmora");
}

TEST_F(UninstallTest, AnsweringNoKeepsTheAlbumsAndCancelRemovesNothing)
{
    TSandbox box;
    const QString dir = Install("Glimmora");
    WriteFile(dir + "/Albums/album1/Cat.jpg", "photo");
    WriteFile(dir + "/Album.avq", "index");
    {
        Uninstall::TForm1 form("Glimmora", dir);
        form.show();
        // Queued beforehand, because the click does not return until its dialogs are closed.
        DialogDriver::AnswerNext("Cancel");
        form.btnStartClick();
        EXPECT_TRUE(DialogDriver::LastDialogText().contains(
            "You have also selected to remove the photo albums. Are you sure?"));
        EXPECT_TRUE(Exists(dir + "/Glimmora")) << "Cancel removes nothing";
        // After Cancel the window can be used again, so the user may start once more.
        EXPECT_TRUE(form.StartButton()->isEnabled());
    }
    {
        Uninstall::TForm1 form("Glimmora", dir);
        form.show();
        // No means removal without the albums, not a cancelled removal. A second dialog therefore
        // follows, the final message, which the OK closes.
        DialogDriver::AnswerNext("No");
        DialogDriver::AnswerNext("OK");
        form.btnStartClick();
        EXPECT_EQ(DialogDriver::LastDialogText(), "Information\nGlimmora is succesfully removed.");
        // The answer No is carried back into the box, which starts out ticked for the editor.
        EXPECT_FALSE(form.AlbumsCheckBox()->isChecked());
    }
    EXPECT_EQ(Tree(dir).join(", ").toStdString(), "Album.avq, Albums, Albums/album1, Albums/album1/Cat.jpg");
}

TEST_F(UninstallTest, TheQuestionsAndMessagesCaptionTheirButtonsFromTheTable)
{
    TSandbox box;
    const QString dir = Install("Glimmora");
    WriteFile(dir + "/Albums/album1/Cat.jpg", "photo");
    // The table's words, not Qt's own, even where they differ from Qt's.
    Res::TStringTable table = Res::UninstallerStringTable();
    table.insert("Yes", "Ja");
    table.insert("No", "Nee");
    table.insert("Cancel", "Annuleren");
    table.insert("OK", "Goed");
    Res::InstallStringTable(&table);
    Uninstall::TForm1 form("Glimmora", dir);
    form.show();
    QStringList question, message;
    const auto captions = [](QWidget* w, QStringList& into) {
        // Only visible buttons count, because a dialog may hold others that the user never sees.
        for (const QAbstractButton* button : w->findChildren<QAbstractButton*>())
            if (button->isVisible())
                into << button->text();
        // The order of a dialog's buttons depends on the desktop, so they are compared sorted.
        into.sort();
    };
    // Each look at a dialog is queued before the answer that closes the same dialog.
    DialogDriver::InspectNext([&](QWidget* w) { captions(w, question); });
    DialogDriver::AnswerNext("Nee");
    DialogDriver::InspectNext([&](QWidget* w) { captions(w, message); });
    DialogDriver::AnswerNext("Goed");
    form.btnStartClick();
    // The uninstaller's own table is put back before the local one goes out of scope, since the
    // table is installed by its address.
    Res::InstallStringTable(&Res::UninstallerStringTable());
    // Ja and Nee carry an ampersand that marks their shortcut key, and Annuleren has none. The
    // answers queued above leave the ampersand out.
    EXPECT_EQ(question, (QStringList{"&Ja", "&Nee", "Annuleren"}));
    EXPECT_EQ(message, QStringList{"Goed"});
    EXPECT_TRUE(Exists(dir + "/Albums/album1/Cat.jpg")) << "No keeps the albums";
}

TEST_F(UninstallTest, AProductWithoutItsKeyIsNamedAndNothingIsDeleted)
{
    TSandbox box;
    const QString dir = Install("Glimmora");
    // Only the product key goes. The files and the uninstall entry stay, as they would if
    // something else had removed the key.
    DeleteProductKey("Glimmora");
    Uninstall::TForm1 form("Glimmora", dir);
    form.show();
    // The question about the albums comes before the key is looked for, so two answers are needed.
    // Even after Yes, the missing key ends the run with nothing deleted.
    DialogDriver::AnswerNext("Yes");
    DialogDriver::AnswerNext("OK");
    form.btnStartClick();
    EXPECT_EQ(DialogDriver::LastDialogText(), "Error\nGlimmora is removed or replaced. Uninstall can't be executed.");
    EXPECT_TRUE(Exists(dir + "/Glimmora"));
    EXPECT_TRUE(Registry::KeyExists(THive::LocalMachine, UninstallList + "Glimmora"));
}

} // namespace
