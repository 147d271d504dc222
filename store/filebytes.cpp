#include "filebytes.h"

#include "storeerror.h"
#include "systemerror.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QByteArray readRegularFile(const QString &fileName)
{
    // Non-blocking, so that opening a FIFO returns at once and is then refused.
    const int fd
        = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw StoreError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, systemError()));
    QFile file;
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw StoreError(
            QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(fileName));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.size() != st.st_size)
        throw StoreError(
            QStringLiteral("Error reading \"%1\". %2").arg(fileName, file.errorString()));
    return bytes;
}

void writeFileBytes(const QString &fileName, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(),
        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw StoreError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, systemError()));
    // A megabyte at a time: one write of a large copy straight from the program's mapped file
    // left a file that SQLite then read markedly slower (a search of 100,000 recipes by half).
    constexpr qsizetype kChunk = 1 << 20;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(
            fd, bytes.constData() + written, size_t(std::min(kChunk, bytes.size() - written)));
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
