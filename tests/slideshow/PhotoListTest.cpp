// The screensaver's photo list is read back by the one selection-text parser: every entry the
// editor wrote comes back as it was, blanks included.
#include "albums/SelectionText.h"
#include "platform/SystemLocations.h"
#include "slideshow/Handshake.h"
#include "support/Sandbox.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(PhotoList, ReadsBackWhatWasWrittenAsTheSelectionTextParserDoes)
{
    TSandbox box;
    ASSERT_TRUE(QDir().mkpath(SystemLocations::WindowsDir()));
    const QString a = box.Path("Albums/album1/a.jpg");
    const struct {
        const char* What;
        QStringList Photos;
    } cases[] = {
        { "one photo", { a } },
        { "a comma and a quote in names", { box.Path("Albums/album1/x, y.jpg"), box.Path("Albums/album1/say \"hi\".jpg") } },
        { "blanks at both ends of names", { box.Path("Albums/album1/ lead.jpg"), box.Path("Albums/album1/trail.jpg ") } },
        // An entry that names no file is kept: the show gives the logo its turn.
        { "an entry of blanks only", { a, QStringLiteral("   "), a } },
        { "an entry of one blank last", { a, QStringLiteral(" ") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const QString text = JoinSelectionText(c.Photos);
        ASSERT_TRUE(Handshake::WritePhotoList(text));
        EXPECT_EQ(Handshake::PhotoList(), SplitSelectionText(text));
        EXPECT_EQ(Handshake::PhotoList(), c.Photos);
    }
}

} // namespace
