#pragma once
// Shared pieces of the fuzz targets: the work folder, the application object, file helpers
// and the check that turns a broken promise of a parser into a finding.
#include <QByteArray>
#include <QStringList>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace Fuzz {

// Pictures beyond this many pixels are refused by the targets: the same limit check as the
// suite's, set low so that a header claiming a large picture costs milliseconds, not seconds.
inline constexpr qint64 MaxPixels = 2'000'000;

// Between the files of an input that stands for a folder of several files (fuzz_comicstate).
inline constexpr char PartSeparator[] = "\n--8<-- next file --8<--\n";

// A fresh folder of this process below QDir::tempPath() (scripts/fuzz points TMPDIR at its own
// temporary folder); removed at exit. Sub is created below it when given.
QString WorkDir(const QString& sub = {});

// A QGuiApplication (Widgets false) or QApplication on the offscreen platform, made once.
void EnsureApplication(bool widgets);

QByteArray Bytes(const uint8_t* data, size_t size);
// One PNG chunk: length, type, body and the CRC of type and body.
QByteArray PngChunk(const QByteArray& type, const QByteArray& body);
// Writes Bytes to Path, replacing it; aborts when it cannot (the work folder is broken).
void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);
// Removes everything inside Folder (links themselves, never what they point at), keeps Folder.
void EmptyFolder(const QString& folder);
// Every path below Folder, relative, sorted; links are listed, never followed.
QStringList ListTree(const QString& folder);

[[noreturn]] void Fail(const char* file, int line, const char* condition, const QString& detail);

} // namespace Fuzz

// A promise of the parser that the input broke: reported like a crash, with the input kept.
#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::Fuzz::Fail(__FILE__, __LINE__, #condition, (detail));                                \
    } while (0)
