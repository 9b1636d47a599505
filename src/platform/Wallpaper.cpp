/*
 * Stores the chosen background picture in the registry and hands it to the running desktop through
 * that desktop's own command line tool. Set drives it all: it makes the path absolute, stores it,
 * recognises the desktop and then runs the tool with the path or its file URI, quoted as the
 * receiver parses it. Storing and applying are independent, so one can fail while the other
 * succeeds. Reasons for failures gather in the one TResult that is passed along.
 */
#include "platform/Wallpaper.h"
#include "platform/DesktopTools.h"
#include "platform/Registry.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace Wallpaper {

// Entries are tried from left to right and unknown ones passed over, so "ubuntu:GNOME" gives
// Gnome. An empty text, or one with no known name, gives Unknown.
TDesktop RecognisedDesktop(const QString& currentDesktop)
{
    for (const QString& raw : currentDesktop.split(':', Qt::SkipEmptyParts)) {
        const QString name = raw.trimmed().toLower();
        if (name == QLatin1String("gnome") || name == QLatin1String("unity") || name == QLatin1String("budgie"))
            return TDesktop::Gnome;
        if (name == QLatin1String("x-cinnamon") || name == QLatin1String("cinnamon"))
            return TDesktop::Cinnamon;
        if (name == QLatin1String("mate"))
            return TDesktop::Mate;
        if (name == QLatin1String("kde"))
            return TDesktop::Plasma;
        if (name == QLatin1String("xfce"))
            return TDesktop::Xfce;
    }
    return TDesktop::Unknown;
}

TDesktop RecognisedDesktop() { return RecognisedDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP")); }

QString KnownDesktopNames() { return QStringLiteral("GNOME, Budgie, Unity, Cinnamon, MATE, KDE Plasma and Xfce"); }

QString ScriptString(const QString& text)
{
    // QJsonDocument holds an array or an object but no bare string, so the text is wrapped in an
    // array and the brackets are cut off again. For a"b the compact form is ["a\"b"], 8
    // characters, of which the middle 6 remain, quotes included.
    QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    quoted = quoted.mid(1, quoted.size() - 2); // the array's brackets
    // JSON allows these two in strings, older script engines end the line at them.
    quoted.replace(QChar(0x2028), QLatin1String("\\u2028")).replace(QChar(0x2029), QLatin1String("\\u2029"));
    return quoted;
}

QString PlasmaScript(const QString& uri)
{
    // The literal brings its own quotes, so %1 stands bare in the script. A percent sign in the
    // URI, as in "%20", is kept, because arg does not look for markers in the text it inserts.
    return QStringLiteral("var uri = %1;\n"
                          "desktops().forEach(function (d) {\n"
                          "    d.wallpaperPlugin = \"org.kde.image\";\n"
                          "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
                          "    d.writeConfig(\"Image\", uri);\n"
                          "});\n").arg(ScriptString(uri));
}

// For example, it's becomes 'it\'s'. The backslash has to be escaped along with the quote, or one
// at the end of the text would take the closing quote with it.
QString GVariantString(const QString& text)
{
    QString out = QStringLiteral("'");
    for (QChar c : text) {
        if (c == '\\' || c == '\'')
            out += '\\', out += c;
        else if (c == '\n')
            out += QLatin1String("\\n");
        else if (c == '\r')
            out += QLatin1String("\\r");
        else if (c == '\t')
            out += QLatin1String("\\t");
        else
            out += c;
    }
    out += '\'';
    return out;
}

namespace {

// Runs one tool and notes the reason in Problems when it fails, so callers need to keep only the
// returned flag.
bool Apply(TResult& result, const QString& tool, const QStringList& arguments)
{
    const DesktopTools::TRun run = DesktopTools::Run(tool, arguments);
    if (!run.Ok)
        result.Problems << run.Reason;
    return run.Ok;
}

// Lists the channel's properties first, because the backdrop paths depend on the monitors and
// workspaces present. When the listing fails nothing is set.
bool ApplyXfce(TResult& result, const QString& path)
{
    const QString channel = QStringLiteral("xfce4-desktop");
    const DesktopTools::TRun list = DesktopTools::Run(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), channel, QStringLiteral("-l")});
    if (!list.Ok) {
        result.Problems << list.Reason;
        return false;
    }
    QStringList properties;
    for (const QByteArray& line : list.Output.split('\n')) {
        const QString property = QString::fromUtf8(line.trimmed());
        if (property.startsWith(QLatin1String("/backdrop/")) && property.endsWith(QLatin1String("/last-image")))
            properties << property;
    }
    // No picture property exists yet, so one is created: -n makes the new property and -t gives
    // the type it needs.
    if (properties.isEmpty())
        return Apply(result, QStringLiteral("xfconf-query"),
                     {QStringLiteral("-c"), channel, QStringLiteral("-p"), QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image"),
                      QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("string"), QStringLiteral("-s"), path});
    bool ok = true;
    // Apply stands before "&& ok" so that it still runs after an earlier failure. The remaining
    // backdrops get the picture, while one failure is enough to make the result false.
    for (const QString& property : properties)
        ok = Apply(result, QStringLiteral("xfconf-query"), {QStringLiteral("-c"), channel, QStringLiteral("-p"), property, QStringLiteral("-s"), path}) && ok;
    return ok;
}

} // namespace

