#pragma once
// The player's picture card (the show's slides and the picture scroller).
#include "canvas/ImageCard.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// The slide card of the player: a high-quality image card showing a picture it is handed,
// fitted into its area (never enlarged), refitted when the area changes size.
class TSlideCard : public TClientImageCard {
    Q_OBJECT
public:
    explicit TSlideCard(QWidget* parent = nullptr);
    // Shows Picture (decoded from Name); an empty picture shows the load error instead.
    void ShowPicture(const QImage& picture, const QString& name);
    // The same with its display copy made for an area of Panel (SlideDisplaySize): when that is
    // the present area the copy is shown as it is, without scaling it again.
    void ShowPicture(const QImage& picture, const QImage& display, QSize panel, const QString& name);
    // The area a picture is fitted into.
    QSize PanelSize();
    void ShowError(const QString& name, bool tooLarge);
    void ClearPicture();
    bool HasPicture() const { return !FPicture.isNull() && !Broken(); }
    // The picture shown, at its own size (null when none is).
    const QImage& Picture() const { return FPicture; }
    void SetBackground(unsigned color);

    // Places the Image at the display copy's own size, centred, so a paint never scales it.
    void FitImage() override;

signals:
    // The area a picture is fitted into changed size.
    void PanelResized(QSize panel);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Show(const QImage& display, QSize panel);
    void MakeDisplayCopy();
    QImage FPicture;
    QSize FShownPanel;
    QSize FLastPanel;
};

// The colour of text on a background of Color (0x00BBGGRR): white on dark ones, black on light.
QColor TextColorOn(unsigned color);

// The size a slide card shows a picture of Picture pixels at in an area of Panel: never
// enlarged, fitted keeping its shape, at least one pixel inside the area each way.
QSize SlideDisplaySize(QSize picture, QSize panel);
