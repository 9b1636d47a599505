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
        {"Help", "Help"},
        {"Select", "Select"},
        {"ErrorMessage", "Error message"},
        {"Information", "Information"},
        {"Attention", "Attention"},
        {"Message", "Message"},
        {"Progress", "Progress"},
        {"PleaseWait", "Please wait..."},
        {"Directory", "Directory"},
        {"SelectDirectoryPrompt", "Select which directory you want to browse"},
        // The image card's texts in place of a photo that cannot be shown.
        {"CardError", "ERROR"},
        {"CardTooLarge", "Too large"},
        {"CardTooLargeToEdit", "%S too large to edit"},
        {"CardCannotOpen", "%S can not be opened"},
    };
    return table;
}

QString Format(const QString& text, const QStringList& args)
{
    // Each placeholder takes the next argument, so "Page %S out of %S" gets two values.
    QString out;
    out.reserve(text.size());
    int next = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'%' && i + 1 < text.size() && (text.at(i + 1) == u'S' || text.at(i + 1) == u's')) {
            if (next < args.size())
                out += args.at(next);
            ++next;
            ++i;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

QString FormatText(const QString& id, const QStringList& args) { return Format(Text(id), args); }

} // namespace Res
