#pragma once
#include "support/Files.h"
#include "support/Pixels.h"
// Small hand-made picture files for the canvas tests.
#include <QByteArray>
#include <QImage>
#include <QString>

QByteArray TestJpeg(int width, int height);
QByteArray TestBmp(int width, int height);
// The JPEG with its frame header claiming another size (the data no longer matches).
QByteArray JpegWithSize(QByteArray jpeg, int width, int height);
// A few hundred bytes of a real 16 x 16 JPEG (baseline or progressive) whose frame header
// claims Width x Height: what a hostile file looks like to the decoder.
QByteArray ClaimingJpeg(bool progressive, int width, int height);
// A bitmap file header claiming that size, without pixel data.
QByteArray BmpHeader(int width, int height);
QByteArray GreyJpeg(int width, int height, int level);
// Every pixel the given CMYK bytes, stored with an Adobe marker.
QByteArray AdobeCmykJpeg(int width, int height, int c, int m, int y, int k);
