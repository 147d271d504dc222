#pragma once

#include "commandline.h"
#include "isolatedreading.h"
#include "tform1.h"

#include <QString>

#include <optional>

// A user's own collection file, opened in the window or converted on the command line. Both read
// it through the isolated reader.

// The one line that says why file was refused, naming it: on standard error, or in the box.
QString refusalText(const QString &file, const QString &reason);

// The collection that reading made, for the window. A refused file is said in the message box
// (the application object must exist), and the answer is empty.
std::optional<ConvertedCollection> openCollectionFile(IsolatedReading &reading);

// The collection of file for the window to open from its own commands, read through the
// isolated reader installed with the program, or why it was refused.
TForm1::CollectionReading readCollectionForWindow(const QString &file);

// fangxia --convert FILE OUTPUT: reads file through the isolated reader and writes output in
// the given form, all at once or not at all. Returns the exit status: 0, or 1 when file was
// refused or output could not be written.
int convertCollection(const QString &file, const QString &output, CommandLine::Form form);
