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
        // A file that could not be read or written, and why.
        {"FileProblem", "%S: %S"},
        // Product keys and the system's settings.
        {"ProductKeyNameEmpty", "invalid product key name \"%S\": the name is empty"},
        {"ProductKeyNameSeparator", "invalid product key name \"%S\": the name holds a separator ('/' or '\\')"},
        {"ProductKeyNameControl", "invalid product key name \"%S\": the name holds a control character"},
        {"RegistryKeyNotWritten", "Cannot write the registry key %S"},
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
