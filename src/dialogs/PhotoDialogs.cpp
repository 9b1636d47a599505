/*
 * Holds the dialogs that turn, create and resize photos, and the size fields they share. The
 * static entry points check the document, run a dialog, pass its answer to the document and show
 * the document's error if that fails. TSizeDialog supplies the common course: Execute seeds the
 * fields, OK checks the range and then calls Confirm, and the dialog closes only if both agree.
 * TFScaleImage does its work on files inside Confirm, while the dialog is still open. In
 * TSizeFields the flag FSetting keeps the two linked fields from answering each other's changes.
 */
#include "dialogs/PhotoDialogs.h"

#include "imaging/BitmapHelpers.h"
#include "imaging/Codecs.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "widgets/HouseStyle.h"
#include "document/PhotoDocument.h"
#include "platform/BusyCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A dialog of fixed size: at least its designed client area, larger when its texts need it.
void FixClientSize(QDialog* dialog, QSize designed)
{
    dialog->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialog->adjustSize();
    // Width and height are compared separately: a hint of 200 x 190 and a design of 181 x 208 give
    // 200 x 208. The hint comes from the layout, so this call belongs after all controls are in
    // place.
    dialog->setFixedSize(dialog->sizeHint().expandedTo(designed));
}

// The row has no parent yet; the layout it is added to takes it over. The buttons keep the dialog
// as their parent.
QHBoxLayout* ButtonRow(QPushButton* ok, QPushButton* cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void ShowDocumentError(TPhotoDocument* document)
{
    // A failure without a text stays silent, so no empty message box appears.
    if (!document->LastError().isEmpty())
        MessageDialog().Execute(document->LastError(), mkError, dbOK, 3);
}

// Round to the nearest integer, halves to the even neighbour; kept within what a size field
// holds, so a picture of extreme proportions cannot overflow it.
int RoundEven(double value) { return int(std::clamp(std::nearbyint(value), 0.0, double(TPixelField::MaxValue))); }

} // namespace

// --- size fields ---

TPixelField::TPixelField(QWidget* parent)
    : QSpinBox(parent)
{
    // The range starts at 0 so that an emptied field has a value to fall back to; CheckRange
    // judges the size when OK is pressed.
    setRange(0, MaxValue);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // Sends valueChanged with each keystroke, so the linked field follows while the user types and
    // not just on leaving.
    setKeyboardTracking(true);
    setAccelerated(true);
}

void TPixelField::fixup(QString& input) const
{
    // An empty text is turned into 0 here; other unacceptable input is left to the spin box and
    // its correction mode.
    if (input.trimmed().isEmpty())
        input = QStringLiteral("0");
    else
        QSpinBox::fixup(input);
}

TSizeFields::TSizeFields(bool keepBox, QWidget* parent)
    : QGroupBox(Res::Text("DesiredSize"), parent)
{
    auto* grid = new QGridLayout(this);
    edtPixelsW = new TPixelField(this);
    edtPixelsW->setObjectName("edtPixelsW");
    edtPixelsH = new TPixelField(this);
    edtPixelsH->setObjectName("edtPixelsH");
    auto* lblW = new QLabel(Res::Text("Width"), this);
    lblW->setBuddy(edtPixelsW);
    auto* lblH = new QLabel(Res::Text("Height"), this);
    lblH->setBuddy(edtPixelsH);
    grid->addWidget(lblW, 0, 0);
    grid->addWidget(edtPixelsW, 0, 1);
    grid->addWidget(new QLabel(Res::Text("Pixels"), this), 0, 2);
    grid->addWidget(lblH, 1, 0);
    grid->addWidget(edtPixelsH, 1, 1);
    grid->addWidget(new QLabel(Res::Text("Pixels"), this), 1, 2);
    // Without the box cbKeepScale is not created, and the methods that use it test the pointer
    // first. KeepProportion then answers false, so the fields are independent.
    if (keepBox) {
        cbKeepScale = new QCheckBox(Res::Text("KeepProportion"), this);
        cbKeepScale->setObjectName("cbKeepScale");
        cbKeepScale->setChecked(true);
        grid->addWidget(cbKeepScale, 2, 0, 1, 3);
    }
    // These signals also come from setValue calls in code, which is why the handlers ask
    // KeepProportion, and through it FSetting, before acting.
    connect(edtPixelsW, &QSpinBox::valueChanged, this, [this] { WidthChanged(); });
    connect(edtPixelsH, &QSpinBox::valueChanged, this, [this] { HeightChanged(); });
    // A field emptied by the user shows "0" once it is left, and the value follows.
    for (TPixelField* f : {edtPixelsW, edtPixelsH})
        connect(f, &QSpinBox::editingFinished, this, [f] {
            if (f->text().trimmed().isEmpty())
                f->setValue(0);
        });
}

