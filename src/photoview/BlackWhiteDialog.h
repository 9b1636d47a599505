#pragma once
// "Black and white options": the photo previewed in pure black and white while the user
// moves the threshold ("Tolerance"); confirming makes the photo black and white at it. The
// preview control is shared with the transparency dialog.
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
#include "document/PhotoDocument.h"

// A picture drawn stretched over the whole control (see-through where its pixels are);
// reports presses, moves, entering and leaving.
class TPreviewImage : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewImage(QWidget* parent = nullptr);
    void SetImage(const QImage& image);
    const QImage& Image() const { return FImage; }

signals:
    void Pressed(QPoint pos);
    void Moved(QPoint pos);
    void Entered();
    void Left();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage FImage;
};

// The area that holds a preview: the preview keeps the picture's aspect, as large as the
// area allows, centred.
class TPreviewArea : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewArea(QWidget* parent = nullptr);
    TPreviewImage* Preview() const { return FPreview; }
    void SetPictureSize(QSize size);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Place();
    TPreviewImage* FPreview;
    QSize FPictureSize;
};

class TBlackWhiteDialog : public QDialog {
    Q_OBJECT
public:
    explicit TBlackWhiteDialog(QWidget* parent = nullptr);

    // The picture to preview; the dialog keeps its own copy (at most the screen's size).
    void SetPicture(const QImage& picture);
    // Into the field and the slider, except the one the user is typing in or dragging.
    void SetThreshold(int n);
    int Threshold() const { return FThreshold; }
    bool BlackWhite() const;
    bool Execute();
    // What the preview shows now.
    QImage Rendered() const;
    void Render();

    // "Black and white...": the dialog on the document's colour photo at its threshold;
    // confirming sets black and white (on or off) at the chosen threshold as one step.
    static bool BlackWhitePhoto(TPhotoDocument* document, QWidget* parent);

    TPreviewArea* pnPreview = nullptr;
    QCheckBox* cbBlackWhite = nullptr;
    QLineEdit* edtTolerance = nullptr;
    QSlider* tbTolerance = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QImage FCopy;
    int FThreshold = 128;
};

// A copy of Picture no larger than the primary screen (for previews of large photos).
QImage PreviewCopy(const QImage& picture);
// A number typed into a tolerance field: 0..255, anything that is not a number 0.
int ToleranceOf(const QString& text);
