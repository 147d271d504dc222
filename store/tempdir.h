#pragma once

#include <QString>

// The user's temporary directory, ending in a separator; empty when there is none.
QString GetTempDir();
