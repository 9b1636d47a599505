#pragma once
// What the screensaver does in each mode, and its start: the player on the chosen slideshow,
// the photo show, the preview, the configuration window.
#include "screensaver/SaverArguments.h"
#include "slideshow/HostWindow.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The player to start on the chosen slideshow: Program "<slideshow>" S, in Program's folder.
struct TPlayerStart {
    QString Program;
    QStringList Arguments;
    QString WorkDir;
};

enum TSaverStep {
    ssEnd,         // a photo show runs already
    ssStartPlayer, // the player plays the chosen slideshow (Start holds how)
    ssPlayerRuns,  // the chosen slideshow, but a player runs already: nothing more to do
    ssPhotoShow,   // no usable slideshow (none set, missing, or one the player cannot show): the photo show
};

// The decision of "/S", from the guards of the running programs and QUILMERE.INI.
TSaverStep DecideSaverStep(TPlayerStart* start);

using TProcessStarter = std::function<bool(const QString& program, const QStringList& arguments, const QString& workDir)>;

// Runs the mode to its end and answers the exit code; Start starts the player (detached).
int RunScreensaver(const TSaverArguments& arguments, const TProcessStarter& start);

// The guard names the screensaver's searches use.
inline const char* const PhotoShowGuard = "Quilme";
inline const char* const PlayerGuard = "Reelvane";
