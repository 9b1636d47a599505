#pragma once
// What the image card needs of an object placed on its photo (balloons, text fields and
// pictures): its control and its place in the stacking order. The objects live above the
// canvas; the card only sees this interface.
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;
class QWidget;

class TCardObject {
public:
    virtual ~TCardObject() = default;

    // The object's control (a child of the card's inner panel).
    virtual QWidget* ObjectWidget() = 0;
    // Stacking order (0 = bottom).
    virtual int Sequence() const = 0;
};
