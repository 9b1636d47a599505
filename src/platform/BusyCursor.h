#pragma once
// The pointer shapes of the suite, each held for the lifetime of the object and restored on
// every path.
#include <QGuiApplication>

class TBusyCursor {
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// The normal pointer while the user is asked something during a busy operation; the busy
// cursor underneath comes back afterwards.
class TNormalCursor {
public:
    TNormalCursor() { QGuiApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~TNormalCursor() { QGuiApplication::restoreOverrideCursor(); }
    TNormalCursor(const TNormalCursor&) = delete;
    TNormalCursor& operator=(const TNormalCursor&) = delete;
};
