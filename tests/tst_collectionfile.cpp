// The window on a user's collection file, read by the built reader while
// the window is made: the window shows that collection as it shows the embedded one, and a
// refused file is said in the box and no window appears.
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

namespace {

const QString kReader = QStringLiteral(FANGXIA_READER_PROGRAM);

} // namespace

class TestCollectionFile final : public QObject
{
    Q_OBJECT

private slots:
    void windowShowsTheFilesCollection_data();
    void windowShowsTheFilesCollection();
    void refusedFileIsSaidInTheBox();
    void readingGivenUpEndsTheChild();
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
    const int exitStatus = runWindow(kReader, file, [&](TForm1 &window) {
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
    QCOMPARE(runWindow(kReader, file, [&](TForm1 &) { shown = true; }), 1);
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
    const QString slow = programs.filePath(QStringLiteral("slow"));
    QFile script(slow);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep 60\n");
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QElapsedTimer clock;
    clock.start();
    {
        IsolatedReading reading(slow, programs.filePath(QStringLiteral("any.mdb")));
        QTest::qWait(100);
    }
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

FANGXIA_WINDOW_TEST_MAIN(TestCollectionFile)
#include "tst_collectionfile.moc"
