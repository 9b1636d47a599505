#include "objects/BalloonText.h"

#include <QFontMetrics>
#include <QRegularExpression>

#include <cmath>

QFont BalloonFontAt(const QFont& base, int pointSize)
{
    QFont f = base;
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pointSize * 96.0 / 72.0))));
    return f;
}

namespace {

// Breaks Word into pieces no wider than Width (at least one character each); the last
// piece is returned, the others appended to Lines.
QString BreakLongWord(QString word, const QFontMetrics& fm, int width, QStringList& lines)
{
    while (word.size() > 1 && fm.horizontalAdvance(word) > width) {
        int n = 1;
        while (n < word.size() && fm.horizontalAdvance(word.left(n + 1)) <= width)
            ++n;
        lines << word.left(n);
        word = word.mid(n);
    }
    return word;
}

} // namespace

QStringList WrapBalloonText(const QString& text, const QFont& font, int width)
{
    const QFontMetrics fm(font);
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    for (const QString& paragraph : text.split(breaks)) {
        QString current;
        bool started = false;
        for (const QString& word : paragraph.split(u' ')) {
            const QString candidate = started ? current + u' ' + word : word;
            if (!started || fm.horizontalAdvance(candidate) <= width) {
                current = candidate;
            } else {
                lines << current;
                current = word;
            }
            started = true;
            if (fm.horizontalAdvance(current) > width)
                current = BreakLongWord(current, fm, width, lines);
        }
        lines << current;
    }
    return lines;
}

TFontFit FindFontSize(const QString& text, const QFont& font, int width, int height)
{
    TFontFit fit;
    int size = MaxBalloonFontSize;
    bool fits = false;
    while (size >= 2 && !fits) {
        const QFont f = BalloonFontAt(font, size);
        fit.Lines = WrapBalloonText(text, f, width);
        fit.LineHeight = QFontMetrics(f).height();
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
