/*
 * Gives the fuzz targets a scratch folder, an offscreen Qt application and small file helpers. The
 * folder and the application are created on first request and then shared for the rest of the
 * process, so later calls reuse them. WorkDir and WriteFile abort when they fail, while ReadFile
 * and EmptyFolder report nothing to the caller.
 */
#include "FuzzSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

QString WorkDir(const QString& sub)
{
    // Made on first use, removed by its destructor when the process exits normally.
    static QTemporaryDir dir(QDir::tempPath() + "/glimfuzz-XXXXXX");
    if (!dir.isValid()) {
        std::fprintf(stderr, "fuzz: cannot create a work folder below %s\n", qPrintable(QDir::tempPath()));
        std::abort();
    }
    if (sub.isEmpty())
        return dir.path();
    // An existing folder counts as success, so asking again for the same sub is harmless;
    // "album/program" creates both levels.
    const QString path = dir.path() + "/" + sub;
    if (!QDir().mkpath(path)) {
        std::fprintf(stderr, "fuzz: cannot create %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

void EnsureApplication(bool widgets)
{
    // The first call decides the kind: once any application exists, widgets has no effect.
    if (QCoreApplication::instance())
        return;
    // Must be set before the constructor below, which loads the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps references to both for the application's lifetime.
    static int argc = 1;
    static char name[] = "glimfuzz";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own globals are already gone. QCoreApplication::instance()
    // keeps it reachable.
    if (widgets)
        new QApplication(argc, argv);
    else
        new QGuiApplication(argc, argv);
}

QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

QByteArray PngChunk(const QByteArray& type, const QByteArray& body)
{
    const auto be32 = [](QByteArray& out, quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((v >> shift) & 0xFF);
    };
    // The mask 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
    // polynomial is applied without a branch. For type "IEND" and an empty body the chunk is
    // length 0, the type, then AE 42 60 82.
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : type + body) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    QByteArray chunk;
    be32(chunk, quint32(body.size()));
    chunk += type + body;
    be32(chunk, ~crc);
    return chunk;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz: cannot write %s: %s\n", qPrintable(path), qPrintable(f.errorString()));
        std::abort();
    }
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads the same as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void EmptyFolder(const QString& folder)
{
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : entries) {
        // isDir() follows links, so without the isSymLink() test a linked folder would have its
        // target emptied.
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
}

QStringList ListTree(const QString& folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(folder).relativeFilePath(it.next());
    // Directory order is unspecified; sorting lets two listings be compared with ==.
    paths.sort();
    return paths;
}

void Fail(const char* file, int line, const char* condition, const QString& detail)
{
    // Control characters shown as \xNN, so the detail survives the terminal and NUL bytes.
    QString shown;
    // A line feed, for example, becomes \x0a.
    for (QChar c : detail)
        shown += c.unicode() < 0x20 || c.unicode() == 0x7F ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar('0')) : QString(c);
    std::fprintf(stderr, "\n==FUZZ CHECK FAILED== %s:%d: %s\n  %s\n", file, line, condition, qPrintable(shown));
    std::fflush(stderr);
    // Raises SIGABRT, which libFuzzer handles as a crash.
    std::abort();
}

} // namespace Fuzz
