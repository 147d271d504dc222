#pragma once

#include "scopedstate.h"

#include <QTemporaryDir>

// Points TMPDIR at a fresh directory for one test and back when it goes.
class ScopedTempDir final
{
public:
    ScopedTempDir();
    Q_DISABLE_COPY_MOVE(ScopedTempDir)

    QString path() const { return m_dir.path(); }
    // $TMPDIR/KV.dll, where the working copy once was and other users may still leave files.
    QString oldCopyPlace() const { return m_dir.filePath(QStringLiteral("KV.dll")); }
    // Points TMPDIR elsewhere (a path that cannot be a directory, say) until this object goes.
    void pointAt(const QString &path);

private:
    QTemporaryDir m_dir;
    ScopedEnvironment m_variable;
};

// A working copy as it is on disk, read and changed apart from the window's own connection.
QString titleOnDisk(const QString &path, qint64 id);
void runOnDisk(const QString &path, const QString &sql);

// Every entry below dir, recursively, as relative paths: what a test expects to find on disk.
QStringList filesBelow(const QString &dir);
// The same with what each entry is (kind, owner, mode, size, times, a link's target, a
// readable file's bytes), read without following a link or opening a FIFO: equal lists mean
// that nothing there was touched.
QStringList statesBelow(const QString &dir);
