/*
 * Edits the selected photo object from a floating tool window and a few modal dialogs. SetTarget
 * stores a document and an object id, and FillControls copies the object's state into the
 * controls. A control's handler changes the object through Edit, for a change that stands alone,
 * or EditContinuing, for typing and dragging that run on until FEdit.End; both then remember the
 * style and refresh the controls. FFilling keeps handlers quiet while controls are being filled,
 * and FApplying keeps the document's Changed signal from refreshing in the middle of an edit.
 */
#include "photoview/OptionsDialog.h"

#include "photoview/ObjectStyles.h"

#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "widgets/HouseStyle.h"
#include "dialogs/PhotoDialogs.h"
#include "common/Paths.h"
#include "photoview/TransparentDialog.h"
#include "platform/BusyCursor.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// EditContinuing passes these names to FEdit to say which property a run of changes belongs to, so
// they must differ from one another.
const QString TextProperty = QStringLiteral("Text");
const QString CornerProperty = QStringLiteral("CornerDegree");
const QString LineWidthProperty = QStringLiteral("LineWidth");

// The direction buttons, by the pointer's direction: the design's button name, the arrow's
// angle clockwise from straight up, and the place (row, column) in the 3 x 3 block.
struct TDirectionButton {
    const char* Name;
    int Angle;
    int Row;
    int Column;
};
// Indexed by TBalloonFocus, so the rows must stay in the order of that enum, which the comments
// beside them give.
const TDirectionButton DirectionButtonOf[9] = {
    /* bfNone */ {"ibtnNone", 0, 1, 1},           /* bfTopLeft */ {"ibtnTopLeft", 315, 0, 0},
    /* bfTop */ {"ibtnTop", 0, 0, 1},             /* bfTopRight */ {"ibtnTopRight", 45, 0, 2},
    /* bfLeft */ {"ibtnLeft", 270, 1, 0},         /* bfRight */ {"ibtnRight", 90, 1, 2},
    /* bfBottomLeft */ {"ibtnBottomLeft", 225, 2, 0}, /* bfBottom */ {"ibtnBottom", 180, 2, 1},
    /* bfBottomRight */ {"ibtnBottomRight", 135, 2, 2},
};
// The order the keyboard goes through them: the middle, then clockwise from the top left.
const TBalloonFocus DirectionTabOrder[9] = {bfNone,        bfTopLeft, bfTop,        bfTopRight, bfRight,
                                            bfBottomRight, bfBottom,  bfBottomLeft, bfLeft};

// An arrow pointing the way of a direction button (a dot for "no pointer").
QIcon DirectionIcon(TBalloonFocus focus)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, 1.6));
    p.setBrush(Qt::black);
    if (focus == bfNone) {
        p.drawEllipse(QPointF(8, 8), 3, 3);
        return QIcon(pixmap);
    }
    p.translate(8, 8);
    // The arrow is drawn pointing up around the origin, and the rotation does the rest: for
    // bfRight the angle 90 carries the tip from (0, -7) to (7, 0).
    p.rotate(DirectionButtonOf[focus].Angle);
    p.drawLine(QPointF(0, 5), QPointF(0, -3));
    QPainterPath head;
    head.moveTo(0, -7);
    head.lineTo(-4, -2);
    head.lineTo(4, -2);
    head.closeSubpath();
    p.drawPath(head);
    return QIcon(pixmap);
}


} // namespace

