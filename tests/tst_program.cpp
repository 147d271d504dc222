// The program as a process: whatever ends it from outside, it leaves nothing behind.
#include "support/testenv.h"

#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

namespace {

// The working copies of running or killed programs in tmp: fangxia-XXXXXX/KV.dll.
QStringList copiesIn(const QTemporaryDir &tmp)
{
    return filesBelow(tmp.path()).filter(QRegularExpression(QStringLiteral("/KV\\.dll$")));
}

// A program offscreen over tmp (as TMPDIR): the window's, unless another is named.
void launch(QProcess &program, const QString &tmp, const QTemporaryDir &runtime,
    const QStringList &arguments = {}, const QString &executable = QStringLiteral(FANGXIA_PROGRAM))
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), tmp);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(executable, arguments);
}

// The processes whose command line names path: the program on that file, and its reader.
QStringList processesNaming(const QString &path)
{
    QStringList found;
    const QByteArray name = QFile::encodeName(path);
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains(name))
            found.append(pid);
    }
    return found;
}

// The program started offscreen over tmp, until its working copy is there.
void start(QProcess &program, const QTemporaryDir &tmp, const QTemporaryDir &runtime)
{
    const QStringList before = copiesIn(tmp);
    launch(program, tmp.path(), runtime);
    QVERIFY(program.waitForStarted());
    const auto madeOne = [&] {
        const QStringList now = copiesIn(tmp);
        return std::any_of(
            now.begin(), now.end(), [&](const QString &c) { return !before.contains(c); });
    };
    QTRY_VERIFY_WITH_TIMEOUT(madeOne(), 20000);
}

} // namespace

class TestProgram final : public QObject
{
    Q_OBJECT

private slots:
    void terminationSignalRunsTheCloseHandler_data();
    void terminationSignalRunsTheCloseHandler();
    void killedRunsCopyGoesAtTheNextStart();
    void escapedFailureEndsTheProgram();
    void endedDuringAReading_data();
    void endedDuringAReading();
    void terminationDuringTheStartUpBox();

private:
    QTemporaryDir m_inputs;
};

void TestProgram::terminationSignalRunsTheCloseHandler_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM, as at logout") << int(SIGTERM);
    QTest::newRow("SIGINT, as Ctrl+C") << int(SIGINT);
    QTest::newRow("SIGHUP, as a closed terminal") << int(SIGHUP);
}

void TestProgram::terminationSignalRunsTheCloseHandler()
{
    QFETCH(int, signal);
    QTemporaryDir tmp;
    QTemporaryDir runtime;
    QProcess program;
    start(program, tmp, runtime);
    if (QTest::currentTestFailed())
        return;

    ::kill(pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

void TestProgram::killedRunsCopyGoesAtTheNextStart()
{
    QTemporaryDir tmp;
    QTemporaryDir runtime;
    QProcess killed;
    start(killed, tmp, runtime);
    if (QTest::currentTestFailed())
        return;
    killed.kill(); // SIGKILL: no close handler runs
    QVERIFY(killed.waitForFinished(20000));
    const QStringList left = copiesIn(tmp);
    QCOMPARE(left.size(), 1);

    QProcess next;
    start(next, tmp, runtime);
    if (QTest::currentTestFailed())
        return;
    const QStringList copies = copiesIn(tmp);
    QCOMPARE(copies.size(), 1);
    QVERIFY(copies != left);
    next.terminate();
    QVERIFY(next.waitForFinished(20000));
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

// A failure that escapes its handler is the last resort's: the program says what escaped, closes
// the window as at a normal exit and ends with status 1, not with a crash.
void TestProgram::escapedFailureEndsTheProgram()
{
    QTemporaryDir tmp;
    QTemporaryDir runtime;
    QProcess program;
    launch(program, tmp.path(), runtime, {}, QStringLiteral(FANGXIA_ESCAPED_FAILURE));
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QString copy = QString::fromUtf8(program.readAllStandardOutput()).trimmed();
    QVERIFY2(copy.startsWith(tmp.path() + u'/'), qPrintable(copy));
    const QString said = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("escaped from its handler")), qPrintable(said));
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

void TestProgram::endedDuringAReading_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("after"); // milliseconds after the start
    for (const int after : {0, 15, 40, 100, 250, 600}) {
        QTest::addRow("SIGKILL after %d ms", after) << int(SIGKILL) << after;
        QTest::addRow("SIGTERM after %d ms", after) << int(SIGTERM) << after;
    }
}

// Whenever the program is ended while its reader reads, the reader ends with it: at once on
// SIGTERM, which also removes the reading's folder, and within a second on SIGKILL, whose
// folder the next start removes.
void TestProgram::endedDuringAReading()
{
    QFETCH(int, signal);
    QFETCH(int, after);
    // Large enough that the reading takes a good part of a second.
    const QString file = m_inputs.filePath(QStringLiteral("large.tsv"));
    if (!QFile::exists(file)) {
        QByteArray source;
        for (int id = 1; id <= 8000; ++id)
            source += QByteArray::number(id) + "\t酒\t" + QString(1000, u'方').toUtf8() + '\n';
        writeFile(file, source);
    }
    QTemporaryDir tmp;
    QTemporaryDir runtime;
    QProcess program;
    launch(program, tmp.path(), runtime, {file});
    QVERIFY(program.waitForStarted());
    QTest::qWait(after);
    ::kill(pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(5000));
    QTRY_COMPARE_WITH_TIMEOUT(processesNaming(file), QStringList(), 1000);
    if (signal == SIGTERM)
        QCOMPARE(filesBelow(tmp.path()), QStringList());

    QProcess next;
    start(next, tmp, runtime);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(filesBelow(tmp.path()).filter(QStringLiteral("fangxia-reading-")), QStringList());
    next.terminate();
    QVERIFY(next.waitForFinished(20000));
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

// A termination request while the start-up's error box waits for its answer ends the program
// rather than closing the box and opening the window.
void TestProgram::terminationDuringTheStartUpBox()
{
    QTemporaryDir tmp;
    QTemporaryDir runtime;
    QProcess program;
    // No temporary directory: no working copy, and the box says so.
    launch(program, tmp.filePath(QStringLiteral("missing")), runtime);
    QVERIFY(program.waitForStarted());
    QVERIFY(!program.waitForFinished(3000));
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(5000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
