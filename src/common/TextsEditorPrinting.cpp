// The editor's texts of contact sheets and printing.
#include "common/TextsEditorParts.h"

namespace Res {

TStringTable EditorPrintingTexts()
{
    return TStringTable{
    };
}

} // namespace Res
