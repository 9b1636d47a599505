#include "widgets/PlatformMessage.h"
#include "common/ResourceText.h"

#include <QAbstractButton>
#include <QRegularExpression>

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
    for (const auto& c : captions) {
        QAbstractButton* button = box.button(c.Button);
        if (!button)
            continue;
        // A button Qt gives a key letter (Y for Yes, N for No) keeps one: the first letter of
        // the table's word, so the box still answers to the keyboard in any language.
        QString caption = Res::Text(c.Caption);
        if (button->text().contains(u'&') && !caption.contains(u'&')) {
            const qsizetype letter = caption.indexOf(QRegularExpression(QStringLiteral("\\w")));
            if (letter >= 0)
                caption.insert(letter, u'&');
        }
        button->setText(caption);
    }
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
