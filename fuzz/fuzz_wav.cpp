// The WAV header reader the sound thread runs on every sound of a slideshow before it plays it.
#include "FuzzSupport.h"

#include "slideshow/WavFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray wav = Fuzz::Bytes(data, size);
    TWavFormat format;
    if (!ParseWavHeader(wav, format))
        return 0;
    // The thread copies DataSize bytes from DataOffset: they must lie inside the data.
    const QString what = QStringLiteral("offset %1, size %2 of %3 bytes; tag %4, %5 channels, %6 Hz, %7 bits")
                             .arg(format.DataOffset).arg(format.DataSize).arg(wav.size()).arg(format.FormatTag)
                             .arg(format.Channels).arg(format.SampleRate).arg(format.BitsPerSample);
    FUZZ_CHECK(format.DataOffset >= 12 && format.DataSize >= 0, what);
    FUZZ_CHECK(format.DataOffset + format.DataSize <= wav.size(), what);
    FUZZ_CHECK(format.Channels >= 1 && format.Channels <= 8, what);
    FUZZ_CHECK(format.SampleRate >= 1000 && format.SampleRate <= 384000, what);
    FUZZ_CHECK(format.FormatTag == 1 || format.FormatTag == 3, what);
    return 0;
}
