#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a file, or "<missing>" where it cannot be read: no file here holds that, so a
// comparison shows what went wrong.
QByteArray readFile(const QString &path);
// Writes the whole of bytes to path, or ends the run: a test that cannot set up its files tests
// nothing.
void writeFile(const QString &path, const QByteArray &bytes);
