#include "common/ResourceText.h"

namespace Res {

namespace {
const TStringTable* GTable = nullptr;
}

void InstallStringTable(const TStringTable* table) { GTable = table; }

QString Text(const QString& id)
{
    if (GTable) {
        const auto it = GTable->constFind(id);
        if (it != GTable->constEnd())
            return it.value();
    }
    const TStringTable& common = CommonStringTable();
    const auto it = common.constFind(id);
    return it != common.constEnd() ? it.value() : id;
}

QString Format(const QString& text, const QString& arg)
{
    QString out = text;
    out.replace("%S", arg);
    out.replace("%s", arg);
    return out;
}

QString FormatText(const QString& id, const QString& arg) { return Format(Text(id), arg); }

QString Display(const QString& text)
{
    QString out = text;
    out.replace("\r\n", "\n");
    out.replace('\r', '\n');
    return out;
}

} // namespace Res
