/*
 * Stores and reads back the screensaver's program, slideshow and photo list as values of one INI
 * file. The file's path is looked up again on each call, and no value is kept in between.
 * UseSlideshowAsScreensaver joins the steps: make the folder, write both values, then set the
 * screensaver.
 */
#include "slideshow/Handshake.h"

#include "albums/AlbumIndex.h"
#include "common/Paths.h"
#include "common/IniFile.h"
#include "albums/SelectionText.h"
#include "common/SystemSettings.h"
#include "platform/SystemLocations.h"

#include <QDir>

namespace Handshake {

namespace {
const QString SectionSaver = QStringLiteral("Screensaver");
const QString KeyProgram = QStringLiteral("Program");
const QString KeyFilename = QStringLiteral("Filename");
const QString SectionConfig = QStringLiteral("config");
const QString KeyFiles = QStringLiteral("files");
} // namespace

QString HandshakeFile()
{
    return SystemLocations::ResolveCase(SystemLocations::WindowsDir(), QStringLiteral("QUILMERE.INI"));
}

QString ScreensaverFile()
{
    return JoinPath(SystemLocations::WindowsDir(), QStringLiteral("Quilme~1.scr"));
}

QString SaverProgram()
{
    return ReadIniValue(HandshakeFile(), SectionSaver, KeyProgram);
}

QString SaverSlideshow()
{
    return ReadIniValue(HandshakeFile(), SectionSaver, KeyFilename);
}

QStringList PhotoList()
{
    const QString files = ReadIniValue(HandshakeFile(), SectionConfig, KeyFiles);
    // A blank value has to leave here, because the quotes added below would make it a quoted text
    // instead of an empty list. A stored a.jpg goes to the split as "a.jpg".
    if (files.trimmed().isEmpty())
        return {};
    // Split as every selection text is: an entry of blanks stays an entry (it names no file,
    // so the show gives the logo its turn).
    return SplitSelectionText(u'"' + files + u'"');
}

bool WriteSaverSlideshow(const QString& program, const QString& container)
{
    const QString file = HandshakeFile();
    // The && stops at the first failure: Filename is not attempted when Program could not be
    // written.
    return WriteIniValue(file, SectionSaver, KeyProgram, program) && WriteIniValue(file, SectionSaver, KeyFilename, container);
}

bool WritePhotoList(const QString& list) { return WriteIniValue(HandshakeFile(), SectionConfig, KeyFiles, list); }

bool StorableValue(const QString& path)
{
    return !path.contains(u'\n') && !path.contains(u'\r') && !path.contains(QChar(0));
}

bool UseSlideshowAsScreensaver(const QString& program, const QString& container, QString* reason, ScreensaverHosts::TResult* hosts)
{
    const QString folder = SystemLocations::WindowsDir();
    if (!QDir().mkpath(folder)) {
        if (reason)
            *reason = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    if (!WriteSaverSlideshow(program, container)) {
        if (reason)
            *reason = QStringLiteral("cannot write %1").arg(HandshakeFile());
        return false;
    }
    // Comes last, so the system's setting changes only after both values are stored; hosts stays
    // untouched on the earlier returns.
    return SetScreensaver(ScreensaverFile(), reason, hosts);
}

} // namespace Handshake
