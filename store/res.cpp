#include "res.h"

#include "filebytes.h"
#include "storeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QResource>

namespace {

QString entryIgnoringCase(const QString &dir, const QString &name)
{
    const QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir + u'/' + entry;
    }
    return {};
}

} // namespace

QString resourcePath(const QString &name, const QString &type)
{
    const QString dir = entryIgnoringCase(QStringLiteral(":"), type);
    return dir.isEmpty() ? QString() : entryIgnoringCase(dir, name);
}

void SaveResourceToFile(const QString &name, const QString &type, const QString &fileName)
{
    const QString path = resourcePath(name, type);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw StoreError(QStringLiteral("Resource %1 not found").arg(name));
    // Uncompressed, as the database is stored, this is the program's image itself, not a copy.
    writeFileBytes(fileName, QResource(path).uncompressedData());
}
