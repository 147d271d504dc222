#include "tempdir.h"

#include <QDir>

QString GetTempDir()
{
    // Qt answers with an empty path when TMPDIR names no directory; keep it empty rather than
    // turning it into the root directory.
    const QString dir = QDir::tempPath();
    return dir.isEmpty() ? dir : dir + u'/';
}
