#pragma once

#include <QResource>
#include <QString>

// The embedded resource TYPE/NAME as a Qt resource path, type and name matched without
// regard to case; an empty string when there is none.
QString resourcePath(const QString &name, const QString &type);

// Writes the whole embedded resource into fileName, creating it owner-only or truncating it,
// never through a symbolic link. Throws StoreError when the resource is missing or the file
// cannot be created or fully written.
void SaveResourceToFile(const QString &name, const QString &type, const QString &fileName);

// Gives back the memory pages of an uncompressed resource that has been read: they are the
// program's own image, read again from the program file should the resource be read again.
// Whatever the program copies out of its image at start-up would otherwise stay resident.
void releaseResourcePages(const QResource &resource);

// The same for every resource in directory, from the first to the last, whose files one resource
// file stores one after another. The kernel maps the pages around each page read: the pages of
// a file beside those read, unread itself, would stay resident too.
void releaseResourcePages(const QString &directory);
