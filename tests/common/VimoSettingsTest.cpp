// Vimo.ini: every key's default on a missing file, round trips, and the file as other
// programs and older versions of the editor read it.
#include "common/IniFile.h"
#include "common/SystemSettings.h"
#include "common/VimoSettings.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace VimoSettings;

// Each test runs the settings functions against an ini file inside its own TSandbox, which has to
// exist before the first getter or setter because FileName() is expected to point into it. Values
// go in through the setters or as raw file text, and come back through the getters or as the lines
// of the file, so the stored spelling is pinned along with the round trip. The setters' bool
// results are checked too, for refused values and for a full disk.
QString Ini(const TSandbox& box) { return box.Path("Vimo.ini"); }

TEST(VimoSettingsTest, DefaultsWhenTheFileIsMissing)
{
    TSandbox box;
    // If this folder were empty, the comparisons with it below could pass on two empty strings.
    ASSERT_FALSE(MyPicturesFolder().isEmpty());
    EXPECT_EQ(FileName(), Ini(box));
    EXPECT_TRUE(ShowTip());
    // Runs one index past each end: valid slots are 0 to ReopenCount - 1, and -1 and ReopenCount
    // must also read as an empty string.
    for (int n = -1; n <= ReopenCount; ++n)
        EXPECT_EQ(ReopenFile(n), QString()) << n;
    EXPECT_EQ(Album(), QString());
    EXPECT_EQ(DefaultAlbum(), box.Path("Albums/album1/"));
    EXPECT_EQ(ExploreDirectory(), MyPicturesFolder());
    EXPECT_EQ(ExplorerFavorites(), QStringList {MyPicturesFolder()});
    EXPECT_EQ(PrinterOptions(), TPrinterOptions());
    EXPECT_EQ(PrinterOptions().UsedImagesPerPage(), 1);
    EXPECT_EQ(SavedScreenMode(), TDisplayMode());
    // Reading never makes the file; only the album's default is written back.
    EXPECT_FALSE(QFile::exists(Ini(box)));
    // This getter writes the default when no album is stored, so it has to come after the check
    // that no file exists. Album() was empty above and returns the default path from here on.
    EXPECT_EQ(AlbumOrDefault(), box.Path("Albums/album1/"));
    EXPECT_EQ(Album(), box.Path("Albums/album1/"));
    SetAlbum(box.Path("Albums/Summer/"));
    EXPECT_EQ(AlbumOrDefault(), box.Path("Albums/Summer/"));
}

TEST(VimoSettingsTest, RoundTripsWriteTheNamesAsShown)
{
    TSandbox box;
    SetShowTip(false);
    // Empty slots are stored too, which is why a bare "Filename9=" line is expected below.
    for (int n = 0; n < ReopenCount; ++n)
        SetReopenFile(n, n < 3 ? QStringLiteral("/photos/p%1.jpg").arg(n) : QString());
    SetAlbum(box.Path("Albums/Summer/"));
    ASSERT_TRUE(SetExploreDirectory("/media/card/DCIM"));
    ASSERT_TRUE(SetExplorerFavorites({"/a", "/b b"}));
    // Scale is the one switch that is off, so mixing it up with another switch shows in the
    // comparison.
    const TPrinterOptions printer {1, 4, true, false, true, true};
    ASSERT_TRUE(SetPrinterOptions(printer));
    ASSERT_TRUE(SetSavedScreenMode({1280, 1024, 24}));

    EXPECT_FALSE(ShowTip());
    EXPECT_EQ(ReopenFile(0), "/photos/p0.jpg");
    EXPECT_EQ(ReopenFile(2), "/photos/p2.jpg");
    EXPECT_EQ(ReopenFile(3), QString());
    EXPECT_EQ(Album(), box.Path("Albums/Summer/"));
    EXPECT_EQ(ExploreDirectory(), "/media/card/DCIM");
    EXPECT_EQ(ExplorerFavorites(), (QStringList {"/a", "/b b"}));
    EXPECT_EQ(PrinterOptions(), printer);
    EXPECT_EQ(PrinterOptions().UsedImagesPerPage(), 4);
    EXPECT_EQ(SavedScreenMode(), (TDisplayMode {1280, 1024, 24}));

    // The list is searched for whole lines, so a carriage return left at a line's end would make
    // every match below fail.
    const QStringList lines = QString::fromUtf8(ReadFile(Ini(box))).split('\n');
    for (const char* line : {"[Startup]", "ShowTip=0", "[Reopen]", "Filename0=/photos/p0.jpg", "Filename9=", "[Albums]",
             "[Explore]", "Directory=/media/card/DCIM", "[Explorer]", "Favorites=/a;/b b", "[printer]", "orientation=1",
             "imagesperpage=4", "stretch=1", "scale=0", "drawimagename=1", "drawframe=1", "[screenmode]",
             "pixelwidth=1280", "pixelheight=1024", "bitsperpel=24"})
        EXPECT_TRUE(lines.contains(line)) << line;
    EXPECT_TRUE(lines.contains("album=" + box.Path("Albums/Summer/")));

    SetShowTip(true);
    EXPECT_TRUE(ShowTip());
    // Clearing stores three zeros instead of removing the keys, and zeros read back as a default
    // TDisplayMode.
    ASSERT_TRUE(ClearSavedScreenMode());
    EXPECT_EQ(SavedScreenMode(), TDisplayMode());
    const QStringList cleared = QString::fromUtf8(ReadFile(Ini(box))).split('\n');
    for (const char* line : {"pixelwidth=0", "pixelheight=0", "bitsperpel=0"})
        EXPECT_TRUE(cleared.contains(line)) << line;
}

