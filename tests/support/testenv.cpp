#include "testenv.h"

#include <QDirIterator>

ScopedTempDir::ScopedTempDir()
    : m_previous(qgetenv("TMPDIR"))
{
    qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
}

ScopedTempDir::~ScopedTempDir()
{
    qputenv("TMPDIR", m_previous);
}

void ScopedTempDir::pointAt(const QString &path)
{
    qputenv("TMPDIR", QFile::encodeName(path));
}

QStringList filesBelow(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(dir).relativeFilePath(it.next()));
    out.sort();
    return out;
}
