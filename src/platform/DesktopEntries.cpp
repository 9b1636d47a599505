#include "platform/DesktopEntries.h"
#include "platform/AtomicWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace DesktopEntries {

QString EscapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == '\\')
            out += QLatin1String("\\\\");
        else if (c == '\n')
            out += QLatin1String("\\n");
        else if (c == '\r')
            out += QLatin1String("\\r");
        else if (c == '\t')
            out += QLatin1String("\\t");
        else if (c == ' ' && i == 0)
            out += QLatin1String("\\s");
        else
            out += c;
    }
    return out;
}

QString QuoteExecArgument(const QString& argument)
{
    QString out = QStringLiteral("\"");
    for (QChar c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    out += '"';
    return out;
}

QString ExecValue(const QStringList& arguments, const QString& fieldCodes)
{
    QStringList parts;
    // The desktop (GLib) looks the program up by the line's first word before it expands the
    // field codes, so a program whose path holds a '%' (written "%%") is never found and the
    // whole entry is refused: such a program is started through env, which gets its path with
    // the '%' restored.
    if (!arguments.isEmpty() && arguments.first().contains(u'%'))
        parts << QuoteExecArgument(QStringLiteral("/usr/bin/env"));
    for (const QString& argument : arguments)
        parts << QuoteExecArgument(argument);
    if (!fieldCodes.isEmpty())
        parts << fieldCodes;
    return EscapeValue(parts.join(' '));
}

bool HasUnwritableCharacter(const QString& text)
{
    for (QChar c : text)
        if ((c.unicode() < 0x20 && c != '\t' && c != '\n' && c != '\r') || c.unicode() == 0x7f)
            return true;
    return false;
}

bool IsProgram(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return false;
    QFile file(info.absoluteFilePath());
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("\x7f" "ELF");
}

QString ShortcutText(const QString& name, const QString& target, const QString& workDir, const QString& icon)
{
    const QFileInfo info(target);
    QString text = QStringLiteral("[Desktop Entry]\n");
    if (IsProgram(target)) {
        text += QStringLiteral("Type=Application\n");
        text += QStringLiteral("Name=") + EscapeValue(name) + '\n';
        text += QStringLiteral("Exec=") + ExecValue({info.absoluteFilePath()}) + '\n';
        text += QStringLiteral("Path=") + EscapeValue(workDir) + '\n';
    } else {
        text += QStringLiteral("Type=Link\n");
        text += QStringLiteral("Name=") + EscapeValue(name) + '\n';
        text += QStringLiteral("URL=") + EscapeValue(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded)) + '\n';
    }
    if (!icon.isEmpty())
        text += QStringLiteral("Icon=") + EscapeValue(icon) + '\n';
    return text;
}

bool WriteEntry(const QString& path, const QString& text, bool executable, QString* error)
{
    // Exactly this mode, whatever an older file of the name had.
    const int mode = executable ? 0755 : 0644;
    return WriteFileAtomically(path, text.toUtf8(), error, {.Mode = mode});
}

} // namespace DesktopEntries
