// installer, the setup program: started in the installation medium's folder, it installs the
// editor (and the player on request) as Install.ini describes. "-S" hides "Start program".
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/StartupGlobals.h"
#include "widgets/DialogPlacement.h"
#include "widgets/HouseStyle.h"
#include "installer/InstallForms.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetStartupGlobals(2, "installer");
    InstallDialogPlacement(); // captions fitted, dialogs centred on the window that asked
    Res::InstallStringTable(&Res::InstallerStringTable());
    Fonts::InstallSubstitutions();
    FormFocusColor = StyleInstallerFocusColor;
    QApplication::setApplicationName("installer");

    TInstallerState state;
    state.Installation.Load(ProgramDir);
    for (const QString& argument : app.arguments().mid(1))
        if (argument.compare("-S", Qt::CaseInsensitive) == 0)
            state.ShowStartButton = false;

    int result = 0;
    {
        TFMain_Inst background(state);
        CreateMessageDialog();
        // Without a window manager maximising has no effect; fill the screen.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            background.setGeometry(screen->geometry());
        background.showMaximized();
        result = app.exec();
        DestroyMessageDialog();
    }
    ClearStartupGlobals();
    return result;
}
