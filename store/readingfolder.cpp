/*
 * Makes a fresh reading folder with mkdtemp, opens it without following a link, takes a
 * non-blocking exclusive flock on it and checks that the name still leads to the opened folder,
 * trying up to kClaims times. The destructor unlinks the known reading files through the held
 * descriptor, removes the folder and then closes the descriptor, which also drops the lock.
 */
#include "readingfolder.h"

#include "storeerror.h"
#include "systemerror.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each failed try means that another instance's start removed our fresh, still empty folder.
constexpr int kClaims = 3;

// True only when the path, read without following a final link, and the descriptor name the same
// device and inode, so a folder removed and made again under that name is told apart.
bool stillNamed(const QByteArray &path, int fd)
{
    struct stat there
    {
    }, held {};
    return ::lstat(path.constData(), &there) == 0 && ::fstat(fd, &held) == 0
        && there.st_dev == held.st_dev && there.st_ino == held.st_ino;
}

} // namespace

ReadingFolder::ReadingFolder(const QString &tempDir)
{
    // A relative directory is refused as missing, with ENOENT.
    if (!QDir::isAbsolutePath(tempDir))
        throw StoreError(systemError(ENOENT));
    for (int claim = 0; claim < kClaims; ++claim) {
        QByteArray path = QFile::encodeName(tempDir) + kReadingPrefix + "XXXXXX";
        if (!::mkdtemp(path.data()))
            throw StoreError(systemError());
        m_fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(path, m_fd)) {
            m_path = QFile::decodeName(path);
            return;
        }
        // A failed claim removes the folder only while its name still leads to the one opened, so
        // a folder of another instance that took the name is left alone.
        if (m_fd >= 0) {
            if (stillNamed(path, m_fd))
                ::rmdir(path.constData());
            ::close(m_fd);
            m_fd = -1;
        }
    }
    throw StoreError(systemError(EBUSY));
}

ReadingFolder::~ReadingFolder()
{
    for (const char *file : kReadingFiles)
        ::unlinkat(m_fd, file, 0);
    ::rmdir(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

QString ReadingFolder::databaseFile() const
{
    return m_path + u'/' + QLatin1String(kReadingFiles[0]);
}
