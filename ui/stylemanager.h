#pragma once

#include <QString>

// Applies the style sheet embedded as VCLSTYLE/NAME to the whole application. When there is
// none, says so in an error dialog, keeps the system look and returns false.
bool TrySetStyle(const QString &name);
