/*
 * Carries out an installation from a medium's folder: it reads Install.ini, works out where each
 * source folder goes, creates the target folders, copies the files and registers the result. Load
 * fills a TInstallation from the medium and Run works from those fields, so Load comes first, and
 * changes to InstallDir or InstallPlayer belong between the two. Sources and destinations are
 * paired by their position in the lists. Run records what it did in UsedDestinations and
 * CopiedFiles, from which the uninstaller's lists are then made. Progress and the errors meant for
 * the user leave through callbacks, each of which may be unset.
 */
#include "installer/InstallScript.h"

#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/IniFile.h"
#include "imaging/PhotoFormats.h"
#include "common/SystemSettings.h"
#include <QCursor> // the cursor shapes below need the whole class
#include "platform/AtomicWrite.h"
#include "platform/BusyCursor.h"
#include "platform/MimeTypes.h"
#include "platform/ScreensaverHosts.h"
#include "platform/SystemLocations.h"
#include "uninstaller/InstallList.h"
#include "uninstaller/UninstallCore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <optional>
#include <stdexcept>

namespace Install {

// Scans the text once, one entry per turn of the outer loop. For example, a b;"c;d" gives a, b and
// c;d, followed by four empty entries.
QStringList SplitList(const QString& text)
{
    QStringList entries;
    const int n = text.size();
    // Everything up to and including the space character counts as blank, so tabs and line ends
    // separate entries too.
    int i = 0;
    const auto skipBlanks = [&] {
        while (i < n && text.at(i) <= QChar(' '))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString entry;
        if (text.at(i) == '"') {
            ++i;
            while (i < n) {
                if (text.at(i) == '"') {
                    // A doubled quote adds one quote and the entry goes on: "a""b" reads as a"b. A
                    // single quote closes the entry, and a missing closing quote lets it run to
                    // the end of the text.
                    if (i + 1 < n && text.at(i + 1) == '"') {
                        entry += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text.at(i++);
            }
        } else {
            while (i < n && text.at(i) != ';' && text.at(i) > QChar(' '))
                entry += text.at(i++);
        }
        // An empty entry is kept, so that the later ones hold their positions: ;b gives an empty
        // entry and then b. The positions matter because they pair sources with destinations and
        // because two of them have a fixed role.
        entries << entry;
        skipBlanks();
        if (i < n && text.at(i) == ';') {
            ++i;
            skipBlanks();
            if (i == n)
                entries << QString();
        }
    }
    // With the length fixed at MaxEntries, PlayerEntry and UninstallEntry are valid positions in
    // any list returned here.
    while (entries.size() > MaxEntries)
        entries.removeLast();
    while (entries.size() < MaxEntries)
        entries << QString();
    return entries;
}

TInstallIni ReadInstallIni(const QString& folder)
{
    // The file is looked up without regard to letter case, as a medium may spell its name
    // differently.
    const QString ini = SystemLocations::ResolveCase(folder, QStringLiteral("Install.ini"));
    TInstallIni result;
    result.LogoFile = ReadIniValue(ini, QStringLiteral("logo"), QStringLiteral("filename"));
    result.ProductName = ReadIniValue(ini, QStringLiteral("program"), QStringLiteral("name"));
    result.Sources = SplitList(ReadIniValue(ini, QStringLiteral("install"), QStringLiteral("source")));
    result.Destinations = SplitList(ReadIniValue(ini, QStringLiteral("install"), QStringLiteral("destination")));
    return result;
}

namespace {

// Strips every trailing delimiter but leaves a lone "/" alone, since an empty string would no
// longer name the root.
QString WithoutTrailingDelim(QString path)
{
    while (path.size() > 1 && path.endsWith(PathDelim))
        path.chop(1);
    return path;
}

} // namespace

QString ResolveDestination(const QString& entry, const QString& installDir)
{
    if (entry.startsWith(PathDelim))
        return entry;
    const QString dir = WithoutTrailingDelim(installDir);
    // The word is matched in any letter case, and only at the start of the entry.
    static const QString word = QStringLiteral("INSTALLDIR");
    if (entry.toUpper().startsWith(word)) {
        // INSTALLDIR../Name (or the old INSTALLDIR..\Name): Name beside the installation folder.
        if (entry.contains(QStringLiteral("../")) || entry.contains(QStringLiteral("..\\"))) {
            // Skips the word's ten letters and the two dots, so the tail keeps its separator: with
            // /opt/Suite/Glimmora as the installation folder, INSTALLDIR../Name leaves /Name and
            // gives /opt/Suite/Name.
            QString tail = entry.mid(word.size() + 2);
            tail.replace('\\', PathDelim);
            const QString parent = WithoutTrailingDelim(FolderOfPath(dir));
            // A parent of "/" becomes empty because the tail already starts with "/"; otherwise
            // the result would start with two.
            return (parent == QStringLiteral("/") ? QString() : parent) + tail;
        }
        return dir + PathDelim;
    }
    return dir + PathDelim + entry;
}

QString CapitalizedName(const QString& name)
{
    // Lowering everything first means capitals inside a word are lost: "MY photoAlbum" becomes "My
    // Photoalbum". Only a space starts a new word, so "foo-bar" becomes "Foo-bar".
    QString out = name.toLower();
    for (int i = 0; i < out.size(); ++i)
        if (i == 0 || out.at(i - 1) == ' ')
            out[i] = out.at(i).toUpper();
    return out;
}

// Walks down from the root, with Current holding the real spelling of the levels done so far and
// ending in "/". Levels created before a failure are not removed again.
QString CreateFoldersCapitalized(const QString& path, QString* failed)
{
    // Only absolute paths are accepted, as the walk starts at "/"; a relative one is reported
    // whole in Failed.
    if (!path.startsWith(PathDelim)) {
        if (failed)
            *failed = path;
        return {};
    }
    // ~/.local/opt, as the platform spells it.
    const QString fixedRoot = WithoutTrailingDelim(
        FolderOfPath(WithoutTrailingDelim(FolderOfPath(SystemLocations::DefaultInstallDir(QStringLiteral("x"))))));
    QString current = QStringLiteral("/");
    for (const QString& level : path.split(PathDelim, Qt::SkipEmptyParts)) {
        // An existing level is taken in the spelling it has on disk, so "photos" goes into an
        // existing "Photos" instead of creating a second folder beside it.
        QString next = SystemLocations::ResolveCase(current, level);
        if (QFileInfo::exists(next) && !QFileInfo(next).isDir()) {
            // A file of that name (in any letter case) is in the way.
            if (failed)
                *failed = next;
            return {};
        }
        if (!QFileInfo(next).isDir()) {
            const QString given = current + level;
            // Keeps the spelling of a level that is the fixed root or lies above it. With a root
            // of /home/u/.local/opt, a missing /home/u/.local is created as given, while a folder
            // below opt is capitalised. The added delimiter stops /home/u/.loc from matching as a
            // beginning of .local.
            const bool keepSpelling = fixedRoot == given || fixedRoot.startsWith(given + PathDelim) ||
                                      level == QStringLiteral(".") || level == QStringLiteral("..");
            next = current + (keepSpelling ? level : CapitalizedName(level));
            if (!QFileInfo(next).isDir() && !QDir().mkdir(next)) {
                if (failed)
                    *failed = next;
                return {};
            }
        }
        current = next + PathDelim;
    }
    return current;
}

QString ProgramFileIn(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Executable | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QFileInfo info(dir.filePath(name));
        // The listing also takes in system entries, which can be links that lead nowhere, sockets
        // or pipes; this check passes only real files that can be run.
        if (info.isFile() && info.isExecutable())
            return dir.filePath(name);
    }
    return {};
}

QString ProgramExeOf(const QString& programFile)
{
    const QString name = FileNameOfPath(programFile);
    const int underscore = name.indexOf('_');
    return underscore < 0 ? name : name.left(underscore);
}

// The order matters: ProgramExe is derived from ProgramFile, and the default folder from
// ProductName. InstallDir ends in "/" after this call, until Run replaces it.
void TInstallation::Load(const QString& sourceDir)
{
    SourceDir = sourceDir;
    const TInstallIni ini = ReadInstallIni(sourceDir);
    ProductName = ini.ProductName;
    LogoFile = ini.LogoFile;
    Sources = ini.Sources;
    Destinations = ini.Destinations;
    ProgramFile = ProgramFileIn(SystemLocations::ResolveCasePath(JoinPath(sourceDir, QStringLiteral("DATA/BIN/PROGRAM"))));
    ProgramExe = ProgramExeOf(ProgramFile);
    InstallDir = DefaultInstallDir();
}

QString TInstallation::DefaultInstallDir() const
{
    return SystemLocations::DefaultInstallDir(ProductName) + PathDelim;
}

QString TInstallation::RegisteredFolder() const { return ReadInstallPath(ProductName); }

// A key alone is not enough: when the registered folder no longer holds the program, the product
// counts as not installed. Without a program on the medium there is no name to look for, and the
// answer is false as well.
bool TInstallation::AlreadyInstalled() const
{
    if (ProductName.isEmpty() || !ProductKeyExists(ProductName))
        return false;
    const QString folder = RegisteredFolder();
    return !folder.isEmpty() && !ProgramExe.isEmpty() && QFileInfo::exists(JoinPath(folder, ProgramExe));
}

namespace {

// Copies Source onto Target, readable and writable by the owner, executable when Source is. An
// older file or a link of that name is replaced, never written through; a copy cut short (a
// full disk, a kill) leaves the older file as it was and nothing beside it.
bool CopyOver(const QString& source, const QString& target)
{
    // Only the executable property is carried over from the source; its other permissions are not,
    // so files from a read-only medium can still be changed and replaced later.
    const int mode = QFileInfo(source).isExecutable() ? 0755 : 0644;
    QString error;
    if (CopyFileAtomically(source, target, &error, {.Mode = mode, .ThroughLink = false}))
        return true;
    qWarning("installer: %s", qUtf8Printable(error));
    return false;
}

// An entry is two fields of one length byte and 50 name bytes: 2 * 51 = 102. The second field, the
// folder, therefore starts at byte 51.
constexpr qsizetype AlbumEntrySize = 102;
constexpr qsizetype AlbumFolderLengthAt = 51;
constexpr int AlbumFieldSize = 50;
const QString AlbumIndexName = QStringLiteral("Album.avq");

// The whole entries of an index file; a torn last entry is no entry.
std::optional<QByteArray> ReadAlbumEntries(const QString& path)
{
    QFile file(path);
    // No value means the index could not be read, which is different from an index without
    // entries; the merge stops on the first and goes on with the second.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // Cuts to a multiple of the entry size: 250 bytes become 204, two entries. Entries appended
    // after a torn one would otherwise start at the wrong offset.
    bytes.truncate(bytes.size() / AlbumEntrySize * AlbumEntrySize);
    return bytes;
}

// The folder of entry At in upper case (the albums compare folders by ASCII upper case); empty
// for a deleted entry.
QByteArray AlbumEntryFolder(const QByteArray& entries, qsizetype at)
{
    // At must be below the number of whole entries; it is not checked here.
    const char* base = entries.constData() + at * AlbumEntrySize + AlbumFolderLengthAt;
    // The length byte is read as unsigned, since a value above 127 could otherwise turn negative,
    // and is capped at 50. The last byte read is then at most 51 + 50 = 101, still inside the
    // entry.
    const int length = qMin(int(uchar(base[0])), AlbumFieldSize);
    return QByteArray(base + 1, length).toUpper();
}

// The link test is needed because isFile follows links and would accept a link to a file.
bool IsRegularFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

} // namespace

bool MergeAlbumIndex(const QString& mediumIndex, const QString& installedIndex)
{
    const std::optional<QByteArray> medium = ReadAlbumEntries(mediumIndex);
    std::optional<QByteArray> installed = ReadAlbumEntries(installedIndex);
    if (!medium || !installed)
        return false;
    // Collects the folders in use. Deleted entries have none and are left out, so they do not keep
    // an album of the medium from being added.
    QSet<QByteArray> used;
    for (qsizetype k = 0; k < installed->size() / AlbumEntrySize; ++k)
        if (const QByteArray folder = AlbumEntryFolder(*installed, k); !folder.isEmpty())
            used.insert(folder);
    const qsizetype before = installed->size();
    for (qsizetype k = 0; k < medium->size() / AlbumEntrySize; ++k) {
        const QByteArray folder = AlbumEntryFolder(*medium, k);
        if (folder.isEmpty() || used.contains(folder))
            continue;
        // Marking the folder as used also keeps a second entry of the medium with the same folder
        // from being added.
        used.insert(folder);
        // The raw entry is appended unchanged after the user's own, which keep their order and
        // place.
        installed->append(medium->mid(k * AlbumEntrySize, AlbumEntrySize));
    }
    if (installed->size() == before)
        return true; // nothing to add: the user's index stays as it is
    return WriteFileAtomically(installedIndex, *installed);
}

bool TInstallation::CopyFolderFiles(const QString& source, const QString& target)
{
    // A source folder that does not exist lists no names and counts as success; only one that
    // exists and cannot be read is a failure.
    const QDir dir(source);
    if (dir.exists() && !QFileInfo(source).isReadable())
        return false;
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Name);
    // The maximum counts sub-folders too, because the position below advances for each name before
    // folders are skipped; the gauge so reaches its end.
    if (!names.isEmpty() && OnGaugeMax)
        OnGaugeMax(int(names.size()));
    int position = 0;
    for (const QString& name : names) {
        if (OnFileLabel)
            OnFileLabel(ShortenPath(target, QString(PathDelim) + name, 50));
        if (OnGaugePosition)
            OnGaugePosition(++position);
        // Folders are not copied; a file that cannot be copied is skipped.
        if (QFileInfo(dir.filePath(name)).isDir())
            continue;
        if (name.compare(AlbumIndexName, Qt::CaseInsensitive) == 0) {
            // The user's albums are listed in the index already installed.
            const QString installed = SystemLocations::ResolveCase(target, AlbumIndexName);
            // An index that is a link does not get here; it takes the ordinary copy below, which
            // replaces the link itself.
            if (IsRegularFile(installed)) {
                if (MergeAlbumIndex(dir.filePath(name), installed))
                    CopiedFiles << installed;
                // The copy is skipped even when the merge failed, as it would overwrite the user's
                // list of albums.
                continue;
            }
        }
        if (CopyOver(dir.filePath(name), JoinPath(target, name)))
            CopiedFiles << JoinPath(target, name);
    }
    // The gauge and the label are cleared for the next source folder, which starts its own count.
    if (OnGaugePosition)
        OnGaugePosition(0);
    if (OnFileLabel)
        OnFileLabel(QString());
    return true;
}

bool TInstallation::WriteInstallLists()
{
    // Paths are cleaned before they are compared, so a trailing "/" or a ".." does not make one
    // folder look like two. The player's folder gets a list of its own only when it differs from
    // the installation folder.
    QStringList roots{QDir::cleanPath(InstallDir)};
    const QString player = UsedDestinations.value(PlayerEntry);
    if (!player.isEmpty() && !roots.contains(QDir::cleanPath(player)))
        roots << QDir::cleanPath(player);
    bool written = true;
    for (const QString& root : roots) {
        // The delimiter at the end keeps a neighbour out: /opt/Glimmora2/a does not start with
        // /opt/Glimmora/. It also leaves out the root folder itself.
        const QString prefix = root + PathDelim;
        // An earlier installation into this folder keeps what it listed.
        QStringList entries = Uninstall::ReadInstallList(root).value_or(QStringList());
        // Folders are listed with a trailing "/" and files without: below /opt/Glimmora, the
        // target /opt/Glimmora/Help becomes "Help/" and a file in it "Help/a.html".
        for (const QString& target : UsedDestinations) {
            const QString clean = QDir::cleanPath(target);
            if (!target.isEmpty() && clean.startsWith(prefix))
                entries << clean.mid(prefix.size()) + PathDelim;
        }
        for (const QString& file : CopiedFiles) {
            const QString clean = QDir::cleanPath(file);
            if (clean.startsWith(prefix))
                entries << clean.mid(prefix.size());
        }
        if (entries.isEmpty())
            continue; // nothing was put there
        QString error;
        if (!Uninstall::WriteInstallList(root, entries, &error)) {
            qWarning("installer: the list of installed files is not written: %s", qUtf8Printable(error));
            // A failure is remembered, but the other folder still gets its list.
            written = false;
        }
    }
    return written;
}

// Asks the uninstaller's own rule, so that installing and removing cannot disagree about a folder.
QString DestinationRefusedReason(const QString& folder)
{
    return Uninstall::RefusedFolderReason(folder);
}

// Works in a fixed order: check all folders, create and copy, write the uninstaller's lists, then
// the product keys, the shortcuts and the uninstall entries. A refused folder ends it before
// anything is created.
bool TInstallation::Run()
{
    TBusyCursor busy;
    UsedDestinations = QStringList();
    // Filled with empty entries up front, so that the positions used further down exist even when
    // their destinations are skipped.
    for (int k = 0; k < MaxEntries; ++k)
        UsedDestinations << QString();
    CopiedFiles.clear();
    QString failed;
    // A folder the uninstaller would refuse to remove (the home folder, /, a system folder) is
    // no installation folder; nor is one for any product of the medium.
    QStringList folders{InstallDir};
    // Takes the same entries as the copying loop below; the two conditions must stay alike, or a
    // folder could be created without having been checked. The player's entries are told by the
    // name in their destination, not by their position.
    for (int k = 0; k < MaxEntries; ++k)
        if (const QString destination = Destinations.value(k); !destination.isEmpty() &&
                                                                 (InstallPlayer || !destination.toUpper().contains(QStringLiteral("REELVANE"))))
            folders << ResolveDestination(destination, InstallDir);
    for (const QString& folder : std::as_const(folders)) {
        const QString refused = DestinationRefusedReason(folder);
        if (!refused.isEmpty()) {
            if (OnError)
                OnError(Res::FormatText("DestinationRefused", {WithoutTrailingDelim(folder), refused}));
            return false;
        }
    }
    const QString created = CreateFoldersCapitalized(InstallDir + PathDelim, &failed);
    if (created.isEmpty()) {
        if (OnError)
            OnError(Res::FormatText("CantCreateDirectory", failed));
        return false;
    }
    // From here on the folder has the spelling it was created with, and the destinations below are
    // resolved against it. A new folder given as "my photos" is "My Photos" by now.
    InstallDir = WithoutTrailingDelim(created);
    for (int k = 0; k < MaxEntries; ++k) {
        const QString destination = Destinations.value(k);
        if (!InstallPlayer && destination.toUpper().contains(QStringLiteral("REELVANE")))
            continue;
        if (destination.isEmpty())
            continue;
        const QString target = CreateFoldersCapitalized(ResolveDestination(destination, InstallDir), &failed);
        if (target.isEmpty()) {
            // Written before leaving, so that the uninstaller knows what was put in place up to
            // this point.
            WriteInstallLists();
            if (OnError)
                OnError(Res::FormatText("CantCreateDirectory", failed));
            return false;
        }
        UsedDestinations[k] = WithoutTrailingDelim(target);
        const QString source = Sources.value(k);
        // A destination without a source is only created, and still recorded as used.
        if (source.isEmpty())
            continue;
        if (!CopyFolderFiles(SystemLocations::ResolveCasePath(JoinPath(SourceDir, source)), UsedDestinations[k])) {
            WriteInstallLists();
            return false;
        }
        // The program goes in under its own name.
        if (k == 0 && !ProgramFile.isEmpty() && FileNameOfPath(ProgramFile) != ProgramExe) {
            // Glimmora_1.6, just copied with its folder, is copied again as Glimmora, replacing a
            // program of an earlier installation, and the first copy is then removed.
            const QString copied = JoinPath(UsedDestinations[k], FileNameOfPath(ProgramFile));
            const QString program = JoinPath(UsedDestinations[k], ProgramExe);
            if (CopyOver(copied, program)) {
                CopiedFiles << program;
                // The versioned name leaves the list only when its file is really gone; if it
                // stays, the uninstaller still has to know of it.
                if (QFile::remove(copied))
                    CopiedFiles.removeAll(copied);
            }
        }
    }
    // Comes before the registration, so the lists exist even when one of the later steps returns
    // early.
    WriteInstallLists();
    if (OnStatus)
        OnStatus(Res::Text("UpdatingRegistry"));
    // Empty when the player was not chosen or the medium has no destination for it; the steps for
    // the player below depend on this.
    const QString player = UsedDestinations[PlayerEntry];
    TResult keys = WriteProductKey(ProductName, InstallDir + PathDelim);
    // Reached only when the first key was written, so the single check below reports whichever of
    // the two failed.
    if (keys && !player.isEmpty())
        keys = WriteProductKey(QStringLiteral("Reelvane"), player + PathDelim);
    if (!keys) {
        if (OnError)
            OnError(keys.Text());
        return false;
    }
    if (OnStatus)
        OnStatus(Res::Text("CreatingIcons"));
    const QString program = JoinPath(InstallDir, ProgramExe);
    CreateShortcut(program, spDesktop, ProgramExe);
    // The menu's entry opens the photo formats: "Open with" in a file manager offers it.
    CreateShortcut(program, spProgramGroup, ProgramExe, nullptr, PhotoFormats::OpenableMimeTypes());
    // Problems here and with the screensaver go to the log only; the installation goes on.
    for (const QString& problem : MimeTypes::UpdateApplicationDatabase().Problems)
        qWarning().noquote() << "install:" << problem;
    CreateShortcut(JoinPath(InstallDir, QStringLiteral("PhotoHelp.html")), spProgramGroup, ProgramExe);
    CreateShortcut(JoinPath(InstallDir, QStringLiteral("Uninstall")), spProgramGroup, ProgramExe);
    // The screensaver is listed with the desktop's screensaver hosts, to be chosen there.
    if (const QFileInfo saver(JoinPath(InstallDir, QStringLiteral("Quilme"))); saver.isFile() && saver.isExecutable()) {
        QString problem;
        const QString command = ScreensaverHosts::HackCommand(saver.absoluteFilePath(), &problem);
        // An empty command is turned into a result holding its problem, so that one loop reports
        // both kinds of failure.
        const ScreensaverHosts::TResult listed = command.isEmpty() ? ScreensaverHosts::TResult {{}, {problem}}
                                                                   : ScreensaverHosts::Register(command);
        for (const QString& p : listed.Problems)
            qWarning().noquote() << "install: the screensaver is not listed:" << p;
    }
    if (InstallPlayer && !player.isEmpty()) {
        CreateShortcut(JoinPath(player, QStringLiteral("Reelvane")), spProgramGroup, QStringLiteral("Reelvane"));
        CreateShortcut(JoinPath(player, QStringLiteral("Uninstall")), spProgramGroup, QStringLiteral("Reelvane"));
        CreateShortcut(JoinPath(player, QStringLiteral("DiaHelp.html")), spProgramGroup, QStringLiteral("Reelvane"));
        // The player's program is looked up in the installed folder: the first executable file
        // there in name order.
        RegisterSlideshowFileType(player, FileNameOfPath(ProgramFileIn(player)));
        if (const TResultOf<bool> entry = WriteUninstallEntry(player, QStringLiteral("Reelvane")); !entry) {
            if (OnError)
                OnError(entry.Text());
            return false;
        }
    }
    // The editor's entry comes last and uses the folder of its uninstaller, not InstallDir. A
    // failed entry for the player returns before this one is written.
    if (const TResultOf<bool> entry = WriteUninstallEntry(UsedDestinations[UninstallEntry], ProgramExe); !entry) {
        if (OnError)
            OnError(entry.Text());
        return false;
    }
    return true;
}

} // namespace Install
