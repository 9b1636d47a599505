#pragma once
// Album storage: album folders under ProgramDir/Albums and their index Album.avq, a flat file
// of 102-byte entries (name length, 50 name bytes, folder length, 50 folder bytes). Every
// operation opens the index, does its work and closes it again.
#include <QList>
#include <QString>
#include <QStringList>

#include "albums/SelectionText.h" // the selection text

inline constexpr int AlbumEntrySize = 102;
inline constexpr int AlbumFieldSize = 50;

struct TAlbumEntry {
    QString Name;
    QString Folder;
    bool operator==(const TAlbumEntry&) const = default;
};

QString AlbumIndexFile(); // ProgramDir/Album.avq
QString AlbumsFolder(); // ProgramDir/Albums
// ProgramDir/Albums/<Folder>/ with a trailing separator; empty when Folder is no plain name.
QString AlbumFolderPath(const QString& folder);

// Live entries in file order. Without an index, one is created holding "Example"/"Album1"
// and this call answers an empty list.
QList<TAlbumEntry> ReadAlbumIndex();
QString FindAlbumName(const QString& folder);
// The name as the index keeps it: its first 50 characters (whole characters).
QString StoredAlbumName(const QString& name);
// True when an entry has the name as it would be stored.
bool AlbumExists(const QString& name);
// Answers the folder name it gave the album; empty when the index could not be opened or written.
QString CreateAlbum(const QString& name);
// False when nothing was changed: no album of that name, or the index could not be written.
bool RenameAlbum(const QString& oldName, const QString& newName);
bool DeleteAlbum(const QString& name);
// Rename and delete the album of one entry, found by its folder (folders are unique, names
// need not be); false when nothing was changed (no such album, or the index cannot be
// written: then the album keeps its name, its entry and its photos).
bool RenameAlbumInFolder(const QString& folder, const QString& newName);
bool DeleteAlbumInFolder(const QString& folder);

// The current album folder ([Albums] album), trailing separator included. When none is stored
// the default ProgramDir/Albums/album1/ is written back. The answer names the folder as it is
// spelled on disk when only the letter case differs.
QString CurrentAlbumPath();
// First photo listed in the album folder (a path with trailing separator), or empty.
QString AlbumCoverPhoto(const QString& albumPath);
