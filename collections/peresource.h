#pragma once

#include <QByteArray>

// Windows program files (PE32 and PE32+) that carry a collection as the resource MDB/_.

// Whether the bytes begin as a program file does (the DOS header's "MZ").
bool isProgramFile(const QByteArray &bytes);

// The bytes of the resource of type MDB and name _ (both matched without regard to case, as
// Windows matches them), in language 2052, or else in the only language there is. Every offset
// is checked against the file before it is followed. Throws CollectionError.
QByteArray collectionResource(const QByteArray &program);
