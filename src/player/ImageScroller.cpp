#include "player/ImageScroller.h"

#include "widgets/ButtonPanel.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/SizeFit.h"
#include "platform/AtomicWrite.h"
#include "slideshow/PictureList.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr int ArrowWidth = 15;
constexpr int RepeatFirst = 500;
constexpr int RepeatNext = 200;
constexpr int SlideStep = 10;

// The record of picture K, or 0.
int RecordOfPicture(const QList<TSlideEntry>& entries, int k)
{
    int picture = 0;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].IsPicture() && picture++ == k)
            return i + 1;
    }
    return 0;
}

} // namespace


// ---------------------------------------------------------------- TClientImageScroller

TClientImageScroller::TClientImageScroller(QWidget* parent)
    : QFrame(parent)
{
    FCard = new TSlideCard(this);
    FBackButton = new TButtonPanel(this);
    FBackButton->setObjectName(QStringLiteral("BackButton"));
    FBackButton->SetCaption(Res::Text(QStringLiteral("ScrollBack")));
    FForwardButton = new TButtonPanel(this);
    FForwardButton->setObjectName(QStringLiteral("ForwardButton"));
    FForwardButton->SetCaption(Res::Text(QStringLiteral("ScrollForward")));
    for (TButtonPanel* button : {FBackButton, FForwardButton}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->installEventFilter(this);
    }
    UpdateButtons();
    LayoutControls();
}

TClientImageScroller::~TClientImageScroller() = default;

void TClientImageScroller::SetFilenames(const QStringList& names)
{
    FFilenames = names;
    UpdateButtons();
}

void TClientImageScroller::SetButtonVisible(bool visible)
{
    FButtonVisible = visible;
    if (!visible)
        StopRepeat();
    FBackButton->setVisible(visible);
    FForwardButton->setVisible(visible);
    LayoutControls();
}

void TClientImageScroller::LayoutControls()
{
    // Inside the bevel, when there is one.
    const QRect area = contentsRect();
    const int side = FButtonVisible ? ArrowWidth : 0;
    FBackButton->setGeometry(area.left(), area.top(), ArrowWidth, area.height());
    FForwardButton->setGeometry(area.right() + 1 - ArrowWidth, area.top(), ArrowWidth, area.height());
    FCard->setGeometry(area.left() + side, area.top(), qMax(0, area.width() - 2 * side), area.height());
}

void TClientImageScroller::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    LayoutControls();
}

void TClientImageScroller::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // The bevel came or went.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::ContentsRectChange)
        LayoutControls();
}

void TClientImageScroller::SetImageIndex(int index)
{
    if (index < 0 || index > FFilenames.size() - 1)
        return;
    const TScrollDirection direction = FImageIndex < index ? sdForward : sdBackward;
    if (FSpecialPaint && FCard->HasPicture())
        SlideOut(direction);
    FImageIndex = index;
    ShowImage(direction);
    emit ImageIndexChanged(FImageIndex);
}

void TClientImageScroller::SlideOut(TScrollDirection direction)
{
    TCardImage* image = FCard->Image();
    if (!image || !image->isVisible())
        return;
    const int width = FCard->width();
    // Repainted at every step, so the picture is seen to leave.
    while (direction == sdForward ? image->x() < width : image->x() + image->width() > 0) {
        image->move(image->x() + (direction == sdForward ? SlideStep : -SlideStep), image->y());
        image->repaint();
        FCard->repaint();
    }
}

void TClientImageScroller::ShowImage(TScrollDirection)
{
    const QString name = FFilenames.value(FImageIndex);
    const TDecodeResult picture = DecodeImageFile(name);
    if (picture.Ok())
        FCard->ShowPicture(picture.Image, name);
    else
        FCard->ShowError(name, picture.Status == TDecodeStatus::TooLarge);
    FCard->SetBorderSize(FBorderStyle);
    UpdateButtons();
}

void TClientImageScroller::ClearImage()
{
    FCard->ClearPicture();
}

void TClientImageScroller::UpdateButtons()
{
    FForwardButton->setEnabled(FImageIndex < FFilenames.size() - 1);
    FBackButton->setEnabled(FImageIndex > 0);
}

void TClientImageScroller::Step(int delta)
{
    const int before = FImageIndex;
    SetImageIndex(FImageIndex + delta);
    if (FImageIndex == before)
        StopRepeat();
}

