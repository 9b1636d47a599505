#pragma once
// Ends the program through its event loop when the session or a user asks it to (SIGTERM,
// SIGINT, SIGHUP), so everything it holds is released as on a normal close: the player's
// private folder goes with it.
class QObject;

// Call once, after the application object exists.
void QuitOnTerminationSignals();
// Whether such a signal came (a loop that ran before the main one, a modal message, has ended).
bool TerminationRequested();
