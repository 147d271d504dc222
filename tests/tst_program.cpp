// The program as a process: whatever ends it from outside, it leaves nothing behind.
#include "support/testenv.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestProgram final : public QObject
{
    Q_OBJECT

private slots:
    void terminationSignalRunsTheCloseHandler_data();
    void terminationSignalRunsTheCloseHandler();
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
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), tmp.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(FANGXIA_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tmp.filePath(QStringLiteral("KV.dll"))), 20000);

    ::kill(pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
