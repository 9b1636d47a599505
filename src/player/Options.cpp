/*
 * Builds the modal options dialog: a spin box for the display time and a list with one row per
 * entry of the PlayerSettings colour table. A row carries no text, since its number is the colour
 * index and the delegate paints the matching colour. The dialog touches no settings file itself.
 * The caller sets both values before exec(), and reads them back and stores them only when the
 * dialog was accepted.
 */
#include "player/Options.h"

#include "widgets/ButtonPanel.h"
#include "common/Colors.h"
#include "common/ResourceText.h"
#include "player/PlayerSettings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSpinBox>
#include <QStyledItemDelegate>

namespace {

// Each colour of the table as a filled rectangle, inset 2 pixels.
class TColorItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The highlight goes first and the colour covers its middle, so a selected row shows as a
        // 2-pixel frame around its colour.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        painter->fillRect(option.rect.adjusted(2, 2, -2, -2), ColorFromTColor(PlayerSettings::BackgroundColor(index.row())));
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {120, 18}; }
};

} // namespace

namespace Player {

TOptionsDialog::TOptionsDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TOptionsDialog"));
    setWindowTitle(Res::Text(QStringLiteral("Options")));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(Res::Text(QStringLiteral("DisplayTime")), this), 0, 0);
    seTime = new QSpinBox(this);
    seTime->setObjectName(QStringLiteral("seTime"));
    seTime->setRange(PlayerSettings::MinTime, PlayerSettings::MaxTime);
    // Only its arrows change it.
    seTime->setReadOnly(false);
    // The lock sits on the inner line edit because a read-only spin box would stop its arrows too.
    if (auto* edit = seTime->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    grid->addWidget(seTime, 0, 1);
    grid->addWidget(new QLabel(Res::Text(QStringLiteral("Background")), this), 1, 0, Qt::AlignTop);
    lbBackground = new QListWidget(this);
    lbBackground->setObjectName(QStringLiteral("lbBackground"));
    // A view does not take ownership of its delegate; as a child of the list it is deleted with
    // it.
    lbBackground->setItemDelegate(new TColorItemDelegate(lbBackground));
    for (int i = 0; i < PlayerSettings::ColorCount; ++i)
        lbBackground->addItem(QString());
    grid->addWidget(lbBackground, 1, 1);

    auto* buttons = new QHBoxLayout;
    btnOK = new TButtonPanel(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->SetCaption(Res::Text(QStringLiteral("OK")));
    btnOK->SetDefault(true);
    btnOK->setFixedSize(75, 25);
    btnCancel = new TButtonPanel(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->SetCaption(Res::Text(QStringLiteral("Cancel")));
    btnCancel->setFixedSize(75, 25);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    // accept() and reject() end exec() with the result the caller tests.
    connect(btnOK, &TButtonPanel::OnClick, this, &QDialog::accept);
    connect(btnCancel, &TButtonPanel::OnClick, this, &QDialog::reject);
    SetTime(PlayerSettings::DefaultOptionsTime);
    SetBackgroundIndex(0);
}

TOptionsDialog::~TOptionsDialog()
{
    // The focus leaves while every control still stands: a button panel hears of focus
    // changes until its very end.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    hide();
}

int TOptionsDialog::Time() const
{
    return seTime->value();
}

void TOptionsDialog::SetTime(int seconds)
{
    // The spin box clamps to its range: 0 becomes 1 and 75 becomes 60.
    seTime->setValue(seconds);
}

int TOptionsDialog::BackgroundIndex() const
{
    // The row is -1 while nothing is current; that answers 0, the first colour.
    const int row = lbBackground->currentRow();
    return row >= 0 && row < PlayerSettings::ColorCount ? row : 0;
}

void TOptionsDialog::SetBackgroundIndex(int index)
{
    // An index outside the table, such as -1 or 16, selects row 0.
    lbBackground->setCurrentRow(index >= 0 && index < PlayerSettings::ColorCount ? index : 0);
}

} // namespace Player
