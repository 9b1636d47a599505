#pragma once
// Small slideshows for the player's tests: pictures of distinct sizes, so the one shown is
// known by its size, and a short sound.
#include "slideshow/PictureList.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

// Picture number I of a fixture is PictureSize(I) pixels.
QSize PictureSize(int i);
// A short PCM WAV (8 kHz mono, Millis long).
QByteArray MakeWavBytes(int millis);
// A PCM WAV of a sine tone: 16-bit mono at Rate samples a second, half of full scale.
QByteArray MakeToneWav(int millis, int hertz, int rate);
// Writes Folder/name<i>.jpg pictures and a container at Path holding them in order; a sound is
// bound to each picture whose index is in Sounds. Answers Path.
QString MakeSlideshow(const QString& path, int pictures, const QList<int>& sounds = {});
// The files of Folder (names), the dot entries left out.
QStringList FilesIn(const QString& folder);

// The player's string table for as long as the object lives.
struct TPlayerTexts {
    TPlayerTexts();
    ~TPlayerTexts();
};
