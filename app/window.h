#pragma once

#include <functional>

class IsolatedReading;
class TForm1;

// The window, on the embedded collection or, when reading is given, on the collection of its
// file, whose reading goes on while the form is made. A refused file is said in the box, and the
// program ends without a window, having written nothing. shown, when given, runs once the form
// has been told to show. Returns the exit status. The application object must exist.
int runWindow(IsolatedReading *reading, const std::function<void(TForm1 &)> &shown = {});
