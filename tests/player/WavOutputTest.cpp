#include "Fixtures.h"
#include "player/WavThread.h"

#include <QDeadlineTimer>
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
    for (QDeadlineTimer limit(20000); output.IsPlaying() && !limit.hasExpired();)
        QTest::qWait(20);
    EXPECT_FALSE(output.IsPlaying());
    output.Play(MakeWavBytes(5000));
    output.Play(MakeWavBytes(5000)); // a second start replaces the first
    output.Stop();
    EXPECT_FALSE(output.IsPlaying());
    // Not a WAV: nothing is played.
    output.Play("not a sound");
    for (QDeadlineTimer limit(20000); output.IsPlaying() && !limit.hasExpired();)
        QTest::qWait(20);
    EXPECT_FALSE(output.IsPlaying());
}

} // namespace
