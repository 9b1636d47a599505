// The editor's texts of the photo windows: objects, undo, saving a photo.
#include "TextsEditorParts.h"

namespace Res {

TStringTable EditorDocumentTexts()
{
    return TStringTable{
        // The names of the steps Undo and Redo take.
        {"UndoAddObject", "Add object"},
        {"UndoDeleteObject", "Delete object"},
        {"UndoMoveObject", "Move object"},
        {"UndoResizeObject", "Resize object"},
        {"UndoSendToBack", "Send to back"},
        {"UndoBringToFront", "Bring to front"},
        {"UndoChangeObject", "Change object"},
        {"UndoTurnPhoto", "Turn photo"},
        {"UndoFlipPhoto", "Flip photo"},
        {"UndoBlackWhite", "Black and white"},
        {"UndoResizePhoto", "Resize photo"},
        {"UndoBackgroundColor", "Background color"},
        {"UndoNewPhoto", "New photo"},
        {"MenuUndo", "&Undo"},
        {"MenuRedo", "&Redo"},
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
