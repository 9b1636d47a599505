#pragma once
// The photo show of the screensaver: the photos the editor listed, one after another on black,
// each shown at its own size or shrunk to the screen, the logo in place of a missing one. It
// ends at the first key, a mouse movement beyond 50 pixels or a change of activation, unless
// it draws into a window of XScreenSaver's (which watches the input itself). The photos are
// decoded by the picture loader, never on the window's thread, each with a copy of the size it
// is drawn at.
#include "imaging/PictureLoader.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QTimer;
class TShowClock;

// The stretched picture control.
class TShowPicture : public QWidget {
    Q_OBJECT
public:
    explicit TShowPicture(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return FPicture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FPicture;
};

class TScrnFrm : public QWidget {
    Q_OBJECT
public:
    explicit TScrnFrm(QWidget* parent = nullptr);
    ~TScrnFrm() override;

    // Drawing into a window of another program: no input is watched and the show fills that
    // window. Set before the window is shown.
    void SetEmbedded(bool embedded) { FEmbedded = embedded; }
    bool Embedded() const { return FEmbedded; }

    // The show's clock (beats of 50 ms): 500 ms before each photo, then the photo for 6000 ms,
    // kept on the screen until the next one comes. tmrTickTimer shows the next photo (the end
    // of the 500 ms); tmrShowTimerTimer is one beat.
    void tmrTickTimer();
    void tmrShowTimerTimer();
    QTimer* ShowTimer() const;
    const TShowClock* Clock() const { return FClock; }

    // Reads the photo list (done when the window becomes active).
    void ReadPhotoList();
    QStringList Photos() const { return FPhotos; }
    int NextIndex() const { return FIndex; }
    // What shows now: a photo's path, "logo", or empty before the first tick.
    QString Shown() const { return FShown; }
    // Whether the next photo is still being decoded (the one before stays meanwhile); it is
    // shown when it comes, and its time begins then.
    bool PhotoLoading() const { return FPhotoTicket != 0; }
    // Waits for that photo and shows it (tests).
    void WaitForPhoto();
    TShowPicture* Picture() const { return imgPicture; }
    // The area photos are fitted into: the screen, or the window drawn into.
    QSize ShowArea() const;

    // Where the mouse is; the pointer position unless replaced.
    std::function<QPoint()> CursorPosition;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormActivate();
    void ShowPhoto(const QString& path);
    void ShowLogo();
    // Shows Picture shrunk to the show's area; Display: a copy already of that size.
    void Place(const QImage& picture, const QImage& display = QImage());
    void CancelPhoto();
    void StartWatching();
    void StopWatching();

    TShowPicture* imgPicture = nullptr;
    TShowClock* FClock = nullptr;
    QStringList FPhotos;
    int FIndex = 0;
    QString FShown;
    QImage FPlaced; // the picture shown, at its own size
    TPictureTicket FPhotoTicket = 0;
    QPoint FMouseStart;
    bool FEmbedded = false;
    bool FWatching = false;
    bool FWasActive = false;
    bool FPointerHidden = false;
};
