/*
 * Puts a text, a picture and the buttons of a bit mask into one shared modal dialog and returns
 * the answer. Execute dresses the dialog through SetKind, fits it to the text, creates the buttons
 * and blocks in exec() until done() ends it. Clicks and the Enter key meet in ButtonClick, which
 * stores the answer in d->Result for Execute to return. On closing, FormClose only silences and
 * hides the buttons; Execute deletes them after exec() has returned, so the button list is filled
 * only while a call runs.
 */
#include "widgets/MessageDialog.h"

#include "common/ResourceText.h"
#include "widgets/ProgramWindow.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>

// Outside any namespace, as the resource initialiser requires; the static library would
// otherwise drop the registration of the pictures.
static void InitDialogResources() { Q_INIT_RESOURCE(dialogs); }

namespace {

constexpr int DialogWidth = 322;
constexpr int HeightWithButtons = 125;
constexpr int HeightWithoutButtons = 103;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 25;
constexpr int ButtonCount = 6;
constexpr int LabelLeft = 64;
constexpr int LabelTop = 10;
constexpr int LabelWidth = 233;
constexpr int LabelHeight = 41;
constexpr QSize PictureSize(33, 37);

// Caption ids and result codes by button index (bit number); index 4 is not offered.
const char* const ButtonTextIds[ButtonCount] = {Res::TextId("Yes"), Res::TextId("No"), Res::TextId("Cancel"),
                                                 Res::TextId("OK"), "", ""};
// Runs in step with ButtonTextIds. Mask 10 (dbNo 2 + dbOK 8) sets bits 1 and 3, so the buttons No
// and OK appear and answer drNo (2) and drOK (4).
constexpr int ButtonResults[ButtonCount] = {drYes, drNo, drCancel, drOK, drNone, drCustom};

// Becomes null by itself when the dialog is deleted, whoever deletes it, so the next
// MessageDialog() creates a new one.
QPointer<TMessageDialog> GMessageDialog;

// Keeps the picture's own size in the "pictureSize" property, because FormCreate and SetKind fit
// the label to it later. A file whose size cannot be read counts as 33 x 37.
QLabel* MakePicture(QWidget* parent, const char* name, const QString& file)
{
    auto* picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setGeometry(QRect(QPoint(16, 10), PictureSize));
    picture->setScaledContents(true);
    picture->setAttribute(Qt::WA_TranslucentBackground);
    QImageReader reader(file);
    picture->setProperty("pictureSize", reader.size().isValid() ? reader.size() : PictureSize);
    picture->hide();
    return picture;
}

} // namespace

TDlgButton::TDlgButton(int index, const QString& caption, QWidget* parent)
    : QPushButton(caption, parent), FIndex(index)
{
}

struct TMessageDialog::TPrivate {
    QLabel* imOther = nullptr;
    QLabel* imWarning = nullptr;
    QLabel* imError = nullptr;
    QLabel* imHappy = nullptr;
    QLabel* Label1 = nullptr;
    QList<TDlgButton*> Buttons;
    int Result = drNone;
    unsigned ButtonSet = 0;
    int DefaultButton = -1; // the caller's default (a focused button also shows as default)
    int ExtraHeight = 0; // room a long text needs beyond the label's design height
    bool Running = false;
};

// The order matters: the resources must be registered before MakePicture opens the ":/dialogs"
// files, and the four pictures must exist before FormCreate fits them.
TMessageDialog::TMessageDialog(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                  Qt::WindowStaysOnTopHint),
      d(new TPrivate)
{
    InitDialogResources();
    setObjectName("MessageDialog");
    setModal(true);

    d->imOther = MakePicture(this, "imOther", ":/dialogs/information.svg");
    d->imWarning = MakePicture(this, "imWarning", ":/dialogs/warning.svg");
    d->imError = MakePicture(this, "imError", ":/dialogs/error.svg");
    d->imHappy = MakePicture(this, "imHappy", ":/dialogs/friendly.svg");

    d->Label1 = new QLabel(this);
    d->Label1->setObjectName("Label1");
    d->Label1->setGeometry(LabelLeft, LabelTop, LabelWidth, LabelHeight);
    d->Label1->setAlignment(Qt::AlignCenter);
    d->Label1->setWordWrap(true);
    d->Label1->setTextFormat(Qt::PlainText);
    QFont font("MS Sans Serif");
    font.setPointSize(8);
    d->Label1->setFont(font); // the text takes the palette's window text: dark themes stay readable

    FormCreate();
}

