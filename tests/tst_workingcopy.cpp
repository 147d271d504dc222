// The working copy: written whole, owner-only, never through a link, never over a live copy.
#include "res.h"
#include "storeerror.h"
#include "support/testenv.h"
#include "tempdir.h"
#include "workingcopy.h"

#include <QFile>
#include <QResource>
#include <QTest>

#include <sys/stat.h>

namespace {

QByteArray embeddedDatabase()
{
    QFile file(resourcePath(QStringLiteral("_"), QStringLiteral("MDB")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestWorkingCopy final : public QObject
{
    Q_OBJECT

private slots:
    void tempDirEndsInSeparator();
    void savesWholeResource_data();
    void savesWholeResource();
    void saveFailures_data();
    void saveFailures();
    void makeReplacesLeftover_data();
    void makeReplacesLeftover();
    void linkIsNotWrittenThrough();
    void liveCopyOfAnotherInstanceIsLeftAlone();
    void unusableTempDirWritesNothing_data();
    void unusableTempDirWritesNothing();
    void discardLeavesNothing();
    void discardSparesAFileThatIsNoLongerOurs();
};

void TestWorkingCopy::tempDirEndsInSeparator()
{
    ScopedTempDir tmp;
    QCOMPARE(GetTempDir(), tmp.path() + u'/');
    QCOMPARE(WorkingCopy::path(), tmp.path() + QStringLiteral("/KV.dll"));
}

void TestWorkingCopy::savesWholeResource_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("compressed"); // as rcc stored it
    QTest::newRow("database, as stored") << "_"
                                         << "MDB" << false;
    QTest::newRow("database, type in lower case") << "_"
                                                  << "mdb" << false;
    QTest::newRow("database, type in mixed case") << "_"
                                                  << "Mdb" << false;
    QTest::newRow("compressed, name in lower case") << "repeated"
                                                    << "FIXTURE" << true;
}

void TestWorkingCopy::savesWholeResource()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(bool, compressed);
    ScopedTempDir tmp;
    const QString target = tmp.path() + QStringLiteral("/out.db");
    write(target, QByteArray(4 << 20, 'x')); // longer than the resource: must be truncated
    SaveResourceToFile(name, type, target);
    const QString path = resourcePath(name, type);
    QCOMPARE(QResource(path).compressionAlgorithm() != QResource::NoCompression, compressed);
    QFile resource(path);
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QByteArray expected = resource.readAll();
    QVERIFY(expected.size() > 1000);
    QCOMPARE(contents(target), expected);
}

void TestWorkingCopy::saveFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileUnder"); // relative to the temporary directory
    QTest::addColumn<QString>("message");
    QTest::newRow("no such resource") << "nope"
                                      << "out.db"
                                      << "Resource nope not found";
    QTest::newRow("directory missing") << "_"
                                       << "missing/out.db"
                                       << "Cannot create file";
    QTest::newRow("directory is a file") << "_"
                                         << "plain/out.db"
                                         << "Cannot create file";
}

void TestWorkingCopy::saveFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, fileUnder);
    QFETCH(QString, message);
    ScopedTempDir tmp;
    write(tmp.path() + QStringLiteral("/plain"), "a regular file");
    try {
        SaveResourceToFile(name, QStringLiteral("mdb"), tmp.path() + u'/' + fileUnder);
        QFAIL("no exception");
    } catch (const StoreError &e) {
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
    }
    QCOMPARE(filesBelow(tmp.path()), QStringList {QStringLiteral("plain")});
}

void TestWorkingCopy::makeReplacesLeftover_data()
{
    QTest::addColumn<QStringList>("leftovers");
    QTest::newRow("copy") << QStringList {QStringLiteral("KV.dll")};
    QTest::newRow("copy with hot journal")
        << QStringList {QStringLiteral("KV.dll"), QStringLiteral("KV.dll-journal")};
    QTest::newRow("copy with wal") << QStringList {
        QStringLiteral("KV.dll"), QStringLiteral("KV.dll-wal"), QStringLiteral("KV.dll-shm")};
    QTest::newRow("journal alone") << QStringList {QStringLiteral("KV.dll-journal")};
}

