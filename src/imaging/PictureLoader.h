#pragma once
// The one place that decodes pictures: thumbnails (through a memory cache and the desktop's
// thumbnail cache on disk), album covers and contact-sheet cells of a given size, and whole
// photos with their display copy for editing, and the pictures of a show, from a file or from
// bytes (a slideshow's entry), with the copy of the size they are drawn at; on a pool of threads (all cores), the newest
// batch of requests first and each batch in the order asked. Results reach their owner on the owner's thread; a
// result for a request that was cancelled, or whose owner is gone, is dropped. Workers only
// ever touch files and QImages, never a widget.
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

#include "imaging/Codecs.h"
#include "imaging/ThumbnailCache.h"

struct TPictureRequest {
    QString FileName;
    TThumbnailSize Size = TThumbnailSize::Normal;
    // Pictures with more pixels than this (by their header) come back TooLarge undecoded.
    qint64 MaxPixels = DefaultMaxPixels;
    bool UseDiskCache = true;
    // Not empty: the picture is decoded at the largest JPEG reduction that still covers this
    // size (an album cover, a contact-sheet cell), neither fitted into the size class nor
    // cached, in memory or on disk.
    QSize Cover;
    // The whole picture at its own size with its display copy for a screen of Screen at Ratio
    // device pixels per logical pixel, made along the decode (DecodeForEditing), in
    // TPicture::Decoded; neither fitted nor cached. Comes before Cover when both are set.
    bool Full = false;
    QSize Screen;
    qreal Ratio = 1.0;
    // Set: a picture for a show (the player's slides, the screensaver's photos), the whole
    // picture at its own size with a display copy at the size this answers for the picture's
    // size (the size its owner draws it at), in TPicture::Display, 32-bit as a paint draws it;
    // neither fitted nor cached. Comes before Full and Cover.
    std::function<QSize(QSize)> DisplaySize;
    // Set with DisplaySize: the picture is the bytes this answers, read on the worker (a
    // slideshow's entry), and FileName only names it. A JPEG is decoded from memory, any other
    // format from a scratch copy in Scratch that never gets a name (none without Scratch). An
    // exception it throws makes the result an error.
    std::function<QByteArray()> Bytes;
    QString Scratch;
};

struct TPicture {
    QString FileName;
    TThumbnailSize Size = TThumbnailSize::Normal;
    TDecodeStatus Status = TDecodeStatus::Error;
    bool Missing = false; // no such file (or a folder): nothing to show, nothing broken
    QImage Image; // fitted into the size class, never enlarged
    QSize FullSize; // the picture's own size, when known
    bool IsJpeg = false;
    bool Damaged = false; // decoded from damaged data: shown, but never cached
    QString Error;
    bool FromDiskCache = false;
    bool FromMemoryCache = false;
    // A Full request's decode as the decoder gave it (the photo, its display copy, its damage
    // and warning); null for every other request.
    std::shared_ptr<const TDecodeResult> Decoded;
    // A show's request: the display copy (null for every other request, or when not decoded).
    QImage Display;
    bool Ok() const { return Status == TDecodeStatus::Ok && !Missing; }
};

using TPictureTicket = quint64;

class TPictureLoader : public QObject {
    Q_OBJECT
public:
    // Threads: 0 = one per core. Cache: empty = the user's thumbnail cache.
    explicit TPictureLoader(int threads = 0, const QString& cacheRoot = QString(), QObject* parent = nullptr);
    // Cancels everything and waits for the pictures being decoded right now.
    ~TPictureLoader() override;

    // The loader shared by every window of the program (created on first use).
    static TPictureLoader& Shared();

    // Requests made after this are served before every request made earlier.
    void BeginBatch();
    // Deliver runs on Owner's thread with the result unless the request is cancelled or Owner
    // is destroyed first. Call from the thread the loader lives in.
    TPictureTicket Request(
        const TPictureRequest& request, QObject* owner, std::function<void(const TPicture&)> deliver);
    // A waiting request joins the end of the current batch; one already being decoded, or
    // already in the current batch, stays as it is.
    void Promote(TPictureTicket ticket);
    void Cancel(TPictureTicket ticket);
    void CancelOwner(QObject* owner);
    void CancelAll();
    // Blocks until the request is neither waiting nor being decoded: its result is on its way
    // to the owner's thread, or it was dropped. Cancel it first to wait only for a decode
    // already under way (before something it reads goes away).
    void Wait(TPictureTicket ticket);
    // Requests waiting or being decoded.
    int Pending() const;
    // Of those, the ones whose result is not yet on its way to the owner's thread.
    int Working() const;

    // Drops the file's thumbnails from memory and from the disk cache, so the next request
    // decodes it again (after the suite turned, resized or replaced it).
    void Forget(const QString& fileName);
    TThumbnailCache DiskCache() const;
    void SetMemoryCacheLimit(qint64 bytes);

    // The work of one request, on the calling thread (workers call it; so can a program
    // without an event loop).
    TPicture Load(const TPictureRequest& request);
    // The work of a show's, a Full or a Cover request without a loader, on the calling thread (any thread):
    // a file that is not there is the decoder's error, not Missing.
    static TPicture Decode(const TPictureRequest& request);

private:
    struct TState;
    void StartWorkers();
    std::shared_ptr<TState> FState;
    QThreadPool FPool;
    QHash<QObject*, QMetaObject::Connection> FOwners;
};
