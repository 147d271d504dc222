#include "isolatedreading.h"

#include "collectionerror.h"
#include "sqlitecollection.h"
#include "storeerror.h"
#include "systemerror.h"
#include "tempdir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// What is kept of each of the child's two streams: its report is one short line, its reason the
// last line of its standard error, after whatever libmdb said there.
constexpr qsizetype kKeptOutput = 16384;

[[noreturn]] void failToStart(int error)
{
    throw CollectionError(QStringLiteral("无法启动读取文件的进程（%1）").arg(systemError(error)));
}

// Both ends closed on exec: only the child's copy of the writing end, made by dup2, survives it.
struct Pipe
{
    Pipe()
    {
        if (::pipe2(ends, O_CLOEXEC) != 0)
            failToStart(errno);
    }
    ~Pipe()
    {
        closeWriting();
        ::close(ends[0]);
    }
    Q_DISABLE_COPY_MOVE(Pipe)

    void closeWriting()
    {
        if (ends[1] >= 0)
            ::close(ends[1]);
        ends[1] = -1;
    }
    int reading() const { return ends[0]; }

    int ends[2] = {-1, -1};
};

// The last line the child wrote on its standard error: its reason for a refusal, or the last
// word of an allocator or a sanitizer before it died.
QString lastWords(const QByteArray &errors)
{
    const QList<QByteArray> lines = errors.trimmed().split('\n');
    return QString::fromUtf8(lines.constLast().trimmed());
}

// Started straight from the calling thread (posix_spawn: vfork and exec), so that the child reads
// while the caller goes on. Its signals are as a new program's; its limits it sets itself.
pid_t spawnReader(const QString &program, const QString &file, const QString &databaseFile,
    const Pipe &output, const Pipe &errors)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const auto freeActions = qScopeGuard([&] { posix_spawn_file_actions_destroy(&actions); });
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output.ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors.ends[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    const auto freeAttributes = qScopeGuard([&] { posix_spawnattr_destroy(&attributes); });
    sigset_t every, none;
    sigfillset(&every);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &every);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    const QByteArray path = QFile::encodeName(program);
    // The child stops at once if its parent is not this process any more.
    const QByteArray parent = QByteArray::number(::getpid());
    const QByteArray input = QFile::encodeName(file);
    const QByteArray database = QFile::encodeName(databaseFile);
    char *const arguments[] = {const_cast<char *>(path.constData()),
        const_cast<char *>(parent.constData()), const_cast<char *>("--"),
        const_cast<char *>(input.constData()), const_cast<char *>(database.constData()), nullptr};
    // MDBICONV would change how libmdb decodes names.
    std::vector<char *> environment;
    for (char **variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, "MDBICONV=", 9) != 0)
            environment.push_back(*variable);
    }
    environment.push_back(nullptr);

    pid_t pid = -1;
    const int error = ::posix_spawn(
        &pid, path.constData(), &actions, &attributes, arguments, environment.data());
    if (error != 0)
        failToStart(error);
    return pid;
}

// Keeps the first bytes of a stream, or its last ones; drops the rest as it comes.
bool drain(int fd, QByteArray &kept, bool keepLast)
{
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0)
        return errno == EINTR || errno == EAGAIN;
    if (keepLast || kept.size() < kKeptOutput)
        kept.append(buffer, n);
    if (keepLast && kept.size() > 2 * kKeptOutput)
        kept.remove(0, kept.size() - kKeptOutput);
    return n > 0;
}

struct ReaderEnd
{
    int status = 0;
    QByteArray output;
    QByteArray errors;
};

// Waits for the child's end, its two streams drained meanwhile so that it never blocks on them;
// a child that has not ended in time, or whose reading is given up, is killed. Either way it is
// reaped. The wait is woken by the child's end itself (its pidfd), so the check starts at once.
ReaderEnd waitForReader(pid_t pid, const Pipe &output, const Pipe &errors,
    const QDeadlineTimer &deadline, int giveUp, int stop)
{
    const int process = int(::syscall(SYS_pidfd_open, pid, 0));
    ReaderEnd end;
    const auto reap = [&](bool kill) {
        if (kill)
            ::kill(pid, SIGKILL);
        while (::waitpid(pid, &end.status, 0) < 0 && errno == EINTR) { }
        if (process >= 0)
            ::close(process);
    };
    if (process < 0) {
        const int error = errno;
        reap(true);
        throw CollectionError(
            QStringLiteral("无法等待读取文件的进程（%1）").arg(systemError(error)));
    }
    pollfd watched[] = {{process, POLLIN, 0}, {output.reading(), POLLIN, 0},
        {errors.reading(), POLLIN, 0}, {giveUp, POLLIN, 0}, {stop, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(watched, std::size(watched), int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            reap(true);
            throw CollectionError(QStringLiteral("读取超过 %1 秒仍未完成，已中止（文件可能已损坏）")
                                      .arg(kReadSeconds));
        }
        if (watched[3].revents || watched[4].revents) {
            reap(true);
            throw CollectionError(QStringLiteral("读取已中止"));
        }
        if (watched[1].revents && !drain(output.reading(), end.output, false))
            watched[1].fd = -1;
        if (watched[2].revents && !drain(errors.reading(), end.errors, true))
            watched[2].fd = -1;
        if (watched[0].revents)
            watched[0].fd = -1;
        // Once it has ended, what it wrote is all in the pipes.
        if (watched[0].fd < 0 && watched[1].fd < 0 && watched[2].fd < 0) {
            reap(false);
            return end;
        }
    }
}

// The parent's part of the reading, in the reading's own thread: the child's end, then the check
// of what it wrote.
ConvertedCollection finishReading(const ReaderEnd &end, ConvertedCollection converted)
{
    const int status = end.status;
    // libmdb says things of its own on standard error; the child's reason comes last.
    const QString words = lastWords(end.errors);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kReaderRefused && !words.isEmpty())
        throw CollectionError(words);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        QString detail = words;
        if (detail.isEmpty())
            detail = WIFEXITED(status) ? QStringLiteral("退出状态 %1").arg(WEXITSTATUS(status))
                                       : QStringLiteral("进程崩溃");
        throw CollectionError(
            QStringLiteral("读取文件的进程意外终止，文件可能已损坏或过大（%1）").arg(detail));
    }

    const QByteArray report = end.output.trimmed();
    converted.recipes = readConvertedCollection(converted.directory->databaseFile());
    bool isNumber = false;
    const qsizetype reported = report.split(' ').constFirst().toLongLong(&isNumber);
    if (!isNumber || reported != converted.recipes.size())
        throw CollectionError(QStringLiteral("转换结果未通过检查（读取进程报告 %1 条，读回 %2 条）")
                                  .arg(isNumber ? QString::number(reported) : QStringLiteral("?"))
                                  .arg(converted.recipes.size()));
    if (report != readerReport(converted.recipes))
        throw CollectionError(QStringLiteral("转换结果读回后与原文件不同"));
    return converted;
}

} // namespace

