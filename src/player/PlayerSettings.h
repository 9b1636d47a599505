#pragma once
// The player's settings file DiaVimo.ini in the player's own folder: every key once, with its
// default. Values are read and written when needed, never kept.
#include <QString>

namespace PlayerSettings {

// The player's own folder, for its settings file and help, given the folder its program lies
// in: that folder itself, unless it is the Debian package's (its launcher `launch` beside the
// program, in a folder every user shares and none may write): then the user's own folder the
// launcher gives the player, $XDG_DATA_HOME/glimmora/Reelvane (made when missing), also when
// the player was started without the launcher (by the screensaver, by the desktop's file type).
QString PlayerFolder(const QString& programFolder);
// The help file the player opens: DiaHelp.html in its folder; else the one its program came
// with (beside it, or the package's in <program folder>/../../share/glimmora).
QString HelpFile(const QString& programFolder, const QString& playerFolder);

inline constexpr int DefaultShowTime = 4;    // seconds, the show without a setting
inline constexpr int DefaultOptionsTime = 6; // what the options dialog proposes
inline constexpr int MinTime = 1;
inline constexpr int MaxTime = 60;
inline constexpr int ColorCount = 16;

// <Folder>/DiaVimo.ini (an existing file of any spelling is used).
QString SettingsFile(const QString& folder);

// [options] time: the display time of the show; 4 when missing, not a number or out of 1..60.
int DisplayTime(const QString& folder);
// The same key as the options dialog shows it: 6 when missing or unusable.
int OptionsTime(const QString& folder);
bool SetDisplayTime(const QString& folder, int seconds);

// [options] Background: an index into the colour table; 0 when missing or outside 0..15.
int BackgroundIndex(const QString& folder);
bool SetBackgroundIndex(const QString& folder, int index);
// The colour of table entry Index as 0x00BBGGRR (entry 0 for an index outside the table).
unsigned BackgroundColor(int index);

// [destination] pathname: the folder of the last slideshow opened, with a trailing separator;
// Folder itself when missing.
QString LastFolder(const QString& folder);
bool SetLastFolder(const QString& folder, const QString& lastFolder);

} // namespace PlayerSettings
