#pragma once
// The album keys of the editor's settings file Vimo.ini (in ProgramDir).
#include <QString>

QString VimoIniFile(); // ProgramDir/Vimo.ini
QString ReadVimoAlbum(); // [Albums] album: the current album folder, trailing separator
void WriteVimoAlbum(const QString& albumPath);