TMessageDialog::~TMessageDialog()
{
    qDeleteAll(d->Buttons);
    delete d;
}

QList<TDlgButton*> TMessageDialog::Buttons() const { return d->Buttons; }

void TMessageDialog::FormCreate()
{
    setWindowTitle(Res::Text("Message"));
    setFixedSize(DialogWidth, HeightWithButtons);
    for (QLabel* picture : {d->imOther, d->imWarning, d->imError, d->imHappy}) {
        const QSize source = picture->property("pictureSize").toSize();
        FitImageToPicture(picture, source);
    }
}

// Hides all four pictures first, since the dialog is reused and the last call's picture may still
// be showing. Kind 0 counts as information; an unknown kind shows no picture and leaves the title
// as it was.
void TMessageDialog::SetKind(int kind)
{
    const QList<QLabel*> pictures{d->imOther, d->imWarning, d->imError, d->imHappy};
    for (QLabel* picture : pictures) {
        picture->hide();
        picture->move(16, 10);
    }
    QLabel* shown = nullptr;
    QString file;
    switch (kind) {
    case mkError:
        setWindowTitle(Res::Text("ErrorMessage"));
        shown = d->imError;
        file = ":/dialogs/error.svg";
        break;
    case 0:
    case mkInformation:
        setWindowTitle(Res::Text("Information"));
        shown = d->imOther;
        file = ":/dialogs/information.svg";
        break;
    case mkAttention:
        setWindowTitle(Res::Text("Attention"));
        shown = d->imWarning;
        file = ":/dialogs/warning.svg";
        break;
    case mkMessage:
        setWindowTitle(Res::Text("Message"));
        shown = d->imHappy;
        file = ":/dialogs/friendly.svg";
        break;
    default:
        return;
    }
    if (kind == mkError || kind == mkInformation || kind == 0)
        FitImageToPicture(shown, shown->property("pictureSize").toSize());
    // Rendered for the screen's pixel ratio so the picture stays sharp on dense displays.
    shown->setPixmap(QIcon(file).pixmap(shown->size(), devicePixelRatioF()));
    shown->show();
}

int TMessageDialog::Execute(const QString& text, int kind, unsigned buttons, int defaultButton)
{
    // The custom action runs inside this call; a nested call would tear down its buttons.
    if (d->Running)
        return drNone;
    d->Running = true;

    SetKind(kind);

    d->ButtonSet = buttons;
    d->DefaultButton = defaultButton;
    d->Result = drNone;
    d->Label1->setText(Res::Display(text));
    // A text longer than the label's three lines makes the window taller instead of being cut.
    const int needed = d->Label1->heightForWidth(LabelWidth);
    // A text that needs 67 pixels gets 67 - 41 = 26 extra, so the window becomes 125 + 26 = 151
    // high; a short text gets 0.
    d->ExtraHeight = qMax(0, needed - LabelHeight);
    d->Label1->resize(LabelWidth, LabelHeight + d->ExtraHeight);
    // Must come before the buttons are placed, as their positions are computed from width() and
    // height().
    setFixedSize(DialogWidth, HeightWithButtons + d->ExtraHeight);

    for (int index = 0; index < ButtonCount; ++index) {
        if (!(buttons & (1u << index)))
            continue;
        const QString caption = index == 5 ? CustomCaption
                                : *ButtonTextIds[index] ? Res::Text(ButtonTextIds[index])
                                                        : QString();
        auto* button = new TDlgButton(index, caption, this);
        button->setFocusPolicy(Qt::StrongFocus);
        button->resize(ButtonWidth, ButtonHeight);
        button->installEventFilter(this);
        connect(button, &QPushButton::clicked, this, [this, button]() { ButtonClick(button); });
        d->Buttons.append(button);
    }
    const int n = d->Buttons.size();
    TDlgButton* focus = nullptr;
    for (int k = 1; k <= n; ++k) {
        TDlgButton* button = d->Buttons[k - 1];
        // Centres the buttons on equal divisions of the width. Two buttons: 322 / 3 = 107, so
        // their left edges are 107 - 40 = 67 and 214 - 40 = 174.
        button->move((width() / (n + 1)) * k - ButtonWidth / 2, height() - 60);
        button->setDefault(button->Index() == defaultButton);
        if (button->Index() == defaultButton)
            focus = button;
        button->show();
    }
    // A default that is not in the mask leaves no match, so the first button takes the focus; with
    // an empty mask the dialog itself takes it and still receives keys.
    if (!focus && n > 0)
        focus = d->Buttons.first();
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);

    exec();

    // Deleted only now: a button may not be destroyed inside its own click.
    qDeleteAll(d->Buttons);
    d->Buttons.clear();
    d->Running = false;
    return d->Result;
}

