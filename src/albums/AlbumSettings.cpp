/*
 * Reads and writes the current album folder as one value of the settings file, whose path is
 * worked out again from the program folder at each call.
 */
#include "albums/AlbumSettings.h"

#include "common/SysOrvan.h"
#include "platform/SystemLocations.h"

namespace {
const QString SectionAlbums = QStringLiteral("Albums");
const QString KeyAlbum = QStringLiteral("album");
} // namespace

QString VimoIniFile()
{
    return SystemLocations::ResolveCase(ProgramDir, QStringLiteral("Vimo.ini"));
}

QString ReadVimoAlbum()
{
    return ReadIniValue(VimoIniFile(), SectionAlbums, KeyAlbum);
}

void WriteVimoAlbum(const QString& albumPath)
{
    WriteIniValue(VimoIniFile(), SectionAlbums, KeyAlbum, albumPath);
}
