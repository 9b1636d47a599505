#pragma once
// Importing photo files into an album folder: a collision question per existing photo,
// bitmaps stored as JPEG, and a count message at the end. The file work only: the windows
// that ask and report are in albumwindows/AlbumImportDialogs.h.
#include <QList>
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
    // Asked before each photo: true stops the import there (what was imported stays).
    std::function<bool()> CancelRequested;
    // Everything chosen went in (or was skipped by the user's answer): only with a count above 0.
    std::function<void(int count)> ReportCount;
    // Some photos did not go in: the whole report (how many went in, which did not and why).
    std::function<void(const QString& error)> ReportError;
    // The user stopped the import with the progress window's Cancel and nothing failed.
    std::function<void(const QString& message)> ReportCancelled;
};

// A photo that was not imported, and why (a sentence for the user).
struct TImportFailure {
    QString Source;
    QString Reason;
    bool operator==(const TImportFailure&) const = default;
};

struct TImportResult {
    int Imported = 0;
    bool Cancelled = false; // the user stopped it (the overwrite question or the progress window)
    bool CancelledInProgress = false; // by the progress window's Cancel
    QList<TImportFailure> Failures; // in the order of the selection
    QString Error; // the report of the failures as the user is told it; empty when none failed
    bool Failed() const { return !Failures.isEmpty(); }
};

// The text the user is told at the end of an import with failures or a cancel: the count, then
// the photos not imported grouped by their reason (at most ten names each).
QString ImportReport(const TImportResult& result);

// Imports the photos of a selection text into AlbumPath (a folder path with trailing
// separator) through the given user interface.
TImportResult ImportPhotos(const QString& selection, const QString& albumPath, const TImportUi& ui);
