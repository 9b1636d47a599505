#pragma once
// What the image card needs of an object placed on its photo (balloons, text fields and
// pictures): their order and how to draw them into a saved photo. The objects live above the
// canvas; the card only sees this interface.
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;
class QWidget;

// How displayed coordinates map onto the photo being written.
struct TOutputScale {
    double Fx = 1.0;          // output width / displayed image width
    double Fy = 1.0;          // output height / displayed image height
    QPoint ImageOrigin;       // the displayed image's top-left inside the card's inner panel
    QSize CardSize;           // the card's own width and height
    QSize OutputSize;         // the output bitmap
};

class TCardObject {
public:
    virtual ~TCardObject() = default;

    // The object's control (a child of the card's inner panel).
    virtual QWidget* ObjectWidget() = 0;
    // Stacking order used when the card saves in sequence order.
    virtual int Sequence() const = 0;
    // Draws the object into the output at its scaled place and size without touching its
    // on-screen state.
    virtual void DrawForOutput(QPainter& output, const TOutputScale& scale) const = 0;
    // Whether the object's text stays readable at that scale (always true without text).
    virtual bool TextFitsForOutput(const TOutputScale& scale) const = 0;
};
