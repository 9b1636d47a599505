#include "widgets/PlatformMessage.h"
#include "common/ResourceText.h"

#include <QAbstractButton>

namespace PlatformMessage {

void CaptionButtons(QMessageBox& box)
{
    static const struct {
        QMessageBox::StandardButton Button;
        const char* Caption;
    } captions[] = {
        { QMessageBox::Yes, Res::TextId("Yes") },
        { QMessageBox::No, Res::TextId("No") },
        { QMessageBox::Cancel, Res::TextId("Cancel") },
        { QMessageBox::Ok, Res::TextId("OK") },
    };
    for (const auto& c : captions)
        if (QAbstractButton* button = box.button(c.Button))
            button->setText(Res::Text(c.Caption));
}

QMessageBox::StandardButton Ask(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    CaptionButtons(box);
    const int answer = box.exec();
    return box.clickedButton() ? box.standardButton(box.clickedButton()) : QMessageBox::StandardButton(answer);
}

} // namespace PlatformMessage
