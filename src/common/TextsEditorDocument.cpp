// The editor's texts of the photo windows: objects, undo, saving a photo.
#include "common/TextsEditorParts.h"

namespace Res {

TStringTable EditorDocumentTexts()
{
    return TStringTable{
        {"MenuUndo", "Undo"},
        {"MenuRedo", "Redo"},
        {"MenuObjectText", "Text..."},
        {"MenuObjectFont", "Font..."},
        {"MenuObjectColor", "Color..."},
        {"MenuObjectLineColor", "Linecolor..."},
        {"MenuObjectTransparent", "Transparent"},
        {"MenuObjectRotate", "Rotate and swap..."},
        {"MenuObjectScale", "Scale..."},
    };
}

} // namespace Res
