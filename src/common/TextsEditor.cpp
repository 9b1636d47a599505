// The editor's string table.
#include "common/ResourceText.h"

namespace Res {

// Hands out a reference to one shared table instead of a copy, so a caller may hold on to it while
// the program runs.
const TStringTable& EditorStringTable()
{
    // Built on the first call and kept. A function-local static is initialised once, even when
    // threads arrive together.
    static const TStringTable table{
        {"NotInstalled", "%S is not properly installed.\rProgram terminated"},
        {"OpenPhotoCount", "Are you sure opening %S photos at once"},
        {"OpeningPhotos", "Opening photo(s). Please wait..."},
        {"CancelOpenPhotos", "Do you want to cancel open photos"},
        {"PhotoAlreadyOpened", "Photo already opened. Open this photo again in a new window?"},
        {"PhotoNotFound", "Photo %S not found. Photo has been deleted or removed"},
        {"Saving", "Saving..."},
        {"SaveAbort", "Save photo abort"},
        {"SaveCompleted", "Save photo completed"},
        {"Modified", "Modified"},
        {"FrameWarning", "Attention: visible parts of the photo outside the dotted photoframe will not be saved"},
        {"AlbumManagement", "Album management"},
        {"Open", "Open"},
    };
    return table;
}

} // namespace Res
