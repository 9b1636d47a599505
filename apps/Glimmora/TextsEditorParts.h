#pragma once
// The parts of the editor's string table kept in their own files.
#include "common/ResourceText.h"

namespace Res {
TStringTable EditorDocumentTexts(); // TextsEditorDocument.cpp: the photo windows: objects, undo, saving a photo
TStringTable EditorDialogsTexts(); // TextsEditorDialogs.cpp: object properties, the photo operation dialogs, name, preview, tips
TStringTable EditorAlbumsTexts(); // TextsEditorAlbums.cpp: album management, photo overview, explorer
TStringTable EditorSlideshowTexts(); // TextsEditorSlideshow.cpp: making slideshows and the screensaver list, display modes
TStringTable EditorPrintingTexts(); // TextsEditorPrinting.cpp: contact sheets and printing
} // namespace Res
