#pragma once
// The editor's settings file Vimo.ini in the program folder: each key once, with its default.
// Other units (albums, slideshows) read and write their keys here too.
#include <QString>

namespace VimoSettings {

QString FileName(); // ProgramDir/Vimo.ini

bool ShowTip();                 // [Startup] ShowTip, default true
void SetShowTip(bool on);
QString ReopenFile(int n);      // [Reopen] Filename<n>, n = 0..9
void SetReopenFile(int n, const QString& path);
QString Album();                // [Albums] album: the current album folder, trailing separator
void SetAlbum(const QString& albumPath);

} // namespace VimoSettings
