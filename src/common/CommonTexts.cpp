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
        // A file written through the suite's writer: its own text names the file and the reason.
        {"FileWriteProblem", "%S"},
        {"FileExistsAlready", "%S: exists already"},
        // The slideshow container's failures.
        {"ShowFileNotFound", "%S: file not found"},
        {"ShowNotAFile", "%S: not a file"},
        {"ShowNotASlideshow", "%S: not a slideshow"},
        {"ShowDamaged", "%S: damaged slideshow"},
        {"ShowNoRecord", "%S: no record %S"},
        {"ShowRecordEmpty", "%S: record %S holds no entry"},
        {"ShowNoPicture", "%S: no picture %S"},
        {"ShowReadBeyondEnd", "%S: read beyond end of file"},
        {"ShowTooManyFiles", "%S: a slideshow holds at most %S files, not %S"},
        {"ShowSourceEmpty", "%S: the file is empty"},
        {"ShowSourceTooLarge", "%S: file too large for a slideshow"},
        {"ShowSourceShrank", "%S: the file became shorter while it was stored"},
        {"ShowWouldBeTooLarge", "%S: the slideshow would be too large"},
        {"ShowTooLarge", "%S: the slideshow is too large"},
        {"ShowFull", "%S: the slideshow is full"},
        {"ShowNoTempFolder", "No temporary folder to extract to: %S"},
        {"ShowEntryReplacesShow", "%S: the entry would replace its own slideshow"},
        {"ShowNoFileName", "no file name given"},
        {"ShowNotAFileName", "\"%S\" is not a file name"},
        {"ShowFileNameTooLong", "the file name is too long"},
        {"ShowNoFolder", "no folder %S"},
        {"ShowIsAFolder", "%S is a folder"},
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
