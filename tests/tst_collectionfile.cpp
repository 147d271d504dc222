// The window on a user's collection file, read by the built reader while
// the window is made: the window shows that collection as it shows the embedded one, and a
// refused file is said in the box and no window appears. What the reader wrote and reported is
// checked before it is used.
#include "collectiondatabase.h"
#include "collectionfile.h"
#include "collectionsource.h"
#include "isolatedreading.h"
#include "support/filedialoganswer.h"
#include "support/files.h"
#include "support/messageboxcloser.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "support/windowdriver.h"
#include "tform1.h"
#include "window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>

namespace {

// Path of the built reader program, fixed by a build-time macro.
const QString kReader = QStringLiteral(FANGXIA_READER_PROGRAM);

// A shell script in dir that stands in for the reader.
QString readerScript(const QTemporaryDir &dir, const QByteArray &body)
{
    // The script is written as "reader" in dir behind a shebang line, then made readable and
    // executable by its owner only. A failed open or write ends the run.
    const QString path = dir.filePath(QStringLiteral("reader"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\n" + body) < 0)
        qFatal("cannot write %s", qPrintable(path));
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return path;
}

// Two records for the SQLite and text forms; the second one's content is nullopt.
const QList<Recipe> kOwnRecipes = {
    {1, QStringLiteral("酒一"), QStringLiteral("文一")}, {2, QStringLiteral("酒二"), std::nullopt}};

// A shown window on the embedded collection that opens files as the program's does.
struct OpeningWindow
{
    OpeningWindow()
    {
        // Files opened later in this window are read through readCollectionForWindow.
        window.setCollectionReader(&readCollectionForWindow);
        window.show();
    }

    // Members are made in declaration order, so TMPDIR moves and the box closer runs before the
    // window exists. In reverse order, the window goes before TMPDIR is put back.
    ScopedTempDir tmp;
    MessageBoxCloser boxes;
    TForm1 window;
    WindowDriver ui {window};
};

// Opens file in window as a user does: through Ctrl+O and the file dialog, or by dropping it.
void openInWindow(TForm1 &window, const QString &file, bool drop)
{
    if (!drop) {
        // A shortcut reaches only the active window.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The dialog's answer is arranged before the shortcut opens the dialog.
        answerFileDialog(file);
        QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
        return;
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    // The enter event must be accepted before the drop is sent, so a window that refuses the drag
    // fails here and not at the drop.
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &dropped);
    QVERIFY(dropped.isAccepted());
    // The window reads a dropped file once the drop has ended.
    QTest::qWait(0);
}

} // namespace

class TestCollectionFile final : public QObject
{
    Q_OBJECT

private slots:
    void windowShowsTheFilesCollection_data();
    void windowShowsTheFilesCollection();
    void openedFromTheWindow_data();
    void openedFromTheWindow();
    void refusedInTheWindowKeepsItsCollection_data();
    void refusedInTheWindowKeepsItsCollection();
    void refusedFileIsSaidInTheBox();
    void readingGivenUpEndsTheChild();
    void readersWorkIsChecked_data();
    void readersWorkIsChecked();
    void readerSaysWhyItRefused_data();
    void readerSaysWhyItRefused();
    void missingReaderIsSaid();
};

// Two fixtures of different forms; the test expects the same 11 records and first title from both.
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
    // Made before the reading, so the reading's temporary files land in tmp, which must be empty
    // at the end.
    ScopedTempDir tmp;
    MessageBoxCloser boxes;
    QString status, firstTitle, found, caption;
    int rows = 0;
    // Seen as the program starts it: read while the window is made, then shown.
    IsolatedReading reading(kReader, file);
    // The checks run from a zero-delay timer once the event loop is going. They copy what they
    // read into locals, which are compared after runWindow returns.
    const int exitStatus = runWindow(&reading, [&](TForm1 &window) {
        QTimer::singleShot(0, &window, [&] {
            const WindowDriver ui(window);
            caption = window.windowTitle();
            status = ui.status();
            rows = ui.rows();
            firstTitle = ui.title(0);
            // The search for 酒 is expected to find 8 of the 11 records, as the status below
            // states.
            ui.searchBox()->setText(QStringLiteral("酒"));
            ui.click(QStringLiteral("Button_Search"));
            found = ui.status();
            window.close();
        });
    });
    QCOMPARE(exitStatus, 0);
    QCOMPARE(caption, QStringLiteral("蘅芜方匣 1.4.20160123 — ") + QFileInfo(file).fileName());
    QCOMPARE(status, QStringLiteral("共11条信息"));
    QCOMPARE(rows, 11);
    QCOMPARE(firstTitle, QStringLiteral("人参酒（一）"));
    QCOMPARE(found, QStringLiteral("关于酒的信息,共搜索到8条"));
    QCOMPARE(boxes.texts(), QStringList());
    // Nothing may be left in TMPDIR once the window has closed.
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

void TestCollectionFile::openedFromTheWindow_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("firstTitle");
    // Each form is run twice, once by Ctrl+O and once by drop, so the 4 forms give 8 rows.
    const struct
    {
        const char *form;
        QString file;
        int count;
        QString firstTitle;
    } forms[] = {
        {"Jet 4", QStringLiteral(FANGXIA_FIXTURES "/jet4/recipes-v2000.mdb"), 11,
            QStringLiteral("人参酒（一）")},
        {"program file", QStringLiteral(FANGXIA_PROGRAM_FIXTURES "/collection-pe32.exe"), 11,
            QStringLiteral("人参酒（一）")},
        {"SQLite", QStringLiteral("own.sqlite"), 2, QStringLiteral("酒一")},
        {"text source", QStringLiteral("own.tsv"), 2, QStringLiteral("酒一")},
    };
    for (const auto &form : forms) {
        for (const bool drop : {false, true}) {
            QTest::addRow("%s, %s", form.form, drop ? "dropped" : "Ctrl+O")
                << form.file << drop << form.count << form.firstTitle;
        }
    }
}

void TestCollectionFile::openedFromTheWindow()
{
    QFETCH(QString, file);
    QFETCH(bool, drop);
    QFETCH(int, count);
    QFETCH(QString, firstTitle);
    QTemporaryDir files;
    QVERIFY(files.isValid());
    // The two own forms are built in a temporary directory at test time; the other paths are
    // fixture files used as they are.
    if (file == QStringLiteral("own.sqlite")) {
        file = files.filePath(file);
        createCollectionDatabase(file, kOwnRecipes);
    } else if (file == QStringLiteral("own.tsv")) {
        file = files.filePath(file);
        writeFile(file, formatCollectionSource(kOwnRecipes));
    }
    OpeningWindow opening;
    auto &[tmp, boxes, window, ui] = opening;
    // A selected row and typed search text give the checks below something to see reset: the pane
    // must be empty and the search box back to its prompt.
    ui.clickTitle(1);
    ui.searchBox()->setText(QStringLiteral("酒"));
    // The embedded collection's working copy, taken before opening, must be gone afterwards.
    const QString embeddedCopy = window.workingCopyPath();
    openInWindow(window, file, drop);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(ui.status(), QStringLiteral("共%1条信息").arg(count));
    QCOMPARE(ui.rows(), count);
    QCOMPARE(ui.title(0), firstTitle);
    QCOMPARE(ui.pane()->toPlainText(), QString());
    QCOMPARE(ui.searchBox()->text(), QStringLiteral("请输入搜索关键词"));
    QCOMPARE(window.windowTitle(),
        QStringLiteral("蘅芜方匣 1.4.20160123 — ") + QFileInfo(file).fileName());
    QVERIFY(!QFile::exists(embeddedCopy));
    // Nothing but the new working copy: the old one and the reading's folder are gone.
    QCOMPARE(filesBelow(tmp.path()).size(), 2);
    // The two entries are the new copy's directory and the KV.dll inside it.
    QVERIFY(filesBelow(tmp.path())
                .contains(QFileInfo(window.workingCopyPath()).dir().dirName()
                    + QStringLiteral("/KV.dll")));
}

void TestCollectionFile::refusedInTheWindowKeepsItsCollection_data()
{
    QTest::addColumn<bool>("drop");
    QTest::newRow("Ctrl+O") << false;
    QTest::newRow("dropped") << true;
}

void TestCollectionFile::refusedInTheWindowKeepsItsCollection()
{
    QFETCH(bool, drop);
    QTemporaryDir files;
    QVERIFY(files.isValid());
    // A file with a .mdb name whose bytes are not a collection in any form.
    const QString file = files.filePath(QStringLiteral("坏.mdb"));
    writeFile(file, "not a collection at all");
    OpeningWindow opening;
    auto &[tmp, boxes, window, ui] = opening;
    const QString caption = window.windowTitle();
    // Listed before opening, because a refusal must leave TMPDIR exactly as it was.
    const QStringList before = filesBelow(tmp.path());
    openInWindow(window, file, drop);
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().first().startsWith(QStringLiteral("无法读取“%1”：").arg(file)),
        qPrintable(boxes.texts().first()));
    // 955 is the embedded collection's record count, which the window still shows after the
    // refusal.
    QCOMPARE(ui.status(), QStringLiteral("共955条信息"));
    QCOMPARE(ui.rows(), 955);
    QCOMPARE(window.windowTitle(), caption);
    QCOMPARE(filesBelow(tmp.path()), before);
}