void TSizeFields::SetReference(int width, int height)
{
    // Sets the proportion for later edits; the numbers on show do not change.
    FRefWidth = width;
    FRefHeight = height;
}

void TSizeFields::SetValues(int width, int height)
{
    // Without the flag the second setValue would change the first field again: with a reference of
    // 640 x 480, setting 100 x 100 would end as 133 x 100.
    FSetting = true;
    edtPixelsW->setValue(width);
    edtPixelsH->setValue(height);
    FSetting = false;
}

// The spin box keeps its last valid number while its text is empty, so the text is looked at first
// and an emptied field counts as 0.
int TSizeFields::Width() const { return edtPixelsW->text().trimmed().isEmpty() ? 0 : edtPixelsW->value(); }

int TSizeFields::Height() const { return edtPixelsH->text().trimmed().isEmpty() ? 0 : edtPixelsH->value(); }

bool TSizeFields::KeepProportion() const
{
    // FSetting is true while code fills the fields; refusing then stops the handlers from calling
    // each other in turn.
    if (!cbKeepScale || !cbKeepScale->isChecked() || FSetting)
        return false;
    if (FNeedsReference && (FRefWidth == 0 || FRefHeight == 0))
        return false;
    // Both fields must hold whole numbers (an emptied field does not).
    return !edtPixelsW->text().trimmed().isEmpty() && !edtPixelsH->text().trimmed().isEmpty() && FRefWidth > 0
        && FRefHeight > 0;
}

void TSizeFields::WidthChanged()
{
    if (!KeepProportion())
        return;
    FSetting = true;
    // The reference gives the proportion, not the former field values, so rounding errors do not
    // add up over several edits. For 640 x 480 a width of 800 gives 0.75 * 800 = 600. Halves go to
    // the even number: for 2 x 1 a width of 5 gives 2.5 and so 2.
    edtPixelsH->setValue(RoundEven(double(FRefHeight) / FRefWidth * edtPixelsW->value()));
    FSetting = false;
}

void TSizeFields::HeightChanged()
{
    if (!KeepProportion())
        return;
    FSetting = true;
    // The reverse of WidthChanged: for 640 x 480 a height of 600 gives a width of 800.
    edtPixelsW->setValue(RoundEven(double(FRefWidth) / FRefHeight * edtPixelsH->value()));
    FSetting = false;
}

bool TSizeFields::CheckRange()
{
    // Both sides are tested together, so two bad values bring up one message.
    if (InRange(Width()) && InRange(Height()))
        return true;
    MessageDialog().Execute(Res::Text("SizeOutOfRange"), mkError, dbOK, 3);
    return false;
}

void TSizeFields::SetFieldsEnabled(bool on)
{
    edtPixelsW->setEnabled(on);
    edtPixelsH->setEnabled(on);
    if (cbKeepScale)
        cbKeepScale->setEnabled(on);
}

// --- swap and rotate ---

