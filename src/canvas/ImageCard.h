#pragma once
#include "common/Colors.h"
#include "imaging/PlainPixels.h"
// The image card: the control that shows a photo everywhere in the suite, as a selectable
// album card (TThumbnailCard, low quality), as the editing canvas (high quality, carrying the
// card objects) or as the player's slide card (TSlideCard). A card never opens or decodes a
// file: it shows the pictures it is handed (the thumbnail card asks the picture loader).
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "imaging/Codecs.h"
#include "imaging/DisplayCopy.h"

class TCardObject;
class TImageCardList;
struct TPicture;

class TClientImageCard;


// Mouse and click handlers of the card's child controls, reassignable like event properties.
class TCardControl : public QWidget {
    Q_OBJECT
public:
    explicit TCardControl(QWidget* parent = nullptr);

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> OnMouseDown;
    std::function<void(Qt::KeyboardModifiers, QPoint)> OnMouseMove;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> OnMouseUp;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool FClickPending = false;
};

// The panel inside the card's border: background colour and a centred caption text that
// shows where no picture covers it ("ERROR", "Too large").
class TInnerPanel : public TCardControl {
    Q_OBJECT
public:
    explicit TInnerPanel(QWidget* parent = nullptr);
    QString Text() const { return FText; }
    void SetText(const QString& text);
    unsigned Color() const { return FColor; }
    void SetColor(unsigned color);
    // The hint is kept even while tool tips are off, so it can be shown later.
    QString Hint() const { return FHint; }
    void SetHint(const QString& hint, bool show);
    bool DoubleBuffered = false; // Qt always paints double-buffered; kept as a setting

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FText;
    QString FHint;
    unsigned FColor = 0;
};

// The card's paint layer: a plain control without fields, hidden in the editor; the player
// draws its changing effects on it.
class TPaintControl : public TCardControl {
    Q_OBJECT
public:
    explicit TPaintControl(QWidget* parent = nullptr);
    std::function<void(QPainter&)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A picture always stretched to the control's own bounds. With transparency on, a bitmap
// leaves out its bottom-left pixel's colour (a JPEG picture draws opaque).
class TCardImage : public TCardControl {
    Q_OBJECT
public:
    explicit TCardImage(QWidget* parent = nullptr);
    const QImage& Picture() const { return FPicture; }
    // The picture's size in logical pixels (a display copy at device pixels carries its ratio).
    QSize PictureSize() const { return FPicture.deviceIndependentSize().toSize(); }
    // IsJpeg: the picture came from a JPEG file (transparency does not apply then).
    void SetPicture(const QImage& picture, bool isJpeg = false);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool on);
    bool PictureIsJpeg() const { return FIsJpeg; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateMasked();
    QImage FPicture;
    QImage FMasked; // the picture with its key colour see-through
    QImage FScaled; // what was last drawn, at the control's size
    bool FTransparent = false;
    bool FIsJpeg = false;
};

// The dotted photo frame: clear inside, dotted outline in the pen colour.
class TCardFrame : public QWidget {
    Q_OBJECT
public:
    explicit TCardFrame(QWidget* parent = nullptr);
    QColor PenColor() const { return FPenColor; }
    void SetPenColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FPenColor = Qt::black;
};

class TClientImageCard : public QFrame {
    Q_OBJECT
public:
    explicit TClientImageCard(QWidget* parent = nullptr);
    ~TClientImageCard() override;

    // The display copy's screen, size and making are TDisplayCopy's (imaging/DisplayCopy.h).
    static constexpr qint64 MaxThumbnailPixels = 11'520'000;

    // --- properties ---
    QString Filename() const { return FFilename; }
    void SetFilename(const QString& name);
    int BorderSize() const { return FBorderSize; }
    void SetBorderSize(int size);
    bool Transparant() const { return FTransparant; }
    void SetTransparant(bool on);
    bool HighQuality() const { return FHighQuality; }
    void SetHighQuality(bool on);
    bool Broken() const { return FBroken; }
    void SetBroken(bool on);
    bool Selected() const { return FSelected; }
    void SetSelected(bool on);
    bool Loading() const { return FLoading; }
    bool IsJpeg() const { return FIsJpeg; }
    QString CaptionText() const { return FCaptionText; }
    virtual void SetCaption(const QString& text);
    virtual void SetImageText(const QString& text);
    QString ImageText() const; // the inner panel's text ("ERROR", "Too large", ...)
    QString PanelHint() const; // the inner panel's hint
    void SetDoubleBuffer(bool on);
    void DoSendToBack();
    void ResetBuffer() {}
    void setVisible(bool visible) override; // SetVisible: fits the picture before showing

    unsigned MouseOverColor = 0xFFB48A;
    unsigned SelectedColor = 0xAF6D41;
    int SelectionNumber = 0;
    TImageCardList* List = nullptr; // the list that manages this card's selection, if any

    // The card's own colour (the border around the inner panel): its parent's colour
    // unless set.
    unsigned Color() const;
    void SetColor(unsigned color);
    void SetParentColor();
    bool ParentColor() const { return !FColor.has_value(); }
    QString Hint() const { return FHint; }
    void SetHint(const QString& hint); // the inner panel's tool tip follows at once
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool on) { FShowHint = on; }

