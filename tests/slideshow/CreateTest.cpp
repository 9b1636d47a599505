// A new slideshow written in one pass: the same bytes the appending writer makes, and a target
// that is either the complete new container or exactly what was there before.
#include "slideshow/PictureList.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + seed) & 0xFF);
    return bytes;
}

class CreateSlideshowTest : public ::testing::Test {
protected:
    TSandbox Box;
    QString Folder = Box.Path("SlideShow");
    QString Shw = Box.Path("SlideShow/show.SHW");
    QString Src(const QString& name, const QByteArray& bytes) { return WriteFile(Box.Path("src/" + name), bytes); }
    void SetUp() override { QDir().mkpath(Folder); }
    // Everything in the slideshow folder: no temporary file may stay behind.
    QStringList FolderEntries() const
    {
        return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // An old container of the same name, made by the appending writer.
    QByteArray MakeOld()
    {
        TPictureList old(Shw);
        old.AppendPicture(Src("old.jpg", Pattern(777, 9)));
        return ReadFile(Shw);
    }
};

TEST_F(CreateSlideshowTest, SameBytesAsAppendingOneByOne)
{
    const QString a = Src("a.jpg", Pattern(1234, 1));
    const QString b = Src("b.bmp", Pattern(500, 2)); // ends exactly on a block
    const QString bSound = Src("b.wav", Pattern(61, 3));
    const QString c = Src("c.jpg", Pattern(3 * 1024 * 1024 + 7, 4)); // more than one piece
    const QString cSound = Src("c.wav", Pattern(999, 5));

    const QString appended = Box.Path("appended.SHW");
    TSoundPictureList one(appended);
    one.AppendPictureWithSound(a, {});
    one.AppendPictureWithSound(b, bSound);
    one.AppendPictureWithSound(c, cSound);

    std::vector<std::pair<qint64, qint64>> told;
    const bool made = CreateSlideshow(Shw, {{a, {}}, {b, bSound}, {c, cSound}},
        [&](qint64 done, qint64 total) { told.emplace_back(done, total); });
    ASSERT_TRUE(made);
    EXPECT_EQ(ReadFile(Shw), ReadFile(appended));
    EXPECT_EQ(FolderEntries(), QStringList {"show.SHW"});

    TSoundPictureList reader(Shw);
    EXPECT_EQ(reader.ListEntryNames(), (QStringList {"a.jpg", "b.bmp", "b.wav", "c.jpg", "c.wav"}));
    EXPECT_EQ(reader.CountPictures(), 3);
    EXPECT_EQ(reader.FindSoundOf(2), 2);
    EXPECT_EQ(reader.FindSoundOf(4), 4);
    EXPECT_EQ(reader.FindSoundOf(1), -1);

    // Progress: from 0 up to every byte of the sources, never backwards.
    const qint64 total = 1234 + 500 + 61 + 3 * 1024 * 1024 + 7 + 999;
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(told.front(), std::make_pair(qint64(0), total));
    EXPECT_EQ(told.back(), std::make_pair(total, total));
    for (size_t i = 1; i < told.size(); ++i) {
        EXPECT_GE(told[i].first, told[i - 1].first);
        EXPECT_EQ(told[i].second, total);
    }
}

TEST_F(CreateSlideshowTest, ReplacesAnOldContainerCompletely)
{
    const QByteArray old = MakeOld();
    TPictureList more(Shw);
    more.AppendPicture(Src("big.jpg", Pattern(20000, 6))); // the old one is longer than the new
    ASSERT_GT(ReadFile(Shw).size(), old.size());

    const QString a = Src("a.jpg", Pattern(100, 7));
    ASSERT_TRUE(CreateSlideshow(Shw, {{a, {}}}));
    const QByteArray made = ReadFile(Shw);
    EXPECT_EQ(made.size(), 61000 + 100);
    EXPECT_EQ(made.mid(61000), Pattern(100, 7));
    EXPECT_EQ(TPictureList(Shw).ReadEntries().size(), 1);
    EXPECT_EQ(FolderEntries(), QStringList {"show.SHW"});
}

TEST_F(CreateSlideshowTest, AnEmptyListIsAnEmptyContainer)
{
    ASSERT_TRUE(CreateSlideshow(Shw, {}));
    EXPECT_EQ(ReadFile(Shw), QByteArray(60800, '\0'));
}

TEST_F(CreateSlideshowTest, CancelLeavesTheNameAsItWas)
{
    const QString a = Src("a.jpg", Pattern(2 * 1024 * 1024, 1));
    const QString b = Src("b.jpg", Pattern(2 * 1024 * 1024, 2));
    for (bool withOld : {false, true}) {
        QFile::remove(Shw);
        const QByteArray old = withOld ? MakeOld() : QByteArray();
        std::atomic_bool cancel = false;
        qint64 lastDone = 0;
        // Cancelled while the first photo is being stored.
        const bool made = CreateSlideshow(Shw, {{a, {}}, {b, {}}},
            [&](qint64 done, qint64) {
                lastDone = done;
                if (done > 0)
                    cancel = true;
            },
            &cancel);
        EXPECT_FALSE(made) << withOld;
        EXPECT_LT(lastDone, 4 * 1024 * 1024) << "went on after the cancel";
        EXPECT_EQ(QFile::exists(Shw), withOld);
        EXPECT_EQ(ReadFile(Shw), old);
        EXPECT_EQ(FolderEntries(), withOld ? QStringList {"show.SHW"} : QStringList {});
    }
}

TEST_F(CreateSlideshowTest, FullDiskInTheMiddleKeepsTheOldContainer)
{
    const QString a = Src("a.jpg", Pattern(300 * 1000, 1));
    const QString b = Src("b.jpg", Pattern(300 * 1000, 2));
    for (bool withOld : {false, true}) {
        QFile::remove(Shw);
        const QByteArray old = withOld ? MakeOld() : QByteArray();
        {
            // Room for the directory and the first photo, not the second.
            TFileSizeLimit full(500 * 1000);
            EXPECT_THROW(CreateSlideshow(Shw, {{a, {}}, {b, {}}}), TInOutError) << withOld;
        }
        EXPECT_EQ(QFile::exists(Shw), withOld);
        EXPECT_EQ(ReadFile(Shw), old);
        EXPECT_EQ(FolderEntries(), withOld ? QStringList {"show.SHW"} : QStringList {});
    }
}

TEST_F(CreateSlideshowTest, SourcesThatCannotBeStoredKeepTheOldContainer)
{
    const QString good = Src("good.jpg", Pattern(1000, 1));
    QDir().mkpath(Box.Path("src/folder.jpg"));
    const QList<TSlideSource> tooMany(200, TSlideSource {good, {}});
    const struct {
        const char* What;
        QList<TSlideSource> Sources;
    } cases[] = {
        {"missing photo", {{good, {}}, {Box.Path("src/missing.jpg"), {}}, {good, {}}}},
        {"missing sound", {{good, Box.Path("src/missing.wav")}}},
        {"a folder", {{good, {}}, {Box.Path("src/folder.jpg"), {}}}},
        // A stored empty file would end the list readers see, hiding the photos after it.
        {"empty file", {{good, {}}, {Src("empty.jpg", {}), {}}, {good, {}}}},
        {"200 files", tooMany},
        {"100 photos with sounds", QList<TSlideSource>(100, TSlideSource {good, good})},
    };
    const QByteArray old = MakeOld();
    for (const auto& c : cases) {
        EXPECT_THROW(CreateSlideshow(Shw, c.Sources), TInOutError) << c.What;
        EXPECT_EQ(ReadFile(Shw), old) << c.What;
        EXPECT_EQ(FolderEntries(), QStringList {"show.SHW"}) << c.What;
    }
    // 199 files are the most a container holds.
    ASSERT_TRUE(CreateSlideshow(Shw, QList<TSlideSource>(199, TSlideSource {good, {}})));
    EXPECT_EQ(TPictureList(Shw).CountPictures(), 199);
}

TEST_F(CreateSlideshowTest, NamesThatAreNotFileNamesAreRefused)
{
    const QString good = Src("good.jpg", Pattern(1000, 1));
    QDir().mkpath(Box.Path("SlideShow/taken.SHW"));
    const QString cases[] = {
        "",
        Folder + "/",
        Folder + "/.",
        Folder + "/..",
        Folder + "/a\\b.SHW",
        Folder + "/line\nbreak.SHW",
        Folder + "/tab\t.SHW",
        Folder + "/" + QString(252, u'x') + ".SHW", // 256 bytes
        Box.Path("NoSuchFolder/show.SHW"),
        Folder + "/taken.SHW", // a folder is there
    };
    for (const QString& name : cases) {
        EXPECT_FALSE(CheckContainerName(name).Ok()) << name.toStdString();
        EXPECT_THROW(CreateSlideshow(name, {{good, {}}}), TInOutError) << name.toStdString();
    }
    EXPECT_EQ(FolderEntries(), QStringList {"taken.SHW"});
    EXPECT_FALSE(QFileInfo::exists(Box.Path("NoSuchFolder")));
    EXPECT_TRUE(QFileInfo(Folder + "/taken.SHW").isDir());

    // The longest name that is still one, and names a person may well choose.
    for (const QString& name : {QString(251, u'x') + ".SHW", QStringLiteral("Summer 2026 (beach) é.SHW")}) {
        EXPECT_TRUE(CheckContainerName(Folder + "/" + name).Ok()) << name.toStdString();
        EXPECT_TRUE(CreateSlideshow(Folder + "/" + name, {{good, {}}})) << name.toStdString();
    }
}

// The flushes the writer asks for, through its seam: how many, and the size of the file each
// time (the whole container must be there when it is flushed); a failing flush answers EIO.
struct TSyncSeen {
    static inline int Calls = 0;
    static inline qint64 SizeAtSync = -1;
    static inline bool Fail = false;
    static int Sync(int fd)
    {
        ++Calls;
        struct stat st;
        SizeAtSync = ::fstat(fd, &st) == 0 ? st.st_size : -1;
        if (Fail) {
            errno = EIO;
            return -1;
        }
        return ::fdatasync(fd);
    }
};

class ContainerFlushTest : public CreateSlideshowTest {
protected:
    TContainerSync Was = nullptr;
    void SetUp() override
    {
        CreateSlideshowTest::SetUp();
        TSyncSeen::Calls = 0;
        TSyncSeen::SizeAtSync = -1;
        TSyncSeen::Fail = false;
        Was = SetContainerSync(&TSyncSeen::Sync);
    }
    void TearDown() override { SetContainerSync(Was); }
};

// Replacing a container flushes the new one before it takes the name; a new name is given
// without that wait.
TEST_F(ContainerFlushTest, FlushedOnlyWhenAnOldContainerIsReplaced)
{
    const QString a = Src("a.jpg", Pattern(5 * 1024 * 1024 + 3, 1)); // more than a writeback step
    const struct {
        const char* What;
        bool Old;
        bool ThroughLink;
        int Flushes;
    } cases[] = {
        {"new name", false, false, 0},
        {"replacing", true, false, 1},
        {"replacing through a link to it", true, true, 1},
    };
    for (const auto& c : cases) {
        QFile::remove(Shw);
        QFile::remove(Box.Path("elsewhere.SHW"));
        QString target = Shw;
        if (c.Old)
            MakeOld();
        if (c.ThroughLink) {
            ASSERT_TRUE(QFile::rename(Shw, Box.Path("elsewhere.SHW")));
            ASSERT_TRUE(QFile::link(Box.Path("elsewhere.SHW"), Shw));
        }
        TSyncSeen::Calls = 0;
        ASSERT_TRUE(CreateSlideshow(target, {{a, {}}})) << c.What;
        EXPECT_EQ(TSyncSeen::Calls, c.Flushes) << c.What;
        const qint64 whole = 61000 + 5 * 1024 * 1024 + 3;
        if (c.Flushes > 0) {
            EXPECT_EQ(TSyncSeen::SizeAtSync, whole) << c.What;
        }
        EXPECT_EQ(ReadFile(Shw).size(), whole) << c.What;
        EXPECT_EQ(ReadFile(Shw).mid(61000), Pattern(5 * 1024 * 1024 + 3, 1)) << c.What;
        EXPECT_EQ(QFileInfo(Shw).isSymLink(), c.ThroughLink) << c.What;
        EXPECT_EQ(FolderEntries(), QStringList {"show.SHW"}) << c.What;
    }
}

// A flush that fails leaves the old container under the name and nothing else behind.
TEST_F(ContainerFlushTest, AFailedFlushKeepsTheOldContainer)
{
    const QString a = Src("a.jpg", Pattern(300 * 1000, 1));
    const QByteArray old = MakeOld();
    TSyncSeen::Fail = true;
    EXPECT_THROW(CreateSlideshow(Shw, {{a, {}}}), TInOutError);
    EXPECT_EQ(TSyncSeen::Calls, 1);
    EXPECT_EQ(ReadFile(Shw), old);
    EXPECT_EQ(FolderEntries(), QStringList {"show.SHW"});
}

// The replacement keeps the access rights of the container it replaces; a new one gets the
// usual rights of a new file.
TEST_F(CreateSlideshowTest, AReplacementKeepsTheAccessRights)
{
    const QString a = Src("a.jpg", Pattern(1000, 1));
    const auto mode = [](const QString& path) {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
    };
    MakeOld();
    ASSERT_EQ(::chmod(QFile::encodeName(Shw).constData(), 0640), 0);
    ASSERT_TRUE(CreateSlideshow(Shw, {{a, {}}}));
    EXPECT_EQ(mode(Shw), mode_t(0640));

    const mode_t mask = ::umask(022);
    const QString fresh = Box.Path("SlideShow/fresh.SHW");
    const bool made = CreateSlideshow(fresh, {{a, {}}});
    ::umask(mask);
    ASSERT_TRUE(made);
    EXPECT_EQ(mode(fresh), mode_t(0644));
}

} // namespace
