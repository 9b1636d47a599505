/*
 * Finds the slideshow and screensaver files on disk and makes a list of photos the screensaver.
 * Paths go through SystemLocations or Handshake, so that callers need not care about letter case.
 * ActivatePhotoScreensaver checks the photos, then writes the settings in a fixed order and stops
 * at the first failure.
 */
#include "slideshowwindows/SlideshowFiles.h"

#include "albums/AlbumIndex.h"
#include "common/StartupGlobals.h"
#include "common/SystemSettings.h"
#include "platform/SystemLocations.h"
#include "slideshow/Handshake.h"

#include <QDir>
#include <QFileInfo>

namespace Slideshows {

namespace {
    // Keeps a name inside the folder it is joined to: "..", "a/b" and an empty name are refused,
    // while "a..b" passes.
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

QString UnusableScreensaverPhoto(const QStringList& photos)
{
    for (const QString& photo : photos) {
        if (photo.contains(u'\n') || photo.contains(u'\r') || photo.contains(QChar(0)))
            return photo;
    }
    return {};
}

bool ActivatePhotoScreensaver(
    const QStringList& photos, QString* failedFile, ScreensaverHosts::TResult* hosts, QString* unusablePhoto)
{
    // Gives each failing step one way out: it notes the file if the caller wants it and answers
    // false.
    const auto fail = [failedFile](const QString& file) {
        if (failedFile)
            *failedFile = file;
        return false;
    };
    if (const QString unusable = UnusableScreensaverPhoto(photos); !unusable.isEmpty()) {
        if (unusablePhoto)
            *unusablePhoto = unusable;
        // The file stays empty, because nothing was written; the photo's name tells this case
        // apart.
        return fail(QString());
    }
    // The system folder always exists where the settings were designed; here it may not yet.
    const QString windows = SystemLocations::WindowsDir();
    if (!QFileInfo(windows).isDir() && !QDir().mkpath(windows))
        return fail(ScreensaverSettingsFile());
    const QString settings = ScreensaverSettingsFile();
    if (!Handshake::WritePhotoList(ScreensaverPhotoList(photos)))
        return fail(settings);
    if (!SetScreensaver(ScreensaverProgramFile(), nullptr, hosts))
        return fail(SystemLocations::ResolveCase(windows, QStringLiteral("System.Ini")));
    // Comes last, so a slideshow set earlier is dropped only after the photo list and the system
    // setting are in place.
    if (!Handshake::WriteSaverSlideshow(QString(), QString()))
        return fail(settings);
    return true;
}

} // namespace Slideshows
