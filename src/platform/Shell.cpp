#include "platform/Shell.h"
#include "platform/Registry.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace Shell {

bool StartDetached(const QString& program, const QStringList& arguments, const QString& workDir)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

QStringList SplitCommand(const QString& command, const QString& file)
{
    QStringList parts;
    QString current;
    bool quoted = false, any = false;
    for (QChar c : command) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c.isSpace() && !quoted) {
            if (any)
                parts << current;
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        parts << current;
    for (QString& p : parts)
        if (p == "%1" || p == "%L")
            p = file;
    return parts;
}

namespace {

QString AssociatedCommand(const QString& target)
{
    const QString suffix = QFileInfo(target).suffix();
    if (suffix.isEmpty())
        return {};
    const auto progId = Registry::ReadString(THive::ClassesRoot, "." + suffix, QString());
    if (!progId || progId->isEmpty())
        return {};
    const auto command = Registry::ReadString(THive::ClassesRoot, *progId + "\\Shell\\Open\\Command", QString());
    return command.value_or(QString());
}

} // namespace

namespace {

// A program the kernel runs itself. The exec bit alone says nothing: every file on a
// FAT, NTFS or CIFS mount carries it, and a document with a "#!" line would run.
bool IsElfProgram(const QFileInfo& info)
{
    if (!info.isFile() || !info.isExecutable())
        return false;
    QFile file(info.absoluteFilePath());
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("\x7f" "ELF");
}

bool OpenWithDesktop(const QString& target, const QFileInfo& info, const QString& workDir)
{
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (opener.isEmpty())
        return false;
    // "--" is not understood by xdg-open; a leading dash is made harmless by an absolute path.
    QString arg = target;
    if (arg.startsWith('-') && info.exists())
        arg = info.absoluteFilePath();
    return StartDetached(opener, {arg}, workDir);
}

} // namespace

bool OpenTarget(const QString& target, const QString& workDir)
{
    if (target.isEmpty())
        return false;
    const QFileInfo info(target);
    // Only a real program starts directly; one that will not start is still opened below.
    if (IsElfProgram(info) && StartDetached(info.absoluteFilePath(), {}, workDir))
        return true;
    const QString command = AssociatedCommand(target);
    if (!command.isEmpty()) {
        QStringList parts = SplitCommand(command, target);
        if (!command.contains("%1"))
            parts << target;
        if (!parts.isEmpty()) {
            const QString program = parts.takeFirst();
            if (StartDetached(program, parts, workDir))
                return true;
        }
    }
    return OpenWithDesktop(target, info, workDir);
}

} // namespace Shell
