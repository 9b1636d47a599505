// The screensaver's string table.
#include "common/ResourceText.h"

namespace Res {

const TStringTable& ScreensaverStringTable()
{
    static const TStringTable table{
        {"ScreenFormCaption", "ScreenForm"},
        {"ConfigCaption", "Configuratie"},
    };
    return table;
}

} // namespace Res
