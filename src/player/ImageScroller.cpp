#include "player/ImageScroller.h"

#include "widgets/ButtonPanel.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/SizeFit.h"
#include "slideshow/PictureList.h"

#include <QApplication>
#include <QMouseEvent>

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

// What reading a container's entry on the loader's worker found; the owner reads it once the
// result has come.
struct TEntryRead {
    bool Read = false; // the entry's bytes (and its sound's, when asked for) were read
    QByteArray Sound;
};

// Entry Record of Container as the card shows it in an area of Panel, its bytes (and with
// WithSound its sound's) read on the worker.
TPictureRequest EntryRequest(
    const QString& container, int record, QSize panel, const QString& folder, std::shared_ptr<TEntryRead> read, bool withSound)
{
    TPictureRequest request;
    request.FileName = container;
    request.Scratch = folder;
    request.DisplaySize = [panel](QSize picture) { return SlideDisplaySize(picture, panel); };
    request.Bytes = [container, record, read = std::move(read), withSound] {
        const TPictureList reader(container);
        QByteArray data = reader.ReadEntryData(record);
        if (withSound) {
            const int sound = reader.FindSoundOf(record);
            read->Sound = sound >= 0 ? reader.ReadEntryData(sound + 1) : QByteArray();
        }
        read->Read = true;
        return data;
    };
    return request;
}

