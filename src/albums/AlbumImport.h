#pragma once
// Importing photo files into an album folder: a collision question per existing photo,
// bitmaps stored as JPEG, and a count message at the end.
#include <QString>
#include <functional>

enum TImportAnswer { iaYes, iaNo, iaCancel, iaNoToAll, iaYesToAll };

// Asked with the photo's name without extension when the album already holds it as JPEG.
using TOverwriteQuestion = std::function<TImportAnswer(const QString& photoName)>;

// How an import talks to its user. Every member may be empty.
struct TImportUi {
    TOverwriteQuestion AskOverwrite; // empty: every collision answers No
    std::function<void(int steps)> BeginProgress;
    std::function<void()> StepProgress;
    std::function<void(bool visible)> ShowProgress;
    std::function<void()> EndProgress;
    std::function<void(int count)> ReportCount; // only called with a count above 0
    std::function<void(const QString& error)> ReportError;
};

struct TImportResult {
    int Imported = 0;
    bool Cancelled = false;
    QString Error; // the conversion failure that ended it
};

// Imports the photos of a selection text into AlbumPath (a folder path with trailing
// separator) through the given user interface.
TImportResult ImportPhotos(const QString& selection, const QString& albumPath, const TImportUi& ui);

// The editor's import: progress window, the platform's confirmation box for collisions
// (unless Ask is given), the suite message with the count. Always true.
bool ImportPhotosIntoAlbum(const QString& selection, const QString& albumPath, TOverwriteQuestion ask = {});
// The parts of that interface, for callers that replace only some of them.
TImportUi DefaultImportUi();
TImportAnswer AskOverwriteInBox(const QString& photoName);
