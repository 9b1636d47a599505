/*
 * Takes '/'-separated paths apart and joins them, looks for files, removes, creates and unlocks
 * folders, and shortens text for display. The string routines work on the text alone and never ask
 * the disk; folder results keep their trailing separator, so a name can be appended directly.
 * DeleteFolder and ClearAttributes first ask whether the path is itself a symbolic link, so
 * neither works through it on the target. ClearAttributes reaches deeper levels by calling itself,
 * while DeleteFolder stays on one level.
 */
#include "common/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

// A path without a separator is all name; one that ends in a separator has an empty name.
QString FileNameOfPath(const QString& path)
{
    const int cut = path.lastIndexOf(PathDelim);
    QString name = cut < 0 ? path : path.mid(cut + 1);
    if (name.endsWith('"'))
        name.chop(1);
    return name;
}

QString FolderOfPath(const QString& path)
{
    const QString name = FileNameOfPath(path);
    if (name.isEmpty())
        return path;
    // The name may have lost a closing quote; cut what the name really occupied.
    const int cut = path.lastIndexOf(PathDelim);
    // The separator stays: "/a/b.jpg" gives "/a/", and a bare "b.jpg" gives an empty folder.
    return path.left(cut + 1);
}

QString LastPathPart(const QString& path)
{
    if (path.isEmpty())
        return {};
    // A trailing separator is stepped over in the search but kept in the result: "/a/b/" gives
    // "b/".
    int from = path.size() - 1;
    if (path.at(from) == PathDelim)
        --from;
    // For "/" alone from is now -1, which lastIndexOf() would take as the last character, hence
    // the separate case.
    const int cut = from < 0 ? -1 : path.lastIndexOf(PathDelim, from);
    return path.mid(cut + 1);
}

QString LastFolderName(const QString& path)
{
    QString p = path;
    if (p.endsWith(PathDelim))
        p.chop(1);
    return LastPathPart(p);
}

QString JoinPath(const QString& folder, const QString& name)
{
    // An empty folder adds no separator, or a relative name would become a path from the root.
    if (folder.isEmpty() || folder.endsWith(PathDelim))
        return folder + name;
    return folder + PathDelim + name;
}

bool CanCreateFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    if (QFileInfo::exists(fileName))
        return true;
    QFile probe(fileName);
    // NewOnly fails if the file has appeared since the check above, so the probe never empties or
    // removes another program's file.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

const QStringList& PhotoExtensions()
{
    static const QStringList extensions{QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".jpe"),
        QStringLiteral(".jfif"), QStringLiteral(".bmp"), QStringLiteral(".png"), QStringLiteral(".webp"),
        QStringLiteral(".tif"), QStringLiteral(".tiff"), QStringLiteral(".heic"), QStringLiteral(".heif"),
        QStringLiteral(".avif")};
    return extensions;
}

bool IsImageFile(const QString& fileName)
{
    for (const QString& extension : PhotoExtensions())
        if (fileName.contains(extension, Qt::CaseInsensitive))
            return true;
    return false;
}

QString FindFirstImageFile(const QString& folder)
{
    // The listing is unsorted, so "first" is whatever the file system returns first. The folder
    // must end in a separator, as the name is appended as it is.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (IsImageFile(it.fileName()))
            return folder + it.fileName();
    }
    return {};
}

QString FindFirstProgramFile(const QString& folder)
{
    QString base = folder;
    if (!base.endsWith(PathDelim))
        base += PathDelim;
    QDirIterator it(base, QDir::Files | QDir::Executable | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isFile() && it.fileInfo().isExecutable())
            return base + it.fileName();
    }
    return {};
}

namespace {

// The path as lstat() must see it: trailing separators make the kernel follow a link.
QByteArray NativeWithoutTrailingDelims(const QString& path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(PathDelim))
        p.chop(1);
    return QFile::encodeName(p);
}

bool IsSymLinkItself(const QString& path)
{
    // lstat() describes the link, not its target; a path it cannot read counts as no link.
    struct stat st;
    const QByteArray native = NativeWithoutTrailingDelims(path);
    return ::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

bool DeleteFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // A link handed over as the folder goes itself; its target is never entered.
    if (IsSymLinkItself(folder))
        return ::unlink(NativeWithoutTrailingDelims(folder).constData()) == 0;
    QString base = folder;
    if (!base.endsWith(PathDelim))
        base += PathDelim;
    QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        // Only files and links go; a link is removed itself, its target stays.
        if (!it.fileInfo().isDir() || it.fileInfo().isSymLink())
            QFile::remove(base + it.fileName());
    }
    // rmdir() removes only an empty folder, so a sub-folder or an undeletable file keeps it. The
    // answer comes from looking again, not from this call.
    QDir().rmdir(base);
    return !QFileInfo::exists(base) || !QFileInfo(folder).isDir();
}

bool ForceFolders(const QString& path)
{
    if (!path.startsWith(PathDelim))
        return false;
    // Each level is made in turn: "/a/b" tries "/a/", then "/a/b/". Levels made before a failure
    // stay.
    const QStringList parts = path.split(PathDelim, Qt::SkipEmptyParts);
    QString current = QString(PathDelim);
    for (const QString& part : parts) {
        current += part + PathDelim;
        const QFileInfo info(current);
        if (info.isDir())
            continue;
        if (!QDir().mkdir(current))
            return false;
    }
    return true;
}

namespace {

void ClearOne(const QString& path)
{
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0 || S_ISLNK(st.st_mode))
        return;
    // "Normal": readable and writable by the owner, nothing special.
    mode_t mode = st.st_mode & 0777;
    // A file with 0444 becomes 0644; a folder with 0444 becomes 0744, since its entries cannot be
    // reached without the execute bit.
    mode |= S_IRUSR | S_IWUSR;
    if (S_ISDIR(st.st_mode))
        mode |= S_IXUSR;
    ::chmod(native.constData(), mode);
}

} // namespace

bool ClearAttributes(const QString& folder, bool recursive)
{
    // A link handed over as the folder is left alone, and so is its target.
    if (IsSymLinkItself(folder))
        return true;
    QString base = folder;
    if (!base.endsWith(PathDelim))
        base += PathDelim;
    QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString entry = base + it.fileName();
        // Comes before the descent: a sub-folder its owner could not read must be opened up before
        // it can be listed.
        ClearOne(entry);
        const QFileInfo info(entry);
        if (recursive && info.isDir() && !info.isSymLink())
            ClearAttributes(entry + PathDelim, true);
    }
    // Failed changes are not reported, and the folder handed in keeps its own mode.
    return true;
}

QString ShortenPath(const QString& head, const QString& tail, int maxLength)
{
    QString h = head;
    QString text = h + tail;
    // The head loses characters from its end: "/home/me/" and "a.jpg" with a limit of 12 give
    // "/hom...a.jpg". The tail is never cut, so a long one can exceed the limit.
    while (text.size() > maxLength && !h.isEmpty()) {
        h.chop(1);
        text = h + "..." + tail;
    }
    if (h.isEmpty() && text.size() > maxLength)
        text = "..." + tail;
    return text;
}

QString CapitalizeFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString out = text.toLower();
    out[0] = out.at(0).toUpper();
    return out;
}
