// Laying out balloon text: wrapping, the font size search with its 8-point rule, and the
// layout cache.
#include "ObjectTestSupport.h"
#include "objects/BalloonPainter.h"
#include "objects/BalloonText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

namespace {

QFont Comic()
{
    ObjectTest::EnsureFonts();
    return QFont(QStringLiteral("Comic Sans MS"));
}

int LineHeightAt(int points) { return QFontMetrics(BalloonFontAt(Comic(), points)).height(); }

} // namespace

TEST(BalloonText, FontResolvesToComicNeue)
{
    const QFont f = BalloonFontAt(Comic(), 20);
    EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("Comic Neue"));
    EXPECT_EQ(f.pixelSize(), 27); // 20 points at 96 dots per inch
}

TEST(BalloonText, WrapsAtWordsAndKeepsLineBreaks)
{
    const QFont f = BalloonFontAt(Comic(), 12);
    const QFontMetrics fm(f);
    const int width = fm.horizontalAdvance(QStringLiteral("aaa bbb"));
    EXPECT_EQ(WrapBalloonText(QStringLiteral("aaa bbb ccc"), f, width), (QStringList{"aaa bbb", "ccc"}));
    EXPECT_EQ(WrapBalloonText(QStringLiteral("aaa\nbbb\r\nccc\rd"), f, 1000), (QStringList{"aaa", "bbb", "ccc", "d"}));
    EXPECT_EQ(WrapBalloonText(QStringLiteral("a\n\nb"), f, 1000), (QStringList{"a", "", "b"}));
    EXPECT_EQ(WrapBalloonText(QString(), f, 100), QStringList{QString()});
    // A word wider than the box breaks between characters; every piece fits.
    const QStringList pieces = WrapBalloonText(QStringLiteral("abcdefghijklmnop"), f, fm.horizontalAdvance("abcd"));
    EXPECT_GT(pieces.size(), 2);
    EXPECT_EQ(pieces.join(QString()), QStringLiteral("abcdefghijklmnop"));
    for (const QString& p : pieces)
        EXPECT_LE(fm.horizontalAdvance(p), fm.horizontalAdvance("abcd"));
}

TEST(BalloonText, FontSizeSearchAndTheEightPointRule)
{
    // A text that fits at 70 points is drawn at 70 however large the box.
    EXPECT_EQ(FindFontSize("Hi", Comic(), 5000, 5000).FontSize, 70);

    struct TCase {
        int Points; // the box is exactly one line of this size high
        bool Fits;
    };
    for (const TCase c : {TCase{20, true}, TCase{10, true}, TCase{8, true}, TCase{6, false}, TCase{2, false}}) {
        const TFontFit fit = FindFontSize("Hi", Comic(), 5000, LineHeightAt(c.Points));
        // Sizes between two steps of the search may share a line height; never larger.
        EXPECT_GE(fit.FontSize, c.Points);
        EXPECT_LT(fit.FontSize, c.Points + 2 + 1);
        EXPECT_EQ(fit.Fits(), c.Fits) << c.Points << " points";
        EXPECT_EQ(fit.TotalHeight, LineHeightAt(fit.FontSize));
    }
    // Nothing fits: size 0, the block takes the box height.
    const TFontFit none = FindFontSize("Hi", Comic(), 5000, 1);
    EXPECT_EQ(none.FontSize, 0);
    EXPECT_EQ(none.TotalHeight, 1);
    EXPECT_FALSE(none.Fits());
    // Two lines need twice the height.
    const TFontFit two = FindFontSize("Hi\nHo", Comic(), 5000, 2 * LineHeightAt(30));
    EXPECT_EQ(two.Lines.size(), 2);
    EXPECT_EQ(two.TotalHeight, 2 * LineHeightAt(two.FontSize));
}

