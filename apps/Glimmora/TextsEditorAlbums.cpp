// The editor's texts of album management, photo overview, explorer.
#include "TextsEditorParts.h"

namespace Res {

TStringTable EditorAlbumsTexts()
{
    return TStringTable{
        {"EditableAgain", "Saved with objects: they can be changed again"},
    };
}

} // namespace Res
