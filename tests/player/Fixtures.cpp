/*
 * Builds the sounds and slideshows the player's tests run on. MakeSlideshow writes the photos and
 * silent sounds into a folder beside the container and lets CreateSlideshow pack them. Both WAV
 * makers produce bare 16-bit samples and leave the header to WavOf. TPlayerTexts swaps the
 * process-wide string table, so its lifetime must enclose the code that reads the player's texts.
 */
#include "Fixtures.h"

#include "support/Files.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>

QSize PictureSize(int i)
{
    // Picture 0 is 40 x 30 and picture 2 is 60 x 38.
    return {40 + 10 * i, 30 + 4 * i};
}

namespace {

QByteArray WavOf(quint32 rate, const QByteArray& samples)
{
    QByteArray wav;
    const auto put32 = [&wav](quint32 v) {
        char x[4];
        qToLittleEndian<quint32>(v, x);
        wav.append(x, 4);
    };
    const auto put16 = [&wav](quint16 v) {
        char x[2];
        qToLittleEndian<quint16>(v, x);
        wav.append(x, 2);
    };
    wav.append("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. For 3200 sample bytes it is 3236.
    put32(36 + quint32(samples.size()));
    wav.append("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    wav.append("data", 4);
    put32(quint32(samples.size()));
    return wav + samples;
}

} // namespace

QByteArray MakeToneWav(int millis, int hertz, int rate)
{
    // Multiplied in 64 bits, since rate times milliseconds soon exceeds an int: 44100 * 60000
    // already does.
    const qint64 count = qint64(rate) * millis / 1000;
    QByteArray samples(int(count * 2), Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i)
        qToLittleEndian<qint16>(qint16(16383 * std::sin(2 * M_PI * hertz * double(i) / rate)), samples.data() + 2 * i);
    return WavOf(quint32(rate), samples);
}

QByteArray MakeWavBytes(int millis)
{
    const quint32 rate = 8000;
    const quint32 samples = rate * quint32(millis) / 1000;
    // Two zero bytes a sample are silence; 200 ms give 1600 samples, or 3200 bytes.
    return WavOf(rate, QByteArray(int(samples * 2), '\0'));
}

QString MakeSlideshow(const QString& path, int pictures, const QList<int>& sounds)
{
    const QString folder = QFileInfo(path).absolutePath() + "/sources-" + QFileInfo(path).completeBaseName();
    QDir().mkpath(folder);
    QList<TSlideSource> sources;
    for (int i = 0; i < pictures; ++i) {
        TSlideSource source;
        source.Picture = MakeTestPhoto(QString("%1/name%2.jpg").arg(folder).arg(i), PictureSize(i).width(), PictureSize(i).height());
        if (sounds.contains(i))
            source.Sound = WriteFile(QString("%1/sound%2.wav").arg(folder).arg(i), MakeWavBytes(200));
        sources.append(source);
    }
    CreateSlideshow(path, sources);
    return path;
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

#include "common/ResourceText.h"

TPlayerTexts::TPlayerTexts()
{
    Res::InstallStringTable(&Res::PlayerStringTable());
}

TPlayerTexts::~TPlayerTexts()
{
    // Puts back the editor's table by name, whichever was installed before.
    Res::InstallStringTable(&Res::EditorStringTable());
}
