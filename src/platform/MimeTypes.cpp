/*
 * Registers a file extension with the desktop by writing a MIME package and a program entry under
 * the user's data folder, then running the desktop's own tools on them. Register drives the rest:
 * it checks its input, writes the package, merges the new type into the types the program's entry
 * already lists, rewrites that entry and, when asked, runs the tools. The file names and MIME type
 * are derived afresh from the extension and program path on each call, so the entry on disk is the
 * only memory of earlier registrations. Failures collect in one TResult.
 */
#include "platform/MimeTypes.h"
#include "platform/DesktopEntries.h"
#include "platform/AtomicWrite.h"
#include "platform/DesktopTools.h"
#include "platform/UserDirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace MimeTypes {

namespace {

// Drops one leading dot and keeps the case; callers lower it where needed. Empty means unusable:
// ".SHW" gives "SHW", while "tar.gz" and "..shw" give nothing because a remaining dot is refused.
// The 0x80 limit keeps out non-ASCII letters, which isLetterOrNumber alone would accept.
QString ExtensionName(const QString& extension)
{
    QString ext = extension;
    if (ext.startsWith('.'))
        ext.remove(0, 1);
    if (ext.isEmpty())
        return {};
    for (QChar c : ext)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != '_' && c != '-' && c != '+')
            return {};
    return ext;
}

// Only the file name counts, not its folder: "/opt/a/my show" gives "orvan-my_show.desktop", and
// so does the same name in any other folder.
QString EntryId(const QString& programPath)
{
    QString name = QFileInfo(programPath).fileName();
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != '_' && c != '-' && c != '.')
            c = '_';
    return QStringLiteral("orvan-") + name + QStringLiteral(".desktop");
}

// Error must not be null, since it is written without a check when the folder cannot be made.
bool WriteText(const QString& path, const QString& text, QString* error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("%1: the folder cannot be created").arg(QFileInfo(path).absolutePath());
        return false;
    }
    return WriteFileAtomically(path, text.toUtf8(), error);
}

// A missing tool leaves Ok as it was and adds a note; a failed run clears Ok. Nothing here sets Ok
// back to true, so earlier failures survive.
void RunTool(TResult& result, const QString& tool, const QStringList& arguments)
{
    if (DesktopTools::Find(tool).isEmpty()) {
        result.Notes << QStringLiteral("%1 is not installed; skipped").arg(tool);
        return;
    }
    const DesktopTools::TRun run = DesktopTools::Run(tool, arguments);
    if (!run.Ok) {
        result.Ok = false;
        result.Problems << run.Reason;
    }
}

} // namespace

QString MimeTypeForExtension(const QString& extension)
{
    const QString ext = ExtensionName(extension);
    return ext.isEmpty() ? QString() : QStringLiteral("application/x-orvan-") + ext.toLower();
}

// An unusable extension would yield "orvan-.xml", so check it first, as Register does.
QString PackageFile(const QString& extension)
{
    return UserDirs::DataHome() + QStringLiteral("/mime/packages/orvan-") + ExtensionName(extension).toLower() + QStringLiteral(".xml");
}

QString PackageText(const QString& extension, const QString& comment)
{
    // The three values go into one arg call, so a "%1" or "%3" inside the comment stays plain text
    // instead of being filled in by a later substitution.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"%1\">\n"
                          "    <comment>%2</comment>\n"
                          "    <glob pattern=\"*.%3\"/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n")
        .arg(MimeTypeForExtension(extension), comment.toHtmlEscaped(), ExtensionName(extension));
}

QString ProgramEntryFile(const QString& programPath)
{
    return UserDirs::DataHome() + QStringLiteral("/applications/") + EntryId(programPath);
}

QString ProgramEntryText(const QString& programPath, const QString& comment, const QString& icon,
                         const QStringList& mimeTypes)
{
    using namespace DesktopEntries;
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QStringLiteral("Name=") + EscapeValue(QFileInfo(programPath).fileName()) + '\n';
    if (!comment.isEmpty())
        text += QStringLiteral("Comment=") + EscapeValue(comment) + '\n';
    text += QStringLiteral("Exec=") + ExecValue({programPath}, QStringLiteral("%f")) + '\n';
    if (!icon.isEmpty())
        text += QStringLiteral("Icon=") + EscapeValue(icon) + '\n';
    // Every type ends with a semicolon, as in "MimeType=a;b;"; EntryMimeTypes drops the empty part
    // this leaves when it splits the list.
    text += QStringLiteral("MimeType=") + mimeTypes.join(';') + QStringLiteral(";\n");
    text += QStringLiteral("NoDisplay=true\n");
    return text;
}

QStringList EntryMimeTypes(const QString& entryFile)
{
    QFile file(entryFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 1 MiB and uses the first matching line; the 9 below is the length of
    // "MimeType=".
    const QList<QByteArray> lines = file.read(1 << 20).split('\n');
    for (const QByteArray& line : lines)
        if (line.startsWith("MimeType="))
            return QString::fromUtf8(line.mid(9)).split(';', Qt::SkipEmptyParts);
    return {};
}

TResult Register(const QString& extension, const QString& description, const QString& programPath,
                 const QString& iconPath, bool updateDatabases)
{
    TResult result;
    const QString mimeType = MimeTypeForExtension(extension);
    if (mimeType.isEmpty()) {
        result.Ok = false;
        result.Problems << QStringLiteral("the extension \"%1\" cannot name a desktop file type").arg(extension);
        return result;
    }
    // Both refusals come before any write, so rejected input leaves the disk untouched.
    if (programPath.isEmpty() || DesktopEntries::HasUnwritableCharacter(programPath + description + iconPath)) {
        result.Ok = false;
        result.Problems << QStringLiteral("the program path, description or icon cannot be written to a desktop entry");
        return result;
    }
    QString error;
    if (!WriteText(PackageFile(extension), PackageText(extension, description), &error)) {
        result.Ok = false;
        result.Problems << error;
    }
    const QString entryFile = ProgramEntryFile(programPath);
    // Must be read before WriteEntry replaces the file, or the program would lose its earlier
    // types. Only this list is carried over; the comment and icon come from the current call.
    QStringList types = EntryMimeTypes(entryFile);
    if (!types.contains(mimeType))
        types << mimeType;
    if (!QDir().mkpath(QFileInfo(entryFile).absolutePath())) {
        result.Ok = false;
        result.Problems << QStringLiteral("%1: the folder cannot be created").arg(QFileInfo(entryFile).absolutePath());
    } else if (!DesktopEntries::WriteEntry(entryFile, ProgramEntryText(programPath, description, iconPath, types), false, &error)) {
        result.Ok = false;
        result.Problems << error;
    }
    // The tools read the files written above, so they come last. They run even if a write failed.
    if (updateDatabases) {
        RunTool(result, QStringLiteral("update-mime-database"), {UserDirs::DataHome() + QStringLiteral("/mime")});
        RunTool(result, QStringLiteral("update-desktop-database"), {UserDirs::DataHome() + QStringLiteral("/applications")});
        RunTool(result, QStringLiteral("xdg-mime"), {QStringLiteral("default"), QFileInfo(entryFile).fileName(), mimeType});
    }
    return result;
}

} // namespace MimeTypes
