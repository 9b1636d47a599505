#pragma once
// The editor's settings file Vimo.ini in the program folder: every section and key of it, each
// once, typed and with its default. No other unit names a section or key of this file.
//
// Every read and write opens the file, handles one value and closes it again: nothing is
// cached, so a value written anywhere is seen by the next read. Names are matched without
// regard to letter case and written as below. Integers are decimal texts, and one that is
// missing or not a number reads as 0; yes/no values are written "1"/"0" and read as integers,
// non-zero meaning yes. Setters answer whether the file was written.
#include "platform/DisplayModes.h"

#include <QPoint>
#include <QRect>
#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace VimoSettings {

QString FileName(); // ProgramDir/Vimo.ini

// [Startup] ShowTip: the tip of the day at start-up; yes when missing.
bool ShowTip();
bool SetShowTip(bool on);

// [Save] FullSize: a save over a larger photo keeps the photo's full size without asking
// (the answer "Always full" to the size question); no when missing.
bool SaveFullSize();
bool SetSaveFullSize(bool on);
// [Comics] KeepStates: each saved photo's working state (the photo before its objects were
// drawn in, and the objects) is kept so that reopening it gives editable objects; yes when
// missing.
bool KeepComicStates();
bool SetKeepComicStates(bool on);

// [Reopen] Filename0 .. Filename9: the reopen list in its order; empty when missing.
inline constexpr int ReopenCount = 10;
QString ReopenFile(int n); // n outside 0..9: empty
bool SetReopenFile(int n, const QString& path); // n outside 0..9: nothing written, false

// [Albums] album: the current album folder, ending with a separator; empty when missing.
QString Album();
bool SetAlbum(const QString& albumPath);
// The album used when none is set: ProgramDir/Albums/album1/.
QString DefaultAlbum();
// The album, or the default, which is then written back.
QString AlbumOrDefault();

// [Explore] Directory: where the explorer starts importing; the user's picture folder when
// missing (not written back).
QString ExploreDirectory();
bool SetExploreDirectory(const QString& folder);

// [Explorer] Favorites: the explorer's address list, joined with ";"; the user's picture
// folder alone when missing. At most the first FavoritesMax entries are written.
inline constexpr int FavoritesMax = 21;
QStringList ExplorerFavorites();
bool SetExplorerFavorites(const QStringList& folders);

// [printer]: the contact-sheet options; every key 0 when missing.
struct TPrinterOptions {
    int Orientation = 0;
    int ImagesPerPage = 0; // as stored; 0 (or less) means one photo per page
    bool Stretch = false;
    bool Scale = false;
    bool DrawImageName = false;
    bool DrawFrame = false;
    int UsedImagesPerPage() const { return ImagesPerPage > 0 ? ImagesPerPage : 1; }
    bool operator==(const TPrinterOptions&) const = default;
};
TPrinterOptions PrinterOptions();
bool SetPrinterOptions(const TPrinterOptions& options);

// [Styles] balloon, text, picture: the look of the last object of that kind (talk, think and
// stress balloons; text fields; pictures) the user changed, taken by new objects of the kind.
// Each is one value "key=value;..." (filled, fill, line, lineset, width, border, fontcolor,
// font last: Qt's font description); none when missing or unreadable, so the first object of a
// fresh installation keeps its defaults.
enum TStyleKind : int { skBalloon = 0, skText = 1, skPicture = 2 };
struct TObjectStyle {
    bool Transparent = true;     // unfilled (pictures: the colour key left out)
    QColor Fill = Qt::white;
    QColor Line = Qt::black;
    bool LineColorSet = false;
    int LineWidth = 1;           // shown pixels
    bool Border = true;          // pictures
    QColor FontColor = Qt::black;
    QString Font;                // QFont::toString(); empty: the object's own
    bool operator==(const TObjectStyle&) const = default;
};
std::optional<TObjectStyle> ObjectStyle(TStyleKind kind);
bool SetObjectStyle(TStyleKind kind, const TObjectStyle& style);

// [screenmode] pixelwidth, pixelheight, bitsperpel: the user's own display mode, kept while
// the editor runs in the mode it switched to; all 0 (nothing to restore) when missing.
TDisplayMode SavedScreenMode();
bool SetSavedScreenMode(const TDisplayMode& mode);
// Writes "0" to all three: nothing left to restore.
bool ClearSavedScreenMode();

// [Window] Left, Top, Width, Height, Maximized: the main window's place at the end of the last
// run (its restored geometry, frame included, and whether it was maximised); a place without
// a positive width and height is none.
struct TWindowPlace {
    QRect Normal;
    bool Maximized = false;
    bool Valid() const { return Normal.width() > 0 && Normal.height() > 0; }
    bool operator==(const TWindowPlace&) const = default;
};
TWindowPlace MainWindowPlace();
bool SetMainWindowPlace(const TWindowPlace& place);
// [Window] PropertiesLeft, PropertiesTop, PropertiesPlaced: where the object properties window
// stood (its frame's top left); false when it has no stored place.
bool PropertiesWindowPlace(QPoint& topLeft);
bool SetPropertiesWindowPlace(QPoint topLeft);

} // namespace VimoSettings
