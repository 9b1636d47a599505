/*
 * Waits on the event loop, by a chain of single-shot timers, for a visible modal widget and hands
 * it to a callback that clicks, presses a key or inspects. The request has to come before the
 * action that opens the dialog, since a blocking dialog's own event loop is what runs the timer.
 */
#include "support/DialogDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace DialogDriver {

namespace {

QString GLastText;
int GGeneration = 0; // answers still waiting from an older generation give up

// Each try comes 10 ms after the last with one attempt less, so 501 tries, about five seconds,
// pass before it gives up silently. The generation is fixed at the first call and handed on, so
// raising GGeneration ends the whole chain.
void WhenModal(std::function<void(QWidget*)> fn, int attemptsLeft = 500, int generation = GGeneration)
{
    QTimer::singleShot(10, [fn, attemptsLeft, generation]() {
        if (generation != GGeneration)
            return;
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) {
            if (attemptsLeft > 0)
                WhenModal(fn, attemptsLeft - 1, generation);
            return;
        }
        QStringList texts{w->windowTitle()};
        for (QLabel* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                texts << l->text();
        // Stored before the callback, which may close the dialog.
        GLastText = texts.join('\n');
        fn(w);
    });
}

QString Plain(QString s) { return s.remove('&'); }

} // namespace

void AnswerNext(const QString& buttonText)
{
    WhenModal([buttonText](QWidget* w) {
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->isVisible() && Plain(b->text()) == Plain(buttonText)) {
                b->click();
                return;
            }
        // No such button: look for any clickable widget carrying the text (button panels).
        for (QWidget* c : w->findChildren<QWidget*>())
            if (c->isVisible() && c->property("caption").toString() == buttonText) {
                QTest::mouseClick(c, Qt::LeftButton);
                return;
            }
        qWarning("DialogDriver: no button '%s' in the dialog", qPrintable(buttonText));
        // Left open, the dialog would keep a blocking caller waiting.
        w->close();
    });
}

void PressKeyInNext(int key)
{
    WhenModal([key](QWidget* w) {
        QWidget* target = w->focusWidget() ? w->focusWidget() : w;
        QTest::keyClick(target, Qt::Key(key));
    });
}

void InspectNext(std::function<void(QWidget*)> fn) { WhenModal(std::move(fn)); }

QString LastDialogText() { return GLastText; }

void CancelPending() { ++GGeneration; }

} // namespace DialogDriver