// Returns true only when a valid colour was accepted. On Cancel the caller's colour stays as it
// was, and an invalid one coming in makes the dialog start at white.
bool ChooseColor(QWidget* parent, QColor& color)
{
    QColorDialog dialog(color.isValid() ? color : QColor(Qt::white), parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    color = dialog.currentColor();
    return color.isValid();
}

// --- the font chooser ---

TFontChooser::TFontChooser(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(Res::Text("Font"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    cbName = new QFontComboBox(this);
    cbName->setObjectName("cbName");
    cbStyle = new QComboBox(this);
    cbStyle->setObjectName("cbStyle");
    // The order carries meaning: the index is 2 for bold plus 1 for italic, and SetFont and
    // ChosenFont both count on it.
    for (const char* id : {"FontRegular", "FontItalic", "FontBold", "FontBoldItalic"})
        cbStyle->addItem(Res::Text(id));
    cbStrikeout = new QCheckBox(Res::Text("FontStrikeout"), this);
    cbUnderline = new QCheckBox(Res::Text("FontUnderline"), this);
    btnColor = new QPushButton(this);
    btnColor->setObjectName("btnColor");
    btnColor->setAutoDefault(false);
    lblSample = new QLabel(Res::Text("FontSampleText"), this);
    lblSample->setAlignment(Qt::AlignCenter);
    lblSample->setMinimumHeight(48);
    lblSample->setFrameShape(QFrame::StyledPanel);
    auto* lblName = new QLabel(Res::Text("FontName"), this);
    lblName->setBuddy(cbName);
    auto* lblStyle = new QLabel(Res::Text("FontStyle"), this);
    lblStyle->setBuddy(cbStyle);
    auto* lblColor = new QLabel(Res::Text("FontColor"), this);
    lblColor->setBuddy(btnColor);
    auto* effects = new QGroupBox(Res::Text("FontEffects"), this);
    auto* effectsLayout = new QVBoxLayout(effects);
    effectsLayout->addWidget(cbStrikeout);
    effectsLayout->addWidget(cbUnderline);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(lblColor);
    colorRow->addWidget(btnColor, 1);
    effectsLayout->addLayout(colorRow);
    auto* sample = new QGroupBox(Res::Text("FontSample"), this);
    auto* sampleLayout = new QVBoxLayout(sample);
    sampleLayout->addWidget(lblSample);
    auto* ok = new QPushButton(Res::Text("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(Res::Text("Cancel"), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(lblStyle, 0, 1);
    grid->addWidget(cbName, 1, 0);
    grid->addWidget(cbStyle, 1, 1);
    grid->addWidget(effects, 2, 0);
    grid->addWidget(sample, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbName, &QFontComboBox::currentFontChanged, this, [this] { UpdateSample(); });
    connect(cbStyle, &QComboBox::currentIndexChanged, this, [this] { UpdateSample(); });
    connect(cbStrikeout, &QCheckBox::toggled, this, [this] { UpdateSample(); });
    connect(cbUnderline, &QCheckBox::toggled, this, [this] { UpdateSample(); });
    connect(btnColor, &QPushButton::clicked, this, [this] {
        // The dialog works on a copy, so FColor and the sample change only after a colour has been
        // accepted.
        QColor color = FColor;
        if (ChooseColor(this, color)) {
            FColor = color;
            UpdateSample();
        }
    });
}

void TFontChooser::SetFont(const QFont& font, const QColor& color)
{
    FBase = font;
    FColor = color.isValid() ? color : QColor(Qt::black);
    // Without the blockers each setter would run UpdateSample on controls that are only partly
    // filled; the one call at the end shows the finished state.
    const QSignalBlocker b1(cbName), b2(cbStyle), b3(cbStrikeout), b4(cbUnderline);
    cbName->setCurrentFont(QFont(font.family()));
    // Bold italic gives 2 + 1 = 3, the last entry; a plain font gives 0.
    cbStyle->setCurrentIndex((font.bold() ? 2 : 0) + (font.italic() ? 1 : 0));
    cbStrikeout->setChecked(font.strikeOut());
    cbUnderline->setChecked(font.underline());
    UpdateSample();
}

QFont TFontChooser::ChosenFont() const
{
    // Starts from the font that was given, so what the dialog has no control for, such as the
    // size, passes through unchanged.
    QFont font = FBase;
    font.setFamily(cbName->currentFont().family());
    const int style = cbStyle->currentIndex();
    font.setBold(style >= 2);
    font.setItalic(style == 1 || style == 3);
    font.setStrikeOut(cbStrikeout->isChecked());
    font.setUnderline(cbUnderline->isChecked());
    return font;
}

void TFontChooser::UpdateSample()
{
    QFont font = ChosenFont();
    // A fixed size for the sample alone; it is set on a local copy and does not reach ChosenFont.
    font.setPointSize(14);
    lblSample->setFont(font);
    QPalette palette = lblSample->palette();
    palette.setColor(QPalette::WindowText, FColor);
    lblSample->setPalette(palette);
    QPixmap swatch(40, 12);
    swatch.fill(FColor);
    btnColor->setIcon(QIcon(swatch));
    btnColor->setIconSize(swatch.size());
}

// --- the properties window ---

TOptionsDialog::TOptionsDialog(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(Res::Text("ObjectProperties"));
    setModal(false);
    // Shown for a selected object it leaves the keyboard where it is (the arrow keys move the
    // object); it takes the keyboard itself only for the text of a new object.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setSizeGripEnabled(true);
    pcOptions = new QTabWidget(this);
    pcOptions->setObjectName("pcOptions");

    // Page 0: the text.
    auto* textPage = new QWidget(pcOptions);
    mmBaloonText = new QPlainTextEdit(textPage);
    mmBaloonText->setObjectName("mmBaloonText");
    mmBaloonText->setTabChangesFocus(true);
    sbFont = new QPushButton(Res::Text("Font"), textPage);
    sbFont->setObjectName("sbFont");
    auto* textLayout = new QVBoxLayout(textPage);
    textLayout->addWidget(mmBaloonText, 1);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(sbFont);
    fontRow->addStretch(1);
    textLayout->addLayout(fontRow);
    pcOptions->addTab(textPage, Res::Text("Text"));

    // Page 1: the shape.
    auto* shapePage = new QWidget(pcOptions);
    auto* objectGroup = new QGroupBox(Res::Text("Object"), shapePage);
    auto* directionLabel = new QLabel(Res::Text("DirectionLabel"), objectGroup);
    auto* directions = new QGridLayout;
    directions->setSpacing(2);
    // Creating the buttons in this order gives the Tab key its order, since Qt chains widgets as
    // they are made. Their places in the grid come from the table instead.
    for (const TBalloonFocus focus : DirectionTabOrder) {
        const TDirectionButton& place = DirectionButtonOf[focus];
        auto* button = new QToolButton(objectGroup);
        button->setObjectName(place.Name);
        button->setFixedSize(20, 20);
        button->setIcon(DirectionIcon(focus));
        button->setFocusPolicy(Qt::StrongFocus);
        directions->addWidget(button, place.Row, place.Column);
        connect(button, &QToolButton::clicked, this, [this, focus] { DirectionClick(focus); });
        // Stored by direction and not by creation order, so FillControls can look a button up by
        // its TBalloonFocus value.
        DirectionButtons[focus] = button;
    }
    auto* shapeLabel = new QLabel(Res::Text("ShapeLabel"), objectGroup);
    tbBaloonCorner = new QSlider(Qt::Horizontal, objectGroup);
    tbBaloonCorner->setObjectName("tbBaloonCorner");
    // The range is in shown pixels; tbBaloonCornerChange converts the position to photo pixels.
    tbBaloonCorner->setRange(0, 160);
    tbBaloonCorner->setValue(60);
    tbBaloonCorner->setTickInterval(10);
    tbBaloonCorner->setTickPosition(QSlider::TicksBelow);
    shapeLabel->setBuddy(tbBaloonCorner);
    auto* objectLayout = new QVBoxLayout(objectGroup);
    objectLayout->addWidget(directionLabel);
    auto* directionRow = new QHBoxLayout;
    directionRow->addLayout(directions);
    directionRow->addStretch(1);
    objectLayout->addLayout(directionRow);
    objectLayout->addWidget(shapeLabel);
    objectLayout->addWidget(tbBaloonCorner);
    objectLayout->addStretch(1);
    auto* shapeLayout = new QVBoxLayout(shapePage);
    shapeLayout->addWidget(objectGroup);
    pcOptions->addTab(shapePage, Res::Text("Shape"));

    // Page 2: the options.
    auto* optionsPage = new QWidget(pcOptions);
    auto* colorGroup = new QGroupBox(Res::Text("Color"), optionsPage);
    sbColor = new QPushButton(Res::Text("Color"), colorGroup);
    sbColor->setObjectName("sbColor");
    sbLineColor = new QPushButton(Res::Text("Line"), colorGroup);
    sbLineColor->setObjectName("sbLineColor");
    auto* lineWidthLabel = new QLabel(Res::Text("LineWidthLabel"), colorGroup);
    seLineWidth = new QSpinBox(colorGroup);
    seLineWidth->setObjectName("seLineWidth");
    seLineWidth->setRange(1, MaxShownLineWidth);
    seLineWidth->setValue(1);
    lineWidthLabel->setBuddy(seLineWidth);
    cbBorder = new QCheckBox(Res::Text("Border"), colorGroup);
    cbBorder->setObjectName("cbBorder");
    auto* colorLayout = new QGridLayout(colorGroup);
    colorLayout->addWidget(sbColor, 0, 0);
    colorLayout->addWidget(sbLineColor, 0, 1);
    colorLayout->addWidget(lineWidthLabel, 1, 0);
    colorLayout->addWidget(seLineWidth, 1, 1);
    colorLayout->addWidget(cbBorder, 2, 0, 1, 2);
    auto* advancedGroup = new QGroupBox(Res::Text("Advanced"), optionsPage);
    sbScalePicture = new QPushButton(Res::Text("Scale"), advancedGroup);
    sbScalePicture->setObjectName("sbScalePicture");
    sbRotate = new QPushButton(Res::Text("Rotate"), advancedGroup);
    sbRotate->setObjectName("sbRotate");
    sbAdvanced = new QPushButton(Res::Text("TranspButton"), advancedGroup);
    sbAdvanced->setObjectName("sbAdvanced");
    sbAdvanced->setToolTip(Res::Text("AdvancedTransparentHint"));
    cbTransparent = new QCheckBox(Res::Text("Transparent"), advancedGroup);
    cbTransparent->setObjectName("cbTransparent");
    auto* advancedLayout = new QGridLayout(advancedGroup);
    advancedLayout->addWidget(sbScalePicture, 0, 0);
    advancedLayout->addWidget(sbRotate, 0, 1);
    advancedLayout->addWidget(sbAdvanced, 1, 0);
    advancedLayout->addWidget(cbTransparent, 1, 1);
    auto* optionsLayout = new QVBoxLayout(optionsPage);
    optionsLayout->addWidget(colorGroup);
    optionsLayout->addWidget(advancedGroup);
    optionsLayout->addStretch(1);
    pcOptions->addTab(optionsPage, Res::Text("Options"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pcOptions);

    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in another
    // control could then press one of them.
    for (QPushButton* b : {sbFont, sbColor, sbLineColor, sbScalePicture, sbRotate, sbAdvanced})
        b->setAutoDefault(false);
    connect(mmBaloonText, &QPlainTextEdit::textChanged, this, [this] { mmBaloonTextChange(); });
    connect(sbFont, &QPushButton::clicked, this, [this] { sbFontClick(); });
    connect(tbBaloonCorner, &QSlider::valueChanged, this, [this](int n) { tbBaloonCornerChange(n); });
    // Letting go of the slider closes the run, so the next drag starts a new one.
    connect(tbBaloonCorner, &QSlider::sliderReleased, this, [this] { FEdit.End(); });
    connect(sbColor, &QPushButton::clicked, this, [this] { sbColorClick(); });
    connect(sbLineColor, &QPushButton::clicked, this, [this] { sbLineColorClick(); });
    connect(seLineWidth, &QSpinBox::valueChanged, this, [this](int n) { seLineWidthChange(n); });
    connect(cbBorder, &QCheckBox::toggled, this, [this](bool on) { cbBorderClick(on); });
    connect(cbTransparent, &QCheckBox::toggled, this, [this](bool on) { cbTransparentClick(on); });
    connect(sbRotate, &QPushButton::clicked, this, [this] { sbRotateClick(); });
    connect(sbScalePicture, &QPushButton::clicked, this, [this] { sbScalePictureClick(); });
    connect(sbAdvanced, &QPushButton::clicked, this, [this] { sbAdvancedClick(); });

    // The form sees every key first (Delete in an empty text field), and leaving the text
    // field, the slider or the line width ends their step.
    installEventFilter(this);
    // This has to follow the creation of the controls, because eventFilter reads seLineWidth and
    // mmBaloonText whichever widget the event is for.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    ApplyFormStyle(this);
    resize(QSize(209, 253).expandedTo(minimumSizeHint()));
    // There is no target yet, so the window starts with its controls greyed until SetTarget finds
    // an object.
    DisableAll();
    PlaceAtScreenEdge();
}

// The connection would otherwise last until the QObject base is destroyed, when the members that
// Refresh uses are already gone.
TOptionsDialog::~TOptionsDialog() { disconnect(FChangedConnection); }

// Adding 4 before the remainder keeps the value from going negative: one quarter turn from rtNone
// is (0 + 4 - 1) % 4 = 3, which is rt270. A choice without quarter turns leaves the type alone.
TRotateType TOptionsDialog::TurnedText(TRotateType type, TTurn turn)
{
    // A clockwise turn of 90 degrees is one step back in rtNone, rt90, rt180, rt270.
    const int quarters = QuarterTurnsOf(turn);
    if (!quarters)
        return type;
    return TRotateType((int(type) + 4 - quarters) % 4);
}

// Puts the window in the bottom right corner of its screen, 50 pixels above the edge. On a 1920 x
// 1080 screen at (0, 0), a window of 220 x 290 with its frame goes to (1700, 740).
void TOptionsDialog::PlaceAtScreenEdge()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = frameGeometry().size();
    move(area.x() + area.width() - outer.width(), area.y() + area.height() - outer.height() - 50);
}

void TOptionsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later showings leave the position alone, so a window the user has moved stays where it was
    // put.
    if (!FPlaced) {
        // Now the window frame's size is known.
        FPlaced = true;
        PlaceAtScreenEdge();
    }
    // A picture opens on its options, any other object on its text.
    if (const TPhotoObject* o = Target())
        pcOptions->setCurrentIndex(o->Kind == okPicture ? pgOptions : pgText);
}

// Looks the object up by its id at each call and gives null when there is no document, no id or no
// such object. Callers ask again after a modal dialog instead of keeping the pointer, because the
// object may be gone by then.
const TPhotoObject* TOptionsDialog::Target() const
{
    return FDocument && FObjectId ? FDocument->Object(FObjectId) : nullptr;
}

// --- what it edits ---

void TOptionsDialog::SetTarget(TPhotoDocument* document, int objectId)
{
    // Closes the run on the old object before the document and id change beneath it.
    FEdit.End();
    // Selecting another object of the same document keeps the existing connection; connecting
    // again would run Refresh twice for each change.
    if (FDocument != document) {
        disconnect(FChangedConnection);
        FDocument = document;
        if (document)
            FChangedConnection = connect(document, &TPhotoDocument::Changed, this, [this] { Refresh(); });
    }
    FObjectId = document ? objectId : 0;
    if (const TPhotoObject* o = Target()) {
        FillControls(*o);
        // The text field takes the focus when it can.
        if (mmBaloonText->isEnabled())
            mmBaloonText->setFocus();
    } else {
        // An id without an object behind it is dropped, so later calls see no target at once.
        FObjectId = 0;
        DisableAll();
    }
}

void TOptionsDialog::DisableAll()
{
    // Clearing the boxes must not count as a click: the blockers hold the signals back, and
    // FFilling turns away handlers that run all the same.
    const QSignalBlocker b1(cbBorder), b2(cbTransparent), b3(mmBaloonText);
    FFilling = true;
    for (QWidget* w : std::initializer_list<QWidget*>{mmBaloonText, sbFont, tbBaloonCorner, sbColor, sbLineColor, seLineWidth, cbBorder,
                                                      sbScalePicture, sbRotate, sbAdvanced, cbTransparent})
        w->setEnabled(false);
    for (QToolButton* b : DirectionButtons)
        b->setEnabled(false);
    // A greyed text field while it cannot be typed in.
    QPalette palette = mmBaloonText->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    mmBaloonText->setPalette(palette);
    cbBorder->setChecked(false);
    FFilling = false;
}

void TOptionsDialog::FillControls(const TPhotoObject& o)
{
    // Each control is set once to its state, so the control being used (the text field
    // being typed in) keeps the focus.
    FFilling = true;
    // FFilling makes the change handlers return early, and the blockers keep the signals from
    // going out at all; without either, showing an object would edit it.
    const QSignalBlocker b1(cbBorder), b2(cbTransparent), b3(mmBaloonText);
    // While the user types, each letter comes back here through EditContinuing and Refresh.
    // Setting equal text again would throw the cursor to the start of the field.
    if (mmBaloonText->toPlainText() != o.Look.Text)
        mmBaloonText->setPlainText(o.Look.Text);
    const bool picture = o.Kind == okPicture;
    const bool balloon = !picture;
    const TBalloonType type = o.Shape.Type;
    mmBaloonText->setEnabled(balloon);
    if (balloon) {
        mmBaloonText->setPalette(palette()); // the window colour again
    } else {
        QPalette grey = palette();
        grey.setColor(QPalette::Base, grey.color(QPalette::Button));
        mmBaloonText->setPalette(grey);
    }
    tbBaloonCorner->setEnabled(balloon);
    sbFont->setEnabled(balloon);
    sbColor->setEnabled(balloon);
    sbLineColor->setEnabled(true);
    seLineWidth->setEnabled(balloon);
    if (balloon) {
        // In shown pixels, as the window shows the object.
        const int shown = std::clamp(int(std::lround(o.Shape.LineWidth / FDocument->ShownScale())), 1, MaxShownLineWidth);
        // An equal value is left alone, so a number being typed is not rewritten under the cursor.
        if (seLineWidth->value() != shown) {
            const QSignalBlocker block(seLineWidth);
            seLineWidth->setValue(shown);
        }
    }
    // Of the balloon kind only btText can be turned; the other types have the button greyed.
    sbRotate->setEnabled(picture || type == btText);
    sbScalePicture->setEnabled(picture);
    sbAdvanced->setEnabled(picture);
    cbBorder->setEnabled(picture);
    cbBorder->setChecked(picture && o.Look.BorderVisible);
    // The box shows the state but is greyed for each object; SetTransparentBox changes it from
    // code.
    cbTransparent->setEnabled(false);
    // The straight pointers need a btTalk balloon with a visible border, while the diagonal ones
    // and the middle button serve btTalk and btThink. For a btThink balloon the four straight
    // buttons are therefore grey and the other five enabled; for a btText object or a picture all
    // nine are grey.
    const bool straight = balloon && type == btTalk && o.Look.BorderVisible;
    const bool diagonal = balloon && (type == btTalk || type == btThink);
    for (int focus = bfNone; focus <= bfBottomRight; ++focus) {
        const bool isStraight = focus == bfTop || focus == bfRight || focus == bfBottom || focus == bfLeft;
        DirectionButtons[focus]->setEnabled(isStraight ? straight : diagonal);
    }
    cbTransparent->setChecked(o.Transparent);
    FFilling = false;
}

void TOptionsDialog::Refresh()
{
    // A change made by this window may signal from within the edit. Edit and EditContinuing call
    // Refresh themselves once the edit is complete, so the early call is passed over.
    if (FApplying)
        return;
    // Undo, redo and the view's own changes show here; the run of an edit ends when the
    // document changed under it (TPropertyEdit notices that by itself).
    if (const TPhotoObject* o = Target()) {
        FillControls(*o);
        return;
    }
    // The object went (deleted, or its adding undone).
    FObjectId = 0;
    FEdit.End();
    DisableAll();
    UpdateVisibility();
}

// --- when it shows ---

bool TOptionsDialog::ShouldShow() const { return Target() && FPhotoPageActive && !FPrinting; }

void TOptionsDialog::UpdateVisibility()
{
    const bool wanted = ShouldShow();
    if (wanted && !isVisible())
        show();
    else if (!wanted && isVisible())
        hide();
}

// Follows the selection, and gives the keyboard to the text field when a balloon or text that was
// just added is selected for the first time. Selecting the same object again leaves the keyboard
// where it is.
void TOptionsDialog::SelectionChanged(TPhotoDocument* document, int objectId)
{
    SetTarget(document, objectId);
    UpdateVisibility();
    const TPhotoObject* o = Target();
    // The order of the tests matters: a target exists only when the document is not null, so the
    // document may be read after the first one.
    if (!o || o->Kind != okBalloon || document->LastAddedObject() != objectId
        || FNewObjectSeen.value(document, 0) == objectId)
        return;
    // The map is keyed by the document's address. Removing the entry when the document is
    // destroyed keeps a later document at the same address from inheriting its last seen id; the
    // test makes this one connection per entry.
    if (!FNewObjectSeen.contains(document))
        connect(document, &QObject::destroyed, this, [this, document] { FNewObjectSeen.remove(document); });
    // Recorded even if the window is hidden now, for example during printing, so the object does
    // not claim the keyboard at some later selection.
    FNewObjectSeen.insert(document, objectId);
    if (isVisible())
        TakeKeyboard();
}

// The window is set to show without activating, so it has to be raised and activated here before
// the text field can receive keys.
void TOptionsDialog::TakeKeyboard()
{
    pcOptions->setCurrentIndex(pgText);
    raise();
    activateWindow();
    mmBaloonText->setFocus(Qt::OtherFocusReason);
}

void TOptionsDialog::SetPrinting(bool on)
{
    if (on == FPrinting)
        return;
    FPrinting = on;
    UpdateVisibility();
}

void TOptionsDialog::SetPhotoPageActive(bool on)
{
    FPhotoPageActive = on;
    UpdateVisibility();
}

void TOptionsDialog::DocumentClosed(TPhotoDocument* document)
{
    // Closing a document that is not the one being edited changes nothing; a null document stands
    // for whichever is being edited.
    if (document && document != FDocument)
        return;
    SetTarget(nullptr, 0);
    // SetTarget does not touch visibility, so hiding is a step of its own.
    hide();
}

// --- changes ---

bool TOptionsDialog::Edit(const std::function<void(TPhotoObject&)>& edit)
{
    // Ends a run of typing or dragging first, so that this change does not become part of it.
    FEdit.End();
    if (!Target())
        return false;
    FApplying = true;
    const bool ok = FDocument->EditObject(FObjectId, edit);
    FApplying = false;
    // Runs while the object still carries the new look, and does nothing when the object has gone.
    RememberStyle();
    Refresh();
    return ok;
}

void TOptionsDialog::RememberStyle()
{
    // New objects of its kind look like the one the user changed last.
    if (const TPhotoObject* o = Target())
        ObjectStyles::Remember(*o, FDocument->ShownScale());
}

bool TOptionsDialog::EditContinuing(const QString& property, const std::function<void(TPhotoObject&)>& edit)
{
    if (!Target())
        return false;
    FApplying = true;
    // FEdit receives the property name with each change. The run is closed by FEdit.End, which is
    // called when the slider is released, when the field loses focus, when the target changes and
    // before a change through Edit.
    const bool ok = FEdit.Apply(FDocument, FObjectId, property, edit);
    FApplying = false;
    // Of the three continuing properties only the line width belongs to the style that StyleOf
    // builds, so typing and corner changes leave the settings alone.
    if (property == LineWidthProperty)
        RememberStyle();
    Refresh();
    return ok;
}

void TOptionsDialog::mmBaloonTextChange()
{
    // The enabled test keeps text set from code, as EditText does, from reaching a picture, whose
    // text field is disabled.
    if (FFilling || !mmBaloonText->isEnabled())
        return;
    const QString text = mmBaloonText->toPlainText();
    EditContinuing(TextProperty, [text](TPhotoObject& o) { o.Look.Text = text; });
}

void TOptionsDialog::sbFontClick()
{
    const TPhotoObject* o = Target();
    if (!o || o->Kind != okBalloon)
        return;
    // The run of typing ends before the dialog opens, so what was typed and the new font stay
    // separate changes.
    FEdit.End();
    TFontChooser dialog(this);
    dialog.SetFont(o->Look.Font, o->Look.FontColor);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Both values are copied out of the dialog, and the lambda works on the object Edit hands it;
    // the pointer fetched before the dialog is not used again.
    const QFont chosen = dialog.ChosenFont();
    const QColor color = dialog.ChosenColor();
    // Name, style and colour; the size stays as the object has it.
    Edit([chosen, color](TPhotoObject& t) {
        QFont font = t.Look.Font;
        font.setFamily(chosen.family());
        font.setBold(chosen.bold());
        font.setItalic(chosen.italic());
        font.setUnderline(chosen.underline());
        font.setStrikeOut(chosen.strikeOut());
        t.Look.Font = font;
        t.Look.FontColor = color;
    });
}

void TOptionsDialog::DirectionClick(TBalloonFocus focus)
{
    if (!Target())
        return;
    Edit([focus](TPhotoObject& o) { ObjectRules::SetFocus(o, focus); });
}

void TOptionsDialog::tbBaloonCornerChange(int position)
{
    if (FFilling || !Target())
        return;
    // The slider is in shown pixels, as the new objects' corners are: photo pixels are the
    // position times the photo pixels per shown pixel.
    const int degree = int(std::lround(position * FDocument->ShownScale()));
    // At slider position 60 and 2.5 photo pixels per shown pixel, degree is 150.
    EditContinuing(CornerProperty, [degree](TPhotoObject& o) { o.Shape.CornerDegree = degree; });
}

// Shared by the fill and line colour buttons: the member pointer says which colour the chooser
// starts from, and apply says how the chosen one is put on the object.
void TOptionsDialog::EditColor(QColor TBalloonLook::*which, const std::function<void(TPhotoObject&, QColor)>& apply)
{
    const TPhotoObject* o = Target();
    if (!o)
        return;
    FEdit.End();
    QColor color = o->Look.*which;
    if (!ChooseColor(this, color))
        return;
    // Edit looks the object up again, so one that vanished while the chooser was open is simply
    // not changed.
    Edit([apply, color](TPhotoObject& t) { apply(t, color); });
}

void TOptionsDialog::sbColorClick()
{
    // A fill colour makes the object opaque.
    EditColor(&TBalloonLook::BalloonColor, [](TPhotoObject& t, QColor color) {
        ObjectRules::SetBalloonColor(t, color);
        ObjectRules::SetTransparent(t, false);
    });
}

void TOptionsDialog::sbLineColorClick()
{
    EditColor(&TBalloonLook::LineColor, [](TPhotoObject& t, QColor color) { ObjectRules::SetLineColor(t, color); });
}

void TOptionsDialog::seLineWidthChange(int width)
{
    if (FFilling || !seLineWidth->isEnabled() || !Target())
        return;
    // Shown pixels, so the outline looks as wide at any scale; held arrows are one step.
    const int photo = std::max(1, int(std::lround(width * FDocument->ShownScale())));
    // A width of 3 at 2.5 photo pixels per shown pixel is 7.5, stored as 8; FillControls reads it
    // back as 8 / 2.5 = 3.2, shown as 3 again. The lower limit of 1 keeps a line from rounding
    // away on a small scale.
    EditContinuing(LineWidthProperty, [photo](TPhotoObject& o) { o.Shape.LineWidth = photo; });
}

void TOptionsDialog::cbBorderClick(bool on)
{
    if (FFilling || !cbBorder->isEnabled() || !Target())
        return;
    Edit([on](TPhotoObject& o) { ObjectRules::SetBorderVisible(o, on); });
}

void TOptionsDialog::cbTransparentClick(bool on)
{
    // Unlike cbBorderClick this does not ask whether the box is enabled: the box is greyed, and
    // SetTransparentBox relies on this handler running all the same.
    if (FFilling || !Target())
        return;
    Edit([on](TPhotoObject& o) { ObjectRules::SetTransparent(o, on); });
}

// One dialog serves two kinds of object. A text only changes its direction through TurnedText,
// with the dialog's swap choices disabled, while a picture is mirrored or turned itself.
void TOptionsDialog::sbRotateClick()
{
    const TPhotoObject* o = Target();
    if (!o)
        return;
    FEdit.End();
    const bool text = o->Kind == okBalloon;
    TRotateDialog dialog(this);
    if (text)
        dialog.DisableSwap();
    if (!dialog.Execute() || !Target())
        return;
    const TTurn choice = dialog.Choice();
    if (text) {
        // The type is read from the object as it is after the dialog; a balloon other than btText
        // keeps its direction.
        if (Target()->Shape.Type != btText)
            return;
        Edit([choice](TPhotoObject& t) { ObjectRules::SetRotateType(t, TurnedText(t.Look.RotateType, choice)); });
        return;
    }
    TBusyCursor busy;
    Edit([choice](TPhotoObject& t) {
        if (choice == tnMirror)
            ObjectRules::FlipPicture(t, 'H');
        else if (choice == tnUpsideDown)
            ObjectRules::FlipPicture(t, 'V');
        // Turns by repeating the quarter turn, so three quarters are three calls, all inside the
        // one Edit.
        for (int i = 0; i < QuarterTurnsOf(choice); ++i)
            ObjectRules::RotatePicture90(t);
    });
}

// Gives a picture a new size, either the typed width and height or, in moScale mode, one worked
// out from the picture. The size and the two flags are settled first, and a single Edit then
// applies size, proportion and position together.
void TOptionsDialog::sbScalePictureClick()
{
    const TPhotoObject* o = Target();
    if (!o || o->Kind != okPicture)
        return;
    FEdit.End();
    TImageOptions dialog(this);
    dialog.SetReferenceWidth(o->Shape.Width);
    dialog.SetReferenceHeight(o->Shape.Height);
    if (!dialog.Execute() || !Target())
        return;
    // Measured on the source as it is turned now, so width and height agree with what is shown.
    const QSize picture = Target()->OrientedSource().size();
    QSize size(dialog.Width(), dialog.Height());
    bool fit = false;
    bool keepOnPhoto = false;
    if (dialog.Mode() == TImageOptions::moScale) {
        // Starts from the object's present size, which stays if the original size is not asked for
        // or comes back empty.
        size = QSize(Target()->Shape.Width, Target()->Shape.Height);
        if (dialog.ResizeToOriginal()) {
            keepOnPhoto = true;
            bool tooLarge = false;
            const QSize original = OriginalPictureSize(picture, FDocument->PhotoSize(), &tooLarge);
            if (!original.isEmpty())
                size = original;
            if (tooLarge) {
                MessageDialog().Execute(Res::Text("OriginalSizeTooLarge"), mkError, dbOK, 3);
                // Set before ScaleToProportion is read below, so a picture too large for its own
                // size also ends up in proportion.
                dialog.SetScaleToProportion(true);
            }
        }
        fit = dialog.ScaleToProportion();
    }
    // The message above runs its own event loop, so the target is checked once more before its
    // document is used.
    if (!Target())
        return;
    const QSize photo = FDocument->PhotoSize();
    Edit([size, fit, keepOnPhoto, photo](TPhotoObject& t) {
        t.Shape.Width = std::max(1, size.width());
        t.Shape.Height = std::max(1, size.height());
        // Comes before the position is worked out, because fitting may change the width and height
        // used there.
        if (fit)
            ObjectRules::FitToPicture(t);
        // The picture at its own size (or fitted to the photo) stays on the photo: it moves
        // in from the right and bottom edges as far as it must.
        if (keepOnPhoto) {
            // On a photo 1000 wide, a picture 300 wide at x = 800 moves to 700. One 1200 wide
            // would give -200, which the outer limit raises to 0, so the left edge stays on the
            // photo.
            t.Position.setX(std::max(0, std::min(t.Position.x(), photo.width() - t.Shape.Width)));
            t.Position.setY(std::max(0, std::min(t.Position.y(), photo.height() - t.Shape.Height)));
        }
    });
}

// The dialog starts from the object's own tolerance and pick point and shows the source as turned,
// so the point refers to the picture as the user sees it.
void TOptionsDialog::sbAdvancedClick()
{
    const TPhotoObject* o = Target();
    if (!o || o->Kind != okPicture)
        return;
    FEdit.End();
    TTransparentDialog dialog(this);
    dialog.SetPicture(o->OrientedSource());
    dialog.SetTolerance(o->Level);
    dialog.SetPickPoint(QPoint(o->PickX, o->PickY));
    // Cancel (or Escape) leaves the picture as it was.
    if (!dialog.Execute() || !Target())
        return;
    const int level = dialog.Tolerance();
    const QPoint pick = dialog.PickPoint();
    const bool transparent = dialog.Transparent();
    // Tolerance, pick point and transparency go in with one Edit, so they change together.
    Edit([=](TPhotoObject& t) {
        t.Level = level;
        t.PickX = pick.x();
        t.PickY = pick.y();
        ObjectRules::SetTransparent(t, transparent);
    });
}

// --- keys ---

bool TOptionsDialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // The line width's field takes its own keys (Delete edits its number).
    const bool inLineWidth = widget && (widget == seLineWidth || seLineWidth->isAncestorOf(widget));
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Delete removes the object only while the text field is empty; with text in it, the key
        // goes on to edit that text. Returning true stops the key here, so the focused control
        // does not act on it as well.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && Target()
            && mmBaloonText->toPlainText().isEmpty() && !inLineWidth) {
            DeleteSelected();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && (watched == mmBaloonText || watched == tbBaloonCorner || inLineWidth)) {
        // Leaving the control ends its run, so coming back to it later starts a new one.
        FEdit.End();
    } else if (event->type() == QEvent::ChildAdded) {
        // Widgets made later (a viewport) see the filter too.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            child->installEventFilter(this);
    }
    return QDialog::eventFilter(watched, event);
}

// A delete command that has been set replaces both the question and the deletion below. Without
// one, the user is asked first, and anything but Yes keeps the object.
void TOptionsDialog::DeleteSelected()
{
    FEdit.End();
    if (FDeleteCommand) {
        FDeleteCommand();
        return;
    }
    if (MessageDialog().Execute(Res::Text("DeleteObjectQuestion"), mkAttention, dbYes | dbNo, 0) != drYes)
        return;
    // Checked after the question, because the target may have been cleared while it was open.
    if (FDocument && FObjectId)
        FDocument->DeleteObject(FObjectId);
}

// --- entry points ---

void TOptionsDialog::ShowPage(int page)
{
    if (page >= pgText && page <= pgOptions)
        pcOptions->setCurrentIndex(page);
    // Showing the window runs showEvent, which picks a page by the kind of object; that is why the
    // page is set again afterwards.
    UpdateVisibility();
    if (isVisible())
        pcOptions->setCurrentIndex(page);
}

void TOptionsDialog::OpenFont()
{
    // The page comes first, so the window shows the matching controls behind the dialog. With no
    // object selected, sbFontClick returns without opening one.
    ShowPage(pgText);
    sbFontClick();
}

void TOptionsDialog::OpenColor()
{
    ShowPage(pgOptions);
    sbColorClick();
}

void TOptionsDialog::OpenLineColor()
{
    ShowPage(pgOptions);
    sbLineColorClick();
}

// Asks for the text in a dialog of its own and passes it through the text field, so it takes the
// same path as typing.
void TOptionsDialog::EditText()
{
    const TPhotoObject* o = Target();
    if (!o)
        return;
    FEdit.End();
    bool ok = false;
    // Several lines: a text keeps its line breaks.
    const QString text = QInputDialog::getMultiLineText(this, Res::Text("Text"), Res::Text("EnterText"), o->Look.Text, &ok);
    if (!ok || !Target())
        return;
    ShowPage(pgText);
    mmBaloonText->setPlainText(text); // updates the object through the field
    // Closes the run that setting the field opened, so later typing is not joined to this text.
    FEdit.End();
}

void TOptionsDialog::OpenRotate()
{
    ShowPage(pgOptions);
    sbRotateClick();
}

void TOptionsDialog::OpenScale()
{
    ShowPage(pgOptions);
    sbScalePictureClick();
}

void TOptionsDialog::OpenTransparency()
{
    ShowPage(pgOptions);
    sbAdvancedClick();
}

void TOptionsDialog::SetTransparentBox(bool on)
{
    ShowPage(pgOptions);
    // Setting the box from code works although it is greyed. It signals only on a real change, so
    // asking for the state it already has makes no edit.
    if (cbTransparent->isChecked() != on)
        cbTransparent->setChecked(on); // runs its handler
}