TEST(VimoSettingsTest, ReadsFilesWrittenByOthers)
{
    TSandbox box;
    // Other letter case, values that are not numbers, spaces, an empty list.
    WriteFile(Ini(box), "[STARTUP]\r\nshowtip=7\r\n"
                        "[Printer]\r\nOrientation=abc\r\nImagesPerPage=-2\r\nStretch=2\r\nscale=\r\n"
                        "[ScreenMode]\r\nPixelWidth=800\r\nPIXELHEIGHT=600\r\nbitsperpel=x16\r\n"
                        "[explore]\r\ndirectory=/x\r\n[EXPLORER]\r\nfavorites=\r\n");
    // The value 7 reads as on here, while Stretch=2 below reads as off.
    EXPECT_TRUE(ShowTip());
    const TPrinterOptions o = PrinterOptions();
    EXPECT_EQ(o.Orientation, 0);
    // The stored count comes back as it is, even when negative; UsedImagesPerPage() is what turns
    // -2 into a usable 1.
    EXPECT_EQ(o.ImagesPerPage, -2);
    EXPECT_EQ(o.UsedImagesPerPage(), 1);
    EXPECT_FALSE(o.Stretch); // a switch is on only when it is exactly 1
    EXPECT_FALSE(o.Scale);
    // A bad number costs just its own field: x16 becomes 0 while 800 and 600 are kept.
    EXPECT_EQ(SavedScreenMode(), (TDisplayMode {800, 600, 0}));
    EXPECT_EQ(ExploreDirectory(), "/x");
    EXPECT_EQ(ExplorerFavorites(), QStringList {MyPicturesFolder()});

    // Nothing is cached: a value written behind the module's back is read at once.
    WriteIniValue(Ini(box), "startup", "showtip", "0");
    EXPECT_FALSE(ShowTip());
}

TEST(VimoSettingsTest, LimitsAndRefusedValues)
{
    TSandbox box;
    QStringList many;
    for (int i = 0; i < 25; ++i)
        many << QStringLiteral("/f%1").arg(i);
    // Too long a list is no error: the setter returns true, and reading gives the first
    // FavoritesMax entries in their order.
    ASSERT_TRUE(SetExplorerFavorites(many));
    EXPECT_EQ(ExplorerFavorites(), many.mid(0, FavoritesMax));

    // Keys outside the reopen list are never written.
    SetReopenFile(ReopenCount, "/x.jpg");
    SetReopenFile(-1, "/x.jpg");
    EXPECT_FALSE(QString::fromUtf8(ReadFile(Ini(box))).contains("/x.jpg"));

    // A value that would break the file is refused and the old one stays.
    ASSERT_TRUE(SetExploreDirectory("/old"));
    // Written as it stands, the text after the line break would become a line of its own and open
    // another [Startup] section.
    EXPECT_FALSE(SetExploreDirectory("/new\n[Startup]"));
    EXPECT_EQ(ExploreDirectory(), "/old");
    EXPECT_TRUE(ShowTip());
}

TEST(VimoSettingsTest, EverySetterSaysWhetherTheFileWasWritten)
{
    TSandbox box;
    const std::pair<const char*, std::function<bool()>> setters[] = {
        {"ShowTip", [] { return SetShowTip(false); }},
        {"ReopenFile", [] { return SetReopenFile(0, "/photos/p.jpg"); }},
        {"Album", [&] { return SetAlbum(box.Path("Albums/Summer/")); }},
        {"SaveFullSize", [] { return SetSaveFullSize(true); }},
        {"ExploreDirectory", [] { return SetExploreDirectory("/media"); }},
    };
    for (const auto& [name, set] : setters)
        EXPECT_TRUE(set()) << name;
    // The file now holds ShowTip=0 and an album, so it is removed first; otherwise the default
    // values read at the end could not show that the failed setters stored nothing.
    ASSERT_TRUE(QFile::remove(Ini(box)));
    {
        TFullDisk full;
        for (const auto& [name, set] : setters)
            EXPECT_FALSE(set()) << name << " on a full disk";
    }
    // The disk works again here, so false comes from the index alone.
    EXPECT_FALSE(SetReopenFile(ReopenCount, "/x.jpg"));
    EXPECT_TRUE(ShowTip());
    EXPECT_EQ(Album(), QString());
}

} // namespace
