#pragma once
// Display modes: the current one from Qt's screen, the list and the switch through XRandR
// (the xrandr tool) where an X server offers it. Elsewhere (Wayland, no display, no xrandr)
// no mode is listed and none can be switched to.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class QScreen;

struct TDisplayMode {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t BitsPerPixel = 0;
    bool operator==(const TDisplayMode&) const = default;
};

namespace DisplayModes {

struct TXrandrMode {
    QString Name;        // as xrandr names it ("1920x1080", "1920x1080i")
    int Width = 0;
    int Height = 0;
    bool Current = false;
};

struct TXrandrOutput {
    QString Name;        // "HDMI-1"
    bool Connected = false;
    bool Primary = false;
    QList<TXrandrMode> Modes;
};

// The outputs and their modes in the text of "xrandr --query".
QList<TXrandrOutput> ParseXrandr(const QString& text);
// The primary output: the connected one marked primary, else the first connected one; null
// when none is connected.
const TXrandrOutput* PrimaryOutput(const QList<TXrandrOutput>& outputs);

// Bits per pixel of a pixel in memory for an X visual depth: 24 and 30 are stored in 32.
int BitsPerPixelOfDepth(int depth);

// Screen (the primary screen when null): its size in device pixels and its
// bits per pixel. All zero when there is no screen.
TDisplayMode Current(const QScreen* screen = nullptr);

// Why the modes cannot be listed and switched, empty when they can: they can only on an X
// display (DISPLAY set) with xrandr installed, never on Wayland (Qt's platform "wayland", a
// WAYLAND_DISPLAY, a session of type wayland: its compositor owns the modes, and xrandr on its
// X server changes nothing).
QString NotOfferedReason(const QString& platformName, const QString& display, const QString& waylandDisplay,
                         const QString& sessionType, bool xrandrInstalled);
// Whether the modes can be listed and switched here (NotOfferedReason for this program and its
// environment). Reason, when given, says why not.
bool Offered(QString* reason = nullptr);

// The primary output's modes, each at the screen's bits per pixel (X switches size and rate,
// never depth). Empty when not offered or xrandr fails (Reason says why).
QList<TDisplayMode> Modes(QString* reason = nullptr);

// Switches the primary output to the first mode of that size when the bits per pixel match:
// -1 when no listed mode matches (nothing else happens), otherwise 0 when xrandr switched it
// and -1 when it failed (Reason says why). Switched means the output shows that size
// afterwards: xrandr's own success is not taken on trust (some drivers answer success and
// keep the mode).
int Switch(const TDisplayMode& mode, QString* reason = nullptr);

} // namespace DisplayModes
