// The window on a user's collection file, read by the built reader while
// the window is made: the window shows that collection as it shows the embedded one, and a
// refused file is said in the box and no window appears. What the reader wrote and reported is
// checked before it is used.
#include "collectiondatabase.h"
#include "collectionerror.h"
#include "collectionfile.h"
#include "support/messageboxcloser.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "support/windowdriver.h"
#include "tform1.h"
#include "window.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>

namespace {

const QString kReader = QStringLiteral(FANGXIA_READER_PROGRAM);

// A shell script in dir that stands in for the reader.
QString readerScript(const QTemporaryDir &dir, const QByteArray &body)
{
    const QString path = dir.filePath(QStringLiteral("reader"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\n" + body) < 0)
        qFatal("cannot write %s", qPrintable(path));
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace

class TestCollectionFile final : public QObject
{
    Q_OBJECT

private slots:
    void windowShowsTheFilesCollection_data();
    void windowShowsTheFilesCollection();
    void refusedFileIsSaidInTheBox();
    void readingGivenUpEndsTheChild();
    void readersWorkIsChecked_data();
    void readersWorkIsChecked();
    void missingReaderIsSaid();
};

void TestCollectionFile::windowShowsTheFilesCollection_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Jet 4") << QStringLiteral(FANGXIA_FIXTURES "/jet4/recipes-v2000.mdb");
    QTest::newRow("PE32+ program file")
        << QStringLiteral(FANGXIA_PROGRAM_FIXTURES "/collection-pe32plus.exe");
}

void TestCollectionFile::windowShowsTheFilesCollection()
{
    QFETCH(QString, file);
    ScopedTempDir tmp;
    MessageBoxCloser boxes;
    QString status, firstTitle, found;
    int rows = 0;
    // Seen as the program starts it: read while the window is made, then shown.
    IsolatedReading reading(kReader, file);
    const int exitStatus = runWindow(&reading, [&](TForm1 &window) {
        QTimer::singleShot(0, &window, [&] {
            const WindowDriver ui(window);
            status = ui.status();
            rows = ui.rows();
            firstTitle = ui.title(0);
            ui.searchBox()->setText(QStringLiteral("酒"));
            ui.click(QStringLiteral("Button_Search"));
            found = ui.status();
            window.close();
        });
    });
    QCOMPARE(exitStatus, 0);
    QCOMPARE(status, QStringLiteral("共11条信息"));
    QCOMPARE(rows, 11);
    QCOMPARE(firstTitle, QStringLiteral("人参酒（一）"));
    QCOMPARE(found, QStringLiteral("关于酒的信息,共搜索到8条"));
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

void TestCollectionFile::refusedFileIsSaidInTheBox()
{
    ScopedTempDir tmp;
    const QString file = tmp.path() + QStringLiteral("/不存在.mdb");
    MessageBoxCloser boxes;
    bool shown = false;
    IsolatedReading reading(kReader, file);
    QCOMPARE(runWindow(&reading, [&](TForm1 &) { shown = true; }), 1);
    QVERIFY(!shown);
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("无法读取“%1”：文件不存在").arg(file)});
    QCOMPARE(boxes.seen().first().title, QStringLiteral("蘅芜方匣查询"));
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

void TestCollectionFile::readingGivenUpEndsTheChild()
{
    // A reader that would take far longer than the test: only ending it can be quick.
    QTemporaryDir programs;
    QVERIFY(programs.isValid());
    ScopedTempDir tmp;
    const QString slow = readerScript(programs, "exec sleep 60\n");
    QElapsedTimer clock;
    clock.start();
    {
        IsolatedReading reading(slow, programs.filePath(QStringLiteral("any.mdb")));
        QTest::qWait(100);
    }
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

// What the child did, as a script run in the reader's place with the reader's arguments ($4 the
// file it is to write; $collection a file that holds the records below), and the refusal.
void TestCollectionFile::readersWorkIsChecked_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("reason");
    const QByteArray copy = "cp \"$collection\" \"$4\"\n";
    const QList<Recipe> emptyTitle = {{1, QStringLiteral("酒一"), QStringLiteral("文")},
        {2, QStringLiteral(""), QStringLiteral("")}};
    QTest::newRow("a record fewer than reported") << copy
            + "echo 3 0\n" << QStringLiteral("转换结果未通过检查（读取进程报告 3 条，读回 2 条）");
    QTest::newRow("no report") << copy
                               << QStringLiteral(
                                      "转换结果未通过检查（读取进程报告 ? 条，读回 2 条）");
    QTest::newRow("a NULL title that came back empty") << copy + "echo " + readerReport(emptyTitle)
            + "\n" << QStringLiteral("转换结果读回后与原文件不同");
    QTest::newRow("refused, its reason said last")
        << QByteArray("echo libmdb: chatter >&2\necho 不是收藏 >&2\nexit 1\n")
        << QStringLiteral("不是收藏");
    QTest::newRow("refused without a word") << QByteArray(
        "exit 1\n") << QStringLiteral("读取文件的进程意外终止，文件可能已损坏或过大（退出状态 1）");
    QTest::newRow("ended silently with a status of its own") << QByteArray(
        "exit 3\n") << QStringLiteral("读取文件的进程意外终止，文件可能已损坏或过大（退出状态 3）");
    QTest::newRow("killed by a signal")
        << QByteArray("kill -KILL $$\n")
        << QStringLiteral("读取文件的进程意外终止，文件可能已损坏或过大（进程崩溃）");
}

void TestCollectionFile::readersWorkIsChecked()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, reason);
    QTemporaryDir programs;
    QVERIFY(programs.isValid());
    const QString collection = programs.filePath(QStringLiteral("collection.sqlite"));
    createCollectionDatabase(collection,
        {{1, QStringLiteral("酒一"), QStringLiteral("文")}, {2, std::nullopt, QStringLiteral("")}});
    const QString reader
        = readerScript(programs, "collection='" + QFile::encodeName(collection) + "'\n" + script);
    ScopedTempDir tmp;
    QString refusal;
    try {
        readCollectionIsolated(reader, programs.filePath(QStringLiteral("any.mdb")));
    } catch (const CollectionError &e) {
        refusal = e.message();
    }
    QCOMPARE(refusal, reason);
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

void TestCollectionFile::missingReaderIsSaid()
{
    QTemporaryDir programs;
    QVERIFY(programs.isValid());
    ScopedTempDir tmp;
    QString refusal;
    try {
        readCollectionIsolated(programs.filePath(QStringLiteral("no-reader")),
            programs.filePath(QStringLiteral("any.mdb")));
    } catch (const CollectionError &e) {
        refusal = e.message();
    }
    QCOMPARE(refusal,
        QStringLiteral("无法启动读取文件的进程（%1）")
            .arg(QString::fromLocal8Bit(std::strerror(ENOENT))));
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

FANGXIA_WINDOW_TEST_MAIN(TestCollectionFile)
#include "tst_collectionfile.moc"
