#pragma once
// The picture scroller: one picture of an indexed list of picture files on an image card, with
// optional arrow buttons that step through the list. TPictureListScroller takes its pictures
// from a slideshow container: the next picture is made ready in the background (read, decoded
// and fitted to the card), so the show's step to it only hands it over. Every picture is
// decoded by the picture loader, never on the window's thread: one that was not made ready is
// asked for at its step and shown when it comes, the picture before staying until then.
#include "imaging/Codecs.h"
#include "imaging/PictureLoader.h"
#include "canvas/SlideCard.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

class TButtonPanel;
class TSoundPictureList;

enum TScrollDirection { sdBackward, sdForward };

class TClientImageScroller : public QFrame {
    Q_OBJECT
public:
    explicit TClientImageScroller(QWidget* parent = nullptr);
    ~TClientImageScroller() override;

    QStringList Filenames() const { return FFilenames; }
    void SetFilenames(const QStringList& names);
    int ImageIndex() const { return FImageIndex; }
    bool ButtonVisible() const { return FButtonVisible; }
    void SetButtonVisible(bool visible);
    bool SpecialPaint() const { return FSpecialPaint; }
    void SetSpecialPaint(bool on) { FSpecialPaint = on; }
    // The border style the card gets with each picture (0: none).
    int BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(int size) { FBorderStyle = size; }

    virtual void SetImageIndex(int index);
    virtual void ClearImage();

    // Whether the picture of the present index is still being decoded (the card shows the one
    // before it meanwhile).
    bool PictureLoading() const { return FShowTicket != 0; }
    // Waits for that picture and shows it (tests).
    void WaitForPicture();

    TSlideCard* Card() const { return FCard; }
    TButtonPanel* BackButton() const { return FBackButton; }
    TButtonPanel* ForwardButton() const { return FForwardButton; }
    // Exists only while an arrow button is held down.
    QTimer* RepeatTimer() const { return FRepeatTimer.get(); }

signals:
    // After a picture was shown at a new index.
    void ImageIndexChanged(int index);
    // The picture of the present index came from the loader after its step (it was not made
    // ready before) and is shown now.
    void PictureArrived();

protected:
    virtual void ShowImage(TScrollDirection direction);
    void UpdateButtons();
    static TPictureLoader& Loader();
    // Asks the loader for the picture of the present index, Name on the card, made for an area
    // of Panel; the card shows it when it comes. A picture asked for before is not shown then.
    void RequestPicture(const TPictureRequest& request, const QString& name, QSize panel);
    void CancelPicture();
    // The card shows a result of the loader for Name, made for an area of Panel.
    void ShowLoaded(const TPicture& picture, const QString& name, QSize panel);
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    int FImageIndex = -1;
    // The picture of the present index being decoded, its name and the area it is made for.
    TPictureTicket FShowTicket = 0;
    QString FShowName;
    QSize FShowPanel;

private:
    void LayoutControls();
    void SlideOut(TScrollDirection direction);
    void Step(int delta);
    void StartRepeat(int delta);
    void StopRepeat();

    QStringList FFilenames;
    bool FButtonVisible = true;
    bool FSpecialPaint = false;
    int FBorderStyle = 0;
    TSlideCard* FCard = nullptr;
    TButtonPanel* FBackButton = nullptr;
    TButtonPanel* FForwardButton = nullptr;
    std::unique_ptr<QTimer> FRepeatTimer;
    int FRepeatDelta = 0;
};

// A picture of a container made ready in the background by the picture loader: read, decoded
// and fitted to the card's area, with its sound, so that showing it is a hand-over.
struct TPreparedPicture {
    QString Container;
    int Record = 0;
    QSize Panel;            // the card's area it was fitted to
    bool Read = false;      // the entry's bytes (and its sound's) were read from the container
    TDecodeResult Decoded;  // Image: the picture at its own size
    QImage Display;         // the picture as the card shows it in Panel, 32-bit as a paint draws it (null when not decoded)
    QByteArray Sound;       // the picture's sound, empty when it has none
};

class TPictureListScroller : public TClientImageScroller {
    Q_OBJECT
public:
    explicit TPictureListScroller(QWidget* parent = nullptr);
    ~TPictureListScroller() override;

    // Takes the reader; its entry names become Filenames. Null detaches the reader.
    void SetReader(std::unique_ptr<TSoundPictureList> reader);
    TSoundPictureList* Reader() const { return FReader.get(); }
    std::unique_ptr<TSoundPictureList> TakeReader();
    void SetBackgroundColor(unsigned color);

    // Throws TInOutError when the container cannot be read.
    void SetImageIndex(int index) override;
    void ClearImage() override;

    // Record of the picture being made ready in the background (0 when none is wanted).
    int PrefetchedRecord() const { return FPrefetchRecord; }
    // Whether that picture is ready: read, decoded and fitted to the card's present area.
    bool PrefetchReady() const;
    // Its display copy once ready (null before): what the card is handed when it is shown.
    QImage PreparedDisplay() const;
    // Waits for the background work and takes its results (tests).
    void WaitForPrefetch();
    // How many pictures were shown as made ready in the background.
    int PrefetchHits() const { return FPrefetchHits; }

protected:
    void ShowImage(TScrollDirection direction) override;

private:
    void Prefetch(int pictureNumber);
    void StartPrefetch(int record);
    void CardResized();
    bool ShowPrepared(int record, const QString& name);
    bool AdoptPrefetch(int record, const QString& name);
    void ReadSoundNow(int record);
    // Cancels the loader's work for this scroller and waits for a decode under way.
    void DropRequests();
    std::unique_ptr<TSoundPictureList> FReader;
    TPictureTicket FPrefetchTicket = 0;      // being made ready
    std::optional<TPreparedPicture> FPrepared; // made ready
    int FPrefetchRecord = 0;
    QSize FPrefetchPanel;
    int FPrefetchHits = 0;
};

// Makes entry Record of Container ready on the calling thread (any thread) for a card area of
// Panel, as the picture loader does it in the background: its bytes read, decoded (a JPEG from
// memory; any other format through a nameless scratch copy in Folder), fitted, and its sound read.
TPreparedPicture PrepareContainerEntry(const QString& container, int record, QSize panel, const QString& folder);
