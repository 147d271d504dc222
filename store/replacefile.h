#pragma once

#include <QByteArray>
#include <QString>

// Puts bytes at a path the user named, whole or not at all. They are written to a new file of
// the user's own beside it (created owner-only, never opened through a link, and given the
// permissions of the user's own file it replaces, or those the umask gives a new file), synced and
// renamed over the name: a link at path is replaced as a name and never followed. A name that
// another user owns in a sticky directory such as /tmp is not replaced: a link or file planted
// there stays as it is, and so does whatever it points at. Returns an empty string on success, else
// the reason in the system's words, having changed nothing.
QString replaceFile(const QString &path, const QByteArray &bytes);
