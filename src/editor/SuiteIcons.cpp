/*
 * Finds the picture for a command by its object name. The lookup walks a fixed table from command
 * to icon name, builds a path under :/icons and returns it only when that resource exists; the
 * icon function wraps the same path in a QIcon. The listing function does not use the table but
 * reads the resource folder. Both register the resources before touching them, so callers need no
 * set-up of their own.
 */
#include "editor/SuiteIcons.h"

#include <QDir>
#include <QFile>

namespace {
// Command object name -> picture of the set (freedesktop names where one fits).
const struct {
    const char* Command;
    const char* Icon;
} GIcons[] = {
    {"actNewDesktop", "document-new"},
    {"actOpen", "document-open"},
    {"actOpenFile", "document-open"},
    {"actSave", "document-save"},
    {"actSaveAs", "document-save-as"},
    {"actSaveCopy", "document-save-as"},
    {"actSaveProject", "document-save-project"},
    {"actCutObject", "edit-cut"},
    {"actCopyObject", "edit-copy"},
    {"actPasteObject", "edit-paste"},
    {"actDuplicateObject", "edit-duplicate"},
    {"actDeselectObject", "edit-select-none"},
    {"actCopyPhoto", "edit-copy-photo"},
    {"actNextPage", "go-next-page"},
    {"actPreviousPage", "go-previous-page"},
    {"actSaveAsBackground", "preferences-desktop-wallpaper"},
    {"actClose", "window-close"},
    {"actCloseAll", "window-close-all"},
    {"actPrint", "document-print"},
    {"actDeleteObject", "edit-delete"},
    {"actSendToBack", "object-order-back"},
    {"actBringToFront", "object-order-front"},
    {"actBackGroundColor", "color-fill"},
    {"actBlackWhite", "black-white"},
    {"actRotate", "object-rotate-right"},
    {"actScalePhoto", "zoom-fit-best"},
    {"actAddTalkBalloon", "balloon-talk"},
    {"actAddThinkBalloon", "balloon-think"},
    {"actAddScreemBalloon", "balloon-scream"},
    {"actAddTextBalloon", "balloon-text"},
    {"actImportPhotos", "photo-import"},
    {"actAddPicture", "insert-image"},
    {"actPreviewPhoto", "document-print-preview"},
    {"actSendCurrentPicture", "mail-photo"},
    {"actViewSlideShow", "slideshow-play"},
    {"actNewSlideshow", "slideshow-new"},
    {"actNewScreensaver", "screensaver-new"},
    {"actContactSheet", "contact-sheet"},
    {"actAlbumMaintain", "album-maintain"},
    {"actAlbumOpen", "album-open"},
    {"actAlbumNew", "album-new"},
    {"actAlbumDelete", "album-delete"},
    {"actAlbumRename", "album-rename"},
    {"actAlbumImport", "album-import"},
    {"actSendPhoto", "mail-send"},
    {"actSendSlideshow", "mail-slideshow"},
    {"actHelp", "help-contents"},
    {"actUndo", "edit-undo"},
    {"actRedo", "edit-redo"},
    {"Exit1", "application-exit"},
    {"About1", "help-about"},
};
} // namespace

// Resources in a static library can be dropped by the linker unless this macro is used. It
// declares a function, so it has to stay outside the unnamed namespace.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

QString SuiteIconFile(const QString& commandName)
{
    InitIconResources();
    for (const auto& entry : GIcons)
        if (commandName == QLatin1String(entry.Command)) {
            // "actSave" gives ":/icons/document-save.svg". Names are compared exactly, including
            // case.
            const QString file = QStringLiteral(":/icons/%1.svg").arg(QLatin1String(entry.Icon));
            // A listed command whose picture is not in the resources gives the same empty string
            // as an unlisted one.
            return QFile::exists(file) ? file : QString();
        }
    return {};
}

QIcon SuiteIcon(const QString& commandName)
{
    const QString file = SuiteIconFile(commandName);
    return file.isEmpty() ? QIcon() : QIcon(file);
}

QStringList SuiteIconFiles()
{
    InitIconResources();
    QStringList files;
    // entryList returns bare file names, sorted, so the folder is put in front again.
    for (const QString& name : QDir(":/icons").entryList({"*.svg"}, QDir::Files, QDir::Name))
        files << ":/icons/" + name;
    return files;
}
