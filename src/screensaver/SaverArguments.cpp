#include "screensaver/SaverArguments.h"

quint64 ParseWindowId(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const quint64 id = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toULongLong(&ok, 16)
                                                                              : t.toULongLong(&ok, 10);
    return ok ? id : 0;
}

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
    } else if (arguments.contains(QLatin1String("-window-id"))) {
        parsed.Window = ParseWindowId(arguments.value(arguments.indexOf(QLatin1String("-window-id")) + 1));
        parsed.Mode = parsed.Window != 0 ? smXWindow : smConfig;
    } else if (arguments.contains(QLatin1String("-root"))) {
        parsed.Mode = smXRoot;
        parsed.Window = ParseWindowId(xscreensaverWindow);
    }
    return parsed;
}
