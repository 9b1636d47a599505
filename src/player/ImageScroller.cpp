#include "player/ImageScroller.h"

#include "common/ButtonPanel.h"
#include "common/ResourceText.h"
#include "common/SysOrvan.h"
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

// ---------------------------------------------------------------- TSlideCard

TSlideCard::TSlideCard(QWidget* parent)
    : TClientImageCard(parent)
{
    SetHighQuality(true);
    SetBorderSize(0);
    SetFrameVisible(false);
    FitDisplayToPanel = true;
    ShowBusyCursor = false;
}

void TSlideCard::SetBackground(unsigned color)
{
    SetColor(color);
    BuildInnerControls();
    InnerPanel()->SetColor(color);
}

void TSlideCard::ShowPicture(const QImage& picture, const QString& name)
{
    if (picture.isNull()) {
        ShowError(name, false);
        return;
    }
    FFilename = name;
    SetBroken(false);
    BuildInnerControls();
    InnerPanel()->SetText(QString());
    FullPicture = picture;
    MakeDisplayCopy();
}

void TSlideCard::ShowError(const QString& name, bool tooLarge)
{
    FullPicture = QImage();
    FFilename = name;
    BuildInnerControls();
    ShowLoadError(tooLarge);
}

void TSlideCard::ClearPicture()
{
    FullPicture = QImage();
    FFilename.clear();
    BuildInnerControls();
    InnerPanel()->SetText(QString());
    InnerPanel()->SetHint(QString(), false);
    if (TCardImage* image = Image())
        image->hide();
    // Nothing to load until the next picture is handed over.
    SetBroken(true);
    FShownPanel = QSize();
}

void TSlideCard::MakeDisplayCopy()
{
    if (FullPicture.isNull() || !InnerPanel())
        return;
    const QSize panel = InnerPanel()->size();
    QSize size = FullPicture.size();
    if (!panel.isEmpty() && (size.width() > panel.width() || size.height() > panel.height()))
        size = FitInBox(size, panel.width(), panel.height());
    if (size.isEmpty())
        size = QSize(1, 1);
    ReplaceImage(size);
    SetDisplayPicture(size == FullPicture.size()
            ? FullPicture
            : FullPicture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    FShownPanel = panel;
    FitImage();
}

void TSlideCard::resizeEvent(QResizeEvent* event)
{
    TClientImageCard::resizeEvent(event);
    if (HasPicture() && InnerPanel() && InnerPanel()->size() != FShownPanel)
        MakeDisplayCopy();
}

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

TDecodedEntry DecodeContainerEntry(const QString& container, int record, const QString& folder)
{
    TDecodedEntry decoded;
    decoded.Container = container;
    decoded.Record = record;
    if (folder.isEmpty())
        return decoded;
    try {
        const QByteArray data = TPictureList(container).ReadEntryData(record);
        // A name of its own, so the picture being shown (extracted under its entry's name) is
        // never touched.
        QFile file(JoinPath(folder, QStringLiteral(".decoding-%1").arg(record)));
        file.remove();
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(data) != data.size()) {
            file.remove();
            return decoded;
        }
        file.close();
        decoded.Result = DecodeImageFile(file.fileName());
        file.remove();
    } catch (const TInOutError&) {
        decoded.Result = TDecodeResult();
    }
    return decoded;
}

TPictureListScroller::TPictureListScroller(QWidget* parent)
    : TClientImageScroller(parent)
{
}

TPictureListScroller::~TPictureListScroller()
{
    WaitForPrefetch();
}

void TPictureListScroller::WaitForPrefetch()
{
    FPrefetch.waitForFinished();
}

void TPictureListScroller::SetReader(std::unique_ptr<TSoundPictureList> reader)
{
    WaitForPrefetch();
    FPrefetchRecord = 0;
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

void TPictureListScroller::ShowImage(TScrollDirection)
{
    QString name;
    try {
        name = FReader->CurrentEntryName();
    } catch (const TInOutError&) {
    }
    const int record = FReader->CurrentEntry();
    const QString container = FReader->ContainerPath();

    std::optional<TDecodeResult> ready;
    if (FPrefetchRecord == record && !FPrefetch.isCanceled()) {
        // Started earlier for this very picture: it is done or nearly so.
        FPrefetch.waitForFinished();
        if (FPrefetch.future().resultCount() > 0) {
            const TDecodedEntry decoded = FPrefetch.result();
            if (decoded.Container == container && decoded.Record == record && decoded.Result.Ok())
                ready = decoded.Result;
        }
    }

    try {
        // Extracted just before it is shown; the picture's sound is read with it.
        FReader->ExtractEntry(record);
        const QString extracted = FReader->ExtractedFile();
        if (ready) {
            ++FPrefetchHits;
        } else {
            ready = DecodeImageFile(extracted);
        }
        if (!extracted.isEmpty())
            QFile::remove(extracted);
        if (ready->Ok())
            Card()->ShowPicture(ready->Image, name);
        else
            Card()->ShowError(name, ready->Status == TDecodeStatus::TooLarge);
    } catch (const TInOutError&) {
        // A damaged entry shows the card's short text; the show goes on with the next one.
        Card()->ShowError(name, false);
    }
    Card()->SetBorderSize(BorderStyle());
    UpdateButtons();

    // The next picture (the first after the last: a show may loop) is decoded meanwhile.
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
    if (record == 0 || record == FPrefetchRecord)
        return;
    WaitForPrefetch();
    FPrefetchRecord = record;
    FPrefetch.setFuture(QtConcurrent::run(DecodeContainerEntry, FReader->ContainerPath(), record, FReader->TempFolder()));
}
