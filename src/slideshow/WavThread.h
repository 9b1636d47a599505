#pragma once
// Plays one WAV file held in memory on its own thread, once, then ends. Without a usable
// audio output it ends at once.
#include <QAudioDevice>
#include <QByteArray>
#include <QThread>

struct TWavFormat {
    int FormatTag = 0; // 1 PCM, 3 IEEE float
    int Channels = 0;
    int SampleRate = 0;
    int BitsPerSample = 0;
    qint64 DataOffset = 0;
    qint64 DataSize = 0; // cut to the bytes present
};

// Reads the RIFF/WAVE header: false when it is no WAV this player can play.
bool ParseWavHeader(const QByteArray& wav, TWavFormat& format);

class TWavThread : public QThread {
    Q_OBJECT
public:
    // Keeps a private copy of the data; the caller may change or drop its own.
    explicit TWavThread(const QByteArray& wav, QObject* parent = nullptr);
    ~TWavThread() override;
    // Ends the playing early and waits for the thread.
    void Stop();

protected:
    void run() override;

private:
    QByteArray FData;
    QAudioDevice FDevice;
};
