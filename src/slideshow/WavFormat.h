#pragma once
// The header of a WAV sound bound to a picture of a slideshow, read before it is played.
#include <QByteArray>

struct TWavFormat {
    int FormatTag = 0; // 1 PCM, 3 IEEE float
    int Channels = 0;
    int SampleRate = 0;
    int BitsPerSample = 0;
    qint64 DataOffset = 0;
    qint64 DataSize = 0; // cut to the bytes present
};

// Reads the RIFF/WAVE header: false when it is no WAV the player can play (PCM of 8, 16 or
// 32 bits or 32-bit float, 1 to 8 channels, 1 000 to 384 000 samples a second).
bool ParseWavHeader(const QByteArray& wav, TWavFormat& format);
