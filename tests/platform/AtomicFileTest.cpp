// The shared writer (TAtomicFile, WriteFileAtomically): what a name holds while a file is
// written, after a failure and after the commit.
#include "platform/AtomicWrite.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

mode_t ModeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

int FailingSync(int)
{
    errno = EIO;
    return -1;
}

// Until the commit no name in the folder shows the new file (a kill then leaves nothing), and
// the old file reads as before; the commit puts exactly the new bytes under the name.
TEST(AtomicFile, NothingIsVisibleUntilTheCommit)
{
    TSandbox box;
    const QString path = WriteFile(box.Path("photo.jpg"), "old bytes");
    const QStringList before = FolderNames(box.ProgramFolder());
    TAtomicFile file(AtomicWrite::NativePath(path));
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("new ", 4));
    ASSERT_TRUE(file.Write("bytes", 5));
    EXPECT_EQ(FolderNames(box.ProgramFolder()), before);
    EXPECT_EQ(ReadFile(path), "old bytes");
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFile(path), "new bytes");
    EXPECT_EQ(FolderNames(box.ProgramFolder()), before);
}

// A new name appears only with the commit; a discarded file leaves nothing.
TEST(AtomicFile, ANewNameAppearsOnlyWhenCommitted)
{
    TSandbox box;
    const QStringList before = FolderNames(box.ProgramFolder());
    {
        TAtomicFile dropped(AtomicWrite::NativePath(box.Path("render.jpg")));
        ASSERT_TRUE(dropped.Open());
        ASSERT_TRUE(dropped.Write("half", 4));
        EXPECT_EQ(FolderNames(box.ProgramFolder()), before);
    } // destroyed without a commit, as a failed writer is
    EXPECT_EQ(FolderNames(box.ProgramFolder()), before);
    EXPECT_TRUE(WriteFileAtomically(box.Path("render.jpg"), "whole"));
    EXPECT_EQ(ReadFile(box.Path("render.jpg")), "whole");
}

// A flush that fails keeps the old file and says why; a write error makes the commit refuse.
TEST(AtomicFile, FailuresKeepTheOldFile)
{
    TSandbox box;
    const QString path = WriteFile(box.Path("Vimo.ini"), "[a]\nb=1\n");
    const QStringList before = FolderNames(box.ProgramFolder());
    QString error;
    EXPECT_FALSE(WriteFileAtomically(path, "new", &error, {.SyncCall = FailingSync}));
    EXPECT_TRUE(error.startsWith(path + ": ")) << error.toStdString();
    EXPECT_EQ(ReadFile(path), "[a]\nb=1\n");
    EXPECT_EQ(FolderNames(box.ProgramFolder()), before);

    TAtomicFile file(AtomicWrite::NativePath(path));
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("x", 1));
    file.Fail(ENOSPC);
    EXPECT_FALSE(file.Write("y", 1));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Error(), ENOSPC);
    EXPECT_EQ(ReadFile(path), "[a]\nb=1\n");
    EXPECT_EQ(FolderNames(box.ProgramFolder()), before);

    EXPECT_FALSE(WriteFileAtomically(box.Path("no/such/folder/x"), "x", &error));
    EXPECT_FALSE(WriteFileAtomically(box.ProgramFolder(), "x", &error)); // a folder is no file
}

