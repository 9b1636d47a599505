#pragma once
// The clock of a show, shared by the player's show and the screensaver's photo show: a beat
// every 50 ms on the millisecond, a picture's display time counted in those beats, and the gap
// between two pictures (the player's screensaver mode leaves the area empty for 500 ms; the
// photo show waits 500 ms before each photo). The window asks it at each beat what comes and
// shows that; the clock itself shows nothing.
#include <QObject>

class QTimer;

class TShowClock : public QObject {
    Q_OBJECT
public:
    static constexpr int BeatMs = 50;

    // What a beat brought.
    enum class TStep {
        Counting,     // the picture's time goes on
        Held,         // its time is over, but the window holds it (its sound still plays)
        PictureEnded, // its time is over: the next comes now, or after the gap
        InGap,        // between two pictures
        GapEnded,     // the gap is over: the next picture comes now
    };

    explicit TShowClock(QObject* parent = nullptr);

    // A picture's time and the gap after it (0: none), in milliseconds, rounded up to whole
    // beats; a picture lasts at least one beat.
    void SetDisplayTime(int ms);
    int DisplayTime() const { return FPictureBeats * BeatMs; }
    void SetGap(int ms);
    int Gap() const { return FGapBeats * BeatMs; }

    // The beats a picture lasts, those left of the current one, the time it has been shown.
    int PictureBeats() const { return FPictureBeats; }
    int BeatsLeft() const { return FPictureBeats - FElapsedBeats; }
    int Elapsed() const { return FElapsedBeats * BeatMs; }
    bool InGap() const { return FGapLeft > 0; }
    bool Running() const;

    // The picture's time back at zero and no gap; the beats are not touched.
    void Rewind();
    // The same, beginning with a gap (a show whose first picture comes after it).
    void RewindToGap();
    // Makes the beats run. RestartBeat: the 50 ms of the beat start anew even when they run
    // (a step by the user); the picture's time goes on either way.
    void Run(bool restartBeat = true);
    // Where the beats run, their 50 ms start anew; stopped beats stay stopped.
    void RestartBeat();
    // Pause: the beats stop, the picture's time and a gap are kept.
    void Hold();
    // The show's end: the beats stop and a gap is over.
    void Stop();

    // One beat. Hold: the picture whose time is over may not end yet. A picture that ends
    // goes into the gap when there is one.
    TStep Advance(bool hold = false);

    // The 50 ms timer (for tests that beat by hand: stop it, then call Advance through the
    // window's own beat).
    QTimer* Timer() const { return FTimer; }

signals:
    // Every 50 ms while the beats run; the window answers with Advance.
    void Beat();

private:
    QTimer* FTimer = nullptr;
    int FPictureBeats = 1;
    int FGapBeats = 0;
    int FElapsedBeats = 0;
    int FGapLeft = 0;
};
