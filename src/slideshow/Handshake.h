#pragma once
// The screensaver hand-over shared by the editor, the player and the screensaver: QUILMERE.INI
// in the system folder, and the installed screensaver file the system settings name.
#include "platform/ScreensaverHosts.h"

#include <QString>
#include <QStringList>

namespace Handshake {

// <root>/Windows/QUILMERE.INI (an existing file of any spelling is used).
QString HandshakeFile();
// <root>/Windows/Quilme~1.scr, the screensaver as the system knows it.
QString ScreensaverFile();

// [Screensaver] Program: the player that plays the screensaver slideshow.
QString SaverProgram();
// [Screensaver] Filename: the slideshow the screensaver plays.
QString SaverSlideshow();
// [config] files: the photo list of the photo show. The reader has taken away the first and
// the last quote of the list; they are put back before it is split as a selection text.
QStringList PhotoList();

// Writes [Screensaver] Program and Filename (empty for the photo show); false when a write failed.
bool WriteSaverSlideshow(const QString& program, const QString& container);

// Writes [config] files, a photo list as ScreensaverPhotoList makes it; false when the write failed.
bool WritePhotoList(const QString& list);

// Whether Path can be a value of the hand-over file: the classic settings format has no way
// to hold a line break (or a NUL) in a value.
bool StorableValue(const QString& path);

// Makes Container, played by Program, the screensaver: both values written, then the system's
// screensaver set to ScreensaverFile() (and the desktop's screensaver host, see SetScreensaver).
// False (with the reason) when a write failed.
bool UseSlideshowAsScreensaver(const QString& program, const QString& container, QString* reason = nullptr,
    ScreensaverHosts::TResult* hosts = nullptr);

} // namespace Handshake
