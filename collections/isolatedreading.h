#pragma once

#include "recipe.h"

#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Outside files are read in a child process: the reader, a program of its own installed with the
// program (`fangxia-reader -- FILE OUT`), under a time and a memory limit. A reader that crashes,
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

// The reader installed with the running program, found from the program's own path.
QString readerProgram();

// The reader program on file, started at construction so that the caller can do other work
// meanwhile; the time limit counts from the start. A reading never asked for its result, or
// destroyed while the child still runs, ends the child and leaves nothing behind.
class IsolatedReading final
{
public:
    IsolatedReading(const QString &program, const QString &file);
    ~IsolatedReading();
    Q_DISABLE_COPY_MOVE(IsolatedReading)

    const QString &file() const { return m_file; }

    // Waits for the child and checks what it wrote; asked once. Throws CollectionError, whose
    // message (which does not name the file) says why the file was refused.
    ConvertedCollection result();

private:
    QString databaseFile() const;

    QString m_file;
    std::unique_ptr<QTemporaryDir> m_directory = std::make_unique<QTemporaryDir>();
    QDeadlineTimer m_deadline;
    QProcess m_child;
};

// The whole reading at once.
ConvertedCollection readCollectionIsolated(const QString &program, const QString &file);

// The reader itself, in the child: reads file (a program file is unwrapped first), writes
// its collection in the SQLite form to out, reads that back and compares it value by value.
// Returns the exit status that readCollectionIsolated() understands.
int readCollectionForParent(const QString &file, const QString &out);
