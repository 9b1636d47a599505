/*
 * Keeps the album list in one flat index file and ties its entries to album folders on disk. An
 * operation reads the whole index into a TIndex, finds an entry by name or by folder, changes the
 * bytes in memory and writes the file back in one piece; nothing is kept between calls. Names are
 * encoded on writing and decoded on reading, so lookups compare decoded text. Deleting blanks an
 * entry instead of removing it, which leaves the other entries where they are.
 */
#include "albums/AlbumIndex.h"

#include "common/VimoSettings.h"
#include "albums/StoredNames.h"
#include "common/Paths.h"
#include "common/StartupGlobals.h"
#include "platform/AtomicWrite.h"
#include "platform/SystemLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {

constexpr int NameLengthAt = 0;
// The name's length byte and its 50 bytes come first, so the folder's length byte stands at 1 + 50
// = 51. The text follows its length byte directly.
constexpr int FolderLengthAt = 51;

// The whole index in memory; it is small and every change is written beside and renamed in.
struct TIndex {
    QByteArray Bytes;
    // Integer division leaves a partial entry out: 250 bytes give 2 entries, and OpenIndex then
    // cuts the bytes to 204.
    int Count() const { return int(Bytes.size() / AlbumEntrySize); }

    QString Field(int entry, int lengthAt) const
    {
        const char* base = Bytes.constData() + qsizetype(entry) * AlbumEntrySize + lengthAt;
        // Read as unsigned and capped at 50, so a length byte of 200 in a damaged file does not
        // run on into the next field.
        const int length = qMin(int(uchar(base[0])), AlbumFieldSize);
        return DecodeStoredName(QByteArray(base + 1, length));
    }
    QString Name(int entry) const { return Field(entry, NameLengthAt); }
    QString Folder(int entry) const { return Field(entry, FolderLengthAt); }
    // The folder length alone decides; DeleteEntry sets it to 0 to take an entry out.
    bool Live(int entry) const { return Bytes.at(qsizetype(entry) * AlbumEntrySize + FolderLengthAt) != 0; }

    // Writes the length and the new bytes only. Remains of a longer earlier value stay behind them
    // and are not read, because Field stops at the length.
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
    // A half-read index counts as no index; otherwise the next change would write the shortened
    // bytes over the complete file.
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
        // Only codes below 0x80 are folded: "ALBUM1" equals "album1", while "Ä" and "ä" stay
        // different.
        if (x.unicode() < 0x80)
            x = QChar(QChar::toUpper(x.unicode()));
        if (y.unicode() < 0x80)
            y = QChar(QChar::toUpper(y.unicode()));
        if (x != y)
            return false;
    }
    return true;
}

// Answers the first match in file order, or -1. Later entries of the same name are out of reach
// this way, so work on one particular album goes by folder.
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

// Only the name field changes; the folder keeps its name, so paths to the photos stay valid.
bool RenameEntry(TIndex& index, int at, const QString& newName)
{
    index.SetField(at, NameLengthAt, newName);
    return WriteIndex(index);
}

// The entry is blanked first: when the index cannot be written, the album keeps its photos.
bool DeleteEntry(TIndex& index, int at)
{
    // Worked out before the blanking below, which clears the folder length this path is read from.
    const QString path = AlbumFolderPath(index.Folder(at));
    char* base = index.Bytes.data() + qsizetype(at) * AlbumEntrySize;
    base[NameLengthAt] = 0;
    base[FolderLengthAt] = 0;
    if (!WriteIndex(index))
        return false;
    if (!path.isEmpty()) {
        // The trailing separator is cut off so that the test looks at a link itself and not at the
        // folder behind it.
        const QFileInfo info(path.chopped(1));
        // A linked album folder: the link goes, the folder it points at stays.
        if (info.isSymLink())
            QFile::remove(info.filePath());
        else
            DeleteFolder(path);
    }
    return true;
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
    // Drops any path part, so a stored "a/b" leads to the folder b directly under the Albums
    // folder.
    const QString plain = PlainFileName(folder);
    if (plain.isEmpty())
        return {};
    return SystemLocations::ResolveCase(AlbumsFolder(), plain) + PathDelim;
}

QList<TAlbumEntry> ReadAlbumIndex()
{
    const std::optional<TIndex> index = OpenIndex();
    if (!index) {
        // Only a missing index is replaced by a fresh one; an index that is there but cannot be
        // read is left as it is.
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

QString StoredAlbumName(const QString& name)
{
    // Encoding and decoding again gives what a later reader of the index sees. The limit counts
    // bytes: 30 Cyrillic letters take two bytes each in UTF-8 and come back as 25.
    return DecodeStoredName(EncodeStoredName(name, AlbumFieldSize));
}

bool AlbumExists(const QString& name)
{
    // The index keeps only the first 50 characters: two names that agree in those are one.
    const std::optional<TIndex> index = OpenIndex();
    return index && FindByName(*index, StoredAlbumName(name)) >= 0;
}

// Does not test whether the name is taken; callers ask AlbumExists first. The folder is made
// before the index is written, so no entry is stored for a folder that could not be made.
QString CreateAlbum(const QString& name)
{
    std::optional<TIndex> index = OpenIndex();
    if (!index)
        return {};
    // Deleted slots have no folder, so their numbers come free again.
    int number = 1;
    // Finds the lowest free number: with Album1 and Album3 in the index the new album gets Album2.
    while (FindByFolder(*index, AlbumFolderName(number)) >= 0)
        ++number;
    const QString folder = AlbumFolderName(number);
    // The Albums folder itself may not exist yet in a fresh program folder.
    // A stray folder of that name in another letter case is the album's folder.
    const QString path = SystemLocations::ResolveCase(AlbumsFolder(), folder);
    // Remembered for the undo below, which must take away a folder made here but not one that was
    // already on disk.
    const bool made = !QFileInfo::exists(path);
    if (!QDir().mkpath(path))
        return {};

    const int entry = index->Count();
    index->Bytes.append(QByteArray(AlbumEntrySize, '\0'));
    index->SetField(entry, NameLengthAt, name);
    index->SetField(entry, FolderLengthAt, folder);
    if (!WriteIndex(*index)) {
        // No album without its entry: the folder made for it goes again.
        if (made)
            QDir().rmdir(path);
        return {};
    }
    return folder;
}

// When several albums share the old name, the first one in the file is renamed.
bool RenameAlbum(const QString& oldName, const QString& newName)
{
    std::optional<TIndex> index = OpenIndex();
    if (!index)
        return false;
    const int at = FindByName(*index, oldName);
    return at >= 0 && RenameEntry(*index, at, newName);
}

bool DeleteAlbum(const QString& name)
{
    std::optional<TIndex> index = OpenIndex();
    if (!index)
        return false;
    const int at = FindByName(*index, name);
    return at >= 0 && DeleteEntry(*index, at);
}

bool RenameAlbumInFolder(const QString& folder, const QString& newName)
{
    std::optional<TIndex> index = OpenIndex();
    // A blanked slot reads as an empty folder name, so an empty argument would match a deleted
    // entry.
    if (!index || folder.isEmpty())
        return false;
    const int at = FindByFolder(*index, folder);
    return at >= 0 && RenameEntry(*index, at, newName);
}

bool DeleteAlbumInFolder(const QString& folder)
{
    std::optional<TIndex> index = OpenIndex();
    // Refused for the same reason as in the rename: it would find a blanked slot.
    if (!index || folder.isEmpty())
        return false;
    const int at = FindByFolder(*index, folder);
    return at >= 0 && DeleteEntry(*index, at);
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
