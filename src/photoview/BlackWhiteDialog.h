#pragma once
// "Black and white options": the photo previewed in pure black and white while the user
// moves the threshold ("Tolerance"), or in grey tones (its luminance) with "Grey tones";
// confirming makes the photo black and white so. The preview and the tolerance are those of
// every tolerance dialog.
#include "document/PhotoDocument.h"
#include "photoview/ToleranceDialog.h"

class QCheckBox;

class TBlackWhiteDialog : public TToleranceDialog {
    Q_OBJECT
public:
    explicit TBlackWhiteDialog(QWidget* parent = nullptr);

    // The picture to preview; the dialog keeps its own copy (at most the screen's size).
    void SetPicture(const QImage& picture);
    // Into the field and the slider, except the one the user is typing in or dragging.
    void SetThreshold(int n) { SetToleranceValue(n); }
    int Threshold() const { return ToleranceValue(); }
    bool BlackWhite() const;
    // Grey tones instead of the threshold (the tolerance is then not used).
    bool GreyTones() const;
    void SetGreyTones(bool on);
    bool Execute();

    // "Black and white...": the dialog on the document's colour photo at its threshold;
    // confirming sets black and white (on or off) at the chosen threshold or in grey tones as
    // one step.
    static bool BlackWhitePhoto(TPhotoDocument* document, QWidget* parent);

    QCheckBox* cbBlackWhite = nullptr;
    QCheckBox* cbGreyTones = nullptr;

protected:
    QImage Effect(const QImage& picture) const override;
};
