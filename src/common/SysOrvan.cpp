/*
 * Brings together start-up globals, path and folder work, picture sizes, the program's main window
 * and the install path in the registry. SetStartupGlobals has to run before anything relies on
 * ProgramDir, and it also installs the dialog placement. The path and size calculations depend on
 * their arguments, while the folder routines act on the disk and leave symbolic links' targets
 * alone. The window routines choose from Qt's own list of top-level windows, so they need a
 * running QApplication.
 */
#include "common/SysOrvan.h"
#include "common/DialogPlacement.h"
#include "common/SystemSettings.h"
#include "platform/Registry.h"
#include "platform/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

QString ProgramDir;
unsigned ProductKind = 0;
QString AppName;

void SetStartupGlobals(unsigned productKind, const QString& appName)
{
    // Later changes of the working directory do not move ProgramDir.
    ProgramDir = QDir::currentPath();
    ProductKind = productKind;
    AppName = appName;
    InstallDialogPlacement(); // captions fitted, dialogs centred on the window that asked
}

void ClearStartupGlobals()
{
    ProgramDir.clear();
    ProductKind = 0;
    AppName.clear();
}

QString FileNameOfPath(const QString& path)
{
    const int cut = path.lastIndexOf(PathDelim);
    QString name = cut < 0 ? path : path.mid(cut + 1);
    // A quoted command path such as "/opt/a/run" with its quotes yields run; the opening quote
    // stays in the folder part.
    if (name.endsWith('"'))
        name.chop(1);
    return name;
}

QString FolderOfPath(const QString& path)
{
    // An empty name means the path already is a folder, so it is returned unchanged.
    const QString name = FileNameOfPath(path);
    if (name.isEmpty())
        return path;
    // The name may have lost a closing quote; cut what the name really occupied.
    const int cut = path.lastIndexOf(PathDelim);
    return path.left(cut + 1);
}

QString LastPathPart(const QString& path)
{
    if (path.isEmpty())
        return {};
    int from = path.size() - 1;
    // Skipping the last separator makes the search find the one before it: "/pics/2020/" gives
    // "2020/", with its separator.
    if (path.at(from) == PathDelim)
        --from;
    const int cut = from < 0 ? -1 : path.lastIndexOf(PathDelim, from);
    return path.mid(cut + 1);
}

QString LastFolderName(const QString& path)
{
    // With the separator gone first, "/pics/2020/" gives "2020"; "/" gives an empty name.
    QString p = path;
    if (p.endsWith(PathDelim))
        p.chop(1);
    return LastPathPart(p);
}

QString JoinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || folder.endsWith(PathDelim))
        return folder + name;
    return folder + PathDelim + name;
}

bool CanCreateFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    // An existing file counts as creatable without a test of whether it can be written.
    if (QFileInfo::exists(fileName))
        return true;
    QFile probe(fileName);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

bool IsImageFile(const QString& fileName)
{
    // The extension may stand anywhere and in any case, so "a.jpg.txt" counts; "a.png" does not.
    const QString upper = fileName.toUpper();
    return upper.contains(".BMP") || upper.contains(".JPG") || upper.contains(".JPEG");
}

QString FindFirstImageFile(const QString& folder)
{
    // Names come in the file system's order. The result is folder plus name, so the folder must
    // bring its separator.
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
        // Executable means that this user may run it, whatever the extension.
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
    // Stops at one character so that the root "/" does not become an empty path.
    while (p.size() > 1 && p.endsWith(PathDelim))
        p.chop(1);
    return QFile::encodeName(p);
}

bool IsSymLinkItself(const QString& path)
{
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
    // Hidden and System are needed so that dot files and broken links are listed too; one left
    // behind would keep rmdir() from working.
    QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        // Only files and links go; a link is removed itself, its target stays.
        if (!it.fileInfo().isDir() || it.fileInfo().isSymLink())
            QFile::remove(base + it.fileName());
    }
    QDir().rmdir(base);
    // True means that the folder is gone, whichever step above removed it.
    return !QFileInfo::exists(base) || !QFileInfo(folder).isDir();
}

bool ForceFolders(const QString& path)
{
    // Only absolute paths are taken, because the levels are built up from the root.
    if (!path.startsWith(PathDelim))
        return false;
    const QStringList parts = path.split(PathDelim, Qt::SkipEmptyParts);
    QString current = QString(PathDelim);
    for (const QString& part : parts) {
        current += part + PathDelim;
        const QFileInfo info(current);
        // isDir() follows links, so a link to a folder serves as an existing level.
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
    // chmod() follows links, so without this return the target's mode would change.
    if (::lstat(native.constData(), &st) != 0 || S_ISLNK(st.st_mode))
        return;
    // "Normal": readable and writable by the owner, nothing special.
    mode_t mode = st.st_mode & 0777;
    // Bits are only added here: 0555 becomes 0755, and group and others keep what they had.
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
        // The mode changes before the entry is examined and entered, so a sub-folder without read
        // permission can still be listed.
        ClearOne(entry);
        const QFileInfo info(entry);
        // Linked folders are not entered, which keeps the walk inside the tree and out of loops.
        if (recursive && info.isDir() && !info.isSymLink())
            ClearAttributes(entry + PathDelim, true);
    }
    return true;
}

QString ShortenPath(const QString& head, const QString& tail, int maxLength)
{
    QString h = head;
    QString text = h + tail;
    // The first cut adds three dots, so the text can grow before it shrinks: 14 characters with a
    // limit of 12 go to 16, then down to 12.
    while (text.size() > maxLength && !h.isEmpty()) {
        h.chop(1);
        text = h + "..." + tail;
    }
    // Also serves a head that was empty from the start, where the loop never ran.
    if (h.isEmpty() && text.size() > maxLength)
        text = "..." + tail;
    return text;
}

