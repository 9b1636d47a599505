// glimmora-cli shw create as a script runs it: a real process, real files.
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Runs the shw command in a child process and checks the container it writes byte by byte, then
// what is left on disk after a refusal or a failed write. Shw starts the process and can cap the
// size of the files it writes; Run calls it with the sandbox folder as working directory, so the
// relative name show.SHW means Target. The tests on replacing and failing first make a good
// container, keep its bytes and compare them after each group of attempts.
struct TShwRun {
    int Exit = -1;
    QString Out;
    QString Err;
};

// FileLimit > 0: writes of the process beyond that many bytes fail as on a full disk.
TShwRun Shw(const QStringList& args, const QString& workDir, rlim_t fileLimit = 0)
{
    QProcess p;
    p.setProgram(GLIM_CLI_PATH);
    p.setArguments(QStringList {"shw"} + args);
    p.setWorkingDirectory(workDir);
    if (fileLimit > 0) {
        // The modifier runs in the child before the program is loaded, so the limit does not touch
        // the test process.
        p.setChildProcessModifier([fileLimit] {
            // Crossing the limit raises SIGXFSZ, which would end the process. Ignored, a setting
            // that survives exec, it lets the write return an error the program has to handle.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit {fileLimit, fileLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    p.start();
    p.waitForFinished(120000);
    // A crash becomes -1, so it cannot pass for a success.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Each byte is 5 more than the one before, modulo 256: seed 2 gives 2, 7, 12. The seed tells the
// files apart, and data shifted by one block of 500 bytes does not match, as 500 * 5 is not a
// multiple of 256.
QByteArray Pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 5 + seed) & 0xFF);
    return bytes;
}

class CliShwCreate : public ::testing::Test {
protected:
    // Members are initialised in the order declared, so Box has to stay ahead of the paths built
    // from it.
    TSandbox Box;
    QString A = WriteFile(Box.Path("a.jpg"), Pattern(1500, 1));
    QString B = WriteFile(Box.Path("b.jpg"), Pattern(2500, 2));
    QString Wav = WriteFile(Box.Path("b.wav"), Pattern(300, 3));
    QString Target = Box.Path("show.SHW");
    TShwRun Run(const QStringList& args, rlim_t fileLimit = 0) { return Shw(args, Box.ProgramFolder(), fileLimit); }
    QStringList Entries() const
    {
        // Dot files are listed too, so a hidden temporary file would show up.
        return QDir(Box.ProgramFolder()).entryList({"*.SHW", ".*"}, QDir::Files | QDir::Hidden | QDir::System);
    }
};

TEST_F(CliShwCreate, MakesTheContainerTheListShows)
{
    TShwRun r = Run({"create", "show.SHW", A, B, "--sound", "2", Wav});
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, Target + "\n");
    r = Run({"list", "show.SHW"});
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    // record, start block, size, sound of, name
    EXPECT_EQ(r.Out, "1\t122\t1500\t-1\ta.jpg\n"
                     "2\t125\t2500\t-1\tb.jpg\n"
                     "3\t130\t300\t2\tb.wav\n");
    const QByteArray shw = ReadFile(Target);
    // Records start on blocks of 500 bytes: the first at 122, the next at 122 + 1500 / 500 = 125,
    // the sound at 125 + 2500 / 500 = 130. The last one is not padded, which makes 65300 bytes in
    // all.
    EXPECT_EQ(shw.size(), 130 * 500 + 300);
    EXPECT_EQ(shw.mid(122 * 500, 1500), Pattern(1500, 1));
    EXPECT_EQ(shw.mid(125 * 500, 2500), Pattern(2500, 2));
    EXPECT_EQ(shw.mid(130 * 500), Pattern(300, 3));
}

