// Captions that fit: the suite's windows were designed with sizes made for other fonts. A
// button too narrow for its caption at the font it is drawn with grows; buttons of one column
// grow together and what stands to their right moves along, so the layout keeps its order; the
// container (and a fixed-width container around it) grows by what its content grew. A dialog is
// made wide enough for the window manager to show its whole title.
#include "widgets/DialogPlacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLayout>
#include <QMap>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace {

QString PlainCaption(const QAbstractButton* b)
{
    QString text = b->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

bool FixedWidth(const QWidget* w) { return w->minimumWidth() == w->maximumWidth(); }

// Grows W by Delta; fixed-width ancestors up to its window grow along (a strip of fixed width
// around a grown box of buttons).
void GrowWidth(QWidget* w, int delta)
{
    if (delta <= 0)
        return;
    if (FixedWidth(w))
        w->setFixedWidth(w->width() + delta);
    else
        w->resize(w->width() + delta, w->height());
    if (w->isWindow())
        return;
    for (QWidget* a = w->parentWidget(); a; a = a->parentWidget()) {
        if (FixedWidth(a) && a->maximumWidth() < QWIDGETSIZE_MAX)
            a->setFixedWidth(a->width() + delta);
        if (a->isWindow())
            break;
    }
}

bool RowsOverlap(const QRect& a, const QRect& b) { return a.top() <= b.bottom() && b.top() <= a.bottom(); }

// Children placed by the program (no layout): widened column by column, moved along.
void FitPlacedChildren(QWidget* container)
{
    QList<QWidget*> children;
    for (QObject* o : container->children())
        if (o->isWidgetType() && !static_cast<QWidget*>(o)->isWindow() && !static_cast<QWidget*>(o)->isHidden())
            children << static_cast<QWidget*>(o);
    // The width each column of buttons (same left edge and width) needs.
    QMap<QPair<int, int>, int> columns;
    bool any = false;
    for (QWidget* w : children)
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !PlainCaption(b).isEmpty()) {
            const QPair<int, int> key(b->x(), b->width());
            const int needed = CaptionWidth(b);
            columns[key] = std::max({columns.value(key, 0), needed, b->width()});
            any = any || needed > b->width();
        }
    if (!any)
        return;
    int oldRight = 0;
    for (QWidget* w : children)
        oldRight = std::max(oldRight, w->geometry().right() + 1);
    const int rightMargin = std::max(0, container->width() - oldRight);

    std::sort(children.begin(), children.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    QMap<QWidget*, int> shift;
    QMap<QWidget*, int> grow;
    for (QWidget* w : children) {
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && columns.contains({b->x(), b->width()}))
            grow[w] = columns[{b->x(), b->width()}] - b->width();
    }
    for (QWidget* w : children) {
        const int moved = shift.value(w, 0) + grow.value(w, 0);
        if (moved == 0)
            continue;
        const QRect at = w->geometry();
        for (QWidget* other : children)
            if (other != w && other->x() > at.right() - 1 && RowsOverlap(at, other->geometry()))
                shift[other] = std::max(shift.value(other, 0), moved);
    }
    int newRight = 0;
    for (QWidget* w : children) {
        const QRect at = w->geometry();
        w->setGeometry(at.x() + shift.value(w, 0), at.y(), at.width() + grow.value(w, 0), at.height());
        newRight = std::max(newRight, w->geometry().right() + 1);
    }
    GrowWidth(container, newRight + rightMargin - container->width());
}

// A button a layout places at a fixed width: the layout gives it the width it needs.
void FitLaidOutButton(QAbstractButton* b)
{
    const int needed = CaptionWidth(b);
    if (needed <= b->width() || needed <= b->minimumWidth())
        return;
    if (FixedWidth(b))
        b->setFixedWidth(needed);
    else if (b->sizeHint().width() < needed)
        b->setMinimumWidth(needed);
}

bool InLayout(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(const_cast<QWidget*>(w)) >= 0;
}

// The window manager draws the title in a bold type between the window's icon and its three
// buttons, with room on both sides (under openbox a title shows whole from about seven line
// heights of that type beyond its own width).
int TitleWidth(const QWidget* window)
{
    if (window->windowTitle().isEmpty())
        return 0;
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics fm(font);
    return fm.horizontalAdvance(window->windowTitle()) + 7 * fm.height() + 4;
}

} // namespace

int CaptionWidth(const QAbstractButton* b)
{
    const QString caption = PlainCaption(b);
    if (caption.isEmpty())
        return 0;
    const QFontMetrics fm(b->font());
    const QStyle* style = b->style();
    int text = 0;
    for (const QString& line : caption.split('\n'))
        text = std::max(text, fm.horizontalAdvance(line));
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    if (auto* tool = qobject_cast<const QToolButton*>(b)) {
        switch (tool->toolButtonStyle()) {
        case Qt::ToolButtonIconOnly: return 0;
        case Qt::ToolButtonTextUnderIcon: return std::max(text, tool->iconSize().width()) + 2 * frame + 2;
        case Qt::ToolButtonTextBesideIcon: return text + tool->iconSize().width() + 4 + 2 * frame + 2;
        default: return text + 2 * frame + 2;
        }
    }
    if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) {
        const bool check = qobject_cast<const QCheckBox*>(b);
        return style->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
               style->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr, b) +
               text + 2;
    }
    int width = text + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) + 2 * frame;
    if (!b->icon().isNull())
        width += b->iconSize().width() + 4;
    return width;
}

void FitCaptions(QWidget* root)
{
    if (!root)
        return;
    // Deepest containers first: a box that grew makes room in the container around it.
    QList<QWidget*> containers{root};
    for (QWidget* w : root->findChildren<QWidget*>())
        if (!w->isWindow() && !w->isHidden())
            containers << w;
    std::reverse(containers.begin(), containers.end());
    for (QWidget* c : containers) {
        if (!c->layout())
            FitPlacedChildren(c);
        if (auto* b = qobject_cast<QAbstractButton*>(c); b && InLayout(b))
            FitLaidOutButton(b);
    }
    if (!root->isWindow())
        return;
    if (QLayout* layout = root->layout()) {
        layout->activate();
        // A window of fixed size keeps it fixed, only larger.
        const QSize least = layout->totalMinimumSize();
        GrowWidth(root, least.width() - root->width());
        if (least.height() > root->height()) {
            if (root->minimumHeight() == root->maximumHeight())
                root->setFixedHeight(least.height());
            else
                root->resize(root->width(), least.height());
        }
    }
    const Qt::WindowType type = root->windowType();
    if (type == Qt::Dialog || type == Qt::Tool)
        GrowWidth(root, TitleWidth(root) - root->width());
}
