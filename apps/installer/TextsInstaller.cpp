// The installer's string table.
#include "common/ResourceText.h"

namespace Res {

// Holds the installer's texts by key in one table, built on the first call. Main installs its
// address before it creates the background window.
const TStringTable& InstallerStringTable()
{
    // Static, so the installed address stays valid until the program ends. In DestinationRefused
    // the first %S is the folder and the second the reason, and its \r separates the refusal from
    // the advice that follows.
    static const TStringTable table{
        {"Installation", "Installation"},
        {"InstallationOf", "Installation %S"},
        {"SelectInstallDir", "Please select directory to install to"},
        {"Destination", "Destination:"},
        {"Browse", "Browse..."},
        {"Next", "Next >>"},
        {"InstallDirIs", "The installation directory is:"},
        {"InformationLabel", "Information :"},
        {"InstallReelvane", "Install Reelvane"},
        {"Install", "Install"},
        {"Back", "<< Back"},
        {"InProgress", "Installation in progress..."},
        {"Installing", "Installing. Please wait......"},
        {"Completed", "Installation completed"},
        {"StartProgram", "Start program"},
        {"Close", "Close"},
        {"ProductMemo", "This install includes free Reelvane slideshow software. You will be able to view, create and send slideshows with %S."},
        {"AlreadyInstalled", "%S already installed. Install again?"},
        {"AbortQuestion", "Would you like to abort installation?"},
        {"UpdatingRegistry", "Updating registry"},
        {"CreatingIcons", "Creating icons startmenu and desktop"},
        {"CantCreateDirectory", "Can't create directory %S"},
        {"DestinationRefused", "%S can't be used as the installation folder: %S.\rPlease choose a folder of its own for the program, such as a new folder in your home folder."},
        {"ReelvaneFile", "Reelvane file"},
    };
    // The reference leads to the one shared table, so a caller must not treat it as a copy of its
    // own.
    return table;
}

} // namespace Res
