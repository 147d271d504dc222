#pragma once

#include <QString>

// The embedded resource TYPE/NAME as a Qt resource path, type and name matched without
// regard to case; an empty string when there is none.
QString resourcePath(const QString &name, const QString &type);

// Writes the whole embedded resource into fileName, creating it owner-only or truncating it,
// never through a symbolic link. Throws StoreError when the resource is missing or the file
// cannot be created or fully written.
void SaveResourceToFile(const QString &name, const QString &type, const QString &fileName);
