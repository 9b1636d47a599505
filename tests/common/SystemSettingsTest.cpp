/*
 * Checks how the programs enter themselves into the system: uninstall list, file types, shortcuts,
 * picture folder, screensaver, wallpaper and display modes. Most tests start with a TSandbox and
 * then a TUserPlaces built on it, which puts the registry, the home folder and the Windows folder
 * below the test's own folder. TFakeTools replaces external commands; a row gives a command's
 * name, output and exit code, and its log shows what was run with which arguments. Effects are
 * read back from the registry, the written files or that log, not taken from the return value
 * alone.
 */
#include "common/ResourceText.h"
#include "common/IniFile.h"
#include "common/SystemSettings.h"
#include "platform/Registry.h"
#include "platform/FakeTools.h"
#include "support/Files.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Reads a registry string for comparison. Without a name it reads the key's own default value.
QString Value(THive hive, const QString& key, const QString& name = QString())
{
    return Registry::ReadString(hive, key, name).value_or("<none>");
}

// Ends in a backslash so that a product name can be appended directly.
const QString Uninstall = "software\\microsoft\\windows\\currentversion\\uninstall\\";

TEST(UninstallEntries, WrittenAndDeletedAsTheListExpects)
{
    TSandbox box;
    TUserPlaces places(box);
    // ValueOr(false) turns a failure into false, so both a failure and "nothing written" stop the
    // test here.
    ASSERT_TRUE(WriteUninstallEntry("/opt/Orvan Software/Reelvane/", "Reelvane.exe").ValueOr(false));
    EXPECT_EQ(Value(THive::LocalMachine, Uninstall + "Reelvane", "DisplayName"), "Reelvane");
    // The command is the folder, "Uninstall " and the name without its extension. The folder's
    // trailing slash is not doubled, and "/new" below, which has none, gets one.
    EXPECT_EQ(Value(THive::LocalMachine, Uninstall + "Reelvane", "UninstallString"), "/opt/Orvan Software/Reelvane/Uninstall Reelvane");
    // Writing the list entry also creates the product key.
    EXPECT_TRUE(ProductKeyExists("Reelvane"));

    // An existing product key is left as it is.
    ASSERT_TRUE(WriteProductKey("Glimmora", "/old/").Ok());
    ASSERT_TRUE(WriteUninstallEntry("/new", "Glimmora").ValueOr(false));
    EXPECT_EQ(Value(THive::LocalMachine, ProductKeyPath("Glimmora"), "Path"), "/old/");
    EXPECT_EQ(Value(THive::LocalMachine, Uninstall + "Glimmora", "UninstallString"), "/new/Uninstall Glimmora");

    // A name that is only an extension writes nothing.
    const TResultOf<bool> onlyExtension = WriteUninstallEntry("/x", ".exe");
    // Three outcomes are kept apart: true for written, a success holding false for nothing to
    // write, and a failure for a refused name.
    ASSERT_TRUE(onlyExtension.Ok());
    EXPECT_FALSE(onlyExtension.Value());
    EXPECT_FALSE(Registry::KeyExists(THive::LocalMachine, Uninstall + ".exe"));
    // Names that are not one key are refused, never written elsewhere.
    for (const char* bad : {"a/b", "a\\b.exe", "x\ny"}) {
        const TResultOf<bool> refused = WriteUninstallEntry("/x", bad);
        EXPECT_FALSE(refused.Ok()) << bad;
        EXPECT_TRUE(refused.Text().startsWith("invalid product key name")) << refused.Text().toStdString();
    }

    struct TCase {
        const char* Name;
        bool Deletes;
    };
    // The rows share one registry and depend on their order: the second removes the Glimmora
    // entry, so the third finds none. An empty name must delete nothing, because the list's path
    // with nothing appended is the list itself.
    const TCase cases[] = {
        {"Reelvane!", true},       // the "!" goes
        {"  Glimmora.exe ", true}, // extension, spaces
        {"Glimmora", false},       // gone already
        {"", false},
        {"!", false},
        {"a\\b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeleteUninstallEntry(c.Name), c.Deletes) << c.Name;
    EXPECT_FALSE(Registry::KeyExists(THive::LocalMachine, Uninstall + "Reelvane"));
    EXPECT_FALSE(Registry::KeyExists(THive::LocalMachine, Uninstall + "Glimmora"));
    // The list itself and the product keys stay.
    EXPECT_TRUE(ProductKeyExists("Glimmora"));
    EXPECT_TRUE(ProductKeyExists("Reelvane"));
}

TEST(FileTypes, RegistryKeysAndTheDesktopsAssociation)
{
    TSandbox box;
    TUserPlaces places(box);
    TFakeTools tools(box, {{"update-mime-database", ""}, {"update-desktop-database", ""}, {"xdg-mime", ""}});
    const QString folder = box.Path("Orvan Software/Reelvane");
    // A value that success has to clear, so the comparison with "" shows that reason was really
    // written.
    QString reason = "untouched";
    ASSERT_TRUE(RegisterFileType(".SHW", "SHW_auto_file", "Reelvane file", folder + "/Reelvane", folder + "/Reelvane.png", true, &reason));
    EXPECT_EQ(reason, "");
    const THive cr = THive::ClassesRoot;
    EXPECT_EQ(Value(cr, ".SHW"), "SHW_auto_file");
    EXPECT_EQ(Value(cr, "SHW_auto_file"), "Reelvane file");
    // Paths are stored in quotes because the folder name contains a space. In the open command
    // below, "%1" is where the opened file goes.
    EXPECT_EQ(Value(cr, "SHW_auto_file\\DefaultIcon"), "\"" + folder + "/Reelvane.png\"");
    EXPECT_EQ(Value(cr, "SHW_auto_file\\Shell\\Open"), "&Open");
    EXPECT_EQ(Value(cr, "SHW_auto_file\\Shell\\Open\\Command"), "\"" + folder + "/Reelvane\" \"%1\"");
    // Written in this order into the hive.
    const QString hive = QString::fromUtf8(ReadBytes(Registry::HiveFile(cr)));
    const QStringList keys = {"[.SHW]", "[SHW_auto_file]", "[SHW_auto_file\\DefaultIcon]", "[SHW_auto_file\\Shell\\Open]", "[SHW_auto_file\\Shell\\Open\\Command]"};
    // Each key must start after the one before it. A missing key gives -1, which is never greater
    // than the last position, so it fails as well.
    qsizetype at = -1;
    for (const QString& key : keys) {
        const qsizetype next = hive.indexOf(key);
        EXPECT_GT(next, at) << key.toStdString() << "\n" << hive.toStdString();
        at = next;
    }
    const QString data = box.Path("home/.local/share");
    EXPECT_TRUE(ReadBytes(data + "/mime/packages/orvan-shw.xml").contains("<glob pattern=\"*.SHW\"/>"));
    EXPECT_TRUE(ReadBytes(data + "/applications/orvan-Reelvane.desktop").contains("MimeType=application/x-orvan-shw;\n"));
    // The exact log also fixes the order: both databases are refreshed before the program becomes
    // the default for the type.
    EXPECT_EQ(tools.Log().toStdString(), ("update-mime-database [" + data + "/mime]\n"
                                          "update-desktop-database [" + data + "/applications]\n"
                                          "xdg-mime [default] [orvan-Reelvane.desktop] [application/x-orvan-shw]\n").toStdString());

    // Without Notify the desktop's databases are left alone.
    tools.ClearLog();
    EXPECT_TRUE(RegisterFileType(".SHW", "SHW_auto_file", "Reelvane file", folder + "/Reelvane", folder + "/Reelvane.png", false));
    EXPECT_EQ(tools.Log(), "");
}

TEST(FileTypes, FailuresAreReportedNeverThrown)
{
    TSandbox box;
    TUserPlaces places(box);
    // The first command ends with exit code 1, which the second half of the test relies on.
    TFakeTools tools(box, {{"update-mime-database", "", 1}});
    QString reason;
    // The extension key cannot be created: nothing is written.
    EXPECT_FALSE(RegisterFileType("a\\\\b", "P", "D", "/p", "/i", true, &reason));
    EXPECT_TRUE(reason.contains("cannot be created")) << reason.toStdString();
    EXPECT_FALSE(Registry::KeyExists(THive::ClassesRoot, "P"));
    // The failure at the first key ends the whole registration, before the ProgId and before any
    // desktop command.
    EXPECT_EQ(tools.Log(), "");
    // A program group of the desktop that fails is reported, the registry keys are written.
    EXPECT_FALSE(RegisterFileType(".SHW", "SHW_auto_file", "D", "/p/Reelvane", "/p/Reelvane.png", true, &reason));
    EXPECT_TRUE(reason.contains("exit code 1")) << reason.toStdString();
    EXPECT_EQ(Value(THive::ClassesRoot, ".SHW"), "SHW_auto_file");
    // A ProgId that is not one key is refused.
    EXPECT_FALSE(RegisterFileType(".x", "..\\..", "D", "/p", "/i", false, &reason));
}

TEST(FileTypes, SlideshowTypeOfThePlayer)
{
    TSandbox box;
    TUserPlaces places(box);
    // No command is provided, so the registration has to succeed without the desktop's tools.
    TFakeTools tools(box, {});
    // A table with just the one text this call needs; the type's description below comes from it.
    Res::TStringTable table = {{"ReelvaneFile", "Reelvane file"}};
    Res::InstallStringTable(&table);
    QString reason;
    const bool ok = RegisterSlideshowFileType("/opt/Orvan Software/Reelvane", "Reelvane", &reason);
    // The editor's table goes back in before the local one leaves its scope. The outcome is kept
    // in ok, so it can be checked afterwards.
    Res::InstallStringTable(&Res::EditorStringTable());
    EXPECT_TRUE(ok) << reason.toStdString();
    EXPECT_EQ(Value(THive::ClassesRoot, ".SHW"), "SHW_auto_file");
    EXPECT_EQ(Value(THive::ClassesRoot, "SHW_auto_file"), "Reelvane file");
    // Icon and command are both made from folder and program name, the icon with ".png" added.
    EXPECT_EQ(Value(THive::ClassesRoot, "SHW_auto_file\\DefaultIcon"), "\"/opt/Orvan Software/Reelvane/Reelvane.png\"");
    EXPECT_EQ(Value(THive::ClassesRoot, "SHW_auto_file\\Shell\\Open\\Command"), "\"/opt/Orvan Software/Reelvane/Reelvane\" \"%1\"");
}

// A program with a hostile name, in a folder with a hostile name.
QString MakeProgram(const TSandbox& box, const QString& relative)
{
    const QString path = box.Path(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The literal is split because a hex escape takes in all hex digits that follow it and would
    // swallow the "E".
    f.write("\x7f" "ELF");
    f.close();
    // Makes the file executable for its owner, as an installed program would be.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(Shortcuts, DesktopEntriesInTheFourPlaces)
{
    TSandbox box;
    TUserPlaces places(box);
    const QString home = box.Path("home");
    // One place with the folder its shortcuts land in. Executable tells whether the entry must
    // carry the execute permission, which only those on the desktop do.
    struct TCase {
        TShortcutPlace Place;
        QString Folder;
        bool Executable;
    };
    // The program group's folder ends in a slash because the group name is appended to it below.
    const TCase placesTable[] = {
        {spDesktop, home + "/Desktop", true},
        {spQuickLaunch, box.Path("root") + "/QuickLaunch", false},
        {spSendTo, box.Path("root") + "/SendTo", false},
        {spProgramGroup, home + "/.local/share/applications/Orvan software/", false}, // + the group
    };
    struct TName {
        QString Relative;       // the program, below the test folder
        QString EntryName;      // the file name of its shortcut
        QString Name, Exec;     // the escaped values
    };
    // "%1" is replaced by the sandbox's folder. In Exec the characters ", $ and ` get a backslash
    // for the quoting, which is doubled by the escaping of the value; a backslash of the path thus
    // becomes four, and "%" becomes "%%". A newline becomes "\n", so "Exec=evil" stays inside its
    // value instead of starting a line of its own. A leading space in Name is written as "\s".
    const TName names[] = {
        {"Orvan Software/Glimmora/Glimmora", "Glimmora.desktop", "Glimmora", "\"%1/Orvan Software/Glimmora/Glimmora\""},
        {"a \"q\" $HOME `id` 100%/Pro gram.exe", "Pro gram.desktop", "Pro gram",
         "\"/usr/bin/env\" \"%1/a \\\\\"q\\\\\" \\\\$HOME \\\\`id\\\\` 100%%/Pro gram.exe\""},
        {"new\nline/x\nExec=evil", "x\nExec=evil.desktop", "x\\nExec=evil", "\"%1/new\\nline/x\\nExec=evil\""},
        {"back\\slash/ lead", " lead.desktop", "\\slead", "\"%1/back\\\\\\\\slash/ lead\""},
    };
    for (const auto& n : names) {
        const QString program = MakeProgram(box, n.Relative);
        const QString folder = QFileInfo(program).absolutePath();
        // The group is named after the program, as the removal expects it.
        const QString group = QFileInfo(program).fileName();
        for (const auto& p : placesTable) {
            // Cuts the 8 characters of ".desktop": "Pro gram.desktop" gives the group folder "Pro
            // gram", although the group is passed as "Pro gram.exe".
            const QString place = p.Place == spProgramGroup ? p.Folder + n.EntryName.chopped(8) : p.Folder;
            SCOPED_TRACE(n.Relative.toStdString() + " @ " + place.toStdString());
            QString reason;
            ASSERT_TRUE(CreateShortcut(program, p.Place, group, &reason)) << reason.toStdString();
            const QString entry = place + "/" + n.EntryName;
            // Compares the whole file, so an additional line would fail too. For Path the
            // backslashes are doubled before newlines are replaced; the other way round, the
            // backslash of the new "\n" would be doubled as well.
            EXPECT_EQ(QString::fromUtf8(ReadBytes(entry)).toStdString(),
                      ("[Desktop Entry]\nType=Application\nName=" + n.Name + "\nExec=" + QString(n.Exec).arg(box.ProgramFolder())
                       + "\nPath=" + QString(folder).replace("\\", "\\\\").replace("\n", "\\n") + "\n").toStdString());
            EXPECT_EQ(QFileInfo(entry).isExecutable(), p.Executable);
            // Nothing else lands in the place.
            EXPECT_EQ(QDir(place).entryList(QDir::Files).size(), 1);
            // The "!" at the end is ignored, as it is for uninstall entries. Deleting in each
            // round also leaves the place empty for the next name, which the count of one file
            // relies on.
            ASSERT_TRUE(DeleteShortcut(program + "!", p.Place, &reason)) << reason.toStdString();
            EXPECT_FALSE(QFile::exists(entry));
            if (p.Place == spProgramGroup) {
                EXPECT_FALSE(QFileInfo::exists(place));
                EXPECT_FALSE(QFileInfo::exists(p.Folder)); // the maker folder, empty now
            }
        }
    }
}

TEST(Shortcuts, ProgramGroupsGoWithTheirMakerFolderWhenEmpty)
{
    TSandbox box;
    TUserPlaces places(box);
    const QString apps = box.Path("home/.local/share/applications");
    const QString maker = apps + "/Orvan software";
    const QString glimmora = MakeProgram(box, "inst/Glimmora");
    const QString reelvane = MakeProgram(box, "inst/Reelvane");
    // An image beside the program with the same base name; the shortcut must pick it up as its
    // icon.
    MakeProgram(box, "inst/Glimmora.png");
    ASSERT_TRUE(CreateShortcut(glimmora, spProgramGroup, "Glimmora"));
    // A page in the same group becomes a link entry instead of an application. The file is never
    // created here, so a shortcut does not need its target to exist.
    ASSERT_TRUE(CreateShortcut(box.Path("inst/PhotoHelp.html"), spProgramGroup, "Glimmora"));
    // The group loses its extension: the folder checked below is "Reelvane".
    ASSERT_TRUE(CreateShortcut(reelvane, spProgramGroup, "Reelvane.exe"));
    EXPECT_TRUE(ReadBytes(maker + "/Glimmora/Glimmora.desktop").contains("\nIcon=" + QFile::encodeName(box.Path("inst/Glimmora.png")) + "\n"));
    EXPECT_TRUE(ReadBytes(maker + "/Glimmora/PhotoHelp.desktop").startsWith("[Desktop Entry]\nType=Link\nName=PhotoHelp\nURL=file://"));

    // The group goes as a whole, with the PhotoHelp entry inside it. The maker folder stays
    // because Reelvane's group is still there.
    ASSERT_TRUE(DeleteShortcut(glimmora, spProgramGroup));
    EXPECT_FALSE(QFileInfo::exists(maker + "/Glimmora"));
    EXPECT_TRUE(QFileInfo::exists(maker + "/Reelvane/Reelvane.desktop"));
    ASSERT_TRUE(DeleteShortcut(reelvane + "!", spProgramGroup));
    EXPECT_FALSE(QFileInfo::exists(maker));
    // The removal stops at the maker folder; the menu folder above it stays.
    EXPECT_TRUE(QFileInfo(apps).isDir());
}

// A target or group that names no single folder never reaches a folder above the group: the
// maker folder and the user's menu folder stay.
TEST(Shortcuts, NamesThatAreNotOneFolderAreRefused)
{
    TSandbox box;
    TUserPlaces places(box);
    const QString apps = box.Path("home/.local/share/applications");
    const QString program = MakeProgram(box, "inst/Glimmora");
    ASSERT_TRUE(CreateShortcut(program, spProgramGroup, "Glimmora"));
    // An entry beside the maker folder. It would be lost if a name such as ".." led the removal
    // one level up.
    QFile other(apps + "/someone-else.desktop");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    QString reason;
    // None of these leaves a plain folder name; ".grp" is nothing but an extension.
    for (const char* group : {"", ".", "..", "../..", "a/b", ".grp"})
        EXPECT_FALSE(CreateShortcut(program, spProgramGroup, group, &reason)) << group;
    // For a deletion the group comes from the last part of the target. Below the maker folder,
    // ".." would mean the menu folder and "." the maker folder itself. "/x/..!" must still be
    // refused once its "!" is gone.
    for (const char* target : {"/x/..", "/x/.", "/x/", "", "/x/..!", "!"})
        EXPECT_FALSE(DeleteShortcut(target, spProgramGroup, &reason)) << target;
    EXPECT_TRUE(QFileInfo::exists(apps + "/Orvan software/Glimmora/Glimmora.desktop"));
    EXPECT_TRUE(QFileInfo::exists(apps + "/someone-else.desktop"));
    EXPECT_FALSE(CreateShortcut(box.Path("inst/bad") + QChar(1), spDesktop, "", &reason));
    // The wording shows that the control character was the reason, not the empty group passed with
    // it.
    EXPECT_TRUE(reason.contains("character")) << reason.toStdString();
}

TEST(ShellFolders, MyPicturesFolder)
{
    TSandbox box;
    TUserPlaces places(box);
    // With neither a user-dirs file nor a registry value, the home folder is the answer.
    EXPECT_EQ(MyPicturesFolder(), box.Path("home"));
    QFile dirs(box.Path("home/.config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    dirs.close();
    // $HOME is expanded, and the folder is returned although it was never created.
    EXPECT_EQ(MyPicturesFolder(), box.Path("home/Fotos"));
    // The user-dirs file is still in place, so the answer below shows that the registry value
    // comes first.
    ASSERT_TRUE(Registry::WriteString(THive::CurrentUser, "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                      "My Pictures", "/photos"));
    EXPECT_EQ(MyPicturesFolder(), "/photos");
}

TEST(Screensaver, EntryInSystemIni)
{
    TSandbox box;
    TUserPlaces places(box);
    const QString windows = box.Path("root/Windows");
    QString reason;
    ASSERT_TRUE(SetScreensaver("/opt/Orvan Software/Reelvane/Quilme~1.scr", &reason)) << reason.toStdString();
    // The file did not exist before and is created with just this section and entry.
    EXPECT_EQ(ReadBytes(windows + "/System.Ini").toStdString(), "[boot]\nSCRNSAVE.EXE=/opt/Orvan Software/Reelvane/Quilme~1.scr\n");
    // An existing file under another spelling is changed in place, its other lines kept.
    QFile::remove(windows + "/System.Ini");
    // Section and key are spelled in another case, too, and must still be recognised as the entry
    // to change.
    WriteFile(windows + "/SYSTEM.INI", "[drivers]\nwave=x\n[Boot]\nshell=y\nscrnsave.exe=old\n");
    ASSERT_TRUE(SetScreensaver("/new/Quilme~1.scr"));
    // No second file may appear beside the one already there.
    EXPECT_FALSE(QFile::exists(windows + "/System.Ini"));
    EXPECT_EQ(ReadIniValue(windows + "/SYSTEM.INI", "boot", "SCRNSAVE.EXE"), "/new/Quilme~1.scr");
    EXPECT_EQ(ReadIniValue(windows + "/SYSTEM.INI", "drivers", "wave"), "x");
    EXPECT_EQ(ReadIniValue(windows + "/SYSTEM.INI", "boot", "shell"), "y");
    // A name that would break the file is refused and reported; the old entry stays.
    EXPECT_FALSE(SetScreensaver("/a\nb", &reason));
    EXPECT_FALSE(reason.isEmpty());
    // The refusal must come before the file is written.
    EXPECT_EQ(ReadIniValue(windows + "/SYSTEM.INI", "boot", "SCRNSAVE.EXE"), "/new/Quilme~1.scr");
}

TEST(Wallpaper, SetWallpaperStoresAppliesAndReports)
{
    TSandbox box;
    TUserPlaces places(box);
    // Only a path: no image is created, so these calls do not depend on the file's content.
    const QString photo = box.Path("Desktop.BMP");
    QString reason;
    {
        // Tools and environment variable live in a block of their own, so each case starts with
        // its own pair.
        TFakeTools tools(box, {{"plasma-apply-wallpaperimage", ""}});
        TEnvVar desktop("XDG_CURRENT_DESKTOP", "KDE");
        EXPECT_TRUE(SetWallpaper(photo, &reason)) << reason.toStdString();
        // The command gets the photo as its single argument.
        EXPECT_EQ(tools.Log().toStdString(), ("plasma-apply-wallpaperimage [" + photo + "]\n").toStdString());
        EXPECT_EQ(Value(THive::CurrentUser, "Control Panel\\Desktop", "Wallpaper"), photo);
    }
    {
        TFakeTools tools(box, {{"plasma-apply-wallpaperimage", "", 2}});
        TEnvVar desktop("XDG_CURRENT_DESKTOP", "KDE");
        EXPECT_FALSE(SetWallpaper(photo, &reason));
        EXPECT_TRUE(reason.contains("exit code 2")) << reason.toStdString();
    }
    {
        // Not recognised: stored only, which is all that can be done.
        TFakeTools tools(box, {{"gsettings", ""}});
        // The last argument false leaves the variable unset instead of giving it a value.
        TEnvVar desktop("XDG_CURRENT_DESKTOP", "", false);
        // Storing without applying counts as success here. A caller that has to tell the two apart
        // needs ApplyWallpaper, tested below.
        EXPECT_TRUE(SetWallpaper(box.Path("other.bmp"), &reason));
        EXPECT_EQ(tools.Log(), "");
        EXPECT_EQ(Value(THive::CurrentUser, "Control Panel\\Desktop", "Wallpaper"), box.Path("other.bmp"));
    }
}

// What became of the background: applied only when the desktop's tool took it; stored only, with
// the known desktops named, where none the suite sets is running.
TEST(Wallpaper, ApplyWallpaperSaysWhetherTheDesktopAppliedIt)
{
    // A desktop, the one command provided with its exit code, and the outcome expected from them.
    // Reason is a part of the message, not all of it.
    struct TCase {
        const char* Desktop;
        const char* Tool;
        int Exit;
        TWallpaperOutcome Outcome;
        const char* Reason;
    };
    // In the last two rows gsettings is there and would succeed, yet must not be run, because the
    // choice depends on the desktop's name and not on which tools exist.
    const TCase cases[] = {
        {"KDE", "plasma-apply-wallpaperimage", 0, TWallpaperOutcome::Applied, ""},
        {"GNOME", "gsettings", 0, TWallpaperOutcome::Applied, ""},
        {"KDE", "plasma-apply-wallpaperimage", 2, TWallpaperOutcome::Failed, "exit code 2"},
        {"XFCE", "xfconf-query", 1, TWallpaperOutcome::Failed, "did not apply"},
        {"", "gsettings", 0, TWallpaperOutcome::StoredOnly, "KDE Plasma and Xfce"},
        {"sway:wlroots", "gsettings", 0, TWallpaperOutcome::StoredOnly, "\"sway:wlroots\""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Desktop) + " " + c.Tool);
        TSandbox box;
        TUserPlaces places(box);
        TFakeTools tools(box, {{c.Tool, "", c.Exit}});
        TEnvVar desktop("XDG_CURRENT_DESKTOP", c.Desktop);
        QString reason;
        const QString photo = box.Path("Desktop.BMP");
        EXPECT_EQ(ApplyWallpaper(photo, &reason), c.Outcome) << reason.toStdString();
        EXPECT_TRUE(reason.contains(c.Reason)) << reason.toStdString();
        // The choice is stored in every case.
        EXPECT_EQ(Value(THive::CurrentUser, "Control Panel\\Desktop", "Wallpaper"), photo);
        // A desktop that is not recognised must not lead to a try at some tool.
        if (c.Outcome == TWallpaperOutcome::StoredOnly)
            EXPECT_EQ(tools.Log(), "");
    }
}

// An answer of xrandr with two outputs. The "*" marks the mode in use: 800x600 on the primary
// output VGA-1. 1280x1024 is offered by HDMI-1 only.
const QByteArray Xrandr =
    "Screen 0: minimum 8 x 8, current 800 x 600, maximum 32767 x 32767\n"
    "VGA-1 connected primary 800x600+0+0 (normal left inverted right x axis y axis) 0mm x 0mm\n"
    "   1024x768      60.00  \n"
    "   800x600       60.32*   56.25  \n"
    "   640x480       59.94  \n"
    "HDMI-1 connected 1280x1024+800+0 (normal left inverted right x axis y axis) 0mm x 0mm\n"
    "   1280x1024     60.02*+\n";

TEST(DisplayModes, ListedAndSwitchedThroughXrandr)
{
    TSandbox box;
    // These three variables describe an X11 session without Wayland, whatever session the tests
    // themselves run in.
    TEnvVar display("DISPLAY", ":42");
    TEnvVar wayland("WAYLAND_DISPLAY", "", false);
    TEnvVar session("XDG_SESSION_TYPE", "x11");
    TFakeTools tools(box, {{"xrandr", Xrandr}});
    // The depth comes from the running screen, so the rows below hold on any machine. A mode is
    // available only at this depth, which is why 1024x768 with 8 bits is not.
    const int bits = GetDisplayMode(nullptr).BitsPerPixel;
    ASSERT_GT(bits, 0);
    struct TCase {
        int Width, Height, Bits;
        bool Listed;
    };
    const TCase cases[] = {
        {1024, 768, bits, true}, {800, 600, bits, true}, {640, 480, bits, true},
        {1024, 768, 8, false}, {1280, 1024, bits, false} /* another output */, {1000, 768, bits, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + "@" + std::to_string(c.Bits));
        tools.ClearLog();
        EXPECT_EQ(DisplayModeAvailable(c.Width, c.Height, c.Bits), c.Listed);
        // Asking for a mode costs one query and never tries to switch.
        EXPECT_EQ(tools.Log(), "xrandr [--query]\n");
        // Cleared again so that the log below holds only what SetDisplayMode ran.
        tools.ClearLog();
        // A switch counts once the output shows the mode; this fake's answer never changes, so
        // only the mode it shows already does (platform's DisplayModesTest has one that switches).
        const bool shown = c.Width == 800 && c.Height == 600;
        // For 1024x768 the switch is sent, but the second query still shows 800x600, so the result
        // is -1. For 800x600 that query agrees and the result is 0.
        EXPECT_EQ(SetDisplayMode(c.Width, c.Height, c.Bits), c.Listed && shown ? 0 : -1);
        const QString mode = QString::number(c.Width) + "x" + QString::number(c.Height);
        // A listed mode takes three commands: query, switch, query. For one that is not listed it
        // stays at the first query, and no switch is sent.
        EXPECT_EQ(tools.Log().toStdString(),
                  ("xrandr [--query]\n" + (c.Listed ? "xrandr [--output] [VGA-1] [--mode] [" + mode + "]\nxrandr [--query]\n" : QString())).toStdString());
    }
}

TEST(DisplayModes, NoneWhereTheXServerOffersNone)
{
    TSandbox box;
    const int bits = GetDisplayMode(nullptr).BitsPerPixel;
    // A null Display or Wayland means that the variable is unset.
    struct TCase {
        const char* Why;
        const char* Display;
        const char* Wayland;
        QByteArray Output;
        int Exit;
    };
    // The first two rows come with a good xrandr answer, so only the session can be the reason for
    // the refusal. In the other two the session is fine and the answer is not.
    const TCase cases[] = {
        {"no X display", nullptr, nullptr, Xrandr, 0},
        {"a Wayland session", ":0", "wayland-0", Xrandr, 0},
        {"xrandr fails", ":0", nullptr, "", 1},
        {"nothing connected", ":0", nullptr, "Screen 0: minimum 8 x 8\nVGA-1 disconnected (normal)\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        // Set up anew for each row and gone at the end of the round, so no row inherits the
        // session of the one before.
        TEnvVar display("DISPLAY", c.Display, c.Display != nullptr);
        TEnvVar wayland("WAYLAND_DISPLAY", c.Wayland, c.Wayland != nullptr);
        TEnvVar session("XDG_SESSION_TYPE", "", false);
        TFakeTools tools(box, {{"xrandr", c.Output, c.Exit}});
        EXPECT_FALSE(DisplayModeAvailable(800, 600, bits));
        EXPECT_EQ(SetDisplayMode(800, 600, bits), -1);
        EXPECT_FALSE(tools.Log().contains("--output"));
        // Without an X display or under Wayland, xrandr must not even be asked.
        if (!c.Display || c.Wayland) {
            EXPECT_EQ(tools.Log(), "");
        }
    }
    // Without xrandr at all.
    TEnvVar display("DISPLAY", ":0");
    TEnvVar wayland("WAYLAND_DISPLAY", "", false);
    // An empty list of tools: a command that cannot be started gives the same answers as one that
    // fails.
    TFakeTools tools(box, {});
    EXPECT_FALSE(DisplayModeAvailable(800, 600, bits));
    EXPECT_EQ(SetDisplayMode(800, 600, bits), -1);
}

TEST(DisplayModes, CurrentModeOfTheScreen)
{
    // A null screen stands for the primary one, with which the result is compared.
    const TDisplayMode mode = GetDisplayMode(nullptr);
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // Qt gives the size in device-independent pixels while the mode counts real ones: a width of
    // 1280 at a ratio of 1.5 is 1920.
    EXPECT_EQ(mode.Width, screen->size().width() * screen->devicePixelRatio());
    EXPECT_EQ(mode.Height, screen->size().height() * screen->devicePixelRatio());
    // A depth of 24 is reported as 32 bits per pixel; other depths are passed on unchanged.
    EXPECT_EQ(mode.BitsPerPixel, screen->depth() == 24 ? 32 : screen->depth());
    // The window is never shown but has a screen already, the primary one by default, so both ways
    // of asking must give the same mode.
    QWindow window;
    EXPECT_EQ(GetDisplayMode(window.screen()), mode);
}

} // namespace
