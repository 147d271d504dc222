#pragma once

#include <QString>

#include <functional>

class TForm1;

// The window, on the embedded collection or, when file is given, on file's, read by the reader
// program while the application and the form are being made. A refused file is said in the
// box, and the program ends without a window, having written nothing. shown, when given, runs
// once the form has been told to show. Returns the exit status. The application object must
// exist.
int runWindow(
    const QString &program, const QString &file, const std::function<void(TForm1 &)> &shown = {});
