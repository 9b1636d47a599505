// The slideshow container as the player and the editor read it: the directory, every lookup
// (names, pictures, sounds), the extraction of each record into a temporary folder, and each
// picture shown as the player shows it (SelectPicture, ExtractEntry, PlayCurrentSound) with a
// sound output that checks what it is handed as the player's sound thread would (ParseWavHeader).
//
// An input ending in SparseMagic preceded by a 32-bit little-endian count of KiB is the
// container without those 12 bytes, made that long by a hole (a sparse file costs nothing), so
// records may claim entries of any size inside the file.
#include "FuzzSupport.h"

#include "slideshow/PictureList.h"
#include "slideshow/WavFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {
QString GFolder, GFile, GOut;

constexpr char SparseMagic[] = "SHWSPARS";
constexpr qsizetype SparseTrailer = 12;
// Entries up to the reader's bound are real, but extracting hundreds of MB per input would
// leave no time for anything else: larger ones are only looked up.
constexpr qint64 CheapEntry = 16 << 20;

// A container that cannot be read as asked is reported with TInOutError; anything else that
// leaves a reader call is a fault.
template <typename Fn>
bool Guard(Fn fn)
{
    try {
        fn();
        return true;
    } catch (const TInOutError&) {
        return false;
    }
}

// The player's output, checking each sound it is handed.
class TCheckingOutput : public TSoundOutput {
public:
    void Play(const QByteArray& wav) override
    {
        Last = wav;
        ++Plays;
        TWavFormat format;
        if (ParseWavHeader(wav, format))
            FUZZ_CHECK(format.DataOffset >= 0 && format.DataOffset + format.DataSize <= wav.size(),
                QStringLiteral("sound data %1+%2 of %3").arg(format.DataOffset).arg(format.DataSize).arg(wav.size()));
    }
    void Stop() override {}
    bool IsPlaying() const override { return false; }
    QByteArray Last;
    int Plays = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::EnsureApplication(false);
    GFolder = Fuzz::WorkDir("shw");
    GFile = GFolder + "/show.shw";
    GOut = Fuzz::WorkDir("shw/out");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray input = Fuzz::Bytes(data, size);
    qint64 fileSize = input.size();
    if (input.size() >= SparseTrailer && input.endsWith(SparseMagic)) {
        const qint64 kib = qFromLittleEndian<quint32>(input.constData() + input.size() - SparseTrailer);
        input.chop(SparseTrailer);
        fileSize = std::max<qint64>(input.size(), std::min<qint64>(kib, qint64(3) << 20) << 10);
    }
    Fuzz::WriteFile(GFile, input);
    if (fileSize > input.size()) {
        QFile file(GFile);
        FUZZ_CHECK(file.resize(fileSize), file.errorString());
    }
    {
        TSoundPictureList list(GFile);
        list.SetTempFolder(GOut);
        auto output = std::make_unique<TCheckingOutput>();
        TCheckingOutput* played = output.get();
        list.SetSoundOutput(std::move(output));

        QList<TSlideEntry> entries;
        Guard([&] { entries = list.ReadEntries(); });
        QStringList names;
        Guard([&] { names = list.ListEntryNames(); });
        FUZZ_CHECK(names.size() == entries.size(), QStringLiteral("%1 names, %2 entries").arg(names.size()).arg(entries.size()));
        int pictures = 0;
        Guard([&] { pictures = list.CountPictures(); });
        FUZZ_CHECK(pictures >= 0 && pictures <= entries.size(), QString::number(pictures));
        for (const QString& name : names)
            Guard([&] {
                const int at = list.FindEntryByName(name);
                FUZZ_CHECK(at >= -1 && at < Slide::MaxRecord, QString::number(at));
            });
        // What the directory says of any record, listed or not (a sound may lie beyond the list).
        const auto sizeOf = [&](int record) {
            const qint64 at = qint64(record) * Slide::RecordSize + 4;
            return record >= 1 && at + 4 <= input.size() ? qint64(qFromLittleEndian<qint32>(input.constData() + at)) : 0;
        };
        const auto cheap = [](qint64 bytes) { return bytes <= CheapEntry || bytes > Slide::MaxEntrySize; };

        for (int r = 1; r <= entries.size(); ++r) {
            const TSlideEntry& entry = entries.at(r - 1);
            int sound = -1;
            Guard([&] { sound = list.FindSoundOf(r); });
            if (!cheap(entry.Size) || (sound >= 0 && !cheap(sizeOf(sound + 1))))
                continue;
            QByteArray bytes;
            const bool readable = Guard([&] { bytes = list.ReadEntryData(r); });
            if (readable)
                FUZZ_CHECK(bytes.size() == entry.Size, QStringLiteral("record %1: %2 bytes read, %3 listed").arg(r).arg(bytes.size()).arg(entry.Size));
            // Nothing larger than any photo or sound is ever read or written out.
            if (entry.Size > Slide::MaxEntrySize)
                FUZZ_CHECK(!readable, QStringLiteral("record %1: %2 bytes read").arg(r).arg(entry.Size));
            if (!Guard([&] { list.ExtractEntry(r); })) {
                FUZZ_CHECK(list.SoundData().isEmpty(), QStringLiteral("record %1: a failed extraction kept a sound").arg(r));
                continue;
            }
            FUZZ_CHECK(entry.Size <= Slide::MaxEntrySize, QStringLiteral("record %1: %2 bytes extracted").arg(r).arg(entry.Size));
            // The extracted file lies directly in the temporary folder and holds the entry.
            const QString extracted = list.ExtractedFile();
            FUZZ_CHECK(QFileInfo(extracted).absolutePath() == GOut, QStringLiteral("record %1 extracted to %2").arg(r).arg(extracted));
            FUZZ_CHECK(readable && Fuzz::ReadFile(extracted) == bytes, QStringLiteral("record %1: extracted bytes differ").arg(r));
            if (sound < 0)
                FUZZ_CHECK(list.SoundData().isEmpty(), QStringLiteral("record %1: a sound without a sound record").arg(r));
            else
                FUZZ_CHECK(list.SoundData().size() <= Slide::MaxEntrySize, QStringLiteral("record %1: sound too large").arg(r));
            QFile::remove(extracted);
        }

        // Each picture as the player shows it: selected, extracted, its sound handed to the output.
        for (int k = -1; k <= pictures; ++k) {
            const int playsBefore = played->Plays;
            QByteArray expected;
            bool shown = Guard([&] {
                list.SelectPicture(k);
                list.CurrentEntryName();
            });
            const int record = list.CurrentEntry();
            if (!shown || record < 1)
                continue;
            int sound = -1;
            Guard([&] { sound = list.FindSoundOf(record); });
            if (!cheap(sizeOf(record)) || (sound >= 0 && !cheap(sizeOf(sound + 1))))
                continue;
            if (sound >= 0 && !Guard([&] { expected = list.ReadEntryData(sound + 1); }))
                expected.clear();
            shown = Guard([&] { list.ExtractEntry(record); });
            if (shown)
                QFile::remove(list.ExtractedFile());
            list.PlayCurrentSound();
            // The output gets the picture's own sound, once, or nothing when it has none.
            if (shown && !expected.isEmpty()) {
                FUZZ_CHECK(played->Plays == playsBefore + 1 && played->Last == expected,
                    QStringLiteral("picture %1: the sound played is not its own").arg(k));
            } else {
                FUZZ_CHECK(played->Plays == playsBefore, QStringLiteral("picture %1: a sound it does not have").arg(k));
            }
        }
    }
    // Readers never change the container, and nothing appears outside the temporary folder.
    {
        QFile file(GFile);
        FUZZ_CHECK(file.open(QIODevice::ReadOnly) && file.size() == fileSize && file.read(input.size()) == input,
            QStringLiteral("the container changed"));
    }
    for (const QString& path : Fuzz::ListTree(GFolder))
        FUZZ_CHECK(path == "show.shw" || path == "out" || (path.startsWith("out/") && path.count('/') == 1), path);
    Fuzz::EmptyFolder(GOut);
    return 0;
}
