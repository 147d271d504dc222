// The program as a process: whatever ends it from outside, it leaves nothing behind.
#include "support/testenv.h"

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

// A program to be run offscreen over tmp.
void runOver(QProcess &program, const QTemporaryDir &tmp, const QTemporaryDir &runtime)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), tmp.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
}

// The program started offscreen over tmp, until its working copy is there.
void start(QProcess &program, const QTemporaryDir &tmp, const QTemporaryDir &runtime)
{
    runOver(program, tmp, runtime);
    const QStringList before = copiesIn(tmp);
    program.start(QStringLiteral(FANGXIA_PROGRAM), {});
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
    runOver(program, tmp, runtime);
    program.start(QStringLiteral(FANGXIA_ESCAPED_FAILURE), {});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QString copy = QString::fromUtf8(program.readAllStandardOutput()).trimmed();
    QVERIFY2(copy.startsWith(tmp.path() + u'/'), qPrintable(copy));
    const QString said = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("escaped from its handler")), qPrintable(said));
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
