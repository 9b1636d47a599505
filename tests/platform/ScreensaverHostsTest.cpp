// The screensaver hosts: ~/.xscreensaver edited as XScreenSaver's settings window would, the
// hack's command without blanks, the family's desktop entry and settings.
#include "FakeTools.h"
#include "platform/ScreensaverHosts.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace ScreensaverHosts;

namespace {

// A file as XScreenSaver's settings window writes it (shortened).
const QString WrittenBySettings = QStringLiteral(
    "# XScreenSaver Preferences File\n"
    "# Written by xscreensaver-settings 6.06 for user\n"
    "\n"
    "timeout:\t0:10:00\n"
    "mode:\t\trandom\n"
    "selected:\t3\n"
    "textProgram:\tfortune\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "-\t\t  \"Quilme\"  /old/place/Quilme -root\t\t    \\n\\\n"
    "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
    "\n"
    "\n"
    "pointerHysteresis:\t10\n");

} // namespace

// Runs each row through XScreenSaverSettingsWith and reads the outcome back with ProgramsOf, so
// the list is compared entry by entry while mode and selected are looked up in the raw text. The
// rows cover a missing file, a missing list and an entry of ours that is already there.
TEST(ScreensaverHosts, TheHackBecomesTheChosenOneAndEverythingElseStays)
{
    struct TCase {
        const char* Name;
        QString Existing;
        QString Defaults;
        QStringList Programs; // the list afterwards
        // Zero-based place of our entry in Programs, as the selected line must give it. In the
        // first row two system entries come before ours, so it is 2; with no defaults ours stands
        // alone at 0.
        int Selected;
    };
    // The comparison is exact, so the quoted label, the two blanks after it and the new command
    // must all come out like this, even where the old entry had another label or -root.
    const QString ours = QStringLiteral("\"Quilme\"  /opt/g/Quilme --root");
    const TCase cases[] = {
        {"no file: the system's list and ours", QString(), QStringLiteral("maze --root \\n - GL: rocks --root \\n"),
            {QStringLiteral("maze --root"), QStringLiteral("- GL: rocks --root"), ours}, 2},
        {"no file, no defaults", QString(), QString(), {ours}, 0},
        {"the settings window's file: our old, disabled entry replaced in its place", WrittenBySettings, QString(),
            {QStringLiteral("maze --root"), QStringLiteral("GL: \t\t\t\tsuperquadrics --root"), ours, QStringLiteral("-\t\t\t\tnoseguy --root")}, 2},
        {"a file without a list gets the system's", QStringLiteral("timeout:\t0:01:00\n"), QStringLiteral("qix --root\\n"),
            {QStringLiteral("qix --root"), ours}, 1},
        {"found by its program, whatever the label", QStringLiteral("programs: \"Slides\" /opt/g/Quilme -root \\n\\\n  maze -root \\n\n"), QString(),
            {ours, QStringLiteral("maze -root")}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString text = XScreenSaverSettingsWith(c.Existing, c.Defaults, QStringLiteral("/opt/g/Quilme --root"));
        EXPECT_EQ(ProgramsOf(text), c.Programs);
        // The search with a leading line break misses a mode line at the very start of the text,
        // so startsWith adds that one. The sum must be 1: a mode line is added where there was
        // none and replaced, not doubled, where there was one.
        EXPECT_EQ(text.count(QStringLiteral("\nmode:")) + text.startsWith(QStringLiteral("mode:")), 1) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("mode:\t\tone\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("selected:\t%1\n").arg(c.Selected))) << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("selected:")), 1);
        // Written again, the file stays as it is.
        EXPECT_EQ(XScreenSaverSettingsWith(text, QString(), QStringLiteral("/opt/g/Quilme --root")), text);
    }
    // Everything that is not the hack's choice stays as it stood, comments included.
    const QString edited = XScreenSaverSettingsWith(WrittenBySettings, QString(), QStringLiteral("/opt/g/Quilme --root"));
    for (const char* kept : {"# XScreenSaver Preferences File\n", "timeout:\t0:10:00\n", "textProgram:\tfortune\n", "pointerHysteresis:\t10\n"})
        EXPECT_TRUE(edited.contains(QString::fromLatin1(kept))) << kept;
}

// The fourth argument false lists the hack without choosing it; left out, as further down, the
// hack is chosen too. The second half then takes the entry out of a file in which different
// entries were chosen.
TEST(ScreensaverHosts, ListedAtInstallationAndGoneAtRemoval)
{
    const QString command = QStringLiteral("/opt/g/Quilme --root");
    // Listed only: the user's choice stays, a disabled entry stays disabled.
    const QString listed = XScreenSaverSettingsWith(WrittenBySettings, QString(), command, false);
    EXPECT_TRUE(listed.contains(QStringLiteral("mode:\t\trandom\n")));
    EXPECT_TRUE(listed.contains(QStringLiteral("selected:\t3\n")));
    // The old entry stood third and was switched off by its leading dash. The dash survives while
    // label and command are written anew, so the place is still index 2.
    EXPECT_EQ(ProgramsOf(listed).at(2), QStringLiteral("- \"Quilme\"  /opt/g/Quilme --root"));
    const QString fresh = XScreenSaverSettingsWith(QStringLiteral("mode:\t\trandom\nprograms: maze -root \\n\n"), QString(), command, false);
    EXPECT_EQ(ProgramsOf(fresh), (QStringList {QStringLiteral("maze -root"), QStringLiteral("\"Quilme\"  /opt/g/Quilme --root")}));
    // The input had no selected line, and listing alone must not bring one in.
    EXPECT_FALSE(fresh.contains(QStringLiteral("selected:")));

    struct TCase {
        const char* Name;
        // Positions count from zero with our entry at 2, so "3" is the noseguy entry behind it and
        // "1" the superquadrics entry before it.
        QString Mode, Selected; // of the chosen file before the removal
        QString ModeAfter, SelectedAfter;
    };
    const TCase cases[] = {
        {"ours chosen: nothing is left chosen", "one", "2", "blank", "-1"},
        {"another one chosen after ours: it moves up", "one", "3", "one", "2"},
        {"another one chosen before ours: it stays", "one", "1", "one", "1"},
        {"random: stays random", "random", "2", "random", "-1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Choosing ours gives exactly "mode: one" and "selected: 2" with the tabs used below. The
        // two replacements depend on those texts; if they did not match, replace would change
        // nothing and say nothing.
        QString chosen = XScreenSaverSettingsWith(WrittenBySettings, QString(), command);
        chosen.replace(QStringLiteral("mode:\t\tone\n"), QStringLiteral("mode:\t\t%1\n").arg(c.Mode));
        chosen.replace(QStringLiteral("selected:\t2\n"), QStringLiteral("selected:\t%1\n").arg(c.Selected));
        const QString removed = XScreenSaverSettingsWithout(chosen);
        EXPECT_EQ(ProgramsOf(removed), (QStringList {QStringLiteral("maze --root"), QStringLiteral("GL: \t\t\t\tsuperquadrics --root"), QStringLiteral("-\t\t\t\tnoseguy --root")}));
        EXPECT_TRUE(removed.contains(QStringLiteral("mode:\t\t%1\n").arg(c.ModeAfter))) << removed.toStdString();
        // Taking out entry 2 shifts what follows down by one, so a chosen 3 becomes 2 and still
        // means noseguy, while 1 stays. When ours itself was chosen, -1 is left.
        EXPECT_TRUE(removed.contains(QStringLiteral("selected:\t%1\n").arg(c.SelectedAfter))) << removed.toStdString();
        EXPECT_TRUE(removed.contains(QStringLiteral("pointerHysteresis:\t10\n")));
        // A second removal finds no entry of ours and must not shift the choice again: a selected
        // 2 that came from 3 may not drop to 1.
        EXPECT_EQ(XScreenSaverSettingsWithout(removed), removed);
    }
}

// A path without blanks goes into the command as it is. One with blanks is reached through a
// symbolic link at a path without any, and the command names the link.
TEST(ScreensaverHosts, TheCommandNeverHoldsABlankOfThePath)
{
    TSandbox box;
    TUserPlaces places(box);
    EXPECT_EQ(HackCommand(QStringLiteral("/usr/bin/quilme")), QStringLiteral("/usr/bin/quilme --root"));

    const QString spaced = box.Path("home/.local/opt/Orvan Software/Glimmora/Quilme");
    // Opening a file for writing does not make its folders, so they are made first.
    QDir().mkpath(QFileInfo(spaced).absolutePath());
    QFile program(spaced);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    QString reason;
    const QString command = HackCommand(spaced, &reason);
    ASSERT_FALSE(command.isEmpty()) << reason.toStdString();
    const QString link = box.Path("home/.local/share/glimmora/quilme");
    EXPECT_EQ(command, link + QStringLiteral(" --root"));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), spaced);
    // Made again for another installation, the link follows it.
    const QString other = box.Path("home/other place/Quilme");
    // The link already exists and points to the first program, so this call has to replace it. The
    // test makes no file at the new path, and the link is expected to point there all the same.
    EXPECT_EQ(HackCommand(other), link + QStringLiteral(" --root"));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), other);
}

