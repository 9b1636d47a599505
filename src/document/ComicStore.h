#pragma once
// The store of working states: each time a photo with objects is saved, the photo as it was
// before any object was drawn in and the objects with every property are kept beside the
// user's data, under the content hash of the saved file. Opening a file with that content again
// (wherever it lies now) gives them back, so the objects stay editable; a file changed by any
// other program has another hash and opens flat.
//
// One folder per state, named by the saved file's SHA-256 (lowercase hex):
//   state.ini   [state] version, path (percent-encoded), size, hash, saved (ISO UTC time),
//               shownscale, width, height, format
//   photo.png   the unflattened photo (lossless)
//   scene.ini   the objects as a scene file (WriteSceneObjects), pictures beside it
// A state is written into a temporary folder ".tmp-*" beside the others and renamed in as the
// last step, so a kill or a full disk leaves either the old state or the new one, never half of
// one; leftovers are removed by the next pruning. There is no index: the folders are the store.
// Everything read from the store is outside data: a damaged or hostile state is refused with
// a reason, never trusted.
#include "document/PhotoObject.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

class TPhotoDocument;

struct TComicState {
    QImage Photo;                // the photo before any object was drawn in
    QList<TPhotoObject> Objects; // with their Sequence (drawing order)
    double ShownScale = 1.0;     // photo pixels per shown pixel when it was saved
    QString SavedPath;           // where the file was saved then
    qint64 SavedSize = 0;
    QByteArray SavedHash;        // SHA-256 of the saved file, lowercase hex
    QDateTime SavedAt;           // UTC
};

enum class TComicLookup { None, Found, Damaged };

class TComicStore {
public:
    // The limits. Size: 1 GiB. An unflattened photo is kept lossless (PNG, about 1.5 to 3 bytes
    // a pixel for photos), so a 12-megapixel comic takes some 20 to 35 MB and the store holds a
    // few dozen recent comics: enough for the ones in progress, small beside a photo
    // collection. Age: 180 days, so a comic saved last week or last season can still be
    // corrected, while copies of photos the user has long deleted do not stay for ever.
    // Beyond either limit the oldest states go first.
    static constexpr qint64 DefaultMaxBytes = qint64(1) << 30;
    static constexpr int DefaultMaxAgeDays = 180;
    // Pixels of a kept photo or picture read back (as many as the photo decoder allows).
    static constexpr qint64 DefaultMaxPixels = 150'000'000;
    // A state's text files larger than this are refused unread.
    static constexpr qint64 MaxStateTextBytes = 64 * 1024;
    static constexpr qint64 MaxSceneBytes = 16 * 1024 * 1024;

    // $XDG_DATA_HOME/glimmora/comics
    static QString DefaultFolder();

    explicit TComicStore(QString folder = DefaultFolder());

    QString Folder() const { return FFolder; }
    qint64 MaxBytes = DefaultMaxBytes;
    int MaxAgeDays = DefaultMaxAgeDays;
    qint64 MaxPixels = DefaultMaxPixels;

    // SHA-256 of the file's bytes, lowercase hex; empty when it cannot be read.
    static QByteArray HashOfFile(const QString& file, qint64* size = nullptr);

    // Keeps the state of a photo just saved as SavedFile: Photo unflattened, Objects as they
    // are. States of earlier saves to the same path go (that file is no longer there), then
    // the store is pruned to its limits. Returns "" or why nothing was kept (the store is
    // left as it was).
    QString Keep(const QString& savedFile, const QImage& photo, const QList<TPhotoObject>& objects,
                 double shownScale, const QDateTime& now = QDateTime::currentDateTimeUtc());
    // The state kept for a file of this content: Found with State filled, None when there is
    // none (or the file cannot be read), Damaged with Reason when the kept state cannot be used.
    TComicLookup Find(const QString& file, TComicState& state, QString* reason = nullptr) const;
    TComicLookup FindByHash(const QByteArray& hash, qint64 size, TComicState& state, QString* reason = nullptr) const;
    // Whether a state is kept for this content (without reading it).
    bool Holds(const QByteArray& hash) const;

    // Those of Files whose content has a kept state. Only a file of the size of some kept
    // state is read, so a folder of other photos costs one look at the store.
    QStringList EditableAgain(const QStringList& files) const;

    // Drops leftovers of interrupted writes, states beyond the age limit, then the oldest ones
    // until the store fits its size limit.
    void Prune(const QDateTime& now = QDateTime::currentDateTimeUtc());
    // Removes every state; false when something could not be removed.
    bool Clear();
    // The states' hashes, oldest first, and the bytes they take.
    QList<QByteArray> Hashes() const;
    qint64 TotalBytes() const;

    // Reads one state folder (also what the fuzz target calls).
    static TComicLookup ReadState(const QString& folder, TComicState& state, QString* reason,
                                  qint64 maxPixels = DefaultMaxPixels);
    // Writes one state folder's files into Folder (which exists and is empty).
    static QString WriteState(const QString& folder, const TComicState& state);

private:
    struct TEntry {
        QString Folder;
        QString Path;
        QDateTime SavedAt;
        qint64 Bytes = 0;
        qint64 SavedSize = -1;
    };
    QList<TEntry> Entries() const;

    QString FFolder;
};

// Puts the state into the document as a fresh start: the photo, its objects, no history, unmodified.
bool RestoreComicState(TPhotoDocument& document, const TComicState& state);
