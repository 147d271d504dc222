#include "isolatedreading.h"

#include "collectionerror.h"
#include "sqlitecollection.h"
#include "systemerror.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr int kReadMilliseconds = 20000;
// How soon the end of the child, or a reading given up, is noticed.
constexpr std::chrono::milliseconds kStep(1);
// The child's standard output and error, in the reading's own directory: read once it has
// ended, they need nobody to drain them meanwhile.
constexpr char kOutput[] = "/reader.out";
constexpr char kErrors[] = "/reader.err";

[[noreturn]] void failToStart(int error)
{
    throw CollectionError(QStringLiteral("无法启动读取文件的进程（%1）").arg(systemError(error)));
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The last line the child wrote on its standard error: its reason for a refusal, or the last
// word of an allocator or a sanitizer before it died.
QString lastWords(const QString &directory)
{
    const QList<QByteArray> lines
        = contentsOf(directory + QLatin1String(kErrors)).trimmed().split('\n');
    return QString::fromUtf8(lines.constLast().trimmed());
}

// Started straight from the calling thread (posix_spawn: vfork and exec), so that the child reads
// while the caller goes on. Its signals are as a new program's; its limits it sets itself.
pid_t spawnReader(const QString &program, const QString &file, const ConvertedCollection &converted)
{
    const QString directory = converted.directory->path();
    const QByteArray output = QFile::encodeName(directory + QLatin1String(kOutput));
    const QByteArray errors = QFile::encodeName(directory + QLatin1String(kErrors));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const auto freeActions = qScopeGuard([&] { posix_spawn_file_actions_destroy(&actions); });
    constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.constData(), kCreate, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.constData(), kCreate, 0600);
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
    const QByteArray input = QFile::encodeName(file);
    const QByteArray database = QFile::encodeName(converted.databaseFile);
    char *const arguments[] = {const_cast<char *>(path.constData()), const_cast<char *>("--"),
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

// Looks for the child's end every millisecond, so that the check starts as soon as it has ended
// and a reading given up ends at once; a child that has not ended in time is killed. Either way
// it is reaped. Returns its status.
int waitForReader(pid_t pid, const QDeadlineTimer &deadline, const std::atomic_bool &givenUp)
{
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return status;
        if (ended < 0 && errno != EINTR)
            throw CollectionError(
                QStringLiteral("读取文件的进程意外终止，文件可能已损坏或过大（%1）")
                    .arg(systemError()));
        if (givenUp || deadline.hasExpired()) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
            throw CollectionError(QStringLiteral("读取超过 %1 秒仍未完成，已中止（文件可能已损坏）")
                                      .arg(kReadMilliseconds / 1000));
        }
        std::this_thread::sleep_for(kStep);
    }
}

// The parent's part of the reading, in the reading's own thread: the child's end, then the check
// of what it wrote.
ConvertedCollection finishReading(pid_t pid, ConvertedCollection converted,
    const QDeadlineTimer &deadline, const std::atomic_bool &givenUp)
{
    const int status = waitForReader(pid, deadline, givenUp);
    const QString directory = converted.directory->path();
    // libmdb says things of its own on standard error; the child's reason comes last.
    if (WIFEXITED(status) && WEXITSTATUS(status) == kReaderRefused)
        throw CollectionError(lastWords(directory));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        QString detail = lastWords(directory);
        if (detail.isEmpty())
            detail = WIFEXITED(status) ? QStringLiteral("退出状态 %1").arg(WEXITSTATUS(status))
                                       : QStringLiteral("进程崩溃");
        throw CollectionError(
            QStringLiteral("读取文件的进程意外终止，文件可能已损坏或过大（%1）").arg(detail));
    }

    const QByteArray report = contentsOf(directory + QLatin1String(kOutput)).trimmed();
    converted.recipes = readConvertedCollection(converted.databaseFile);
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
    // Mapped rather than copied: the reading's own file, which nobody changes any more.
    const qint64 size = file.size();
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
    // What QCoreApplication::applicationDirPath() reads, which it answers only once the
    // application object exists.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()
        + QStringLiteral("/" FANGXIA_READER);
}

IsolatedReading::IsolatedReading(const QString &program, const QString &file)
    : m_file(file)
{
    const QDeadlineTimer deadline(kReadMilliseconds);
    ConvertedCollection converted;
    pid_t pid = -1;
    try {
        // Named apart from the working copies' directories, whose clean-up at another
        // instance's start takes an empty one.
        converted.directory = std::make_unique<QTemporaryDir>(
            QDir::tempPath() + QStringLiteral("/fangxia-reading-XXXXXX"));
        if (!converted.directory->isValid())
            throw CollectionError(QStringLiteral("无法建立读取所需的临时文件夹（%1）")
                                      .arg(converted.directory->errorString()));
        converted.databaseFile = converted.directory->filePath(QStringLiteral("collection.sqlite"));
        pid = spawnReader(program, file, converted);
    } catch (...) {
        m_result.set_exception(std::current_exception());
        return;
    }
    m_thread = std::thread([this, pid, deadline, converted = std::move(converted)]() mutable {
        try {
            m_result.set_value(finishReading(pid, std::move(converted), deadline, m_givenUp));
        } catch (...) {
            m_result.set_exception(std::current_exception());
        }
    });
}

IsolatedReading::~IsolatedReading()
{
    m_givenUp = true;
    if (m_thread.joinable())
        m_thread.join();
}

Result<ConvertedCollection> IsolatedReading::result()
{
    try {
        return m_result.get_future().get();
    } catch (const CollectionError &e) {
        return Failure {e.message()};
    }
}

Result<ConvertedCollection> readCollectionIsolated(const QString &program, const QString &file)
{
    return IsolatedReading(program, file).result();
}
