#include "common/VimoSettings.h"
#include "common/SysOrvan.h"
#include "platform/SystemLocations.h"

namespace VimoSettings {

QString FileName() { return SystemLocations::ResolveCase(ProgramDir, "Vimo.ini"); }

bool ShowTip()
{
    const QString v = ReadIniValue(FileName(), "Startup", "ShowTip");
    bool ok = false;
    const int n = v.toInt(&ok);
    return !ok || n != 0;
}

void SetShowTip(bool on) { WriteIniValue(FileName(), "Startup", "ShowTip", on ? "1" : "0"); }

QString ReopenFile(int n) { return ReadIniValue(FileName(), "Reopen", "Filename" + QString::number(n)); }

void SetReopenFile(int n, const QString& path)
{
    WriteIniValue(FileName(), "Reopen", "Filename" + QString::number(n), path);
}

QString Album() { return ReadIniValue(FileName(), "Albums", "album"); }

void SetAlbum(const QString& albumPath) { WriteIniValue(FileName(), "Albums", "album", albumPath); }

} // namespace VimoSettings
