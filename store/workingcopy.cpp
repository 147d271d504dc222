#include "workingcopy.h"

#include "filebytes.h"
#include "readingfolder.h"
#include "res.h"
#include "storeerror.h"
#include "systemerror.h"
#include "tempdir.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <span>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kCopy[] = "KV.dll";
// Companions first: the copy goes last, so that its lock guards the directory to the end.
constexpr const char *kCopyFiles[] = {"KV.dll-journal", "KV.dll-wal", "KV.dll-shm", kCopy};
constexpr char kDirPrefix[] = "fangxia-";
constexpr char kDirTemplate[] = "fangxia-XXXXXX";
// Each failed try means that another instance's start removed our fresh directory.
constexpr int kClaims = 3;

class Fd final
{
public:
    explicit Fd(int fd)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Q_DISABLE_COPY_MOVE(Fd)

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

int openDirectory(int at, const char *name)
{
    return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A real directory of ours that nobody else may enter.
bool isPrivateDirectory(int fd)
{
    struct stat st
    {
    };
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & 07777) == 0700;
}

// Whether name inside dir is still the file or directory that fd holds.
bool isEntry(int dir, const char *name, int fd)
{
    struct stat there
    {
    }, held {};
    return ::fstatat(dir, name, &there, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &held) == 0
        && there.st_dev == held.st_dev && there.st_ino == held.st_ino;
}

bool isOneOf(const char *name, std::span<const char *const> files)
{
    return std::any_of(files.begin(), files.end(),
        [name](const char *file) { return std::strcmp(name, file) == 0; });
}

// A name that mkdtemp gives from prefix and six X.
bool isDirectoryName(const char *name, const char *prefix)
{
    const size_t length = std::strlen(prefix);
    if (std::strlen(name) != length + 6 || std::strncmp(name, prefix, length) != 0)
        return false;
    for (const char *c = name + length; *c; ++c) {
        if (!(('a' <= *c && *c <= 'z') || ('A' <= *c && *c <= 'Z') || ('0' <= *c && *c <= '9')))
            return false;
    }
    return true;
}

// The names in the directory that fd holds, or nothing when it cannot be read.
std::optional<QList<QByteArray>> entries(int fd)
{
    const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = own < 0 ? nullptr : ::fdopendir(own);
    if (!dir) {
        if (own >= 0)
            ::close(own);
        return std::nullopt;
    }
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QByteArray(entry->d_name));
    }
    ::closedir(dir);
    return names;
}

void removeCopyFiles(int dir)
{
    for (const char *file : kCopyFiles)
        ::unlinkat(dir, file, 0);
}

// Removes the directory that fd holds if parent still names it so; only an empty one goes.
void removeDirectory(int parent, const char *name, int fd)
{
    if (isEntry(parent, name, fd))
        ::unlinkat(parent, name, AT_REMOVEDIR);
}

// A real directory of ours and private, holding nothing but the given files.
bool holdsOnly(int dir, std::span<const char *const> files)
{
    if (!isPrivateDirectory(dir))
        return false;
    const auto names = entries(dir);
    return names && std::all_of(names->begin(), names->end(), [files](const QByteArray &entry) {
        return isOneOf(entry.constData(), files);
    });
}