// Reached from the clicked signal and from FormKeyDown. Presses that arrive when the dialog is
// hidden, or from a button that is not in the current list, are ignored. The custom button closes
// the dialog like the others when no OnCustomClick is set.
void TMessageDialog::ButtonClick(TDlgButton* button)
{
    if (!isVisible() || !d->Buttons.contains(button))
        return;
    d->Result = ButtonResults[button->Index()];
    if (d->Result == drCustom && OnCustomClick) {
        // A copy: the action may close the dialog, which clears OnCustomClick.
        const auto action = OnCustomClick;
        // The action gets d->Result by reference, already set to drCustom. What it leaves there is
        // what Execute returns if the dialog is then closed by Escape; pressing another button
        // overwrites it.
        action(button, d->Result);
        return;
    }
    accept();
}

void TMessageDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// Runs at every show. Without buttons the height drops to 103 plus the extra room. The frame is
// centred on the active window's screen, or on the primary screen if no other window is active.
void TMessageDialog::FormActivate()
{
    setFixedSize(DialogWidth, (d->Buttons.isEmpty() ? HeightWithoutButtons : HeightWithButtons) + d->ExtraHeight);
    QWidget* owner = QApplication::activeWindow();
    QScreen* screen = owner && owner != this ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    repaint();
    raise();
    activateWindow();
}

bool TMessageDialog::FormKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter answers what the window shows: the button with the focus, else the default
        // one; a question with neither is not answered by Enter.
        TDlgButton* pressed = nullptr;
        for (TDlgButton* button : d->Buttons)
            if (button->isVisible() && focusWidget() == button)
                pressed = button;
        if (!pressed)
            for (TDlgButton* button : d->Buttons)
                if (button->isVisible() && button->Index() == d->DefaultButton)
                    pressed = button;
        if (pressed)
            ButtonClick(pressed);
        // Enter counts as handled even when no button was pressed; otherwise QDialog would apply
        // its own default-button rule to it.
        return true;
    }
    if (key == Qt::Key_Escape) {
        reject(); // the result stays what it was
        return true;
    }
    return false;
}

void TMessageDialog::keyPressEvent(QKeyEvent* event)
{
    if (!FormKeyDown(event->key()))
        QDialog::keyPressEvent(event);
}

bool TMessageDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The dialog sees keys before its buttons do.
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter arrives with KeypadModifier, so that one is let through as well. Keys
        // with Shift, Ctrl or Alt go on to the button.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier)
            if (FormKeyDown(key->key()))
                return true;
    }
    return QDialog::eventFilter(watched, event);
}

// accept(), reject() and the title bar's close button all pass through here, so FormClose runs
// however the dialog ends.
void TMessageDialog::done(int r)
{
    FormClose();
    QDialog::done(r);
}

// May run inside a button's own click, so the buttons are only disconnected and hidden. The
// caption and action are cleared so that the next call cannot inherit them.
void TMessageDialog::FormClose()
{
    for (TDlgButton* button : d->Buttons) {
        button->disconnect(this);
        button->removeEventFilter(this);
        button->hide();
    }
    setWindowTitle(Res::Text("Message"));
    OnCustomClick = nullptr;
    CustomCaption.clear();
}

TMessageDialog& MessageDialog()
{
    // Created on first use should a program ask before its start-up created it.
    if (!GMessageDialog)
        CreateMessageDialog();
    return *GMessageDialog;
}

void CreateMessageDialog()
{
    if (!GMessageDialog)
        GMessageDialog = new TMessageDialog;
}

// Harmless when no dialog exists: the pointer is then null, and deleting null does nothing.
void DestroyMessageDialog() { delete GMessageDialog.data(); }
