// glimmora-cli when writing fails or the process is killed while it writes: a failure is
// reported with a non-zero exit, the old file keeps its bytes and nothing is left beside it.
#include "platform/Registry.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

struct TRun {
    int Exit = -1; // -1: ended by a signal
    QString Out;
    QString Err;
};

enum class TDisk {
    Room,
    Full,       // every write fails
    KillBeyond, // the process is killed (SIGXFSZ) by its first write beyond Limit bytes
};

TRun Cli(const QStringList& args, TDisk disk = TDisk::Room, rlim_t limit = 0)
{
    QProcess p;
    p.setProgram(GLIM_CLI_PATH);
    p.setArguments(args);
    if (disk != TDisk::Room) {
        p.setChildProcessModifier([disk, limit] {
            std::signal(SIGXFSZ, disk == TDisk::Full ? SIG_IGN : SIG_DFL);
            const rlim_t bytes = disk == TDisk::Full ? 0 : limit;
            rlimit now;
            getrlimit(RLIMIT_FSIZE, &now);
            now.rlim_cur = bytes;
            setrlimit(RLIMIT_FSIZE, &now);
        });
    }
    p.start();
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
        QString::fromUtf8(p.readAllStandardError())};
}

void MustRun(const QStringList& args)
{
    const TRun r = Cli(args);
    ASSERT_EQ(r.Exit, 0) << args.join(' ').toStdString() << ": " << r.Err.toStdString();
}

struct TCommand {
    const char* What;
    // Makes the old state with room on the disk; answers the file that must keep its bytes.
    std::function<QString(TSandbox&)> Prepare;
    std::function<QStringList(TSandbox&)> Args;
};

QString AlbumsReady(TSandbox& box)
{
    const QString dir = box.ProgramFolder();
    MustRun({"album", "--program-dir", dir, "list"});
    MustRun({"album", "--program-dir", dir, "create", "Cats"});
    return box.Path("Album.avq");
}

const TCommand Commands[] = {
    {"productkey write",
        [](TSandbox& box) {
            MustRun({"productkey", "write", "Glimmora", box.ProgramFolder() + "/"});
            return Registry::HiveFile(THive::LocalMachine);
        },
        [](TSandbox& box) { return QStringList {"productkey", "write", "Glimmora", box.Path("elsewhere") + "/"}; }},
    {"productkey delete",
        [](TSandbox& box) {
            MustRun({"productkey", "write", "Glimmora", box.ProgramFolder() + "/"});
            return Registry::HiveFile(THive::LocalMachine);
        },
        [](TSandbox&) { return QStringList {"productkey", "delete", "Glimmora"}; }},
    {"album create", AlbumsReady,
        [](TSandbox& box) { return QStringList {"album", "--program-dir", box.ProgramFolder(), "create", "Holiday"}; }},
    {"album rename", AlbumsReady,
        [](TSandbox& box) { return QStringList {"album", "--program-dir", box.ProgramFolder(), "rename", "Cats", "Dogs"}; }},
    {"album delete", AlbumsReady,
        [](TSandbox& box) { return QStringList {"album", "--program-dir", box.ProgramFolder(), "delete", "Cats"}; }},
    {"album import over a photo",
        [](TSandbox& box) {
            AlbumsReady(box);
            MakeTestPhoto(box.Path("in/beach.jpg"), 120, 90);
            return WriteFile(box.Path("Albums/Album2/beach.jpg"), "the album's photo");
        },
        [](TSandbox& box) {
            return QStringList {"album", "--program-dir", box.ProgramFolder(), "import", box.Path("Albums/Album2/"),
                "--answer", "yes", box.Path("in/beach.jpg")};
        }},
    {"album import of a new photo",
        [](TSandbox& box) {
            AlbumsReady(box);
            MakeTestPhoto(box.Path("in/new.jpg"), 120, 90);
            return box.Path("Albums/Album2/new.jpg"); // not there, and must not appear
        },
        [](TSandbox& box) {
            return QStringList {"album", "--program-dir", box.ProgramFolder(), "import", box.Path("Albums/Album2/"),
                box.Path("in/new.jpg")};
        }},
    {"plain render",
        [](TSandbox& box) {
            MakeTestPhoto(box.Path("in/photo.jpg"), 400, 300);
            return WriteFile(box.Path("out/photo.jpg"), "old render");
        },
        [](TSandbox& box) { return QStringList {"render", box.Path("in/photo.jpg"), box.Path("out/photo.jpg")}; }},
    {"black and white render",
        [](TSandbox& box) {
            MakeTestPhoto(box.Path("in/photo.jpg"), 400, 300);
            return WriteFile(box.Path("out/photo.jpg"), "old render");
        },
        [](TSandbox& box) {
            return QStringList {"render", box.Path("in/photo.jpg"), box.Path("out/photo.jpg"), "--bw", "128"};
        }},
    {"BMP render",
        [](TSandbox& box) {
            MakeTestPhoto(box.Path("in/photo.jpg"), 40, 30);
            return WriteFile(box.Path("out/photo.bmp"), "old bitmap");
        },
        [](TSandbox& box) { return QStringList {"render", box.Path("in/photo.jpg"), box.Path("out/photo.bmp")}; }},
    {"shw create --force",
        [](TSandbox& box) {
            MakeTestPhoto(box.Path("in/a.jpg"), 40, 30);
            MakeTestPhoto(box.Path("in/b.jpg"), 40, 30);
            return WriteFile(box.Path("out/show.SHW"), "an older slideshow");
        },
        [](TSandbox& box) {
            return QStringList {"shw", "create", box.Path("out/show.SHW"), box.Path("in/a.jpg"), "--force"};
        }},
    {"shw append",
        [](TSandbox& box) {
            MakeTestPhoto(box.Path("in/a.jpg"), 40, 30);
            MakeTestPhoto(box.Path("in/b.jpg"), 40, 30);
            QDir().mkpath(box.Path("out"));
            MustRun({"shw", "create", box.Path("out/show.SHW"), box.Path("in/a.jpg")});
            return box.Path("out/show.SHW");
        },
        [](TSandbox& box) { return QStringList {"shw", "append", box.Path("out/show.SHW"), box.Path("in/b.jpg")}; }},
    {"shw extract --force",
        [](TSandbox& box) {
            MakeTestPhoto(box.Path("in/a.jpg"), 40, 30);
            MustRun({"shw", "create", box.Path("show.SHW"), box.Path("in/a.jpg")});
            return WriteFile(box.Path("out/a.jpg"), "the user's own a.jpg");
        },
        [](TSandbox& box) { return QStringList {"shw", "extract", box.Path("show.SHW"), "1", box.Path("out"), "--force"}; }},
};

