#pragma once
// Picture objects: photos inserted into the photo being edited, with colour-key
// transparency, black and white, mirroring and quarter turns.
#include "photoview/TextBalloon.h"

#include <QImage>
#include <QString>

class TImageBaloon : public TClientTextBalloon {
    Q_OBJECT
public:
    explicit TImageBaloon(TClientImageCard* card);

    // The picture as imported; transparency and black and white never change it.
    const QImage& SourceBitmap() const { return FSource; }
    // The picture as shown (transparency or black and white applied).
    const QImage& Picture() const { return FPicture; }
    // Imports Picture (kept as a 24-bit copy) and shows it unchanged.
    void SetSourceBitmap(const QImage& picture);
    bool PictureChanged() const { return FPictureChanged; }
    // Shows a picture prepared elsewhere (turned, keyed or black and white already).
    void ShowPicture(const QImage& picture);

    QString PictureFile;
    int Level() const { return FLevel; }
    void SetLevel(int level) { FLevel = level; }
    int PickX = 1;  // the pixel whose colour becomes see-through
    int PickY = 1;

    void SetTransparent(bool on) override;
    void SetBlackWhite(bool on) override;
    // 'H' mirrors left to right, 'V' turns upside down; the caller repaints.
    void FlipPicture(char axis);
    // A quarter turn clockwise of the picture and of the object about its centre.
    void RotatePicture90();
    // Gives the object the picture's aspect.
    void FitToPicture();

protected:
    void PaintObject(QPainter& painter) override;

private:
    QImage FSource;
    QImage FPicture;
    int FLevel = 25;
    bool FHolderTransparent = false;
    bool FPictureChanged = false;
    // The picture stretched to the inner size, rebuilt when any of these change.
    QImage FPaintCopy;
    QSize FPaintCopySize;
    bool FPaintCopyTransparent = false;
    qint64 FPaintCopyKey = -1;
    qint64 FPictureVersion = 0;
};
