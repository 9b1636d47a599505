#pragma once
// A thumbnail card that never decodes in its paint: it shows its frame and caption at once,
// asks the picture loader for its picture and shows it when it arrives. A file that cannot be
// read or is too large becomes a broken card exactly as a card that loads by itself.
#include "canvas/ImageCard.h"
#include "imaging/PictureLoader.h"

class TThumbnailCard : public TImageCard {
    Q_OBJECT
public:
    // Loader: the program's shared loader unless given.
    explicit TThumbnailCard(QWidget* parent = nullptr, TPictureLoader* loader = nullptr);
    ~TThumbnailCard() override;

    // Pictures above this many pixels show "Too large".
    qint64 MaxPixels = TClientImageCard::MaxThumbnailPixels;
    TThumbnailSize ThumbnailSize = TThumbnailSize::Normal;

    // Asks for the picture as the newest request of the loader's current batch (a request
    // still waiting moves there) unless it is here already, the card is Broken, or it has no file.
    void RequestPicture();
    // Asks for the picture again (the file was changed); the old picture stays until the new one
    // arrives. False for a Broken card, which has to be made anew.
    bool Reload();
    // A picture has been asked for and not yet delivered.
    bool PicturePending() const { return FTicket != 0; }
    // The loader's answer has been applied (a picture, or Broken, or nothing for a missing file).
    bool PictureDelivered() const { return FDelivered; }
    bool PictureFromCache() const { return FFromCache; }
    TPictureLoader* Loader() const { return FLoader; }

    // The picture of a request: builds the controls and asks the loader.
    void LoadImage() override;

signals:
    // After the loader's answer has been applied; the card may be Broken now.
    void OnPictureDelivered(TThumbnailCard* card);

private:
    void ApplyPicture(const TPicture& picture);
    void CancelRequest();

    QPointer<TPictureLoader> FLoader;
    TPictureTicket FTicket = 0;
    QString FRequested; // the file of the pending request
    bool FDelivered = false;
    bool FFromCache = false;
};
