/*
 * Pins down how names are turned from stored bytes into text and back, and how a path is cut to a
 * bare file name, each from a table of cases. Bytes that form valid UTF-8 decode as such, others
 * as a single-byte code page. Encoding takes the single-byte form when it holds the text and reads
 * back unchanged, otherwise UTF-8, within a limit counted in bytes.
 */
#include "albums/StoredNames.h"

#include <gtest/gtest.h>

namespace {

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(StoredNames, Decode)
{
    const struct {
        QByteArray Bytes;
        QString Text;
    } cases[] = {
        { "Holiday", "Holiday" },
        { "Caf\xE9", U("Café") }, // single-byte code page
        { "Caf\xC3\xA9", U("Café") }, // UTF-8
        { "\x80\x8A\x9F\xFF", U("€ŠŸÿ") },
        { "\x81\x8D\x8F\x90\x9D", U("\u0081\u008D\u008F\u0090\u009D") },
        { "\xC3", U("Ã") }, // a cut UTF-8 lead byte is no UTF-8
        { "\xC0\xAF", U("À¯") }, // overlong form is no UTF-8
        { "\xE6\x97\xA5\xE6\x9C\xAC", U("日本") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes.toHex().constData());
        EXPECT_EQ(DecodeStoredName(c.Bytes), c.Text);
    }
}

TEST(StoredNames, Encode)
{
    const struct {
        QString Text;
        int Max;
        QByteArray Bytes;
    } cases[] = {
        { "Holiday", 50, "Holiday" },
        { U("Café €"), 50, "Caf\xE9 \x80" },
        { U("Ã©"), 50, "\xC3\x83\xC2\xA9" }, // single-byte form would read back as "é"
        { U("日本"), 50, "\xE6\x97\xA5\xE6\x9C\xAC" },
        { U("日本"), 5, "\xE6\x97\xA5" }, // never cut inside a character
        { U("aé日"), 4, "a\xC3\xA9" },
        { QString(60, 'x'), 50, QByteArray(50, 'x') },
        { QString(50, 'x') + U("日"), 50, QByteArray(50, 'x') }, // the cut part decides
        { U("\U0001F600a"), 4, "\xF0\x9F\x98\x80" },
        { "", 50, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        const QByteArray bytes = EncodeStoredName(c.Text, c.Max);
        EXPECT_EQ(bytes, c.Bytes);
        EXPECT_EQ(DecodeStoredName(bytes), DecodeStoredName(c.Bytes));
    }
    // With a limit of one byte, each value must come back as itself: E9 decodes to é and may not
    // return as the two bytes C3 A9. Zero is left out.
    for (int b = 1; b < 256; ++b) {
        const QString one = DecodeStoredName(QByteArray(1, char(b)));
        EXPECT_EQ(EncodeStoredName(one, 1), QByteArray(1, char(b))) << b;
    }
}

TEST(StoredNames, PlainFileName)
{
    // Both kinds of slash separate, and what follows the last one counts, so "a/" gives nothing.
    // Control characters drop out; "..." stays because only one or two dots name a folder.
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        { "Album1", "Album1" },
        { "../x", "x" },
        { "..\\..\\x", "x" },
        { "..", "" },
        { ".", "" },
        { "", "" },
        { "a/", "" },
        { "a/..", "" },
        { "a\tb\nc", "abc" },
        { "...", "..." },
        { "/", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlainFileName(c.In), c.Out) << c.In;
}

} // namespace
