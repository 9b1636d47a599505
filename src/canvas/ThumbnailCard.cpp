#include "canvas/ThumbnailCard.h"

#include "common/Paths.h"

#include <QFileInfo>

TThumbnailCard::TThumbnailCard(QWidget* parent, TPictureLoader* loader)
    : TImageCard(parent)
    , FLoader(loader ? loader : &TPictureLoader::Shared())
{
    SetHighQuality(false);
}

TThumbnailCard::~TThumbnailCard()
{
    CancelRequest();
}

void TThumbnailCard::CancelRequest()
{
    if (FTicket && FLoader)
        FLoader->Cancel(FTicket);
    FTicket = 0;
}

void TThumbnailCard::LoadImage()
{
    // Same guard as a card that loads by itself; the decoding itself happens elsewhere.
    if (FBroken || FLoading)
        return;
    BuildInnerControls();
    RouteClicks();
    UpdateCaptionStrip();
    // The panel's hint does not wait for the picture.
    if (!FFilename.isEmpty())
        FInnerPanel->SetHint(Hint().isEmpty() ? FileNameOfPath(FFilename).toUpper() : Hint(), ShowHint());
    FImage->SetTransparent(true);
    if (FRequested != FFilename) {
        // Another file: the old picture must not stay on the card while the new one loads.
        FImage->SetPicture(QImage());
        FDelivered = false;
    }
    RequestPicture();
}

void TThumbnailCard::RequestPicture()
{
    if (FBroken || !FLoader)
        return;
    if (FDelivered && FRequested == FFilename)
        return;
    if (FTicket && FRequested == FFilename) {
        // Asked already: a waiting request moves up, one being decoded is not started over.
        FLoader->Promote(FTicket);
        return;
    }
    CancelRequest();
    FDelivered = false;
    FRequested = FFilename;
    if (FFilename.isEmpty())
        return;
    TPictureRequest request;
    request.FileName = FFilename;
    request.Size = ThumbnailSize;
    request.MaxPixels = MaxPixels;
    FTicket = FLoader->Request(request, this, [this](const TPicture& picture) { ApplyPicture(picture); });
}

bool TThumbnailCard::Reload()
{
    if (FBroken)
        return false;
    CancelRequest();
    FDelivered = false;
    RequestPicture();
    return true;
}

void TThumbnailCard::ApplyPicture(const TPicture& picture)
{
    FTicket = 0;
    if (picture.FileName != FFilename || FBroken)
        return; // a late answer for a file the card no longer shows
    FDelivered = true;
    FFromCache = picture.FromDiskCache || picture.FromMemoryCache;
    if (!FInnerPanel || !FImage)
        BuildInnerControls();
    if (picture.Missing) {
        UpdateCaptionStrip();
        emit OnPictureDelivered(this);
        return;
    }
    if (!picture.Ok()) {
        ShowLoadError(picture.Status == TDecodeStatus::TooLarge);
        FInnerPanel->OnClick = [this] { CardClick(); };
        update();
        emit OnPictureDelivered(this);
        return;
    }
    FIsJpeg = FFilename.toUpper().contains(QStringLiteral(".JPG"));
    // The bottom-left colour key is a bitmap's; a PNG, WebP, TIFF or HEIF photo shows whole.
    const QString suffix = QFileInfo(FFilename).suffix().toLower();
    FImage->SetTransparent(suffix == QLatin1String("bmp") || suffix.isEmpty());
    FImage->SetPicture(picture.Image, picture.IsJpeg);
    FitImage();
    FInnerPanel->SetHint(Hint().isEmpty() ? FileNameOfPath(FFilename).toUpper() : Hint(), ShowHint());
    RouteClicks();
    // The picture may come before the card's first paint: the caption strip comes with it.
    UpdateCaptionStrip();
    update();
    emit OnPictureDelivered(this);
}