    // --- display operations ---
    // Builds the inner controls (the card's picture comes from whoever shows one on it).
    virtual void LoadImage();
    virtual void FitImage();
    void UpdateFrame();
    int FrameColor() const { return FFrameColor; }
    void SetFrameColor(int color);
    bool FrameVisible() const { return FFrameVisible; }
    void SetFrameVisible(bool on);

    // --- queries ---
    // The shown photo's own size (its display copy is smaller): 0 while none is shown.
    int PictureWidth() const { return FPictureSize.width(); }
    int PictureHeight() const { return FPictureSize.height(); }
    int ImageLeft() const;
    int ImageTop() const;
    int ImageWidth() const;
    int ImageHeight() const;
    QString ImageName() const;

    // --- the controls (null until built) ---
    TInnerPanel* InnerPanel() const { return FInnerPanel; }
    TPaintControl* PaintLayer() const { return FPaintLayer; }
    TCardImage* Image() const { return FImage; }
    TCardFrame* Frame() const { return FFrame; }
    // The displayed picture (a 24-bit copy in high quality); empty without an Image.
    QImage DisplayPicture() const;
    // Sets the displayed picture; the Image keeps its bounds until FitImage.
    void SetDisplayPicture(const QImage& picture);
    // Builds InnerPanel, the paint layer and the Image when they do not exist yet.
    void BuildInnerControls();
    // Replaces the Image by a new one (same handlers, stretched) of Size, centred.
    void ReplaceImage(QSize size);

    // --- the photo shown (high quality) ---
    // The size of the photo whose display copy the card shows.
    void SetPictureSize(QSize size) { FPictureSize = size; }
    // Shows Photo as the editing canvas does: its display copy for the screen (Made when that
    // was made along the decode), at the screen's device pixels, fitted into the card.
    void ShowPhoto(const QImage& photo, const QImage& made = QImage());

    // --- objects placed on the photo, in creation order ---
    void AddCardObject(TCardObject* object);
    void RemoveCardObject(TCardObject* object);
    const QList<TCardObject*>& CardObjects() const { return FCardObjects; }

    // The card's own mouse handlers: fire the signals below.
    void CardMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void CardMouseMove(Qt::KeyboardModifiers modifiers, QPoint pos);
    void CardMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);

signals:
    void OnClick();
    void OnDblClick();
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void OnMouseMove(Qt::KeyboardModifiers modifiers, QPoint pos);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    // A click on a card that belongs to a list: the list toggles its selection (connected
    // by the list), before OnClick fires.
    void SelectionToggleRequested(TClientImageCard* card);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    // Called at the end of every SetSelected.
    virtual void SelectedChanged() {}
    // The paint steps shared with TImageCard; false when Broken.
    bool PaintCard();
    // Gives the Image the card's default handlers (click to OnClick, mouse to the card).
    virtual void WireImage(TCardImage* image);
    void ShowLoadError(bool tooLarge);
    void PlaceInnerPanel();

    QString FFilename;
    bool FBroken = false;
    bool FSelected = false;
    int FBorderSize = 2;
    bool FTransparant = false;
    std::optional<unsigned> FSavedColor; // empty: the parent's colour
    bool FHighQuality = true;
    bool FLoading = false;
    QString FCaptionText;
    bool FIsJpeg = false;
    int FFrameColor = 0;
    bool FFrameVisible = true;

    QPointer<TInnerPanel> FInnerPanel;
    QPointer<TPaintControl> FPaintLayer;
    QPointer<TCardImage> FImage;
    QPointer<TCardFrame> FFrame;

private:
    bool CanLoad() const;

    std::optional<unsigned> FColor;
    QString FHint;
    bool FShowHint = false;
    bool FClickPending = false;
    QSize FPictureSize{0, 0};
    QList<TCardObject*> FCardObjects;
};

// Adds the caption strip, the album icon and the list click rule. The album icon's cover photo
// is decoded by the shared picture loader, away from the user interface; the icon shows once
// it arrives.
class TImageCard : public TClientImageCard {
    Q_OBJECT
public:
    explicit TImageCard(QWidget* parent = nullptr);
    ~TImageCard() override;

    QString AlbumImageName() const { return FAlbumImageName; }
    void SetAlbumImageName(const QString& name);
    QString Directory;

    void SetCaption(const QString& text) override;
    void LoadImage() override;

    QLabel* CaptionLabel() const { return FCaptionLabel; }
    TCardImage* AlbumIcon() const { return FAlbumIcon; }

    // A click on the Image, InnerPanel or paint layer: the list's selection rule, then OnClick.
    void CardClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void SelectedChanged() override;
    void RouteClicks();
    void UpdateCaptionStrip();
    void UpdateAlbumIcon();

private:
    void RequestAlbumIcon();
    void CancelAlbumIcon();
    void AlbumIconArrived(const TPicture& picture);

    QString FAlbumImageName;
    QString FAlbumIconName; // the cover the album icon holds
    QString FAlbumIconWanted; // the cover being decoded for the icon
    quint64 FAlbumIconTicket = 0; // its request to the shared picture loader; 0: none
    QPointer<QLabel> FCaptionLabel;
    QPointer<TCardImage> FAlbumIcon;
};
