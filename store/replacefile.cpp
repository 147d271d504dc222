#include "replacefile.h"

#include "systemerror.h"

#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNameTries = 16;

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A fresh name beside the target, created by us alone; -1 with errno set when none can be made.
int createBeside(int dir, const QByteArray &name, mode_t mode, QByteArray &created)
{
    for (int i = 0; i < kNameTries; ++i) {
        created = '.' + name.left(200) + '.'
            + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        const int fd = ::openat(
            dir, created.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// What a new file's permissions would be, as open() with 0666 would leave them: the process's
// umask as the kernel reports it, read rather than set, since setting it is not thread-safe.
// Owner-only where it cannot be read.
mode_t usualMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return 0666 & ~mode_t(mask);
            }
        }
    }
    return 0600;
}

} // namespace

QString replaceFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray native = QFile::encodeName(path);
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray name = native.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return systemError(EISDIR);
    const QByteArray dirPath = slash < 0 ? QByteArray(".") : native.left(qMax<qsizetype>(slash, 1));
    const int dir = ::open(dirPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return systemError();
    const auto closeDir = qScopeGuard([dir] { ::close(dir); });

    struct stat directory
    {
    }, existing {};
    if (::fstat(dir, &directory) != 0)
        return systemError();
    mode_t mode = usualMode();
    if (::fstatat(dir, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(existing.st_mode))
            return systemError(EISDIR);
        // The kernel would refuse the rename too, but only after our file was made.
        if ((directory.st_mode & S_ISVTX) && existing.st_uid != ::geteuid())
            return systemError(EPERM);
        if (S_ISREG(existing.st_mode) && existing.st_uid == ::geteuid())
            mode = existing.st_mode & 0777;
    } else if (errno != ENOENT) {
        return systemError();
    }

    QByteArray created;
    // Owner-only until it is whole; it takes its mode just before it takes the name.
    const int fd = createBeside(dir, name, 0600, created);
    if (fd < 0)
        return systemError();
    bool written = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::renameat(dir, created.constData(), dir, name.constData()) == 0) {
        ::fsync(dir); // the new name lasts a crash; the file is already whole
        return {};
    }
    if (written)
        error = errno;
    ::unlinkat(dir, created.constData(), 0);
    return systemError(error);
}
