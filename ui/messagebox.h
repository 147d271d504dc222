#pragma once

#include <QString>

// The program's boxes, each captioned with the application title.

// The program's own message: one OK button, no icon, centred on the screen.
void ShowMessage(const QString &text);

// A question with OK and Cancel, named in English as the platform's own; true for OK.
bool confirm(const QString &question);

// An exception's message as the error box shows it: a full stop is appended when the last
// character comes after the full stop in character code.
QString errorBoxText(const QString &message);

// An error icon, one OK button named in English, the text exactly as written.
void showErrorAsWritten(const QString &text);

// The error box for a failure: an error icon, one OK button, the message with the full-stop
// rule of errorBoxText().
void showErrorWithFullStop(const QString &message);
