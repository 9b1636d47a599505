#pragma once
// Plays one WAV file held in memory on its own thread, once, then ends. Without a usable
// audio output it ends at once.
#include "slideshow/SoundOutput.h"
#include "slideshow/WavFormat.h"

#include <QAudioDevice>
#include <QByteArray>
#include <QThread>
#include <atomic>
#include <memory>

class TWavThread : public QThread {
    Q_OBJECT
public:
    // Shares the caller's bytes, never copies them: a caller that changes its own array gets
    // a copy of its own, and replacing or dropping it leaves these alone.
    explicit TWavThread(const QByteArray& wav, QObject* parent = nullptr);
    ~TWavThread() override;
    // Ends the playing early and waits for the thread.
    void Stop();
    // Holds the sound where it is (within a poll of 20 ms), and plays on from there.
    void Pause();
    void Resume();
    bool IsPaused() const { return FPaused; }
    // The bytes it plays.
    const QByteArray& Data() const { return FData; }

protected:
    void run() override;

private:
    const QByteArray FData;
    QAudioDevice FDevice;
    std::atomic_bool FPaused = false;
};

// The samples of a WAV as the audio output reads them: an array over Wav's own bytes (no copy),
// valid while Wav is. Empty when Format names bytes Wav does not hold.
QByteArray WavSamples(const QByteArray& wav, const TWavFormat& format);

// The player's sound output: each sound on a TWavThread of its own.
class TWavOutput : public TSoundOutput {
public:
    ~TWavOutput() override;
    void Play(const QByteArray& wav) override;
    void Stop() override;
    bool IsPlaying() const override;
    void Pause() override;
    void Resume() override;
    bool IsPaused() const override;
    // The thread of the sound last played, or null.
    TWavThread* Thread() const { return FThread.get(); }

private:
    std::unique_ptr<TWavThread> FThread;
};
