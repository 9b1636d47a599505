#pragma once
// Small fixtures of the document tests: photos and the state a step must give back.
#include "document/PhotoDocument.h"

#include <QColor>
#include <QImage>
#include <QList>

namespace DocTest {

// A colour gradient with a black frame inside it, so a background fill stops at the frame.
QImage FramedPhoto(int width, int height);

// Everything of a document a step changes.
struct TSnapshot {
    QImage Photo;
    QImage ColorPhoto;
    bool BlackWhite = false;
    int Threshold = 0;
    QColor Background;
    QList<TPhotoObject> Objects;
};
TSnapshot Snap(const TPhotoDocument& d);
// Empty when equal, else what differs.
std::string Differences(const TSnapshot& a, const TSnapshot& b);

} // namespace DocTest