TEST(CliFullDisk, EveryCommandReportsTheFailureAndKeepsTheOldFile)
{
    for (const TCommand& c : Commands) {
        SCOPED_TRACE(c.What);
        TSandbox box;
        const QString path = c.Prepare(box);
        const QByteArray old = ReadFile(path);
        const bool existed = QFileInfo::exists(path);
        const QString folder = QFileInfo(path).absolutePath();
        QDir().mkpath(folder);
        const QStringList before = FolderNames(folder);
        const TRun r = Cli(c.Args(box), TDisk::Full);
        EXPECT_GT(r.Exit, 0) << r.Out.toStdString();
        EXPECT_FALSE(r.Err.isEmpty());
        EXPECT_FALSE(r.Out.contains("written")) << r.Out.toStdString();
        EXPECT_EQ(QFileInfo::exists(path), existed);
        EXPECT_EQ(ReadFile(path), old);
        EXPECT_EQ(FolderNames(folder), before);
        // With room the same command does its work (so the row above saw a real writer fail).
        const TRun again = Cli(c.Args(box));
        EXPECT_EQ(again.Exit, 0) << again.Err.toStdString();
        EXPECT_NE(ReadFile(path), old);
    }
}

// Killed while it writes (the file size limit ends the process at its first write beyond the
// limit): nothing is left under any name, the old file is whole.
TEST(CliKilled, AKilledWriterLeavesNothingBehind)
{
    const struct {
        const char* What;
        QStringList (*Args)(TSandbox&);
    } cases[] = {
        // A reduced render is the plain one, made without loading the command module.
        {"plain render",
            [](TSandbox& box) {
                return QStringList {"render", box.Path("in/big.jpg"), box.Path("out/big.jpg"), "--resize", "400x300"};
            }},
        {"full render",
            [](TSandbox& box) { return QStringList {"render", box.Path("in/big.jpg"), box.Path("out/big.jpg")}; }},
        {"black and white render",
            [](TSandbox& box) {
                return QStringList {"render", box.Path("in/big.jpg"), box.Path("out/big.jpg"), "--bw", "100"};
            }},
        {"album import",
            [](TSandbox& box) {
                return QStringList {"album", "--program-dir", box.ProgramFolder(), "import", box.Path("out/"),
                    "--answer", "yes", box.Path("in/big.jpg")};
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TSandbox box;
        MakeTestPhoto(box.Path("in/big.jpg"), 1600, 1200);
        ASSERT_GT(QFileInfo(box.Path("in/big.jpg")).size(), 60000);
        const QByteArray old = ReadFile(WriteFile(box.Path("out/big.jpg"), "old photo"));
        const QStringList before = FolderNames(box.Path("out"));
        const TRun r = Cli(c.Args(box), TDisk::KillBeyond, 8000);
        EXPECT_EQ(r.Exit, -1) << "not killed: " << r.Err.toStdString();
        EXPECT_EQ(FolderNames(box.Path("out")), before);
        EXPECT_EQ(ReadFile(box.Path("out/big.jpg")), old);
    }
}

// The import's exit code counts only what it was meant to write: photos skipped by the answer
// (also a second photo of the same name) are no failure, a photo that is not there is one.
TEST(CliAlbumImport, OnlyPhotosNotWrittenAreFailures)
{
    TSandbox box;
    const QString dir = box.ProgramFolder();
    AlbumsReady(box);
    const QString album = box.Path("Albums/Album2/");
    const QString x = MakeTestPhoto(box.Path("x/beach.jpg"), 40, 30);
    const QString y = MakeTestPhoto(box.Path("y/beach.jpg"), 60, 30);

    TRun r = Cli({"album", "--program-dir", dir, "import", album, "--answer", "no", x, y});
    EXPECT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_EQ(ReadFile(album + "beach.jpg"), ReadFile(x));
    r = Cli({"album", "--program-dir", dir, "import", album, "--answer", "yes", x, y});
    EXPECT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_EQ(ReadFile(album + "beach.jpg"), ReadFile(y));

    r = Cli({"album", "--program-dir", dir, "import", album, box.Path("x/missing.jpg"), x, "--answer", "yes"});
    EXPECT_EQ(r.Exit, 1);
    // The import's own report: how many went in, and which did not and why.
    EXPECT_TRUE(r.Err.contains("1 photos were not imported")) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("missing.jpg")) << r.Err.toStdString();
}

// An album whose folder cannot be made (here a file stands where the Albums folder belongs)
// is reported, not printed as made.
TEST(CliAlbumCreate, AnAlbumWithoutItsFolderIsAFailure)
{
    TSandbox box;
    const QString dir = box.ProgramFolder();
    MustRun({"album", "--program-dir", dir, "list"});
    WriteFile(box.Path("Albums"), "not a folder");
    const TRun r = Cli({"album", "--program-dir", dir, "create", "Holiday"});
    EXPECT_EQ(r.Exit, 1) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.isEmpty()) << r.Out.toStdString();
    EXPECT_TRUE(r.Err.contains("Holiday")) << r.Err.toStdString();
}