void TestCollectionFile::refusedFileIsSaidInTheBox()
{
    ScopedTempDir tmp;
    // A path with no file behind it, so the reader refuses it before any window is made.
    const QString file = tmp.path() + QStringLiteral("/不存在.mdb");
    MessageBoxCloser boxes;
    bool shown = false;
    IsolatedReading reading(kReader, file);
    // runWindow returns 1 and never calls back when the reading was refused.
    QCOMPARE(runWindow(&reading, [&](TForm1 &) { shown = true; }), 1);
    QVERIFY(!shown);
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("无法读取“%1”：文件不存在").arg(file)});
    // The box carries the program's title.
    QCOMPARE(boxes.seen().first().title, QStringLiteral("蘅芜方匣查询"));
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

void TestCollectionFile::readingGivenUpEndsTheChild()
{
    // A reader that would take far longer than the test: only ending it can be quick.
    QTemporaryDir programs;
    QVERIFY(programs.isValid());
    ScopedTempDir tmp;
    // exec replaces the shell with sleep, so ending the child ends sleep itself.
    const QString slow = readerScript(programs, "exec sleep 60\n");
    QElapsedTimer clock;
    clock.start();
    {
        // The reading is destroyed after 100 ms. The 5-second bound on the whole block shows that
        // destruction ended the child instead of waiting out its 60 seconds.
        IsolatedReading reading(slow, programs.filePath(QStringLiteral("any.mdb")));
        QTest::qWait(100);
    }
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    // The ended reading leaves no files behind.
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

// What the child did, as a script run in the reader's place with the reader's arguments ($4 the
// file it is to write; $collection a file that holds the records below), and the refusal.
void TestCollectionFile::readersWorkIsChecked_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("reason");
    // Copies the prepared collection to the output path given as the fourth argument.
    const QByteArray copy = "cp \"$collection\" \"$4\"\n";
    const QList<Recipe> emptyTitle = {{1, QStringLiteral("酒一"), QStringLiteral("文")},
        {2, QStringLiteral(""), QStringLiteral("")}};
    // Reports 3 records where the copy holds 2, and the reason quotes both counts.
    QTest::newRow("a record fewer than reported") << copy
            + "echo 3 0\n" << QStringLiteral("转换结果未通过检查（读取进程报告 3 条，读回 2 条）");
    // With nothing on standard output, the reported count shows as ?.
    QTest::newRow("no report") << copy
                               << QStringLiteral(
                                      "转换结果未通过检查（读取进程报告 ? 条，读回 2 条）");
    // The report is made from records whose record 2 has an empty title, while the copied file
    // holds NULL there, so the comparison after reading back fails.
    QTest::newRow("a NULL title that came back empty") << copy + "echo " + readerReport(emptyTitle)
            + "\n" << QStringLiteral("转换结果读回后与原文件不同");
    // Only the last line on standard error becomes the reason; the earlier line is dropped.
    QTest::newRow("refused, its reason said last")
        << QByteArray("echo libmdb: chatter >&2\necho 不是收藏 >&2\nexit 1\n")
        << QStringLiteral("不是收藏");
    QTest::newRow("refused without a word") << QByteArray(
        "exit 1\n") << QStringLiteral("读取文件的进程意外终止，文件可能已损坏或过大（退出状态 1）");
    QTest::newRow("ended silently with a status of its own") << QByteArray(
        "exit 3\n") << QStringLiteral("读取文件的进程意外终止，文件可能已损坏或过大（退出状态 3）");
    // The shell kills itself with SIGKILL, which is reported as a crash and not as an exit status.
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
    // A two-record collection for the scripts to copy; record 2 has a NULL title and an empty
    // text.
    const QString collection = programs.filePath(QStringLiteral("collection.sqlite"));
    createCollectionDatabase(collection,
        {{1, QStringLiteral("酒一"), QStringLiteral("文")}, {2, std::nullopt, QStringLiteral("")}});
    // The script's first line sets $collection, and the row's own lines follow it.
    const QString reader
        = readerScript(programs, "collection='" + QFile::encodeName(collection) + "'\n" + script);
    ScopedTempDir tmp;
    // Called directly, without a window; error() holds the refusal text.
    QCOMPARE(readCollectionIsolated(reader, programs.filePath(QStringLiteral("any.mdb"))).error(),
        reason);
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

// The reader's own last line: a file it could not read, or a collection it could not write.
void TestCollectionFile::readerSaysWhyItRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("reason");
    // The first row reads a file that does not exist. The second writes into a subdirectory that
    // does not exist, which SQLite cannot open.
    QTest::newRow("missing file") << "missing.tsv"
                                  << "out.sqlite"
                                  << "文件不存在";
    QTest::newRow("output not writable") << "recipes.tsv"
                                         << "missing/out.sqlite"
                                         << "无法写出转换结果（unable to open database file）";
}

