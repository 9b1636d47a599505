// glimmora-cli as a script would use it: real processes, real files.
#include "imaging/BitmapHelpers.h"
#include "imaging/Codecs.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "support/PhoneMetadata.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTransform>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <exiv2/exiv2.hpp>

namespace {

struct TRun {
    int Exit = -1;
    QString Out;
    QString Err;
};

TRun Cli(const QStringList& args, const QString& workDir = QString(), const QProcessEnvironment& env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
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

TEST(CliRender, SavesThePhotoAndReportsFailures)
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

// Writes the first Percent per cent of File's bytes to Cut, as a download or copy that
// stopped half-way leaves it.
QString CutShort(const QString& file, const QString& cut, int percent)
{
    QFile in(file), out(cut);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
    const QByteArray all = in.readAll();
    out.write(all.left(all.size() * percent / 100));
    return cut;
}

TEST(CliRender, ADamagedPhotoIsRefusedUnlessAllowed)
{
    TSandbox box;
    const QString cut = CutShort(MakeTestPhoto(box.Path("whole.jpg"), 400, 300), box.Path("cut.jpg"), 50);
    const QString out = box.Path("out.bmp");
    TRun r = Cli({"render", cut, out}, box.ProgramFolder());
    EXPECT_NE(r.Exit, 0);
    EXPECT_TRUE(r.Err.contains("cut.jpg") && r.Err.contains("damaged")) << r.Err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(QFile::exists(box.Path("SAVETMP.BMP")));

    // Allowed: what could be read is saved, with a warning; the rest is the decoder's grey.
    r = Cli({"render", cut, out, "--allow-damaged"}, box.ProgramFolder());
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("warning") && r.Err.contains("damaged")) << r.Err.toStdString();
    const TDecodeResult saved = DecodeBmpFile(out);
    ASSERT_TRUE(saved.Ok());
    EXPECT_EQ(saved.Image.size(), QSize(400, 300));

    // A sound photo says nothing on standard error.
    r = Cli({"render", box.Path("whole.jpg"), box.Path("whole.bmp")}, box.ProgramFolder());
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Err.toStdString(), "");
}