TRotateDialog::TRotateDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(Res::Text("SwapAndRotate"));
    auto* group = new QGroupBox(Res::Text("SwapOrRotate"), this);
    rbSwap = new QRadioButton(Res::Text("Swap"), group);
    rbHorizontal = new QRadioButton(Res::Text("Horizontal"), group);
    rbVertical = new QRadioButton(Res::Text("Vertical"), group);
    rbRotate = new QRadioButton(Res::Text("RotateDegree"), group);
    rb90 = new QRadioButton(Res::Text("Rotate90"), group);
    rb180 = new QRadioButton(Res::Text("Rotate180"), group);
    rb270 = new QRadioButton(Res::Text("Rotate270"), group);
    // Three groups of exclusive choices: the two kinds, the directions, the angles.
    auto* kinds = new QButtonGroup(this);
    // Radio buttons with the same parent exclude one another by default. Without separate groups,
    // choosing an angle would uncheck rbRotate, as all seven share one box.
    kinds->addButton(rbSwap);
    kinds->addButton(rbRotate);
    auto* swaps = new QButtonGroup(this);
    swaps->addButton(rbHorizontal);
    swaps->addButton(rbVertical);
    auto* angles = new QButtonGroup(this);
    angles->addButton(rb90);
    angles->addButton(rb180);
    angles->addButton(rb270);
    rbSwap->setChecked(true);
    // Each group starts with a checked button, and an exclusive group keeps one, so Choice finds
    // an answer at both levels.
    rbHorizontal->setChecked(true);
    rb90->setChecked(true);
    auto* grid = new QGridLayout(group);
    grid->addWidget(rbSwap, 0, 0, 1, 2);
    grid->addWidget(rbHorizontal, 1, 1);
    grid->addWidget(rbVertical, 2, 1);
    grid->addWidget(rbRotate, 3, 0, 1, 2);
    grid->addWidget(rb90, 4, 1);
    grid->addWidget(rb180, 5, 1);
    grid->addWidget(rb270, 6, 1);
    grid->setColumnMinimumWidth(0, 16);
    btnOK = new QPushButton(Res::Text("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(Res::Text("Cancel"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(ButtonRow(btnOK, btnCancel));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // clicked comes from the user and not from setChecked, so code that changes the kind has to
    // call RefreshChoices itself, as DisableSwap does.
    connect(rbSwap, &QRadioButton::clicked, this, [this] { RefreshChoices(); });
    connect(rbRotate, &QRadioButton::clicked, this, [this] { RefreshChoices(); });
    FixClientSize(this, QSize(181, 208));
}

void TRotateDialog::RefreshChoices()
{
    const bool swap = rbSwap->isChecked();
    rbHorizontal->setEnabled(swap);
    rbVertical->setEnabled(swap);
    const bool rotate = rbRotate->isChecked();
    rb90->setEnabled(rotate);
    rb180->setEnabled(rotate);
    rb270->setEnabled(rotate);
}

void TRotateDialog::showEvent(QShowEvent* event)
{
    // The constructor leaves all choices enabled; this greys out those of the unchosen kind before
    // the dialog appears.
    RefreshChoices();
    QDialog::showEvent(event);
}

void TRotateDialog::DisableSwap()
{
    rbSwap->setEnabled(false);
    // Disabling rbSwap does not uncheck it, so the choice is moved to rotating; otherwise Choice
    // would still report a swap.
    rbRotate->setChecked(true);
    RefreshChoices();
}

bool TRotateDialog::Execute() { return exec() == QDialog::Accepted; }

TTurn TRotateDialog::Choice() const
{
    // The kind is asked first because the directions and angles keep their check marks while
    // disabled. With rotating chosen, a checked rbHorizontal has no effect.
    if (rbSwap->isChecked())
        return rbHorizontal->isChecked() ? tnMirror : rbVertical->isChecked() ? tnUpsideDown : tnNone;
    if (rbRotate->isChecked())
        return rb90->isChecked() ? tnTurn90 : rb180->isChecked() ? tnTurn180 : rb270->isChecked() ? tnTurn270 : tnNone;
    return tnNone;
}

bool TRotateDialog::RotatePhoto(TPhotoDocument* document, QWidget* parent)
{
    // Nothing is asked when there is no photo to turn; the caller gets the same false as after a
    // cancel.
    if (!document || !document->HasPhoto())
        return false;
    TRotateDialog dialog(parent);
    if (!dialog.Execute())
        return false;
    bool ok = true;
    {
        // The inner block ends the busy cursor before an error message is shown.
        TBusyCursor busy;
        const TTurn turn = dialog.Choice();
        if (turn == tnNone)
            return false;
        ok = document->TurnPhoto(turn);
    }
    if (!ok)
        ShowDocumentError(document);
    return ok;
}

// --- size dialogs ---

void TSizeDialog::MakeSizeControls(bool keepBox)
{
    // Creates the controls without placing them; each dialog puts Fields and the buttons into its
    // own layout. OK goes to btnOKClick and not straight to accept, so that the checks can hold
    // the dialog open.
    Fields = new TSizeFields(keepBox, this);
    btnOK = new QPushButton(Res::Text("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(Res::Text("Cancel"), this);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSizeDialog::MakeFieldsOnly(const QString& title)
{
    setWindowTitle(title);
    MakeSizeControls(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Fields);
    layout->addLayout(ButtonRow(btnOK, btnCancel));
}

void TSizeDialog::btnOKClick()
{
    // Confirm runs only for a size within range. If either refuses, the dialog stays open with the
    // numbers as typed.
    if (Fields->CheckRange() && Confirm())
        accept();
}

bool TSizeDialog::Execute(int width, int height)
{
    // The starting size is both the reference and the first content, so the kept proportion is
    // that of the original however often the fields are edited.
    Fields->SetReference(width, height);
    Fields->SetValues(width, height);
    return exec() == QDialog::Accepted;
}

int TSizeDialog::Width() const { return Fields->Width(); }

int TSizeDialog::Height() const { return Fields->Height(); }

// --- new photo ---

TFNewPhotoDialog::TFNewPhotoDialog(QWidget* parent)
    : TSizeDialog(parent)
{
    setWindowTitle(Res::Text("NewPhoto"));
    auto* heading = new QLabel(Res::Text("DesiredSize"), this);
    auto* hint = new QLabel(Res::Text("WidthTimesHeight"), this);
    lbSizes = new QListWidget(this);
    lbSizes->setObjectName("lbSizes");
    const int sizes[][2] = {{640, 480}, {480, 640}, {800, 600}, {600, 800}, {1024, 768},
                            {768, 1024}, {1280, 1024}, {1024, 1280}, {1600, 1200}, {1200, 1600}};
    for (const auto& s : sizes)
        lbSizes->addItem(Res::FormatText("SizeListEntry", {QString::number(s[0]), QString::number(s[1])}));
    // No box for keeping the proportion: a new photo has no original to take one from.
    MakeSizeControls(false);
    Fields->setTitle(QString());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(hint);
    layout->addWidget(lbSizes, 1);
    layout->addWidget(Fields);
    layout->addLayout(ButtonRow(btnOK, btnCancel));
    connect(lbSizes, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { SizeClicked(i); });
    // The keyboard picks an entry as a click does (a list that merely takes the focus picks
    // nothing).
    connect(lbSizes, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = lbSizes->selectedItems();
        if (!selected.isEmpty())
            SizeClicked(selected.first());
    });
    connect(lbSizes, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) { SizeDoubleClicked(i); });
    ApplyFormStyle(this);
    FixClientSize(this, QSize(190, 292));
}

void TFNewPhotoDialog::SizeClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    const QString text = item->text();
    // The size is read back from the entry's own text, so the SizeListEntry text must put a "*"
    // between the two numbers. "640 * 480" gives 640 and 480; a text without the star, or with
    // something else beside a number, changes nothing.
    const int star = text.indexOf(u'*');
    if (star < 0)
        return;
    bool okW = false, okH = false;
    const int w = text.left(star).trimmed().toInt(&okW);
    const int h = text.mid(star + 1).trimmed().toInt(&okH);
    if (okW && okH)
        Fields->SetValues(w, h);
}

void TFNewPhotoDialog::SizeDoubleClicked(QListWidgetItem* item)
{
    // The fields are filled first because btnOKClick reads them; a double click thus passes the
    // same checks as the OK button.
    SizeClicked(item);
    btnOKClick();
}

QSize TFNewPhotoDialog::AskNewPhotoSize(QWidget* parent)
{
    TFNewPhotoDialog dialog(parent);
    if (!dialog.Execute(640, 480))
        return QSize();
    return QSize(dialog.Width(), dialog.Height());
}

bool TFNewPhotoDialog::NewPhoto(TPhotoDocument* document, QWidget* parent)
{
    if (!document)
        return false;
    const QSize size = AskNewPhotoSize(parent);
    if (size.isEmpty())
        return false;
    if (!document->NewPhoto(size.width(), size.height())) {
        ShowDocumentError(document);
        return false;
    }
    return true;
}

// --- photo size ---

TFResizePhoto::TFResizePhoto(QWidget* parent)
    : TSizeDialog(parent)
{
    MakeFieldsOnly(Res::Text("ChangePhotoSize"));
    FixClientSize(this, QSize(229, 142));
}

bool TFResizePhoto::ResizePhoto(TPhotoDocument* document, QWidget* parent)
{
    if (!document || !document->HasPhoto())
        return false;
    TFResizePhoto dialog(parent);
    // The photo's present size is the reference, so keeping the proportion means that of the photo
    // as it is now.
    if (!dialog.Execute(document->PhotoSize().width(), document->PhotoSize().height()))
        return false;
    bool ok = false;
    {
        // The busy cursor lasts for the resize alone and is gone when the error is shown.
        TBusyCursor busy;
        ok = document->ResizePhoto(dialog.Width(), dialog.Height());
    }
    if (!ok)
        ShowDocumentError(document);
    return ok;
}

// --- file size ---

TFScaleImage::TFScaleImage(QWidget* parent)
    : TSizeDialog(parent)
{
    MakeFieldsOnly(Res::Text("ChangePhotoSize"));
    // The box exists here because MakeFieldsOnly asks for it; a dialog made without it would have
    // a null pointer at this place.
    connect(Fields->cbKeepScale, &QCheckBox::toggled, this, [] { QApplication::beep(); });
    ApplyFormStyle(this);
    FixClientSize(this, QSize(229, 142));
}

bool TFScaleImage::RewriteFile(const QString& path, QSize size, QString* error)
{
    // The file is decoded in full and scaled in memory first, so a failure in either step leaves
    // it untouched on disk. The error pointer may be null.
    const TDecodeResult picture = DecodeImageFile(path);
    if (!picture.Ok()) {
        if (error)
            *error = picture.Error;
        return false;
    }
    const QImage scaled = StretchBitmap(picture.Image, size);
    if (scaled.isNull()) {
        if (error)
            *error = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
        return false;
    }
    // Each file keeps its name and its kind, so nothing else in its folder changes.
    if (ImageKindOf(path) == TImageKind::Jpeg)
        return EncodeJpegFile(scaled, path, 90, error);
    return WriteBmp24(scaled, path, error);
}

bool TFScaleImage::Confirm()
{
    // One size is used for all files, whatever their own proportions are.
    const QSize size(Width(), Height());
    TBusyCursor busy;
    for (const QString& path : FFiles) {
        QString error;
        if (!RewriteFile(path, size, &error)) {
            // Lifts the busy cursor while the message waits for the user.
            TNormalCursor normal;
            QMessageBox::critical(this, Res::Text("Error"),
                                  Res::Display(Res::FormatText("CannotBeProcessed", path) + QStringLiteral("\r") + error));
            return false; // the files before it stay rewritten; the dialog stays open
        }
    }
    return true;
}

bool TFScaleImage::Execute(const QStringList& files)
{
    // Kept in the object because Confirm needs the list later, when OK is pressed inside exec.
    FFiles = files;
    if (FFiles.isEmpty())
        return false;
    QSize first;
    // The first file alone supplies the starting size and proportion; the others are not opened
    // until Confirm.
    if (!ReadImageSize(FFiles.first(), first) || first.isEmpty()) {
        // The dialog itself is not on screen yet, so the message belongs to its parent.
        QMessageBox::critical(parentWidget(), Res::Text("Error"), Res::FormatText("CannotBeProcessed", FFiles.first()));
        return false;
    }
    // True means that Confirm has already rewritten every file, so the caller has no work left to
    // do on them.
    return TSizeDialog::Execute(first.width(), first.height());
}

// --- picture size options ---

TImageOptions::TImageOptions(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(Res::Text("Scale"));
    rbChangeSize = new QRadioButton(Res::Text("ChangeSize"), this);
    rbChangeSize->setObjectName("rbChangeSize");
    rbScale = new QRadioButton(Res::Text("ScalePhoto"), this);
    rbScale->setObjectName("rbScale");
    Fields = new TSizeFields(true, this);
    Fields->SetNeedsReference(true);
    auto* scaleGroup = new QGroupBox(Res::Text("Scale"), this);
    cbScaleToProportion = new QCheckBox(Res::Text("ScaleToOriginalProportion"), scaleGroup);
    cbScaleToProportion->setObjectName("cbScaleToProportion");
    cbResizeToOriginal = new QCheckBox(Res::Text("ResizeToOriginalSize"), scaleGroup);
    cbResizeToOriginal->setObjectName("cbResizeToOriginal");
    auto* scaleLayout = new QVBoxLayout(scaleGroup);
    scaleLayout->addWidget(cbScaleToProportion);
    scaleLayout->addWidget(cbResizeToOriginal);
    btnOK = new QPushButton(Res::Text("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(Res::Text("Cancel"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rbChangeSize);
    layout->addWidget(Fields);
    layout->addWidget(rbScale);
    layout->addWidget(scaleGroup);
    layout->addLayout(ButtonRow(btnOK, btnCancel));
    // Uses clicked because SetMode calls setChecked itself; a toggled signal would lead back into
    // SetMode.
    connect(rbChangeSize, &QRadioButton::clicked, this, [this] { SetMode(moChangeSize); });
    connect(rbScale, &QRadioButton::clicked, this, [this] { SetMode(moScale); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    SetMode(moChangeSize);
    ApplyFormStyle(this);
    FixClientSize(this, QSize(240, 249));
}

void TImageOptions::SetMode(int mode)
{
    const bool change = mode == moChangeSize;
    // Qt ignores unchecking the checked button of an exclusive pair. For moScale this line
    // therefore has no effect, and checking rbScale in the next one clears rbChangeSize.
    rbChangeSize->setChecked(change);
    rbScale->setChecked(!change);
    Fields->SetFieldsEnabled(change);
    cbScaleToProportion->setEnabled(!change);
    cbResizeToOriginal->setEnabled(!change);
}

void TImageOptions::SetReferenceWidth(int n)
{
    // Width and height arrive through separate setters, so each keeps the other half of the
    // reference. SetValues holds off the proportion, so setting one side does not alter the other.
    Fields->SetReference(n, Fields->ReferenceHeight());
    Fields->SetValues(n, Fields->Height());
}

void TImageOptions::SetReferenceHeight(int n)
{
    Fields->SetReference(Fields->ReferenceWidth(), n);
    Fields->SetValues(Fields->Width(), n);
}

bool TImageOptions::Execute()
{
    // Each opening starts with the change-size mode, while the two scaling boxes keep their state
    // from before.
    SetMode(moChangeSize);
    return exec() == QDialog::Accepted;
}

int TImageOptions::Mode() const { return rbScale->isChecked() ? moScale : moChangeSize; }

int TImageOptions::Width() const { return Fields->Width(); }

int TImageOptions::Height() const { return Fields->Height(); }

bool TImageOptions::ScaleToProportion() const { return cbScaleToProportion->isChecked(); }

bool TImageOptions::ResizeToOriginal() const { return cbResizeToOriginal->isChecked(); }

void TImageOptions::SetScaleToProportion(bool on) { cbScaleToProportion->setChecked(on); }

QSize OriginalPictureSize(QSize pictureSize, QSize photoSize, bool* tooLarge)
{
    // Reset before the early returns, so the flag is true only when the picture had to be reduced.
    // The pointer may be null.
    if (tooLarge)
        *tooLarge = false;
    if (pictureSize.isEmpty() || photoSize.isEmpty())
        return QSize();
    // A picture that fits, even exactly, keeps its size; it is never enlarged to fill the photo.
    if (photoSize.width() >= pictureSize.width() && photoSize.height() >= pictureSize.height())
        return pictureSize;
    if (tooLarge)
        *tooLarge = true;
    const double pw = pictureSize.width(), ph = pictureSize.height();
    // The picture's longer side takes the photo's length and the other follows, cut to a whole
    // number. In a photo of 800 x 600, a picture of 1600 x 1200 becomes 800 x 600. In one of 500 x
    // 500, 1000 x 333 becomes 500 x 166.
    if (pictureSize.width() > pictureSize.height())
        return QSize(photoSize.width(), int(ph / pw * photoSize.width()));
    // Upright and square pictures take the photo's height: in a photo of 800 x 600, 600 x 1200
    // becomes 300 x 600 and 1000 x 1000 becomes 600 x 600.
    return QSize(int(pw / ph * photoSize.height()), photoSize.height());
}
