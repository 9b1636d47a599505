#include "albums/AlbumIndex.h"

#include "common/VimoSettings.h"
#include "albums/StoredNames.h"
#include "common/SysOrvan.h"
#include "platform/AtomicWrite.h"
#include "platform/SystemLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {

constexpr int NameLengthAt = 0;
constexpr int FolderLengthAt = 51;

// The whole index in memory; it is small and every change is written beside and renamed in.
struct TIndex {
    QByteArray Bytes;
    int Count() const { return int(Bytes.size() / AlbumEntrySize); }

    QString Field(int entry, int lengthAt) const
    {
        const char* base = Bytes.constData() + qsizetype(entry) * AlbumEntrySize + lengthAt;
        const int length = qMin(int(uchar(base[0])), AlbumFieldSize);
        return DecodeStoredName(QByteArray(base + 1, length));
    }
    QString Name(int entry) const { return Field(entry, NameLengthAt); }
    QString Folder(int entry) const { return Field(entry, FolderLengthAt); }
    bool Live(int entry) const { return Bytes.at(qsizetype(entry) * AlbumEntrySize + FolderLengthAt) != 0; }

    void SetField(int entry, int lengthAt, const QString& value)
    {
        const QByteArray stored = EncodeStoredName(value, AlbumFieldSize);
        char* base = Bytes.data() + qsizetype(entry) * AlbumEntrySize + lengthAt;
        base[0] = char(stored.size());
        std::copy(stored.cbegin(), stored.cend(), base + 1);
    }
};

std::optional<TIndex> OpenIndex()
{
    QFile file(AlbumIndexFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    TIndex index;
    index.Bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // A torn last entry is no entry; the next one written takes its place.
    index.Bytes.truncate(qsizetype(index.Count()) * AlbumEntrySize);
    return index;
}

bool WriteIndex(const TIndex& index)
{
    return WriteFileAtomically(AlbumIndexFile(), index.Bytes);
}

// The suite compares album names and folders by ASCII upper case only.
bool SameText(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a.at(i), y = b.at(i);
        if (x.unicode() < 0x80)
            x = QChar(QChar::toUpper(x.unicode()));
        if (y.unicode() < 0x80)
            y = QChar(QChar::toUpper(y.unicode()));
        if (x != y)
            return false;
    }
    return true;
}

int FindByName(const TIndex& index, const QString& name)
{
    for (int i = 0; i < index.Count(); ++i) {
        if (SameText(index.Name(i), name))
            return i;
    }
    return -1;
}

int FindByFolder(const TIndex& index, const QString& folder)
{
    for (int i = 0; i < index.Count(); ++i) {
        if (SameText(index.Folder(i), folder))
            return i;
    }
    return -1;
}

QString AlbumFolderName(int number)
{
    return QStringLiteral("Album") + QString::number(number);
}

} // namespace

QString AlbumIndexFile()
{
    return SystemLocations::ResolveCase(ProgramDir, QStringLiteral("Album.avq"));
}

QString AlbumsFolder()
{
    return SystemLocations::ResolveCase(ProgramDir, QStringLiteral("Albums"));
}

QString AlbumFolderPath(const QString& folder)
{
    const QString plain = PlainFileName(folder);
    if (plain.isEmpty())
        return {};
    return SystemLocations::ResolveCase(AlbumsFolder(), plain) + PathDelim;
}

QList<TAlbumEntry> ReadAlbumIndex()
{
    const std::optional<TIndex> index = OpenIndex();
    if (!index) {
        if (!QFileInfo::exists(AlbumIndexFile())) {
            TIndex fresh;
            fresh.Bytes = QByteArray(AlbumEntrySize, '\0');
            fresh.SetField(0, NameLengthAt, QStringLiteral("Example"));
            fresh.SetField(0, FolderLengthAt, AlbumFolderName(1));
            WriteIndex(fresh);
        }
        return {};
    }
    QList<TAlbumEntry> entries;
    for (int i = 0; i < index->Count(); ++i) {
        if (index->Live(i))
            entries.append({ index->Name(i), index->Folder(i) });
    }
    return entries;
}

QString FindAlbumName(const QString& folder)
{
    const std::optional<TIndex> index = OpenIndex();
    if (!index)
        return {};
    const int at = FindByFolder(*index, folder);
    return at >= 0 ? index->Name(at) : QString();
}

bool AlbumExists(const QString& name)
{
    const std::optional<TIndex> index = OpenIndex();
    return index && FindByName(*index, name) >= 0;
}

QString CreateAlbum(const QString& name)
{
    std::optional<TIndex> index = OpenIndex();
    if (!index)
        return {};
    // Deleted slots have no folder, so their numbers come free again.
    int number = 1;
    while (FindByFolder(*index, AlbumFolderName(number)) >= 0)
        ++number;
    const QString folder = AlbumFolderName(number);
    // The Albums folder itself may not exist yet in a fresh program folder.
    QDir().mkpath(AlbumsFolder() + PathDelim + folder);

    const int entry = index->Count();
    index->Bytes.append(QByteArray(AlbumEntrySize, '\0'));
    index->SetField(entry, NameLengthAt, name);
    index->SetField(entry, FolderLengthAt, folder);
    if (!WriteIndex(*index))
        return {};
    return folder;
}

void RenameAlbum(const QString& oldName, const QString& newName)
{
    std::optional<TIndex> index = OpenIndex();
    if (!index)
        return;
    const int at = FindByName(*index, oldName);
    if (at < 0)
        return;
    index->SetField(at, NameLengthAt, newName);
    WriteIndex(*index);
}

void DeleteAlbum(const QString& name)
{
    std::optional<TIndex> index = OpenIndex();
    if (!index)
        return;
    const int at = FindByName(*index, name);
    if (at < 0)
        return;
    const QString path = AlbumFolderPath(index->Folder(at));
    if (!path.isEmpty()) {
        const QFileInfo info(path.chopped(1));
        // A linked album folder: the link goes, the folder it points at stays.
        if (info.isSymLink())
            QFile::remove(info.filePath());
        else
            DeleteFolder(path);
    }
    char* base = index->Bytes.data() + qsizetype(at) * AlbumEntrySize;
    base[NameLengthAt] = 0;
    base[FolderLengthAt] = 0;
    WriteIndex(*index);
}

QString CurrentAlbumPath()
{
    QString resolved = SystemLocations::ResolveCasePath(VimoSettings::AlbumOrDefault());
    if (!resolved.endsWith(PathDelim))
        resolved += PathDelim;
    return resolved;
}

QString AlbumCoverPhoto(const QString& albumPath)
{
    return FindFirstImageFile(albumPath);
}

QString JoinSelectionText(const QStringList& paths)
{
    QStringList items;
    items.reserve(paths.size());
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
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        QString item;
        if (text.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (text.at(i) == u'"') {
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
