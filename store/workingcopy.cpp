#include "workingcopy.h"

#include "res.h"
#include "storeerror.h"
#include "tempdir.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *kSqliteCompanions[] = {"-journal", "-wal", "-shm"};

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

void removeCompanions(const QByteArray &path)
{
    for (const char *suffix : kSqliteCompanions)
        ::unlink((path + suffix).constData());
}

bool isSameFile(int fd, const QByteArray &path)
{
    struct stat held
    {
    }, there {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &there) == 0
        && held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

[[noreturn]] void throwInUse(const QString &path)
{
    throw StoreError(
        QStringLiteral("Cannot create file \"%1\". The file is in use by another process")
            .arg(path));
}

// Clears the way for a fresh copy: a leftover file that nobody holds goes, with its journals;
// a link goes (the link, not its target); a copy that a live instance holds stays.
void removeLeftover(const QString &path)
{
    const QByteArray native = nativePath(path);
    const int fd = ::open(native.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            ::unlink(native.constData());
        else if (errno == ENOENT)
            removeCompanions(native);
        return; // anything else (another user's file) makes the creation below fail
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throwInUse(path);
    }
    if (isSameFile(fd, native)) {
        ::unlink(native.constData());
        removeCompanions(native);
    }
    ::close(fd);
}

} // namespace

QString WorkingCopy::path()
{
    return GetTempDir() + QStringLiteral("KV.dll");
}

void WorkingCopy::make(const QString &databaseFile)
{
    discard();
    const QString target = path();
    // A relative directory would put the copy wherever the program was started from.
    if (!QDir::isAbsolutePath(target))
        throw StoreError(
            QStringLiteral("Cannot create file \"%1\". No temporary directory").arg(target));

    removeLeftover(target);
    const QByteArray native = nativePath(target);
    const int fd
        = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw StoreError(QStringLiteral("Cannot create file \"%1\". %2")
                             .arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // Another instance may have claimed the name between our creation and our lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !isSameFile(fd, native)) {
        ::close(fd);
        throwInUse(target);
    }
    m_path = target;
    m_lockFd = fd;
    if (databaseFile.isEmpty()) {
        SaveResourceToFile(QStringLiteral("_"), QStringLiteral("mdb"), target);
        return;
    }
    QFile database(databaseFile);
    if (!database.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("Cannot open file \"%1\". %2")
                             .arg(databaseFile, database.errorString()));
    SaveBytesToFile(database.readAll(), target);
}

void WorkingCopy::discard()
{
    if (m_lockFd < 0)
        return;
    const QByteArray native = nativePath(m_path);
    if (isSameFile(m_lockFd, native)) {
        ::unlink(native.constData());
        removeCompanions(native);
    }
    ::close(m_lockFd);
    m_lockFd = -1;
    m_path.clear();
}