TEST_F(CliShwCreate, AnExistingFileIsReplacedOnlyWithForce)
{
    ASSERT_EQ(Run({"create", "show.SHW", A}).Exit, 0);
    const QByteArray first = ReadFile(Target);

    TShwRun r = Run({"create", "show.SHW", B});
    EXPECT_NE(r.Exit, 0);
    EXPECT_TRUE(r.Err.contains("--force")) << r.Err.toStdString();
    EXPECT_EQ(ReadFile(Target), first);

    r = Run({"create", "show.SHW", B, "--force"});
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    // 61000 is 122 * 500, the start of the first record. Reading to the end also shows that
    // nothing follows the new photo.
    EXPECT_EQ(ReadFile(Target).mid(61000), Pattern(2500, 2));

    // Any other file is safe too, and a link is not followed into its target.
    const QByteArray notes = "my notes";
    WriteFile(Box.Path("notes.txt"), notes);
    ASSERT_TRUE(QFile::link(Box.Path("notes.txt"), Box.Path("link.SHW")));
    EXPECT_NE(Run({"create", "notes.txt", A}).Exit, 0);
    EXPECT_NE(Run({"create", "link.SHW", A}).Exit, 0);
    EXPECT_EQ(ReadFile(Box.Path("notes.txt")), notes);
}

TEST_F(CliShwCreate, FailuresLeaveNoHalfContainerAndKeepTheOldOne)
{
    ASSERT_EQ(Run({"create", "show.SHW", A}).Exit, 0);
    const QByteArray old = ReadFile(Target);
    // The first copy ends at 61000 + 400000 = 461000, under the limit of 600000; the second would
    // reach 861000 and fails part of the way through.
    const QString big = WriteFile(Box.Path("big.jpg"), Pattern(400 * 1000, 4));

    // A full disk while the second photo is written.
    TShwRun r = Run({"create", "show.SHW", big, big, "--force"}, 600 * 1000);
    EXPECT_NE(r.Exit, 0);
    EXPECT_TRUE(r.Err.contains("show.SHW")) << r.Err.toStdString();
    // Even with --force the old container has to survive until the new one is complete.
    EXPECT_EQ(ReadFile(Target), old);
    r = Run({"create", "new.SHW", big, big}, 600 * 1000);
    EXPECT_NE(r.Exit, 0);
    EXPECT_FALSE(QFile::exists(Box.Path("new.SHW")));

    // Photos are counted from 1, so with one photo both --sound 0 and --sound 2 are out of range.
    // The cases on show.SHW pass --force so that the missing source, not the existing target, is
    // what stops them.
    const struct {
        QStringList Args;
        const char* Message;
    } bad[] = {
        {{"create", "show.SHW", A, Box.Path("missing.jpg"), "--force"}, "missing.jpg"},
        {{"create", "show.SHW", A, Box.Path("missing.wav"), "--force"}, "missing.wav"},
        {{"create", "new.SHW", A, "--sound", "2", Wav}, "--sound 2"},
        {{"create", "new.SHW", A, "--sound", "0", Wav}, "--sound 0"},
        {{"create", "new.SHW", A, "--sound", "x", Wav}, "--sound N"},
        {{"create", "new.SHW", A, "--sound", "1"}, "--sound"},
        {{"create", "new.SHW", A, "--sound", "1", Wav, "--sound", "1", Wav}, "has a sound already"},
        {{"create", "new.SHW", A, "--quick"}, "--quick"},
        {{"create", "new.SHW"}, "usage"},
        {{"create", "a\\b.SHW", A}, "not a file name"},
        {{"create", "line\nbreak.SHW", A}, "not a file name"},
        {{"create", "..", A}, "not a file name"},
        {{"create", "gone/new.SHW", A}, "no folder"},
    };
    for (const auto& b : bad) {
        r = Run(b.Args);
        EXPECT_NE(r.Exit, 0) << b.Message;
        EXPECT_TRUE(r.Err.contains(b.Message)) << b.Message << ": " << r.Err.toStdString();
    }
    // Checked once after the whole table, this covers the forced attempts on the existing
    // container.
    EXPECT_EQ(ReadFile(Target), old);
    // Nothing else was made: no new container, no temporary file beside the target.
    EXPECT_EQ(Entries(), QStringList {"show.SHW"});
}

} // namespace
