#include "isolatedreading.h"

#include "collectionerror.h"
#include "sqlitecollection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <sys/resource.h>

namespace {

constexpr int kReadMilliseconds = 20000;
// How soon a reading given up notices it.
constexpr int kStepMilliseconds = 50;
// Address space: a reading of the 300 KB memo fixture runs in 100 MB of it, so this leaves room
// for a collection hundreds of times larger than the original's 0.6 MB, and no more.
constexpr rlim_t kMemoryLimit = rlim_t(1536) << 20;

// The last line the child wrote on its standard error: its reason for a refusal, or the last
// word of an allocator or a sanitizer before it died.
QString lastWords(QProcess &child)
{
    const QList<QByteArray> lines = child.readAllStandardError().trimmed().split('\n');
    return QString::fromUtf8(lines.constLast().trimmed());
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
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == kReaderRefused)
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
    converted.recipes = readConvertedCollection(converted.databaseFile);
    if (!isNumber || reported != converted.recipes.size())
        throw CollectionError(QStringLiteral("转换结果未通过检查（读取进程报告 %1 条，读回 %2 条）")
                                  .arg(isNumber ? QString::number(reported) : QStringLiteral("?"))
                                  .arg(converted.recipes.size()));
    return converted;
}

} // namespace

QList<Recipe> readConvertedCollection(const QString &databaseFile)
{
    QFile file(databaseFile);
    if (!file.open(QIODevice::ReadOnly))
        throw CollectionError(QStringLiteral("转换结果无法读回（%1）").arg(file.errorString()));
    return validatedCollection(readSqliteCollection(file.readAll()));
}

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
