// The reading child that IsolatedReading starts: fangxia-reader PARENT -- FILE OUT. Linked with
// nothing that draws, so that it starts in a fraction of the program's time; the readers of outside
// files, and libmdb with them, are linked here and not in the window's program.
#include "collectiondatabase.h"
#include "collectionerror.h"
#include "collectionreader.h"
#include "filebytes.h"
#include "isolatedreading.h"
#include "peresource.h"
#include "systemerror.h"

#include <QCoreApplication>
#include <QFile>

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

// Mapped rather than copied into memory, where the file system can; a file that shrinks under
// the reading ends this process with SIGBUS, which the parent says as a crash.
QByteArray readOutsideFile(const QString &path)
{
    using Refusal = RegularFileBytes::Refusal;
    RegularFileBytes file = readRegularFileBytes(path, FileReading::MappedForLife);
    switch (file.refusal) {
    case Refusal::None: return std::move(file.bytes);
    case Refusal::Missing: throw CollectionError(QStringLiteral("文件不存在"));
    case Refusal::Directory: throw CollectionError(QStringLiteral("这是一个文件夹，不是文件"));
    case Refusal::NotRegular:
        throw CollectionError(
            QStringLiteral("这不是普通文件（而是管道、设备或套接字之类），不能读取"));
    case Refusal::CannotOpen:
        throw CollectionError(QStringLiteral("无法打开文件（%1）").arg(systemError(file.error)));
    case Refusal::CannotRead: break;
    }
    throw CollectionError(QStringLiteral("无法读取文件（%1）").arg(systemError(file.error)));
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
    bool writing = false;
    try {
        const QByteArray bytes = readOutsideFile(file);
        const QList<Recipe> recipes
            = readCollection(isProgramFile(bytes) ? collectionResource(bytes) : bytes);
        writing = true;
        createCollectionDatabase(out, recipes);
        std::printf("%s\n", readerReport(recipes).constData());
        return 0;
    } catch (const CollectionError &e) {
        refuse(writing ? QStringLiteral("无法写出转换结果（%1）").arg(e.message()) : e.message());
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
