#pragma once
// Plays one WAV file held in memory on its own thread, once, then ends. Without a usable
// audio output it ends at once.
#include "slideshow/SoundOutput.h"
#include "slideshow/WavFormat.h"

#include <QAudioDevice>
#include <QByteArray>
#include <QThread>
#include <memory>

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

// The player's sound output: each sound on a TWavThread of its own.
class TWavOutput : public TSoundOutput {
public:
    ~TWavOutput() override;
    void Play(const QByteArray& wav) override;
    void Stop() override;
    bool IsPlaying() const override;

private:
    std::unique_ptr<TWavThread> FThread;
};
