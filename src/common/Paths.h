#pragma once
// Path, file and folder routines shared by the whole suite.
#include <QString>
#include <QStringList>

// One separator for every path routine.
inline constexpr QChar PathDelim = u'/';

// Paths
QString FileNameOfPath(const QString& path);
QString FolderOfPath(const QString& path);
QString LastPathPart(const QString& path);
QString LastFolderName(const QString& path);
QString JoinPath(const QString& folder, const QString& name);

// Files and folders
bool CanCreateFile(const QString& fileName);
// The photo file extensions the suite opens, lower case with their dot (".jpg", ".png", ...):
// the one list every file filter and extension check uses.
const QStringList& PhotoExtensions();
// True when the name holds one of them anywhere (as ever: "A.JPG.TXT" counts).
bool IsImageFile(const QString& fileName);
QString FindFirstImageFile(const QString& folder);
QString FindFirstProgramFile(const QString& folder);
bool DeleteFolder(const QString& folder);
bool ForceFolders(const QString& path);
bool ClearAttributes(const QString& folder, bool recursive);
QString ShortenPath(const QString& head, const QString& tail, int maxLength);
QString CapitalizeFirst(const QString& text);
