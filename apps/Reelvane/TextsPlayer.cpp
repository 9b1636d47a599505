// The slideshow player's string table.
#include "common/ResourceText.h"

namespace Res {

// Holds the player's texts as pairs of key and text in one table shared by the whole program. The
// player's main installs the table's address at startup, before it looks up its first text, the
// message for a missing picture folder. From then on texts are found by key, and placeholders are
// filled in when a text is formatted.
const TStringTable& PlayerStringTable()
{
    // Static, so the table is built on the first call and lives until the program ends; the
    // address handed to InstallStringTable would dangle with a plain local. An & in a menu text
    // marks the letter that opens it from the keyboard, and names such as [Home] are only text:
    // changing a key means changing them too.
    static const TStringTable table{
        {"Reelvane", "Reelvane"},
        {"ReelvaneCaption", "Reelvane - %S"},
        {"Play", "Play"},
        {"Pause", "Pause"},
        {"Stop", "Stop"},
        {"First", "First"},
        {"Previous", "Previous"},
        {"Next", "Next"},
        {"Last", "Last"},
        {"HideBar", "Hide navigationbar (space bar=show)"},
        {"ScrollBack", "<"},
        {"ScrollForward", ">"},
        {"ReelvaneFile", "Reelvane file"},
        {"SelectASlideshow", "Select a slideshow"},
        {"SlideshowCannotOpen", "This slideshow can not be opened"},
        {"SlideOf", "Slide %S out of %S"},
        {"NoSlides", "No slides found"},
        {"ActivateAsScreensaver", "Activate this slideshow as screensaver?"},
        {"SlideshowNameUnusable", "The name of the slideshow %S holds a line break, which the screensaver settings can not store. Please rename the slideshow first"},
        {"SlideshowIsScreensaver", "The slideshow is now the screensaver of %s."},
        {"ScreensaverNoHost", "The slideshow is kept as the screensaver's choice, but this desktop runs no screensaver that Reelvane can set. Reelvane's slideshows work as the screensaver of XScreenSaver, MATE Screensaver and Xfce Screensaver."},
        {"ScreensaverHostFailed", "The screensaver could not be set:\n%s"},
        {"ScreensaverNotSaved", "The slideshow could not be made the screensaver: %s"},
        {"Options", "Options"},
        {"DisplayTime", "Displaytime in seconds"},
        {"Background", "Background"},
        {"About", "About"},
        {"Version", "Version 1.6"},
        {"MenuFile", "&File"},
        {"MenuOpen", "Open..."},
        {"MenuPlay", "Play"},
        {"MenuExit", "Exit"},
        {"MenuNavigate", "&Navigate"},
        {"MenuFirst", "First    [Home]"},
        {"MenuPrior", "Prior    [Left]"},
        {"MenuNext", "Next    [Right]"},
        {"MenuLast", "Last     [End]"},
        {"MenuExtra", "&Extra"},
        {"MenuUseAsScreensaver", "Use slideshow as screensaver"},
        {"MenuOptions", "Options..."},
        {"MenuHelp", "&Help"},
        {"MenuHelpContents", "Help"},
        {"MenuHomePage", "Orvan Software on the web"},
        {"MenuAbout", "About"},
        {"NoPrivateFolder", "Reelvane cannot make its folder for the pictures: %S"},
    };
    // Each call returns a reference to the same table, never a copy.
    return table;
}

} // namespace Res
