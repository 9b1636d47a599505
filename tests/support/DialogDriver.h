#pragma once
// Answers the next modal dialog without test-only paths in the program: a timer polls for the
// active modal widget and clicks the button whose text matches (ignoring '&'), or sends a key.
#include <QString>
#include <functional>

class QWidget;

namespace DialogDriver {

// Clicks the button labelled ButtonText in the next modal dialog that appears.
void AnswerNext(const QString& buttonText);
// Presses Key in the next modal dialog.
void PressKeyInNext(int key);
// Runs Fn with the next modal dialog (to inspect it), then leaves it open.
void InspectNext(std::function<void(QWidget*)> fn);
// The texts of the last dialog answered (its window title and label texts joined by '\n').
QString LastDialogText();
// Drops every answer still waiting for its dialog (after an action that opened none).
void CancelPending();

} // namespace DialogDriver
