// The editor's texts of making slideshows and the screensaver list, display modes.
#include "TextsEditorParts.h"

namespace Res {

TStringTable EditorSlideshowTexts()
{
    return TStringTable{
        {"SavingSlideshow", "Saving slideshow. Please wait..."},
    };
}

} // namespace Res
