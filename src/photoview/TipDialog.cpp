/*
 * Shows a numbered tip in a read-only box, with a check box whose state decides whether tips
 * appear at later starts. Both ways of showing the dialog draw a number, load its text through
 * SetTip and give OK the focus first; one blocks until the dialog closes, the other returns at
 * once. ShowAtStartup ties this to the settings: it asks whether tips are wanted, runs the dialog
 * and stores the answer.
 */
#include "photoview/TipDialog.h"

#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/VimoSettings.h"
#include "widgets/MessageDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QToolTip>

namespace {

// A small light bulb.
QPixmap BulbPicture()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(120, 90, 0), 1.5));
    p.setBrush(QColor(255, 224, 64));
    p.drawEllipse(QRectF(7, 2, 18, 18));
    p.setBrush(QColor(160, 160, 160));
    p.drawRect(QRectF(11, 19, 10, 8));
    p.drawLine(QPointF(11, 22), QPointF(21, 22));
    p.drawLine(QPointF(13, 29), QPointF(19, 29));
    return pixmap;
}

} // namespace

TShowTipDialog::TShowTipDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(Res::Text("TipCaption"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* picture = new QLabel(this);
    picture->setPixmap(BulbPicture());
    lblHeading = new QLabel(Res::Text("TipCaption"), this);
    QFont bold = lblHeading->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    lblHeading->setFont(bold);
    mmTip = new QTextEdit(this);
    mmTip->setObjectName("mmTip");
    mmTip->setReadOnly(true);
    // The box has the colours of a tool tip of this window's palette (a dark palette's own).
    QPalette palette = mmTip->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    mmTip->setPalette(palette);
    btnOK = new QPushButton(Res::Text("OK"), this);
    btnOK->setDefault(true);
    cbDontShow = new QCheckBox(Res::Text("DontShowTips"), this);
    cbDontShow->setObjectName("cbDontShow");
    auto* head = new QHBoxLayout;
    head->addWidget(picture);
    head->addWidget(lblHeading);
    head->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cbDontShow);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(mmTip, 1);
    layout->addLayout(bottom);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    btnOK->setFocus();
    // 309 by 181 is a lower bound: expandedTo takes the larger value for width and height
    // separately, so longer texts make the dialog grow.
    resize(QSize(309, 181).expandedTo(sizeHint()));
}

QString TShowTipDialog::TipText(int n)
{
    // Both ends are checked: 0 and 41 give an empty string, 1 and 40 are looked up as "Tip1" and
    // "Tip40".
    if (n < 1 || n > TipCount)
        return QString();
    return Res::Text(QStringLiteral("Tip%1").arg(n));
}

// bounded(40) gives 0 to 39, so adding 1 gives 1 to 40.
int TShowTipDialog::RandomTipNumber() { return 1 + int(QRandomGenerator::global()->bounded(TipCount)); }

void TShowTipDialog::SetTip(int n)
{
    // The number is stored unchecked, so Tip() also returns one that has no text.
    FTip = n;
    mmTip->setPlainText(Res::Display(TipText(n)));
}

void TShowTipDialog::ShowRandomTip()
{
    SetTip(RandomTipNumber());
    // The focus may still be on the check box from an earlier showing, where the space bar would
    // toggle it instead of pressing OK.
    btnOK->setFocus();
    exec();
}

void TShowTipDialog::OpenRandomTip()
{
    SetTip(RandomTipNumber());
    btnOK->setFocus();
    open();
}

bool TShowTipDialog::ShowTipsAtStartup() const { return !cbDontShow->isChecked(); }

bool TShowTipDialog::ShowAtStartup(QWidget* parent)
{
    if (!VimoSettings::ShowTip())
        return false;
    TShowTipDialog dialog(parent);
    dialog.ShowRandomTip();
    // The result of exec is not consulted: the box counts however the dialog was closed, with
    // Escape too.
    const bool again = dialog.ShowTipsAtStartup();
    // Only a switched-off tip is worth a word: a failed "on" shows the tip again next time anyway.
    if (!VimoSettings::SetShowTip(again) && !again)
        MessageDialog().Execute(Res::FormatText("TipChoiceNotSaved", VimoSettings::FileName()), mkError, dbOK, 0);
    return again;
}
