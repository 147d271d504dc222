#include "res.h"

#include "filebytes.h"
#include "storeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QResource>

#include <sys/mman.h>
#include <unistd.h>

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

// Gives back the memory pages of an uncompressed resource once it has been copied out: they would
// stay resident beside the copy. The program's resources are compiled in and never written to,
// so a dropped page is read back from the program file. Only the pages wholly inside the
// resource: they hold nothing else.
void releasePages(const QResource &resource)
{
    if (resource.compressionAlgorithm() != QResource::NoCompression || !resource.data())
        return;
    const auto page = quintptr(::sysconf(_SC_PAGESIZE));
    const quintptr first = (quintptr(resource.data()) + page - 1) & ~(page - 1);
    const quintptr last = quintptr(resource.data() + resource.size()) & ~(page - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED);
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
    const QResource resource(path);
    writeFileBytes(fileName, resource.uncompressedData());
    releasePages(resource);
}
