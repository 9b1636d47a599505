// The editor's texts of contact sheets and printing.
#include "TextsEditorParts.h"

namespace Res {

TStringTable EditorPrintingTexts()
{
    return TStringTable{
        {"SheetPhotoUnreadable", "The photo %S cannot be read (%S)."},
        {"SheetPageNotSaved", "The page could not be saved as %S (%S)."},
        {"PrintFailed", "Printing on %S failed. Nothing more was printed."},
        {"PrintPhotoNotPrepared", "The photo could not be prepared for printing (%S)."},
        {"PrintJobName", "Contactsheet"},
    };
}

} // namespace Res