QList<Recipe> readConvertedCollection(const QString &databaseFile)
{
    QFile file(databaseFile);
    if (!file.open(QIODevice::ReadOnly))
        throw CollectionError(QStringLiteral("转换结果无法读回（%1）").arg(file.errorString()));
    // Mapped rather than copied: the reading's own file, which nobody changes any more. Its
    // UTF-8 is never larger than half again the texts it holds, which the reader has bounded.
    const qint64 size = file.size();
    if (size > kMostDecoded * 3 / 2 + (qint64(1) << 20))
        throw CollectionError(QStringLiteral("转换结果过大（%1 bytes）").arg(size));
    const uchar *const mapped = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !mapped)
        throw CollectionError(QStringLiteral("转换结果无法读回（%1）").arg(file.errorString()));
    return validatedCollection(readSqliteCollection(
        QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(size))));
}

QByteArray readerReport(const QList<Recipe> &recipes)
{
    // Unseeded, so that both processes come to the same digest; NULL and empty differ.
    size_t digest = 0;
    for (const Recipe &recipe : recipes) {
        digest = qHashMulti(digest, recipe.id, int(recipe.title.has_value()),
            recipe.title.value_or(QString()), int(recipe.text.has_value()),
            recipe.text.value_or(QString()));
    }
    return QByteArray::number(recipes.size()) + ' ' + QByteArray::number(quint64(digest), 16);
}

QString readerProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/" FANGXIA_READER);
}

IsolatedReading::IsolatedReading(const QString &program, const QString &file, int stop)
    : m_file(file)
{
    const QDeadlineTimer deadline(kReadSeconds * 1000);
    try {
        m_giveUp = ::eventfd(0, EFD_CLOEXEC);
        if (m_giveUp < 0)
            failToStart(errno);
        ConvertedCollection converted;
        try {
            converted.directory = std::make_unique<ReadingFolder>(GetTempDir());
        } catch (const StoreError &e) {
            throw CollectionError(
                QStringLiteral("无法建立读取所需的临时文件夹（%1）").arg(e.message()));
        }
        converted.databaseFile = converted.directory->databaseFile();
        auto output = std::make_shared<Pipe>();
        auto errors = std::make_shared<Pipe>();
        const pid_t pid = spawnReader(program, file, converted.databaseFile, *output, *errors);
        output->closeWriting();
        errors->closeWriting();
        // The child must not outlive a reading that could not be waited for.
        auto endChild = qScopeGuard([pid] {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        });
        m_thread = std::thread([this, pid, output, errors, deadline, stop,
                                   converted = std::move(converted)]() mutable {
            try {
                const ReaderEnd end
                    = waitForReader(pid, *output, *errors, deadline, m_giveUp, stop);
                m_result.set_value(finishReading(end, std::move(converted)));
            } catch (...) {
                m_result.set_exception(std::current_exception());
            }
        });
        endChild.dismiss();
    } catch (...) {
        m_result.set_exception(std::current_exception());
    }
}

IsolatedReading::~IsolatedReading()
{
    if (m_giveUp >= 0) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_giveUp, &one, sizeof one);
    }
    if (m_thread.joinable())
        m_thread.join();
    if (m_giveUp >= 0)
        ::close(m_giveUp);
}

Result<ConvertedCollection> IsolatedReading::result()
{
    try {
        return m_result.get_future().get();
    } catch (const CollectionError &e) {
        return Failure {e.message()};
    }
}

Result<ConvertedCollection> readCollectionIsolated(
    const QString &program, const QString &file, int stop)
{
    return IsolatedReading(program, file, stop).result();
}
