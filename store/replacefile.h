#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at path with bytes, whole or not at all: a new file is created beside it
// (owner-only, afresh, never through a link), written, flushed to the disk and renamed over path,
// then given the mode a new file of the user's gets. An existing file changes only on success,
// and a failure leaves nothing behind. Returns an empty string, or why it failed in the
// system's words.
QString replaceFile(const QString &path, const QByteArray &bytes);
