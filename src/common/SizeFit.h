#pragma once
// Fitting a picture's size into a box or onto the screen.
#include <QSize>

QSize FitInBox(QSize picture, int maxWidth, int maxHeight);
// The size a picture control of size Control takes to show Picture undistorted.
QSize FitImageToPictureSize(QSize control, QSize picture);
QSize ShrinkToScreen(QSize picture, QSize screen);
QSize ShrinkToScreen(QSize picture); // the primary screen
