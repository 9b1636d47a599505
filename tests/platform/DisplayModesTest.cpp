// Switching display modes through xrandr, against a fake xrandr on PATH that keeps the output's
// current mode in a file: a switch counts only when the output shows the new size afterwards,
// and nothing is offered on Wayland.
#include "platform/DisplayModes.h"
#include "platform/FakeTools.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// "xrandr --query" lists HDMI-1 (primary) with 1280x1024, 1024x768 and 800x600, the one in
// the state file marked current; "xrandr --output O --mode M" is logged and, unless the fake
// is told to keep the mode (as some drivers do while answering success), becomes current.
class TFakeXrandr {
public:
    TFakeXrandr(const TSandbox& box, const QString& current, bool obeys)
        : FDir(box.Path("xrandr-bin"))
        , FState(box.Path("xrandr-bin/current"))
        , FLog(box.Path("xrandr-bin/calls"))
        , FPath("PATH", FDir)
    {
        // The folder has to exist before the state file and the script are written into it. The
        // log is removed so that a second fake in the same sandbox starts without the first one's
        // calls.
        QDir().mkpath(FDir);
        WriteText(FState, current);
        QFile::remove(FLog);
        const QByteArray state = QFile::encodeName(FState), log = QFile::encodeName(FLog);
        // PATH holds just the fake folder, so cat is called by its full path; echo and the test
        // bracket are built into the shell.
        QByteArray script = "#!/bin/sh\n"
                            "echo \"$@\" >> '" + log + "'\n"
                            "if [ \"$1\" = --query ]; then\n"
                            "  current=$(/bin/cat '" + state + "')\n"
                            "  echo 'Screen 0: minimum 8 x 8, current 1 x 1, maximum 32767 x 32767'\n"
                            "  echo 'HDMI-1 connected primary 1x1+0+0 (normal) 527mm x 296mm'\n"
                            "  for m in 1280x1024 1024x768 800x600; do\n"
                            "    if [ \"$m\" = \"$current\" ]; then echo \"   $m      60.00*+\"; else echo \"   $m      60.00\"; fi\n"
                            "  done\n"
                            "  exit 0\n"
                            "fi\n";
        // The arguments are --output HDMI-1 --mode 1024x768, so the mode is the fourth. Without
        // this line the state file keeps the old mode while the call still exits with 0.
        if (obeys)
            script += "[ \"$1\" = --output ] && [ \"$3\" = --mode ] && echo \"$4\" > '" + state + "'\n";
        // Answers success in either case, so the exit code cannot tell the caller whether the mode
        // changed.
        script += "exit 0\n";
        QFile file(FDir + "/xrandr");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script);
        file.close();
        QFile::setPermissions(file.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString Current() const { return QString::fromUtf8(ReadBytes(FState)).trimmed(); }
    QString Calls() const { return QString::fromUtf8(ReadBytes(FLog)); }

private:
    static void WriteText(const QString& path, const QString& text)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8() + "\n");
    }
    QString FDir, FState, FLog;
    // Declared after FDir because members are built in the order of their declaration and this
    // one's value is FDir. Its destructor puts the old PATH back.
    TEnvVar FPath;
};

TEST(DisplayModes, ASwitchCountsOnlyWhenTheOutputShowsTheNewSize)
{
    TSandbox box;
    // These three make the session look like plain X whatever the machine runs, as a sign of
    // Wayland would make switching unavailable.
    TEnvVar display("DISPLAY", ":98");
    TEnvVar wayland("WAYLAND_DISPLAY", QString(), false);
    TEnvVar session("XDG_SESSION_TYPE", QString(), false);
    const int bits = DisplayModes::Current().BitsPerPixel;
    const struct {
        const char* Name;
        bool Obeys;
        // What Switch returns: 0 for a switch that took effect, -1 for one that did not.
        int Answer;
        const char* ShownAfter;
    } cases[] = {
        {"xrandr switches", true, 0, "1024x768"},
        {"xrandr answers success but keeps the mode", false, -1, "800x600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts at 800x600, a size other than the requested 1024x768, so a mode that was kept can
        // be told from one that was set.
        TFakeXrandr xrandr(box, "800x600", c.Obeys);
        QString reason;
        EXPECT_EQ(DisplayModes::Switch({1024, 768, bits}, &reason), c.Answer);
        EXPECT_EQ(xrandr.Current(), c.ShownAfter);
        EXPECT_TRUE(xrandr.Calls().contains("--output HDMI-1 --mode 1024x768")) << xrandr.Calls().toStdString();
        if (c.Answer != 0)
            EXPECT_TRUE(reason.contains("did not change")) << reason.toStdString();
    }
}

TEST(DisplayModes, NeverOfferedOnWayland)
{
    // The session's values are passed as arguments, so the table needs no change to the
    // environment. A platform of "wayland" or a session type of "wayland" is enough by itself to
    // refuse, even with a DISPLAY and xrandr present; an empty session type does not refuse. An
    // empty reason means that switching is offered.
    const struct {
        const char* Name;
        const char* Platform;
        const char* Display;
        const char* WaylandDisplay;
        const char* SessionType;
        bool Xrandr;
        bool Offered;
    } cases[] = {
        {"X with xrandr", "xcb", ":0", "", "x11", true, true},
        {"X without a session type", "xcb", ":0", "", "", true, true},
        {"Qt on Wayland, X beside it", "wayland", ":0", "", "", true, false},
        {"Qt on Wayland", "wayland", "", "wayland-0", "wayland", true, false},
        {"X client of a Wayland compositor", "xcb", ":0", "wayland-0", "wayland", true, false},
        {"Wayland session, WAYLAND_DISPLAY unset", "xcb", ":0", "", "wayland", true, false},
        {"no display", "offscreen", "", "", "", true, false},
        {"no xrandr", "xcb", ":0", "", "x11", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayModes::NotOfferedReason(c.Platform, c.Display, c.WaylandDisplay, c.SessionType, c.Xrandr).isEmpty(),
                  c.Offered)
            << c.Name;
}

} // namespace
