// The installer: Install.ini, where each folder goes, what is copied and registered, and the
// questions of its windows.
#include "common/UninstallSettings.h"
#include "albums/AlbumIndex.h"
#include "imaging/PhotoFormats.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/StartupGlobals.h"
#include "common/SystemSettings.h"
#include "installer/InstallForms.h"
#include "installer/InstallScript.h"
#include "platform/Registry.h"
#include "platform/SystemLocations.h"
#include "support/DialogDriver.h"
#include "support/Files.h"
#include "support/Sandbox.h"
#include "uninstaller/InstallList.h"
#include "uninstaller/UninstallCore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Ends in a backslash, because the tests append the product's name directly.
const QString UninstallList = "software\\microsoft\\windows\\currentversion\\uninstall\\";

// Lists what lies below Root, hidden entries included, as paths relative to it. Root must come
// without a final slash, since size() + 1 cuts off the separator as well. A directory iterator
// promises no order, so the sorting is what makes two lists comparable.
QStringList Tree(const QString& root)
{
    QStringList all;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all << it.next().mid(root.size() + 1);
    all.sort();
    return all;
}

// Comparing joined text instead of lists makes a failed check print both sides in readable form.
std::string Join(const QStringList& list) { return list.join(" | ").toStdString(); }

// One entry of the album index: name length, 50 name bytes, folder length, 50 folder bytes.
QByteArray AlbumEntry(const QByteArray& name, const QByteArray& folder)
{
    // 1 + 50 + 1 + 50 = 102 bytes. Each replace() swaps equal lengths, so the size stays 102 and
    // zero bytes remain behind a short name. "Example" gives length 7 at byte 0 and the text in
    // bytes 1 to 7. Neither text may be longer than 50 bytes, or the name would run into the
    // folder's length at byte 51.
    QByteArray entry(102, '\0');
    entry[0] = char(name.size());
    entry.replace(1, name.size(), name);
    entry[51] = char(folder.size());
    entry.replace(52, folder.size(), folder);
    return entry;
}
// A deleted entry: both lengths 0, the other bytes as they were.
QByteArray DeletedAlbumEntry(const QByteArray& name, const QByteArray& folder)
{
    QByteArray entry = AlbumEntry(name, folder);
    // The record keeps its 102 bytes, so the entries behind it stay on their boundaries.
    entry[0] = entry[51] = '\0';
    return entry;
}

// The albums the editor lists for the program folder Dir, as "name=folder".
QStringList ListedAlbums(const QString& dir)
{
    // ReadAlbumIndex has no folder argument and works from the global ProgramDir, which is
    // therefore pointed at Dir for the call and put back before returning, so that later code does
    // not go on reading this folder.
    const QString saved = ProgramDir;
    ProgramDir = dir;
    QStringList listed;
    for (const TAlbumEntry& album : ReadAlbumIndex())
        listed << album.Name + "=" + album.Folder;
    ProgramDir = saved;
    return listed;
}

