/*
 * Checks the text the suite writes for and reads from a Linux desktop: Desktop Entries, user
 * folders, xrandr listings, wallpaper commands and MIME type files. Pure text functions run over
 * tables of input and expected output. Routines that touch files or start tools run in a TSandbox,
 * where TUserPlaces first redirects the home and XDG folders and TFakeTools then replaces PATH.
 * The tools' log is compared as a whole, so an added, missing or reordered call fails a test.
 */
#include "platform/DesktopEntries.h"
#include "platform/DisplayModes.h"
#include "platform/MimeTypes.h"
#include "platform/Registry.h"
#include "platform/UserDirs.h"
#include "platform/Wallpaper.h"
#include "platform/FakeTools.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace {

TEST(DesktopEntries, ValuesAreEscapedSoNothingAddsALineOrKey)
{
    struct TCase {
        QString In, Out;
    };
    // Just a leading space becomes \s; inner and trailing spaces stay. A line break turns into the
    // two characters \n, so "X-Evil=1" remains part of the value instead of starting a key.
    // Quotes, $ and % pass unchanged, as they mean something in Exec alone and are handled by
    // QuoteExecArgument.
    const TCase cases[] = {
        {"Glimmora", "Glimmora"},
        {" leading", "\\sleading"},
        {"in between ", "in between "},
        {"two\nlines\nX-Evil=1", "two\\nlines\\nX-Evil=1"},
        {"back\\slash", "back\\\\slash"},
        {"tab\there\rcr", "tab\\there\\rcr"},
        {"quote\" $HOME %f", "quote\" $HOME %f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntries::EscapeValue(c.In).toStdString(), c.Out.toStdString()) << c.In.toStdString();
}

TEST(DesktopEntries, ExecArgumentsAreQuotedByTheExecRules)
{
    // Quoted is the argument after the Exec quoting, Value the same text after the value escaping
    // on top of it, as it stands in the file.
    struct TCase {
        QString In, Quoted, Value;
    };
    // The two stages multiply backslashes: the one in back\slash becomes two by quoting and four
    // in the value, and $ becomes \$ and then \\$. A raw line break survives the quoting and is
    // turned into \n by the second stage. A % in the program's path is doubled, and the value then
    // begins with /usr/bin/env, which makes the path an argument instead of the program name.
    const TCase cases[] = {
        {"/opt/Glimmora", "\"/opt/Glimmora\"", "\"/opt/Glimmora\""},
        {"/a b/Glim mora", "\"/a b/Glim mora\"", "\"/a b/Glim mora\""},
        {"/x/\"q\"", "\"/x/\\\"q\\\"\"", "\"/x/\\\\\"q\\\\\"\""},
        {"/x/$(id)`id`", "\"/x/\\$(id)\\`id\\`\"", "\"/x/\\\\$(id)\\\\`id\\\\`\""},
        {"/x/100%f", "\"/x/100%%f\"", "\"/usr/bin/env\" \"/x/100%%f\""},
        {"/x/back\\slash", "\"/x/back\\\\slash\"", "\"/x/back\\\\\\\\slash\""},
        {"/x/new\nline", "\"/x/new\nline\"", "\"/x/new\\nline\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.In.toStdString());
        EXPECT_EQ(DesktopEntries::QuoteExecArgument(c.In).toStdString(), c.Quoted.toStdString());
        EXPECT_EQ(DesktopEntries::ExecValue({c.In}).toStdString(), c.Value.toStdString());
    }
    // The field code is added outside the quotes with its % left single, since a doubled one would
    // be a literal percent sign and not the file.
    EXPECT_EQ(DesktopEntries::ExecValue({"/p/Reelvane"}, "%f").toStdString(), "\"/p/Reelvane\" %f");
    // Character 1 has no escape in an entry's value. Tab, line break and carriage return are
    // control characters too, but they have one and so count as writable.
    EXPECT_TRUE(DesktopEntries::HasUnwritableCharacter(QString("a") + QChar(1)));
    EXPECT_FALSE(DesktopEntries::HasUnwritableCharacter("a\tb\nc\rd \"$%"));
}

TEST(DesktopEntries, ShortcutTextForProgramsAndDocuments)
{
    TSandbox box;
    // Writes the bytes, sets the owner's exec bit and hands the path back, so files can be made
    // inside an expression. As the bit is set on each of them, ShortcutText has to tell program
    // from document by something else.
    const auto make = [&](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    // The literal is split because a hex escape takes as many hex digits as follow: unsplit, the E
    // of ELF would be read as part of \x7f.
    const QString program = make(box.Path("Glim mora"), "\x7f" "ELF\x02\x01");
    // The empty icon argument leaves the Icon line out, while the link entries below, given
    // "/i.png", have one.
    EXPECT_EQ(DesktopEntries::ShortcutText("Glim mora", program, box.ProgramFolder(), "").toStdString(),
              ("[Desktop Entry]\nType=Application\nName=Glim mora\nExec=\"" + program + "\"\nPath=" + box.ProgramFolder() + "\n")
                  .toStdString());

    // Documents, also those with the exec bit (every file on a FAT mount has it) or a "#!"
    // line, are linked to, never run.
    for (const QString& document : {box.Path("Help page.html"), make(box.Path("photo.jpg"), "#!/bin/sh\nid\n"), make(box.Path("empty"), "")}) {
        // A document becomes Type=Link with a percent-encoded file URL, so the space in "Help
        // page.html" is %20 there. The cases include a script by its first line and an empty file,
        // both executable.
        EXPECT_EQ(DesktopEntries::ShortcutText("Help page", document, box.ProgramFolder(), "/i.png").toStdString(),
                  ("[Desktop Entry]\nType=Link\nName=Help page\nURL=" + QUrl::fromLocalFile(document).toString(QUrl::FullyEncoded)
                   + "\nIcon=/i.png\n").toStdString());
    }
}

TEST(UserDirs, ParsedAsXdgUserDirsDoes)
{
    struct TCase {
        const char* Text;
        const char* Name;
        const char* Expected;
    };
    // Blanks around the name and the equals sign are accepted. A comment, a relative path, an
    // unquoted value and a bare $HOME give an empty result, and so does a name that differs in
    // case or merely begins alike (PICTURESX). Backslash escapes are undone, and of two
    // assignments the last one counts.
    const TCase cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "PICTURES", "/h/Bilder"},
        {"  XDG_PICTURES_DIR =\t\"/srv/photos\"\n", "PICTURES", "/srv/photos"},
        {"# XDG_PICTURES_DIR=\"$HOME/no\"\n", "PICTURES", ""},
        {"XDG_PICTURES_DIR=\"relative/no\"\n", "PICTURES", ""},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "PICTURES", ""},
        {"XDG_PICTURES_DIR=$HOME/unquoted\n", "PICTURES", ""},
        {"XDG_PICTURES_DIR=\"$HOME/a \\\"q\\\" \\\\b\"\n", "PICTURES", "/h/a \"q\" \\b"},
        {"XDG_PICTURES_DIR=\"$HOME/first\"\nXDG_PICTURES_DIR=\"$HOME/last\"\n", "PICTURES", "/h/last"},
        {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_PICTURESX_DIR=\"/x\"\n", "PICTURES", ""},
        {"xdg_pictures_dir=\"/lower\"\n", "PICTURES", ""},
        {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "DESKTOP", "/h/Schreibtisch"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserDirs::ParseUserDirs(c.Text, c.Name, "/h").toStdString(), std::string(c.Expected)) << c.Text;
}

TEST(UserDirs, DefaultsWithoutTheFileAndShellFolderFallbacks)
{
    TSandbox box;
    // Must stand before the first UserDirs call, which would otherwise look into the real home.
    TUserPlaces places(box);
    const QString home = box.Path("home");
    // Without user-dirs.dirs, Desktop still gets a folder name of its own, while other names such
    // as PICTURES fall back to the home folder itself.
    EXPECT_EQ(UserDirs::XdgUserDir("PICTURES"), home);
    EXPECT_EQ(UserDirs::XdgUserDir("DESKTOP"), home + "/Desktop");
    QFile dirs(home + "/.config/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_PICTURES_DIR=\"$HOME/Images\"\n");
    dirs.close();
    // The same call gave the bare home folder above, so an answer must not be kept from before the
    // file was written.
    EXPECT_EQ(UserDirs::XdgUserDir("PICTURES"), home + "/Images");

    EXPECT_EQ(UserDirs::ShellFolder("Desktop"), home + "/Bureau");
    EXPECT_EQ(UserDirs::ShellFolder("My Pictures"), home + "/Images");
    EXPECT_EQ(UserDirs::ShellFolder("Programs"), home + "/.local/share/applications");
    // SendTo and QuickLaunch have no XDG counterpart here and lie below the suite's root, which
    // TUserPlaces sets through ORVAN_ROOT.
    EXPECT_EQ(UserDirs::ShellFolder("SendTo"), box.Path("root") + "/SendTo");
    EXPECT_EQ(UserDirs::QuickLaunchFolder(), box.Path("root") + "/QuickLaunch");
    // A path stored in the registry goes before the XDG folder. It is written as "My Pictures" and
    // asked for as "my pictures", so the name's case must not matter.
    ASSERT_TRUE(Registry::WriteString(THive::CurrentUser, UserDirs::ShellFoldersKey, "My Pictures", "/stored/pics"));
    ASSERT_TRUE(Registry::WriteString(THive::CurrentUser, UserDirs::MapGroupsKey, "QuickLaunch", "/stored/ql"));
    EXPECT_EQ(UserDirs::ShellFolder("my pictures"), "/stored/pics");
    EXPECT_EQ(UserDirs::QuickLaunchFolder(), "/stored/ql");
    // A folder name with neither a stored path nor a default gives an empty string, not some
    // fallback folder.
    EXPECT_EQ(UserDirs::ShellFolder("Fonts"), "");
}

// The primary output is deliberately not the first one, so taking the first would be noticed.
// eDP-1 has a preferred mode (+) but no current one (*), and the last line is a mode in another
// layout below a disconnected output.
const char* const CannedXrandr =
    "Screen 0: minimum 8 x 8, current 1920 x 1080, maximum 32767 x 32767\n"
    "eDP-1 connected 1366x768+0+0 (normal left inverted right x axis y axis) 309mm x 174mm\n"
    "   1366x768      60.00 +\n"
    "   1024x768      60.00  \n"
    "HDMI-1 connected primary 1920x1080+1366+0 (normal left inverted right x axis y axis) 527mm x 296mm\n"
    "   1920x1080     60.00*+  50.00    59.94  \n"
    "   1920x1080i    60.00    50.00  \n"
    "   1280x1024     75.02    60.02  \n"
    "   1024x768      75.03    60.00  \n"
    "   800x600       75.00    60.32  \n"
    "DP-1 disconnected (normal left inverted right x axis y axis)\n"
    "  1920x1200 (0x4a) 154.000MHz +HSync -VSync\n";

TEST(DisplayModes, XrandrOutputIsParsed)
{
    const auto outputs = DisplayModes::ParseXrandr(CannedXrandr);
    // The disconnected output stays in the list, and the "Screen 0" line is not taken for an
    // output.
    ASSERT_EQ(outputs.size(), 3);
    EXPECT_EQ(outputs[0].Name, "eDP-1");
    EXPECT_TRUE(outputs[0].Connected);
    EXPECT_FALSE(outputs[0].Primary);
    EXPECT_EQ(outputs[0].Modes.size(), 2);
    EXPECT_FALSE(outputs[2].Connected);
    const auto* primary = DisplayModes::PrimaryOutput(outputs);
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->Name, "HDMI-1");
    // The interlaced 1920x1080i counts as a mode of its own, which makes five; its width is still
    // read as 1920 although the name ends in a letter.
    ASSERT_EQ(primary->Modes.size(), 5);
    EXPECT_EQ(primary->Modes[0].Name, "1920x1080");
    // The * after a rate marks the current mode. The line reads "60.00*+", so the mark has to be
    // found with the + directly behind it.
    EXPECT_TRUE(primary->Modes[0].Current);
    EXPECT_EQ(primary->Modes[1].Name, "1920x1080i");
    EXPECT_EQ(primary->Modes[1].Width, 1920);
    EXPECT_FALSE(primary->Modes[1].Current);
    EXPECT_EQ(primary->Modes[4].Width, 800);
    EXPECT_EQ(primary->Modes[4].Height, 600);
    // Without a primary the first connected output counts; with none connected there is none.
    EXPECT_EQ(DisplayModes::PrimaryOutput(DisplayModes::ParseXrandr(QString(CannedXrandr).replace(" primary", "")))->Name, "eDP-1");
    EXPECT_EQ(DisplayModes::PrimaryOutput(DisplayModes::ParseXrandr("Screen 0: x\nDP-1 disconnected (x)\n")), nullptr);
    // A depth of 24 is reported as 32, since such pixels are normally stored in four bytes; 16
    // stays as it is.
    EXPECT_EQ(DisplayModes::BitsPerPixelOfDepth(24), 32);
    EXPECT_EQ(DisplayModes::BitsPerPixelOfDepth(16), 16);
}

TEST(Wallpaper, DesktopsAreRecognised)
{
    using D = Wallpaper::TDesktop;
    // XDG_CURRENT_DESKTOP may be a list parted by colons, so "ubuntu:GNOME" is recognised by its
    // second part. Case is ignored for XFCE, and an empty or unlisted name gives Unknown.
    const std::pair<const char*, D> cases[] = {
        {"GNOME", D::Gnome}, {"ubuntu:GNOME", D::Gnome}, {"Budgie:GNOME", D::Gnome}, {"Unity", D::Gnome},
        {"X-Cinnamon", D::Cinnamon}, {"MATE", D::Mate}, {"KDE", D::Plasma}, {"XFCE", D::Xfce}, {"xfce", D::Xfce},
        {"", D::Unknown}, {"LXQt", D::Unknown}, {"sway", D::Unknown},
    };
    for (const auto& [name, desktop] : cases)
        EXPECT_EQ(int(Wallpaper::RecognisedDesktop(name)), int(desktop)) << name;
    // The text form gsettings parses: single quotes around the string, with the inner quote, the
    // backslash and the line break each written as a backslash pair.
    EXPECT_EQ(Wallpaper::GVariantString("a'b\\c\nd").toStdString(), "'a\\'b\\\\c\\nd'");
    struct TCase {
        QString In;
        const char* Out;
    };
    const TCase scripts[] = {
        {"file:///a", "\"file:///a\""},
        {"q\"\\\n", "\"q\\\"\\\\\\n\""},
        {QString("x") + QChar(0x2028) + QChar(0x2029), "\"x\\u2028\\u2029\""},
    };
    for (const auto& c : scripts)
        EXPECT_EQ(Wallpaper::ScriptString(c.In).toStdString(), std::string(c.Out));
}

// Each desktop gets exactly these tool calls; the choice is stored in any case.
TEST(Wallpaper, AppliedThroughEachDesktopsTool)
{
    TSandbox box;
    TUserPlaces places(box);
    // Blanks, quotes and a $ in the name would come out changed in the log if a command went
    // through a shell instead of a plain argument list.
    const QString photo = box.Path("my 'desk' $top.bmp");
    const QString uri = QUrl::fromLocalFile(photo).toString(QUrl::FullyEncoded);
    const QString gv = Wallpaper::GVariantString(uri);
    struct TCase {
        const char* Desktop;
        QString Expected;
    };
    // GNOME and Cinnamon take the file's URI and MATE its path, each as a quoted GVariant string;
    // Plasma and XFCE take the bare path. GNOME's dark picture is set after list-keys has shown
    // that the key exists. XFCE gets one call for each listed last-image property, and its
    // color-style is left alone. LXQt has no tool, hence no call.
    const TCase cases[] = {
        {"ubuntu:GNOME", "gsettings [set] [org.gnome.desktop.background] [picture-uri] [" + gv + "]\n"
                         "gsettings [list-keys] [org.gnome.desktop.background]\n"
                         "gsettings [set] [org.gnome.desktop.background] [picture-uri-dark] [" + gv + "]\n"},
        {"X-Cinnamon", "gsettings [set] [org.cinnamon.desktop.background] [picture-uri] [" + gv + "]\n"},
        {"MATE", "gsettings [set] [org.mate.background] [picture-filename] [" + Wallpaper::GVariantString(photo) + "]\n"},
        {"KDE", "plasma-apply-wallpaperimage [" + photo + "]\n"},
        {"XFCE", "xfconf-query [-c] [xfce4-desktop] [-l]\n"
                 "xfconf-query [-c] [xfce4-desktop] [-p] [/backdrop/screen0/monitorHDMI-1/workspace0/last-image] [-s] [" + photo + "]\n"
                 "xfconf-query [-c] [xfce4-desktop] [-p] [/backdrop/screen0/monitoreDP-1/workspace0/last-image] [-s] [" + photo + "]\n"},
        {"LXQt", ""},
    };
    // A fake prints the same text for whatever arguments it gets, so gsettings answers its set
    // calls with the key list too.
    TFakeTools tools(box, {{"gsettings", "picture-options\npicture-uri\npicture-uri-dark\n"},
                           {"plasma-apply-wallpaperimage", ""},
                           {"xfconf-query", "/backdrop/screen0/monitorHDMI-1/workspace0/color-style\n"
                                            "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
                                            "/backdrop/screen0/monitoreDP-1/workspace0/last-image\n"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Desktop);
        TEnvVar desktop("XDG_CURRENT_DESKTOP", c.Desktop);
        tools.ClearLog();
        // Removes the path stored in the round before, which is the same photo and would hide a
        // round that stored nothing.
        Registry::DeleteKey(THive::CurrentUser, "Control Panel");
        const auto result = Wallpaper::Set(photo);
        EXPECT_TRUE(result.Stored);
        // Without a known desktop the choice is stored but not applied, and that is not reported
        // as a problem.
        EXPECT_EQ(result.Applied, !c.Expected.isEmpty());
        EXPECT_TRUE(result.Problems.isEmpty()) << result.Problems.join("; ").toStdString();
        EXPECT_EQ(tools.Log().toStdString(), c.Expected.toStdString());
        EXPECT_EQ(Registry::ReadString(THive::CurrentUser, "Control Panel\\Desktop", "Wallpaper").value_or("-"), photo);
    }
}

TEST(Wallpaper, FailuresAndOlderDesktopsAreReported)
{
    // Each block below ends the life of its tools and variables, but the scripts stay in the
    // sandbox's fake folder. A tool that a block expects to be missing must therefore not be faked
    // in an earlier block.
    TSandbox box;
    TUserPlaces places(box);
    const QString photo = box.Path("desk.bmp");
    const QString gv = Wallpaper::GVariantString(QUrl::fromLocalFile(photo).toString(QUrl::FullyEncoded));
    {
        // A GNOME before the dark-style picture: that key is not set.
        TFakeTools tools(box, {{"gsettings", "picture-options\npicture-uri\n"}});
        TEnvVar desktop("XDG_CURRENT_DESKTOP", "GNOME");
        const auto result = Wallpaper::Set(photo);
        EXPECT_TRUE(result.Applied);
        EXPECT_EQ(tools.Log().toStdString(), ("gsettings [set] [org.gnome.desktop.background] [picture-uri] [" + gv + "]\n"
                                              "gsettings [list-keys] [org.gnome.desktop.background]\n").toStdString());
    }
    {
        // The tool is there but exits with 1: the choice remains stored, and the one problem names
        // the exit code.
        TFakeTools tools(box, {{"gsettings", "", 1}});
        TEnvVar desktop("XDG_CURRENT_DESKTOP", "MATE");
        const auto result = Wallpaper::Set(photo);
        EXPECT_TRUE(result.Stored);
        EXPECT_FALSE(result.Applied);
        ASSERT_EQ(result.Problems.size(), 1);
        EXPECT_TRUE(result.Problems[0].contains("exit code 1"));
    }
    {
        // Neither plasma-apply-wallpaperimage nor qdbus exists at this point, and the message
        // names the first. The qdbus block has to come after this one.
        TFakeTools tools(box, {});
        TEnvVar desktop("XDG_CURRENT_DESKTOP", "KDE");
        const auto result = Wallpaper::Set(photo);
        EXPECT_TRUE(result.Stored);
        EXPECT_FALSE(result.Applied);
        ASSERT_EQ(result.Problems.size(), 1);
        EXPECT_TRUE(result.Problems[0].contains("plasma-apply-wallpaperimage is not installed"));
    }
    {
        // A Plasma before plasma-apply-wallpaperimage: the shell's script over qdbus, the
        // file's URI as one script string.
        TFakeTools tools(box, {{"qdbus", ""}});
        TEnvVar desktop("XDG_CURRENT_DESKTOP", "KDE");
        // The name holds what would end a script string and start a new statement.
        // Percent-encoding the URI and quoting it keep it a single value.
        const QString hostile = box.Path("a\"b\\c'\n);x(.bmp");
        EXPECT_TRUE(Wallpaper::Set(hostile).Applied);
        const QString uri = QUrl::fromLocalFile(hostile).toString(QUrl::FullyEncoded);
        EXPECT_EQ(tools.Log().toStdString(),
                  ("qdbus [org.kde.plasmashell] [/PlasmaShell] [org.kde.PlasmaShell.evaluateScript] [" + Wallpaper::PlasmaScript(uri) + "]\n").toStdString());
        EXPECT_TRUE(Wallpaper::PlasmaScript(uri).startsWith("var uri = \"file://"));
    }
    {
        // XFCE with no backdrop property yet: the first monitor's is created.
        TFakeTools tools(box, {{"xfconf-query", ""}});
        // The fake lists no property, so there is nothing to overwrite; the -n and -t string
        // arguments create one with its type.
        TEnvVar desktop("XDG_CURRENT_DESKTOP", "XFCE");
        EXPECT_TRUE(Wallpaper::Set(photo).Applied);
        EXPECT_EQ(tools.Log().toStdString(),
                  ("xfconf-query [-c] [xfce4-desktop] [-l]\n"
                   "xfconf-query [-c] [xfce4-desktop] [-p] [/backdrop/screen0/monitor0/workspace0/last-image] [-n] [-t] [string] [-s] ["
                   + photo + "]\n").toStdString());
    }
}

TEST(MimeTypes, TypeAndProgramEntryWrittenAndDatabasesUpdated)
{
    TSandbox box;
    TUserPlaces places(box);
    const QString data = box.Path("home/.local/share");
    const QString program = box.Path("Orvan \"Soft\" $x/Reelvane");
    TFakeTools tools(box, {{"update-mime-database", ""}, {"update-desktop-database", ""}, {"xdg-mime", ""}});
    // The type and its package file use the extension in lower case (x-orvan-shw), while the glob
    // keeps *.SHW as given. The description is escaped for XML but stays plain in the entry's
    // Comment.
    const auto result = MimeTypes::Register(".SHW", "Reelvane <file> & more", program, box.Path("Orvan \"Soft\" $x/Reelvane.png"), true);
    EXPECT_TRUE(result.Ok) << result.Problems.join("; ").toStdString();
    EXPECT_EQ(ReadBytes(data + "/mime/packages/orvan-shw.xml").toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
              "  <mime-type type=\"application/x-orvan-shw\">\n"
              "    <comment>Reelvane &lt;file&gt; &amp; more</comment>\n"
              "    <glob pattern=\"*.SHW\"/>\n"
              "  </mime-type>\n"
              "</mime-info>\n");
    // The folder as it stands in Exec: two backslashes before each quote and before the $, from
    // quoting followed by value escaping. The Icon line needs neither and holds the plain path.
    const QString folder = box.Path("Orvan \\\\\"Soft\\\\\" \\\\$x");
    EXPECT_EQ(QString::fromUtf8(ReadBytes(data + "/applications/orvan-Reelvane.desktop")).toStdString(),
              ("[Desktop Entry]\nType=Application\nName=Reelvane\nComment=Reelvane <file> & more\n"
               "Exec=\"" + folder + "/Reelvane\" %f\n"
               "Icon=" + box.Path("Orvan \"Soft\" $x/Reelvane.png") + "\n"
               "MimeType=application/x-orvan-shw;\nNoDisplay=true\n").toStdString());
    // The databases are rebuilt before the program is made the default, since xdg-mime refers to
    // the entry and type just written.
    EXPECT_EQ(tools.Log().toStdString(), ("update-mime-database [" + data + "/mime]\n"
                                          "update-desktop-database [" + data + "/applications]\n"
                                          "xdg-mime [default] [orvan-Reelvane.desktop] [application/x-orvan-shw]\n").toStdString());

    // A second type of the same program joins the first; no database update without notify.
    tools.ClearLog();
    // The extension is accepted without its dot as well.
    EXPECT_TRUE(MimeTypes::Register("shx", "Other", program, "", false).Ok);
    EXPECT_EQ(MimeTypes::EntryMimeTypes(data + "/applications/orvan-Reelvane.desktop"),
              QStringList({"application/x-orvan-shw", "application/x-orvan-shx"}));
    EXPECT_EQ(tools.Log(), "");
}

TEST(MimeTypes, MissingToolsAreSkippedFailingOnesReported)
{
    TSandbox box;
    TUserPlaces places(box);
    {
        // Must run before the next block, whose fake script stays in the folder. Each of the three
        // absent tools leaves a note, and registering still succeeds.
        TFakeTools tools(box, {});
        const auto result = MimeTypes::Register(".SHW", "Reelvane file", box.Path("Reelvane"), "", true);
        EXPECT_TRUE(result.Ok);
        EXPECT_EQ(result.Notes.size(), 3);
    }
    {
        // An installed tool that fails makes the result not Ok. The other two are still missing
        // and add no problem, so there is exactly one.
        TFakeTools tools(box, {{"update-mime-database", "", 3}});
        const auto result = MimeTypes::Register(".SHW", "Reelvane file", box.Path("Reelvane"), "", true);
        EXPECT_FALSE(result.Ok);
        ASSERT_EQ(result.Problems.size(), 1);
        EXPECT_TRUE(result.Problems[0].contains("exit code 3"));
    }
    // Nothing after the dot, or a blank, slash, quote or angle bracket in it, is refused, as the
    // extension becomes part of a file name, a MIME type and XML text.
    for (const char* bad : {"", ".", ".S W", ".a/b", ".x\"y", ".<t>"}) {
        const auto result = MimeTypes::Register(bad, "d", box.Path("Reelvane"), "", false);
        EXPECT_FALSE(result.Ok) << bad;
        EXPECT_TRUE(MimeTypes::MimeTypeForExtension(bad).isEmpty()) << bad;
    }
}

} // namespace
