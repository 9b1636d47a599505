#include "common/DisplayModeOffer.h"

#include "common/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/SysOrvan.h"
#include "common/SystemSettings.h"
#include "common/VimoSettings.h"
#include "platform/Shell.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace {
// The offer is the editor's alone; its texts come from the editor's table whichever is installed.
QString EditorText(const char* id)
{
    return Res::EditorStringTable().value(QString::fromLatin1(id));
}
} // namespace

TDisplayMode TDisplayModeProvider::Current(const QWidget* window) const
{
    return GetDisplayMode(window);
}

bool TDisplayModeProvider::Available(const TDisplayMode& mode) const
{
    return DisplayModeAvailable(mode.Width, mode.Height, mode.BitsPerPixel);
}

int TDisplayModeProvider::Set(const TDisplayMode& mode)
{
    return SetDisplayMode(mode.Width, mode.Height, mode.BitsPerPixel);
}

TDisplayModeOffer::TDisplayModeOffer(TDisplayModeProvider* provider)
    : FProvider(provider)
{
    if (!FProvider)
        FProvider = FOwnProvider = new TDisplayModeProvider;
    Restart = [] { return Shell::StartDetached(QCoreApplication::applicationFilePath(), {}, ProgramDir); };
    Quit = [] {
        // The new instance owns the screen now; nothing of this one may run any more.
        std::fflush(nullptr);
        std::_Exit(0);
    };
}

TDisplayModeOffer::~TDisplayModeOffer()
{
    delete FOwnProvider;
}

QList<TDisplayMode> TDisplayModeOffer::Candidates()
{
    return { { 1024, 768, 32 }, { 1024, 768, 16 }, { 800, 600, 16 } };
}

bool TDisplayModeOffer::WantsBetterMode(const TDisplayMode& mode)
{
    return mode.BitsPerPixel <= 8 || mode.Width < 1024;
}

TDisplayOfferResult TDisplayModeOffer::ChangeDisplayMode(QWidget* window)
{
    FStartMode = FProvider->Current(window);
    if (!WantsBetterMode(FStartMode))
        return doNotNeeded;

    TDisplayMode offered;
    bool found = false;
    for (const TDisplayMode& candidate : Candidates()) {
        if (FProvider->Available(candidate)) {
            offered = candidate;
            found = true;
            break;
        }
    }
    if (!found)
        return doNoneListed;

    // The program's shared message dialog may not exist yet: this question has one of its own.
    TMessageDialog dialog(window);
    const QString question = Res::Format(EditorText("ResolutionQuestion"),
        QStringList { QString::number(offered.Width), QString::number(offered.Height) });
    if (dialog.Execute(question, mkInformation, dbYes | dbNo, 0) != drYes)
        return doDeclined;

    const int answer = FProvider->Set(offered);
    if (answer == 1) {
        dialog.Execute(EditorText("RebootNeeded"), mkInformation, dbOK, 3);
        return doRebootNeeded;
    }
    if (answer != 0)
        return doFailed;

    VimoSettings::SetSavedScreenMode(FStartMode);
    if (!Restart || !Restart()) {
        // Ending now would leave the user without the program; this instance goes on in the new
        // mode and gives the user's own mode back when it ends.
        qWarning("ChangeDisplayMode: the editor could not be started again; it goes on in the new mode");
        return doRestartFailed;
    }
    if (Quit)
        Quit();
    return doRestarting;
}

bool TDisplayModeOffer::RestoreDisplayMode(const QWidget* window)
{
    const TDisplayMode current = FProvider->Current(window);
    const TDisplayMode saved = VimoSettings::SavedScreenMode();
    if (saved.Width == 0 || saved == current)
        return false;
    VimoSettings::ClearSavedScreenMode();
    FProvider->Set(saved);
    return true;
}
