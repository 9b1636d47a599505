/*
 * Builds a narrow, scrollable column of picture buttons. The constructor takes position, caption
 * and object name from three tables indexed by the button number, draws each icon with
 * ButtonPicture and passes clicks on to the strip's own Clicked members. BindAction can also tie a
 * button to a QAction, which is then triggered by the click and passes its state back to the
 * button.
 */
#include "photoview/EditOptionsStrip.h"

#include "common/ResourceText.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Takes a button number; one without a case here gives an empty, transparent picture.
QPixmap ButtonPicture(int which)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, 1.4));
    p.setBrush(Qt::white);
    switch (which) {
    case TFEditOptionsDialog::ebDelete:
        p.setPen(QPen(QColor(200, 30, 30), 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(19, 19));
        p.drawLine(QPointF(19, 5), QPointF(5, 19));
        break;
    case TFEditOptionsDialog::ebTalk: {
        QPainterPath body;
        body.addRoundedRect(QRectF(1.5, 2.5, 21, 13), 5, 5);
        QPainterPath tail;
        // The tail's upper points, at y 14, lie inside the body, which reaches down to 15.5, so
        // the union has one unbroken outline.
        tail.moveTo(8, 14);
        tail.lineTo(6, 22);
        tail.lineTo(13, 14);
        tail.closeSubpath();
        p.drawPath(body.united(tail));
        break;
    }
    case TFEditOptionsDialog::ebStress: {
        QPolygonF star;
        // Sixteen corners, 22.5 degrees apart, alternate between radius 11 and 6, which makes
        // eight spikes. The first corner is at (23, 12), just inside the 24 pixel picture.
        for (int i = 0; i < 16; ++i) {
            const double r = i % 2 ? 6.0 : 11.0;
            const double a = i * 3.14159265 / 8;
            star << QPointF(12 + r * std::cos(a), 12 + r * std::sin(a));
        }
        p.setBrush(QColor(255, 236, 120));
        p.drawPolygon(star);
        break;
    }
    case TFEditOptionsDialog::ebThink:
        p.drawEllipse(QRectF(3, 1.5, 19, 13));
        p.drawEllipse(QRectF(4, 15, 5, 4));
        p.drawEllipse(QRectF(1.5, 19.5, 3, 3));
        break;
    case TFEditOptionsDialog::ebText:
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(QRectF(1.5, 4.5, 21, 15));
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(5, 9), QPointF(19, 9));
        p.drawLine(QPointF(5, 14), QPointF(15, 14));
        break;
    case TFEditOptionsDialog::ebPhotos:
    case TFEditOptionsDialog::ebFromFile: {
        // Both buttons show the same landscape. For a file it is drawn smaller, towards the top
        // right, over a folder painted first.
        const bool file = which == TFEditOptionsDialog::ebFromFile;
        if (file) {
            p.setBrush(QColor(240, 200, 90));
            p.drawRect(QRectF(1.5, 7.5, 21, 14));
            p.drawRect(QRectF(1.5, 4.5, 8, 3));
        }
        const QRectF frame = file ? QRectF(7.5, 1.5, 15, 12) : QRectF(1.5, 3.5, 21, 17);
        p.setBrush(QColor(150, 200, 250));
        p.drawRect(frame);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 140, 60));
        QPolygonF hill;
        // The corners are taken from the frame, so the hill fits either size.
        hill << QPointF(frame.left() + 1, frame.bottom() - 1) << QPointF(frame.center().x() - 2, frame.center().y())
             << QPointF(frame.right() - 1, frame.bottom() - 1);
        p.drawPolygon(hill);
        break;
    }
    default: break;
    }
    return pixmap;
}

// A doubled ampersand means a real one, so it is parked as a control character while the single
// ones are removed. "Save && &Close" becomes "Save & Close".
QString Plain(QString text)
{
    // Menu mnemonics are no part of a button caption.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

} // namespace

TFEditOptionsDialog::TFEditOptionsDialog(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("EditOptionsStrip");
    setFixedWidth(StripWidth);
    FScroll = new QScrollArea(this);
    FScroll->setFrameShape(QFrame::NoFrame);
    // Only vertical scrolling is offered, for a window too low to show every button.
    FScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    // Small type, so that "From file..." fits the 50-pixel button.
    QFont small = content->font();
    small.setPixelSize(9);
    content->setFont(small);
    // The three tables run in the order of the button numbers, so a new button needs an entry at
    // the same place in each. The tops leave 4 or 5 pixels between buttons 50 high.
    const int tops[ebCount] = {2, 56, 111, 166, 220, 275, 330};
    const char* captions[ebCount] = {"Delete", "Talk", "Stress", "Think", "Text", "Photos", "ActAddPicture"};
    const char* names[ebCount] = {"btnDelete", "btnTalk", "btnStress", "btnThink", "btnText", "btnPhotos", "btnFromFile"};
    for (int i = 0; i < ebCount; ++i) {
        auto* button = new QToolButton(content);
        button->setObjectName(names[i]);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(QIcon(ButtonPicture(i)));
        button->setIconSize(QSize(24, 24));
        button->setText(Plain(Res::Text(captions[i])));
        button->setToolTip(button->text());
        button->setAutoRaise(true);
        button->setGeometry(4, tops[i], 50, 50);
        FButtons[i] = button;
    }
    // The content has no layout, so its size has to be set by hand or the scroll area would not
    // know how far to scroll. The last top gives 330 + 50 + 4 = 384 pixels.
    content->resize(StripWidth - 4, tops[ebCount - 1] + 50 + 4);
    FScroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FScroll);
    connect(FButtons[ebDelete], &QToolButton::clicked, this, &TFEditOptionsDialog::DeleteClicked);
    connect(FButtons[ebTalk], &QToolButton::clicked, this, &TFEditOptionsDialog::TalkClicked);
    connect(FButtons[ebStress], &QToolButton::clicked, this, &TFEditOptionsDialog::StressClicked);
    connect(FButtons[ebThink], &QToolButton::clicked, this, &TFEditOptionsDialog::ThinkClicked);
    connect(FButtons[ebText], &QToolButton::clicked, this, &TFEditOptionsDialog::TextClicked);
    connect(FButtons[ebPhotos], &QToolButton::clicked, this, &TFEditOptionsDialog::PhotosClicked);
    connect(FButtons[ebFromFile], &QToolButton::clicked, this, &TFEditOptionsDialog::FromFileClicked);
}

// The connection is added to the one from the constructor, so a click on a bound button reaches
// both the strip's own member and the action. A number out of range or a null action is ignored.
// Binding the same pair twice would trigger the action twice per click.
void TFEditOptionsDialog::BindAction(int which, QAction* action)
{
    if (which < 0 || which >= ebCount || !action)
        return;
    QToolButton* button = FButtons[which];
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    auto follow = [button, action, which] {
        button->setEnabled(action->isEnabled());
        // This button also takes its caption from the action, and its tip repeats the caption. The
        // others keep their captions and take over only a tip that is not empty.
        if (which == ebFromFile) {
            button->setText(Plain(action->text()));
            button->setToolTip(button->text());
        }
        if (!action->toolTip().isEmpty() && which != ebFromFile)
            button->setToolTip(Plain(action->toolTip()));
    };
    // The button is the context object, so the connection ends when either the action or the
    // button is destroyed, and the captured pointers are not used after that.
    connect(action, &QAction::changed, button, follow);
    // changed reports later changes only, so the present state is copied once here.
    follow();
}