TEST(BalloonText, LayoutCacheIsReusedUntilStale)
{
    TBalloonData d;
    d.Shape.Type = btText;
    d.Shape.FocusSize = 0;
    d.Shape.Width = 200;
    d.Shape.Height = 100;
    d.Look.Text = QStringLiteral("Hello there");
    d.Look.Font = Comic();
    QImage canvas(200, 100, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    TTextLayout layout;
    EXPECT_TRUE(DrawBalloonText(p, d, layout, QRect(0, 0, 200, 100)));
    ASSERT_FALSE(layout.Lines.isEmpty());
    EXPECT_FALSE(layout.Dirty);
    const int size = layout.FontSize;

    // Unchanged: the cached lines are drawn again as they are.
    layout.Lines[0] = QStringLiteral("cached");
    DrawBalloonText(p, d, layout, QRect(0, 0, 200, 100));
    EXPECT_EQ(layout.Lines[0], QStringLiteral("cached"));

    // Dirty, a new size or a new text make a new layout.
    layout.Dirty = true;
    DrawBalloonText(p, d, layout, QRect(0, 0, 200, 100));
    EXPECT_NE(layout.Lines[0], QStringLiteral("cached"));
    layout.Lines[0] = QStringLiteral("cached");
    d.Shape.Height = 60;
    DrawBalloonText(p, d, layout, QRect(0, 0, 200, 60));
    EXPECT_NE(layout.Lines[0], QStringLiteral("cached"));
    EXPECT_LT(layout.FontSize, size);
    layout.Lines[0] = QStringLiteral("cached");
    d.Look.Text = QStringLiteral("Bye");
    DrawBalloonText(p, d, layout, QRect(0, 0, 200, 60));
    EXPECT_EQ(layout.Lines[0], QStringLiteral("Bye"));

    // A rotated text is laid out at every paint.
    d.Look.RotateType = rt180;
    DrawBalloonText(p, d, layout, QRect(0, 0, 200, 60));
    layout.Lines[0] = QStringLiteral("cached");
    DrawBalloonText(p, d, layout, QRect(0, 0, 200, 60));
    EXPECT_EQ(layout.Lines[0], QStringLiteral("Bye"));

    // While dragged nothing is drawn and the text counts as fitting; a re-entry does not fit.
    d.Look.MouseIsDown = true;
    d.Shape.Height = 2;
    EXPECT_TRUE(DrawBalloonText(p, d, layout, QRect(0, 0, 200, 2)));
    d.Look.MouseIsDown = false;
    layout.Busy = true;
    EXPECT_FALSE(DrawBalloonText(p, d, layout, QRect(0, 0, 200, 60)));
}

TEST(BalloonText, MoreThanTheCachedLinesStillCountForTheHeight)
{
    QString text;
    for (int i = 0; i < 150; ++i)
        text += QStringLiteral("x\n");
    const TFontFit fit = FindFontSize(text, Comic(), 100, 100000);
    EXPECT_EQ(fit.Lines.size(), 151);
    TBalloonData d;
    d.Shape.Type = btText;
    d.Shape.FocusSize = 0;
    d.Shape.Width = 100;
    d.Shape.Height = 4000;
    d.Look.Text = text;
    d.Look.Font = Comic();
    QImage canvas(100, 400, QImage::Format_RGB32);
    QPainter p(&canvas);
    TTextLayout layout;
    DrawBalloonText(p, d, layout, QRect(0, 0, 100, 4000));
    EXPECT_EQ(layout.Lines.size(), MaxLayoutLines);
    EXPECT_EQ(layout.LineCount, 151);
}

namespace {

int AdvanceAt(const QString& text, int points) { return QFontMetrics(BalloonFontAt(Comic(), points)).horizontalAdvance(text); }

// Whether the unsplit words of Text fit a Width x Height box at Points: no word wider than
// the box and the word-wrapped lines no higher than it.
bool FitsWhole(const QString& text, int points, int width, int height)
{
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("[ \n]"))))
        if (AdvanceAt(word, points) > width)
            return false;
    return WrapBalloonText(text, BalloonFontAt(Comic(), points), width).size() * LineHeightAt(points) <= height;
}

} // namespace

TEST(BalloonText, WordsAreSplitOnlyWhenTheyCannotFitAtTheSmallestSize)
{
    struct TCase {
        const char* Text;
        QString WidthOf; // the box is as wide as this text at WidthPoints
        int WidthPoints;
        int Height;
        bool MaySplit; // a word wider than the box even at 2 points
    };
    const TCase cases[] = {
        // Split into pieces, these would fit at 70 points in a box this high.
        { "Fantastic!", "Fanta", 40, 2000, false },
        { "Unbelievable!", "Unbeli", 30, 2000, false },
        { "That is Unbelievable!", "That is", 30, 2000, false },
        { "Wow! Fantastic!", "Wow!", 50, 600, false },
        { "Hi\nFantastic! Unbelievable!", "Fantastic", 20, 400, false },
        // Far too long for the box at any size: broken between characters.
        { "Hi Pneumonoultramicroscopicsilicovolcanoconiosis", "Pneu", 2, 2000, true },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const QString text = QString::fromUtf8(c.Text);
        const int width = AdvanceAt(c.WidthOf, c.WidthPoints);
        const TFontFit fit = FindFontSize(text, Comic(), width, c.Height);
        ASSERT_GT(fit.FontSize, 0);
        QStringList words;
        for (const QString& line : text.split(u'\n'))
            words << line.split(u' ');
        QStringList pieces;
        for (const QString& line : fit.Lines)
            pieces << line.split(u' ');
        if (c.MaySplit) {
            EXPECT_GT(pieces.size(), words.size());
            EXPECT_EQ(pieces.join(QString()), words.join(QString()));
            continue;
        }
        // Every line holds whole words, in order, and the size is the largest at which the
        // whole words fit.
        EXPECT_EQ(pieces.join(u'|').toStdString(), words.join(u'|').toStdString());
        EXPECT_TRUE(FitsWhole(text, fit.FontSize, width, c.Height)) << fit.FontSize;
        if (fit.FontSize < MaxBalloonFontSize) {
            EXPECT_FALSE(FitsWhole(text, fit.FontSize + 2, width, c.Height)) << fit.FontSize;
        }
        EXPECT_EQ(fit.TotalHeight, int(fit.Lines.size()) * LineHeightAt(fit.FontSize));
    }
}
