// What the painters put on the canvas, checked at a few decisive pixels, plus rendered
// pictures of every kind for a person to look at.
#include "ObjectTestSupport.h"
#include "objects/BalloonPainter.h"

#include <QPainter>
#include <QTest>

using namespace ObjectTest;

namespace {

TBalloonData Data(TBalloonType type, int w, int h, TBalloonFocus focus, bool filled, const QString& text = {})
{
    EnsureFonts();
    TBalloonData d;
    d.Shape.Type = type;
    d.Shape.Width = w;
    d.Shape.Height = h;
    d.Shape.FocusSize = type == btText ? 0 : 20;
    QPoint unused;
    d.Shape.Focus = bfNone;
    ChangeFocus(d.Shape, unused, focus);
    d.Shape.Width = w;
    d.Shape.Height = h;
    d.Look.ColorSet = filled;
    d.Look.BalloonColor = QColor(255, 240, 120);
    d.Look.Text = text;
    d.Look.Font = QFont(QStringLiteral("Comic Sans MS"));
    d.Look.FontColor = QColor(200, 0, 0);
    return d;
}

QImage Paint(const TBalloonData& d, QColor background = Qt::white, int margin = 0, bool* fits = nullptr)
{
    QImage image(d.Shape.Width + 2 * margin, d.Shape.Height + 2 * margin, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    PrepareBalloonPainter(p, d, d.Shape.LineWidth);
    TTextLayout layout;
    const bool f = DrawBalloon(p, d, layout, QRect(margin, margin, d.Shape.Width, d.Shape.Height));
    if (fits)
        *fits = f;
    return image;
}

const QColor Fill(255, 240, 120);
const QColor TextRed(200, 0, 0);

} // namespace

TEST(BalloonPaint, TalkPointerOpensIntoTheBody)
{
    // 180 x 120 pointing down: base points (80, 98) and (100, 98), tip (90, 120).
    const QImage open = Paint(Data(btTalk, 180, 120, bfBottom, false));
    EXPECT_TRUE(IsDark(open.pixel(50, 98)));       // the body's bottom edge
    EXPECT_TRUE(IsDark(open.pixel(0, 50)));        // its left edge
    EXPECT_TRUE(Near(open.pixel(90, 98), qRgb(255, 255, 255), 10)); // no outline across the base
    EXPECT_TRUE(Near(open.pixel(90, 108), qRgb(255, 255, 255), 10)); // inside the pointer
    EXPECT_TRUE(IsDark(open.pixel(85, 109)) || IsDark(open.pixel(86, 109))); // its left side
    EXPECT_TRUE(Near(open.pixel(60, 115), qRgb(255, 255, 255), 10)); // beside the pointer

    const QImage filled = Paint(Data(btTalk, 180, 120, bfBottom, true));
    EXPECT_TRUE(Near(filled.pixel(90, 98), Fill.rgb(), 10));
    EXPECT_TRUE(Near(filled.pixel(90, 110), Fill.rgb(), 10));
    EXPECT_TRUE(Near(filled.pixel(90, 50), Fill.rgb(), 10));
    EXPECT_TRUE(Near(filled.pixel(1, 1), qRgb(255, 255, 255), 10)); // outside the rounded corner
    EXPECT_TRUE(IsDark(filled.pixel(50, 98)));

    // Pointing right: the right edge opens between (198, 40) and (198, 60).
    const QImage right = Paint(Data(btTalk, 220, 100, bfRight, false));
    EXPECT_TRUE(IsDark(right.pixel(198, 34)));
    EXPECT_TRUE(Near(right.pixel(198, 50), qRgb(255, 255, 255), 10));
    EXPECT_TRUE(IsDark(right.pixel(219, 50)) || IsDark(right.pixel(218, 50))); // the tip
}

TEST(BalloonPaint, TalkWithoutBorderPaintsNothing)
{
    TBalloonData d = Data(btTalk, 180, 120, bfBottom, true, QStringLiteral("Hidden"));
    d.Look.BorderVisible = false;
    const QImage image = Paint(d);
    EXPECT_EQ(CountColour(image, image.rect(), Qt::white, 0), image.width() * image.height());
}

TEST(BalloonPaint, ThoughtBubblesOnlyForDiagonals)
{
    // Bubbles of the 200 x 120 bottom-right balloon: (155, 65)-(185, 98) and (185, 98)-(200, 120).
    const QImage diagonal = Paint(Data(btThink, 200, 120, bfBottomRight, true));
    EXPECT_TRUE(Near(diagonal.pixel(192, 109), Fill.rgb(), 10)); // small bubble's centre
    EXPECT_TRUE(Near(diagonal.pixel(170, 90), Fill.rgb(), 10));  // large bubble, below the body
    EXPECT_TRUE(Near(diagonal.pixel(90, 50), Fill.rgb(), 10));   // body
    EXPECT_TRUE(Near(diagonal.pixel(2, 2), qRgb(255, 255, 255), 10));

    const QImage straight = Paint(Data(btThink, 200, 120, bfBottom, true));
    EXPECT_TRUE(Near(straight.pixel(100, 112), qRgb(255, 255, 255), 10)); // no pointer, no bubble
    EXPECT_TRUE(Near(straight.pixel(100, 50), Fill.rgb(), 10));
}

TEST(BalloonPaint, StressOutline)
{
    const QImage image = Paint(Data(btScreem, 300, 150, bfNone, true));
    EXPECT_TRUE(Near(image.pixel(150, 75), Fill.rgb(), 10));
    EXPECT_TRUE(Near(image.pixel(2, 37), qRgb(255, 255, 255), 10));  // between two spikes
    EXPECT_TRUE(Near(image.pixel(150, 3), qRgb(255, 255, 255), 10)); // the notch at the top middle
    EXPECT_TRUE(IsDark(image.pixel(0, 0)));                          // a spike's point
    EXPECT_TRUE(IsDark(image.pixel(299, 149)));
}

TEST(BalloonPaint, TextFrameVisibility)
{
    // On screen an unfilled text field shows a dotted frame; locked for a save it shows none.
    TBalloonData d = Data(btText, 180, 100, bfNone, false);
    const QImage screen = Paint(d);
    const int dots = CountColour(screen, QRect(0, 0, 180, 1), Qt::black, 60);
    EXPECT_GT(dots, 20);
    EXPECT_LT(dots, 160);
    d.Look.PaintLock = true;
    const QImage saved = Paint(d);
    EXPECT_EQ(CountColour(saved, saved.rect(), Qt::white, 0), 180 * 100);
    d.Look.PaintLock = false;
    d.Look.Printing = true;
    const QImage printed = Paint(d);
    EXPECT_EQ(CountColour(printed, printed.rect(), Qt::white, 0), 180 * 100);

    // A chosen line colour is always drawn, solid.
    d.Look.LineColorSet = true;
    d.Look.LineColor = Qt::blue;
    d.Look.PaintLock = true;
    const QImage lined = Paint(d);
    EXPECT_EQ(CountColour(lined, QRect(2, 0, 176, 1), Qt::blue, 30), 176);

    // Filled without a line colour: the fill without an outline in a saved photo.
    TBalloonData f = Data(btText, 180, 100, bfNone, true);
    f.Look.PaintLock = true;
    const QImage filled = Paint(f);
    EXPECT_TRUE(Near(filled.pixel(90, 0), Fill.rgb(), 10));
    EXPECT_TRUE(Near(filled.pixel(0, 50), Fill.rgb(), 10));
    f.Look.PaintLock = false;
    const QImage filledScreen = Paint(f);
    EXPECT_LT(CountColour(filledScreen, QRect(0, 0, 180, 1), Fill, 10), 180); // dotted on top
}

TEST(BalloonPaint, TextIsCentredOnTheBodyAndReportsItsFit)
{
    bool fits = false;
    const QImage image = Paint(Data(btTalk, 220, 100, bfRight, false, QStringLiteral("Hi there")), Qt::white, 0, &fits);
    EXPECT_TRUE(fits);
    const QRect text = BoundsOfColour(image, TextRed, 80);
    ASSERT_FALSE(text.isEmpty());
    // The body is 0..199 wide and 0..99 high.
    EXPECT_NEAR(text.center().x(), 100, 6);
    EXPECT_NEAR(text.center().y(), 50, 10);
    EXPECT_GT(text.height(), 25); // a large size was chosen

    QString many;
    for (int i = 0; i < 80; ++i)
        many += QStringLiteral("word ");
    Paint(Data(btTalk, 220, 100, bfRight, false, many), Qt::white, 0, &fits);
    EXPECT_FALSE(fits);
}

TEST(BalloonPaint, RotatedTextRunsAcross)
{
    TBalloonData d = Data(btText, 100, 300, bfNone, false, QStringLiteral("Turned text"));
    for (TRotateType r : {rt90, rt270}) {
        d.Look.RotateType = r;
        const QRect text = BoundsOfColour(Paint(d), TextRed, 80);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_GT(text.height(), 2 * text.width()) << r;
        EXPECT_NEAR(text.center().y(), 150, 25) << r;
        EXPECT_NEAR(text.center().x(), 50, 15) << r;
    }
    TBalloonData flat = Data(btText, 300, 100, bfNone, false, QStringLiteral("Turned text"));
    flat.Look.RotateType = rt180;
    const QRect upside = BoundsOfColour(Paint(flat), TextRed, 80);
    ASSERT_FALSE(upside.isEmpty());
    EXPECT_GT(upside.width(), 2 * upside.height());
    EXPECT_NEAR(upside.center().x(), 150, 20);
}

TEST(BalloonPaint, ArtifactsForAPerson)
{
    struct TItem {
        const char* Name;
        TBalloonData D;
    };
    const QString text = QStringLiteral("Hello! Who took my sandwich?");
    QList<TItem> items;
    items.append({"talk-bottom-filled", Data(btTalk, 180, 120, bfBottom, true, text)});
    items.append({"talk-right-open", Data(btTalk, 220, 100, bfRight, false, text)});
    const TBalloonFocus all[] = {bfTopLeft, bfTop, bfTopRight, bfLeft, bfRight, bfBottomLeft, bfBottom, bfBottomRight};
    int i = 0;
    for (TBalloonFocus f : all)
        items.append({nullptr, Data(btTalk, 220, 140, f, true, QStringLiteral("Pointer %1").arg(++i))});
    items.append({"think-bottomright", Data(btThink, 240, 150, bfBottomRight, true, QStringLiteral("Hmm... pizza?"))});
    items.append({"think-topleft-open", Data(btThink, 240, 150, bfTopLeft, false, QStringLiteral("What if..."))});
    items.append({"stress", Data(btScreem, 300, 150, bfNone, true, QStringLiteral("BOOM!"))});
    TBalloonData rotated = Data(btText, 120, 260, bfNone, false, QStringLiteral("Up the wall"));
    rotated.Look.RotateType = rt90;
    items.append({"text-rt90", rotated});
    items.append({"text-frame", Data(btText, 260, 100, bfNone, false, QStringLiteral("Plain text field\nsecond line"))});

    // One sheet with every kind on a soft background, and one file per kind.
    QImage sheet(1000, 900, QImage::Format_RGB32);
    sheet.fill(QColor(140, 180, 220));
    QPainter p(&sheet);
    int x = 10, y = 10, rowHeight = 0;
    int n = 0;
    QList<QRect> areas;
    QList<bool> fitted;
    for (TItem& item : items) {
        if (x + item.D.Shape.Width > sheet.width()) {
            x = 10;
            y += rowHeight + 15;
            rowHeight = 0;
        }
        PrepareBalloonPainter(p, item.D, item.D.Shape.LineWidth);
        TTextLayout layout;
        const QRect area(x, y, item.D.Shape.Width, item.D.Shape.Height);
        areas.append(area);
        fitted.append(DrawBalloon(p, item.D, layout, area));
        x += item.D.Shape.Width + 15;
        rowHeight = std::max(rowHeight, item.D.Shape.Height);
        if (item.Name)
            SaveArtifact(Paint(item.D, QColor(140, 180, 220), 6), QStringLiteral("balloon-%1.png").arg(item.Name));
        ++n;
    }
    p.end();
    SaveArtifact(sheet, QStringLiteral("balloon-sheet.png"));

    // What a person would look for on the sheet: every balloon carries its text, fitted at a
    // readable size, inside its own area; a filled body shows its colour, an open one the
    // background; every kind but the plain text field has a dark outline.
    const QColor background(140, 180, 220);
    ASSERT_EQ(areas.size(), items.size());
    for (qsizetype k = 0; k < items.size(); ++k) {
        const TBalloonData& d = items.at(k).D;
        const QRect area = areas.at(k);
        SCOPED_TRACE(items.at(k).Name ? items.at(k).Name : qPrintable(d.Look.Text));
        EXPECT_TRUE(fitted.at(k));
        const QRect text = BoundsOfColour(sheet.copy(area), d.Look.FontColor, 60);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_GE(CountColour(sheet, area, d.Look.FontColor, 60), 40);
        const int quarter = area.width() * area.height() / 4;
        if (d.Look.ColorSet) {
            EXPECT_GE(CountColour(sheet, area, d.Look.BalloonColor, 10), quarter);
        } else {
            EXPECT_EQ(CountColour(sheet, area, d.Look.BalloonColor, 10), 0);
            EXPECT_GE(CountColour(sheet, area, background, 10), quarter);
        }
        if (d.Shape.Type != btText) {
            EXPECT_GE(CountColour(sheet, area, Qt::black, 60), area.width());
        }
        // The turned text field reads from bottom to top: its text is taller than wide.
        if (d.Look.RotateType == rt90) {
            EXPECT_GT(text.height(), 2 * text.width());
        } else {
            EXPECT_GT(text.width(), text.height() / 2);
        }
    }
    // Nothing is drawn outside the balloons' areas.
    QRegion covered;
    for (const QRect& area : areas)
        covered += area;
    for (int yy = 0; yy < sheet.height(); yy += 3)
        for (int xx = 0; xx < sheet.width(); xx += 3)
            if (!covered.contains(QPoint(xx, yy))) {
                ASSERT_EQ(sheet.pixel(xx, yy), background.rgb()) << xx << "," << yy;
            }
}