QByteArray FileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A plain render (a JPEG saved as JPEG at a DCT reduction, at most one --resize) is done by
// the program without Qt. Its file and messages are those of the full render, which two half
// turns make it take for the same picture; anything it cannot do is handed on unchanged.
TEST(CliRender, APlainRenderSavesWhatTheFullRenderSaves)
{
    TSandbox box;
    const QString photo = MakeTestPhoto(box.Path("in.jpg"), 3200, 2400);
    const QString cut = CutShort(photo, box.Path("cut.jpg"), 50);
    const QStringList halfTurns{"--rotate", "180", "--rotate", "180"};
    const struct {
        QStringList Options;
        const char* Saved;
    } cases[] = {
        {{}, "JPEG 1590x1188"},
        {{"--resize", "160x120", "--screen", "1920x1080"}, "JPEG 160x120"},
        {{"--resize", "400x400", "--enlarge", "yes", "--allow-damaged"}, "JPEG 400x400"},
        {{"--resize", "800X600"}, "JPEG 800x600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Options.join(' ').toStdString());
        const TRun plain = Cli(QStringList{"render", photo, box.Path("plain.jpg")} + c.Options, box.ProgramFolder());
        ASSERT_EQ(plain.Exit, 0) << plain.Err.toStdString();
        const TRun full = Cli(QStringList{"render", photo, box.Path("full.jpg")} + halfTurns + c.Options, box.ProgramFolder());
        ASSERT_EQ(full.Exit, 0) << full.Err.toStdString();
        EXPECT_EQ(plain.Err.toStdString(), "");
        EXPECT_TRUE(plain.Out.contains(QStringLiteral("plain.jpg: ") + c.Saved)) << plain.Out.toStdString();
        const QByteArray saved = FileBytes(box.Path("plain.jpg"));
        ASSERT_FALSE(saved.isEmpty());
        EXPECT_TRUE(saved == FileBytes(box.Path("full.jpg")));
        QStringList fullLines = full.Out.split('\n');
        fullLines.removeIf([](const QString& line) { return line.startsWith("rotated"); });
        EXPECT_EQ(plain.Out.toStdString(), fullLines.join('\n').replace("full.jpg", "plain.jpg").toStdString());
    }
    // A file already there is replaced with its permissions kept.
    QFile::setPermissions(box.Path("plain.jpg"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_EQ(Cli({"render", photo, box.Path("plain.jpg")}, box.ProgramFolder()).Exit, 0);
    const QFileDevice::Permissions kept = QFile::permissions(box.Path("plain.jpg"));
    EXPECT_TRUE(kept.testFlag(QFileDevice::WriteOwner));
    EXPECT_FALSE(kept.testFlag(QFileDevice::ReadGroup) || kept.testFlag(QFileDevice::ReadOther));

    // Damage found while the rows stream out: refused as always, nothing written, no
    // half-written file left behind; allowed, saved with the warning.
    const QString out = box.Path("out.jpg");
    TRun r;
    for (const QStringList& size : {QStringList{}, QStringList{"--resize", "160x120"}}) {
        r = Cli(QStringList{"render", cut, out} + size, box.ProgramFolder());
        EXPECT_NE(r.Exit, 0);
        EXPECT_TRUE(r.Err.contains("cut.jpg") && r.Err.contains("damaged")) << r.Err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
    r = Cli({"render", cut, out, "--allow-damaged"}, box.ProgramFolder());
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("warning") && r.Err.contains("damaged")) << r.Err.toStdString();
    EXPECT_TRUE(QFile::exists(out));
    // Bad values get the render's own messages.
    r = Cli({"render", photo, out, "--resize", "0x5"}, box.ProgramFolder());
    EXPECT_EQ(r.Exit, 2);
    EXPECT_TRUE(r.Err.contains("--resize must be positive")) << r.Err.toStdString();
    r = Cli({"render", photo, box.Path("nowhere/out.jpg")}, box.ProgramFolder());
    EXPECT_NE(r.Exit, 0);
    EXPECT_TRUE(r.Err.contains("cannot save")) << r.Err.toStdString();
    for (const QString& name : QDir(box.ProgramFolder()).entryList(QDir::Files))
        EXPECT_FALSE(name.contains(".jpg.")) << name.toStdString();
}

TEST(CliRender, SceneObjectsAreDrawnInSequenceOrder)
{
    TSandbox box;
    QImage grey(300, 200, QImage::Format_RGB888);
    grey.fill(qRgb(128, 128, 128));
    const QString photo = box.Path("grey.bmp");
    ASSERT_TRUE(WriteBmp24(grey, photo));
    // Four filled text fields in file order. The first two overlap at (100, 60) with their
    // sequence opposite to the file order; the last two share a sequence number and overlap
    // at (200, 150), so the file order decides between them.
    const struct {
        int Left, Top, Sequence;
        const char* Fill;
    } objects[] = {
        { 50, 20, 2, "#FF0000" },
        { 80, 40, 1, "#0000FF" },
        { 150, 120, 3, "#00FF00" },
        { 180, 130, 3, "#FFFF00" },
    };
    const QString scene = box.Path("scene.ini");
    int n = 0;
    for (const auto& o : objects) {
        const QString section = QStringLiteral("object%1").arg(++n);
        WriteIniValue(scene, section, "type", "text");
        WriteIniValue(scene, section, "left", QString::number(o.Left));
        WriteIniValue(scene, section, "top", QString::number(o.Top));
        WriteIniValue(scene, section, "width", "80");
        WriteIniValue(scene, section, "height", "50");
        WriteIniValue(scene, section, "fill", o.Fill);
        WriteIniValue(scene, section, "sequence", QString::number(o.Sequence));
    }
    const TRun r = Cli({"render", photo, box.Path("out.bmp"), "--scene", scene}, box.ProgramFolder());
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    const TDecodeResult out = DecodeBmpFile(box.Path("out.bmp"));
    ASSERT_TRUE(out.Ok());
    const struct {
        QPoint At;
        QRgb Colour;
    } expected[] = {
        { { 100, 60 }, qRgb(255, 0, 0) },   // sequence 2 over sequence 1, though earlier in the file
        { { 60, 25 }, qRgb(255, 0, 0) },    // the first alone
        { { 150, 85 }, qRgb(0, 0, 255) },   // the second alone
        { { 200, 150 }, qRgb(255, 255, 0) }, // a tie: the later in the file on top
        { { 155, 125 }, qRgb(0, 255, 0) },
        { { 10, 190 }, qRgb(128, 128, 128) },
    };
    for (const auto& e : expected) {
        const QRgb got = out.Image.pixel(e.At);
        EXPECT_EQ(QColor(got).name().toStdString(), QColor(e.Colour).name().toStdString()) << e.At.x() << "," << e.At.y();
    }
}

TEST(CliOutput, OnlyItsOwnMessagesAndNoDisplayForCommandsThatDrawNothing)
{
    TSandbox box;
    const QString photo = MakeTestPhoto(box.Path("in.jpg"), 64, 48);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    TRun r = Cli({"render", photo, box.Path("out.jpg"), "--rotate", "90"}, box.ProgramFolder(), env);
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Err.toStdString(), "");
    EXPECT_TRUE(QFile::exists(box.Path("out.jpg")));

    // A display platform that cannot be loaded stops a GUI application at once; the commands
    // that draw nothing do not start one.
    env.insert("QT_QPA_PLATFORM", "no-such-platform");
    const QString shw = box.Path("show.SHW");
    r = Cli({"shw", "append", shw, photo}, box.ProgramFolder(), env);
    EXPECT_EQ(r.Exit, 0);
    EXPECT_EQ(r.Err.toStdString(), "");
    r = Cli({"shw", "list", shw}, box.ProgramFolder(), env);
    EXPECT_EQ(r.Exit, 0);
    EXPECT_EQ(r.Err.toStdString(), "");
    EXPECT_TRUE(r.Out.contains("in.jpg")) << r.Out.toStdString();
    const QString dir = box.Path("prog");
    QDir().mkpath(dir);
    r = Cli({"album", "--program-dir", dir, "list"}, box.ProgramFolder(), env);
    EXPECT_EQ(r.Exit, 0);
    EXPECT_EQ(r.Err.toStdString(), "");
    r = Cli({"help"}, box.ProgramFolder(), env);
    EXPECT_EQ(r.Exit, 0);
    EXPECT_EQ(r.Err.toStdString(), "");
    // A render without objects is pixel work alone and needs none either.
    r = Cli({"render", photo, box.Path("plain.jpg"), "--rotate", "90", "--bw", "100"}, box.ProgramFolder(), env);
    EXPECT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Err.toStdString(), "");
    EXPECT_TRUE(QFile::exists(box.Path("plain.jpg")));
    // Objects draw text: a render with a scene does need it, and says so.
    const QString scene = box.Path("scene.ini");
    WriteIniValue(scene, "object1", "type", "text");
    WriteIniValue(scene, "object1", "text", "Hello");
    r = Cli({"render", photo, box.Path("never.jpg"), "--scene", scene}, box.ProgramFolder(), env);
    EXPECT_NE(r.Exit, 0);
    EXPECT_FALSE(QFile::exists(box.Path("never.jpg")));
}

// A render whose operations need no more than the output's pixels decodes the JPEG reduced:
// it reports and saves the sizes of the whole photo, and the picture is the whole photo's,
// drawn to the output size, within the rounding of the reduced decode.
TEST(CliRender, AReducedDecodeSavesTheWholePhotosPicture)
{
    TSandbox box;
    const QString photo = MakeTestPhoto(box.Path("in.jpg"), 1600, 1200);
    const TDecodeResult whole = DecodeJpegFile(photo);
    ASSERT_TRUE(whole.Ok());
    const struct {
        QStringList Options;
        const char* Reported; // the last "photo now" size
        QSize Saved;
        int Turns;            // quarter turns clockwise of the expected picture
    } cases[] = {
        {{"--resize", "400x300"}, "400x300", {400, 300}, 0},
        {{"--rotate", "90", "--resize", "300x400"}, "300x400", {300, 400}, 1},
        {{"--resize", "200x150", "--rotate", "270"}, "150x200", {150, 200}, 3},
        {{"--resize", "390x290", "--resize", "1000x700"}, "1000x700", {1000, 700}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Options.join(' ').toStdString());
        const QString out = box.Path("out.bmp");
        const TRun r = Cli(QStringList{"render", photo, out} + c.Options, box.ProgramFolder());
        ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
        EXPECT_TRUE(r.Out.contains("in.jpg: 1600x1200")) << r.Out.toStdString();
        EXPECT_TRUE(r.Out.contains(QStringLiteral("(photo now %1)").arg(c.Reported))) << r.Out.toStdString();
        const TDecodeResult saved = DecodeBmpFile(out);
        ASSERT_TRUE(saved.Ok());
        ASSERT_EQ(saved.Image.size(), c.Saved);
        // The expected picture: the whole photo through the same steps.
        QImage expected = whole.Image;
        QTransform turn;
        turn.rotate(90 * c.Turns);
        for (int i = 0; i + 1 < c.Options.size(); i += 2)
            if (c.Options[i] == "--resize") {
                const QStringList wh = c.Options[i + 1].split('x');
                QSize size(wh[0].toInt(), wh[1].toInt());
                if (c.Turns % 2 && c.Options.indexOf("--rotate") < i)
                    size.transpose();
                expected = StretchBitmap(expected, size);
            }
        expected = expected.transformed(turn).convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(expected.size(), c.Saved);
        double total = 0;
        for (int y = 0; y < c.Saved.height(); ++y)
            for (int i = 0; i < c.Saved.width() * 3; ++i)
                total += std::abs(int(expected.constScanLine(y)[i]) - int(saved.Image.constScanLine(y)[i]));
        EXPECT_LT(total / (c.Saved.width() * c.Saved.height() * 3.0), 3.0);
    }
}

// render draws the photo and every kind of object without any widget: it runs in a GUI
// application without widgets, where making one stops the program, on the offscreen platform
// it picks itself when there is no display. A widget application would also note on standard
// error that the style asked for below does not exist.
TEST(CliRender, DrawsEveryKindOfObjectWithoutAWidget)
{
    TSandbox box;
    const QString photo = MakeTestPhoto(box.Path("in.jpg"), 640, 480);
    QImage green(60, 40, QImage::Format_RGB888);
    green.fill(qRgb(0, 128, 0));
    ASSERT_TRUE(WriteBmp24(green, box.Path("green.bmp")));
    const struct {
        const char* Type;
        int Left, Top, Width, Height;
        const char* Fill;  // "" for none
        const char* Extra; // key=value
        QPoint Inside;     // a pixel of the object's fill, in the saved photo
    } objects[] = {
        {"talk", 20, 20, 200, 120, "#FFFFFF", "focus=bottom", {40, 60}},
        {"think", 560, 300, 200, 140, "#00FFFF", "focus=bottomleft", {670, 360}},
        {"stress", 300, 40, 240, 160, "#FFE000", "border=1", {420, 120}},
        {"text", 40, 250, 60, 200, "#0000FF", "rotate=90", {70, 350}},
        {"picture", 400, 300, 120, 80, "", "file=green.bmp", {460, 340}},
    };
    const QString scene = box.Path("scene.ini");
    int n = 0;
    for (const auto& o : objects) {
        const QString section = QStringLiteral("object%1").arg(++n);
        WriteIniValue(scene, section, "type", o.Type);
        WriteIniValue(scene, section, "left", QString::number(o.Left));
        WriteIniValue(scene, section, "top", QString::number(o.Top));
        WriteIniValue(scene, section, "width", QString::number(o.Width));
        WriteIniValue(scene, section, "height", QString::number(o.Height));
        if (*o.Fill)
            WriteIniValue(scene, section, "fill", o.Fill);
        const QStringList extra = QString::fromLatin1(o.Extra).split(u'=');
        WriteIniValue(scene, section, extra.at(0), extra.at(1));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    env.insert("QT_STYLE_OVERRIDE", "no-such-style");
    const TRun r = Cli({"render", photo, box.Path("out.bmp"), "--resize", "800x600", "--scene", scene},
                       box.ProgramFolder(), env);
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Err.toStdString(), "");
    EXPECT_TRUE(r.Out.contains("placed 5 object(s)")) << r.Out.toStdString();
    const TDecodeResult out = DecodeBmpFile(box.Path("out.bmp"));
    ASSERT_TRUE(out.Ok());
    ASSERT_EQ(out.Image.size(), QSize(800, 600));
    for (const auto& o : objects) {
        const QColor expected = *o.Fill ? QColor(QString::fromLatin1(o.Fill)) : QColor(0, 128, 0);
        EXPECT_EQ(QColor(out.Image.pixel(o.Inside)).name().toStdString(), expected.name().toStdString()) << o.Type;
    }
}

// Scene positions are photo pixels whatever the screen the editor would show the photo on:
// an object keeps its place on the photo when the photo is shown at a third of its size.
TEST(CliRender, SceneObjectsStayInPhotoPixelsAtAnyShownScale)
{
    TSandbox box;
    QImage grey(1000, 750, QImage::Format_RGB888);
    grey.fill(qRgb(128, 128, 128));
    const QString photo = box.Path("grey.bmp");
    ASSERT_TRUE(WriteBmp24(grey, photo));
    const QString scene = box.Path("scene.ini");
    WriteIniValue(scene, "object1", "type", "text");
    WriteIniValue(scene, "object1", "left", "500");
    WriteIniValue(scene, "object1", "top", "400");
    WriteIniValue(scene, "object1", "width", "101");
    WriteIniValue(scene, "object1", "height", "51");
    WriteIniValue(scene, "object1", "fill", "#FF0000");
    const QRect bounds(500, 400, 101, 51);
    for (const char* screen : {"1024x768", "333x250", "640x480"}) {
        SCOPED_TRACE(screen);
        const QString out = box.Path(QStringLiteral("out-%1.bmp").arg(QLatin1String(screen)));
        const TRun r = Cli({"render", photo, out, "--screen", screen, "--scene", scene}, box.ProgramFolder());
        ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
        const TDecodeResult saved = DecodeBmpFile(out);
        ASSERT_TRUE(saved.Ok());
        ASSERT_EQ(saved.Image.size(), grey.size());
        // The fill across the middle row and column: inside the bounds, at most the frame's
        // few pixels in from each side.
        QRect filled;
        for (int x = bounds.left() - 20; x <= bounds.right() + 20; ++x)
            if (saved.Image.pixel(x, bounds.center().y()) != qRgb(128, 128, 128))
                filled |= QRect(x, bounds.center().y(), 1, 1);
        for (int y = bounds.top() - 20; y <= bounds.bottom() + 20; ++y)
            if (saved.Image.pixel(bounds.center().x(), y) != qRgb(128, 128, 128))
                filled |= QRect(bounds.center().x(), y, 1, 1);
        ASSERT_FALSE(filled.isEmpty());
        EXPECT_EQ(QColor(saved.Image.pixel(bounds.center())).name().toStdString(), "#ff0000");
        EXPECT_TRUE(bounds.contains(filled)) << filled.left() << "," << filled.top() << " " << filled.right() << ","
                                             << filled.bottom();
        for (int margin : {filled.left() - bounds.left(), bounds.right() - filled.right(),
                           filled.top() - bounds.top(), bounds.bottom() - filled.bottom()})
            EXPECT_LE(margin, 2) << filled.left() << "," << filled.top() << " " << filled.right() << ","
                                 << filled.bottom();
    }
}

TEST(CliProductKey, ANameThatIsNotOneKeyChangesNothing)
{
    TSandbox box;
    for (const char* product : {"Glimmora", "Reelvane"})
        ASSERT_EQ(Cli({"productkey", "write", product, box.ProgramFolder() + "/"}).Exit, 0);
    for (const char* name : {"/", "\\", "", "Glimmora/..", "a\\b", "Reelvane/"}) {
        const TRun r = Cli({"productkey", "delete", name});
        EXPECT_EQ(r.Exit, 2) << name;
        EXPECT_FALSE(r.Err.isEmpty()) << name;
    }
    for (const char* product : {"Glimmora", "Reelvane"}) {
        const TRun r = Cli({"productkey", "read", product});
        EXPECT_EQ(r.Exit, 0) << product;
        EXPECT_EQ(r.Out.trimmed(), box.ProgramFolder() + "/") << product;
    }
    ASSERT_EQ(Cli({"productkey", "delete", "Glimmora"}).Exit, 0);
    EXPECT_NE(Cli({"productkey", "read", "Glimmora"}).Exit, 0);
    EXPECT_EQ(Cli({"productkey", "read", "Reelvane"}).Exit, 0);
}

} // namespace

