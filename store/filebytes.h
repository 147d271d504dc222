#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a regular file. A FIFO, a device or a directory is refused without waiting on
// it. Throws StoreError.
QByteArray readRegularFile(const QString &fileName);

// Writes bytes into fileName, creating it owner-only or truncating it, never through a symbolic
// link. Throws StoreError when the file cannot be created or fully written.
void writeFileBytes(const QString &fileName, const QByteArray &bytes);
