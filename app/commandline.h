#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. Parsed before any application object exists, so that the
// modes without a window never need a display.
struct CommandLine
{
    enum class Action { Window, Convert, Help, Version, WrongUse };
    enum class Form { Source, Database };

    Action action = Action::Window;
    // The collection to open or convert; empty for the embedded one.
    QString file;
    // Where --convert writes, and in which form (told by the name's ending).
    QString output;
    Form form = Form::Database;
    // For WrongUse: what was wrong.
    QString error;
};

// arguments as the process got them, the program's name first.
CommandLine parseCommandLine(const QStringList &arguments);

// What --help prints.
QString helpText();
