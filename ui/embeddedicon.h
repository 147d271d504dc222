#pragma once

#include <QIcon>
#include <QPixmap>
#include <QStringList>

// An icon of the window's pictures by name (resources/CMakeLists.txt), each as drawn and, on a
// screen scaled to 200 % or more, also as drawn at twice its size, as QIcon::addFile would take
// a picture and its "@2x" file. The pictures are carried as their pixels: nothing is decoded.
QIcon embeddedIcon(const QStringList &names);

// A picture to show at size on a screen of that pixel ratio: the one drawn for the nearest ratio,
// 1 or 2, scaled smoothly to the screen's pixels where the ratio is another, so that the painter
// never stretches it.
QPixmap embeddedPicture(const QString &name, QSize size, qreal ratio);
