// Texts every program's dialogs share.
#include "common/ResourceText.h"

namespace Res {

const TStringTable& CommonStringTable()
{
    static const TStringTable table{
        {"Yes", "Yes"},
        {"No", "No"},
        {"Cancel", "Cancel"},
        {"OK", "OK"},
    };
    return table;
}

} // namespace Res
