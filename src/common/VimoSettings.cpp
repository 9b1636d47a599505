/*
 * Turns the editor's settings into typed values on top of plain text reads and writes of one ini
 * file. Getters go through Read or its integer forms and setters through Write, so FileName alone
 * decides which file is used. Settings made of several values are handled key by key, and their
 * setters combine the single answers into one. Defaults are applied while reading; AlbumOrDefault
 * is the one getter that also stores its default. No state is held between calls, so they need no
 * order once ProgramDir holds the program folder.
 */
#include "common/VimoSettings.h"
#include "common/Paths.h"
#include "common/IniFile.h"
#include "common/StartupGlobals.h"
#include "common/SystemSettings.h"
#include "platform/SystemLocations.h"

namespace VimoSettings {

namespace {

// Sections and keys, as they are written.
constexpr char StartupSection[] = "Startup";
constexpr char ShowTipKey[] = "ShowTip";
constexpr char SaveSection[] = "Save";
constexpr char FullSizeKey[] = "FullSize";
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
constexpr char StylesSection[] = "Styles";
constexpr const char* StyleKeys[] = {"balloon", "text", "picture"};
constexpr char ScreenModeSection[] = "screenmode";
constexpr char PixelWidthKey[] = "pixelwidth";
constexpr char PixelHeightKey[] = "pixelheight";
constexpr char BitsPerPelKey[] = "bitsperpel";
constexpr char WindowSection[] = "Window";
constexpr char LeftKey[] = "Left";
constexpr char TopKey[] = "Top";
constexpr char WidthKey[] = "Width";
constexpr char HeightKey[] = "Height";
constexpr char MaximizedKey[] = "Maximized";
constexpr char PropertiesLeftKey[] = "PropertiesLeft";
constexpr char PropertiesTopKey[] = "PropertiesTop";
constexpr char PropertiesPlacedKey[] = "PropertiesPlaced";

QString Read(const char* section, const QString& key) { return ReadIniValue(FileName(), section, key); }
bool Write(const char* section, const QString& key, const QString& value)
{
    return WriteIniValue(FileName(), section, key, value);
}

// 0 when missing or not a number.
int ReadInt(const char* section, const char* key)
{
    // The whole trimmed text must be a number that fits an int: " 12 " gives 12, while "12 px"
    // gives 0.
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
    // Parsed here and not through ReadInt, which would make a missing value look like a stored 0.
    // So a missing value or "abc" means yes, "0" means no and "2" means yes.
    bool ok = false;
    const int n = Read(StartupSection, ShowTipKey).trimmed().toInt(&ok);
    return !ok || n != 0;
}

bool SetShowTip(bool on) { return WriteBool(StartupSection, ShowTipKey, on); }

// ReadInt's 0 for a missing value gives the default "no". Unlike ReadSwitch, a stored 2 counts as
// yes here.
bool SaveFullSize() { return ReadInt(SaveSection, FullSizeKey) != 0; }

bool SetSaveFullSize(bool on) { return WriteBool(SaveSection, FullSizeKey, on); }
bool KeepComicStates()
{
    // The same parse as in ShowTip, for the same reason: the default is yes, so a failed read must
    // stay distinct from 0.
    bool ok = false;
    const int n = Read(ComicsSection, KeepStatesKey).trimmed().toInt(&ok);
    return !ok || n != 0;
}

bool SetKeepComicStates(bool on) { return WriteBool(ComicsSection, KeepStatesKey, on); }

QString ReopenFile(int n)
{
    // The number becomes part of the key, so 0 to 9 give Filename0 to Filename9 and 10 would reach
    // a key outside the list.
    if (n < 0 || n >= ReopenCount)
        return {};
    return Read(ReopenSection, ReopenKeyStem + QString::number(n));
}

bool SetReopenFile(int n, const QString& path)
{
    if (n < 0 || n >= ReopenCount)
        return false;
    return Write(ReopenSection, ReopenKeyStem + QString::number(n), path);
}

QString Album() { return Read(AlbumsSection, AlbumKey); }

bool SetAlbum(const QString& albumPath) { return Write(AlbumsSection, AlbumKey, albumPath); }

QString DefaultAlbum()
{
    // The closing separator is added by hand because album paths are kept with one at the end.
    return JoinPath(JoinPath(ProgramDir, QStringLiteral("Albums")), QStringLiteral("album1")) + PathDelim;
}

QString AlbumOrDefault()
{
    QString path = Album();
    if (path.isEmpty()) {
        path = DefaultAlbum();
        // The answer is ignored on purpose of use: when the file cannot be written the caller
        // still gets a usable path, and the next call tries again.
        SetAlbum(path);
    }
    return path;
}

QString ExploreDirectory()
{
    const QString folder = Read(ExploreSection, DirectoryKey);
    // As the fallback is not stored, it follows the user's picture folder if that moves.
    return folder.isEmpty() ? MyPicturesFolder() : folder;
}

bool SetExploreDirectory(const QString& folder) { return Write(ExploreSection, DirectoryKey, folder); }

QStringList ExplorerFavorites()
{
    const QString joined = Read(ExplorerSection, FavoritesKey);
    // Splitting an empty text would give a list with one empty entry, so this case is handled
    // first. A saved empty list also comes back as the picture folder.
    if (joined.isEmpty())
        return {MyPicturesFolder()};
    return joined.split(';');
}

bool SetExplorerFavorites(const QStringList& folders)
{
    // mid() copies a shorter list whole; of 25 folders the last 4 are dropped.
    return Write(ExplorerSection, FavoritesKey, folders.mid(0, FavoritesMax).join(';'));
}

TPrinterOptions PrinterOptions()
{
    TPrinterOptions o;
    o.Orientation = ReadInt(PrinterSection, OrientationKey);
    // Taken over as stored, even when negative; UsedImagesPerPage turns 0 or -3 into 1 for those
    // who need a real count.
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
    // The write stands left of && so that it runs even when ok is already false; with the operands
    // swapped, one failure would skip the remaining keys.
    ok = WriteInt(PrinterSection, ImagesPerPageKey, o.ImagesPerPage) && ok;
    ok = WriteBool(PrinterSection, StretchKey, o.Stretch) && ok;
    ok = WriteBool(PrinterSection, ScaleKey, o.Scale) && ok;
    ok = WriteBool(PrinterSection, DrawImageNameKey, o.DrawImageName) && ok;
    ok = WriteBool(PrinterSection, DrawFrameKey, o.DrawFrame) && ok;
    return ok;
}

std::optional<TObjectStyle> ObjectStyle(TStyleKind kind)
{
    // The kind is the index into StyleKeys, so a number outside the enum must be stopped before
    // the lookup.
    if (kind < skBalloon || kind > skPicture)
        return std::nullopt;
    const QString text = Read(StylesSection, StyleKeys[kind]).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    TObjectStyle style;
    // The font's description comes last and may hold any character but a line break.
    const qsizetype fontAt = text.indexOf(QStringLiteral("font="));
    // The 5 is the length of "font=". The key fontcolor is not mistaken for it, since a "c"
    // follows its "font". Everything after the mark belongs to the font, semicolons included.
    if (fontAt >= 0)
        style.Font = text.mid(fontAt + 5);
    const QString head = fontAt >= 0 ? text.left(fontAt) : text;
    // Counts the keys that were understood. The font is not counted, so a value with a font alone
    // gives no style.
    int known = 0;
    for (const QString& pair : head.split(';', Qt::SkipEmptyParts)) {
        // A piece without "=" or with nothing before it, such as "filled" or "=1", makes the whole
        // value unreadable.
        const qsizetype eq = pair.indexOf('=');
        if (eq <= 0)
            return std::nullopt;
        const QString key = pair.left(eq).trimmed().toLower(), value = pair.mid(eq + 1).trimmed();
        bool ok = true;
        auto color = [&](QColor& into) {
            const QColor c = QColor::fromString(value);
            // QColor also understands names such as "red"; the "#" test limits the value to the
            // hex forms. On failure the style's colour stays as it was.
            ok = c.isValid() && value.startsWith('#');
            if (ok)
                into = c;
        };
        // The stored switch is the inverse of the field: filled=0 gives Transparent true.
        if (key == u"filled") style.Transparent = value.toInt(&ok) == 0;
        else if (key == u"fill") color(style.Fill);
        else if (key == u"line") color(style.Line);
        else if (key == u"lineset") style.LineColorSet = value.toInt(&ok) != 0;
        else if (key == u"width") {
            style.LineWidth = value.toInt(&ok);
            // A width of 0 or 101 is not clamped but rejects the style as a whole.
            ok = ok && style.LineWidth >= 1 && style.LineWidth <= 100;
        } else if (key == u"border") style.Border = value.toInt(&ok) != 0;
        else if (key == u"fontcolor") color(style.FontColor);
        else continue; // a key of a later version
        // One bad value under a known key discards everything read so far, so a caller gets a
        // complete style or none.
        if (!ok)
            return std::nullopt;
        ++known;
    }
    if (!known)
        return std::nullopt;
    return style;
}

bool SetObjectStyle(TStyleKind kind, const TObjectStyle& s)
{
    if (kind < skBalloon || kind > skPicture)
        return false;
    // Writes #rrggbb, the form ObjectStyle accepts; an alpha part is not kept.
    auto hex = [](const QColor& c) { return c.name(QColor::HexRgb); };
    QString font = s.Font;
    // The value must stay on one line of the ini file, so line breaks are taken out of the font
    // text.
    font.remove('\n').remove('\r');
    // The default style gives
    // "filled=0;fill=#ffffff;line=#000000;lineset=0;width=1;border=1;fontcolor=#000000;font=". The
    // font must stay last because ObjectStyle reads it to the end of the text. It is also inserted
    // in the last arg() call, so a percent sign in it is not taken for a place marker.
    const QString text = QStringLiteral("filled=%1;fill=%2;line=%3;lineset=%4;width=%5;border=%6;fontcolor=%7;font=%8")
                             .arg(s.Transparent ? 0 : 1)
                             .arg(hex(s.Fill), hex(s.Line))
                             .arg(s.LineColorSet ? 1 : 0)
                             .arg(s.LineWidth)
                             .arg(s.Border ? 1 : 0)
                             .arg(hex(s.FontColor), font);
    return Write(StylesSection, StyleKeys[kind], text);
}

TDisplayMode SavedScreenMode()
{
    // The values are given by position, so their order must match the members of TDisplayMode.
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

// The keys are overwritten, not removed; SavedScreenMode reads a stored 0 and a missing key alike.
bool ClearSavedScreenMode() { return SetSavedScreenMode({}); }

TWindowPlace MainWindowPlace()
{
    TWindowPlace place;
    // With nothing stored this is a rectangle of size 0 x 0, for which Valid() is false. The size
    // has to tell, as a left or top of 0 or below can be a real position.
    place.Normal = QRect(ReadInt(WindowSection, LeftKey), ReadInt(WindowSection, TopKey), ReadInt(WindowSection, WidthKey),
                         ReadInt(WindowSection, HeightKey));
    place.Maximized = ReadInt(WindowSection, MaximizedKey) != 0;
    return place;
}

bool SetMainWindowPlace(const TWindowPlace& place)
{
    bool ok = WriteInt(WindowSection, LeftKey, place.Normal.x());
    ok = WriteInt(WindowSection, TopKey, place.Normal.y()) && ok;
    ok = WriteInt(WindowSection, WidthKey, place.Normal.width()) && ok;
    ok = WriteInt(WindowSection, HeightKey, place.Normal.height()) && ok;
    ok = WriteBool(WindowSection, MaximizedKey, place.Maximized) && ok;
    return ok;
}

bool PropertiesWindowPlace(QPoint& topLeft)
{
    // A flag of its own is needed because the point 0, 0 is a real position and also what missing
    // keys read as. On false, topLeft is left untouched.
    if (ReadInt(WindowSection, PropertiesPlacedKey) == 0)
        return false;
    topLeft = QPoint(ReadInt(WindowSection, PropertiesLeftKey), ReadInt(WindowSection, PropertiesTopKey));
    return true;
}

bool SetPropertiesWindowPlace(QPoint topLeft)
{
    bool ok = WriteInt(WindowSection, PropertiesLeftKey, topLeft.x());
    ok = WriteInt(WindowSection, PropertiesTopKey, topLeft.y()) && ok;
    // The flag goes last, so a first store that is interrupted does not count as a stored place.
    ok = WriteBool(WindowSection, PropertiesPlacedKey, true) && ok;
    return ok;
}

} // namespace VimoSettings
