#pragma once

#include <QIcon>
#include <QStringList>

// An icon of the window's pictures by name (resources/CMakeLists.txt), each as drawn and, on a
// screen scaled to 200 % or more, also as drawn at twice its size, as QIcon::addFile would take
// a picture and its "@2x" file. The pictures are carried as their pixels: nothing is decoded.
QIcon embeddedIcon(const QStringList &names);
