#pragma once
// The uninstaller without its window: the two stages, the checks that make sure only the
// product's own installation folder is removed, and the removal itself.
#include <QString>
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

class TUninstaller {
public:
    // N as received; the install path is read from its product key, or from N + "!" (an older
    // form of the key name) when that is empty.
    explicit TUninstaller(const QString& keyName);

    QString ReceivedName() const { return FReceived; }
    QString KeyName() const { return FKeyName; }
    QString InstallPath() const { return FInstallPath; }
    // The player has no albums.
    bool IsPlayer() const;

    bool AlsoDeleteAlbums = true;

    // Whether the install path may be removed; when not, Reason says why.
    bool CanRemove(QString* reason = nullptr) const;

    // Progress of the removal: the gauge's maximum, each deleted (or failed) file, the caption.
    std::function<void(int)> OnMax;
    std::function<void()> OnStep;
    std::function<void(const QString&)> OnCaption;

    // Files below Folder the removal will count (folders named "USER" are left out when albums
    // stay). Links count as files and are never entered.
    int CountFiles(const QString& folder) const;
    // Deletes everything below Folder and Folder itself when it ends empty; keeps every folder
    // named Albums (any letter case) when AlsoDeleteAlbums is off, and the album index Album.avq
    // beside it, which names those albums. Never follows a link, never enters a folder of another
    // file system.
    void DeleteTree(const QString& folder);

    // The whole removal. False (nothing removed) when CanRemove refuses.
    bool DoUninstall(QString* reason = nullptr);

private:
    QString FReceived;
    QString FKeyName;
    QString FInstallPath;
};

} // namespace Uninstall