TPreparedPicture Prepared(const TPicture& picture, const QString& container, int record, QSize panel, const TEntryRead& read)
{
    TPreparedPicture prepared;
    prepared.Container = container;
    prepared.Record = record;
    prepared.Panel = panel;
    // A damaged entry is shown as on the spot, with the card's short text.
    prepared.Read = read.Read;
    if (read.Read)
        prepared.Sound = read.Sound;
    prepared.Decoded.Status = picture.Status;
    prepared.Decoded.Error = picture.Error;
    prepared.Decoded.FullSize = picture.FullSize;
    prepared.Decoded.CorruptData = picture.Damaged;
    if (picture.Ok()) {
        prepared.Decoded.Image = picture.Image;
        prepared.Display = picture.Display;
    }
    return prepared;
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

TClientImageScroller::~TClientImageScroller()
{
    CancelPicture();
}

TPictureLoader& TClientImageScroller::Loader()
{
    return TPictureLoader::Shared();
}

void TClientImageScroller::RequestPicture(const TPictureRequest& request, const QString& name, QSize panel)
{
    CancelPicture();
    FShowName = name;
    FShowPanel = panel;
    // Before any picture asked for earlier (the next one being made ready among them).
    Loader().BeginBatch();
    FShowTicket = Loader().Request(request, this, [this](const TPicture& picture) {
        FShowTicket = 0;
        ShowLoaded(picture, FShowName, FShowPanel);
    });
}

void TClientImageScroller::CancelPicture()
{
    if (FShowTicket != 0)
        Loader().Cancel(FShowTicket);
    FShowTicket = 0;
}

void TClientImageScroller::WaitForPicture()
{
    if (FShowTicket == 0)
        return;
    Loader().Wait(FShowTicket);
    // The result is on its way to this thread: taken now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TClientImageScroller::ShowLoaded(const TPicture& picture, const QString& name, QSize panel)
{
    if (picture.Ok())
        FCard->ShowPicture(picture.Image, picture.Display, panel, name);
    else
        FCard->ShowError(name, picture.Status == TDecodeStatus::TooLarge);
    FCard->SetBorderSize(FBorderStyle);
    emit PictureArrived();
}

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
    const QSize panel = FCard->PanelSize();
    TPictureRequest request;
    request.FileName = name;
    request.DisplaySize = [panel](QSize picture) { return SlideDisplaySize(picture, panel); };
    RequestPicture(request, name, panel);
    FCard->SetBorderSize(FBorderStyle);
    UpdateButtons();
}

void TClientImageScroller::ClearImage()
{
    // A picture still on its way would come into the emptied card.
    CancelPicture();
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
    auto read = std::make_shared<TEntryRead>();
    TPicture picture;
    try {
        picture = TPictureLoader::Decode(EntryRequest(container, record, panel, folder, read, true));
    } catch (const TInOutError&) {
        // A damaged entry: shown as on the spot, with the card's short text.
    } catch (const std::bad_alloc&) {
        // What could not be had shows as a picture that failed.
    }
    return Prepared(picture, container, record, panel, *read);
}

TPictureListScroller::TPictureListScroller(QWidget* parent)
    : TClientImageScroller(parent)
{
    connect(Card(), &TSlideCard::PanelResized, this, &TPictureListScroller::CardResized);
}

TPictureListScroller::~TPictureListScroller()
{
    DropRequests();
}

void TPictureListScroller::DropRequests()
{
    for (TPictureTicket* ticket : {&FPrefetchTicket, &FShowTicket}) {
        if (*ticket == 0)
            continue;
        Loader().Cancel(*ticket);
        Loader().Wait(*ticket);
        *ticket = 0;
    }
    FPrepared.reset();
    FPrefetchRecord = 0;
}

void TPictureListScroller::WaitForPrefetch()
{
    for (TPictureTicket ticket : {FPrefetchTicket, FShowTicket})
        if (ticket != 0)
            Loader().Wait(ticket);
    // Their results are on their way to this thread: taken now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

bool TPictureListScroller::PrefetchReady() const
{
    return FPrefetchRecord != 0 && FPrepared && FPrepared->Record == FPrefetchRecord && Card()->InnerPanel()
        && FPrefetchPanel == Card()->InnerPanel()->size();
}

QImage TPictureListScroller::PreparedDisplay() const
{
    return PrefetchReady() ? FPrepared->Display : QImage();
}

void TPictureListScroller::SetReader(std::unique_ptr<TSoundPictureList> reader)
{
    DropRequests();
    FReader = std::move(reader);
    FImageIndex = -1;
    // Marked loadable again.
    Card()->SetBroken(false);
    SetFilenames(FReader ? FReader->ListEntryNames() : QStringList());
}

std::unique_ptr<TSoundPictureList> TPictureListScroller::TakeReader()
{
    DropRequests();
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
    if (FPrefetchRecord != record || !FPrepared || FPrepared->Record != record)
        return false;
    const TPreparedPicture& prepared = *FPrepared;
    if (prepared.Container != FReader->ContainerPath() || !prepared.Read)
        return false;
    ++FPrefetchHits;
    FReader->SetCurrentSound(prepared.Sound);
    if (prepared.Decoded.Ok())
        Card()->ShowPicture(prepared.Decoded.Image, prepared.Display, prepared.Panel, name);
    else
        Card()->ShowError(name, prepared.Decoded.Status == TDecodeStatus::TooLarge);
    return true;
}

bool TPictureListScroller::AdoptPrefetch(int record, const QString& name)
{
    if (FPrefetchRecord != record || FPrefetchTicket == 0)
        return false;
    // Asked for early: the picture being made ready becomes the one shown when it comes,
    // never waited for here; its sound is read now, so that it plays with the step.
    ++FPrefetchHits;
    ReadSoundNow(record);
    FShowTicket = FPrefetchTicket;
    FShowName = name;
    FShowPanel = FPrefetchPanel;
    FPrefetchTicket = 0;
    FPrefetchRecord = 0;
    return true;
}

void TPictureListScroller::ReadSoundNow(int record)
{
    // Read straight into memory: no file of the sound is ever written. A sound that cannot be
    // read is none, never the picture before's.
    QByteArray sound;
    try {
        const int index = FReader->FindSoundOf(record);
        if (index >= 0)
            sound = FReader->ReadEntryData(index + 1);
    } catch (const TInOutError&) {
    }
    FReader->SetCurrentSound(sound);
}

void TPictureListScroller::ShowImage(TScrollDirection)
{
    QString name;
    try {
        name = FReader->CurrentEntryName();
    } catch (const TInOutError&) {
    }
    const int record = FReader->CurrentEntry();

    // A picture asked for before and not yet come is not shown any more.
    CancelPicture();
    if (!ShowPrepared(record, name) && !AdoptPrefetch(record, name)) {
        // Decoded by the loader now (a damaged entry comes back as the card's short text); its
        // sound is read at once.
        ReadSoundNow(record);
        const QSize panel = Card()->PanelSize();
        RequestPicture(EntryRequest(FReader->ContainerPath(), record, panel, FReader->TempFolder(),
                           std::make_shared<TEntryRead>(), false),
            name, panel);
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
    // The work before is cancelled: one under way ends on its own, its result dropped; waiting
    // for it here would hold the window.
    if (FPrefetchTicket != 0)
        Loader().Cancel(FPrefetchTicket);
    FPrepared.reset();
    FPrefetchRecord = record;
    FPrefetchPanel = Card()->PanelSize();
    const QString container = FReader->ContainerPath();
    const QSize panel = FPrefetchPanel;
    auto read = std::make_shared<TEntryRead>();
    auto ticket = std::make_shared<TPictureTicket>(0);
    *ticket = FPrefetchTicket = Loader().Request(EntryRequest(container, record, panel, FReader->TempFolder(), read, true),
        this, [this, container, record, panel, read, ticket](const TPicture& picture) {
            if (*ticket == FShowTicket) {
                // Asked for before it was ready: shown now.
                FShowTicket = 0;
                ShowLoaded(picture, FShowName, FShowPanel);
            } else if (*ticket == FPrefetchTicket) {
                FPrefetchTicket = 0;
                FPrepared = Prepared(picture, container, record, panel, *read);
            }
        });
}

void TPictureListScroller::CardResized()
{
    // Made ready for the area the card had: again for the one it has now (going full screen).
    if (FReader && FPrefetchRecord != 0 && FPrefetchPanel != Card()->PanelSize())
        StartPrefetch(FPrefetchRecord);
}
