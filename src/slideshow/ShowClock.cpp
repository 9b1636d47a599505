#include "slideshow/ShowClock.h"

#include <QTimer>

#include <algorithm>

namespace {

int BeatsOf(int ms)
{
    return ms <= 0 ? 0 : (ms + TShowClock::BeatMs - 1) / TShowClock::BeatMs;
}

} // namespace

TShowClock::TShowClock(QObject* parent)
    : QObject(parent)
{
    FTimer = new QTimer(this);
    FTimer->setInterval(BeatMs);
    // Beats on the millisecond, so twenty of them are a second and not a little more.
    FTimer->setTimerType(Qt::PreciseTimer);
    connect(FTimer, &QTimer::timeout, this, &TShowClock::Beat);
}

void TShowClock::SetDisplayTime(int ms)
{
    FPictureBeats = std::max(1, BeatsOf(ms));
    FElapsedBeats = std::min(FElapsedBeats, FPictureBeats);
}

void TShowClock::SetGap(int ms)
{
    FGapBeats = BeatsOf(ms);
    FGapLeft = std::min(FGapLeft, FGapBeats);
}

bool TShowClock::Running() const
{
    return FTimer->isActive();
}

void TShowClock::Rewind()
{
    FElapsedBeats = 0;
    FGapLeft = 0;
}

void TShowClock::RewindToGap()
{
    FElapsedBeats = 0;
    FGapLeft = FGapBeats;
}

void TShowClock::Run(bool restartBeat)
{
    if (restartBeat || !FTimer->isActive())
        FTimer->start();
}

void TShowClock::RestartBeat()
{
    if (FTimer->isActive())
        FTimer->start();
}

void TShowClock::Hold()
{
    FTimer->stop();
}

void TShowClock::Stop()
{
    FTimer->stop();
    FGapLeft = 0;
}

TShowClock::TStep TShowClock::Advance(bool hold)
{
    if (FGapLeft > 0)
        return --FGapLeft == 0 ? TStep::GapEnded : TStep::InGap;
    // The beat that completes the display time ends the picture, so it is shown for the
    // display time itself.
    if (FElapsedBeats < FPictureBeats && ++FElapsedBeats < FPictureBeats)
        return TStep::Counting;
    if (hold)
        return TStep::Held;
    FElapsedBeats = 0;
    FGapLeft = FGapBeats;
    return TStep::PictureEnded;
}