// Starts each test with the installer's texts and without programs, registry entries and shortcuts
// of an earlier one, because many checks are about files and keys being absent. MakeMedium
// supplies the folder that TInstallation::Load reads, and Value looks up what a run has
// registered.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Res::InstallStringTable(&Res::InstallerStringTable());
        // These deletions work on whatever home folder the process has, so the tests need a home
        // of their own.
        QDir(QDir::homePath() + "/.local/opt").removeRecursively();
        QDir(SystemLocations::RegistryDir()).removeRecursively();
        QDir(QDir::homePath() + "/Desktop").removeRecursively();
        QDir(QDir::homePath() + "/.local/share/applications").removeRecursively();
    }
    void TearDown() override
    {
        DialogDriver::CancelPending();
        // The string table is shared by the whole process; tests that run after this fixture get
        // the editor's texts back.
        Res::InstallStringTable(&Res::EditorStringTable());
    }

    // A medium as scripts/make-medium lays it out, in Folder.
    static void MakeMedium(const QString& folder)
    {
        // Sources and destinations belong together by position: the fourth source goes to
        // Albums/Album1, the fifth, the player, to a folder beside the program's. The photo folder
        // is quoted because an unquoted entry ends at a space. Adding an entry to one list needs
        // its partner at the same place in the other.
        WriteFile(folder + "/Install.ini",
                  "[logo]\nfilename=logo.png\ncompany=Orvan Software\n[program]\nname=Glimmora\n"
                  "[install]\nsource=DATA/BIN/PROGRAM;DATA/HELP;DATA/DATA;\"DATA/ALBUMS/Example Photos\";"
                  "DATA/PLAYER;DATA/UNINSTALL\n"
                  "destination=INSTALLDIR;INSTALLDIR;INSTALLDIR;Albums/Album1;INSTALLDIR../Reelvane;INSTALLDIR\n");
        // The part of the name before the underscore becomes the name of the installed program,
        // Glimmora.
        const QString program = WriteFile(folder + "/DATA/BIN/PROGRAM/Glimmora_1.6", "\x7f" "ELF editor");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        WriteFile(folder + "/DATA/HELP/PhotoHelp.html", "<p>help</p>");
        // Lies in a sub-folder of a source, to show that files directly in a source folder are
        // copied and deeper ones are not.
        WriteFile(folder + "/DATA/HELP/Pictures/inner.png", "not copied");
        WriteFile(folder + "/DATA/DATA/startup.ini", "[splash]\n");
        // The index entry names Album1, the same folder that Install.ini gives the example photos,
        // so the two have to change together.
        WriteFile(folder + "/DATA/DATA/Album.avq", AlbumEntry("Example", "Album1"));
        WriteFile(folder + "/DATA/ALBUMS/Example Photos/Cat.jpg", "cat");
        for (const char* name : {"Reelvane", "Uninstall"}) {
            const QString p = WriteFile(folder + "/DATA/PLAYER/" + name, "\x7f" "ELF " + QByteArray(name));
            QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // The player and the editor each bring their own uninstaller with a settings file naming
        // the product, which is why this is done twice with different names.
        EXPECT_TRUE(UninstallSettings::SetProgram(folder + "/DATA/PLAYER/Uninstall.ini", "Reelvane"));
        WriteFile(folder + "/DATA/PLAYER/DiaHelp.html", "<p>player</p>");
        const QString un = WriteFile(folder + "/DATA/UNINSTALL/Uninstall", "\x7f" "ELF uninstall");
        QFile::setPermissions(un, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_TRUE(UninstallSettings::SetProgram(folder + "/DATA/UNINSTALL/Uninstall.ini", "Glimmora"));
    }

    static QString Value(const QString& key, const QString& name)
    {
        // The stand-out text separates a value that does not exist from one that is empty.
        return Registry::ReadString(THive::LocalMachine, key, name).value_or("<none>");
    }
};

TEST_F(InstallTest, ListsSplitAtSemicolonsAndSpacesOutsideQuotes)
{
    struct TCase {
        QString Text;
        QStringList First; // the entries before the padding
    };
    // Quotes keep a space inside an entry, and a doubled quote within them stands for one. Nothing
    // between two semicolons still counts as an entry, so the later ones keep their positions and
    // with them their partners in the other list. Of nine values the eighth and ninth are dropped.
    const TCase cases[] = {
        {"a;b;c", {"a", "b", "c"}},
        {"INSTALLDIR;INSTALLDIR../Reelvane", {"INSTALLDIR", "INSTALLDIR../Reelvane"}},
        {"\"My Photos\";Help", {"My Photos", "Help"}},
        {"My Photos;Help", {"My", "Photos", "Help"}}, // unquoted entries end at a space
        {"a;;b", {"a", "", "b"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"", {}},
        {"1;2;3;4;5;6;7;8;9", {"1", "2", "3", "4", "5", "6", "7"}},
    };
    for (const TCase& c : cases) {
        const QStringList list = Install::SplitList(c.Text);
        ASSERT_EQ(list.size(), Install::MaxEntries) << c.Text.toStdString();
        QStringList expected = c.First;
        // SplitList returns MaxEntries places whatever the text holds, the unused ones empty, so
        // the expected list is filled up the same way.
        while (expected.size() < Install::MaxEntries)
            expected << QString();
        EXPECT_EQ(Join(list), Join(expected)) << c.Text.toStdString();
    }
}

TEST_F(InstallTest, DestinationsResolveAgainstTheInstallationFolder)
{
    const QString dir = "/opt/Orvan software/Glimmora";
    struct TCase {
        QString Entry, InstallDir, Expected;
    };
    // INSTALLDIR is recognised in either letter case, and text right behind it is ignored unless
    // it begins with "..". Then the last folder is taken off: "../Reelvane" against /opt/Orvan
    // software/Glimmora gives /opt/Orvan software/Reelvane, with or without a final slash on the
    // folder and with either kind of slash in the entry. Other relative entries go below the
    // folder, and an absolute one stays as it is. The plain folder comes back with a final slash,
    // the others without.
    const TCase cases[] = {
        {"INSTALLDIR", dir, dir + "/"},
        {"INSTALLDIR", dir + "/", dir + "/"},
        {"INSTALLDIRanything", dir, dir + "/"},
        {"installdir", dir, dir + "/"},
        {"INSTALLDIR../Reelvane", dir, "/opt/Orvan software/Reelvane"},
        {"INSTALLDIR../Reelvane", dir + "/", "/opt/Orvan software/Reelvane"},
        {"INSTALLDIR..\\Reelvane", dir, "/opt/Orvan software/Reelvane"},
        {"Help", dir, dir + "/Help"},
        {"Albums/Example", dir, dir + "/Albums/Example"},
        {"/data", dir, "/data"},
        {"INSTALLDIR../Reelvane", "/Glimmora", "/Reelvane"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Install::ResolveDestination(c.Entry, c.InstallDir).toStdString(), c.Expected.toStdString())
            << c.Entry.toStdString() << " in " << c.InstallDir.toStdString();
}

TEST_F(InstallTest, NewFoldersGetCapitalisedNamesAndExistingOnesKeepTheirs)
{
    TSandbox box;
    const QString home = QDir::homePath();
    QDir().mkpath(box.Path("Existing/lower"));
    struct TCase {
        QString Path, Expected;
    };
    // A level that exists is found without regard to letter case and keeps its spelling; a new one
    // gets a capital at each word and small letters after it. So existing/lower/NEW becomes
    // Existing/lower/New/. SetUp deletes .local/opt, and "opt" is nevertheless expected in small
    // letters.
    const TCase cases[] = {
        {box.Path("new folder/orvan software/glimmora"), box.Path("New Folder/Orvan Software/Glimmora/")},
        {box.Path("existing/lower/NEW"), box.Path("Existing/lower/New/")},
        {box.Path("Existing/lower"), box.Path("Existing/lower/")},
        {home + "/.local/opt/Orvan Software/Glimmora/", home + "/.local/opt/Orvan Software/Glimmora/"},
        {home + "/.local/opt/orvan software/reelvane", home + "/.local/opt/Orvan Software/Reelvane/"},
    };
    for (const TCase& c : cases) {
        QString failed;
        EXPECT_EQ(Install::CreateFoldersCapitalized(c.Path, &failed).toStdString(), c.Expected.toStdString());
        // The returned text could be right while the folder on disk is spelled otherwise, so the
        // disk is looked at too.
        EXPECT_TRUE(QFileInfo(c.Expected).isDir()) << c.Expected.toStdString();
    }
    // A level that cannot be created stops the walk and is named.
    WriteFile(box.Path("afile"), "x");
    QString failed;
    // Here the result is empty, and Failed holds the level where the walk stopped, not the whole
    // path asked for.
    EXPECT_TRUE(Install::CreateFoldersCapitalized(box.Path("afile/sub"), &failed).isEmpty());
    EXPECT_EQ(failed, box.Path("afile"));
}

TEST_F(InstallTest, TheProgramIsFoundInNameOrderAndInstalledUnderItsOwnName)
{
    TSandbox box;
    // DiaHelp.html comes first by name but gets no execute permission and is passed over; of the
    // two programs Reelvane comes before Uninstall.
    for (const char* name : {"Uninstall", "Reelvane", "DiaHelp.html"}) {
        const QString p = WriteFile(box.Path("player/") + name, "x");
        if (QString(name) != "DiaHelp.html")
            QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    EXPECT_EQ(Install::ProgramFileIn(box.Path("player")), box.Path("player/Reelvane"));
    EXPECT_EQ(Install::ProgramFileIn(box.Path("nothing")), "");
    EXPECT_EQ(Install::ProgramExeOf("/m/DATA/BIN/PROGRAM/Glimmora_2"), "Glimmora");
    // The cut is made at the first underscore, so a second one changes nothing; a name without one
    // is taken whole.
    EXPECT_EQ(Install::ProgramExeOf("Glimmora_1.6_beta"), "Glimmora");
    EXPECT_EQ(Install::ProgramExeOf("Glimmora"), "Glimmora");
}

TEST_F(InstallTest, AFullInstallationCopiesRegistersAndCreatesShortcuts)
{
    TSandbox box;
    MakeMedium(box.Path("medium"));
    Install::TInstallation inst;
    inst.Load(box.Path("medium"));
    EXPECT_EQ(inst.ProductName, "Glimmora");
    EXPECT_EQ(inst.ProgramExe, "Glimmora");
    EXPECT_EQ(inst.LogoFile, "logo.png");
    const QString home = QDir::homePath();
    EXPECT_EQ(inst.InstallDir, home + "/.local/opt/Orvan Software/Glimmora/");
    // The proposed folder ends with "/". Without it, this run also shows that the registered Path
    // gets its final slash back.
    inst.InstallDir.chop(1);
    QStringList labels;
    // The callbacks have to be in place before Run, which reports through them while it works.
    inst.OnFileLabel = [&labels](const QString& text) { labels << text; };
    QStringList errors;
    inst.OnError = [&errors](const QString& text) { errors << text; };
    ASSERT_TRUE(inst.Run()) << Join(errors);
    const QString dir = home + "/.local/opt/Orvan Software/Glimmora";
    const QString player = home + "/.local/opt/Orvan Software/Reelvane";
    // Uninstall.lst is on the disk here but is not an entry of the list it holds, as the
    // comparison after the next one shows.
    EXPECT_EQ(Join(Tree(dir)), Join({"Album.avq", "Albums", "Albums/Album1", "Albums/Album1/Cat.jpg", "Glimmora",
                                     "PhotoHelp.html", "Uninstall", "Uninstall.ini", "Uninstall.lst",
                                     "startup.ini"}))
        << "sub-folders are not copied; the program goes in under its own name";
    EXPECT_TRUE(QFileInfo(dir + "/Glimmora").isExecutable());
    EXPECT_EQ(Join(Tree(player)), Join({"DiaHelp.html", "Reelvane", "Uninstall", "Uninstall.ini", "Uninstall.lst"}));
    // Each product's folder lists what was put into it; the player's folder is not the editor's.
    EXPECT_EQ(Join(Uninstall::ReadInstallList(dir).value_or(QStringList{"no list"})),
              Join({"Album.avq", "Albums/Album1/", "Albums/Album1/Cat.jpg", "Glimmora", "PhotoHelp.html", "Uninstall",
                    "Uninstall.ini", "startup.ini"}));
    EXPECT_EQ(Join(Uninstall::ReadInstallList(player).value_or(QStringList{"no list"})),
              Join({"DiaHelp.html", "Reelvane", "Uninstall", "Uninstall.ini"}));
    // The expected label is made with ShortenPath as well, because the length of the home folder,
    // and so the place of the cut, differs between machines.
    EXPECT_TRUE(labels.contains(ShortenPath(dir, "/PhotoHelp.html", 50))) << Join(labels);

    // The registered Path ends with "/".
    EXPECT_EQ(Value(ProductKeyPath("Glimmora"), "Path"), dir + "/");
    EXPECT_EQ(Value(ProductKeyPath("Glimmora"), "Version"), "1.6");
    EXPECT_EQ(Value(ProductKeyPath("Reelvane"), "Path"), player + "/");
    EXPECT_EQ(Value(UninstallList + "Glimmora", "UninstallString"), dir + "/Uninstall Glimmora");
    EXPECT_EQ(Value(UninstallList + "Reelvane", "UninstallString"), player + "/Uninstall Reelvane");
    // Both the program and the %1 for the opened file are in quotes, since the path contains a
    // space and the file's may too.
    EXPECT_EQ(Registry::ReadString(THive::ClassesRoot, "SHW_auto_file\\Shell\\Open\\Command", "").value_or(""),
              "\"" + player + "/Reelvane\" \"%1\"");

    const QString desktop = ShortcutFolder(spDesktop, "");
    EXPECT_TRUE(QFileInfo(desktop + "/Glimmora.desktop").isFile());
    EXPECT_EQ(Join(Tree(ShortcutFolder(spProgramGroup, "Glimmora"))),
              Join({"Glimmora.desktop", "PhotoHelp.desktop", "Uninstall.desktop"}));
    EXPECT_EQ(Join(Tree(ShortcutFolder(spProgramGroup, "Reelvane"))),
              Join({"DiaHelp.desktop", "Reelvane.desktop", "Uninstall.desktop"}));
    const QString entry = QString::fromUtf8(ReadFile(desktop + "/Glimmora.desktop"));
    EXPECT_TRUE(entry.contains("Exec=\"" + dir + "/Glimmora\"")) << entry.toStdString();
    // The menu's entry is offered for the photo formats and takes the chosen files.
    const QString menu = QString::fromUtf8(ReadFile(ShortcutFolder(spProgramGroup, "Glimmora") + "/Glimmora.desktop"));
    // %F is the desktop entry code for a list of files. The line breaks in the searched text pin
    // the complete line, so neither a missing %F nor an extra argument would pass.
    EXPECT_TRUE(menu.contains("\nExec=\"" + dir + "/Glimmora\" %F\n")) << menu.toStdString();
    // In a desktop entry each item of a list is closed by a semicolon, the last one included,
    // which join() alone would not add.
    EXPECT_TRUE(menu.contains("\nMimeType=" + PhotoFormats::OpenableMimeTypes().join(';') + ";\n")) << menu.toStdString();
    EXPECT_TRUE(menu.contains("image/jpeg;")) << menu.toStdString();
}

TEST_F(InstallTest, WithoutThePlayerNothingOfItAppears)
{
    TSandbox box;
    MakeMedium(box.Path("medium"));
    // The player's entry in any letter case.
    QString ini = QString::fromUtf8(ReadFile(box.Path("medium/Install.ini")));
    // InstallPlayer has to switch off this entry although its destination is not spelled like the
    // product's name.
    ini.replace("INSTALLDIR../Reelvane", "INSTALLDIR../reelVANE");
    WriteFile(box.Path("medium/Install.ini"), ini.toUtf8());
    Install::TInstallation inst;
    inst.Load(box.Path("medium"));
    inst.InstallDir = box.Path("Programs/Glimmora");
    inst.InstallPlayer = false;
    ASSERT_TRUE(inst.Run());
    // Both spellings are checked, because on a file system that tells letter case apart a folder
    // under either name would mean the player was copied.
    EXPECT_FALSE(QFileInfo::exists(box.Path("Programs/Reelvane")));
    EXPECT_FALSE(QFileInfo::exists(box.Path("Programs/reelVANE")));
    // A skipped entry leaves its used destination empty.
    EXPECT_EQ(inst.UsedDestinations.value(Install::PlayerEntry), "");
    EXPECT_FALSE(ProductKeyExists("Reelvane"));
    EXPECT_FALSE(Registry::KeyExists(THive::LocalMachine, UninstallList + "Reelvane"));
    EXPECT_FALSE(Registry::KeyExists(THive::ClassesRoot, ".SHW"));
    EXPECT_FALSE(QFileInfo::exists(ShortcutFolder(spProgramGroup, "Reelvane")));
    // The editor is registered, so the keys missing above are not missing because the run did
    // nothing.
    EXPECT_TRUE(ProductKeyExists("Glimmora"));
}

TEST_F(InstallTest, AFolderThatCannotBeCreatedIsReportedAndTheInstallationFails)
{
    TSandbox box;
    MakeMedium(box.Path("medium"));
    // The chosen folder lies below this file, so the walk that creates the folders stops at this
    // level.
    WriteFile(box.Path("blocked"), "a file where a folder should go");
    Install::TInstallation inst;
    inst.Load(box.Path("medium"));
    inst.InstallDir = box.Path("blocked/Glimmora");
    QStringList errors;
    inst.OnError = [&errors](const QString& text) { errors << text; };
    EXPECT_FALSE(inst.Run());
    // One message is expected, naming the level that failed and not the whole path; the run must
    // not go on and report the later folders too.
    EXPECT_EQ(Join(errors), Join({"Can't create directory " + box.Path("blocked")}));
    EXPECT_FALSE(ProductKeyExists("Glimmora"));
}

TEST_F(InstallTest, ALongFileNameIsShownAsDotsAndTheFilePart)
{
    TSandbox box;
    // The name has 47 characters, 51 with ".../" in front, more than the 50 that labels are
    // shortened to. The file's name is still shown whole; just the folder gives way.
    const QString name = "A rather long photo file name for the label.jpg";
    WriteFile(box.Path("src/") + name, "x");
    Install::TInstallation inst;
    QStringList labels;
    inst.OnFileLabel = [&labels](const QString& text) { labels << text; };
    const QString target = box.Path("target with a long name");
    QDir().mkpath(target);
    ASSERT_TRUE(inst.CopyFolderFiles(box.Path("src"), target));
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0], ".../" + name);
    // An empty text after the last file clears the label.
    EXPECT_EQ(labels[1], "");
}

TEST_F(InstallTest, InstalledThenRemovedKeepingTheAlbums)
{
    TSandbox box;
    MakeMedium(box.Path("medium"));
    Install::TInstallation inst;
    inst.Load(box.Path("medium"));
    inst.InstallDir.chop(1);
    ASSERT_TRUE(inst.Run());
    const QString dir = inst.InstallDir;
    // The uninstaller looks its texts up in the same process-wide table, so it has to be switched
    // before the uninstaller works.
    Res::InstallStringTable(&Res::UninstallerStringTable());
    Uninstall::TUninstaller editor("Glimmora", dir);
    editor.AlsoDeleteAlbums = false;
    ASSERT_TRUE(editor.DoUninstall());
    EXPECT_EQ(Join(Tree(dir)), Join({"Album.avq", "Albums", "Albums/Album1", "Albums/Album1/Cat.jpg"}))
        << "the index that names the kept albums stays with them";
    // The player's folder is taken from its product key, which has to be read before DoUninstall
    // removes the registration.
    Uninstall::TUninstaller player("Reelvane", ReadInstallPath("Reelvane"));
    ASSERT_TRUE(player.DoUninstall());
    // FolderOfPath returns the parent with its final slash, so the name can be appended directly.
    // This works because dir has none at its end.
    EXPECT_FALSE(QFileInfo::exists(FolderOfPath(dir) + "Reelvane"));
    EXPECT_TRUE(QFileInfo::exists(FolderOfPath(dir))) << "the maker folder holds the albums still";
    EXPECT_FALSE(QFileInfo::exists(ShortcutFolder(spDesktop, "") + "/Glimmora.desktop"));
    // The folder above the product's menu group has to go as well once both products are removed.
    EXPECT_FALSE(QFileInfo::exists(FolderOfPath(ShortcutFolder(spProgramGroup, "Glimmora").chopped(1))));
    EXPECT_FALSE(Registry::KeyExists(THive::LocalMachine, "SOFTWARE\\Orvan Software\\Glimmora"));
}

TEST_F(InstallTest, RemovingAnInstallationLeavesTheUsersFilesInItsFolder)
{
    TSandbox box;
    MakeMedium(box.Path("medium"));
    // A folder of the user's, chosen as the installation folder.
    const QString dir = box.Path("home/Photos");
    // One file directly in the folder, one in a folder of the user's, and one below Albums in a
    // folder that the album index does not name.
    const QStringList mine = {"Holiday.jpg", "Letters/Letter.txt", "Albums/Mine/Dog.jpg"};
    struct TCase {
        const char* What;
        bool AlsoDeleteAlbums;
        QStringList Left; // besides the user's files and their folders
    };
    // The index names Album1 from the medium and Album2 made below. Keeping the albums leaves the
    // index, both folders and their photos; deleting them takes these away, while Albums/Mine
    // stays in both cases.
    const TCase cases[] = {
        {"albums deleted", true, {}},
        {"albums kept", false, {"Album.avq", "Albums/Album1", "Albums/Album1/Cat.jpg", "Albums/Album2",
                                "Albums/Album2/Beach.jpg"}},
    };
    for (const TCase& c : cases) {
        for (const QString& file : mine)
            WriteFile(dir + "/" + file, "mine");
        Install::TInstallation inst;
        inst.Load(box.Path("medium"));
        inst.InstallDir = dir;
        ASSERT_TRUE(inst.Run()) << c.What;
        // The programs at work: settings, an album of the user's, a slideshow.
        const QString savedProgramDir = ProgramDir;
        // CreateAlbum works on the index in ProgramDir, so the global points at the installation
        // just for this call.
        ProgramDir = dir;
        const QString holiday = CreateAlbum("Holiday");
        ProgramDir = savedProgramDir;
        // Album1 is taken by the example, so the new album gets the next number. The photo written
        // below and the expected lists rely on this name.
        ASSERT_EQ(holiday.toStdString(), "Album2");
        WriteFile(dir + "/Albums/Album2/Beach.jpg", "beach");
        // Neither this settings file nor the slideshow below was put there by the installer, yet
        // both are missing from the expected remains: files the programs make themselves are
        // removed too.
        WriteFile(dir + "/Vimo.ini", "[Startup]\nShowTip=0\n");
        WriteFile(dir + "/SlideShow/Trip.SHW", "show");

        Res::InstallStringTable(&Res::UninstallerStringTable());
        for (const char* product : {"Glimmora", "Reelvane"}) {
            // The folder is looked up anew for each product, before its own removal deletes the
            // key that holds it.
            Uninstall::TUninstaller u(product, ReadInstallPath(product));
            u.AlsoDeleteAlbums = c.AlsoDeleteAlbums;
            QString reason;
            ASSERT_TRUE(u.DoUninstall(&reason)) << c.What << ": " << reason.toStdString();
        }
        Res::InstallStringTable(&Res::InstallerStringTable());
        // Albums is still there even when the albums are deleted, because the user's folder Mine
        // is in it.
        QStringList left = c.Left + QStringList{"Albums", "Albums/Mine", "Albums/Mine/Dog.jpg", "Holiday.jpg",
                                                 "Letters", "Letters/Letter.txt"};
        left.sort();
        EXPECT_EQ(Join(Tree(dir)), Join(left)) << c.What;
        // The names alone would not show a file that was emptied or overwritten, so the contents
        // are compared too.
        for (const QString& file : mine)
            EXPECT_EQ(ReadFile(dir + "/" + file), "mine") << c.What;
        EXPECT_FALSE(QFileInfo::exists(box.Path("home/Reelvane"))) << c.What << ": the player's folder was its own";
        EXPECT_FALSE(ProductKeyExists("Glimmora")) << c.What;
        // The next case installs into the same folder and must not find anything of this one.
        QDir(box.Path("home")).removeRecursively();
    }
}

TEST_F(InstallTest, InstallingAgainKeepsWhatTheEarlierListNamed)
{
    TSandbox box;
    MakeMedium(box.Path("medium"));
    const QString dir = box.Path("Programs/Glimmora");
    // An earlier version's file, and entries no installer writes.
    WriteFile(dir + "/Old.html", "old help");
    // Old.html is a plain name inside the folder and is carried over. The line with # is a
    // comment, "../Elsewhere.txt" leads out of the folder and "/etc/passwd" is absolute, so these
    // three are dropped; kept, they would name files outside the installation for removal.
    WriteFile(dir + "/Uninstall.lst", "# earlier\nOld.html\n../Elsewhere.txt\n/etc/passwd\n");
    Install::TInstallation inst;
    inst.Load(box.Path("medium"));
    inst.InstallDir = dir;
    inst.InstallPlayer = false;
    ASSERT_TRUE(inst.Run());
    EXPECT_EQ(Join(Uninstall::ReadInstallList(dir).value_or(QStringList{"no list"})),
              Join({"Album.avq", "Albums/Album1/", "Albums/Album1/Cat.jpg", "Glimmora", "Old.html", "PhotoHelp.html",
                    "Uninstall", "Uninstall.ini", "startup.ini"}));
    // This looks at the raw file, because ReadInstallList could leave such a line out by itself
    // and hide that it was written.
    EXPECT_FALSE(ReadFile(dir + "/Uninstall.lst").contains("passwd"));
}

TEST_F(InstallTest, TheMediumsAlbumIndexNeverReplacesTheInstalledOne)
{
    TSandbox box;
    const QByteArray example = AlbumEntry("Example", "Album1");
    WriteFile(box.Path("medium/Album.avq"), example);
    const QByteArray holiday = AlbumEntry("Holiday", "Album2");
    const QByteArray deleted = DeletedAlbumEntry("Old", "Album1");
    struct TCase {
        const char* What;
        // An empty name means there is no file at all, which differs from a named index without
        // bytes, the last case.
        QString Name;       // of the installed index; empty for none
        QByteArray Before;  // its bytes
        QByteArray After;   // the installed index afterwards
    };
    // An entry is recognised by its folder, without regard to letter case: Cats in ALBUM1 occupies
    // the example's Album1, so nothing is added. A deleted slot has lengths 0, so its old Album1
    // does not count as in use, and the example goes to the end, not into the slot. The 4 bytes of
    // "torn" are cut off first; otherwise the new entry would begin at byte 106 and not at 102,
    // off the record boundary.
    const TCase cases[] = {
        {"no index yet: the medium's is copied", "", "", example},
        {"the user's albums: Example is added", "Album.avq", holiday, holiday + example},
        {"an index spelled otherwise is the one merged into", "ALBUM.AVQ", holiday, holiday + example},
        {"Example renamed: its folder is in use, nothing added", "Album.avq", AlbumEntry("Cats", "ALBUM1"),
         AlbumEntry("Cats", "ALBUM1")},
        {"Example deleted: added again behind the slot", "Album.avq", deleted + holiday, deleted + holiday + example},
        {"a torn last entry is dropped", "Album.avq", holiday + "torn", holiday + example},
        {"an empty index", "Album.avq", "", example},
    };
    for (const TCase& c : cases) {
        const QString target = box.Path("target");
        // Rebuilt for each case, so that an index merged before is not merged again.
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        if (!c.Name.isEmpty())
            WriteFile(target + "/" + c.Name, c.Before);
        Install::TInstallation inst;
        ASSERT_TRUE(inst.CopyFolderFiles(box.Path("medium"), target)) << c.What;
        const QString name = c.Name.isEmpty() ? QString("Album.avq") : c.Name;
        // A second index beside ALBUM.AVQ would show up here as another name.
        EXPECT_EQ(Join(Tree(target)), Join({name})) << c.What;
        // Entries contain zero bytes, so they are compared as hex, which a failed check can print
        // in full.
        EXPECT_EQ(ReadFile(target + "/" + name).toHex().toStdString(), c.After.toHex().toStdString()) << c.What;
    }
}

TEST_F(InstallTest, AReinstallListsTheAlbumsThatWereKept)
{
    TSandbox box;
    MakeMedium(box.Path("medium"));
    struct TCase {
        const char* What;
        bool RemovedFirst;                          // uninstalled keeping the albums, or installed over
        std::function<void()> UserChanges;          // with the editor's album routines
        QStringList Listed;                         // the albums listed after the new installation
    };
    // In the rename case Album1 is still in use under the name Cats, so the medium's entry is not
    // added. In the delete case the slot no longer claims Album1, so Example comes back behind
    // Holiday, and the order of the list is turned round.
    const TCase cases[] = {
        {"removed keeping the albums", true, [] {}, {"Example=Album1", "Holiday=Album2"}},
        {"installed again over the installation", false, [] {}, {"Example=Album1", "Holiday=Album2"}},
        {"Example renamed", true, [] { RenameAlbum("Example", "Cats"); }, {"Cats=Album1", "Holiday=Album2"}},
        {"Example deleted", true, [] { DeleteAlbum("Example"); }, {"Holiday=Album2", "Example=Album1"}},
    };
    for (const TCase& c : cases) {
        Install::TInstallation inst;
        inst.Load(box.Path("medium"));
        inst.InstallDir.chop(1);
        ASSERT_TRUE(inst.Run()) << c.What;
        const QString dir = inst.InstallDir;
        // Confirms a clean start: the medium's one album and nothing left by the case before.
        ASSERT_EQ(Join(ListedAlbums(dir)), Join({"Example=Album1"})) << c.What;
        const QString savedProgramDir = ProgramDir;
        ProgramDir = dir;
        const QString holiday = CreateAlbum("Holiday");
        // Has to run while ProgramDir points at the installation, because the album routines find
        // their index through it.
        c.UserChanges();
        ProgramDir = savedProgramDir;
        ASSERT_EQ(holiday.toStdString(), "Album2") << c.What;
        WriteFile(dir + "/Albums/Album2/Beach.jpg", "beach");
        if (c.RemovedFirst) {
            Res::InstallStringTable(&Res::UninstallerStringTable());
            for (const char* product : {"Glimmora", "Reelvane"}) {
                Uninstall::TUninstaller u(product, ReadInstallPath(product));
                u.AlsoDeleteAlbums = false;
                ASSERT_TRUE(u.DoUninstall()) << c.What;
            }
            Res::InstallStringTable(&Res::InstallerStringTable());
            // The program must really be gone; otherwise this case would be the same as installing
            // over an existing installation.
            ASSERT_FALSE(QFileInfo::exists(dir + "/Glimmora")) << c.What;
        }
        Install::TInstallation again;
        again.Load(box.Path("medium"));
        again.InstallDir.chop(1);
        ASSERT_TRUE(again.Run()) << c.What;
        EXPECT_EQ(Join(ListedAlbums(dir)), Join(c.Listed)) << c.What;
        EXPECT_EQ(ReadFile(dir + "/Albums/Album2/Beach.jpg"), "beach") << c.What;
        // Removes the index and albums, which would otherwise be merged into the next case's first
        // installation.
        QDir(QDir::homePath() + "/.local/opt").removeRecursively();
    }
}

// ---- windows

TEST_F(InstallTest, TheBackgroundIsPaintedFromTheBottomUp)
{
    // Blue is 255 + row * 255 / height, cut to a whole number and then to its low eight bits. Row
    // 3 gives 255.99 and stays 255; row 384 gives 382.5, so 382 - 256 = 126; row 767 gives 509.67,
    // so 509 - 256 = 253.
    EXPECT_EQ(TFMain_Inst::RowColor(0, 768), QColor(0, 0, 255));
    EXPECT_EQ(TFMain_Inst::RowColor(3, 768), QColor(0, 0, 255));
    EXPECT_EQ(TFMain_Inst::RowColor(4, 768), QColor(0, 0, 0)) << "255 + 4 * 255/768 wraps";
    EXPECT_EQ(TFMain_Inst::RowColor(384, 768), QColor(0, 0, 126));
    EXPECT_EQ(TFMain_Inst::RowColor(767, 768), QColor(0, 0, 253));
}

TEST_F(InstallTest, ASecondRunAsksAlreadyInstalledAndProposesTheRegisteredFolder)
{
    TSandbox box;
    MakeMedium(box.Path("medium"));
    CreateMessageDialog();
    const QString registered = box.Path("My Programs/Glimmora/");
    // The program file is needed besides the key: the next test registers a folder without one,
    // and there the question does not come.
    WriteFile(registered + "Glimmora", "program");
    ASSERT_TRUE(WriteProductKey("Glimmora", registered).Ok());
    {
        TInstallerState state;
        state.Installation.Load(box.Path("medium"));
        TFMain_Inst background(state);
        background.show();
        // The answer is arranged beforehand, because FirstActivation does not return until the
        // question it opens has been closed.
        DialogDriver::AnswerNext("No");
        background.FirstActivation(0);
        EXPECT_EQ(DialogDriver::LastDialogText(), "Confirm\nGlimmora already installed. Install again?");
    }
    {
        TInstallerState state;
        state.Installation.Load(box.Path("medium"));
        TFMain_Inst background(state);
        background.show();
        DialogDriver::AnswerNext("Yes");
        QString proposed;
        // The directory page: look at its edit, then cancel the installation.
        bool seen = false;
        // FirstActivation blocks while the directory page is open, so the page is examined from a
        // timer. As long as another window, such as the question, is the active one, the timer is
        // set again for 20 ms later.
        std::function<void()> lookWhenShown = [&]() {
            auto* page = qobject_cast<TFInstalDir*>(QApplication::activeModalWidget());
            if (!page) {
                QTimer::singleShot(20, lookWhenShown);
                return;
            }
            seen = true;
            proposed = page->DirEdit()->text();
            // btnCancelClick asks for confirmation and waits, so its answer has to be arranged
            // before the call.
            DialogDriver::AnswerNext("Yes");
            page->btnCancelClick();
        };
        QTimer::singleShot(50, lookWhenShown);
        background.FirstActivation(0);
        // Tells a page that did not come up apart from one that proposed the wrong folder.
        EXPECT_TRUE(seen);
        EXPECT_EQ(proposed, registered);
    }
    DestroyMessageDialog();
}

TEST_F(InstallTest, NotInstalledGoesStraightToTheDirectoryPage)
{
    TSandbox box;
    MakeMedium(box.Path("medium"));
    // A key without the program is no installation.
    ASSERT_TRUE(WriteProductKey("Glimmora", box.Path("gone/")).Ok());
    TInstallerState state;
    state.Installation.Load(box.Path("medium"));
    TFMain_Inst background(state);
    background.show();
    QString title;
    std::function<void()> cancel = [&]() {
        auto* page = qobject_cast<TFInstalDir*>(QApplication::activeModalWidget());
        if (!page) {
            QTimer::singleShot(20, cancel);
            return;
        }
        title = page->windowTitle();
        // The registered folder "gone/" holds no program, so the default below the home folder is
        // proposed in its place.
        EXPECT_EQ(page->DirEdit()->text(), QDir::homePath() + "/.local/opt/Orvan Software/Glimmora/");
        DialogDriver::AnswerNext("Yes");
        page->btnCancelClick();
    };
    QTimer::singleShot(20, cancel);
    background.FirstActivation(0);
    EXPECT_EQ(title, "Installation");
    EXPECT_EQ(DialogDriver::LastDialogText(), "Confirm\nWould you like to abort installation?");
}

TEST_F(InstallTest, TheAbortQuestionCaptionsItsButtonsFromTheTable)
{
    TSandbox box;
    MakeMedium(box.Path("medium"));
    // The table's words, not Qt's own, even where they differ from Qt's.
    Res::TStringTable table = Res::InstallerStringTable();
    table.insert("Yes", "Ja");
    table.insert("No", "Nee");
    // The table is handed over by address. This local one must be replaced again before the test
    // ends, which happens right after the click below.
    Res::InstallStringTable(&table);
    TInstallerState state;
    state.Installation.Load(box.Path("medium"));
    TFInstalDir page(state);
    page.show();
    QStringList captions;
    // The question exists just while btnCancelClick is running, so its captions are collected from
    // inside that call and compared afterwards.
    DialogDriver::InspectNext([&](QWidget* w) {
        for (const QAbstractButton* button : w->findChildren<QAbstractButton*>())
            if (button->isVisible())
                captions << button->text();
        // The order of the buttons depends on the desktop's style, so the captions are sorted
        // before they are compared.
        captions.sort();
    });
    DialogDriver::PressKeyInNext(Qt::Key_N); // the key letter of the table's "Nee"
    page.btnCancelClick();
    Res::InstallStringTable(&Res::InstallerStringTable());
    EXPECT_EQ(captions, (QStringList{"&Ja", "&Nee"}));
    EXPECT_TRUE(page.isVisible()) << "No goes on installing";
}

// Answers the installer's windows as they come up, one scripted step for each new one, and
// notes each by its kind; the progress window runs by itself.
class TPageDriver {
public:
    // The kinds in order of appearance, without the progress window.
    QStringList Seen;
    // Taken from the front, one for each window noted in Seen, so the script has to match the
    // windows in number and order.
    QList<std::function<void(QWidget*)>> Steps;

    // Looking begins with construction, so a driver must exist before the call that opens the
    // first window and blocks. Steps may still be filled in after this, because no timer fires
    // until an event loop runs.
    TPageDriver() { Next(); }

private:
    void Next()
    {
        // The next look is set up before the present one is handled: a step can open a modal
        // window and not return until that window is closed, and by then the timer must already be
        // running. FContext ties the timer to the driver, so nothing fires after the driver is
        // gone.
        QTimer::singleShot(20, &FContext, [this] {
            Next();
            Tick();
        });
    }
    void Tick()
    {
        QWidget* w = QApplication::activeModalWidget();
        // FLast keeps a window that stays open from being answered twice. Once another window has
        // come up over it and closed, FLast points at that one, and the page below counts as new
        // again. So a refused folder gives directory, message, directory.
        if (!w || !w->isVisible() || w == FLast)
            return;
        FLast = w;
        const QString kind = qobject_cast<TFInstalDir*>(w)            ? "directory"
                             : qobject_cast<TFProductInfo*>(w)         ? "product"
                             : qobject_cast<TFInstallProgress*>(w)     ? "progress"
                             : qobject_cast<TFStartProgramDialog*>(w)  ? "end"
                             : qobject_cast<TMessageDialog*>(w)        ? "message"
                             : qobject_cast<QMessageBox*>(w)           ? "question"
                                                                       : w->metaObject()->className();
        // FLast has already been set to the progress window at this point, so the product page
        // that comes back after a failed run is noted anew.
        if (kind == "progress")
            return;
        Seen << kind;
        // A step may open a window of its own: the next look answers it meanwhile.
        if (Steps.isEmpty()) {
            ADD_FAILURE() << "no step left for " << kind.toStdString();
            // An unexpected window is closed, so the blocked call can return and the test fails
            // with a message where it would otherwise wait forever.
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        } else {
            // takeFirst removes the step before it runs. A look made while the step is still busy
            // with a window of its own therefore finds the following step at the front.
            Steps.takeFirst()(w);
        }
    }
    QObject FContext;
    QWidget* FLast = nullptr;
};

void Click(QWidget* window, const char* name)
{
    // Buttons are found by their object names, so these have to match the ones the pages set,
    // whatever the captions say.
    auto* button = window->findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

void ClickText(QWidget* window, const QString& text)
{
    // A caption marks its key letter with "&", so "&Yes" is compared as "Yes".
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text().remove('&') == text) {
            b->click();
            // Leaves the loop at once, because the click may have closed the window whose buttons
            // are being walked.
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
}

TEST_F(InstallTest, ThePagesGoForwardAndBack)
{
    TSandbox box;
    MakeMedium(box.Path("medium"));
    CreateMessageDialog();
    const QString home = QDir::homePath();
    // A folder below a file cannot be made: the installation fails.
    WriteFile(box.Path("a file"), "x");
    // The directory page accepts this path; it fails later, when the installation tries to make
    // the folders.
    const QString failing = box.Path("a file/Glimmora/");
    const QString good = box.Path("Programs/Glimmora/");
    QStringList messages;
    const auto type = [](const QString& text) {
        return [text](QWidget* w) {
            // The cast is unchecked, so this step may stand only where the script expects the
            // directory page.
            static_cast<TFInstalDir*>(w)->DirEdit()->setText(text);
            Click(w, "btnNext");
        };
    };
    const auto answer = [&messages](const QString& button) {
        return [&messages, button](QWidget* w) {
            // The text is collected before the button is clicked, since the click ends the
            // message.
            QStringList texts;
            for (QLabel* l : w->findChildren<QLabel*>())
                if (!l->text().trimmed().isEmpty())
                    texts << l->text().trimmed();
            messages << texts.join(' ');
            ClickText(w, button);
        };
    };
    QString shownAgain;
    {
        TInstallerState state;
        state.Installation.Load(box.Path("medium"));
        TFMain_Inst background(state);
        background.show();
        TPageDriver driver;
        // Eleven steps for the eleven windows expected in Seen below. The home folder is refused
        // on the directory page itself. The failing one gets as far as the product page, and after
        // its message that page returns, from where Back leads to a new choice. The third folder
        // goes through to the end page.
        driver.Steps = {
            type(home),                                          // refused: the page stays
            answer("OK"),
            [&](QWidget* w) {                                   // the same page, still open
                shownAgain = static_cast<TFInstalDir*>(w)->DirEdit()->text();
                type(failing)(w);
            },
            [](QWidget* w) { Click(w, "btnBack"); },            // back to the directory page
            type(failing),
            [](QWidget* w) { Click(w, "btnInstall"); },         // the installation fails
            answer("OK"),
            [](QWidget* w) { Click(w, "btnBack"); },            // the product page again, then back
            type(good),
            [](QWidget* w) { Click(w, "btnInstall"); },
            [](QWidget* w) { Click(w, "btnClose"); },           // the end page
        };
        background.FirstActivation(0);
        EXPECT_EQ(driver.Seen.join(", ").toStdString(),
                  "directory, message, directory, product, directory, product, message, product, directory, "
                  "product, end");
        // A script that was not used up would mean the pages ended early.
        EXPECT_TRUE(driver.Steps.isEmpty());
    }
    // The refusal leaves the typed text in the edit, so the user can correct it.
    EXPECT_EQ(shownAgain, home);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains("can't be used as the installation folder")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("home folder")) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains("Can't create directory")) << messages[1].toStdString();
    EXPECT_TRUE(QFileInfo(good + "Glimmora").isFile());
    EXPECT_EQ(ReadInstallPath("Glimmora"), good);
    // Cancel on the directory page, confirmed, ends the installer.
    {
        TInstallerState state;
        state.Installation.Load(box.Path("medium"));
        TPageDriver driver;
        driver.Steps = {[](QWidget* w) { Click(w, "btnCancel"); }, [](QWidget* w) { ClickText(w, "Yes"); }};
        // Runs the pages without the background window. The confirmation is a QMessageBox and so
        // noted as "question", unlike the "message" windows above.
        RunInstallerPages(state, nullptr);
        EXPECT_EQ(driver.Seen.join(", ").toStdString(), "directory, question");
    }
    DestroyMessageDialog();
}

TEST_F(InstallTest, AFolderTheUninstallerWouldRefuseIsNoDestination)
{
    TSandbox box;
    MakeMedium(box.Path("medium"));
    const QString home = QDir::homePath();
    // The paths are judged by where they lead: home/Programs/.. is the home folder again. Relative
    // and empty ones are refused, as are system folders and a folder below /usr, while a folder of
    // its own below home is accepted.
    const struct {
        QString Folder;
        bool Refused;
    } cases[] = {
        {home, true},
        {home + "/", true},
        {home + "/Programs/..", true},
        {FolderOfPath(home).chopped(1), true}, // above the home folder
        {"/", true},
        {"/usr", true},
        {"/usr/local/Glimmora", true},
        {"/etc", true},
        {"Programs/Glimmora", true},
        {"", true},
        {home + "/Programs/Glimmora", false},
        {home + "/.local/opt/Orvan Software/Glimmora/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Folder.toStdString());
        // An empty reason means the folder may be used.
        EXPECT_EQ(!Install::DestinationRefusedReason(c.Folder).isEmpty(), c.Refused);
        Install::TInstallation inst;
        inst.Load(box.Path("medium"));
        inst.InstallDir = c.Folder;
        QStringList errors;
        inst.OnError = [&errors](const QString& text) { errors << text; };
        // Taken just before the run, so that the comparison below shows whether a refused run
        // changed something under the home folder.
        const QStringList before = Tree(home);
        // Run refuses by itself, without the directory page, so the rule also holds for a caller
        // that sets InstallDir directly.
        const bool done = inst.Run();
        EXPECT_EQ(done, !c.Refused) << errors.join('|').toStdString();
        if (c.Refused) {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].contains("can't be used as the installation folder")) << errors[0].toStdString();
            EXPECT_EQ(Tree(home), before) << "nothing is copied";
            EXPECT_FALSE(ProductKeyExists("Glimmora"));
        }
        // An accepted case leaves files and both products' keys behind. Clearing them keeps the
        // cases independent of their order, since a refused one checks that no key exists.
        QDir(home + "/Programs").removeRecursively();
        QDir(home + "/.local/opt").removeRecursively();
        DeleteProductKey("Glimmora");
        DeleteProductKey("Reelvane");
    }
}

TEST_F(InstallTest, DashSHidesStartProgram)
{
    for (bool show : {true, false}) {
        TInstallerState state;
        state.ShowStartButton = show;
        TFStartProgramDialog end(state);
        // The dialog is not shown here, so isVisible() would be false either way; isHidden() tells
        // whether the button itself was hidden.
        EXPECT_EQ(!end.StartButton()->isHidden(), show);
    }
}

} // namespace