QString Listing(const QString& shw)
{
    const TRun r = Cli({"shw", "list", shw});
    EXPECT_EQ(r.Exit, 0) << r.Err.toStdString();
    return r.Out;
}

// A picture and its sound appear together: killed while the sound is written, or with a sound
// that cannot be read, the slideshow lists what it listed before.
TEST(CliShwAppend, APictureAndItsSoundAppearTogether)
{
    TSandbox box;
    MakeTestPhoto(box.Path("in/a.jpg"), 40, 30);
    MakeTestPhoto(box.Path("in/b.jpg"), 40, 30);
    WriteFile(box.Path("in/b.wav"), QByteArray(200000, 'w'));
    const QString shw = box.Path("show.SHW");
    MustRun({"shw", "create", shw, box.Path("in/a.jpg")});
    const QString before = Listing(shw);

    TRun r = Cli({"shw", "append", shw, box.Path("in/b.jpg"), box.Path("in/missing.wav")});
    EXPECT_GT(r.Exit, 0);
    EXPECT_EQ(Listing(shw), before);

    // Room for the picture and part of the sound.
    const rlim_t limit = rlim_t(QFileInfo(shw).size() + QFileInfo(box.Path("in/b.jpg")).size() + 50000);
    r = Cli({"shw", "append", shw, box.Path("in/b.jpg"), box.Path("in/b.wav")}, TDisk::KillBeyond, limit);
    EXPECT_EQ(r.Exit, -1) << "not killed: " << r.Err.toStdString();
    EXPECT_EQ(Listing(shw), before);

    MustRun({"shw", "append", shw, box.Path("in/b.jpg"), box.Path("in/b.wav")});
    const QStringList lines = Listing(shw).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.at(1).endsWith("\t-1\tb.jpg")) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(2).endsWith("\t2\tb.wav")) << lines.at(2).toStdString();
}

// shw extract keeps a file of the entry's name in the folder unless told to replace it.
TEST(CliShwExtract, AnExistingFileIsReplacedOnlyWithForce)
{
    TSandbox box;
    const QString photo = MakeTestPhoto(box.Path("in/a.jpg"), 40, 30);
    const QString shw = box.Path("show.SHW");
    MustRun({"shw", "create", shw, photo});
    const QString mine = WriteFile(box.Path("out/a.jpg"), "the user's own a.jpg");

    TRun r = Cli({"shw", "extract", shw, "1", box.Path("out")});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_TRUE(r.Err.contains("exists already (--force replaces it)")) << r.Err.toStdString();
    EXPECT_EQ(ReadFile(mine), "the user's own a.jpg");
    EXPECT_EQ(FolderNames(box.Path("out")), QStringList {"a.jpg"});

    r = Cli({"shw", "extract", shw, "1", box.Path("out"), "--force"});
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_EQ(ReadFile(mine), ReadFile(photo));

    ASSERT_TRUE(QFile::remove(mine));
    r = Cli({"shw", "extract", shw, "1", box.Path("out")});
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_EQ(ReadFile(mine), ReadFile(photo));
}

} // namespace
