#pragma once
// Reader and writer of slideshow containers, shared by the editor and the player. Every
// operation opens the container, does its work and closes it again.
#include "common/Result.h"
#include "slideshow/SlideEntry.h"
#include "slideshow/SoundOutput.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

// A container that cannot be read or written as asked: damaged, truncated, full, or a source
// file that cannot be read. Carries the failure as a table text; what() is that text.
class TInOutError : public std::runtime_error {
public:
    explicit TInOutError(TResult failure);
    TInOutError(const char* textId, QStringList args);
    const TResult& Failure() const { return FFailure; }

private:
    TResult FFailure;
};

// One photo of a slideshow made in one pass, with the sound bound to it (empty: none).
struct TSlideSource {
    QString Picture;
    QString Sound;
};

// Told after each piece written: bytes of the sources stored so far, of all of them.
using TSlideProgress = std::function<void(qint64 done, qint64 total)>;

// Whether Path can name a new slideshow; a failure says why (not a file name, no such folder,
// a folder there).
TResult CheckContainerName(const QString& path);

// Writes a complete new container at Path holding the sources in order (each photo, then its
// sound), in one pass: the container is written beside Path and takes the name only when whole,
// so a file already at Path is replaced by a complete container or not at all. Replacing one,
// the new container is flushed to the disk before it takes the name (a power loss then leaves
// the old or the new one there); a new name is given without that wait. Answers false when
// Cancel became true (Path as it was); throws TInOutError on any failure (an unreadable or
// empty source, a full disk, more than 199 files; Path as it was).
bool CreateSlideshow(const QString& path, const QList<TSlideSource>& sources, const TSlideProgress& progress = {},
    const std::atomic_bool* cancel = nullptr);

// The call that flushes a container's data to the disk before it replaces an older one
// (fdatasync unless set; null sets that again). Checks put in their own to see when it is made
// or to make it fail. Answers the one it replaces.
using TContainerSync = int (*)(int fd);
TContainerSync SetContainerSync(TContainerSync sync);

class TPictureList {
public:
    explicit TPictureList(const QString& containerPath = {});
    virtual ~TPictureList();
    TPictureList(const TPictureList&) = delete;
    TPictureList& operator=(const TPictureList&) = delete;

    QString ContainerPath() const { return FContainerPath; }
    void SetContainerPath(const QString& path) { FContainerPath = path; }
    // Where entries are extracted to: the suite's temporary folder of the user unless set
    // (SystemLocations::TempDir; empty when that folder is refused, and then extracting
    // throws TInOutError saying why).
    QString TempFolder() const;
    void SetTempFolder(const QString& folder) { FTempFolder = folder; }
    QString ExtractedFile() const { return FExtractedFile; }
    // How ExtractEntry writes its file. By default as a temporary copy: whatever has the name
    // (a link too) is replaced, and nothing waits for the disk. A copy the user keeps is
    // flushed to the disk, and an existing file may be kept (ExtractEntry then throws).
    struct TExtractOptions {
        bool ReplaceExisting = true;
        bool Flush = false;
    };
    void SetExtractOptions(TExtractOptions options) { FExtractOptions = options; }
    int CurrentEntry() const { return FCurrentEntry; }

    // Writer side. Appends the file's bytes and its record; answers the record number.
    // Throws TInOutError; a failed append leaves the container as it was.
    int AppendPicture(const QString& sourcePath);
    // 0-based index of the first entry whose name is the path's file name, or -1.
    int FindEntryByName(const QString& path) const;

    // Reader side.
    QStringList ListEntryNames();
    int CountPictures() const;
    void SelectPicture(int k);
    QString CurrentEntryName();
    virtual void ExtractEntry(int record);
    int FindSoundOf(int record) const;

    // The records readers see: from record 1 up to the first with Size 0.
    QList<TSlideEntry> ReadEntries() const;
    // The entry's bytes, checked against the container.
    QByteArray ReadEntryData(int record) const;

protected:
    // Appends the file (and SoundPath, when given, as its sound) in one step: both records
    // become visible together. Answers the first file's record.
    int AppendFiles(const QString& firstPath, const QString& soundPath);

private:
    QString FContainerPath;
    QString FTempFolder;
    QString FExtractedFile;
    TExtractOptions FExtractOptions;
    int FCurrentEntry = 0;
    QStringList FNames;
};

class TSoundPictureList : public TPictureList {
public:
    explicit TSoundPictureList(const QString& containerPath = {});
    ~TSoundPictureList() override;

    // The picture, then the sound (when given) as an entry bound to it.
    void AppendPictureWithSound(const QString& picturePath, const QString& soundPath);
    // Also loads the picture's sound into memory, or drops the one held.
    void ExtractEntry(int record) override;
    QByteArray SoundData() const { return FSoundData; }
    // The current picture's sound when the caller read it ahead with the picture (empty: none).
    void SetCurrentSound(const QByteArray& wav) { FSoundData = wav; }
    // Where the sounds go; none set (or null): nothing is played. A sound of the output
    // replaced is stopped first.
    void SetSoundOutput(std::unique_ptr<TSoundOutput> output);
    TSoundOutput* SoundOutput() const { return FSoundOutput.get(); }
    // Hands the sound held in memory to the output, which plays it once; a sound still
    // playing stops.
    void PlayCurrentSound();
    // True while a sound plays, also while it is paused.
    bool IsSoundPlaying() const;
    // The sound playing holds where it is, and plays on from there; StopSound ends it.
    void PauseSound();
    void ResumeSound();
    void StopSound();
    bool IsSoundPaused() const;

private:
    QByteArray FSoundData;
    std::unique_ptr<TSoundOutput> FSoundOutput;
};
