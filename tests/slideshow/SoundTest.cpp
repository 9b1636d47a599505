/*
 * Checks WAV header parsing and the handing of a picture's sound to an output. MakeWav builds
 * files from a TWavSpec whose fields can be made to disagree with the bytes that follow, and the
 * parser must accept or refuse each one. The second half writes such files into a slideshow
 * container, extracts pictures from it and compares the bytes reaching a fake output with the
 * originals. A picture has to be extracted before its sound can be played, and the fake reports
 * through a log that the test keeps.
 */
#include "slideshow/PictureList.h"
#include "slideshow/WavFormat.h"
#include "support/Sandbox.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// WAV fields are little-endian, so the bytes are converted explicitly and come out the same on any
// host.
void Put32(QByteArray& b, quint32 v)
{
    char x[4];
    qToLittleEndian<quint32>(v, x);
    b.append(x, 4);
}
void Put16(QByteArray& b, quint16 v)
{
    char x[2];
    qToLittleEndian<quint16>(v, x);
    b.append(x, 2);
}

// The defaults describe a valid 16-bit mono PCM file, so a case changes only what it is about.
// DataSize is what the header claims, DataPresent the number of bytes really written.
struct TWavSpec {
    quint16 Tag = 1;
    quint16 Channels = 1;
    quint32 Rate = 8000;
    quint16 Bits = 16;
    quint32 FmtSize = 16;
    quint32 DataSize = 1600;
    int DataPresent = 1600;
    bool ExtraChunk = false;
    bool FmtFirst = true;
};

QByteArray MakeWav(const TWavSpec& s)
{
    QByteArray fmt;
    fmt.append("fmt ", 4);
    Put32(fmt, s.FmtSize);
    Put16(fmt, s.Tag);
    Put16(fmt, s.Channels);
    Put32(fmt, s.Rate);
    // Bytes per second, then bytes per sample frame: the defaults give 8000 * 1 * 16 / 8 = 16000
    // and 2.
    Put32(fmt, s.Rate * s.Channels * s.Bits / 8);
    Put16(fmt, quint16(s.Channels * s.Bits / 8));
    Put16(fmt, s.Bits);
    // A longer fmt chunk carries a two-byte extension size and then the extension: for 40 that is
    // 16 + 2 + 22. The upper bound keeps a huge claimed size in the header only, without building
    // that many bytes.
    if (s.FmtSize > 16 && s.FmtSize < 1000) {
        Put16(fmt, quint16(s.FmtSize - 18));
        QByteArray rest(int(s.FmtSize) - 18, '\0');
        // In the extensible layout the sub-format follows two bytes of valid bits and four of
        // channel mask, hence offset 6.
        if (s.FmtSize >= 40)
            qToLittleEndian<quint16>(1, rest.data() + 6); // sub-format PCM
        fmt.append(rest);
    }
    QByteArray data;
    data.append("data", 4);
    Put32(data, s.DataSize);
    data.append(QByteArray(s.DataPresent, '\x10'));

    QByteArray body("WAVE", 4);
    if (s.ExtraChunk) {
        body.append("LIST", 4);
        // The size leaves out the pad byte, so a parser that skips only 3 bytes would look for the
        // next chunk one byte too early.
        Put32(body, 3);
        body.append("abc\0", 4); // odd size, one pad byte
    }
    body.append(s.FmtFirst ? fmt + data : data + fmt);
    QByteArray wav("RIFF", 4);
    // The RIFF size counts from "WAVE" on and is the true one, even when a chunk inside claims
    // more.
    Put32(wav, quint32(body.size()));
    return wav + body;
}

