// Texts every program's dialogs share.
#include "common/ResourceText.h"

namespace Res {

const TStringTable& CommonStringTable()
{
    static const TStringTable table{
        {"Yes", "Yes"},
        {"No", "No"},
        {"Cancel", "Cancel"},
        {"OK", "OK"},
        {"Help", "Help"},
        {"Select", "Select"},
        {"ErrorMessage", "Error message"},
        {"Information", "Information"},
        {"Attention", "Attention"},
        {"Message", "Message"},
        {"Progress", "Progress"},
        {"PleaseWait", "Please wait..."},
        {"Directory", "Directory"},
        {"SelectDirectoryPrompt", "Select which directory you want to browse"},
        // Captions of the platform's own boxes, and the help window.
        {"Confirm", "Confirm"},
        {"Error", "Error"},
        {"HelpCaption", "%S Help"},
        {"HelpFileMissing", "The help file %S was not found."},
        // A failure that came back without saying why (TResult).
        {"NoValue", "The operation gave no result."},
        // The image card's texts in place of a photo that cannot be shown.
        {"CardError", "ERROR"},
        {"CardTooLarge", "Too large"},
        {"CardTooLargeToEdit", "%S too large to edit"},
        {"CardCannotOpen", "%S can not be opened"},
    };
    return table;
}

} // namespace Res
