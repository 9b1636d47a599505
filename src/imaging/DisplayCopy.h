#pragma once
// The display copy of a photo: the picture a screen shows of it, reduced once after (or along)
// its decode, and the rules for its size. The editing canvas, the player and the command
// line's render all show the copies made here.
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

#include "imaging/Codecs.h"
#include "imaging/PlainPixels.h"

struct TDisplayCopy {
    // --- the screen used for display copies (the primary screen unless set) ---
    static void SetScreenSize(QSize size); // an empty size returns to the primary screen
    static QSize ScreenSize();
    // The screen's device pixels per logical pixel (the primary screen's unless set; 0 returns
    // to it): display copies are made at device pixels, so a HiDPI screen shows them sharp.
    static void SetDisplayRatio(qreal ratio);
    static qreal DisplayRatio();

    static constexpr qint64 MaxPixels = Plain::MaxDisplayPixels;
    // Display copy size: fitted into Screen, then cut in 0.98 steps down to 786,432 pixels;
    // the picture's own size when it is smaller in both directions. At a Ratio above 1 the
    // screen and the limit are taken in device pixels (Screen x Ratio, 786,432 x Ratio
    // squared): the copy a screen of Ratio 1 shows, at its device resolution.
    static QSize SizeFor(QSize picture, QSize screen, qreal ratio = 1.0);
    // The device pixel ratio of that display copy: it is shown at the logical size the copy
    // for a screen of ratio 1 has (so a photo smaller than the screen keeps its shown size and
    // scale), with as many of the photo's own pixels as the device has room for.
    static qreal CopyRatio(QSize picture, QSize screen, qreal ratio);
    // The display copy of a photo at Size (24-bit).
    static QImage Make(const QImage& photo, QSize size);
    // The same, taking a copy made during the photo's decode (TDisplayCopyMaker) when it has
    // that size.
    static QImage Make(const QImage& photo, QSize size, const QImage& made);
};

// Makes a photo's display copy while the decoder hands out its rows: a second thread follows
// the decode, box-reducing each K-row band as soon as it is made and area-averaging the copy's
// rows as soon as their bands are there, so the copy is ready when the decode ends. The same
// picture as TDisplayCopy::Make of the decoded photo at TDisplayCopy::SizeFor(photo, Screen).
class TDisplayCopyMaker : public TRowSink {
public:
    // Ratio: the screen's device pixels per logical pixel (the copy is made at device pixels).
    explicit TDisplayCopyMaker(QSize screen, qreal ratio = 1.0);
    ~TDisplayCopyMaker() override;
    void Start(QSize size) override;
    void Rows(const uchar* const* rows, int first, int count) override;
    void End() override;
    // The display copy; null when no reduction was to be made along the way (the photo less
    // than twice the copy's size), or the decode did not hand out every row.
    QImage Finish();

private:
    struct TWork;
    QSize FScreen;
    qreal FRatio = 1.0;
    std::unique_ptr<TWork> FWork;
};

// A photo decoded for editing: the whole photo with its display copy for that screen made
// along the decode (TDisplayCopyMaker) in DisplayCopy. Runs on the caller's thread.
TDecodeResult DecodeForEditing(const QString& file, QSize screen, qreal ratio = 1.0);
