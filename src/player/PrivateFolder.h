#pragma once
// The player's own folder for the pictures it extracts: <temp>/<Prefix>-XXXXXX in the user's
// temporary folder, owner-only, held by a lock on a file beside it for as long as the object
// lives. The folder goes with everything in it when the object goes; a folder whose lock
// nobody holds any more (its player was killed or crashed) is removed by the next start.
#include <QString>

class TPrivateFolder {
public:
    // Removes the abandoned folders of Prefix first, then creates a new one. Path() is empty
    // when the user's temporary folder is refused or nothing could be created (Error says why).
    explicit TPrivateFolder(const QString& prefix);
    ~TPrivateFolder();
    TPrivateFolder(const TPrivateFolder&) = delete;
    TPrivateFolder& operator=(const TPrivateFolder&) = delete;

    QString Path() const { return FPath; }
    QString Error() const { return FError; }
    // Removes the folder now (also done by the destructor); Path() is empty afterwards.
    void Remove();

    // Removes every <Base>/<Prefix>-* folder whose lock is not held; answers how many went.
    // Links and plain files of that name are left alone.
    static int RemoveAbandoned(const QString& base, const QString& prefix);
    // The file whose lock shows that Folder's player still runs.
    static QString LockFileOf(const QString& folder);

private:
    QString FPath;
    QString FError;
    int FLock = -1;
};
