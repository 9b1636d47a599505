#pragma once
// The editor's slideshow files and the photo screensaver's settings, without any window.
#include "platform/ScreensaverHosts.h"

#include <QString>
#include <QStringList>

namespace Slideshows {

// ProgramDir/SlideShow (an existing folder of any letter case is used). The editor never
// creates it.
QString SlideshowFolder();
// Name (a plain file name) in the slideshow folder, with the spelling found on disk when only
// the letter case differs; empty when Name is not a plain file name.
QString SlideshowFile(const QString& name);

// The screensaver's settings file (<root>/Windows/QUILMERE.INI, any letter case) and the
// screensaver program the system is told to start (<root>/Windows/Quilme~1.scr).
QString ScreensaverSettingsFile();
QString ScreensaverProgramFile();

// The photo list as the screensaver reads it: the selection text, each path in double quotes,
// separated by commas. (The settings reader drops the very first and very last quote; the
// screensaver puts them back before it splits the list.)
QString ScreensaverPhotoList(const QStringList& photos);

// The first photo whose path the screensaver's settings file cannot hold (a line break or a
// NUL would end the settings line), or empty.
QString UnusableScreensaverPhoto(const QStringList& photos);

// Makes Photos the screensaver: [config] files = the photo list in QUILMERE.INI, the system's
// screensaver set to the screensaver program, then [Screensaver] Program and Filename emptied
// so that no slideshow is played instead. A photo the list cannot hold stops it before anything
// is written (false, that photo in UnusablePhoto). Otherwise it stops at the first file that
// cannot be written and answers false with that file's path in FailedFile; the steps before it
// stay done.
bool ActivatePhotoScreensaver(const QStringList& photos, QString* failedFile = nullptr,
    ScreensaverHosts::TResult* hosts = nullptr, QString* unusablePhoto = nullptr);

} // namespace Slideshows
