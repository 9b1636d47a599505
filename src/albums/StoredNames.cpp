/*
 * Converts names between text and the bytes of binary files, and cuts a name down to a bare file
 * name. No mark in the bytes tells the encoding: reading tries UTF-8 first and falls back to
 * Windows-1252, and writing chooses with that order in mind. The two directions must therefore
 * change together.
 */
#include "albums/StoredNames.h"

#include <QList>
#include <QStringDecoder>
#include <array>

namespace {

// 0x80..0x9F of Windows-1252. The five unassigned codes map to the C1 control of the same
// value, as the system's own conversion does, so every byte survives a round trip.
constexpr std::array<char16_t, 32> Cp1252High {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

bool ToCp1252(char32_t c, char& out)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        out = char(c);
        return true;
    }
    // The position in the table gives the byte: the first entry, 0x20AC, becomes 0x80.
    for (size_t i = 0; i < Cp1252High.size(); ++i) {
        if (Cp1252High[i] == c) {
            out = char(0x80 + i);
            return true;
        }
    }
    return false;
}

bool IsValidUtf8(const QByteArray& bytes, QString* text = nullptr)
{
    // Stateless, so a sequence cut off at the end is an error at once and is not held for a next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(bytes);
    if (utf8.hasError())
        return false;
    if (text)
        *text = decoded;
    return true;
}

QString DecodeCp1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const uchar b = uchar(ch);
        out += (b >= 0x80 && b <= 0x9F) ? QChar(Cp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

} // namespace

QString DecodeStoredName(const QByteArray& bytes)
{
    QString text;
    if (IsValidUtf8(bytes, &text))
        return text;
    return DecodeCp1252(bytes);
}

QByteArray EncodeStoredName(const QString& name, int maxBytes)
{
    if (maxBytes <= 0)
        return {};
    const QList<uint> codePoints = name.toUcs4();

    QByteArray single;
    bool fits = true;
    bool ascii = true;
    for (const uint c : codePoints) {
        // Characters past the limit are not looked at, so one without a single-byte code out there
        // does not force UTF-8.
        if (single.size() >= maxBytes)
            break;
        char b;
        if (!ToCp1252(char32_t(c), b)) {
            fits = false;
            break;
        }
        // ASCII reads the same in both encodings. Other text needs the test below: "Ã©" would be
        // stored as C3 A9 and read back as "é".
        ascii = ascii && uchar(b) < 0x80;
        single += b;
    }
    // Single-byte text that is also valid UTF-8 would read back as different characters.
    if (fits && (ascii || !IsValidUtf8(single)))
        return single;

    QByteArray multi;
    for (const uint c : codePoints) {
        const char32_t one[1] = { char32_t(c) };
        const QByteArray encoded = QString::fromUcs4(one, 1).toUtf8();
        // With 49 of 50 bytes used, a two-byte character ends the name instead of being split.
        if (multi.size() + encoded.size() > maxBytes)
            break;
        multi += encoded;
    }
    return multi;
}

QString PlainFileName(const QString& name)
{
    const qsizetype cut = qMax(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    QString plain = name.mid(cut + 1);
    plain.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    // Tested after the control characters are gone, so a dot, a tab and a dot are caught too.
    if (plain == "." || plain == "..")
        return {};
    return plain;
}