// Removes one working copy's directory that a killed run of ours left: holding nothing but a
// copy that no live instance locks, and that copy's companions. Every step goes through
// descriptors, so a rename or a link made meanwhile cannot redirect it.
void removeCopyLeftover(int parent, const char *name)
{
    const Fd dir(openDirectory(parent, name));
    if (!dir.isValid() || !holdsOnly(dir.get(), kCopyFiles))
        return;
    const Fd copy(::openat(dir.get(), kCopy, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (copy.isValid()) {
        if (::flock(copy.get(), LOCK_EX | LOCK_NB) != 0 || !isEntry(dir.get(), kCopy, copy.get()))
            return; // a live instance's
        removeCopyFiles(dir.get());
    }
    // Without a copy only an empty directory goes: a starting instance may be about to fill it.
    removeDirectory(parent, name, dir.get());
}

// The same for a reading's folder, which a live reading locks itself (ReadingFolder).
void removeReadingLeftover(int parent, const char *name)
{
    const Fd dir(openDirectory(parent, name));
    if (!dir.isValid() || !holdsOnly(dir.get(), kReadingFiles)
        || ::flock(dir.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    for (const char *file : kReadingFiles)
        ::unlinkat(dir.get(), file, 0);
    removeDirectory(parent, name, dir.get());
}

void removeLeftovers(const QString &tempDir)
{
    const Fd parent(
        ::open(QFile::encodeName(tempDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.isValid())
        return;
    for (const QByteArray &name : entries(parent.get()).value_or(QList<QByteArray>())) {
        if (isDirectoryName(name.constData(), kDirPrefix))
            removeCopyLeftover(parent.get(), name.constData());
        else if (isDirectoryName(name.constData(), kReadingPrefix))
            removeReadingLeftover(parent.get(), name.constData());
    }
}

} // namespace

Outcome WorkingCopy::make(const QString &databaseFile)
{
    return attempt([&] { write(databaseFile); });
}

void WorkingCopy::write(const QString &databaseFile)
{
    discard();
    const QString tempDir = GetTempDir();
    // A relative directory would put the copy wherever the program was started from.
    if (!QDir::isAbsolutePath(tempDir))
        throw StoreError(QStringLiteral("Cannot create a directory in \"%1\". No temporary "
                                        "directory")
                             .arg(tempDir));
    const QByteArray bytes = databaseFile.isEmpty() ? QByteArray() : readRegularFile(databaseFile);
    removeLeftovers(tempDir);
    try {
        int claims = 0;
        while (!claim(tempDir)) {
            discard();
            if (++claims == kClaims)
                throw StoreError(
                    QStringLiteral("Cannot create a directory in \"%1\". It is in use by another "
                                   "process")
                        .arg(tempDir));
        }
        if (databaseFile.isEmpty())
            SaveResourceToFile(QStringLiteral("_"), QStringLiteral("mdb"), m_path);
        else
            writeFileBytes(m_path, bytes);
    } catch (...) {
        discard();
        throw;
    }
}

bool WorkingCopy::claim(const QString &tempDir)
{
    QByteArray dir = QFile::encodeName(tempDir) + kDirTemplate;
    if (!::mkdtemp(dir.data()))
        throw StoreError(
            QStringLiteral("Cannot create a directory in \"%1\". %2").arg(tempDir, systemError()));
    m_dir = QFile::decodeName(dir);
    m_dirFd = openDirectory(AT_FDCWD, dir.constData());
    if (m_dirFd < 0)
        return false;
    if (!isPrivateDirectory(m_dirFd))
        throw StoreError(
            QStringLiteral("Cannot use directory \"%1\". It is not private").arg(m_dir));
    m_lockFd = ::openat(m_dirFd, kCopy, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_lockFd < 0) {
        if (errno == ENOENT)
            return false;
        throw StoreError(QStringLiteral("Cannot create file \"%1/%2\". %3")
                             .arg(m_dir, QLatin1String(kCopy), systemError()));
    }
    // Another instance's clean-up may have taken the fresh copy before we locked it.
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0 || !isEntry(m_dirFd, kCopy, m_lockFd))
        return false;
    m_path = m_dir + u'/' + QLatin1String(kCopy);
    return true;
}

void WorkingCopy::discard()
{
    if (m_dirFd >= 0) {
        removeCopyFiles(m_dirFd);
        const QByteArray dir = QFile::encodeName(m_dir);
        const qsizetype slash = dir.lastIndexOf('/');
        const Fd parent(
            ::open(dir.left(slash + 1).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (parent.isValid())
            removeDirectory(parent.get(), dir.constData() + slash + 1, m_dirFd);
        ::close(m_dirFd);
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_dirFd = m_lockFd = -1;
    m_dir.clear();
    m_path.clear();
}
