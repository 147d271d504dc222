#pragma once

#include "recipe.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Outside files are read in a child process: the program itself, started in its reading mode
// (`PROGRAM --read-collection FILE OUT`) under a time and a memory limit. A reader that crashes,
// hangs or runs out of memory on hostile bytes then costs a refusal, not the program.

// What the child made of a file, checked by the parent.
struct ConvertedCollection
{
    // Owner-only, made for this read alone; it and everything in it go with this object.
    std::unique_ptr<QTemporaryDir> directory;
    // The collection in the program's SQLite form, inside the directory.
    QString databaseFile;
    // The records as the parent read them back from that file.
    QList<Recipe> recipes;
};

// Runs program's reading mode on file and checks what it wrote. Throws CollectionError, whose
// message (which does not name the file) says why the file was refused.
ConvertedCollection readCollectionIsolated(const QString &program, const QString &file);

// The reading mode itself, in the child: reads file (a program file is unwrapped first), writes
// its collection in the SQLite form to out, reads that back and compares it value by value.
// Returns the exit status that readCollectionIsolated() understands.
int readCollectionForParent(const QString &file, const QString &out);
