/*
 * Reads a whole regular file into memory and writes bytes to a file, through POSIX calls.
 * readRegularFileBytes checks the name with stat and the opened descriptor with fstat, refusing
 * anything but a regular file. It then maps the file or reads it into a buffer sized from fstat.
 * Failures come back as a Refusal with errno, apart from std::bad_alloc. readRegularFile turns
 * each refusal into a StoreError, and writeFileBytes writes in chunks, retrying interrupted calls.
 */
#include "filebytes.h"

#include "storeerror.h"
#include "systemerror.h"

#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Refusal = RegularFileBytes::Refusal;

Refusal kindOf(const struct stat &status)
{
    if (S_ISDIR(status.st_mode))
        return Refusal::Directory;
    return S_ISREG(status.st_mode) ? Refusal::None : Refusal::NotRegular;
}

// The file read to its end, from a descriptor; false on a read error, in errno.
bool readToEnd(int fd, QByteArray &bytes)
{
    qsizetype got = 0;
    for (;;) {
        // The buffer starts at the size fstat gave and grows by 64 KB only when full, so a file
        // that grew meanwhile is read whole. Example: a 10-byte estimate filled exactly becomes
        // 65546 bytes before the next read.
        if (got == bytes.size())
            bytes.resize(got + 65536);
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        // A read interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
    }
    // Trims to what was actually read, so a file that shrank ends short instead of padded.
    bytes.resize(got);
    return true;
}

} // namespace

RegularFileBytes readRegularFileBytes(const QString &fileName, FileReading reading)
{
    const QByteArray native = QFile::encodeName(fileName);
    struct stat status
    {
    };
    if (::stat(native.constData(), &status) != 0)
        return {{}, errno == ENOENT ? Refusal::Missing : Refusal::CannotOpen, errno};
    if (const Refusal kind = kindOf(status); kind != Refusal::None)
        return {{}, kind, 0};
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {{}, Refusal::CannotOpen, errno};
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    if (::fstat(fd, &status) != 0)
        return {{}, Refusal::CannotRead, errno};
    if (const Refusal kind = kindOf(status); kind != Refusal::None)
        return {{}, kind, 0};
    // An empty file is never mapped, since a zero-length mmap fails; it takes the read path.
    if (reading == FileReading::MappedForLife && status.st_size > 0) {
        void *const mapped = ::mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED)
            return {QByteArray::fromRawData(
                static_cast<const char *>(mapped), qsizetype(status.st_size))};
        // Any other mapping failure falls back to reading the file.
        if (errno == ENOMEM)
            throw std::bad_alloc();
    }
    RegularFileBytes file {QByteArray(qsizetype(status.st_size), Qt::Uninitialized)};
    if (!readToEnd(fd, file.bytes))
        return {{}, Refusal::CannotRead, errno};
    return file;
}

QByteArray readRegularFile(const QString &fileName)
{
    RegularFileBytes file = readRegularFileBytes(fileName, FileReading::Copied);
    switch (file.refusal) {
    case Refusal::None: return std::move(file.bytes);
    case Refusal::Missing:
    case Refusal::CannotOpen:
        throw StoreError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, systemError(file.error)));
    case Refusal::Directory:
    case Refusal::NotRegular:
        throw StoreError(
            QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(fileName));
    case Refusal::CannotRead: break;
    }
    throw StoreError(
        QStringLiteral("Error reading \"%1\". %2").arg(fileName, systemError(file.error)));
}

void writeFileBytes(const QString &fileName, const QByteArray &bytes)
{
    // O_NOFOLLOW refuses a symbolic link at the last path component; mode 0600 applies only when
    // the file is created.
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
        // A write of zero bytes also counts as failure, so the loop cannot spin without progress.
        if (n <= 0) {
            // The reason is taken before close, which can change errno.
            const QString reason = systemError();
            ::close(fd);
            throw StoreError(QStringLiteral("Error writing \"%1\". %2").arg(fileName, reason));
        }
        written += n;
    }
    // close can report a write error held back until then, so its failure also counts as a failed
    // write.
    if (::close(fd) != 0)
        throw StoreError(QStringLiteral("Error writing \"%1\". %2").arg(fileName, systemError()));
}
