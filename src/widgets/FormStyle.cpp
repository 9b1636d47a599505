#include "widgets/HouseStyle.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QWidget>

namespace {

void SetFontName(QWidget* w)
{
    QFont f = w->font();
    f.setFamily("MS Sans Serif");
    w->setFont(f);
}

// The house colour is the text of a control that can be used (the palette's window text, so a
// dark palette gives light text); a disabled control keeps the
// Disabled group's text so it looks disabled (the palette also reaches the control's children,
// the buttons of a group box among them).
void SetTextColor(QWidget* w, const QColor& color)
{
    QPalette p = w->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            p.setColor(group, role, color);
    w->setPalette(p);
}

} // namespace

// Optional hook for the button panel controls, which live above this unit's basic widgets.
// They register themselves so the style can colour them without a dependency cycle.
unsigned FormFocusColor = StyleFocusColor;

bool (*ApplyButtonPanelStyle)(QWidget* w, unsigned defaultColor, unsigned focusColor) = nullptr;

void ApplyFormStyle(QWidget* form)
{
    if (!form)
        return;
    const unsigned focus = FormFocusColor;
    const QList<QWidget*> children = form->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (qobject_cast<QPushButton*>(w)) {
            SetFontName(w);
        } else if (ApplyButtonPanelStyle && ApplyButtonPanelStyle(w, StyleDefaultColor, focus)) {
            SetFontName(w);
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QGroupBox*>(w)) {
            SetTextColor(w, form->palette().color(QPalette::Active, QPalette::WindowText));
            SetFontName(w);
        } else if (qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
                   qobject_cast<QListView*>(w) || qobject_cast<QFrame*>(w)) {
            SetFontName(w);
        }
    }
}
