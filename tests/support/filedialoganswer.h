#pragma once

#include <QString>

// Answers the next file dialog with path, once it is up, as a user who picks that file would.
void answerFileDialog(const QString &path);
