#pragma once
// "Transparency options" of a picture object: the user clicks the colour that should become
// see-through and sets how far other colours may differ from it ("Tolerance"); the preview
// shows the picture with those colours left out.
#include <QColor>
#include <QDialog>
#include <QImage>
#include <QPoint>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class TPreviewArea;

class TTransparentDialog : public QDialog {
    Q_OBJECT
public:
    explicit TTransparentDialog(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    void SetTolerance(int n);
    int Tolerance() const { return FTolerance; }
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
    // What the preview shows now (see-through pixels have alpha 0).
    QImage Rendered() const;
    QColor TransparentColor() const { return FTransparentColor; }
    QColor SelectedColor() const { return FSelectedColor; }
    void Render();

    TPreviewArea* pnPreview = nullptr;
    QLabel* lblHint = nullptr;
    QCheckBox* cbTransparent = nullptr;
    QFrame* shTransparentColor = nullptr;
    QFrame* shSelectedColor = nullptr;
    QLineEdit* edtTolerance = nullptr;
    QSlider* tbTolerance = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor PixelColor(QPoint p) const;
    void PaintSwatch(QFrame* swatch, const QColor& color);
    void PlaceHint();
    QImage FPicture;
    int FTolerance = 25;
    QPoint FPick;
    QColor FTransparentColor;
    QColor FSelectedColor;
};