TEST(WavHeader, Table)
{
    struct TCase {
        const char* What;
        TWavSpec Spec;
        bool Ok;
        qint64 DataSize;
    };
    TWavSpec mono16, stereo8, float32, extensible, streamed, odd, late, big, weird, rate0, tiny;
    stereo8.Channels = 2;
    stereo8.Bits = 8;
    float32.Tag = 3;
    float32.Bits = 32;
    extensible.Tag = 0xFFFE;
    extensible.FmtSize = 40;
    // The largest possible size stands for a length left open; the parser is expected to cut it to
    // the 1600 bytes present.
    streamed.DataSize = 0xFFFFFFFF;
    odd.ExtraChunk = true;
    late.FmtFirst = false;
    big.FmtSize = 0xFFFFFFF0;
    weird.Bits = 24;
    rate0.Rate = 0;
    // The opposite case: 1600 bytes follow but only 10 are claimed, and the smaller claim holds.
    tiny.DataSize = 10;
    const TCase cases[] = {
        { "16-bit mono", mono16, true, 1600 },
        { "8-bit stereo", stereo8, true, 1600 },
        { "float", float32, true, 1600 },
        { "extensible PCM", extensible, true, 1600 },
        { "open data size", streamed, true, 1600 },
        { "odd chunk before fmt", odd, true, 1600 },
        { "data before fmt", late, false, 0 },
        { "fmt size beyond the file", big, false, 0 },
        { "24-bit", weird, false, 0 },
        { "sample rate 0", rate0, false, 0 },
        { "data shorter than present", tiny, true, 10 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TWavFormat f;
        const QByteArray wav = MakeWav(c.Spec);
        EXPECT_EQ(ParseWavHeader(wav, f), c.Ok);
        if (c.Ok) {
            EXPECT_EQ(f.DataSize, c.DataSize);
            // DataOffset points at the first sample, and the chunk's id and size take the 8 bytes
            // before it. For the plain 16-bit file that is offset 44, with "data" at 36.
            EXPECT_EQ(wav.mid(f.DataOffset - 8, 4), "data");
        }
    }
    TWavFormat f;
    EXPECT_FALSE(ParseWavHeader(QByteArray(), f));
    EXPECT_FALSE(ParseWavHeader("RIFF\0\0\0\0WAVE", f));
    // Cut inside the fmt chunk, whose contents begin at byte 20, so only 10 of its 16 bytes are
    // there.
    EXPECT_FALSE(ParseWavHeader(MakeWav({}).left(30), f));
    EXPECT_FALSE(ParseWavHeader(QByteArray(100, 'x'), f));
}

// Records what the reader hands to its output.
struct TOutputLog {
    QList<QByteArray> Played;
    int Stops = 0;
    bool Playing = false;
};

// The reader takes ownership of its output, so the fake writes to a log outside itself that the
// test can still read.
class TFakeOutput : public TSoundOutput {
public:
    explicit TFakeOutput(TOutputLog& log)
        : FLog(log)
    {
    }
    void Play(const QByteArray& wav) override
    {
        FLog.Played.append(wav);
        FLog.Playing = true;
    }
    void Stop() override
    {
        ++FLog.Stops;
        FLog.Playing = false;
    }
    bool IsPlaying() const override { return FLog.Playing; }

private:
    TOutputLog& FLog;
};

TEST(SoundOutput, GetsTheSoundOfThePictureShown)
{
    TSandbox box;
    QDir().mkpath(box.Path("tmp"));
    TWavSpec a, b;
    // The two sounds differ in length and rate, so comparing bytes tells which of them was played.
    a.DataSize = a.DataPresent = 160;
    b.Rate = 11025;
    const QByteArray wavA = MakeWav(a), wavB = MakeWav(b);
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(box.Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    TSoundPictureList list(box.Path("a.SHW"));
    list.SetTempFolder(box.Path("tmp"));
    // Records: 1 p0, 2 its sound, 3 p1 without one, 4 p2, 5 its sound.
    list.AppendPictureWithSound(write("p0.jpg", "jpeg0"), write("a.wav", wavA));
    list.AppendPictureWithSound(write("p1.jpg", "jpeg1"), {});
    list.AppendPictureWithSound(write("p2.jpg", "jpeg2"), write("b.wav", wavB));

    // Without an output nothing is played and nothing is said.
    list.ExtractEntry(1);
    list.PlayCurrentSound();
    EXPECT_FALSE(list.IsSoundPlaying());

    TOutputLog log;
    list.SetSoundOutput(std::make_unique<TFakeOutput>(log));
    // The picture extracted before the output was set is still the current one, so its sound plays
    // without extracting it again.
    list.PlayCurrentSound();
    EXPECT_TRUE(list.IsSoundPlaying());
    struct TStep {
        int Record;
        QByteArray Expected; // empty: no sound handed over
    };
    // Steps to the silent picture, on to the last one and back to the first. The numbers are
    // records, so those holding sounds, 2 and 5, are passed over.
    const TStep steps[] = { { 3, {} }, { 4, wavB }, { 1, wavA } };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Record);
        const qsizetype before = log.Played.size();
        list.ExtractEntry(step.Record);
        list.PlayCurrentSound();
        if (step.Expected.isEmpty()) {
            EXPECT_EQ(log.Played.size(), before);
        } else {
            ASSERT_EQ(log.Played.size(), before + 1);
            EXPECT_EQ(log.Played.last(), step.Expected);
        }
    }
    EXPECT_EQ(log.Played.first(), wavA);

    // Replacing the output, and dropping the reader, stop the sound of the one held.
    TOutputLog second;
    // Playing may have caused stops already, so only the difference made by the replacement is
    // checked.
    const int stops = log.Stops;
    list.SetSoundOutput(std::make_unique<TFakeOutput>(second));
    EXPECT_EQ(log.Stops, stops + 1);
    {
        // A second reader on the same container, in its own scope so that its destruction can be
        // seen to end the sound.
        TSoundPictureList other(box.Path("a.SHW"));
        other.SetTempFolder(box.Path("tmp"));
        other.SetSoundOutput(std::make_unique<TFakeOutput>(second));
        other.ExtractEntry(4);
        other.PlayCurrentSound();
        // value(0) gives an empty array if nothing was played, so the comparison fails without
        // reading past the end of the list.
        EXPECT_EQ(second.Played.value(0), wavB);
        EXPECT_TRUE(second.Playing);
    }
    EXPECT_FALSE(second.Playing);
}

} // namespace
