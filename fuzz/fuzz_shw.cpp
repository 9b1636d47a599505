// The slideshow container as the player and the editor read it: the directory, every lookup
// (names, pictures, sounds) and the extraction of each record into a temporary folder, with
// the sound of a picture loaded into memory as the player does before playing it.
#include "FuzzSupport.h"

#include "slideshow/PictureList.h"

#include <QFileInfo>

namespace {
QString GFolder, GFile, GOut;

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
    const QByteArray input = Fuzz::Bytes(data, size);
    Fuzz::WriteFile(GFile, input);
    {
        TSoundPictureList list(GFile);
        list.SetTempFolder(GOut);

        QList<TSlideEntry> entries;
        Guard([&] { entries = list.ReadEntries(); });
        QStringList names;
        Guard([&] { names = list.ListEntryNames(); });
        FUZZ_CHECK(names.size() == entries.size(), QStringLiteral("%1 names, %2 entries").arg(names.size()).arg(entries.size()));
        int pictures = 0;
        Guard([&] { pictures = list.CountPictures(); });
        FUZZ_CHECK(pictures >= 0 && pictures <= entries.size(), QString::number(pictures));
        for (int k = -1; k <= pictures; ++k)
            Guard([&] {
                list.SelectPicture(k);
                list.CurrentEntryName();
            });
        for (const QString& name : names)
            Guard([&] {
                const int at = list.FindEntryByName(name);
                FUZZ_CHECK(at >= -1 && at < Slide::MaxRecord, QString::number(at));
            });

        for (int r = 1; r <= entries.size(); ++r) {
            const TSlideEntry& entry = entries.at(r - 1);
            int sound = -1;
            Guard([&] { sound = list.FindSoundOf(r); });
            QByteArray bytes;
            const bool readable = Guard([&] { bytes = list.ReadEntryData(r); });
            if (readable)
                FUZZ_CHECK(bytes.size() == entry.Size, QStringLiteral("record %1: %2 bytes read, %3 listed").arg(r).arg(bytes.size()).arg(entry.Size));
            if (!Guard([&] { list.ExtractEntry(r); }))
                continue;
            // The extracted file lies directly in the temporary folder and holds the entry.
            const QString extracted = list.ExtractedFile();
            FUZZ_CHECK(QFileInfo(extracted).absolutePath() == GOut, QStringLiteral("record %1 extracted to %2").arg(r).arg(extracted));
            FUZZ_CHECK(readable && Fuzz::ReadFile(extracted) == bytes, QStringLiteral("record %1: extracted bytes differ").arg(r));
            if (sound < 0)
                FUZZ_CHECK(list.SoundData().isEmpty(), QStringLiteral("record %1: a sound without a sound record").arg(r));
        }
    }
    // Readers never change the container, and nothing appears outside the temporary folder.
    FUZZ_CHECK(Fuzz::ReadFile(GFile) == input, QStringLiteral("the container changed"));
    for (const QString& path : Fuzz::ListTree(GFolder))
        FUZZ_CHECK(path == "show.shw" || path == "out" || (path.startsWith("out/") && path.count('/') == 1), path);
    Fuzz::EmptyFolder(GOut);
    return 0;
}
