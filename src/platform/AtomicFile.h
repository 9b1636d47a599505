#pragma once
// Writing a file so that its name holds either the old file or the whole new one, never
// anything between, and nothing is left behind under any name a user sees.
//
// The new file is made without a name in the target's folder (O_TMPFILE) and written with
// plain unbuffered writes, each checked; Commit flushes it to the disk, checks that too, and
// only then links it in under its name (a new name) or under a hidden name renamed over the
// old file in one step. A file system without unnamed files gets a hidden name in the same
// folder at once, which every failure removes. Any error leaves the old file untouched, is
// kept (Error, ErrorText) and makes Commit refuse. Killed before Commit, the writer leaves
// nothing under any name (or, without unnamed files, only the hidden name).
//
// No Qt here: the command line's plain render uses it without loading Qt. AtomicWrite.h has
// the Qt side (QString names, error texts, WriteFileAtomically for a whole buffer).
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

class TAtomicFile {
public:
    // The flush before the name changes (fdatasync unless a writer gives its own, e.g. a test
    // that makes it fail).
    using TSyncCall = int (*)(int fd);
    enum class TSync {
        Always,        // flushed to the disk before it takes the name
        WhenReplacing, // only when an older file of the name is replaced (a new name gets it
                       // without waiting: a power loss can then only cost the new file)
        Never,         // a temporary copy nobody needs after a power loss (every write is still
                       // checked)
    };
    struct TOptions {
        // The file's exact mode (-1: a replacement written through keeps the mode of the file
        // it replaces, a new file gets the usual mode of a new file, 0666 less the umask).
        int Mode = -1;
        // Added to that mode (e.g. 0600 so that a copy is always writable by its owner).
        mode_t AddMode = 0;
        TSync Sync = TSync::Always;
        TSyncCall SyncCall = nullptr; // null: fdatasync
        // False: a link given as the path is itself replaced, never written through, and an
        // old file of the name is replaced as a remove and a new file would replace it (even
        // when it may not be written; its mode is not kept).
        bool ThroughLink = true;
        // False: a file (or link) of the name is never replaced; Open and Commit then fail
        // with EEXIST.
        bool Replace = true;
        // True: a hidden name from the start, as on a file system without unnamed files.
        bool HiddenName = false;
    };

    explicit TAtomicFile(std::string path);
    TAtomicFile(std::string path, TOptions options);
    ~TAtomicFile(); // discards the file unless committed
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Makes the nameless file. A link given as Path is written through (unless ThroughLink is
    // off): the file it names is replaced. False (with the error kept) when it cannot be made or
    // an existing file of the name may not be written.
    bool Open();
    bool IsOpen() const { return FFd >= 0; }
    int Handle() const { return FFd; }
    // The path that will be replaced (the link resolved) and whether a file is there now.
    const std::string& Path() const { return FPath; }
    bool Replacing() const { return FReplacing; }

    // Writes all of Size bytes at the end of what was written so far, or at Offset. False on
    // any error, which is kept: Commit then refuses.
    bool Write(const void* data, size_t size);
    bool WriteAt(const void* data, size_t size, off_t offset);
    // The end of what Write has written so far.
    off_t Size() const { return FEnd; }
    // A path that opens the file as written so far for reading while it is open (its name in
    // /proc/self/fd, or its hidden name): a scratch copy another reader needs by name is read
    // so and then discarded, never named. Empty when not open.
    std::string ReadPath() const;
    // Starts writing out to the disk what lies before End once a few megabytes have gathered,
    // without waiting (replacing only; a hint for large files).
    void Written(off_t end);
    // Marks the file as failed with Error (errno), e.g. when a writer outside these calls
    // failed. Commit then refuses.
    void Fail(int error);

    // Gives the file its name. False with the error kept when anything failed: the name then
    // holds what it held before, and nothing else is left.
    bool Commit();
    // Drops the file: nothing of it stays.
    void Discard();

    int Error() const { return FError; }
    std::string ErrorText() const; // the system's text for Error
    bool Failed() const { return FError != 0; }

private:
    bool Flush();
    bool Finish(bool ok);
    bool Refuse(int error);

    std::string FPath;
    std::string FFolder;
    std::string FHiddenName; // the hidden name, while the file has one
    TOptions FOptions;
    int FFd = -1;
    int FError = 0;
    bool FReplacing = false;
    off_t FEnd = 0;
    off_t FStarted = 0;
};
