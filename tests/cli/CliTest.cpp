// glimmora-cli as a script would use it: real processes, real files.
#include "canvas/Codecs.h"
#include "common/SysOrvan.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct TRun {
    int Exit = -1;
    QString Out;
    QString Err;
};

TRun Cli(const QStringList& args, const QString& workDir = QString())
{
    QProcess p;
    p.setProgram(GLIM_CLI_PATH);
    p.setArguments(args);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start();
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QByteArray Head(const QString& file, int n)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.read(n);
}

TEST(CliRender, SavesThroughTheCardAndReportsFailures)
{
    TSandbox box;
    const QString photo = MakeTestPhoto(box.Path("in.jpg"), 2000, 1500);
    TRun r = Cli({"render", photo, box.Path("out.jpg")}, box.ProgramFolder());
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    QSize size;
    ASSERT_TRUE(ReadImageSize(box.Path("out.jpg"), size));
    EXPECT_EQ(size, QSize(1594, 1193));
    EXPECT_EQ(Head(box.Path("out.jpg"), 2), QByteArray("\xFF\xD8"));
    EXPECT_FALSE(QFile::exists(box.Path("SAVETMP.BMP")));

    r = Cli({"render", photo, box.Path("turned.bmp"), "--rotate", "90", "--bw", "128"}, box.ProgramFolder());
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_EQ(Head(box.Path("turned.bmp"), 2), QByteArray("BM"));
    const TDecodeResult bw = DecodeBmpFile(box.Path("turned.bmp"));
    ASSERT_TRUE(bw.Ok());
    EXPECT_EQ(bw.Image.size(), QSize(1193, 1594));
    for (QPoint p : {QPoint(0, 0), QPoint(600, 800), QPoint(1192, 1593)}) {
        const QRgb c = bw.Image.pixel(p);
        EXPECT_TRUE(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255)) << p.x() << "," << p.y();
    }

    const struct {
        QStringList Args;
        const char* Message;
    } bad[] = {
        {{"render", box.Path("missing.jpg"), box.Path("x.jpg")}, "missing.jpg"},
        {{"render", photo, box.Path("no/such/folder/x.jpg")}, "x.jpg"},
        {{"render", photo, box.Path("x.jpg"), "--rotate", "45"}, "--rotate"},
        {{"render", photo, box.Path("x.jpg"), "--resize", "axb"}, "--resize"},
    };
    for (const auto& b : bad) {
        r = Cli(b.Args, box.ProgramFolder());
        EXPECT_NE(r.Exit, 0) << b.Message;
        EXPECT_TRUE(r.Err.contains(b.Message)) << r.Err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(box.Path("x.jpg")));
}

TEST(CliRender, PlacesSceneObjects)
{
    TSandbox box;
    const QString photo = MakeTestPhoto(box.Path("in.bmp"), 800, 600);
    const QString scene = box.Path("scene.ini");
    WriteIniValue(scene, "object1", "type", "talk");
    WriteIniValue(scene, "object1", "left", "100");
    WriteIniValue(scene, "object1", "top", "100");
    WriteIniValue(scene, "object1", "width", "400");
    WriteIniValue(scene, "object1", "height", "240");
    WriteIniValue(scene, "object1", "focus", "bottom");
    WriteIniValue(scene, "object1", "fill", "#FFFFFF");
    WriteIniValue(scene, "object1", "text", "Hello|there");
    TRun r = Cli({"render", photo, box.Path("out.bmp"), "--scene", scene}, box.ProgramFolder());
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    const TDecodeResult out = DecodeBmpFile(box.Path("out.bmp"));
    ASSERT_TRUE(out.Ok());
    EXPECT_EQ(out.Image.size(), QSize(800, 600));
    // Inside the filled body, near its left edge (away from the text): white.
    EXPECT_EQ(out.Image.pixel(120, 150), qRgb(255, 255, 255));
    // Outside the balloon the photo is untouched.
    EXPECT_NE(out.Image.pixel(700, 50), qRgb(255, 255, 255));

    WriteIniValue(scene, "object2", "type", "cloud");
    r = Cli({"render", photo, box.Path("bad.bmp"), "--scene", scene}, box.ProgramFolder());
    EXPECT_NE(r.Exit, 0);
    EXPECT_TRUE(r.Err.contains("[object2] type")) << r.Err.toStdString();
    EXPECT_FALSE(QFile::exists(box.Path("bad.bmp")));
}

TEST(CliStorage, ContainerAndAlbumCommands)
{
    TSandbox box;
    const QString photo = MakeTestPhoto(box.Path("beach.jpg"), 64, 48);
    const QString shw = box.Path("show.SHW");
    TRun r = Cli({"shw", "append", shw, photo});
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    r = Cli({"shw", "list", shw});
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    const QStringList fields = r.Out.trimmed().split('\t');
    ASSERT_EQ(fields.size(), 5) << r.Out.toStdString();
    EXPECT_EQ(fields[0], "1");
    EXPECT_EQ(fields[1], "122");
    EXPECT_EQ(fields[2].toLongLong(), QFile(photo).size());
    EXPECT_EQ(fields[4], "beach.jpg");
    QDir().mkpath(box.Path("out"));
    r = Cli({"shw", "extract", shw, "1", box.Path("out")});
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    QFile a(photo), b(box.Path("out/beach.jpg"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    EXPECT_NE(Cli({"shw", "list", box.Path("missing.SHW")}).Exit, 0);

    const QString dir = box.Path("prog");
    QDir().mkpath(dir);
    r = Cli({"album", "--program-dir", dir, "list"});
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, ""); // the first read makes the index; its entry shows from the next read on
    r = Cli({"album", "--program-dir", dir, "list"});
    EXPECT_EQ(r.Out, "Example\tAlbum1\n");
    ASSERT_EQ(Cli({"album", "--program-dir", dir, "create", "Holiday"}).Exit, 0);
    r = Cli({"album", "--program-dir", dir, "list"});
    EXPECT_EQ(r.Out, "Example\tAlbum1\nHoliday\tAlbum2\n");
    r = Cli({"album", "--program-dir", dir, "import", dir + "/Albums/Album2/", photo});
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_TRUE(QFile::exists(dir + "/Albums/Album2/beach.jpg"));
    r = Cli({"album", "--program-dir", dir, "import", dir + "/Albums/Album2/", photo});
    EXPECT_NE(r.Exit, 0); // a collision without an answer stops
    ASSERT_EQ(Cli({"album", "--program-dir", dir, "import", dir + "/Albums/Album2/", "--answer", "yes", photo}).Exit, 0);
    EXPECT_NE(Cli({"album", "--program-dir", dir, "rename", "Nowhere", "X"}).Exit, 0);
    // A name with a tab or line break still lists as one line of two fields.
    ASSERT_EQ(Cli({"album", "--program-dir", dir, "rename", "Holiday", "Sea\tside\ntrip"}).Exit, 0);
    r = Cli({"album", "--program-dir", dir, "list"});
    EXPECT_EQ(r.Out, "Example\tAlbum1\nSea?side?trip\tAlbum2\n");
}

} // namespace
