// The uninstaller's string table.
#include "common/ResourceText.h"

namespace Res {

// Keeps the uninstaller's texts by key in one table that main installs before it creates the form.
const TStringTable& UninstallerStringTable()
{
    // Static because main passes on the table's address, which must stay valid after this function
    // returns.
    static const TStringTable table{
        {"AlsoDeleteAlbums", "Also delete albums and photos"},
        {"Uninstall", "Uninstall"},
        {"RemoveCaption", "Remove %S"},
        {"Removing", "Removing %S from your computer. Press Uninstall to confirm or Cancel to exit."},
        {"RemoveAlbumsQuestion", "You have also selected to remove the photo albums. Are you sure?"},
        {"RemovedOrReplaced", "%S is removed or replaced. Uninstall can't be executed."},
        {"PreparingUninstall", "Preparing uninstall"},
        {"Removed", "%S is succesfully removed."},
    };
    return table;
}

} // namespace Res
