#include "player/WavThread.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaDevices>
#include <QTimer>

namespace {

// How long after the sound's own length the audio service may still be playing what it holds.
constexpr qint64 PlayoutMillis = 150;

// ParseWavHeader admits only the sample formats that have a match here.
QAudioFormat::SampleFormat SampleFormatOf(const TWavFormat& f)
{
    if (f.FormatTag == 3)
        return f.BitsPerSample == 32 ? QAudioFormat::Float : QAudioFormat::Unknown;
    switch (f.BitsPerSample) {
    case 8:
        return QAudioFormat::UInt8;
    case 16:
        return QAudioFormat::Int16;
    case 32:
        return QAudioFormat::Int32;
    default:
        return QAudioFormat::Unknown;
    }
}

} // namespace

QByteArray WavSamples(const QByteArray& wav, const TWavFormat& format)
{
    if (format.DataOffset < 0 || format.DataSize < 0 || format.DataOffset + format.DataSize > wav.size())
        return {};
    return QByteArray::fromRawData(wav.constData() + format.DataOffset, qsizetype(format.DataSize));
}

TWavThread::TWavThread(const QByteArray& wav, QObject* parent)
    : QThread(parent)
    , FData(wav)
    , FDevice(QMediaDevices::defaultAudioOutput()) // the audio service is set up on the caller's thread
{
}

TWavThread::~TWavThread()
{
    Stop();
}

void TWavThread::Stop()
{
    requestInterruption();
    wait();
}

void TWavThread::Pause()
{
    FPaused = true;
}

void TWavThread::Resume()
{
    FPaused = false;
}

void TWavThread::run()
{
    TWavFormat wav;
    if (!ParseWavHeader(FData, wav))
        return;
    QAudioFormat format;
    format.setSampleRate(wav.SampleRate);
    format.setChannelCount(wav.Channels);
    format.setSampleFormat(SampleFormatOf(wav));
    if (format.sampleFormat() == QAudioFormat::Unknown || FDevice.isNull() || !FDevice.isFormatSupported(format))
        return;

    // Read where they lie: the sound is held once, by the reader and this thread together.
    QByteArray samples = WavSamples(FData, wav);
    QBuffer buffer(&samples);
    buffer.open(QIODevice::ReadOnly);
    QAudioSink sink(FDevice, format);
    const qint64 bytesPerSecond = qint64(wav.SampleRate) * wav.Channels * format.bytesPerSample();
    const qint64 soundMillis = wav.DataSize * 1000 / bytesPerSecond;
    QEventLoop loop;
    // The time the sound has been playing, its pauses left out.
    QElapsedTimer clock;
    QElapsedTimer pausedSince;
    qint64 pausedMillis = 0;
    const auto played = [&] { return clock.elapsed() - pausedMillis - (pausedSince.isValid() ? pausedSince.elapsed() : 0); };
    // The sink turns idle once it has taken the last bytes, while the audio service still holds
    // its buffer to play: stopping then would cut off the sound's end. So the sound is let run
    // to its own length and the service's latency before the sink stops.
    bool allTaken = false;
    const auto heardToTheEnd = [&] { return allTaken && played() >= soundMillis + PlayoutMillis; };
    QObject::connect(&sink, &QAudioSink::stateChanged, &loop, [&](QAudio::State state) {
        if (state == QAudio::StoppedState)
            loop.quit();
        if (state == QAudio::IdleState) {
            allTaken = true;
            if (heardToTheEnd())
                loop.quit();
        }
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (isInterruptionRequested()) {
            loop.quit();
            return;
        }
        if (FPaused && !pausedSince.isValid()) {
            sink.suspend();
            pausedSince.start();
        } else if (!FPaused && pausedSince.isValid()) {
            pausedMillis += pausedSince.elapsed();
            pausedSince.invalidate();
            sink.resume();
        }
        // A device that stops reporting must not keep the thread alive: it gives up a little
        // after the sound's own length (a pause does not count).
        if (heardToTheEnd() || played() > soundMillis + PlayoutMillis + 2000)
            loop.quit();
    });
    poll.start(20);
    clock.start();
    sink.start(&buffer);
    if (sink.error() == QAudio::NoError && sink.state() != QAudio::StoppedState)
        loop.exec();
    sink.stop();
}

TWavOutput::~TWavOutput()
{
    Stop();
}

void TWavOutput::Play(const QByteArray& wav)
{
    Stop();
    FThread = std::make_unique<TWavThread>(wav);
    FThread->start();
}

void TWavOutput::Stop()
{
    if (FThread)
        FThread->Stop();
}

bool TWavOutput::IsPlaying() const
{
    return FThread && FThread->isRunning();
}

void TWavOutput::Pause()
{
    if (IsPlaying())
        FThread->Pause();
}

void TWavOutput::Resume()
{
    if (FThread)
        FThread->Resume();
}

bool TWavOutput::IsPaused() const
{
    return IsPlaying() && FThread->IsPaused();
}
