#pragma once

#include <QString>
#include <QtGlobal>

// The working copy of the embedded recipe database in the temporary directory.
//
// The temporary directory may be shared with other users and other instances, so the copy is
// claimed before it is written: created afresh, owner-only, never through a link, and held
// with an exclusive flock() for as long as this object lives. flock() belongs to our own
// descriptor, so SQLite opening and closing the file cannot drop it (as it would a POSIX lock).
// A copy that another live instance holds is left alone; one left by a crashed run is replaced,
// with any SQLite journal beside it.
class WorkingCopy final
{
public:
    WorkingCopy() = default;
    ~WorkingCopy() { discard(); }
    Q_DISABLE_COPY_MOVE(WorkingCopy)

    // GetTempDir() followed by KV.dll.
    static QString path();

    // Replaces any leftover copy and writes the embedded database, or the bytes of databaseFile
    // when one is given. Throws StoreError.
    void make(const QString &databaseFile = {});

    // Deletes the copy and its journals if they are still ours. Close the connection first.
    // Silent: there is nobody to tell at exit.
    void discard();

private:
    QString m_path;
    int m_lockFd = -1;
};
