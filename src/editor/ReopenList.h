#pragma once
// Recently closed photos, newest first, at most nine.
#include <QString>
#include <QStringList>

class TReopenList {
public:
    static constexpr int MaxEntries = 9;

    // Quotes at either end are removed; empty names and names already listed are ignored.
    // Returns whether an entry was added.
    bool Add(const QString& path);
    void Remove(const QString& fileName);
    bool Contains(const QString& name) const { return FEntries.contains(name); }
    int Count() const { return int(FEntries.size()); }
    const QStringList& Entries() const { return FEntries; }

    void Load();  // from Vimo.ini [Reopen] Filename9 .. Filename0
    void Save() const;  // Filename0 .. Filename9, unused ones empty

private:
    QStringList FEntries;
};
