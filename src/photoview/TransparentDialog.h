#pragma once
// "Transparency options" of a picture object: the user clicks the colour that should become
// see-through and sets how far other colours may differ from it ("Tolerance"); the preview
// shows the picture with those colours left out.
#include "photoview/ToleranceDialog.h"

#include <QColor>

class QCheckBox;
class QFrame;
class QLabel;

class TTransparentDialog : public TToleranceDialog {
    Q_OBJECT
public:
    explicit TTransparentDialog(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    void SetTolerance(int n) { SetToleranceValue(n); }
    int Tolerance() const { return ToleranceValue(); }
    // The chosen point in picture pixels (0, 0 at creation).
    void SetPickPoint(QPoint p) { FPick = p; }
    QPoint PickPoint() const { return FPick; }
    bool Transparent() const;
    bool Execute();

    // The picture pixel under a point of the preview.
    QPoint PicturePoint(QPoint previewPos) const;
    // Presses and moves over the preview, as the mouse makes them.
    void PickAt(QPoint previewPos);
    void HoverAt(QPoint previewPos);
    QColor TransparentColor() const { return FTransparentColor; }
    QColor SelectedColor() const { return FSelectedColor; }

    QLabel* lblHint = nullptr;
    QCheckBox* cbTransparent = nullptr;
    QFrame* shTransparentColor = nullptr;
    QFrame* shSelectedColor = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // See-through pixels have alpha 0.
    QImage Effect(const QImage& picture) const override;

private:
    QColor PixelColor(QPoint p) const;
    void PaintSwatch(QFrame* swatch, const QColor& color);
    void PlaceHint();
    QPoint FPick;
    QColor FTransparentColor;
    QColor FSelectedColor;
};
