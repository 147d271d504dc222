#pragma once

#include "result.h"

#include <QString>
#include <QtGlobal>

// The working copy of the recipe database, in a directory of its own.
//
// The temporary directory may be shared with other users, who can put a file, a link, a FIFO
// or a hot journal wherever a fixed name would go, and in a sticky /tmp nobody else may remove
// it. So every run makes a directory that only its user can enter (mkdtemp, checked after it is
// made) and creates the copy inside it: afresh, owner-only, never through a link. The copy is
// held with an exclusive flock() for as long as this object lives. flock() belongs to our own
// descriptor, so SQLite opening and closing the file cannot drop it (as it would a POSIX lock),
// and it tells the next start which directories are a live run's and which a killed run left.
class WorkingCopy final
{
public:
    WorkingCopy() = default;
    ~WorkingCopy() { discard(); }
    Q_DISABLE_COPY_MOVE(WorkingCopy)

    // The copy while there is one, an empty string otherwise.
    QString path() const { return m_path; }

    // Removes what killed runs of this user left in the temporary directory (working copies and
    // reading folders), then writes a fresh copy of databaseFile, or of the embedded database
    // when that is empty. A failure leaves nothing behind.
    Outcome make(const QString &databaseFile = {});

    // Deletes the copy, its SQLite companions and its directory. Close the connection first.
    // Silent: there is nobody to tell at exit.
    void discard();

private:
    // What make() does, failing with StoreError.
    void write(const QString &databaseFile);
    // One try at a fresh directory with a locked copy in it; false when another instance's
    // clean-up took it away in the meantime.
    bool claim(const QString &tempDir);

    QString m_dir;
    QString m_path;
    int m_dirFd = -1;
    int m_lockFd = -1;
};