void TClientImageScroller::StartRepeat(int delta)
{
    FRepeatDelta = delta;
    FRepeatTimer = std::make_unique<QTimer>();
    FRepeatTimer->setInterval(RepeatFirst);
    connect(FRepeatTimer.get(), &QTimer::timeout, this, [this] {
        FRepeatTimer->setInterval(RepeatNext);
        Step(FRepeatDelta);
    });
    FRepeatTimer->start();
    Step(delta);
}

void TClientImageScroller::StopRepeat()
{
    // Deleted later: this may run inside the timer's own signal.
    if (FRepeatTimer) {
        FRepeatTimer->stop();
        FRepeatTimer.release()->deleteLater();
    }
}

bool TClientImageScroller::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FBackButton || watched == FForwardButton) {
        auto* button = static_cast<TButtonPanel*>(watched);
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (FButtonVisible && button->isEnabled())
                StartRepeat(button == FForwardButton ? 1 : -1);
        } else if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Hide
            || event->type() == QEvent::EnabledChange) {
            if (event->type() != QEvent::EnabledChange || !button->isEnabled())
                StopRepeat();
        }
    }
    return QFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------- TPictureListScroller

TPreparedPicture PrepareContainerEntry(const QString& container, int record, QSize panel, const QString& folder)
{
    TPreparedPicture prepared;
    prepared.Container = container;
    prepared.Record = record;
    prepared.Panel = panel;
    try {
        const TPictureList reader(container);
        const QByteArray data = reader.ReadEntryData(record);
        const int sound = reader.FindSoundOf(record);
        prepared.Sound = sound >= 0 ? reader.ReadEntryData(sound + 1) : QByteArray();
        prepared.Read = true;
        if (data.size() >= 2 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8) {
            prepared.Decoded = DecodeJpegData(data);
        } else if (!folder.isEmpty()) {
            // A bitmap, PNG, WebP, TIFF or HEIF picture is read from a file (its content says
            // which): one of its own that never gets a name (a scratch copy, not flushed, dropped
            // after the decode), so the picture being shown (extracted under its entry's name) is
            // never touched and a kill leaves nothing in the folder.
            TAtomicFile scratch(AtomicWrite::NativePath(JoinPath(folder, QStringLiteral(".decoding"))),
                {.Sync = TAtomicFile::TSync::Never, .ThroughLink = false});
            if (scratch.Open() && scratch.Write(data.constData(), size_t(data.size())))
                prepared.Decoded = DecodeImageFile(QFile::decodeName(scratch.ReadPath().c_str()));
        }
        if (prepared.Decoded.Ok()) {
            const QSize size = SlideDisplaySize(prepared.Decoded.Image.size(), panel);
            prepared.Display = (size == prepared.Decoded.Image.size()
                    ? prepared.Decoded.Image
                    : TDisplayCopy::Make(prepared.Decoded.Image, size))
                                   .convertToFormat(QImage::Format_RGB32);
        }
    } catch (const TInOutError&) {
        // A damaged entry: shown as on the spot, with the card's short text.
        prepared.Read = false;
        prepared.Sound.clear();
    } catch (const std::bad_alloc&) {
        // Nothing may leave a worker; what could not be had shows as a picture that failed.
        prepared.Decoded = TDecodeResult();
        prepared.Display = QImage();
    }
    return prepared;
}

TPictureListScroller::TPictureListScroller(QWidget* parent)
    : TClientImageScroller(parent)
{
    connect(Card(), &TSlideCard::PanelResized, this, &TPictureListScroller::CardResized);
}

TPictureListScroller::~TPictureListScroller()
{
    WaitForPrefetch();
}

void TPictureListScroller::WaitForPrefetch()
{
    FPrefetch.waitForFinished();
    for (QFuture<TPreparedPicture>& abandoned : FAbandoned)
        abandoned.waitForFinished();
    FAbandoned.clear();
}

bool TPictureListScroller::PrefetchReady() const
{
    return FPrefetchRecord != 0 && FPrefetch.isValid() && FPrefetch.isFinished() && FPrefetch.resultCount() > 0
        && Card()->InnerPanel() && FPrefetchPanel == Card()->InnerPanel()->size();
}

QImage TPictureListScroller::PreparedDisplay() const
{
    return PrefetchReady() ? FPrefetch.result().Display : QImage();
}

