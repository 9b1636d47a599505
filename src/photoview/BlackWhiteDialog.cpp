#include "photoview/BlackWhiteDialog.h"

#include "canvas/BitmapHelpers.h"
#include "common/MessageDialog.h"
#include "common/ResourceText.h"
#include "platform/BusyCursor.h"

#include <QCheckBox>

TBlackWhiteDialog::TBlackWhiteDialog(QWidget* parent)
    : TToleranceDialog(parent, Res::Text("BlackWhiteOptions"), Res::Text("DisplayBlackWhite"), "cbBlackWhite",
          QStringLiteral("05"), 128)
{
    cbBlackWhite = EffectBox();
    AddBarSpace(12);
}

void TBlackWhiteDialog::SetPicture(const QImage& picture) { SetShownPicture(PreviewCopy(picture)); }

bool TBlackWhiteDialog::BlackWhite() const { return cbBlackWhite->isChecked(); }

QImage TBlackWhiteDialog::Effect(const QImage& picture) const
{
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
    if (!dialog.Execute())
        return false;
    bool ok = false;
    {
        TBusyCursor busy;
        ok = document->SetBlackWhite(dialog.BlackWhite(), dialog.Threshold());
    }
    if (!ok && !document->LastError().isEmpty())
        MessageDialog().Execute(document->LastError(), mkError, dbOK, 3);
    return ok;
}
