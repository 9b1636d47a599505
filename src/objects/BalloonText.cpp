#include "objects/BalloonText.h"

#include <QFontMetrics>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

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

QStringList Wrap(const QString& text, const QFont& font, int width, qsizetype maxLines)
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
            if (fm.horizontalAdvance(current) > width) {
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
    TFontFit fit;
    int size = MaxBalloonFontSize;
    bool fits = false;
    while (size >= 2 && !fits) {
        const QFont f = BalloonFontAt(font, size);
        fit.LineHeight = QFontMetrics(f).height();
        // A size that cannot fit is known as soon as one line too many is made; only the
        // last size tried is wrapped in full, as its lines are drawn when nothing fits.
        const qsizetype fitting = height < 0 ? 0 : height / std::max(1, fit.LineHeight);
        fit.Lines = Wrap(text, f, width, size - 2 >= 2 ? fitting : -1);
        const qint64 total = qint64(fit.Lines.size()) * fit.LineHeight;
        if (total > height) {
            size -= 2;
            fit.TotalHeight = height;
        } else {
            fits = true;
            fit.TotalHeight = static_cast<int>(total);
        }
    }
    fit.FontSize = size < 2 ? 0 : size;
    return fit;
}