void TPictureListScroller::SetReader(std::unique_ptr<TSoundPictureList> reader)
{
    WaitForPrefetch();
    FPrefetchRecord = 0;
    FPrefetch = {};
    FReader = std::move(reader);
    FImageIndex = -1;
    // Marked loadable again.
    Card()->SetBroken(false);
    SetFilenames(FReader ? FReader->ListEntryNames() : QStringList());
}

std::unique_ptr<TSoundPictureList> TPictureListScroller::TakeReader()
{
    WaitForPrefetch();
    FPrefetchRecord = 0;
    FPrefetch = {};
    SetFilenames({});
    FImageIndex = -1;
    return std::move(FReader);
}

void TPictureListScroller::SetBackgroundColor(unsigned color)
{
    Card()->SetBackground(color);
}

void TPictureListScroller::SetImageIndex(int index)
{
    if (!FReader)
        return;
    if (index >= 0 && index < FReader->CountPictures())
        FReader->SelectPicture(index);
    TClientImageScroller::SetImageIndex(index);
}

void TPictureListScroller::ClearImage()
{
    TClientImageScroller::ClearImage();
}

bool TPictureListScroller::ShowPrepared(int record, const QString& name)
{
    if (FPrefetchRecord != record || !FPrefetch.isValid())
        return false;
    // Started earlier for this very picture: it is done, or nearly so when asked for early.
    FPrefetch.waitForFinished();
    if (FPrefetch.resultCount() == 0)
        return false;
    const TPreparedPicture prepared = FPrefetch.result();
    if (prepared.Container != FReader->ContainerPath() || prepared.Record != record || !prepared.Read)
        return false;
    ++FPrefetchHits;
    FReader->SetCurrentSound(prepared.Sound);
    if (prepared.Decoded.Ok())
        Card()->ShowPicture(prepared.Decoded.Image, prepared.Display, prepared.Panel, name);
    else
        Card()->ShowError(name, prepared.Decoded.Status == TDecodeStatus::TooLarge);
    return true;
}

void TPictureListScroller::ShowImage(TScrollDirection)
{
    QString name;
    try {
        name = FReader->CurrentEntryName();
    } catch (const TInOutError&) {
    }
    const int record = FReader->CurrentEntry();

    if (!ShowPrepared(record, name)) {
        try {
            // Extracted just before it is shown; the picture's sound is read with it.
            FReader->ExtractEntry(record);
            const QString extracted = FReader->ExtractedFile();
            const TDecodeResult picture = DecodeImageFile(extracted);
            if (!extracted.isEmpty())
                QFile::remove(extracted);
            if (picture.Ok())
                Card()->ShowPicture(picture.Image, name);
            else
                Card()->ShowError(name, picture.Status == TDecodeStatus::TooLarge);
        } catch (const TInOutError&) {
            // A damaged entry shows the card's short text; the show goes on with the next one.
            Card()->ShowError(name, false);
        }
    }
    Card()->SetBorderSize(BorderStyle());
    UpdateButtons();

    // The next picture (the first after the last: a show may loop) is made ready meanwhile.
    try {
        const int count = FReader->CountPictures();
        if (count > 1)
            Prefetch((FImageIndex + 1) % count);
    } catch (const TInOutError&) {
    }
}

void TPictureListScroller::Prefetch(int pictureNumber)
{
    const int record = RecordOfPicture(FReader->ReadEntries(), pictureNumber);
    if (record == 0 || (record == FPrefetchRecord && FPrefetchPanel == Card()->PanelSize()))
        return;
    StartPrefetch(record);
}

void TPictureListScroller::StartPrefetch(int record)
{
    // The work before is left to end on its own: waiting for it here would hold the window.
    if (FPrefetch.isValid() && !FPrefetch.isFinished())
        FAbandoned.append(FPrefetch);
    FAbandoned.removeIf([](const QFuture<TPreparedPicture>& f) { return f.isFinished(); });
    FPrefetchRecord = record;
    FPrefetchPanel = Card()->PanelSize();
    FPrefetch = QtConcurrent::run(
        PrepareContainerEntry, FReader->ContainerPath(), record, FPrefetchPanel, FReader->TempFolder());
}

void TPictureListScroller::CardResized()
{
    // Made ready for the area the card had: again for the one it has now (going full screen).
    if (FReader && FPrefetchRecord != 0 && FPrefetchPanel != Card()->PanelSize())
        StartPrefetch(FPrefetchRecord);
}
