#pragma once
// Grey tones: a photo turned into its luminance (Y = 0.299 R + 0.587 G + 0.114 B, rounded)
// as a 24-bit picture whose three channels are Y. No window code.
#include <QImage>

QImage GreyTones(const QImage& picture);
