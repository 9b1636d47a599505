/*
 * Checks a WAV held in memory and plays it once on a thread of its own. The constructor copies the
 * data and picks the output device; run parses the header, feeds the sample bytes to an audio sink
 * and turns a local event loop until the sound ends, an interruption is requested or a time limit
 * passes. Stop sets the interruption flag and waits for run to return. The destructor goes through
 * Stop, because run uses FData and FDevice until its end.
 */
#include "slideshow/WavThread.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QEventLoop>
#include <QMediaDevices>
#include <QTimer>
#include <QtEndian>
#include <cstring>
#include <limits>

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

// Each tag other than float is treated as PCM here, so ParseWavHeader turns other tags away before
// it asks. A depth of 24 bits gives Unknown, which refuses the file.
QAudioFormat::SampleFormat SampleFormatOf(const TWavFormat& f)
{
    if (f.FormatTag == FormatFloat)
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
        // Held in 64 bits, so that body + size cannot overflow even for the largest 32-bit size.
        const qint64 size = U32(chunk + 4);
        const qint64 body = pos + 8;
        if (memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || body + size > length)
                return false;
            f.FormatTag = U16(d + body);
            f.Channels = U16(d + body + 2);
            f.SampleRate = int(U32(d + body + 4));
            f.BitsPerSample = U16(d + body + 14);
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
        // Chunks start on even offsets: a chunk at 12 with size 5 has its body at 20, and the next
        // one starts at 20 + 5 + 1 = 26.
        pos = body + size + (size & 1);
    }
    if (!haveFormat || f.DataOffset == 0)
        return false;
    if (f.FormatTag != FormatPcm && f.FormatTag != FormatFloat)
        return false;
    // A rate above the int range has turned negative by now and fails the lower limit.
    if (f.Channels < 1 || f.Channels > 8 || f.SampleRate < 1000 || f.SampleRate > 384000)
        return false;
    if (SampleFormatOf(f) == QAudioFormat::Unknown)
        return false;
    format = f;
    return true;
}

TWavThread::TWavThread(const QByteArray& wav, QObject* parent)
    : QThread(parent)
    , FData(wav.constData(), wav.size())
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

void TWavThread::run()
{
    TWavFormat wav;
    if (!ParseWavHeader(FData, wav))
        return;
    QAudioFormat format;
    format.setSampleRate(wav.SampleRate);
    format.setChannelCount(wav.Channels);
    format.setSampleFormat(SampleFormatOf(wav));
    if (FDevice.isNull() || !FDevice.isFormatSupported(format))
        return;

    QByteArray samples(FData.constData() + wav.DataOffset, wav.DataSize);
    QBuffer buffer(&samples);
    buffer.open(QIODevice::ReadOnly);
    QAudioSink sink(FDevice, format);
    QEventLoop loop;
    QObject::connect(&sink, &QAudioSink::stateChanged, &loop, [&loop](QAudio::State state) {
        if (state == QAudio::IdleState || state == QAudio::StoppedState)
            loop.quit();
    });
    // requestInterruption only sets a flag and does not wake the event loop, so the flag is looked
    // at every 50 ms.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
        if (isInterruptionRequested())
            loop.quit();
    });
    poll.start(50);
    // A device that stops reporting must not keep the thread alive: give up a little after
    // the sound's own length.
    const qint64 bytesPerSecond = qint64(wav.SampleRate) * wav.Channels * format.bytesPerSample();
    QTimer::singleShot(int(qMin<qint64>(wav.DataSize * 1000 / bytesPerSecond + 2000, std::numeric_limits<int>::max())),
        &loop, &QEventLoop::quit);
    sink.start(&buffer);
    // A sink that failed to start may have reported its stop already; quitting a loop that is not
    // yet running has no effect, so the loop is not entered then.
    if (sink.error() == QAudio::NoError && sink.state() != QAudio::StoppedState)
        loop.exec();
    sink.stop();
}
