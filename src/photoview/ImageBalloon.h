#pragma once
// The control of a picture object: it shows the picture the document's object gives (turned,
// mirrored, keyed or black and white already), stretched to the control.
#include "photoview/TextBalloon.h"

#include <QImage>

class TImageBaloon : public TClientTextBalloon {
    Q_OBJECT
public:
    explicit TImageBaloon(TClientImageCard* card);

    // The picture as shown.
    const QImage& Picture() const { return FPicture; }
    // Shows a picture prepared by the document (kept as a 24-bit copy).
    void ShowPicture(const QImage& picture);

protected:
    void PaintObject(QPainter& painter) override;

private:
    QImage FPicture;
    // The picture stretched to the inner size, rebuilt when any of these change.
    QImage FPaintCopy;
    QSize FPaintCopySize;
    bool FPaintCopyTransparent = false;
    qint64 FPaintCopyKey = -1;
    qint64 FPictureVersion = 0;
};
