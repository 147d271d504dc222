#include "isolatedreading.h"

#include "collectiondatabase.h"
#include "collectionerror.h"
#include "collectionreader.h"
#include "peresource.h"
#include "storeerror.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kReadMilliseconds = 20000;
// How soon a reading given up notices it.
constexpr int kStepMilliseconds = 50;
// Address space: a reading of the 300 KB memo fixture runs in 100 MB of it, so this leaves room
// for a collection hundreds of times larger than the original's 0.6 MB, and no more.
constexpr rlim_t kMemoryLimit = rlim_t(1536) << 20;
// The child's exit status when it refused the file and said why on its standard error.
constexpr int kRefused = 1;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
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
        throw CollectionError(QStringLiteral("无法打开文件（%1）").arg(systemError(errno)));
    QByteArray bytes;
    try {
        if (::fstat(fd, &status) != 0)
            throw CollectionError(QStringLiteral("无法读取文件（%1）").arg(systemError(errno)));
        requireRegular(status);
        bytes.resize(qsizetype(status.st_size));
        qsizetype got = 0;
        for (;;) {
            if (got == bytes.size())
                bytes.resize(got + 65536);
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw CollectionError(QStringLiteral("无法读取文件（%1）").arg(systemError(errno)));
            if (n == 0)
                break;
            got += n;
        }
        bytes.resize(got);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return bytes;
}

QByteArray readOwnFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CollectionError(QStringLiteral("转换结果无法读回（%1）").arg(file.errorString()));
    return file.readAll();
}

// The last line the child wrote on its standard error: its reason for a refusal, or the last
// word of an allocator or a sanitizer before it died.
QString lastWords(QProcess &child)
{
    const QList<QByteArray> lines = child.readAllStandardError().trimmed().split('\n');
    return QString::fromUtf8(lines.constLast().trimmed());
}

// One line, so that the parent can tell it from whatever the libraries said before.
void refuse(const QString &reason)
{
    QString line = reason;
    line.replace(u'\n', u' ');
    std::fprintf(stderr, "%s\n", qUtf8Printable(line));
}

void limitChild()
{
    const struct rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore); // a crash must leave no file behind
#ifndef __SANITIZE_ADDRESS__ // AddressSanitizer reserves terabytes of address space
    const struct rlimit memory = {kMemoryLimit, kMemoryLimit};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
}

// The whole reading, in the reading's own thread: the child, then the parent's check of what it
// wrote. Waits in short steps, so that a reading given up ends at once.
ConvertedCollection readInChild(
    const QString &program, const QString &file, const std::atomic_bool &givenUp)
{
    ConvertedCollection converted;
    converted.directory = std::make_unique<QTemporaryDir>();
    if (!converted.directory->isValid())
        throw CollectionError(QStringLiteral("无法建立读取所需的临时文件夹（%1）")
                                  .arg(converted.directory->errorString()));
    converted.databaseFile = converted.directory->filePath(QStringLiteral("collection.sqlite"));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("MDBICONV")); // it would change how libmdb decodes names
    child.setProcessEnvironment(environment);
    child.setChildProcessModifier(limitChild);
    child.setStandardInputFile(QProcess::nullDevice());
    const QDeadlineTimer deadline(kReadMilliseconds);
    child.start(program, {QStringLiteral("--"), file, converted.databaseFile});
    if (!child.waitForStarted())
        throw CollectionError(
            QStringLiteral("无法启动读取文件的进程（%1）").arg(child.errorString()));
    while (child.state() != QProcess::NotRunning && !child.waitForFinished(kStepMilliseconds)) {
        if (givenUp || deadline.hasExpired()) {
            child.kill();
            child.waitForFinished();
            throw CollectionError(QStringLiteral("读取超过 %1 秒仍未完成，已中止（文件可能已损坏）")
                                      .arg(kReadMilliseconds / 1000));
        }
    }
    // libmdb says things of its own on standard error; the child's reason comes last.
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == kRefused)
        throw CollectionError(lastWords(child));
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        QString detail = lastWords(child);
        if (detail.isEmpty())
            detail = child.exitStatus() == QProcess::CrashExit
                ? QStringLiteral("进程崩溃")
                : QStringLiteral("退出状态 %1").arg(child.exitCode());
        throw CollectionError(
            QStringLiteral("读取文件的进程意外终止，文件可能已损坏或过大（%1）").arg(detail));
    }

    bool isNumber = false;
    const qsizetype reported = child.readAllStandardOutput().trimmed().toLongLong(&isNumber);
    converted.recipes = readCollection(readOwnFile(converted.databaseFile));
    if (!isNumber || reported != converted.recipes.size())
        throw CollectionError(QStringLiteral("转换结果未通过检查（读取进程报告 %1 条，读回 %2 条）")
                                  .arg(isNumber ? QString::number(reported) : QStringLiteral("?"))
                                  .arg(converted.recipes.size()));
    return converted;
}

} // namespace

QString readerProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/" FANGXIA_READER);
}

IsolatedReading::IsolatedReading(const QString &program, const QString &file)
    : m_file(file)
{
    // A QThread, not a bare thread: QProcess needs the event dispatcher that QThread makes.
    m_thread.reset(QThread::create([this, program] {
        try {
            m_result.set_value(readInChild(program, m_file, m_givenUp));
        } catch (...) {
            m_result.set_exception(std::current_exception());
        }
    }));
    m_thread->start();
}

IsolatedReading::~IsolatedReading()
{
    m_givenUp = true;
    m_thread->wait();
}

ConvertedCollection IsolatedReading::result()
{
    return m_result.get_future().get();
}

ConvertedCollection readCollectionIsolated(const QString &program, const QString &file)
{
    return IsolatedReading(program, file).result();
}

int readCollectionForParent(const QString &file, const QString &out)
{
    try {
        const QByteArray bytes = readOutsideFile(file);
        const QList<Recipe> recipes
            = readCollection(isProgramFile(bytes) ? collectionResource(bytes) : bytes);
        createCollectionDatabase(out, recipes);
        if (readCollection(readOwnFile(out)) != recipes)
            throw CollectionError(QStringLiteral("转换结果读回后与原文件不同"));
        std::printf("%lld\n", static_cast<long long>(recipes.size()));
        return 0;
    } catch (const CollectionError &e) {
        refuse(e.message());
    } catch (const StoreError &e) {
        refuse(QStringLiteral("无法写出转换结果（%1）").arg(e.message()));
    } catch (const std::bad_alloc &) {
        refuse(QStringLiteral("内存不足，文件过大或已损坏"));
    }
    QFile::remove(out);
    return kRefused;
}
