// The editor's texts of object properties, the photo operation dialogs, name, preview, tips.
#include "common/TextsEditorParts.h"

namespace Res {

TStringTable EditorDialogsTexts()
{
    return TStringTable{
    };
}

} // namespace Res
