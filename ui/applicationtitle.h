#pragma once

#include <QString>

// The application title: the caption of every box the program shows. Set once at start.
void setApplicationTitle(const QString &title);
QString applicationTitle();