// A replacement keeps the old file's mode, an exact mode is exact, AddMode adds to either.
TEST(AtomicFile, Modes)
{
    TSandbox box;
    const QString kept = WriteFile(box.Path("kept"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(kept, "new"));
    EXPECT_EQ(ModeOf(kept), mode_t(0640));

    const QString exact = WriteFile(box.Path("exact"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(exact).constData(), 0600), 0);
    ASSERT_TRUE(WriteFileAtomically(exact, "new", nullptr, {.Mode = 0755}));
    EXPECT_EQ(ModeOf(exact), mode_t(0755));

    const QString added = WriteFile(box.Path("added"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(added).constData(), 0444), 0);
    ASSERT_TRUE(WriteFileAtomically(added, "new", nullptr, {.AddMode = 0600}));
    EXPECT_EQ(ModeOf(added), mode_t(0644));

    const mode_t mask = ::umask(022);
    ASSERT_TRUE(WriteFileAtomically(box.Path("fresh"), "new"));
    ::umask(mask);
    EXPECT_EQ(ModeOf(box.Path("fresh")), mode_t(0644));
}

// A link is written through: the file it names is replaced and the link stays a link.
TEST(AtomicFile, ALinkIsWrittenThrough)
{
    TSandbox box;
    const QString real = WriteFile(box.Path("elsewhere/Album.avq"), "old");
    ASSERT_TRUE(QFile::link(real, box.Path("Album.avq")));
    ASSERT_TRUE(WriteFileAtomically(box.Path("Album.avq"), "new"));
    EXPECT_TRUE(QFileInfo(box.Path("Album.avq")).isSymLink());
    EXPECT_EQ(ReadFile(real), "new");
}

// Without unnamed files (a hidden name from the start) the file shows only under a hidden
// name while it is written, and nothing is left after a commit, a failure or a discard.
TEST(AtomicFile, AHiddenNameWhereThereAreNoUnnamedFiles)
{
    TSandbox box;
    const QString path = WriteFile(box.Path("Album.avq"), "old");
    const QStringList before = FolderNames(box.ProgramFolder());
    const TAtomicFile::TOptions hidden {.HiddenName = true};
    {
        TAtomicFile file(AtomicWrite::NativePath(path), hidden);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("new", 3));
        const QStringList during = FolderNames(box.ProgramFolder());
        ASSERT_EQ(during.size(), before.size() + 1);
        for (const QString& name : during)
            EXPECT_TRUE(before.contains(name) || name.startsWith(".glim-")) << name.toStdString();
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(FolderNames(box.ProgramFolder()), before);

    EXPECT_FALSE(WriteFileAtomically(path, "failed", nullptr, {.SyncCall = FailingSync, .HiddenName = true}));
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(FolderNames(box.ProgramFolder()), before);

    ASSERT_TRUE(WriteFileAtomically(box.Path("fresh"), "first", nullptr, hidden));
    EXPECT_EQ(ReadFile(box.Path("fresh")), "first");
    EXPECT_FALSE(WriteFileAtomically(box.Path("fresh"), "second", nullptr, {.Replace = false, .HiddenName = true}));
    EXPECT_EQ(ReadFile(box.Path("fresh")), "first");
    EXPECT_EQ(FolderNames(box.ProgramFolder()), before + QStringList {"fresh"});
}

// Replace off: an existing file or link of the name stays, also when it appears while the new
// file is written.
TEST(AtomicFile, WithoutReplaceAnExistingNameStays)
{
    TSandbox box;
    const QString path = WriteFile(box.Path("a.jpg"), "mine");
    TAtomicFile early(AtomicWrite::NativePath(path), {.Replace = false});
    EXPECT_FALSE(early.Open());
    EXPECT_EQ(early.Error(), EEXIST);

    const QString late = box.Path("b.jpg");
    TAtomicFile file(AtomicWrite::NativePath(late), {.Replace = false});
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("extracted", 9));
    WriteFile(late, "appeared meanwhile");
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Error(), EEXIST);
    EXPECT_EQ(ReadFile(late), "appeared meanwhile");
    EXPECT_EQ(ReadFile(path), "mine");
    EXPECT_EQ(FolderNames(box.ProgramFolder()), (QStringList {"a.jpg", "b.jpg"}));
}

// ThroughLink off: a link of the name is replaced by the file, and its target stays.
TEST(AtomicFile, ALinkCanBeReplacedItself)
{
    TSandbox box;
    const QString real = WriteFile(box.Path("elsewhere/photo.jpg"), "the linked photo");
    ASSERT_TRUE(QFile::link(real, box.Path("photo.jpg")));
    ASSERT_TRUE(WriteFileAtomically(box.Path("photo.jpg"), "extracted", nullptr, {.ThroughLink = false}));
    EXPECT_FALSE(QFileInfo(box.Path("photo.jpg")).isSymLink());
    EXPECT_EQ(ReadFile(box.Path("photo.jpg")), "extracted");
    EXPECT_EQ(ReadFile(real), "the linked photo");
}

// A scratch file is read by its ReadPath while it is written, unnamed or under its hidden name,
// and leaves nothing once dropped.
TEST(AtomicFile, AScratchFileIsReadByItsPathAndNeverNamed)
{
    TSandbox box;
    const QStringList before = FolderNames(box.ProgramFolder());
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden name" : "unnamed");
        {
            TAtomicFile scratch(AtomicWrite::NativePath(box.Path(".scratch")),
                {.Sync = TAtomicFile::TSync::Never, .HiddenName = hidden});
            EXPECT_TRUE(scratch.ReadPath().empty());
            ASSERT_TRUE(scratch.Open());
            ASSERT_TRUE(scratch.Write("decode me", 9));
            EXPECT_EQ(ReadFile(QFile::decodeName(scratch.ReadPath().c_str())), "decode me");
            EXPECT_EQ(FolderNames(box.ProgramFolder()).size(), before.size() + (hidden ? 1 : 0));
        }
        EXPECT_EQ(FolderNames(box.ProgramFolder()), before);
    }
}

// A copy in blocks (larger than one block here) is the source's bytes with the mode asked for;
// a source that cannot be read or a failing flush leaves the old file and says which file.
TEST(AtomicFile, ACopyIsWholeOrNothing)
{
    TSandbox box;
    QByteArray big(3 * (1 << 20) + 12345, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 % 251);
    const QString source = WriteFile(box.Path("medium/Help.dat"), big);
    const QString target = WriteFile(box.Path("Help.dat"), "installed");
    const QStringList before = FolderNames(box.ProgramFolder());
    QString error;
    EXPECT_FALSE(CopyFileAtomically(box.Path("medium/missing"), target, &error));
    EXPECT_TRUE(error.startsWith(box.Path("medium/missing") + ": ")) << error.toStdString();
    EXPECT_FALSE(CopyFileAtomically(source, target, &error, {.SyncCall = FailingSync}));
    EXPECT_TRUE(error.startsWith(target + ": ")) << error.toStdString();
    EXPECT_EQ(ReadFile(target), "installed");
    EXPECT_EQ(FolderNames(box.ProgramFolder()), before);
    ASSERT_TRUE(CopyFileAtomically(source, target, &error, {.Mode = 0755}));
    EXPECT_EQ(ReadFile(target), big);
    EXPECT_EQ(ModeOf(target), mode_t(0755));
    EXPECT_EQ(FolderNames(box.ProgramFolder()), before);
}

} // namespace
