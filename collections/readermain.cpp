// The reading child that IsolatedReading starts: fangxia-reader PARENT -- FILE OUT. Linked with
// nothing that draws, so that it starts in a fraction of the program's time; the readers of outside
// files, and libmdb with them, are linked here and not in the window's program.
#include "collectiondatabase.h"
#include "collectionerror.h"
#include "collectionreader.h"
#include "isolatedreading.h"
#include "peresource.h"
#include "storeerror.h"
#include "systemerror.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Address space: a reading of the 300 KB memo fixture runs in 100 MB of it, so this leaves room
// for a collection hundreds of times larger than the original's 0.6 MB, and no more.
constexpr rlim_t kMemoryLimit = rlim_t(1536) << 20;

// Set before anything of the file is read. A reader must never outlive the program that waits
// for it: it dies with it, and a parent that died before that was asked ends it here.
bool limitSelf(pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        return false;
    const struct rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore); // a crash must leave no file behind
    // Processor time as long as the parent waits: then SIGXCPU, a second later SIGKILL.
    const struct rlimit processor = {rlim_t(kReadSeconds), rlim_t(kReadSeconds) + 1};
    ::setrlimit(RLIMIT_CPU, &processor);
#ifndef __SANITIZE_ADDRESS__ // AddressSanitizer reserves terabytes of address space
    const struct rlimit memory = {kMemoryLimit, kMemoryLimit};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    return true;
}

// Stat first: opening a device can have side effects. Opened without blocking, so that a FIFO
// cannot stop the read, and checked again on the descriptor in case the name changed meanwhile.
void requireRegular(const struct stat &status)
{
    if (S_ISDIR(status.st_mode))
        throw CollectionError(QStringLiteral("这是一个文件夹，不是文件"));
    if (!S_ISREG(status.st_mode))
        throw CollectionError(
            QStringLiteral("这不是普通文件（而是管道、设备或套接字之类），不能读取"));
}

// The file read to its end, from a descriptor.
QByteArray readToEnd(int fd, qsizetype expected)
{
    QByteArray bytes(expected, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size())
            bytes.resize(got + 65536);
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw CollectionError(QStringLiteral("无法读取文件（%1）").arg(systemError()));
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    return bytes;
}

// Mapped rather than copied into memory, where the file system can: the file's pages come in
// many to a fault. A file that shrinks under the reading ends this process with SIGBUS, which
// the parent says as a crash.
QByteArray readOutsideFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status
    {
    };
    if (::stat(native.constData(), &status) != 0) {
        const int error = errno;
        if (error == ENOENT)
            throw CollectionError(QStringLiteral("文件不存在"));
        throw CollectionError(QStringLiteral("无法打开文件（%1）").arg(systemError(error)));
    }
    requireRegular(status);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw CollectionError(QStringLiteral("无法打开文件（%1）").arg(systemError()));
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    if (::fstat(fd, &status) != 0)
        throw CollectionError(QStringLiteral("无法读取文件（%1）").arg(systemError()));
    requireRegular(status);
    if (status.st_size > 0) {
        // Never unmapped: the process ends once the file is read.
        void *const mapped = ::mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED)
            return QByteArray::fromRawData(
                static_cast<const char *>(mapped), qsizetype(status.st_size));
        if (errno == ENOMEM)
            throw std::bad_alloc();
    }
    return readToEnd(fd, qsizetype(status.st_size));
}

// One line, so that the parent can tell it from whatever the libraries said before.
void refuse(const QString &reason)
{
    QString line = reason;
    line.replace(u'\n', u' ');
    std::fprintf(stderr, "%s\n", qUtf8Printable(line));
}

// Reads file (a program file is unwrapped first), writes its collection in the SQLite form to
// out and reports what it read: the parent reads out back and compares. Returns the exit status
// that the parent understands.
int readForParent(const QString &file, const QString &out)
{
    try {
        const QByteArray bytes = readOutsideFile(file);
        const QList<Recipe> recipes
            = readCollection(isProgramFile(bytes) ? collectionResource(bytes) : bytes);
        createCollectionDatabase(out, recipes);
        std::printf("%s\n", readerReport(recipes).constData());
        return 0;
    } catch (const CollectionError &e) {
        refuse(e.message());
    } catch (const StoreError &e) {
        refuse(QStringLiteral("无法写出转换结果（%1）").arg(e.message()));
    } catch (const std::bad_alloc &) {
        refuse(QStringLiteral("内存不足，文件过大或已损坏"));
    }
    QFile::remove(out);
    return kReaderRefused;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 5 || std::strcmp(argv[2], "--") != 0) {
        std::fprintf(stderr, "usage: fangxia-reader PARENT -- FILE OUT\n");
        return 2;
    }
    if (!limitSelf(pid_t(std::atoll(argv[1]))))
        return kReaderRefused;
    QCoreApplication app(argc, argv); // the locale that file names are decoded in
    const QStringList arguments = QCoreApplication::arguments();
    return readForParent(arguments[3], arguments[4]);
}
