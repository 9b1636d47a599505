#include "Fixtures.h"
#include "player/WavThread.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Whether the machine has audio or not, a sound ends on its own, a second start replaces the
// first, and Stop ends one at once.
TEST(WavOutput, SoundEndsOnItsOwnAndStops)
{
    TWavOutput output;
    EXPECT_FALSE(output.IsPlaying());
    output.Play(MakeWavBytes(10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !output.IsPlaying(); }, 20000));
    output.Play(MakeWavBytes(5000));
    output.Play(MakeWavBytes(5000)); // a second start replaces the first
    output.Stop();
    EXPECT_FALSE(output.IsPlaying());
    // Not a WAV: nothing is played.
    output.Play("not a sound");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !output.IsPlaying(); }, 20000));
}

} // namespace

namespace {

// The sound is held once: the thread plays the bytes it was given where they lie, and its
// samples are the data chunk of those same bytes.
TEST(WavOutput, PlaysTheSoundWithoutCopyingIt)
{
    const QByteArray wav = MakeToneWav(400, 440, 8000);
    TWavOutput output;
    output.Play(wav);
    ASSERT_NE(output.Thread(), nullptr);
    EXPECT_EQ(output.Thread()->Data().constData(), wav.constData());
    output.Stop();

    TWavFormat format;
    ASSERT_TRUE(ParseWavHeader(wav, format));
    const QByteArray samples = WavSamples(wav, format);
    EXPECT_EQ(samples.constData(), wav.constData() + format.DataOffset);
    EXPECT_EQ(samples.size(), format.DataSize);
    // A format naming bytes beyond the sound gives nothing rather than reading past it.
    format.DataSize = wav.size();
    EXPECT_TRUE(WavSamples(wav, format).isEmpty());
}

} // namespace
