#pragma once

#include <QString>

// Every box the program shows is captioned with the application title.
void setApplicationTitle(const QString &title);
QString applicationTitle();

// The program's own message: one OK button, no icon, centred on the screen.
void ShowMessage(const QString &text);

// A question with OK and Cancel; true for OK.
bool confirm(const QString &question);

// An exception's message as the error box shows it: a full stop is appended when the last
// character comes after the full stop in character code.
QString errorBoxText(const QString &message);

// An error icon, one OK button, the text as it is.
void showErrorDialog(const QString &text);

// The error box for a failure that reached the event loop: error icon, one OK button.
void showErrorBox(const QString &message);

// Inside a catch block: the failure being handled, shown in the error box.
void showCurrentFailure();

// Runs action and shows its failure, if any, in the error box. Every way in from Qt to the
// program's code goes through here: Qt is built without exception support, so a failure
// unwinding through its frames would skip their clean-up (a leak or a stale index each time).
template<typename Action>
void guarded(Action &&action)
{
    try {
        action();
    } catch (...) {
        showCurrentFailure();
    }
}