namespace {

// A photo stored sideways with the EXIF orientation 6 (shown turned a quarter clockwise), and
// one in PNG: the render, whether its light path or the module does it, writes them upright.
TEST(CliRender, TurnsPhotosUprightAndReadsOtherFormats)
{
    TSandbox box;
    const QColor corners[4] = {QColor(230, 20, 20), QColor(20, 200, 20), QColor(20, 20, 230), QColor(240, 240, 240)};
    QImage upright(1600, 1200, QImage::Format_RGB888);
    for (int y = 0; y < upright.height(); ++y)
        for (int x = 0; x < upright.width(); ++x)
            upright.setPixelColor(x, y, corners[(y >= 600 ? 2 : 0) + (x >= 800 ? 1 : 0)]);
    const QString turned = box.Path("turned.jpg");
    ASSERT_TRUE(EncodeJpegFile(upright.transformed(QTransform().rotate(-90)), turned, 95));
    {
        auto image = Exiv2::ImageFactory::open(turned.toStdString());
        image->readMetadata();
        image->exifData()["Exif.Image.Orientation"] = uint16_t(6);
        image->writeMetadata();
    }
    const QString png = box.Path("upright.png");
    ASSERT_TRUE(upright.save(png, "PNG"));
    for (const QString& input : {turned, png}) {
        for (const QStringList& extra : {QStringList{"--resize", "400x300"}, QStringList{}}) {
            const QString out = box.Path("out.jpg");
            const TRun r = Cli(QStringList{"render", input, out} + extra, box.ProgramFolder());
            ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
            const TDecodeResult saved = DecodeImageFile(out);
            ASSERT_TRUE(saved.Ok());
            const int w = saved.Image.width(), h = saved.Image.height();
            EXPECT_GT(w, h) << input.toStdString();
            const QPoint at[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
            for (int q = 0; q < 4; ++q) {
                const QColor c = saved.Image.pixelColor(at[q]);
                EXPECT_LT(std::abs(c.red() - corners[q].red()) + std::abs(c.blue() - corners[q].blue()), 60)
                    << input.toStdString() << " " << extra.join(' ').toStdString() << " corner " << q;
            }
        }
    }
}

TEST(CliRender, FullSizeKeepsThePhotosSizeAndALargerPhotoReplacedIsNamed)
{
    TSandbox box;
    const QString photo = MakeTestPhoto(box.Path("in.jpg"), 2000, 1500);
    const QString out = box.Path("out.jpg");
    // Both ways of rendering (the plain render and the whole document) keep the photo whole.
    for (const QStringList& extra : {QStringList{}, QStringList{"--rotate", "180"}}) {
        TRun r = Cli(QStringList{"render", photo, out, "--full-size"} + extra, box.ProgramFolder());
        ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
        QSize size;
        ASSERT_TRUE(ReadImageSize(out, size));
        EXPECT_EQ(size, QSize(2000, 1500));
    }
    // Without it the limit holds, and the larger photo it replaces is named.
    TRun r = Cli({"render", photo, out, "--rotate", "180"}, box.ProgramFolder());
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    QSize size;
    ASSERT_TRUE(ReadImageSize(out, size));
    EXPECT_EQ(size, QSize(1594, 1193));
    EXPECT_TRUE(r.Err.contains("was 2000x1500 and is saved at 1594x1193")) << r.Err.toStdString();
}

} // namespace

namespace {

TEST(CliRender, TheOutputsExtensionDecidesItsFormatAndAnyOtherIsRefused)
{
    TSandbox box;
    const QString photo = MakeTestPhoto(box.Path("in.jpg"), 640, 480);
    const struct {
        const char* Name;
        const char* Magic; // empty: refused
    } cases[] = {{"a.jpeg", "\xFF\xD8"}, {"b.JFIF", "\xFF\xD8"}, {"c.png", "\x89P"}, {"d", "BM"}, {"e.tif", ""},
                 {"f.webp", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString out = box.Path(c.Name);
        // The plain render and the whole document alike.
        for (const QStringList& extra : {QStringList{}, QStringList{"--bw", "100"}}) {
            TRun r = Cli(QStringList{"render", photo, out} + extra, box.ProgramFolder());
            if (*c.Magic) {
                ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
                EXPECT_EQ(Head(out, 2), QByteArray(c.Magic));
            } else {
                EXPECT_EQ(r.Exit, 2);
                EXPECT_TRUE(r.Err.contains("JPEG (.jpg, .jpeg, .jpe, .jfif), PNG (.png) or BMP")) << r.Err.toStdString();
                EXPECT_FALSE(QFile::exists(out));
            }
        }
    }
}

} // namespace
// --grey: the photo in grey tones, each pixel the Rec. 601 luminance of the photo's own
// (within 1); it can follow --bw's place among the operations and needs the whole photo.
TEST(CliRender, GreyTonesAreTheLuminanceOfEachPixel)
{
    TSandbox box;
    const QString photo = MakeTestPhoto(box.Path("in.bmp"), 320, 240);
    const TDecodeResult source = DecodeBmpFile(photo);
    ASSERT_TRUE(source.Ok());
    TRun r = Cli({"render", photo, box.Path("grey.bmp"), "--grey"}, box.ProgramFolder());
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.contains("grey tones")) << r.Out.toStdString();
    const TDecodeResult grey = DecodeBmpFile(box.Path("grey.bmp"));
    ASSERT_TRUE(grey.Ok());
    ASSERT_EQ(grey.Image.size(), source.Image.size());
    int greys = 0;
    for (int y = 0; y < source.Image.height(); ++y)
        for (int x = 0; x < source.Image.width(); ++x) {
            const QRgb s = source.Image.pixel(x, y), g = grey.Image.pixel(x, y);
            const int luminance = int(std::lround(0.299 * qRed(s) + 0.587 * qGreen(s) + 0.114 * qBlue(s)));
            ASSERT_TRUE(qRed(g) == qGreen(g) && qGreen(g) == qBlue(g)) << x << "," << y;
            ASSERT_LE(std::abs(qRed(g) - luminance), 1) << x << "," << y;
            greys += qRed(g) > 20 && qRed(g) < 235;
        }
    EXPECT_GT(greys, 320 * 240 / 10); // tones, not a threshold's black and white
    // From a JPEG, turned and reduced after it, as --bw is.
    const QString jpeg = MakeTestPhoto(box.Path("in.jpg"), 800, 600);
    r = Cli({"render", jpeg, box.Path("grey.jpg"), "--grey", "--rotate", "90", "--resize", "150x200"}, box.ProgramFolder());
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    const TDecodeResult small = DecodeImageFile(box.Path("grey.jpg"));
    ASSERT_TRUE(small.Ok());
    EXPECT_EQ(small.Image.size(), QSize(150, 200));
    for (QPoint p : {QPoint(10, 10), QPoint(75, 100), QPoint(140, 190)}) {
        const QRgb c = small.Image.pixel(p);
        EXPECT_LE(std::abs(qRed(c) - qGreen(c)) + std::abs(qGreen(c) - qBlue(c)), 4) << p.x() << "," << p.y();
    }
}

namespace {

// Both renders (the plain one and the whole document) keep a phone photo's metadata.
TEST(CliRender, TheSavedPhotoKeepsItsMetadata)
{
    TSandbox box;
    const QString photo = MakeTestPhoto(box.Path("in.jpg"), 2000, 1500);
    ASSERT_TRUE(PhoneMetadata::Write(photo, 6));
    for (const QStringList& extra : {QStringList{}, QStringList{"--rotate", "90"}}) {
        SCOPED_TRACE(extra.join(' ').toStdString());
        const QString out = box.Path("out.jpg");
        TRun r = Cli(QStringList{"render", photo, out} + extra, box.ProgramFolder());
        ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
        QSize size;
        ASSERT_TRUE(ReadImageSize(out, size));
        const PhoneMetadata::TReadBack back = PhoneMetadata::Read(out);
        EXPECT_EQ(back.Make, "Phonemaker");
        EXPECT_EQ(back.DateTaken, "2026:05:01 10:20:30");
        EXPECT_EQ(back.Orientation, 1);
        EXPECT_EQ(back.PixelX, size.width());
        EXPECT_EQ(back.PixelY, size.height());
        EXPECT_EQ(back.ThumbnailBytes, 0);
        EXPECT_EQ(back.Icc, PhoneMetadata::TestIccProfile());
        QFile::remove(out);
    }
}

// A photo that stands upright as stored and has no colour profile is rendered by the program
// itself (the plain render, without Qt): it keeps the metadata just as the module does, the
// pixel size that of the reduced output, the caption and the title too.
TEST(CliRender, ThePlainRenderKeepsTheMetadataAsTheModuleDoes)
{
    TSandbox box;
    const QString photo = MakeTestPhoto(box.Path("in.jpg"), 2000, 1500);
    for (const int orientation : {1, 6}) {
        SCOPED_TRACE(orientation);
        ASSERT_TRUE(PhoneMetadata::Write(photo, orientation, false));
        for (const QStringList& extra : {QStringList{}, QStringList{"--resize", "640x480"}}) {
            SCOPED_TRACE(extra.join(' ').toStdString());
            const QString out = box.Path("out.jpg");
            TRun r = Cli(QStringList{"render", photo, out} + extra, box.ProgramFolder());
            ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
            QSize size;
            ASSERT_TRUE(ReadImageSize(out, size));
            if (!extra.isEmpty())
                EXPECT_EQ(size, QSize(640, 480));
            else
                EXPECT_EQ(size.height() > size.width(), orientation == 6);
            const PhoneMetadata::TReadBack back = PhoneMetadata::Read(out);
            ASSERT_TRUE(back.Read);
            EXPECT_EQ(back.Make, "Phonemaker");
            EXPECT_EQ(back.DateTaken, "2026:05:01 10:20:30");
            EXPECT_FALSE(back.GpsLatitude.isEmpty());
            EXPECT_EQ(back.Orientation, 1);
            EXPECT_EQ(back.PixelX, size.width());
            EXPECT_EQ(back.PixelY, size.height());
            EXPECT_EQ(back.ThumbnailBytes, 0);
            EXPECT_EQ(back.XmpOrientation, "1");
            EXPECT_FALSE(back.XmpTitle.isEmpty());
            EXPECT_EQ(back.IptcCaption, "At the beach");
            EXPECT_TRUE(back.Icc.isEmpty());
            QFile::remove(out);
        }
    }
}

} // namespace
