/*
 * Gives the test process a temporary home, configuration and runtime folder through environment
 * variables, and each TSandbox object a program folder of its own below that root. InstallGlobal
 * has to run before the first TSandbox and before code that looks up those folders. The object
 * also switches the current directory and the global ProgramDir, so it affects the whole process.
 * Helpers for test photos and the artifacts folder complete it.
 */
#include "support/Sandbox.h"
#include "common/StartupGlobals.h"

#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <cstdlib>

namespace {
QString GRoot;
}

void TSandbox::InstallGlobal()
{
    // A test that starts itself as a child process shares its parent's sandbox.
    if (!qEnvironmentVariableIsEmpty("GLIM_SANDBOX_ROOT")) {
        // The other variables were inherited from the parent along with this one, so nothing else
        // needs setting.
        GRoot = qEnvironmentVariable("GLIM_SANDBOX_ROOT");
        return;
    }
    // Static, so the tree lasts until the process exits and is then removed; a child returns above
    // and never owns it.
    static QTemporaryDir dir(QDir::tempPath() + "/glimtest-XXXXXX");
    GRoot = dir.path();
    ::setenv("GLIM_SANDBOX_ROOT", qPrintable(GRoot), 1);
    QDir(GRoot).mkpath("home/.config");
    QDir(GRoot).mkpath("home/.local/share");
    QDir(GRoot).mkpath("home/.cache");
    QDir(GRoot).mkpath("tmp");
    QDir(GRoot).mkpath("runtime");
    ::setenv("HOME", qPrintable(GRoot + "/home"), 1);
    ::setenv("XDG_CONFIG_HOME", qPrintable(GRoot + "/home/.config"), 1);
    ::setenv("XDG_DATA_HOME", qPrintable(GRoot + "/home/.local/share"), 1);
    ::setenv("XDG_CACHE_HOME", qPrintable(GRoot + "/home/.cache"), 1);
    ::setenv("XDG_RUNTIME_DIR", qPrintable(GRoot + "/runtime"), 1);
    ::setenv("ORVAN_ROOT", qPrintable(GRoot + "/orvan"), 1);
    ::setenv("TMPDIR", qPrintable(GRoot + "/tmp"), 1);
    // The XDG rules demand that only the owner can access the runtime folder.
    QFile::setPermissions(GRoot + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A sound played by a test must never start an audio server of its own in the sandbox's
    // home that outlives the run; a test that wants sound starts its private server itself.
    QFile pulse(GRoot + "/pulse-client.conf");
    if (pulse.open(QIODevice::WriteOnly))
        pulse.write("autospawn = no\n");
    ::setenv("PULSE_CLIENTCONFIG", qPrintable(pulse.fileName()), 1);
}

QString TSandbox::GlobalRoot() { return GRoot; }

TSandbox::TSandbox()
    : FDir(std::make_unique<QTemporaryDir>(GRoot + "/prog-XXXXXX"))
    , FOldCurrent(QDir::currentPath())
    , FOldProgramDir(ProgramDir)
{
    // The old directory and ProgramDir were saved in the initialisers, before these two lines
    // change them.
    QDir::setCurrent(FDir->path());
    ProgramDir = FDir->path();
}

TSandbox::~TSandbox()
{
    // Moves out of the folder before FDir, destroyed after this body, deletes it. Nested sandboxes
    // must end in reverse order, or a later one restores a folder already gone.
    QDir::setCurrent(FOldCurrent);
    ProgramDir = FOldProgramDir;
}

QString TSandbox::Root() const { return GRoot; }
QString TSandbox::ProgramFolder() const { return FDir->path(); }
QString TSandbox::Path(const QString& relative) const { return FDir->path() + "/" + relative; }

QString MakeTestPhoto(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            line[3 * x] = uchar(x * 255 / qMax(1, width - 1));
            line[3 * x + 1] = uchar(y * 255 / qMax(1, height - 1));
            // Blue repeats along the diagonals: x + y = 300 gives 44.
            line[3 * x + 2] = uchar((x + y) & 0xFF);
        }
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString upper = path.toUpper();
    // Any name not ending in .bmp, in either case, is written as JPEG.
    QImageWriter writer(path, upper.endsWith(".BMP") ? "bmp" : "jpg");
    writer.setQuality(90);
    writer.write(image);
    return path;
}

QString ArtifactsDir()
{
    QString dir = qEnvironmentVariable("GLIM_ARTIFACTS");
    if (dir.isEmpty()) {
        // An explicit artifacts folder wins, then the build folder, then the temporary one.
        const QString build = qEnvironmentVariable("GLIM_BUILD_DIR");
        dir = build.isEmpty() ? QDir::temp().filePath("glim-artifacts") : build + "/artifacts";
    }
    QDir().mkpath(dir);
    return dir;
}
