/*
 * Finds texts by id, first in the table the program installed, then in the common one, and fills
 * their placeholders. Text, HasText and FormatText all end in Find, so they agree on which ids
 * exist.
 */
#include "common/ResourceText.h"

#include <QStringList>
#include <QtGlobal>

namespace Res {

namespace {
const TStringTable* GTable = nullptr;
}

// Only the pointer is kept, so the table must outlive every lookup. With null, the common table
// alone answers.
void InstallStringTable(const TStringTable* table) { GTable = table; }

namespace {
// The pointer leads into the table itself and is null for an unknown id.
const QString* Find(const QString& id)
{
    if (GTable) {
        const auto it = GTable->constFind(id);
        if (it != GTable->constEnd())
            return &it.value();
    }
    const TStringTable& common = CommonStringTable();
    const auto it = common.constFind(id);
    return it != common.constEnd() ? &it.value() : nullptr;
}
} // namespace

QString Text(const QString& id)
{
    if (const QString* text = Find(id))
        return *text;
    qWarning("Text id \"%s\" is in no string table", qUtf8Printable(id));
    return id;
}

bool HasText(const QString& id) { return Find(id) != nullptr; }

QString Format(const QString& text, const QString& arg)
{
    // One pass, so an argument that itself contains "%S" is left as it is.
    QString out;
    out.reserve(text.size() + arg.size());
    for (int i = 0; i < text.size(); ++i) {
        // "%s" counts as well as "%S"; a '%' before anything else, or at the end, is copied.
        if (text.at(i) == u'%' && i + 1 < text.size() && (text.at(i + 1) == u'S' || text.at(i + 1) == u's')) {
            out += arg;
            ++i;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

QString FormatText(const QString& id, const QString& arg) { return Format(Text(id), arg); }

QString Display(const QString& text)
{
    QString out = text;
    // The pair goes first, or "\r\n" would become two line breaks.
    out.replace("\r\n", "\n");
    out.replace('\r', '\n');
    return out;
}

QString Format(const QString& text, const QStringList& args)
{
    // Each placeholder takes the next argument, so "Page %S out of %S" gets two values.
    QString out;
    out.reserve(text.size());
    int next = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'%' && i + 1 < text.size() && (text.at(i + 1) == u'S' || text.at(i + 1) == u's')) {
            // Missing arguments leave nothing behind: "Page %S out of %S" with only "2" gives
            // "Page 2 out of ".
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
