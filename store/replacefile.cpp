#include "replacefile.h"

#include "systemerror.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mode a new file gets from the process's umask, which can only be read by setting it.
mode_t usualMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace

QString replaceFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo destination(path);
    const QByteArray target = QFile::encodeName(destination.absoluteFilePath());
    // A random name beside it, in the same directory, so that the rename stays on one file system.
    QByteArray temporary = QFile::encodeName(destination.absolutePath()) + "/."
        + QFile::encodeName(destination.fileName()) + ".XXXXXX";
    // mkstemp opens with O_CREAT | O_EXCL, owner-only; a link of that name makes it fail.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return systemError();
    int error = 0;
    errno = 0;
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0 || ::fchmod(fd, usualMode()) != 0)
        error = errno != 0 ? errno : EIO;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        return systemError(error);
    }
    return {};
}
