#pragma once
// The uninstaller without its window: the two stages, the checks that make sure only the
// product's own installation folder is removed, and the removal itself, which takes out what
// the installation put into the folder and nothing else of what the folder holds.
#include <QString>
#include <QStringList>
#include <functional>

namespace Uninstall {

// [Uninstall] Program of the Uninstall.ini in Folder, without its extension: the product's key
// name. Empty when the file or the value is missing.
QString ProductKeyNameIn(const QString& folder);

// The folder the second stage runs from (<temp>/OrvanUninstall, the same every time), created
// owner-only when missing. Empty, with the reason in Error, when the user's temporary folder is
// refused, or the folder is a link, not a folder, or another user's.
QString SecondStageFolder(QString* error = nullptr);

// Whether Executable runs from the second stage's folder.
bool IsSecondStage(const QString& executable);

// First stage: copies Executable to <second stage>/Uninstall and the Uninstall.ini of
// CurrentFolder (when there is one) to <second stage>/UnInstall.ini, each written beside its
// name and renamed over it (an older file or a link of that name is replaced, never written
// through). Answers the copy to start; empty, with the reason in Error, when it cannot be made.
QString PrepareSecondStage(const QString& executable, const QString& currentFolder, QString* error = nullptr);

// Why Path may never be removed as an installation: not absolute, the root, the home folder, a
// folder above the home folder or a system folder. Empty when none of these applies.
QString RefusedFolderReason(const QString& path);

// Whether Folder is recognisably the installation of the product KeyName ("!" at its end
// dropped): a folder of its own (not a link) that holds an Uninstall.ini naming the product's
// program and that program as a file. Reason says what is missing.
bool IsProductInstallation(const QString& folder, const QString& keyName, QString* reason = nullptr);

// The names a medium puts into the folder of Product (its program's name, any letter case),
// from the list scripts/make-medium checks its media against. The fallback for installations
// made before the installer kept its list (InstallList.h).
QStringList MediumFileNames(const QString& product);

// The slideshow file type (.SHW) when its registered program lies in Folder: its keys, and
// the desktop's mirror the installation made (the program's Desktop Entry and the type's
// shared-mime-info file), with the desktop's databases brought up to date. A type another
// installation's program opens stays.
void RemoveFileTypesOf(const QString& folder);

class TUninstaller {
public:
    // N as received; the install path is read from its product key, or from N + "!" (an older
    // form of the key name) when that is empty. StartedFrom: the folder the first stage ran
    // from, the only folder this uninstaller removes.
    TUninstaller(const QString& keyName, const QString& startedFrom);

    QString ReceivedName() const { return FReceived; }
    QString KeyName() const { return FKeyName; }
    QString InstallPath() const { return FInstallPath; }
    QString StartedFrom() const { return FStartedFrom; }
    // The player has no albums.
    bool IsPlayer() const;
    // The key name without the "!" of the older form.
    QString ProductName() const;

    bool AlsoDeleteAlbums = true;

    // Whether the install path may be removed: among the other checks, it must be the very folder
    // the first stage was started from (the same folder, not a copy of it). When not, Reason says
    // why.
    bool CanRemove(QString* reason = nullptr) const;

    // Progress of the removal: the gauge's maximum, each deleted (or failed) file, the caption.
    std::function<void(int)> OnMax;
    std::function<void()> OnStep;
    std::function<void(const QString&)> OnCaption;

    // What the removal takes out of the installation Folder, all of it found without following a
    // link or entering another file system:
    //  - the files the installation's list names (InstallList.h), or, for an installation made
    //    before there was a list, the names the medium puts there (MediumFileNames) and the
    //    program its Uninstall.ini names;
    //  - what the programs make there as they run: Vimo.ini and DiaVimo.ini (any letter case),
    //    the working files PRVTMP.JPG, Desktop.BMP, SAVETMP.BMP, $$tmp.bmp and $$tmp.jpg, the
    //    slideshow containers (*.SHW) in the folder SlideShow;
    //  - with AlsoDeleteAlbums, the album index Album.avq and the albums it names in Albums
    //    with their photos. Without it every folder named Albums (any letter case, any depth)
    //    stays with what it holds, and so does an Album.avq beside one, which names its albums.
    // Only regular files are deleted (a link or a folder of a listed name stays); a folder is
    // removed when it is empty afterwards; the list itself goes last, then the folder when empty.
    // CountFiles answers how many files the removal deletes (each moves the gauge once).
    int CountFiles(const QString& folder) const;
    void DeleteTree(const QString& folder);

    // The whole removal, the file types of the folder's programs too (RemoveFileTypesOf). False
    // (nothing removed) when CanRemove refuses.
    bool DoUninstall(QString* reason = nullptr);

private:
    QString FReceived;
    QString FKeyName;
    QString FInstallPath;
    QString FStartedFrom;
};

} // namespace Uninstall
