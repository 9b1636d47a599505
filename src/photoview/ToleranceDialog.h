#pragma once
// What the black-and-white and the transparency dialogs share: a preview of the picture as
// large as the window allows, a check box that turns the effect on and off, the "Tolerance"
// field and slider that follow each other, and Help, OK and Cancel. Each dialog says what the
// effect does to the picture; the preview shows it as the values change.
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QSlider;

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

class TToleranceDialog : public QDialog {
    Q_OBJECT
public:
    // What the preview shows now.
    QImage Rendered() const;
    // The picture, with the effect when the check box is on.
    void Render();

    TPreviewArea* pnPreview = nullptr;
    QLineEdit* edtTolerance = nullptr;
    QSlider* tbTolerance = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    // The check box (CheckText, object name CheckName) starts checked.
    TToleranceDialog(QWidget* parent, const QString& title, const QString& checkText, const char* checkName,
        const QString& helpTopic, int tolerance);

    // The picture the preview works on.
    void SetShownPicture(const QImage& picture);
    const QImage& Picture() const { return FPicture; }
    // Into the field and the slider, except the one the user is typing in or dragging.
    void SetToleranceValue(int n);
    int ToleranceValue() const { return FTolerance; }
    QCheckBox* EffectBox() const { return FEffectBox; }
    // Places Widget (or a gap) in the bar between the check box and the tolerance.
    void AddToBar(QWidget* widget);
    void AddBarSpace(int size);
    // Shows the dialog modally; the picture and the preview are let go afterwards.
    bool RunModal();

    // The picture as the preview shows it with the effect on.
    virtual QImage Effect(const QImage& picture) const = 0;

private:
    QCheckBox* FEffectBox = nullptr;
    QHBoxLayout* FBar = nullptr;
    int FBarExtras = 0;
    QImage FPicture;
    int FTolerance = 0;
};

// A copy of Picture no larger than the primary screen (for previews of large photos).
QImage PreviewCopy(const QImage& picture);
// A number typed into a tolerance field: 0..255, anything that is not a number 0.
int ToleranceOf(const QString& text);
