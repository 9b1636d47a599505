/*
 * Keeps a short list of file names, newest first and without duplicates, and carries it to and
 * from numbered slots in the settings.
 */
#include "editor/ReopenList.h"
#include "common/VimoSettings.h"

bool TReopenList::Add(const QString& path)
{
    QString name = path;
    if (name.startsWith('"'))
        name.remove(0, 1);
    if (name.endsWith('"'))
        name.chop(1);
    if (name.isEmpty() || Contains(name))
        return false;
    FEntries.prepend(name);
    if (FEntries.size() > MaxEntries)
        FEntries.removeLast();
    return true;
}

void TReopenList::Remove(const QString& fileName) { FEntries.removeOne(fileName); }

void TReopenList::Load()
{
    FEntries.clear();
    // Add puts each name at the front, so reading from slot 9 down to 0 restores the saved order.
    for (int n = 9; n >= 0; --n) {
        const QString value = VimoSettings::ReopenFile(n);
        if (!value.isEmpty())
            Add(value);
    }
}

void TReopenList::Save() const
{
    for (int n = 0; n <= 9; ++n)
        VimoSettings::SetReopenFile(n, n < FEntries.size() ? FEntries.at(n) : QString());
}
