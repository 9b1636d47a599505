// The editor's texts of object properties, the photo operation dialogs, name, preview, tips.
#include "TextsEditorParts.h"

namespace Res {

TStringTable EditorDialogsTexts()
{
    return TStringTable{
        // One entry of the new photo's size list: width and height.
        {"SizeListEntry", "%S * %S"},
        // The font chooser of text objects.
        {"FontName", "Font:"},
        {"FontStyle", "Font style:"},
        {"FontRegular", "Regular"},
        {"FontItalic", "Italic"},
        {"FontBold", "Bold"},
        {"FontBoldItalic", "Bold Italic"},
        {"FontEffects", "Effects"},
        {"FontStrikeout", "Strikeout"},
        {"FontUnderline", "Underline"},
        {"FontColor", "Color:"},
        {"FontSample", "Sample"},
        {"FontSampleText", "AaBbYyZz"},
        // The about box.
        {"AboutProduct", "Glimmora"},
        {"AboutWebSite", "www.orvan.example"},
    };
}

} // namespace Res
