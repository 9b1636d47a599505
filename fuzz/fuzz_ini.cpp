// The INI reader every program reads its settings with (Vimo.ini, scene files, install
// information), and the writer on a copy: a value written reads back, and every other value
// reads as before.
#include "FuzzSupport.h"

#include "common/IniFile.h"

#include <QStringDecoder>
#include <QStringList>

#include <utility>
#include <vector>

namespace {
QString GFile;

// The first section of the text and the first key in it, found the way the reader finds them,
// so the lookups below hit the input's own names and not only the fixed ones.
std::pair<QString, QString> FirstSectionAndKey(const QByteArray& bytes)
{
    QString section;
    bool inSection = false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    for (QString line : text.remove('\r').split('\n')) {
        const QString t = line.trimmed();
        if (t.startsWith('[') && t.contains(']')) {
            if (inSection)
                break;
            section = t.mid(1, t.indexOf(']') - 1).trimmed();
            inSection = true;
            continue;
        }
        if (inSection && !t.isEmpty() && !t.startsWith(';') && line.contains('='))
            return {section, line.left(line.indexOf('=')).trimmed()};
    }
    return {};
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::EnsureApplication(false);
    GFile = Fuzz::WorkDir("ini") + "/Vimo.ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Fuzz::Bytes(data, size);
    Fuzz::WriteFile(GFile, bytes);

    std::vector<std::pair<QString, QString>> lookups{
        {"Albums", "album"}, {"Reopen", "File1"}, {"Options", "Language"}, {"object1", "type"}, {"", ""}};
    const auto own = FirstSectionAndKey(bytes);
    if (!own.first.isEmpty() || !own.second.isEmpty())
        lookups.push_back(own);
    std::vector<QString> before;
    for (const auto& [section, key] : lookups)
        before.push_back(ReadIniValue(GFile, section, key));

    // A new value in a section of its own.
    const QString fuzzSection = QStringLiteral("Fuzz section"), fuzzKey = QStringLiteral("Fuzz key");
    FUZZ_CHECK(WriteIniValue(GFile, fuzzSection, fuzzKey, "first value"), QStringLiteral("write failed"));
    FUZZ_CHECK(ReadIniValue(GFile, fuzzSection, fuzzKey) == "first value", ReadIniValue(GFile, fuzzSection, fuzzKey));
    for (size_t i = 0; i < lookups.size(); ++i) {
        const auto& [section, key] = lookups[i];
        if (section.compare(fuzzSection, Qt::CaseInsensitive) == 0)
            continue;
        const QString after = ReadIniValue(GFile, section, key);
        FUZZ_CHECK(after == before[i], QStringLiteral("[%1] %2: \"%3\" became \"%4\"").arg(section, key, before[i], after));
    }
    // An existing value replaced; names that cannot be written are refused and change nothing.
    if (!own.second.isEmpty()) {
        const bool written = WriteIniValue(GFile, own.first, own.second, "second value");
        const QString after = ReadIniValue(GFile, own.first, own.second);
        const QString expected = written ? QStringLiteral("second value") : before.back();
        FUZZ_CHECK(after == expected, QStringLiteral("[%1] %2 reads \"%3\", not \"%4\"").arg(own.first, own.second, after, expected));
    }
    return 0;
}
