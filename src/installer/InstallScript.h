#pragma once
// The installer without its windows: Install.ini, where each source folder goes, the folders
// created with capitalised names, the copying, the product keys, the uninstall entries, the
// shortcuts and the slideshow file type.
#include <QString>
#include <QStringList>
#include <functional>

namespace Install {

// Only this many entries of the source and destination lists are used.
inline constexpr int MaxEntries = 7;
// Entries with a fixed role: the player's folder and the folder of the editor's uninstaller.
inline constexpr int PlayerEntry = 4;
inline constexpr int UninstallEntry = 5;

// A ";"-separated list; an entry holding spaces is enclosed in double quotes (a doubled quote
// inside stands for one); an unquoted entry also ends at a space. Always MaxEntries entries:
// further ones are dropped, missing ones are empty.
QStringList SplitList(const QString& text);

struct TInstallIni {
    QString LogoFile;    // [logo] filename, relative to the medium's folder
    QString ProductName; // [program] name
    QStringList Sources, Destinations;
};
// Install.ini in Folder; every key missing reads as empty.
TInstallIni ReadInstallIni(const QString& folder);

// Why Folder cannot be an installation folder (the uninstaller could never remove it): not
// absolute, the root, the home folder or a folder above it, a system folder. Empty when it can.
QString DestinationRefusedReason(const QString& folder);

// Where a destination entry goes for the installation folder InstallDir:
//   an absolute path stays as it is;
//   "INSTALLDIR" is InstallDir + "/" (anything after the word is ignored), except
//   "INSTALLDIR../Name", the folder Name beside InstallDir;
//   anything else is InstallDir + "/" + the entry.
QString ResolveDestination(const QString& entry, const QString& installDir);

// A new folder's name: lower case, then upper case at its start and after each space.
QString CapitalizedName(const QString& name);
// Creates Path level by level. A level that exists keeps its spelling (an exact match first,
// then one that ignores letter case); a new level gets CapitalizedName, except the levels of
// the suite's default installation root (~/.local/opt), which keep their lower case. Answers
// the path as it now exists (with a trailing "/"); empty when a level cannot be created, with
// that level's full path in Failed.
QString CreateFoldersCapitalized(const QString& path, QString* failed = nullptr);

// The first program file in Folder, in name order (as the old listings came); empty when none.
QString ProgramFileIn(const QString& folder);
// The name a program file is installed under: its file name up to the first "_"
// (Glimmora_1.6 -> Glimmora).
QString ProgramExeOf(const QString& programFile);

// The editor's album index (Album.avq: entries of 102 bytes, name length and 50 name bytes,
// folder length and 50 folder bytes; a folder length of 0 marks a deleted album). The medium's
// index lists the album "Example" for a first installation; an index already installed is the
// user's list of albums (an earlier installation, or the albums kept when it was removed) and is
// never replaced: only the medium's albums whose folder no album of the installed index uses are
// appended to it. The installed index is written beside and renamed over. False when either index
// cannot be read or the result cannot be written (the installed index is then unchanged).
bool MergeAlbumIndex(const QString& mediumIndex, const QString& installedIndex);

class TInstallation {
public:
    QString SourceDir;   // the medium's folder (ProgramDir)
    QString ProductName;
    QString LogoFile;    // relative to SourceDir
    QString InstallDir;  // without a trailing "/"; Run sets the spelling it was created with
    QString ProgramFile; // the program on the medium (DATA/BIN/PROGRAM)
    QString ProgramExe;  // the name it is installed under
    QStringList Sources, Destinations;
    bool InstallPlayer = true;
    QStringList UsedDestinations; // the target of each entry processed, empty for skipped ones
    QStringList CopiedFiles;      // every file written so far, as a full path

    // Progress: the current file's label, the gauge, the status line, and errors the user must
    // see (a folder that cannot be created, a registry that cannot be written).
    std::function<void(const QString&)> OnFileLabel;
    std::function<void(int)> OnGaugeMax;
    std::function<void(int)> OnGaugePosition;
    std::function<void(const QString&)> OnStatus;
    std::function<void(const QString&)> OnError;

    // The medium in SourceDir: Install.ini and the program file.
    void Load(const QString& sourceDir);
    // The default installation folder for the product (with a trailing "/").
    QString DefaultInstallDir() const;
    // Whether the product is installed: its key exists and its program is in the registered
    // folder.
    bool AlreadyInstalled() const;
    QString RegisteredFolder() const;

    // Copies, registers and creates the shortcuts. False when a step failed (files copied and
    // folders created so far stay). Once copying has begun, the installation folder and the
    // player's folder each get the list of what was put into them (WriteInstallLists), also
    // when a later step fails.
    bool Run();
    // Writes the list the uninstaller removes by (uninstaller/InstallList.h) into the
    // installation folder and the player's folder: the files of CopiedFiles and the target
    // folders of UsedDestinations below that folder, relative to it, joined with the entries of
    // a list already there (an earlier installation into the same folder). A file or folder
    // outside both folders is listed nowhere. False when a list cannot be written (the
    // uninstaller then removes by the medium's names).
    bool WriteInstallLists();
    // Copies the files (not the folders) of Source into Target, each written beside its name
    // and renamed over an older file; a file that cannot be copied is skipped. An album index is
    // merged into the one Target already holds (in any letter case) instead (MergeAlbumIndex).
    // Each file written is added to CopiedFiles. False when Source exists but cannot be read.
    bool CopyFolderFiles(const QString& source, const QString& target);
};

} // namespace Install
