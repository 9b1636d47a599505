#pragma once
// The splash window: the picture named in startup.ini, shown while the editor starts.
#include <QLabel>
#include <QTimer>

class TFSplash : public QLabel {
    Q_OBJECT
public:
    explicit TFSplash(QWidget* parent = nullptr);
    bool Showable() const { return FShowable; }
    // Shows the splash for [splash] displaytime milliseconds (0: until the program ends),
    // or closes it at once when there is no picture.
    void ShowSplash();
    QTimer* Timer() { return &FTimer; }

private:
    QTimer FTimer;
    bool FShowable = false;
};
