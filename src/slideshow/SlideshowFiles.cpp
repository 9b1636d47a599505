/*
 * Finds the files that slideshows and the screensaver use, and makes a list of photos the active
 * screensaver. The activation runs as a chain of writes that stops at the first failure and
 * reports which file it concerned.
 */
#include "slideshow/SlideshowFiles.h"

#include "albums/AlbumIndex.h"
#include "common/SysOrvan.h"
#include "common/SystemSettings.h"
#include "platform/SystemLocations.h"
#include "slideshow/Handshake.h"

#include <QDir>
#include <QFileInfo>

namespace Slideshows {

namespace {
    // Accepts a single path component only, so a name such as "../x" cannot lead out of the
    // slideshow folder.
    bool IsPlainName(const QString& name)
    {
        return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/')
            && !name.contains(QChar(0));
    }
} // namespace

QString SlideshowFolder()
{
    return SystemLocations::ResolveCase(ProgramDir, QStringLiteral("SlideShow"));
}

QString SlideshowFile(const QString& name)
{
    if (!IsPlainName(name))
        return {};
    return SystemLocations::ResolveCase(SlideshowFolder(), name);
}

QString ScreensaverSettingsFile()
{
    return Handshake::HandshakeFile();
}

QString ScreensaverProgramFile()
{
    return Handshake::ScreensaverFile();
}

QString ScreensaverPhotoList(const QStringList& photos)
{
    return JoinSelectionText(photos);
}

bool ActivatePhotoScreensaver(const QStringList& photos, QString* failedFile, ScreensaverHosts::TResult* hosts)
{
    // Records the file for a caller that asked for it and yields false, so each failing step can
    // return in one statement.
    const auto fail = [failedFile](const QString& file) {
        if (failedFile)
            *failedFile = file;
        return false;
    };
    // The system folder always exists where the settings were designed; here it may not yet.
    const QString windows = SystemLocations::WindowsDir();
    if (!QFileInfo(windows).isDir() && !QDir().mkpath(windows))
        return fail(ScreensaverSettingsFile());
    const QString settings = ScreensaverSettingsFile();
    // The list is written before the screensaver is set, so a failure here leaves the screensaver
    // setting as it was. Steps already done are not undone when a later one fails.
    if (!Handshake::WritePhotoList(ScreensaverPhotoList(photos)))
        return fail(settings);
    if (!SetScreensaver(ScreensaverProgramFile(), nullptr, hosts))
        return fail(SystemLocations::ResolveCase(windows, QStringLiteral("System.Ini")));
    // Comes last, so these values are touched only once the screensaver has been set.
    if (!Handshake::WriteSaverSlideshow(QString(), QString()))
        return fail(settings);
    return true;
}

} // namespace Slideshows
