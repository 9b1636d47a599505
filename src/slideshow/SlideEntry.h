#pragma once
// The slideshow container (*.SHW): a directory of 200 records of 304 bytes (record 0 reserved)
// followed by the entries' bytes, each starting on a 500-byte block of the whole file.
// Integers are 32-bit little-endian.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace Slide {
inline constexpr int RecordSize = 304;
inline constexpr int RecordCount = 200;
inline constexpr int DirectorySize = RecordSize * RecordCount; // 60 800
inline constexpr int MaxRecord = RecordCount - 1; // 199 entries
inline constexpr int BlockSize = 500;
inline constexpr int NameMax = 80;
inline constexpr char PadByte = 0x01;
} // namespace Slide

struct TSlideEntry {
    qint32 StartBlock = 0; // data at 500 * StartBlock; 0 = unused record
    qint32 Size = 0;
    QString FileName;
    qint32 SoundOf = -1; // -1 picture; else the record number of its picture
    bool IsPicture() const { return SoundOf == -1; }
};

// Record of RecordSize bytes. Fields it does not know keep what Record held.
TSlideEntry DecodeSlideEntry(const char* record);
void EncodeSlideEntry(const TSlideEntry& entry, char* record);
