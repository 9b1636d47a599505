#pragma once
// The small modal dialogs that change a whole photo or a picture object's size: swap and
// rotate, the size of a new photo, the photo's size, the size of photo files, and the size
// options of a picture object. Each collects the user's choice; the static functions run a
// dialog for one use and apply the choice as document operations (one undo step each).
#include "objects/Turn.h"
#include <QDialog>
#include <QSize>
#include <QSpinBox>
#include <QString>

class QCheckBox;
#include <QGroupBox>
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
#include "document/PhotoDocument.h"

// A whole-number field that puts "0" back when it is left empty.
class TPixelField : public QSpinBox {
    Q_OBJECT
public:
    explicit TPixelField(QWidget* parent = nullptr);
    static constexpr int MaxValue = 99999;

protected:
    void fixup(QString& input) const override;
};

// The width and height fields with their labels, the optional "Keep original proportion"
// box, and the size check of the dialogs that have one.
class TSizeFields : public QGroupBox {
    Q_OBJECT
public:
    explicit TSizeFields(bool keepBox, QWidget* parent = nullptr);

    TPixelField* edtPixelsW = nullptr;
    TPixelField* edtPixelsH = nullptr;
    QCheckBox* cbKeepScale = nullptr; // none without the box

    void SetReference(int width, int height);
    int ReferenceWidth() const { return FRefWidth; }
    int ReferenceHeight() const { return FRefHeight; }
    // The proportion rule works only while both reference values are non-zero.
    void SetNeedsReference(bool on) { FNeedsReference = on; }
    void SetValues(int width, int height);
    int Width() const;
    int Height() const;
    // Both values within 32..2400; otherwise the error message is shown and false returned.
    bool CheckRange();
    void SetFieldsEnabled(bool on);

    // A size is accepted from 32 to 2400 pixels, both ends included.
    static constexpr int MinSide = 32;
    static constexpr int MaxSide = 2400;
    static bool InRange(int value) { return value >= MinSide && value <= MaxSide; }

private:
    void WidthChanged();
    void HeightChanged();
    bool KeepProportion() const;
    int FRefWidth = 0;
    int FRefHeight = 0;
    bool FNeedsReference = false;
    bool FSetting = false; // one field is being set from the other
};

// "Swap and rotate".
class TRotateDialog : public QDialog {
    Q_OBJECT
public:
    explicit TRotateDialog(QWidget* parent = nullptr);

    bool Execute();
    TTurn Choice() const;
    // For text objects: "Swap" disabled and "Rotate degree" selected.
    void DisableSwap();

    // The photo's "Swap and rotate...": the choice applied to the document; false when
    // cancelled or refused (the reason shown).
    static bool RotatePhoto(TPhotoDocument* document, QWidget* parent);

    QRadioButton* rbSwap = nullptr;
    QRadioButton* rbHorizontal = nullptr;
    QRadioButton* rbVertical = nullptr;
    QRadioButton* rbRotate = nullptr;
    QRadioButton* rb90 = nullptr;
    QRadioButton* rb180 = nullptr;
    QRadioButton* rb270 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RefreshChoices();
};

// What the dialogs that ask for one size share: the size fields, OK (which takes the size only
// when it is within 32..2400 and Confirm agrees) and Cancel.
class TSizeDialog : public QDialog {
    Q_OBJECT
public:
    // Starts at Width x Height, which is also the proportion the fields keep.
    bool Execute(int width, int height);
    int Width() const;
    int Height() const;

    TSizeFields* Fields = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    using QDialog::QDialog;
    // Makes the fields (with the "Keep original proportion" box when KeepBox) and the two
    // buttons, after the controls that come before them.
    void MakeSizeControls(bool keepBox);
    // A dialog titled Title that shows nothing but the fields (with the proportion box) above
    // OK and Cancel.
    void MakeFieldsOnly(const QString& title);
    // Once the size is in range: true closes the dialog with OK.
    virtual bool Confirm() { return true; }
    // OK: the size checked, then confirmed.
    void btnOKClick();
};

// "New photo": the size of a blank photo.
class TFNewPhotoDialog : public TSizeDialog {
    Q_OBJECT
public:
    explicit TFNewPhotoDialog(QWidget* parent = nullptr);

    // The size the user chose for a new photo (starting at 640 x 480); empty when cancelled.
    static QSize AskNewPhotoSize(QWidget* parent);
    // A blank photo of the chosen size made in Document; false when cancelled or refused.
    static bool NewPhoto(TPhotoDocument* document, QWidget* parent);

    QListWidget* lbSizes = nullptr;

private:
    void SizeClicked(QListWidgetItem* item);
    void SizeDoubleClicked(QListWidgetItem* item);
};

// "Change photosize..." for the photo being edited.
class TFResizePhoto : public TSizeDialog {
    Q_OBJECT
public:
    explicit TFResizePhoto(QWidget* parent = nullptr);

    // "Photo size...": the photo resampled to the chosen size; false when cancelled or refused.
    static bool ResizePhoto(TPhotoDocument* document, QWidget* parent);
};

// "Change photosize..." for photo files: confirming rewrites every listed file at the size.
class TFScaleImage : public TSizeDialog {
    Q_OBJECT
public:
    explicit TFScaleImage(QWidget* parent = nullptr);
    // Starts at the size of the first of Files. False when cancelled, or when the first file
    // cannot be read (reported; no dialog then).
    bool Execute(const QStringList& files);
    QStringList Files() const { return FFiles; }

    // Rewrites Path at Size in its own format (a JPEG stays a JPEG of quality 90, anything
    // else becomes a 24-bit BMP), written beside the file and renamed over it, so a failure
    // leaves the file as it was. Error receives the reason.
    static bool RewriteFile(const QString& path, QSize size, QString* error);

protected:
    // Rewrites the files; a file that fails is reported and keeps the dialog open (the files
    // before it stay rewritten).
    bool Confirm() override;

private:
    QStringList FFiles;
};

// "Scale": the size options of a picture object.
class TImageOptions : public QDialog {
    Q_OBJECT
public:
    explicit TImageOptions(QWidget* parent = nullptr);
    enum TMode { moChangeSize = 0, moScale = 1 };
    void SetReferenceWidth(int n);
    void SetReferenceHeight(int n);
    bool Execute(); // always opens in "Change size"
    int Mode() const;
    int Width() const;
    int Height() const;
    bool ScaleToProportion() const;
    bool ResizeToOriginal() const;
    void SetScaleToProportion(bool on);
    void SetMode(int mode);

    QRadioButton* rbChangeSize = nullptr;
    QRadioButton* rbScale = nullptr;
    TSizeFields* Fields = nullptr;
    QCheckBox* cbScaleToProportion = nullptr;
    QCheckBox* cbResizeToOriginal = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

// The picture size of "Scale photo" for a picture of PictureSize on a photo of PhotoSize
// (both in photo pixels): the picture's own size when the photo holds it, else the picture
// fitted to the photo (TooLarge set). Empty when either size is empty.
QSize OriginalPictureSize(QSize pictureSize, QSize photoSize, bool* tooLarge = nullptr);
