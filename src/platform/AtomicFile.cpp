#include "platform/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Follows a chain of links to the file they name (a relative link is relative to its folder).
std::string ResolveLinks(std::string path)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = ::readlink(path.c_str(), target.data(), PATH_MAX);
        if (n <= 0)
            return path;
        const std::string next(target.data(), size_t(n));
        path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
    }
    return path;
}

// A hidden name in Folder nobody uses yet, probed by Make (false with errno EEXIST when the
// name is taken).
template <typename F>
bool WithHiddenName(const std::string& folder, std::string& chosen, F make)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t random = 0;
        if (::getrandom(&random, sizeof random, 0) != ssize_t(sizeof random))
            random = std::uint64_t(::getpid()) * 0x9E3779B97F4A7C15ull + std::uint64_t(attempt) * 7919;
        std::string name = folder + "/.glim-";
        for (int i = 0; i < 12; ++i, random /= 36)
            name += digits[random % 36];
        chosen = name;
        if (make(chosen))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

} // namespace

TAtomicFile::TAtomicFile(std::string path)
    : TAtomicFile(std::move(path), TOptions {})
{
}

TAtomicFile::TAtomicFile(std::string path, TOptions options)
    : FPath(std::move(path))
    , FOptions(options)
{
}

TAtomicFile::~TAtomicFile() { Discard(); }

bool TAtomicFile::Refuse(int error)
{
    if (FError == 0)
        FError = error ? error : EIO;
    Discard();
    return false;
}

void TAtomicFile::Fail(int error)
{
    if (FError == 0)
        FError = error ? error : EIO;
}

bool TAtomicFile::Open()
{
    Discard();
    FError = 0;
    FEnd = FStarted = 0;
    if (FPath.empty())
        return Refuse(ENOENT);
    if (FOptions.ThroughLink)
        FPath = ResolveLinks(FPath);
    FFolder = FolderOf(FPath);
    struct stat old;
    FReplacing = (FOptions.ThroughLink ? ::stat(FPath.c_str(), &old) : ::lstat(FPath.c_str(), &old)) == 0;
    if (FReplacing && !FOptions.Replace)
        return Refuse(EEXIST);
    if (FReplacing && S_ISDIR(old.st_mode))
        return Refuse(EISDIR);
    // A link that is replaced itself passes on no mode and needs no right to its file.
    const bool oldFile = FReplacing && !S_ISLNK(old.st_mode);
    // Written through, the old file is written as it would be in place: only when it may be.
    // Otherwise the name is replaced as an entry of its folder, whatever it names.
    if (oldFile && FOptions.ThroughLink && ::access(FPath.c_str(), W_OK) != 0)
        return Refuse(errno);
    if (!FOptions.HiddenName)
        FFd = ::open(FFolder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (FFd < 0) {
        // File systems without unnamed files: a hidden name beside the target.
        const bool made = WithHiddenName(FFolder, FHiddenName, [&](const std::string& name) {
            FFd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            return FFd >= 0;
        });
        if (!made) {
            FHiddenName.clear();
            return Refuse(errno);
        }
    }
    mode_t mode = 0;
    bool setMode = false;
    if (FOptions.Mode >= 0) {
        mode = mode_t(FOptions.Mode) & 07777;
        setMode = true;
    } else if (oldFile && FOptions.ThroughLink) {
        mode = old.st_mode & 07777;
        setMode = true;
    } else if (FOptions.AddMode != 0) {
        struct stat made;
        if (::fstat(FFd, &made) != 0)
            return Refuse(errno);
        mode = made.st_mode & 07777;
        setMode = true;
    }
    mode |= FOptions.AddMode;
    if (setMode && ::fchmod(FFd, mode) != 0)
        return Refuse(errno);
    return true;
}

bool TAtomicFile::WriteAt(const void* data, size_t size, off_t offset)
{
    if (FFd < 0) {
        Fail(EBADF);
        return false;
    }
    if (FError != 0)
        return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(FFd, bytes, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Fail(n == 0 ? EIO : errno);
            return false;
        }
        bytes += n;
        size -= size_t(n);
        offset += n;
    }
    if (offset > FEnd)
        FEnd = offset;
    return true;
}

bool TAtomicFile::Write(const void* data, size_t size) { return WriteAt(data, size, FEnd); }

std::string TAtomicFile::ReadPath() const
{
    if (FFd < 0)
        return {};
    return FHiddenName.empty() ? "/proc/self/fd/" + std::to_string(FFd) : FHiddenName;
}

void TAtomicFile::Written(off_t end)
{
    constexpr off_t Step = 4 * 1024 * 1024;
    if (FFd < 0 || !FReplacing || end - FStarted < Step)
        return;
    // Only a hint: a file system that cannot do it still gets the flush before the rename.
    ::sync_file_range(FFd, FStarted, end - FStarted, SYNC_FILE_RANGE_WRITE);
    FStarted = end;
}

bool TAtomicFile::Flush()
{
    int r;
    do
        r = FOptions.SyncCall ? FOptions.SyncCall(FFd) : ::fdatasync(FFd);
    while (r != 0 && errno == EINTR);
    if (r != 0)
        Fail(errno);
    return r == 0;
}

bool TAtomicFile::Finish(bool ok)
{
    if (!ok)
        return Refuse(errno);
    FHiddenName.clear(); // the name is the target's now
    const int fd = FFd;
    FFd = -1;
    ::close(fd);
    return true;
}

bool TAtomicFile::Commit()
{
    if (FFd < 0) {
        Fail(EBADF);
        return false;
    }
    if (FError != 0) {
        Discard();
        return false;
    }
    if (FOptions.Sync == TSync::Always && !Flush())
        return Refuse(FError);
    if (FHiddenName.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(FFd);
        // A new name: the unnamed file simply gets it, which fails when the name is taken.
        if (!FOptions.Replace || !Exists(FPath)) {
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, FPath.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return Finish(true);
            if (errno != EEXIST || !FOptions.Replace)
                return Refuse(errno);
        }
        if (FOptions.Sync == TSync::WhenReplacing && !Flush())
            return Refuse(FError);
        // A name of its own first, moved over the old file in one step.
        if (!WithHiddenName(FFolder, FHiddenName, [&](const std::string& name) {
                return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
            })) {
            const int error = errno;
            FHiddenName.clear();
            return Refuse(error);
        }
    } else {
        if (!FOptions.Replace) {
            // A second name that fails when the name is taken, then the hidden one goes.
            if (::link(FHiddenName.c_str(), FPath.c_str()) != 0)
                return Refuse(errno);
            ::unlink(FHiddenName.c_str());
            return Finish(true);
        }
        if (!Exists(FPath)) {
            if (::renameat2(AT_FDCWD, FHiddenName.c_str(), AT_FDCWD, FPath.c_str(), RENAME_NOREPLACE) == 0)
                return Finish(true);
            // Taken after all, or a file system that cannot refuse: done as a replacement.
            if (errno != EEXIST && errno != EINVAL)
                return Refuse(errno);
        }
        if (FOptions.Sync == TSync::WhenReplacing && !Flush())
            return Refuse(FError);
    }
    return Finish(::rename(FHiddenName.c_str(), FPath.c_str()) == 0);
}

void TAtomicFile::Discard()
{
    if (!FHiddenName.empty())
        ::unlink(FHiddenName.c_str());
    FHiddenName.clear();
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
}

std::string TAtomicFile::ErrorText() const
{
    if (FError == 0)
        return {};
    char buffer[256];
    // The GNU strerror_r returns its text, which may not be the buffer.
    return ::strerror_r(FError, buffer, sizeof buffer);
}