QString CapitalizeFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    // The rest is lowered as well: "MY Photo" becomes "My photo".
    QString out = text.toLower();
    out[0] = out.at(0).toUpper();
    return out;
}

QSize FitInBox(QSize picture, int maxWidth, int maxHeight)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return {maxWidth, maxHeight};
    // The side with the smaller ratio fills the box, and the other is rounded: 300x200 in 90x90
    // gives 0.3 and 0.45, so 90x60.
    const double rx = double(maxWidth) / picture.width();
    const double ry = double(maxHeight) / picture.height();
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    if (rx >= ry)
        return {int(std::nearbyint(picture.width() * ry)), maxHeight};
    return {maxWidth, int(std::nearbyint(picture.height() * rx))};
}

QSize FitImageToPictureSize(QSize control, QSize picture)
{
    const qint64 w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0)
        return control;
    // A portrait picture keeps the control's height, others its width: a 300x200 control becomes
    // 100x200 for a 100x200 picture.
    if (w < h)
        return {int(w * control.height() / h), control.height()};
    return {control.width(), int(h * control.width() / w)};
}

void FitImageToPicture(QWidget* imageControl, QSize picture)
{
    // The control's present size is the starting point, so calls build on each other: once
    // 100x200, it becomes 100x50 for a 200x100 picture.
    if (imageControl)
        imageControl->resize(FitImageToPictureSize(imageControl->size(), picture));
}

QSize ShrinkToScreen(QSize picture, QSize screen)
{
    int w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0 || screen.width() <= 0 || screen.height() <= 0)
        return {w, h};
    // Both sides shrink together until both fit; a picture that fits already is not enlarged. The
    // cut fractions can shift the proportions slightly.
    while (w > screen.width() || h > screen.height()) {
        w = int(static_cast<long double>(w) * 0.99L);
        h = int(static_cast<long double>(h) * 0.99L);
    }
    return {w, h};
}

QSize ShrinkToScreen(QSize picture)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, 1024x768 stands in, so the result is still bounded.
    return ShrinkToScreen(picture, screen ? screen->size() : QSize(1024, 768));
}

namespace {

// A parentless window whose closing ends the program (what Qt counts for quitting).
bool IsProgramWindow(const QWidget* w)
{
    if (!w->isWindow() || w->parentWidget() || !w->testAttribute(Qt::WA_QuitOnClose))
        return false;
    // These are top-level windows to Qt as well, but passing ones that must not be taken for the
    // main window.
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

} // namespace

QWidget* ProgramMainWindow()
{
    if (QWidget* active = QApplication::activeWindow()) {
        QWidget* top = active->window();
        // Climbs from a dialog to its owner. A parent may be a widget inside a window, so window()
        // is asked at each step.
        while (top->parentWidget())
            top = top->parentWidget()->window();
        if (IsProgramWindow(top))
            return top;
    }
    // With no usable active window, a candidate is accepted only if it is the only one of its
    // kind.
    QWidget* shown = nullptr;
    QWidget* hidden = nullptr;
    int shownCount = 0, hiddenCount = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!IsProgramWindow(w))
            continue;
        if (w->isVisible()) {
            shown = w;
            ++shownCount;
        } else {
            hidden = w;
            ++hiddenCount;
        }
    }
    // Visible windows outrank hidden ones; two visible ones give null rather than a guess, even if
    // just one is hidden.
    if (shownCount > 0)
        return shownCount == 1 ? shown : nullptr;
    return hiddenCount == 1 ? hidden : nullptr;
}

void HideTaskbarButton(QWidget* window)
{
    if (!window)
        return;
    // Any widget inside the window may be handed in.
    QWidget* w = window->window();
    const bool visible = w->isVisible();
    // Both states are read before the flag changes, since setting it hides the window and can
    // alter the attribute.
    const bool endsProgram = w->testAttribute(Qt::WA_QuitOnClose);
    if (visible)
        w->hide();
    w->setWindowFlag(Qt::Tool, true);
    // Qt takes a tool window out of the windows whose closing ends the program; this one
    // still is the program's window.
    w->setAttribute(Qt::WA_QuitOnClose, endsProgram);
    // A window that was hidden before stays hidden.
    if (visible)
        w->show();
}

void HideTaskbarButton()
{
    // Null, when no single main window is found, makes this do nothing.
    HideTaskbarButton(ProgramMainWindow());
}

QString ExeBaseNameOf(const QString& executablePath)
{
    QString base = QFileInfo(executablePath).fileName();
    const int dot = base.lastIndexOf('.');
    // The extension goes first, then everything from the first underscore: "Player_1.2.bin"
    // becomes "Player_1.2", then "Player".
    if (dot > 0)
        base = base.left(dot);
    const int underscore = base.indexOf('_');
    if (underscore >= 0)
        base = base.left(underscore);
    return base;
}

QString ExeBaseName()
{
    return ExeBaseNameOf(QCoreApplication::applicationFilePath());
}

QString ProductKeyPath(const QString& keyName)
{
    return "SOFTWARE\\Orvan Software\\" + keyName;
}

QString ReadInstallPath(const QString& keyName)
{
    // The name is checked before it becomes part of a registry path; a refused name and a missing
    // value both give an empty string.
    if (!IsValidProductKeyName(keyName))
        return {};
    return Registry::ReadString(THive::LocalMachine, ProductKeyPath(keyName), "Path").value_or(QString());
}

void RunProgram(const QString& target)
{
    // The caller goes on either way; the failure is at least told.
    if (!Shell::OpenTarget(target))
        qWarning("Cannot open %s: no program could be started for it", qUtf8Printable(target));
}
