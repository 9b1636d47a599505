/*
 * Translates one directory record between its raw bytes and TSlideEntry, with the same offsets in
 * both directions.
 */
#include "slideshow/SlideEntry.h"

#include "albums/StoredNames.h"

#include <QtEndian>

namespace {
constexpr int StartBlockAt = 0;
constexpr int SizeAt = 4;
constexpr int NameLengthAt = 8;
constexpr int NameAt = 9;
constexpr int SoundOfAt = 96;
} // namespace

TSlideEntry DecodeSlideEntry(const char* record)
{
    TSlideEntry entry;
    entry.StartBlock = qFromLittleEndian<qint32>(record + StartBlockAt);
    entry.Size = qFromLittleEndian<qint32>(record + SizeAt);
    // Read as unsigned and capped: a stored length of 200 gives 80, so the name ends before byte
    // 89, short of SoundOfAt.
    const int length = qMin(int(uchar(record[NameLengthAt])), Slide::NameMax);
    entry.FileName = DecodeStoredName(QByteArray(record + NameAt, length));
    entry.SoundOf = qFromLittleEndian<qint32>(record + SoundOfAt);
    return entry;
}

void EncodeSlideEntry(const TSlideEntry& entry, char* record)
{
    qToLittleEndian<qint32>(entry.StartBlock, record + StartBlockAt);
    qToLittleEndian<qint32>(entry.Size, record + SizeAt);
    const QByteArray name = EncodeStoredName(entry.FileName, Slide::NameMax);
    record[NameLengthAt] = char(name.size());
    // A shorter name leaves the tail of a longer one in the record; the length byte keeps it from
    // being decoded.
    std::copy(name.cbegin(), name.cend(), record + NameAt);
    qToLittleEndian<qint32>(entry.SoundOf, record + SoundOfAt);
}
