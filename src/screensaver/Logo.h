#pragma once
// The screensaver's own pictures, drawn rather than shipped: the logo shown in place of a
// missing photo and in the preview, and the program picture of the configuration window.
#include <QImage>

QImage LogoPicture();
QImage ProgramPicture();
