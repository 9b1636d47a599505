/*
 * Turns a list of paths into one line of quoted items and back. The two functions form a pair:
 * quotes doubled by the writer are folded into one by the parser, so commas and quotes in a path
 * survive.
 */
#include "albums/SelectionText.h"

QString JoinSelectionText(const QStringList& paths)
{
    QStringList items;
    items.reserve(paths.size());
    // Taken by value, because replace changes the string in place.
    for (QString path : paths)
        items.append(u'"' + path.replace(u'"', QStringLiteral("\"\"")) + u'"');
    return items.join(u',');
}

QStringList SplitSelectionText(const QString& text)
{
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && text.at(i) != u',' && text.at(i).isSpace())
            ++i;
        QString item;
        if (i < n && text.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (text.at(i) == u'"') {
                    // A doubled quote stands for one and reading goes on; a single quote ends the
                    // quoted part.
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        }
        // Anything up to the next comma belongs to the item as well.
        QString rest;
        while (i < n && text.at(i) != u',')
            rest += text.at(i++);
        item += rest.trimmed();
        if (!item.isEmpty())
            items.append(item);
        if (i < n)
            ++i;
    }
    return items;
}
