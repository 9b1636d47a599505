#include "common/VimoSettings.h"
#include "common/SysOrvan.h"
#include "common/SystemSettings.h"
#include "platform/SystemLocations.h"

namespace VimoSettings {

namespace {

// Sections and keys, as they are written.
constexpr char StartupSection[] = "Startup";
constexpr char ShowTipKey[] = "ShowTip";
constexpr char ComicsSection[] = "Comics";
constexpr char KeepStatesKey[] = "KeepStates";
constexpr char ReopenSection[] = "Reopen";
constexpr char ReopenKeyStem[] = "Filename";
constexpr char AlbumsSection[] = "Albums";
constexpr char AlbumKey[] = "album";
constexpr char ExploreSection[] = "Explore";
constexpr char DirectoryKey[] = "Directory";
constexpr char ExplorerSection[] = "Explorer";
constexpr char FavoritesKey[] = "Favorites";
constexpr char PrinterSection[] = "printer";
constexpr char OrientationKey[] = "orientation";
constexpr char ImagesPerPageKey[] = "imagesperpage";
constexpr char StretchKey[] = "stretch";
constexpr char ScaleKey[] = "scale";
constexpr char DrawImageNameKey[] = "drawimagename";
constexpr char DrawFrameKey[] = "drawframe";
constexpr char ScreenModeSection[] = "screenmode";
constexpr char PixelWidthKey[] = "pixelwidth";
constexpr char PixelHeightKey[] = "pixelheight";
constexpr char BitsPerPelKey[] = "bitsperpel";

QString Read(const char* section, const QString& key) { return ReadIniValue(FileName(), section, key); }
bool Write(const char* section, const QString& key, const QString& value)
{
    return WriteIniValue(FileName(), section, key, value);
}

// 0 when missing or not a number.
int ReadInt(const char* section, const char* key)
{
    bool ok = false;
    const int n = Read(section, key).trimmed().toInt(&ok);
    return ok ? n : 0;
}
// A switch (written "1" or "0") is on only when it is exactly 1.
bool ReadSwitch(const char* section, const char* key) { return ReadInt(section, key) == 1; }
bool WriteInt(const char* section, const char* key, int value) { return Write(section, key, QString::number(value)); }
bool WriteBool(const char* section, const char* key, bool on) { return Write(section, key, on ? "1" : "0"); }

} // namespace

QString FileName() { return SystemLocations::ResolveCase(ProgramDir, "Vimo.ini"); }

bool ShowTip()
{
    bool ok = false;
    const int n = Read(StartupSection, ShowTipKey).trimmed().toInt(&ok);
    return !ok || n != 0;
}

void SetShowTip(bool on) { WriteBool(StartupSection, ShowTipKey, on); }

bool KeepComicStates()
{
    bool ok = false;
    const int n = Read(ComicsSection, KeepStatesKey).trimmed().toInt(&ok);
    return !ok || n != 0;
}

bool SetKeepComicStates(bool on) { return WriteBool(ComicsSection, KeepStatesKey, on); }

QString ReopenFile(int n)
{
    if (n < 0 || n >= ReopenCount)
        return {};
    return Read(ReopenSection, ReopenKeyStem + QString::number(n));
}

void SetReopenFile(int n, const QString& path)
{
    if (n < 0 || n >= ReopenCount)
        return;
    Write(ReopenSection, ReopenKeyStem + QString::number(n), path);
}

QString Album() { return Read(AlbumsSection, AlbumKey); }

void SetAlbum(const QString& albumPath) { Write(AlbumsSection, AlbumKey, albumPath); }

QString DefaultAlbum()
{
    return JoinPath(JoinPath(ProgramDir, QStringLiteral("Albums")), QStringLiteral("album1")) + PathDelim;
}

QString AlbumOrDefault()
{
    QString path = Album();
    if (path.isEmpty()) {
        path = DefaultAlbum();
        SetAlbum(path);
    }
    return path;
}

QString ExploreDirectory()
{
    const QString folder = Read(ExploreSection, DirectoryKey);
    return folder.isEmpty() ? MyPicturesFolder() : folder;
}

bool SetExploreDirectory(const QString& folder) { return Write(ExploreSection, DirectoryKey, folder); }

QStringList ExplorerFavorites()
{
    const QString joined = Read(ExplorerSection, FavoritesKey);
    if (joined.isEmpty())
        return {MyPicturesFolder()};
    return joined.split(';');
}

bool SetExplorerFavorites(const QStringList& folders)
{
    return Write(ExplorerSection, FavoritesKey, folders.mid(0, FavoritesMax).join(';'));
}

TPrinterOptions PrinterOptions()
{
    TPrinterOptions o;
    o.Orientation = ReadInt(PrinterSection, OrientationKey);
    o.ImagesPerPage = ReadInt(PrinterSection, ImagesPerPageKey);
    o.Stretch = ReadSwitch(PrinterSection, StretchKey);
    o.Scale = ReadSwitch(PrinterSection, ScaleKey);
    o.DrawImageName = ReadSwitch(PrinterSection, DrawImageNameKey);
    o.DrawFrame = ReadSwitch(PrinterSection, DrawFrameKey);
    return o;
}

bool SetPrinterOptions(const TPrinterOptions& o)
{
    // Every key is written even after one fails, as each is its own access to the file.
    bool ok = WriteInt(PrinterSection, OrientationKey, o.Orientation);
    ok = WriteInt(PrinterSection, ImagesPerPageKey, o.ImagesPerPage) && ok;
    ok = WriteBool(PrinterSection, StretchKey, o.Stretch) && ok;
    ok = WriteBool(PrinterSection, ScaleKey, o.Scale) && ok;
    ok = WriteBool(PrinterSection, DrawImageNameKey, o.DrawImageName) && ok;
    ok = WriteBool(PrinterSection, DrawFrameKey, o.DrawFrame) && ok;
    return ok;
}

TDisplayMode SavedScreenMode()
{
    return {ReadInt(ScreenModeSection, PixelWidthKey), ReadInt(ScreenModeSection, PixelHeightKey),
        ReadInt(ScreenModeSection, BitsPerPelKey)};
}

bool SetSavedScreenMode(const TDisplayMode& mode)
{
    bool ok = WriteInt(ScreenModeSection, PixelWidthKey, mode.Width);
    ok = WriteInt(ScreenModeSection, PixelHeightKey, mode.Height) && ok;
    ok = WriteInt(ScreenModeSection, BitsPerPelKey, mode.BitsPerPixel) && ok;
    return ok;
}

bool ClearSavedScreenMode() { return SetSavedScreenMode({}); }

} // namespace VimoSettings
