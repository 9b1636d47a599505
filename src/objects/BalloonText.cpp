#include "objects/BalloonText.h"

#include <QFontMetrics>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>

QFont BalloonFontAt(const QFont& base, int pointSize)
{
    QFont f = base;
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pointSize * 96.0 / 72.0))));
    return f;
}

namespace {

// Breaks Word into pieces no wider than Width (at least one character each); the last
// piece is returned, the others appended to Lines. The advances are summed character by
// character, so even a very long word in a very narrow box costs one pass. Stops early
// once Lines holds more than MaxLines lines (MaxLines < 0: no limit).
QString BreakLongWord(const QString& word, const QFontMetrics& fm, int width, QStringList& lines, qsizetype maxLines)
{
    qsizetype start = 0, i = 0;
    qint64 used = 0;
    const qsizetype n = word.size();
    while (i < n) {
        const qsizetype len = (i + 1 < n && word.at(i).isHighSurrogate() && word.at(i + 1).isLowSurrogate()) ? 2 : 1;
        const int advance = fm.horizontalAdvance(word.mid(i, len));
        if (i > start && used + advance > width) {
            lines << word.mid(start, i - start);
            if (maxLines >= 0 && lines.size() > maxLines)
                return QString();
            start = i;
            used = 0;
        }
        used += advance;
        i += len;
    }
    return word.mid(start);
}

// Which words may be broken between characters: every word wider than the box (Splittable
// empty), or only the words Splittable accepts. A word wider than the box that may not be
// broken sets Overflow and ends the wrap: the text does not fit at this size.
struct TWrapRule {
    std::function<bool(const QString& word)> Splittable;
    bool Overflow = false;
};

QStringList Wrap(const QString& text, const QFont& font, int width, qsizetype maxLines, TWrapRule* rule = nullptr)
{
    const QFontMetrics fm(font);
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    const auto full = [&] { return maxLines >= 0 && lines.size() > maxLines; };
    for (const QString& paragraph : text.split(breaks)) {
        QString current;
        bool started = false;
        for (const QString& word : paragraph.split(u' ')) {
            const QString candidate = started ? current + u' ' + word : word;
            if (!started || fm.horizontalAdvance(candidate) <= width) {
                current = candidate;
            } else {
                lines << current;
                if (full())
                    return lines;
                current = word;
            }
            started = true;
            // Only a word on a line of its own can be wider than the box here.
            if (fm.horizontalAdvance(current) > width) {
                if (rule && rule->Splittable && !rule->Splittable(current)) {
                    rule->Overflow = true;
                    lines << current;
                    return lines;
                }
                current = BreakLongWord(current, fm, width, lines, maxLines);
                if (full())
                    return lines;
            }
        }
        lines << current;
        if (full())
            return lines;
    }
    return lines;
}

} // namespace

QStringList WrapBalloonText(const QString& text, const QFont& font, int width)
{
    return Wrap(text, font, width, -1);
}

TFontFit FindFontSize(const QString& text, const QFont& font, int width, int height)
{
    // A word is broken between characters only when it alone is wider than the box even at
    // the smallest size; any other word stays whole, and a size at which it does not fit on
    // a line is too large. So "Unbelievable!" never becomes "Unbeli|evable!" just because
    // the pieces would allow a larger size.
    constexpr int SmallestSize = 2;
    const QFontMetrics smallest(BalloonFontAt(font, SmallestSize));
    TWrapRule rule;
    rule.Splittable = [&](const QString& word) { return smallest.horizontalAdvance(word) > width; };

    TFontFit fit;
    int size = MaxBalloonFontSize;
    bool fits = false;
    while (size >= SmallestSize && !fits) {
        const QFont f = BalloonFontAt(font, size);
        fit.LineHeight = QFontMetrics(f).height();
        // A size that cannot fit is known as soon as one line too many is made; only the
        // last size tried is wrapped in full, as its lines are drawn when nothing fits.
        const bool last = size - 2 < SmallestSize;
        const qsizetype fitting = height < 0 ? 0 : height / std::max(1, fit.LineHeight);
        rule.Overflow = false;
        fit.Lines = Wrap(text, f, width, last ? -1 : fitting, last ? nullptr : &rule);
        const qint64 total = qint64(fit.Lines.size()) * fit.LineHeight;
        if (rule.Overflow || total > height) {
            size -= 2;
            fit.TotalHeight = height;
        } else {
            fits = true;
            fit.TotalHeight = static_cast<int>(total);
        }
    }
    fit.FontSize = size < SmallestSize ? 0 : size;
    return fit;
}
