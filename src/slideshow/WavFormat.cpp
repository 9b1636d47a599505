/*
 * Walks the chunks of a WAV held in memory to find its sample format and where its samples lie.
 * The format chunk must come before the data chunk, where the walk ends. Only then are the
 * collected values checked against what can be played.
 */
#include "slideshow/WavFormat.h"

#include <QtEndian>
#include <cstring>

namespace {

constexpr int FormatPcm = 1;
constexpr int FormatFloat = 3;
constexpr int FormatExtensible = 0xFFFE;

quint32 U32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}
quint16 U16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

// The sample sizes the audio output takes: 8, 16 and 32-bit integers, 32-bit floats.
bool PlayableSamples(const TWavFormat& f)
{
    if (f.FormatTag == FormatFloat)
        return f.BitsPerSample == 32;
    return f.BitsPerSample == 8 || f.BitsPerSample == 16 || f.BitsPerSample == 32;
}

} // namespace

bool ParseWavHeader(const QByteArray& wav, TWavFormat& format)
{
    const char* d = wav.constData();
    const qint64 length = wav.size();
    if (length < 12 || memcmp(d, "RIFF", 4) != 0 || memcmp(d + 8, "WAVE", 4) != 0)
        return false;
    TWavFormat f;
    bool haveFormat = false;
    qint64 pos = 12;
    while (pos + 8 <= length) {
        const char* chunk = d + pos;
        // Held in 64 bits, so adding a size near 4 GB to the position cannot overflow.
        const qint64 size = U32(chunk + 4);
        const qint64 body = pos + 8;
        if (memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || body + size > length)
                return false;
            f.FormatTag = U16(d + body);
            f.Channels = U16(d + body + 2);
            f.SampleRate = int(U32(d + body + 4));
            f.BitsPerSample = U16(d + body + 14);
            // The sub-format lies at bytes 24 and 25, hence the 26. A shorter chunk keeps the
            // extensible tag and is refused below.
            if (f.FormatTag == FormatExtensible && size >= 26)
                f.FormatTag = U16(d + body + 24); // the sub-format's first two bytes
            haveFormat = true;
        } else if (memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return false;
            f.DataOffset = body;
            // Recorders that stream often leave the size open; play what is there.
            f.DataSize = qMin(size, length - body);
            break;
        }
        // Chunks are padded to an even length: one of 5 bytes moves the position on by 8 + 5 + 1 =
        // 14.
        pos = body + size + (size & 1);
    }
    if (!haveFormat || f.DataOffset == 0)
        return false;
    if (f.FormatTag != FormatPcm && f.FormatTag != FormatFloat)
        return false;
    // A rate too large for int turns negative in the cast above and fails the lower bound.
    if (f.Channels < 1 || f.Channels > 8 || f.SampleRate < 1000 || f.SampleRate > 384000)
        return false;
    if (!PlayableSamples(f))
        return false;
    // Assigned only on success, so the caller's format is unchanged whenever the answer is false.
    format = f;
    return true;
}
