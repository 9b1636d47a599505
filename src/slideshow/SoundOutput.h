#pragma once
// Where a slideshow reader sends the sound bound to the picture shown. The player supplies
// one that plays through the machine's audio; programs that only read or write containers
// supply none and no sound is played.
#include <QByteArray>

class TSoundOutput {
public:
    virtual ~TSoundOutput() = default;
    // Starts playing the WAV bytes once (the output keeps its own copy); a sound still
    // playing stops first.
    virtual void Play(const QByteArray& wav) = 0;
    // Ends the sound playing, if any, and waits until it has ended.
    virtual void Stop() = 0;
    // True from Play until the sound has ended or was stopped, paused or not.
    virtual bool IsPlaying() const = 0;
    // Holds the sound where it is; Resume plays on from there. Nothing when none plays. (An
    // output that cannot hold a sound lets it play on.)
    virtual void Pause() {}
    virtual void Resume() {}
    virtual bool IsPaused() const { return false; }
};