void TestWorkingCopy::makeReplacesLeftover()
{
    QFETCH(QStringList, leftovers);
    ScopedTempDir tmp;
    for (const QString &name : leftovers)
        write(tmp.path() + u'/' + name, "left by a run that crashed");

    WorkingCopy copy;
    copy.make();
    QCOMPARE(contents(tmp.workingCopy()), embeddedDatabase());
    QCOMPARE(filesBelow(tmp.path()), QStringList {QStringLiteral("KV.dll")});
    struct stat st
    {
    };
    QCOMPARE(::stat(QFile::encodeName(tmp.workingCopy()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
}

void TestWorkingCopy::linkIsNotWrittenThrough()
{
    ScopedTempDir tmp;
    const QString victim = tmp.path() + QStringLiteral("/victim");
    write(victim, "precious");
    QVERIFY(QFile::link(victim, tmp.workingCopy()));

    WorkingCopy copy;
    copy.make();
    QCOMPARE(contents(victim), QByteArray("precious"));
    QVERIFY(!QFileInfo(tmp.workingCopy()).isSymLink());
    QCOMPARE(contents(tmp.workingCopy()), embeddedDatabase());
}

void TestWorkingCopy::liveCopyOfAnotherInstanceIsLeftAlone()
{
    ScopedTempDir tmp;
    WorkingCopy first;
    first.make();
    write(tmp.path() + QStringLiteral("/KV.dll-journal"), "the first instance's journal");
    QFile live(tmp.workingCopy());
    QVERIFY(live.open(QIODevice::ReadWrite));
    live.seek(live.size());
    live.write("edited by the first instance");
    live.close();
    const QByteArray before = contents(tmp.workingCopy());

    WorkingCopy second;
    QVERIFY_THROWS_EXCEPTION(StoreError, second.make());
    QCOMPARE(contents(tmp.workingCopy()), before);
    QVERIFY(QFile::exists(tmp.path() + QStringLiteral("/KV.dll-journal")));
    second.discard();
    QCOMPARE(contents(tmp.workingCopy()), before);
}

void TestWorkingCopy::unusableTempDirWritesNothing_data()
{
    QTest::addColumn<QString>("tempDir"); // relative to a scratch directory
    QTest::newRow("missing") << "missing";
    QTest::newRow("under a regular file") << "plain/tmp";
}

void TestWorkingCopy::unusableTempDirWritesNothing()
{
    QFETCH(QString, tempDir);
    ScopedTempDir tmp;
    write(tmp.path() + QStringLiteral("/plain"), "a regular file");
    // Started from the scratch directory: nothing may land in the current directory either.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(tmp.path());
    tmp.pointAt(tmp.path() + u'/' + tempDir);

    WorkingCopy copy;
    QVERIFY_THROWS_EXCEPTION(StoreError, copy.make());
    copy.discard();
    QDir::setCurrent(cwd);
    QCOMPARE(GetTempDir(), QString());
    QCOMPARE(filesBelow(tmp.path()), QStringList {QStringLiteral("plain")});
    QVERIFY(!QFile::exists(QStringLiteral("/KV.dll")));
}

void TestWorkingCopy::discardLeavesNothing()
{
    ScopedTempDir tmp;
    WorkingCopy copy;
    copy.make();
    write(tmp.path() + QStringLiteral("/KV.dll-journal"), "journal");
    copy.discard();
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

void TestWorkingCopy::discardSparesAFileThatIsNoLongerOurs()
{
    ScopedTempDir tmp;
    WorkingCopy copy;
    copy.make();
    QVERIFY(QFile::remove(tmp.workingCopy()));
    write(tmp.workingCopy(), "someone else's");
    copy.discard();
    QCOMPARE(contents(tmp.workingCopy()), QByteArray("someone else's"));
}

QTEST_GUILESS_MAIN(TestWorkingCopy)
#include "tst_workingcopy.moc"
