/*
 * Shows a modal box of fixed size with the product's name, version and web link beside a picture.
 * ShowAbout creates the box and runs it; the constructor does the rest, from the labels to the
 * layout. The large picture and the icon are painted at run time by AboutPicture and ProgramIcon,
 * so neither needs an image file.
 */
#include "photoview/AboutBox.h"

#include "common/ResourceText.h"
#include "common/StartupGlobals.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A photo with a talk balloon on it: what the program is for.
QPixmap AboutPicture(QSize size)
{
    // The pixmap starts with undefined content. The gradient rectangle below covers all of it, so
    // it needs no clearing first.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(90, 150, 220));
    sky.setColorAt(0.6, QColor(190, 220, 250));
    sky.setColorAt(1, QColor(90, 160, 80));
    p.fillRect(pixmap.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 120, 60));
    QPainterPath hills;
    // The outline is given in fractions of the size, so it follows the picture: at 180 x 270 it
    // starts at y 202.5. The last two points run along the bottom edge to close the area.
    hills.moveTo(0, size.height() * 0.75);
    hills.quadTo(size.width() * 0.3, size.height() * 0.55, size.width() * 0.6, size.height() * 0.72);
    hills.quadTo(size.width() * 0.8, size.height() * 0.8, size.width(), size.height() * 0.66);
    hills.lineTo(size.width(), size.height());
    hills.lineTo(0, size.height());
    hills.closeSubpath();
    p.drawPath(hills);
    p.setBrush(QColor(255, 220, 80));
    p.drawEllipse(QPointF(size.width() * 0.78, size.height() * 0.2), 18, 18);
    // The balloon.
    const QRectF body(size.width() * 0.1, size.height() * 0.22, size.width() * 0.62, size.height() * 0.26);
    QPainterPath balloon;
    balloon.addRoundedRect(body, 18, 18);
    QPainterPath tail;
    // The tail starts 2 pixels inside the body so that the two shapes overlap. Their union is then
    // drawn as one outline, with no line across the joint.
    tail.moveTo(body.left() + body.width() * 0.35, body.bottom() - 2);
    tail.lineTo(body.left() + body.width() * 0.3, body.bottom() + 26);
    tail.lineTo(body.left() + body.width() * 0.55, body.bottom() - 2);
    tail.closeSubpath();
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::white);
    p.drawPath(balloon.united(tail));
    p.setPen(QPen(QColor(60, 60, 60), 3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        // The lines lie at 30, 50 and 70 % of the body's height. Each ends 14 pixels earlier than
        // the one above, at 16, 30 and 44 pixels from the right edge, like the ragged end of a
        // text.
        const double y = body.top() + body.height() * (0.3 + 0.2 * i);
        p.drawLine(QPointF(body.left() + 16, y), QPointF(body.right() - 16 - 14 * i, y));
    }
    return pixmap;
}

QPixmap ProgramIcon()
{
    QPixmap pixmap(32, 32);
    // Needed because the balloon leaves parts of the square uncovered, and these would otherwise
    // show undefined pixels.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(255, 240, 120));
    QPainterPath balloon;
    balloon.addEllipse(QRectF(2, 3, 28, 20));
    QPainterPath tail;
    // Both upper corners of the tail lie inside the ellipse, so the union leaves no gap between
    // them.
    tail.moveTo(9, 19);
    tail.lineTo(6, 30);
    tail.lineTo(16, 21);
    tail.closeSubpath();
    p.drawPath(balloon.united(tail));
    return pixmap;
}

} // namespace

QString TAboutBox::WebSite() { return QStringLiteral("https://www.orvan.example"); }

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(Res::Text("About"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    auto* picture = new QLabel(this);
    picture->setPixmap(AboutPicture(QSize(180, 270)));
    picture->setFrameShape(QFrame::Panel);
    picture->setFrameShadow(QFrame::Sunken);
    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon());
    lblProduct = new QLabel(Res::Text("AboutProduct"), this);
    QFont big = lblProduct->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 8);
    lblProduct->setFont(big);
    lblVersion = new QLabel(Res::Text("Version"), this);
    lblLink = new QLabel(this);
    lblLink->setObjectName("lblLink");
    // Both parts are escaped because the label reads them as HTML. They go in through one arg
    // call, which does not search inserted text for further place markers.
    lblLink->setText(QStringLiteral("<a href=\"%1\" style=\"color:#0000ff;text-decoration:underline\">%2</a>")
                         .arg(WebSite().toHtmlEscaped(), Res::Text("AboutWebSite").toHtmlEscaped()));
    lblLink->setTextFormat(Qt::RichText);
    lblLink->setCursor(Qt::PointingHandCursor);
    lblLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With this on, QLabel would open the link itself and not emit linkActivated, so the handler
    // below would not run.
    lblLink->setOpenExternalLinks(false);
    connect(lblLink, &QLabel::linkActivated, this, [](const QString& link) { RunProgram(link); });
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    btnOK = new QPushButton(Res::Text("OK"), this);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* right = new QVBoxLayout;
    auto* title = new QHBoxLayout;
    title->addWidget(icon);
    title->addWidget(lblProduct, 1);
    right->addLayout(title);
    right->addWidget(lblVersion);
    right->addSpacing(12);
    right->addWidget(lblLink);
    // Takes up the spare height, which keeps the line and the button at the bottom.
    right->addStretch(1);
    right->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(right, 1);
    btnOK->setFocus();
    adjustSize();
    // The size is at least 396 x 308 but grows with the contents, so longer translated texts still
    // fit. It must come after the layout is filled, since the hint is taken from it.
    setFixedSize(sizeHint().expandedTo(QSize(396, 308)));
}

void TAboutBox::ShowAbout(QWidget* parent)
{
    // exec blocks until the box is closed, so the box can live on the stack. Its result is not
    // used.
    TAboutBox box(parent);
    box.exec();
}