// Select is run against three sets of tools: none at all, three hosts with their settings tools,
// and a pair of hosts of which one has a failing tool.
TEST(ScreensaverHosts, EveryInstalledHostIsSetAndNoneMeansNone)
{
    TSandbox box;
    TUserPlaces places(box);
    {
        // With no host to be found the result is empty on both sides: that is not a problem to
        // report, and no settings file may be left behind.
        TFakeTools none(box, {});
        const TResult result = Select(QStringLiteral("/opt/g/Quilme --root"));
        EXPECT_TRUE(result.Selected.isEmpty());
        EXPECT_TRUE(result.Problems.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(box.Path("home/.xscreensaver")));
    }
    {
        TFakeTools tools(box, {{"xscreensaver"}, {"mate-screensaver"}, {"gsettings"}, {"xfce4-screensaver"}, {"xfconf-query"}});
        const TResult result = Select(QStringLiteral("/opt/g/Quilme --root"));
        // The lists are compared in order too, so the hosts must be reported as XScreenSaver,
        // MATE, Xfce.
        EXPECT_EQ(result.Selected, (QList<THost> {THost::XScreenSaver, THost::Mate, THost::Xfce}));
        EXPECT_TRUE(result.Problems.isEmpty()) << result.Problems.join(';').toStdString();
        const QString settings = QString::fromUtf8(ReadBytes(box.Path("home/.xscreensaver")));
        EXPECT_EQ(ProgramsOf(settings).last(), QStringLiteral("\"Quilme\"  /opt/g/Quilme --root"));
        const QString entry = QString::fromUtf8(ReadBytes(box.Path("home/.local/share/applications/screensavers/glimmora-quilme.desktop")));
        // The line breaks on both sides make this match a whole Exec line, so a quoted path or an
        // extra argument would fail.
        EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=/opt/g/Quilme --root\n"))) << entry.toStdString();
        EXPECT_TRUE(entry.contains(QStringLiteral("\nCategories=Screensaver;\n")));
        const QString log = tools.Log();
        // The log puts each argument in its own brackets, which shows where one argument ends and
        // the next begins.
        EXPECT_TRUE(log.contains(QStringLiteral("gsettings [set] [org.mate.screensaver] [mode] [single]"))) << log.toStdString();
        // The theme's name is the desktop entry's path below the applications folder, with the
        // slash turned into a hyphen and the suffix dropped: screensavers/glimmora-quilme.desktop
        // gives screensavers-glimmora-quilme. Moving or renaming the entry means changing this
        // name with it.
        EXPECT_TRUE(log.contains(QStringLiteral("gsettings [set] [org.mate.screensaver] [themes] [['screensavers-glimmora-quilme']]")));
        // With -n and -t, xfconf-query creates the property when it is not there yet; a plain -s
        // would fail on it.
        EXPECT_TRUE(log.contains(QStringLiteral("xfconf-query [-c] [xfce4-screensaver] [-p] [/saver/mode] [-n] [-t] [int] [-s] [2]")));
        EXPECT_TRUE(log.contains(QStringLiteral("[/saver/themes/list] [-n] [-a] [-t] [string] [-s] [screensavers-glimmora-quilme]")));
    }
    {
        // A host whose settings tool fails is named with its reason; the others are still set.
        TSandbox other;
        // A second sandbox, so that the files written by the run above cannot make this one pass.
        TUserPlaces otherPlaces(other);
        TFakeTools tools(other, {{"xscreensaver"}, {"mate-screensaver"}, {"gsettings", "", 1}});
        const TResult result = Select(QStringLiteral("/opt/g/Quilme --root"));
        // MATE is missing here because its settings could not be written; a host counts as
        // selected when its setup succeeded.
        EXPECT_EQ(result.Selected, (QList<THost> {THost::XScreenSaver}));
        ASSERT_EQ(result.Problems.size(), 1);
        EXPECT_TRUE(result.Problems.first().startsWith(QStringLiteral("MATE Screensaver: ")));
    }
}
