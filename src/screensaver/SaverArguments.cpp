#include "screensaver/SaverArguments.h"

namespace {

// XScreenSaver and its family write their switches with one dash or two ("-root", "--root"),
// and a value either as the next argument or after "=". The index of the switch, -1 if absent;
// Value gets what follows it.
int FindSwitch(const QStringList& arguments, const QString& name, QString* value = nullptr)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        for (const QString& spelling : {QLatin1Char('-') + name, QLatin1String("--") + name}) {
            if (a == spelling) {
                if (value)
                    *value = arguments.value(i + 1);
                return i;
            }
            if (a.startsWith(spelling + QLatin1Char('='))) {
                if (value)
                    *value = a.mid(spelling.size() + 1);
                return i;
            }
        }
    }
    return -1;
}

} // namespace

TSaverArguments ParseSaverArguments(const QStringList& arguments, const QString& xscreensaverWindow)
{
    TSaverArguments parsed;
    const QString first = arguments.value(0).toUpper();
    if (first == QLatin1String("/S")) {
        parsed.Mode = smSaver;
    } else if (first == QLatin1String("/P")) {
        parsed.Window = ParseWindowId(arguments.value(1));
        // A preview without a window to draw into has nowhere to go: configure instead.
        parsed.Mode = parsed.Window != 0 ? smPreview : smConfig;
    } else if (QString id; FindSwitch(arguments, QStringLiteral("window-id"), &id) >= 0) {
        parsed.Window = ParseWindowId(id);
        parsed.Mode = parsed.Window != 0 ? smXWindow : smConfig;
    } else if (FindSwitch(arguments, QStringLiteral("root")) >= 0) {
        parsed.Mode = smXRoot;
        parsed.Window = ParseWindowId(xscreensaverWindow);
    }
    return parsed;
}
