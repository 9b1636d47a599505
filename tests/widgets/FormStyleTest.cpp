// The house style colours the text of the suite's controls; a disabled control still looks
// disabled: its text takes the Disabled group's colour, also for the buttons inside a styled
// group box, which inherit the box's palette.
#include "widgets/ButtonPanel.h"
#include "widgets/HouseStyle.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The darkest grey level of a widget's picture: the text of a button on a light face.
int DarkestLevel(QWidget* w)
{
    const QImage image = w->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

TEST(FormStyle, DisabledControlsLookDisabled)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* group = new QGroupBox("Advanced", &form);
    auto* groupLayout = new QVBoxLayout(group);
    layout->addWidget(group);
    struct TPair {
        const char* Name;
        QWidget* Enabled;
        QWidget* Disabled;
        QPalette::ColorRole Role;
    };
    auto pair = [&](const char* name, auto make, QPalette::ColorRole role) {
        QWidget* on = make(group);
        QWidget* off = make(group);
        groupLayout->addWidget(on);
        groupLayout->addWidget(off);
        off->setEnabled(false);
        return TPair{name, on, off, role};
    };
    const TPair pairs[] = {
        pair("button in a group box", [](QWidget* p) { return new QPushButton("Scale", p); }, QPalette::ButtonText),
        pair("check box", [](QWidget* p) { return new QCheckBox("Transparent", p); }, QPalette::WindowText),
        pair("radio button", [](QWidget* p) { return new QRadioButton("Change size", p); }, QPalette::WindowText),
        pair("button panel", [](QWidget* p) {
            auto* panel = new TButtonPanel(p);
            panel->SetCaption("Next");
            panel->setMinimumSize(100, 30);
            return panel;
        }, QPalette::WindowText),
    };
    ApplyFormStyle(&form);
    form.show();
    for (const TPair& p : pairs) {
        SCOPED_TRACE(p.Name);
        const QColor enabled = p.Enabled->palette().color(QPalette::Active, p.Role);
        const QColor disabled = p.Disabled->palette().color(QPalette::Disabled, p.Role);
        EXPECT_NE(enabled, disabled) << "a disabled control's text has the enabled colour " << qPrintable(enabled.name());
    }
    // As drawn: the disabled button's caption is lighter than the enabled one's black.
    EXPECT_LT(DarkestLevel(pairs[0].Enabled) + 40, DarkestLevel(pairs[0].Disabled));
}

} // namespace
