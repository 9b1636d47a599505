#pragma once
// The picture scroller: one picture of an indexed list of picture files on an image card, with
// optional arrow buttons that step through the list. TPictureListScroller takes its pictures
// from a slideshow container, extracting each one just before it is shown and decoding the
// next one in the background, so a step never waits on the disk.
#include "canvas/Codecs.h"
#include "canvas/ImageCard.h"

#include <QFrame>
#include <QFutureWatcher>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>

class TButtonPanel;
class TSoundPictureList;

// The scroller's picture card: a high-quality image card showing a picture it is handed,
// fitted into its area (never enlarged), refitted when the area changes size.
class TSlideCard : public TClientImageCard {
    Q_OBJECT
public:
    explicit TSlideCard(QWidget* parent = nullptr);
    // Shows Picture (decoded from Name); an empty picture shows the load error instead.
    void ShowPicture(const QImage& picture, const QString& name);
    void ShowError(const QString& name, bool tooLarge);
    void ClearPicture();
    bool HasPicture() const { return !FullPicture.isNull() && !Broken(); }
    void SetBackground(unsigned color);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void MakeDisplayCopy();
    QSize FShownPanel;
};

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

    TSlideCard* Card() const { return FCard; }
    TButtonPanel* BackButton() const { return FBackButton; }
    TButtonPanel* ForwardButton() const { return FForwardButton; }
    // Exists only while an arrow button is held down.
    QTimer* RepeatTimer() const { return FRepeatTimer.get(); }

signals:
    // After a picture was shown at a new index.
    void ImageIndexChanged(int index);

protected:
    virtual void ShowImage(TScrollDirection direction);
    void UpdateButtons();
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    int FImageIndex = -1;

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

// A picture of a container decoded in the background.
struct TDecodedEntry {
    QString Container;
    int Record = 0;
    TDecodeResult Result;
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

    // Record of the picture decoded in the background (0 when none is wanted).
    int PrefetchedRecord() const { return FPrefetchRecord; }
    // Waits for the background decode (tests, and before the folder goes away).
    void WaitForPrefetch();
    // How many pictures were taken from the background decode.
    int PrefetchHits() const { return FPrefetchHits; }

protected:
    void ShowImage(TScrollDirection direction) override;

private:
    void Prefetch(int pictureNumber);
    std::unique_ptr<TSoundPictureList> FReader;
    QFutureWatcher<TDecodedEntry> FPrefetch;
    int FPrefetchRecord = 0;
    int FPrefetchHits = 0;
};

// Decodes entry Record of Container off the caller's thread: its bytes are written to a
// file of its own in Folder, decoded and the file removed.
TDecodedEntry DecodeContainerEntry(const QString& container, int record, const QString& folder);
