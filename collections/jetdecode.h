#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// The byte-level parts of reading a Jet 4 database, kept apart from libmdb so that they can be
// tested and fuzzed on their own. Each throws CollectionError when its bytes cannot be read
// exactly: nothing is ever cut, guessed or replaced.

// A text or memo value: UTF-16LE, or Jet's compressed form, which starts with FF FE and then
// alternates runs of one-byte characters (U+0001 to U+00FF) and of UTF-16LE characters, each
// run ended by a single 0x00.
QString decodeJetText(QByteArrayView bytes);

// A memo or OLE value's field in its row: a 12-byte header (the length in 3 bytes, a flag byte,
// a page/row pointer, 4 unused bytes), followed by the value itself when it is stored inline.
// Otherwise the value lies in one row of a long-value page, or in a chain of such rows, each
// beginning with the pointer to the next. readRow gives the bytes of the row at a pointer (the
// row number in the low byte, the page above it), or nullopt when there is no such row; the
// bytes it returns need only live until the next call.
using JetRowReader = std::function<std::optional<QByteArrayView>(quint32 pageRow)>;
QByteArray assembleJetLongValue(QByteArrayView field, const JetRowReader &readRow);
