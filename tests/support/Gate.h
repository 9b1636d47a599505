#pragma once
// A way to hold a picture loader's worker inside a request until the test lets it go.
#include <QString>

// A named pipe: a worker that opens it for a request blocks until Release writes to it, so a
// test can act while that request is in flight.
class TGate {
public:
    explicit TGate(const QString& path);
    ~TGate();
    QString Path() const { return FPath; }
    // Opens the pipe for writing (waits for the worker to open it), writes a few bytes that
    // are no picture, closes it.
    void Release();
    // Release for another thread: waits in open() for the reader, without an event loop.
    void ReleaseBlocking();
    // A worker is inside the request: it has opened the pipe, and now waits for the bytes.
    bool Opened();

private:
    QString FPath;
    bool FReleased = false;
    int FWriter = -1; // open for writing once a reader is there; the reader waits for data then
};
