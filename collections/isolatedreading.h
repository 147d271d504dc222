#pragma once

#include "readingfolder.h"
#include "recipe.h"
#include "result.h"

#include <QList>
#include <QString>

#include <future>
#include <memory>
#include <thread>

// Outside files are read in a child process: the reader, a program of its own installed with the
// program (`fangxia-reader PARENT -- FILE OUT`), under a time limit and limits of memory and
// processor time that it sets itself before it reads, and bound to die with its parent. A reader
// that crashes, hangs or runs out of memory on hostile bytes then costs a refusal, not the
// program. Its report and its reason come through pipes, which need no disk space.

// The reader's exit status when it refused the file and said why, last, on its standard error.
inline constexpr int kReaderRefused = 1;
// The reading's time limit; the reader's processor time is limited to the same.
inline constexpr int kReadSeconds = 20;

// The collection in the SQLite form that the reader wrote to databaseFile, read back and checked
// as every collection is. Throws CollectionError.
QList<Recipe> readConvertedCollection(const QString &databaseFile);

// The reader's one line of standard output: how many records it read and a digest of them. The
// parent reads the written file back and must come to the same line, so the file is checked
// against what the reader read without a second reading in the child.
QByteArray readerReport(const QList<Recipe> &recipes);

// What the child made of a file, checked by the parent.
struct ConvertedCollection
{
    // Made for this read alone; it and everything in it go with this object.
    std::unique_ptr<ReadingFolder> directory;
    // The collection in the program's SQLite form, inside the directory.
    QString databaseFile;
    // The records as the parent read them back from that file.
    QList<Recipe> recipes;
};

// The reader installed with the running program, found from the program's own path.
QString readerProgram();

// The reader program on file, started at construction and checked in a thread of its own, so
// that the caller can do other work meanwhile, building the window among it; the time limit
// counts from the start. A reading given up (destroyed before it ended, or stop readable)
// ends the child at once and leaves nothing behind. The child dies with the thread that made
// this object: make it in one that outlives it.
class IsolatedReading final
{
public:
    IsolatedReading(const QString &program, const QString &file, int stop = -1);
    ~IsolatedReading();
    Q_DISABLE_COPY_MOVE(IsolatedReading)

    const QString &file() const { return m_file; }

    // Waits for the reading and its check; asked once. A failure's message (which does not name
    // the file) says why the file was refused.
    Result<ConvertedCollection> result();

private:
    QString m_file;
    // Written to when the reading is given up: the waiting thread watches it.
    int m_giveUp = -1;
    std::promise<ConvertedCollection> m_result;
    std::thread m_thread;
};

// The whole reading at once.
Result<ConvertedCollection> readCollectionIsolated(
    const QString &program, const QString &file, int stop = -1);
