/*
 * Reads the display's modes from the text xrandr prints and switches between them by running
 * xrandr again. Listing and switching both go through Query, which checks the session, runs the
 * tool, parses its text and succeeds only when some output is connected. Sizes come from xrandr,
 * while the bits per pixel come from Qt's primary screen. No state is kept between calls, so each
 * one sees the display as it is then.
 */
#include "platform/DisplayModes.h"
#include "platform/DesktopTools.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

namespace DisplayModes {

QList<TXrandrOutput> ParseXrandr(const QString& text)
{
    static const QRegularExpression outputLine(QStringLiteral("^(\\S+)\\s+(connected|disconnected)(\\s+primary)?\\b"));
    // Group 1 is the mode's whole name, 2 and 3 its size, 4 the rates. From "   1920x1080i
    // 60.00*+" come the name "1920x1080i", 1920, 1080 and a rest that holds the '*' of the mode in
    // use.
    static const QRegularExpression modeLine(QStringLiteral("^\\s+((\\d+)x(\\d+)\\S*)((\\s+.*)?)$"));
    QList<TXrandrOutput> outputs;
    bool inOutput = false; // mode lines belong to the output line above them
    for (const QString& line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        // Output lines start in the first column and mode lines are indented, so the first
        // character decides which pattern applies.
        if (!line[0].isSpace()) {
            const QRegularExpressionMatch m = outputLine.match(line);
            if (m.hasMatch()) {
                TXrandrOutput output;
                output.Name = m.captured(1);
                output.Connected = m.captured(2) == QLatin1String("connected");
                output.Primary = !m.captured(3).isEmpty();
                outputs << output;
            }
            inOutput = m.hasMatch(); // "Screen 0: ..." and the like belong to no output
            continue;
        }
        if (!inOutput)
            continue;
        const QRegularExpressionMatch m = modeLine.match(line);
        if (!m.hasMatch())
            continue;
        TXrandrMode mode;
        mode.Name = m.captured(1);
        bool okW = false, okH = false;
        mode.Width = m.captured(2).toInt(&okW);
        mode.Height = m.captured(3).toInt(&okH);
        // The pattern admits digits only, so this fails just for a number too large for an int;
        // that mode is left out.
        if (!okW || !okH)
            continue;
        mode.Current = m.captured(4).contains('*');
        // The list cannot be empty here: inOutput is true only after an output was appended.
        outputs.last().Modes << mode;
    }
    return outputs;
}

// The result points into the caller's list, which must outlive it and stay unchanged while it is
// used.
const TXrandrOutput* PrimaryOutput(const QList<TXrandrOutput>& outputs)
{
    for (const TXrandrOutput& output : outputs)
        if (output.Connected && output.Primary)
            return &output;
    for (const TXrandrOutput& output : outputs)
        if (output.Connected)
            return &output;
    return nullptr;
}

int BitsPerPixelOfDepth(int depth)
{
    return depth == 24 || depth == 30 ? 32 : depth;
}

TDisplayMode Current(const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // Qt's size is in device-independent pixels: 1536 x 864 at a ratio of 1.25 gives 1920 x 1080.
    const QSize size = screen->size() * screen->devicePixelRatio();
    return {size.width(), size.height(), BitsPerPixelOfDepth(screen->depth())};
}

QString NotOfferedReason(const QString& platformName, const QString& display, const QString& waylandDisplay,
                         const QString& sessionType, bool xrandrInstalled)
{
    // Tested before DISPLAY, because a Wayland session commonly sets DISPLAY too, for its own X
    // server.
    if (platformName == QLatin1String("wayland") || !waylandDisplay.isEmpty() || sessionType == QLatin1String("wayland"))
        return QStringLiteral("a Wayland session: its compositor owns the display modes");
    if (display.isEmpty())
        return QStringLiteral("no X display (DISPLAY is not set)");
    if (!xrandrInstalled)
        return QStringLiteral("xrandr is not installed");
    return QString();
}

bool Offered(QString* reason)
{
    // The platform name exists only with a GUI application. Without one it stays empty and the
    // environment alone decides.
    const QString platform = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::platformName() : QString();
    const QString why = NotOfferedReason(platform, qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"),
                                         qEnvironmentVariable("XDG_SESSION_TYPE"),
                                         !DesktopTools::Find(QStringLiteral("xrandr")).isEmpty());
    // Written on success too, which clears an older reason in the caller's string.
    if (reason)
        *reason = why;
    return why.isEmpty();
}

namespace {

// After true, PrimaryOutput(outputs) is not null; Modes and Switch use it without a check of their
// own.
bool Query(QList<TXrandrOutput>& outputs, QString* reason)
{
    if (!Offered(reason))
        return false;
    const DesktopTools::TRun run = DesktopTools::Run(QStringLiteral("xrandr"), {QStringLiteral("--query")});
    if (!run.Ok) {
        if (reason)
            *reason = run.Reason;
        return false;
    }
    outputs = ParseXrandr(QString::fromLocal8Bit(run.Output));
    if (!PrimaryOutput(outputs)) {
        if (reason)
            *reason = QStringLiteral("xrandr lists no connected output");
        return false;
    }
    return true;
}

} // namespace

QList<TDisplayMode> Modes(QString* reason)
{
    QList<TXrandrOutput> outputs;
    if (!Query(outputs, reason))
        return {};
    const int bits = Current().BitsPerPixel;
    QList<TDisplayMode> modes;
    // Equal sizes are not merged: "1920x1080" and "1920x1080i" give two equal entries.
    for (const TXrandrMode& mode : PrimaryOutput(outputs)->Modes)
        modes << TDisplayMode{mode.Width, mode.Height, bits};
    return modes;
}

int Switch(const TDisplayMode& wanted, QString* reason)
{
    QList<TXrandrOutput> outputs;
    if (!Query(outputs, reason))
        return -1;
    const TXrandrOutput* output = PrimaryOutput(outputs);
    // Checked before any switch is tried: a wish for 16 bits on a screen at 32 ends here with the
    // display untouched.
    if (wanted.BitsPerPixel != Current().BitsPerPixel) {
        if (reason)
            *reason = QStringLiteral("the display does not offer %1 bits per pixel").arg(wanted.BitsPerPixel);
        return -1;
    }
    for (const TXrandrMode& mode : output->Modes) {
        if (mode.Width != wanted.Width || mode.Height != wanted.Height)
            continue;
        // Passes the mode's own name rather than a rebuilt "WxH", so a name with a suffix still
        // selects the listed mode.
        const DesktopTools::TRun run = DesktopTools::Run(QStringLiteral("xrandr"),
                                                         {QStringLiteral("--output"), output->Name, QStringLiteral("--mode"), mode.Name});
        if (!run.Ok) {
            if (reason)
                *reason = run.Reason;
            return -1;
        }
        // Switched only when the output shows the size now.
        QList<TXrandrOutput> after;
        // Asks xrandr again, because the first list still marks the mode that was in use before
        // the switch.
        if (!Query(after, reason))
            return -1;
        const TXrandrOutput* now = PrimaryOutput(after);
        for (const TXrandrMode& shown : now->Modes)
            if (shown.Current && shown.Width == wanted.Width && shown.Height == wanted.Height)
                return 0;
        if (reason)
            *reason = QStringLiteral("xrandr reported switching %1 to %2, but the output did not change")
                          .arg(output->Name, mode.Name);
        // Only the first mode of the wanted size is tried; a later one of equal size is not a
        // fallback.
        return -1;
    }
    if (reason)
        *reason = QStringLiteral("the display does not list %1 x %2").arg(wanted.Width).arg(wanted.Height);
    return -1;
}

} // namespace DisplayModes
