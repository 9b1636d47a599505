// The editor's texts of the photo windows: objects, undo, saving a photo.
#include "common/TextsEditorParts.h"

namespace Res {

TStringTable EditorDocumentTexts()
{
    return TStringTable{
        {"MenuUndo", "Undo"},
        {"MenuRedo", "Redo"},
    };
}

} // namespace Res
