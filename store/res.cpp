#include "res.h"

#include "storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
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
    SaveBytesToFile(QResource(path).uncompressedData(), fileName);
}

void SaveBytesToFile(const QByteArray &bytes, const QString &fileName)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(),
        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw StoreError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, systemError()));
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const QString reason = systemError();
            ::close(fd);
            throw StoreError(QStringLiteral("Error writing \"%1\". %2").arg(fileName, reason));
        }
        written += n;
    }
    if (::close(fd) != 0)
        throw StoreError(QStringLiteral("Error writing \"%1\". %2").arg(fileName, systemError()));
}
