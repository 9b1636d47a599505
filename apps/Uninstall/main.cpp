// Uninstall, the removal program. Started from the product's folder it copies itself to a
// folder of the user's own outside the installation and starts that copy with the product's
// key name and the folder it was started from; the copy shows the window and removes the
// product from that folder.
#include "common/ResourceText.h"
#include "common/StartupGlobals.h"
#include "widgets/DialogPlacement.h"
#include "platform/Fonts.h"
#include "platform/Shell.h"
#include "uninstaller/UninstallCore.h"
#include "uninstaller/UninstallForm.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetStartupGlobals(2, "Uninstall");
    InstallDialogPlacement(); // captions fitted, dialogs centred on the window that asked
    Res::InstallStringTable(&Res::UninstallerStringTable());
    Fonts::InstallSubstitutions();
    QApplication::setApplicationName("Uninstall");

    const QString executable = QCoreApplication::applicationFilePath();
    if (!Uninstall::IsSecondStage(executable)) {
        // First stage: the product's name from the Uninstall.ini beside the program; the second
        // stage removes this folder and no other.
        const QString folder = QFileInfo(executable).absolutePath();
        const QString keyName = Uninstall::ProductKeyNameIn(folder);
        QString error;
        const QString copy = Uninstall::PrepareSecondStage(executable, QDir::currentPath(), &error);
        if (copy.isEmpty()) {
            qWarning("Uninstall: the second stage cannot be prepared: %s", qUtf8Printable(error));
            return 1;
        }
        if (!Shell::StartDetached(copy, {keyName, folder}, QFileInfo(copy).absolutePath())) {
            qWarning("Uninstall: %s cannot be started", qUtf8Printable(copy));
            return 1;
        }
        return 0;
    }

    const QStringList arguments = app.arguments();
    Uninstall::TForm1 form(arguments.value(1), arguments.value(2));
    form.show();
    form.exec();
    ClearStartupGlobals();
    return 0;
}
