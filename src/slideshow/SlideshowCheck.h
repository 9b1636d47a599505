#pragma once
// Whether a file holds a slideshow that can be shown: asked by the player before it opens one
// and by the screensaver before it hands one to the player.
#include "common/Result.h"

#include <QString>

// Says why Path is no slideshow the player can show: not a file, shorter
// than a directory, a directory that does not read, or entries of which no picture's bytes lie
// inside the file. A slideshow without entries passes (it shows "No slides found").
TResult CheckPlayableSlideshow(const QString& path);
// The same as a question.
bool IsPlayableSlideshow(const QString& path);
