/*
 * Adds a grey tones choice to the tolerance dialog and supplies the picture it previews.
 * BlackWhitePhoto carries the whole run: it fills the dialog from the document, runs it and writes
 * the choices back in one SetBlackWhite call.
 */
#include "photoview/BlackWhiteDialog.h"

#include "imaging/BitmapHelpers.h"
#include "widgets/MessageDialog.h"
#include "document/GreyTones.h"
#include "common/ResourceText.h"
#include "platform/BusyCursor.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>

TBlackWhiteDialog::TBlackWhiteDialog(QWidget* parent)
    : TToleranceDialog(parent, Res::Text("BlackWhiteOptions"), Res::Text("DisplayBlackWhite"), "cbBlackWhite",
          QStringLiteral("05"), 128)
{
    cbBlackWhite = EffectBox();
    AddBarSpace(12);
    cbGreyTones = new QCheckBox(Res::Text("GreyTones"), this);
    cbGreyTones->setObjectName("cbGreyTones");
    AddToBar(cbGreyTones);
    AddBarSpace(12);
    // SetGreyTones passes through this handler too, so the threshold controls also follow a change
    // made by code. Setting the state the box already has emits nothing and renders nothing.
    connect(cbGreyTones, &QCheckBox::toggled, this, [this](bool on) {
        // Grey tones need no threshold.
        edtTolerance->setEnabled(!on);
        tbTolerance->setEnabled(!on);
        Render();
    });
}

bool TBlackWhiteDialog::GreyTones() const { return cbGreyTones->isChecked(); }

void TBlackWhiteDialog::SetGreyTones(bool on) { cbGreyTones->setChecked(on); }

void TBlackWhiteDialog::SetPicture(const QImage& picture) { SetShownPicture(PreviewCopy(picture)); }

bool TBlackWhiteDialog::BlackWhite() const { return cbBlackWhite->isChecked(); }

QImage TBlackWhiteDialog::Effect(const QImage& picture) const
{
    // Grey tones win over the threshold. The leading :: is needed because the member function
    // hides the free function of the same name.
    if (GreyTones())
        return ::GreyTones(picture);
    QImage shown;
    ThresholdBlackWhite(picture, TPixelPick{0, 0, Threshold()}, shown);
    return shown;
}

bool TBlackWhiteDialog::Execute() { return RunModal(); }

bool TBlackWhiteDialog::BlackWhitePhoto(TPhotoDocument* document, QWidget* parent)
{
    if (!document || !document->HasPhoto())
        return false;
    TBlackWhiteDialog dialog(parent);
    // The threshold always applies to the colour photo.
    dialog.SetPicture(document->BlackWhite() && !document->ColorPhoto().isNull() ? document->ColorPhoto()
                                                                                 : document->Photo());
    dialog.SetThreshold(document->Threshold());
    dialog.SetGreyTones(document->GreyTones());
    if (!dialog.Execute())
        return false;
    bool ok = false;
    {
        // The inner block ends the busy cursor before a message box can open.
        TBusyCursor busy;
        ok = document->SetBlackWhite(dialog.BlackWhite(), dialog.Threshold(), dialog.GreyTones());
    }
    // A failure without an error text stays silent; the caller sees only false, the same as after
    // a cancel.
    if (!ok && !document->LastError().isEmpty())
        MessageDialog().Execute(document->LastError(), mkError, dbOK, 3);
    return ok;
}
