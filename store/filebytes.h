#pragma once

#include <QByteArray>
#include <QString>

// A regular file's bytes, or why there are none. A directory, a FIFO, a device or a socket is
// refused without being waited on: the name is looked at before it is opened (opening a device
// can have side effects), and the descriptor, opened without blocking so that a FIFO cannot stop
// the read, again after, in case the name changed meanwhile.
struct RegularFileBytes
{
    enum class Refusal { None, Missing, Directory, NotRegular, CannotOpen, CannotRead };
    QByteArray bytes;
    Refusal refusal = Refusal::None;
    int error = 0; // the system's error number, for Missing, CannotOpen and CannotRead
};

enum class FileReading {
    Copied,
    // Into a private mapping that is never unmapped, where the file system can, for a process
    // that ends once the file is read: the file's pages come in many to a fault. A file that
    // shrinks meanwhile ends the process with SIGBUS. Throws std::bad_alloc when there is no
    // room for the mapping.
    MappedForLife,
};

RegularFileBytes readRegularFileBytes(const QString &fileName, FileReading reading);

// The same for the store: throws StoreError.
QByteArray readRegularFile(const QString &fileName);

// Writes bytes into fileName, creating it owner-only or truncating it, never through a symbolic
// link. Throws StoreError when the file cannot be created or fully written.
void writeFileBytes(const QString &fileName, const QByteArray &bytes);
