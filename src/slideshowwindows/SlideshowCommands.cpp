/*
 * Carries out the editor's slideshow and screensaver commands by joining dialogs, messages and the
 * file functions that do the work. The two New commands describe a photo overview in a TPhotoPick
 * and run it with PickPhotos: the slideshow is saved from within the open overview through
 * OnConfirm, while the screensaver is activated after the overview has closed. Failures are told
 * to the user here, so callers get only a yes or no, or a name. Viewing and mailing share one
 * selection dialog with different captions.
 */
#include "slideshowwindows/SlideshowCommands.h"

#include "albums/AlbumIndex.h"
#include "widgets/MessageDialog.h"
#include "widgets/ProgressDialog.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "platform/BusyCursor.h"
#include "platform/Shell.h"
#include "platform/SystemLocations.h"
#include "slideshow/PictureList.h"
#include "slideshowwindows/SelectFileDialog.h"
#include "slideshowwindows/SlideshowFiles.h"
#include "slideshowwindows/SlideshowNameDialog.h"
#include "slideshowwindows/SlideshowTexts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <atomic>
#include <optional>

using SlideshowTexts::EditorFormat;
using SlideshowTexts::EditorText;

namespace Slideshows {

namespace {

    // The container at Target holding Photos; false when cancelled. Throws TInOutError.
    bool WriteWithProgress(QWidget* parent, const QString& target, const QStringList& photos)
    {
        // Each photo becomes one source, in the order given, with its second part left empty.
        QList<TSlideSource> sources;
        sources.reserve(photos.size());
        for (const QString& photo : photos)
            sources.append({ photo, {} });

        TProgressDialog progress(parent);
        progress.setWindowModality(Qt::ApplicationModal); // nothing else may change while it writes
        progress.SetText(EditorText("SavingSlideshow"));
        progress.ShowCancel(true);
        constexpr int Steps = 100;
        progress.SetMax(Steps);
        progress.Start();
        // Lives on this stack frame and is handed over by address; it stays valid because
        // CreateSlideshow is called and returns within it.
        std::atomic_bool cancel = false;
        const auto told = [&](qint64 done, qint64 total) {
            // Scales the progress to 100 steps: 3 of 8 gives 300 / 8 = 37, and Step is called
            // until the position is 37. A total of zero counts as finished, which also avoids the
            // division. The bar never moves back.
            const int reached = total > 0 ? int(done * Steps / total) : Steps;
            while (progress.Position() < reached)
                progress.Step();
            // A click on Cancel is only noticed once events are handled, so this comes before the
            // flag is read.
            QCoreApplication::processEvents();
            cancel = progress.Cancelled();
        };
        return CreateSlideshow(target, sources, told, &cancel);
    }

} // namespace

TPhotoPick NewSlideshowPick(QWidget* parent)
{
    TPhotoPick pick = StripPick(EditorText("NewSlideshow"));
    pick.ConfirmCaption = EditorText("SaveSlideshow");
    pick.SingleSelect = true;
    pick.PhotoTools = false;
    // The overview stays open after a save, so OnConfirm can run several times, each time with the
    // name kept from the last save.
    pick.CloseOnOK = false;
    pick.HelpTopic = QStringLiteral("07");
    pick.CloseQuestion = EditorText("SlideshowChanged");
    // Parent is captured as a pointer, so that window must outlive the pick.
    pick.OnConfirm = [parent](const QString& selectionText, QString& name) {
        // The questions belong to the overview, which is modal above the caller's window.
        QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : parent;
        // Only a saved strip counts as unchanged; after a failure it stays for another try.
        return SaveSlideshowSelection(owner, selectionText, name);
    };
    return pick;
}

void NewSlideshow(QWidget* parent)
{
    PickPhotos(parent, NewSlideshowPick(parent));
}

// OnConfirm here only checks the photos; the activation itself is left to NewScreensaver, once the
// overview has given back its strip.
TPhotoPick NewScreensaverPick()
{
    TPhotoPick pick = StripPick(EditorText("NewScreensaver"));
    pick.ConfirmCaption = EditorText("ActivateScreensaver");
    pick.SingleSelect = true;
    pick.PhotoTools = false;
    pick.CloseOnOK = true;
    pick.HelpTopic = QStringLiteral("07");
    // A photo the screensaver's settings cannot name is said while the strip can still change.
    pick.OnConfirm = [](const QString& selectionText, QString&) {
        const QString unusable = UnusableScreensaverPhoto(SplitSelectionText(selectionText));
        if (unusable.isEmpty())
            return true;
        MessageDialog().Execute(EditorFormat("PhotoNameUnusable", unusable), mkError, dbOK, 3);
        return false;
    };
    return pick;
}

bool NewScreensaver(QWidget* parent)
{
    const TPhotoPickResult picked = PickPhotos(parent, NewScreensaverPick());
    // Closing the overview without confirming leaves the present screensaver settings alone.
    if (!picked.Confirmed)
        return false;
    return ActivateScreensaver(parent, picked.Strip);
}

// Runs from the cheap checks to the costly work: the number of photos, then the name, then the
// writing. Each early end returns false.
bool SaveSlideshow(QWidget* parent, const QStringList& photos, QString& lastName)
{
    if (photos.isEmpty()) {
        MessageDialog().Execute(EditorText("SelectOnePhotoOrMore"), mkInformation, dbOK, 3);
        return false;
    }
    // Said before the name is asked: such a slideshow could never be written.
    if (photos.size() > Slide::MaxRecord) {
        MessageDialog().Execute(
            Res::Format(EditorText("SlideshowTooManyPhotos"), { QString::number(Slide::MaxRecord), QString::number(photos.size()) }),
            mkError, dbOK, 3);
        return false;
    }
    const QString folder = SlideshowFolder();
    TSlideshowNameDialog dialog(parent);
    dialog.SetName(lastName);
    dialog.SetPrompt(EditorText("EnterSlideshowFileName"));
    dialog.SetFolder(folder);
    dialog.SetExtension(QStringLiteral(".SHW"));
    // The dialog tests a name with this: it must pass as a container name, and it must be possible
    // to create the file.
    dialog.NameUsable
        = [](const QString& fileName) { return CheckContainerName(fileName).Ok() && CanCreateFile(fileName); };
    if (!dialog.Execute())
        return false;

    // With "beach.shw" on disk, entering "Beach.SHW" gives the existing file as the target.
    const QFileInfo chosen(dialog.Name());
    // An existing slideshow whose name differs only in letter case is the one replaced.
    const QString target = SystemLocations::ResolveCase(chosen.absolutePath(), chosen.fileName());
    // Kept before writing, so that after a failure or a Cancel the next try proposes the same
    // name. Only the last extension is dropped: "trip.2.SHW" becomes "trip.2".
    lastName = chosen.completeBaseName();
    bool saved = false;
    try {
        saved = WriteWithProgress(parent, target, photos);
    } catch (const TInOutError& e) {
        MessageDialog().Execute(e.Failure().Text(), mkError, dbOK, 3);
        return false;
    }
    // Cancel needs no message, since the user asked for it; a failure was reported in the handler
    // above.
    if (saved)
        MessageDialog().Execute(EditorFormat("SlideshowSaved", QFileInfo(target).fileName()), mkMessage, dbOK, 3);
    return saved;
}

bool SaveSlideshowSelection(QWidget* parent, const QString& selectionText, QString& lastName)
{
    return SaveSlideshow(parent, SplitSelectionText(selectionText), lastName);
}

bool ActivateScreensaver(QWidget* /*parent*/, const QStringList& photos)
{
    // At most one of the two names is filled. A photo that cannot be listed is found before any
    // file is written and has its own message.
    QString failed, unusable;
    bool done = false;
    ScreensaverHosts::TResult hosts;
    {
        // The inner block ends the wait cursor before a message box appears.
        TBusyCursor busy;
        done = ActivatePhotoScreensaver(photos, &failed, &hosts, &unusable);
    }
    if (!done) {
        MessageDialog().Execute(unusable.isEmpty() ? EditorFormat("UnableToWrite", failed)
                                                   : EditorFormat("PhotoNameUnusable", unusable),
            mkError, dbOK, 3);
        return false;
    }
    // "Activated" only where a screensaver of this desktop really took it.
    if (!hosts.Selected.isEmpty())
        MessageDialog().Execute(EditorText("ScreensaverActivated"), mkMessage, dbOK, 3);
    else if (!hosts.Problems.isEmpty())
        MessageDialog().Execute(EditorFormat("ScreensaverHostFailed", hosts.Problems.join(QLatin1Char('\n'))), mkError, dbOK, 3);
    else
        MessageDialog().Execute(EditorText("ScreensaverNoHost"), mkInformation, dbOK, 3);
    // Also true when no screensaver of the desktop took it: the settings have been written by
    // then, and the message told the user the rest.
    return true;
}

bool PlaySlideshow(const QString& container)
{
    return PlaySlideshow(container, QCoreApplication::applicationDirPath());
}

// Tries the player in ProgramFolder, in whatever letter case it is found there. If it is missing,
// not executable or does not start, the desktop's own choice for the file is used.
bool PlaySlideshow(const QString& container, const QString& programFolder)
{
    const QString player = SystemLocations::ResolveCase(programFolder, QStringLiteral("Reelvane"));
    const QFileInfo info(player);
    if (info.isFile() && info.isExecutable() && Shell::StartDetached(player, { container }, info.absolutePath()))
        return true;
    return Shell::OpenTarget(container);
}

bool ViewSlideshow(QWidget* parent)
{
    TFSelectFileDialog dialog(parent);
    dialog.Caption = EditorText("ViewSlideshow");
    dialog.Prompt = EditorText("SelectSlideshowToView");
    dialog.HelpTopic = QStringLiteral("06");
    dialog.DeleteVisible = true;
    if (!dialog.Execute())
        return false;
    // The dialog gives a bare name. Its Folder was left empty, so it listed the same slideshow
    // folder in which SlideshowFile looks the name up.
    const QString container = SlideshowFile(dialog.FileName());
    if (PlaySlideshow(container))
        return true;
    MessageDialog().Execute(EditorFormat("CannotBeProcessed", dialog.FileName()), mkError, dbOK, 3);
    return false;
}

// Cancel and no choice both answer empty. Deleting is switched off, as the list serves only for
// choosing here.
QString ChooseSlideshowToSend(QWidget* parent)
{
    TFSelectFileDialog dialog(parent);
    dialog.Caption = EditorText("EmailSlideshow");
    dialog.Prompt = EditorText("SelectSlideshowToEmail");
    dialog.HelpTopic = QStringLiteral("09");
    dialog.DeleteVisible = false;
    dialog.OKCaption = EditorText("SendByMail");
    return dialog.Execute() ? dialog.FileName() : QString();
}

} // namespace Slideshows
