#include "slideshow/ShowClock.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TStep = TShowClock::TStep;

std::string Name(TStep step)
{
    switch (step) {
    case TStep::Counting: return "Counting";
    case TStep::Held: return "Held";
    case TStep::PictureEnded: return "PictureEnded";
    case TStep::InGap: return "InGap";
    case TStep::GapEnded: return "GapEnded";
    }
    return "?";
}

// N beats, the steps they brought run-length coded: "Counting x19, PictureEnded".
std::string Steps(TShowClock& clock, int n, bool hold = false)
{
    std::vector<std::pair<TStep, int>> runs;
    for (int i = 0; i < n; ++i) {
        const TStep step = clock.Advance(hold);
        if (!runs.empty() && runs.back().first == step)
            ++runs.back().second;
        else
            runs.push_back({step, 1});
    }
    std::string text;
    for (const auto& [step, count] : runs) {
        if (!text.empty())
            text += ", ";
        text += Name(step) + (count > 1 ? " x" + std::to_string(count) : "");
    }
    return text;
}

} // namespace

TEST(ShowClock, APictureLastsItsDisplayTimeInBeatsOf50Ms)
{
    struct TCase {
        int DisplayMs;
        int Beats;
        const char* Steps; // of Beats + 1 beats
    } cases[] = {
        {1000, 20, "Counting x19, PictureEnded, Counting"},
        {4000, 80, "Counting x79, PictureEnded, Counting"},
        {1001, 21, "Counting x20, PictureEnded, Counting"}, // whole beats, rounded up
        {50, 1, "PictureEnded x2"},
        {0, 1, "PictureEnded x2"}, // at least one beat
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.DisplayMs);
        TShowClock clock;
        clock.SetDisplayTime(c.DisplayMs);
        EXPECT_EQ(clock.PictureBeats(), c.Beats);
        EXPECT_EQ(clock.BeatsLeft(), c.Beats);
        EXPECT_EQ(Steps(clock, c.Beats + 1), c.Steps);
    }
}

TEST(ShowClock, BeatsLeftCountDownAndComeBackWhenThePictureEnds)
{
    TShowClock clock;
    clock.SetDisplayTime(1000);
    Steps(clock, 19);
    EXPECT_EQ(clock.BeatsLeft(), 1);
    EXPECT_EQ(clock.Elapsed(), 950);
    EXPECT_EQ(clock.Advance(), TStep::PictureEnded);
    EXPECT_EQ(clock.BeatsLeft(), 20);
    EXPECT_EQ(clock.Elapsed(), 0);
}

// A picture whose sound still plays is held past its time: the beat that ends the hold ends it.
TEST(ShowClock, AHeldPictureEndsAtTheFirstBeatThatNoLongerHoldsIt)
{
    TShowClock clock;
    clock.SetDisplayTime(1000);
    EXPECT_EQ(Steps(clock, 25, true), "Counting x19, Held x6");
    EXPECT_EQ(clock.BeatsLeft(), 0);
    EXPECT_EQ(clock.Advance(), TStep::PictureEnded);
    // Holding means nothing before the picture's time is over.
    EXPECT_EQ(Steps(clock, 19, true), "Counting x19");
}

TEST(ShowClock, TheGapComesAfterEachPictureAndTheNextPictureGetsItsWholeTime)
{
    TShowClock clock;
    clock.SetDisplayTime(1000);
    clock.SetGap(500);
    EXPECT_EQ(clock.Gap(), 500);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(Steps(clock, 20), "Counting x19, PictureEnded");
        EXPECT_TRUE(clock.InGap());
        EXPECT_EQ(Steps(clock, 10), "InGap x9, GapEnded");
        EXPECT_FALSE(clock.InGap());
        EXPECT_EQ(clock.BeatsLeft(), 20);
    }
    // Without a gap the next picture's time begins at once.
    clock.SetGap(0);
    EXPECT_EQ(Steps(clock, 21), "Counting x19, PictureEnded, Counting");
    EXPECT_FALSE(clock.InGap());
}

TEST(ShowClock, AShowCanBeginWithTheGap)
{
    TShowClock clock;
    clock.SetDisplayTime(6000);
    clock.SetGap(500);
    clock.RewindToGap();
    EXPECT_TRUE(clock.InGap());
    EXPECT_EQ(Steps(clock, 10), "InGap x9, GapEnded");
    EXPECT_EQ(Steps(clock, 120), "Counting x119, PictureEnded");
    // Rewind: the picture's time at zero, no gap.
    Steps(clock, 3);
    clock.Rewind();
    EXPECT_FALSE(clock.InGap());
    EXPECT_EQ(Steps(clock, 120), "Counting x119, PictureEnded");
}

// Pause holds the picture's time and a gap; the show's end drops the gap; a step by the user
// restarts the beat only where it runs, and the picture's time goes on.
TEST(ShowClock, PauseStopAndStepsKeepWhatThePlayerKeeps)
{
    TShowClock clock;
    clock.SetDisplayTime(1000);
    clock.SetGap(500);
    clock.Run();
    EXPECT_TRUE(clock.Running());
    Steps(clock, 5);
    clock.Hold();
    EXPECT_FALSE(clock.Running());
    EXPECT_EQ(clock.Elapsed(), 250);
    clock.RestartBeat();
    EXPECT_FALSE(clock.Running()) << "a step in a pause does not start the beats";
    clock.Run(false);
    EXPECT_TRUE(clock.Running());
    clock.RestartBeat();
    EXPECT_TRUE(clock.Running());
    EXPECT_EQ(clock.Elapsed(), 250) << "a step keeps the picture's time";

    Steps(clock, 15);
    EXPECT_TRUE(clock.InGap());
    clock.Hold();
    EXPECT_TRUE(clock.InGap()) << "a pause keeps the gap";
    clock.Stop();
    EXPECT_FALSE(clock.Running());
    EXPECT_FALSE(clock.InGap()) << "the show's end drops the gap";
}

TEST(ShowClock, ItsTimerBeatsEvery50MsOnTheMillisecond)
{
    TShowClock clock;
    EXPECT_EQ(clock.Timer()->interval(), TShowClock::BeatMs);
    EXPECT_EQ(clock.Timer()->timerType(), Qt::PreciseTimer);
    int beats = 0;
    QObject::connect(&clock, &TShowClock::Beat, [&] { ++beats; });
    clock.Run();
    EXPECT_TRUE(QTest::qWaitFor([&] { return beats >= 2; }, 5000));
    clock.Stop();
}