TResult Set(const QString& fileName)
{
    TResult result;
    const QString path = fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
    result.Stored = Registry::WriteString(THive::CurrentUser, QStringLiteral("Control Panel\\Desktop"), QStringLiteral("Wallpaper"), path);
    // A failed store is noted but does not end the call; the picture is still applied below.
    if (!result.Stored)
        result.Problems << QStringLiteral("the choice cannot be stored in %1").arg(Registry::HiveFile(THive::CurrentUser));
    result.Desktop = RecognisedDesktop();
    // An empty name clears the stored choice and leaves the desktop's present background alone,
    // with Applied false.
    if (path.isEmpty())
        return result;
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    const QString set = QStringLiteral("set");
    switch (result.Desktop) {
    // Applied stays false and no problem is added; the caller can tell this case by Desktop.
    case TDesktop::Unknown:
        break;
    case TDesktop::Gnome: {
        const QString schema = QStringLiteral("org.gnome.desktop.background");
        result.Applied = Apply(result, QStringLiteral("gsettings"), {set, schema, QStringLiteral("picture-uri"), GVariantString(uri)});
        // The dark-style picture exists from GNOME 42 on; older versions have no such key.
        const DesktopTools::TRun keys = DesktopTools::Run(QStringLiteral("gsettings"), {QStringLiteral("list-keys"), schema});
        // The second result replaces the first, so where the dark key exists Applied means that
        // both keys were set. A failed key listing just skips the dark picture and adds no
        // problem.
        if (result.Applied && keys.Ok && keys.Output.split('\n').contains("picture-uri-dark"))
            result.Applied = Apply(result, QStringLiteral("gsettings"), {set, schema, QStringLiteral("picture-uri-dark"), GVariantString(uri)});
        break;
    }
    case TDesktop::Cinnamon:
        result.Applied = Apply(result, QStringLiteral("gsettings"),
                               {set, QStringLiteral("org.cinnamon.desktop.background"), QStringLiteral("picture-uri"), GVariantString(uri)});
        break;
    case TDesktop::Mate:
        result.Applied = Apply(result, QStringLiteral("gsettings"),
                               {set, QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"), GVariantString(path)});
        break;
    case TDesktop::Plasma: {
        // Plasma 5.21 and later bring the tool; before it, the shell's scripting over D-Bus.
        QString qdbus;
        // The first name found wins, as the later ones are passed over once qdbus is set.
        for (const char* name : {"qdbus6", "qdbus-qt6", "qdbus", "qdbus-qt5"})
            if (qdbus.isEmpty() && !DesktopTools::Find(QLatin1String(name)).isEmpty())
                qdbus = QLatin1String(name);
        // With neither tool found this branch is taken too, so that a failed run leaves its reason
        // in Problems.
        if (!DesktopTools::Find(QStringLiteral("plasma-apply-wallpaperimage")).isEmpty() || qdbus.isEmpty())
            result.Applied = Apply(result, QStringLiteral("plasma-apply-wallpaperimage"), {path});
        else
            result.Applied = Apply(result, qdbus, {QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                                                   QStringLiteral("org.kde.PlasmaShell.evaluateScript"), PlasmaScript(uri)});
        break;
    }
    case TDesktop::Xfce:
        result.Applied = ApplyXfce(result, path);
        break;
    }
    return result;
}

} // namespace Wallpaper