void TestCollectionFile::readerSaysWhyItRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, out);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("recipes.tsv")), "1\t酒一\t文\n");
    QProcess reader;
    // Started as the program starts it: this process is the parent it watches.
    reader.start(kReader,
        {QString::number(QCoreApplication::applicationPid()), QStringLiteral("--"),
            dir.filePath(file), dir.filePath(out)});
    QVERIFY(reader.waitForFinished());
    // The exit code must be kReaderRefused, with the reason alone on standard error.
    QCOMPARE(reader.exitCode(), kReaderRefused);
    QCOMPARE(QString::fromUtf8(reader.readAllStandardError()).trimmed(), reason);
    // Neither case leaves an output file; only the input remains.
    QCOMPARE(filesBelow(dir.path()), QStringList {QStringLiteral("recipes.tsv")});
}

void TestCollectionFile::missingReaderIsSaid()
{
    QTemporaryDir programs;
    QVERIFY(programs.isValid());
    ScopedTempDir tmp;
    // No program exists at this path, so the start fails. The reason carries the system's text for
    // ENOENT.
    const QString refusal = readCollectionIsolated(programs.filePath(QStringLiteral("no-reader")),
        programs.filePath(QStringLiteral("any.mdb")))
                                .error();
    QCOMPARE(refusal,
        QStringLiteral("无法启动读取文件的进程（%1）")
            .arg(QString::fromLocal8Bit(std::strerror(ENOENT))));
    // A reader that never started leaves nothing in TMPDIR.
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

FANGXIA_WINDOW_TEST_MAIN(TestCollectionFile)
#include "tst_collectionfile.moc"
