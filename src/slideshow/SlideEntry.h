#pragma once
// The slideshow container (*.SHW): a directory of 200 records of 304 bytes (record 0 reserved)
// followed by the entries' bytes, each starting on a 500-byte block of the whole file.
// Integers are 32-bit little-endian.
#include "imaging/PlainPixels.h"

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
// No real photo or sound is larger than this, so a record claiming more is damaged (reading it
// would cost that much memory or temporary file for every showing). The largest photo the
// suite's pixel limit lets through, stored as a bitmap, takes at most 4 bytes a pixel (32-bit,
// or 24-bit one pixel wide with its row padding): 600,000,000 bytes plus its headers. A sound of
// an hour at CD quality (44.1 kHz, 16-bit stereo) is 635,040,000 bytes.
inline constexpr qint64 MaxEntrySize = qint64(640) << 20; // 671,088,640
static_assert(MaxEntrySize >= 4 * Plain::MaxPicturePixels + 64 * 1024, "the largest bitmap must fit");
static_assert(MaxEntrySize >= qint64(44100) * 4 * 3600 + 44, "an hour of CD-quality sound must fit");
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
