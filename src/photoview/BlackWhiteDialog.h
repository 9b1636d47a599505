#pragma once
// "Black and white options": the photo previewed in pure black and white while the user
// moves the threshold ("Tolerance"); confirming makes the photo black and white at it. The
// preview and the tolerance are those of every tolerance dialog.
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
    bool Execute();

    // "Black and white...": the dialog on the document's colour photo at its threshold;
    // confirming sets black and white (on or off) at the chosen threshold as one step.
    static bool BlackWhitePhoto(TPhotoDocument* document, QWidget* parent);

    QCheckBox* cbBlackWhite = nullptr;

protected:
    QImage Effect(const QImage& picture) const override;
};
