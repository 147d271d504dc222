// Faults and bad input: whatever goes wrong, the window keeps running, says so once, stores
// nothing mangled and leaves nothing behind.
#include "res.h"
#include "support/messageboxcloser.h"
#include "support/testmain.h"
#include "support/windowfixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>

#include <unistd.h>

namespace {

const QString kStartUpFailed = QStringLiteral("程序发生未知错误,请联系客服！");
const QString kNoHit = QStringLiteral("对不起没有找到相关信息！请重新输入关键词");

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString fromEnvironment(const char *name)
{
    return qEnvironmentVariable(name);
}

} // namespace

class TestFaults final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void startUpFaults_data();
    void startUpFaults();
    void othersPlantsInASharedTempDir_data();
    void othersPlantsInASharedTempDir();
    void lostConnection_data();
    void lostConnection();
    void badKeywords_data();
    void badKeywords();
    void badTitles_data();
    void badTitles();

private:
    QTemporaryDir m_cwd; // the program must never write where it was started from
    QString m_startDir;
};

void TestFaults::initTestCase()
{
    m_startDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_cwd.path()));
}

void TestFaults::cleanupTestCase()
{
    QCOMPARE(filesBelow(m_cwd.path()), QStringList());
    QDir::setCurrent(m_startDir);
}

void TestFaults::startUpFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("starts"); // or the one fixed message and an empty list
    QTest::newRow("temporary directory missing") << "missing" << false;
    QTest::newRow("temporary directory under a regular file") << "under-file" << false;
    QTest::newRow("temporary directory read-only") << "read-only" << false;
    QTest::newRow("disk fills while the copy is written") << "full" << false;
    QTest::newRow("a copy with a hot journal at the old place") << "hot-journal" << true;
    QTest::newRow("symbolic link at the old place") << "link" << true;
}

void TestFaults::startUpFaults()
{
    QFETCH(QString, fault);
    QFETCH(bool, starts);
    ScopedTempDir tmp;
    QString dir = tmp.path(); // where the working copy is to go
    QStringList before; // what is there before and must be there after, unchanged
    const QString victim = tmp.path() + QStringLiteral("/victim");

    if (fault == u"missing") {
        dir = tmp.path() + QStringLiteral("/missing");
    } else if (fault == u"under-file") {
        writeFile(tmp.path() + QStringLiteral("/plain"), "a file");
        dir = tmp.path() + QStringLiteral("/plain/tmp");
        before = {QStringLiteral("plain")};
    } else if (fault == u"read-only" || fault == u"full") {
        const char *variable
            = fault == u"read-only" ? "FANGXIA_TEST_READONLY_DIR" : "FANGXIA_TEST_FULL_DIR";
        dir = fromEnvironment(variable);
        if (dir.isEmpty())
            QSKIP(qPrintable(
                QStringLiteral("%1 is not set: tests/faults.sh and tests/unprivileged.sh "
                               "make it where the machine allows")
                    .arg(QString::fromLatin1(variable))));
        if (fault == u"read-only" && ::access(QFile::encodeName(dir).constData(), W_OK) == 0)
            QSKIP("the directory is writable for this user (root ignores modes)");
        before = filesBelow(dir);
    } else if (fault == u"hot-journal") {
        writeFile(tmp.oldCopyPlace(), "crashed run");
        writeFile(tmp.oldCopyPlace() + QStringLiteral("-journal"), "hot journal");
        before = {QStringLiteral("KV.dll"), QStringLiteral("KV.dll-journal")};
    } else if (fault == u"link") {
        writeFile(victim, "precious");
        QVERIFY(QFile::link(victim, tmp.oldCopyPlace()));
        before = {QStringLiteral("KV.dll"), QStringLiteral("victim")};
    }
    if (dir != tmp.path())
        tmp.pointAt(dir);

    MessageBoxCloser boxes;
    {
        TForm1 window;
        window.show();
        QCOMPARE(boxes.texts(), starts ? QStringList() : QStringList {kStartUpFailed});
        QCOMPARE(WindowDriver(window).rows(), starts ? 955 : 0);
        QVERIFY(window.isVisible());
        window.close();
    }
    QCOMPARE(filesBelow(QDir(dir).exists() ? dir : tmp.path()), before);
    if (fault == u"link")
        QCOMPARE(readFile(victim), QByteArray("precious"));
}

void TestFaults::othersPlantsInASharedTempDir_data()
{
    QTest::addColumn<QString>("planted"); // what tests/unprivileged.sh planted there
    QTest::addColumn<bool>("runtimeDir"); // XDG_RUNTIME_DIR set, or Qt falls back on TMPDIR
    const std::pair<const char *, const char *> plants[] = {
        {"a file at the old place", "file"},
        {"a link at the old place to one of the user's files", "link"},
        {"a FIFO at the old place", "fifo"},
        {"a hot journal crafted against the collection", "journal"},
        {"leftovers of its own and a link named like one", "leftovers"},
    };
    for (const auto &[name, planted] : plants) {
        QTest::addRow("%s, with XDG_RUNTIME_DIR", name) << planted << true;
        QTest::addRow("%s, without XDG_RUNTIME_DIR", name) << planted << false;
    }
}

void TestFaults::othersPlantsInASharedTempDir()
{
    QFETCH(QString, planted);
    QFETCH(bool, runtimeDir);
    const QString plantedDir = fromEnvironment("FANGXIA_TEST_PLANTED_DIR");
    const QString victimDir = fromEnvironment("FANGXIA_TEST_VICTIM_DIR");
    if (plantedDir.isEmpty() || victimDir.isEmpty())
        QSKIP("tests/unprivileged.sh plants them as another user when it runs as root");
    const QString dir = plantedDir + u'/' + planted;
    const QStringList before = statesBelow(dir);
    const QStringList victimsBefore = statesBelow(victimDir);
    QVERIFY(!before.isEmpty());
    ScopedTempDir tmp;
    tmp.pointAt(dir);
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const auto restoreRuntime = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", runtime); });
    if (!runtimeDir)
        qunsetenv("XDG_RUNTIME_DIR");

    // The collection as it is embedded, read apart from the window.
    const QString embedded = tmp.path() + QStringLiteral("/embedded");
    SaveResourceToFile(QStringLiteral("_"), QStringLiteral("mdb"), embedded);
    MessageBoxCloser boxes;
    {
        TForm1 window;
        window.show();
        WindowDriver ui(window);
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(ui.rows(), 955);
        QCOMPARE(ui.status(), QStringLiteral("共955条信息"));
        QCOMPARE(ui.title(0), titleOnDisk(embedded, 1));
        QCOMPARE(ui.title(954), titleOnDisk(embedded, 955));
        window.close();
    }
    QCOMPARE(statesBelow(dir), before);
    QCOMPARE(statesBelow(victimDir), victimsBefore);
}

void TestFaults::lostConnection_data()
{
    QTest::addColumn<QString>("sabotage"); // what happens to the copy under the running window
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("errorBoxes");
    for (const char *sabotage : {"garbage", "dropped table"}) {
        for (const char *action : {"Button_Search", "Button_Refresh", "Label9", "Label10",
                 "Label11", "Label12", "Label13", "Label14"}) {
            QTest::addRow("%s, %s", sabotage, action) << sabotage << action << 1;
        }
        QTest::addRow("%s, wheel after a failed listing", sabotage) << sabotage << "wheel" << 2;
        QTest::addRow("%s, copy", sabotage) << sabotage << "Button_Copy" << 0;
    }
}

void TestFaults::lostConnection()
{
    QFETCH(QString, sabotage);
    QFETCH(QString, action);
    QFETCH(int, errorBoxes);
    auto fixture = std::make_unique<WindowFixture>();
    WindowDriver &ui = fixture->ui;
    const QString tmp = fixture->tmp.path();
    ui.clickTitle(0);
    const QString shown = ui.pane()->toPlainText();
    if (sabotage == u"garbage")
        writeFile(fixture->window.workingCopyPath(), QByteArray(8192, 'x'));
    else
        runOnDisk(fixture->window.workingCopyPath(), QStringLiteral("DROP TABLE data"));

    MessageBoxCloser boxes;
    if (action == u"wheel") {
        ui.click(QStringLiteral("Button_Refresh"));
        const QPointF at(10, 10);
        QWheelEvent wheel(at, ui.grid()->viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(ui.grid()->viewport(), &wheel);
    } else {
        ui.click(action);
    }
    int errors = 0;
    for (const MessageBoxCloser::Seen &box : boxes.seen())
        errors += box.icon == QMessageBox::Critical;
    QCOMPARE(errors, errorBoxes);
    if (action == u"Button_Copy")
        QCOMPARE(boxes.texts(), QStringList {QStringLiteral("该信息已经拷贝到剪切板.")});
    else
        QCOMPARE(ui.rows(), 0);
    QCOMPARE(ui.status(), QStringLiteral("共955条信息")); // a failed command writes no count
    QCOMPARE(ui.pane()->toPlainText(), shown);

    fixture->window.close();
    fixture.reset();
    QCOMPARE(filesBelow(tmp), QStringList());
}

void TestFaults::badKeywords_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("hits"); // -1: the search fails with an error box
    QTest::addColumn<QString>("error"); // part of that error box's text
    QTest::newRow("NUL") << QString(QChar(0)) << 0 << "";
    QTest::newRow("NUL after a word") << QStringLiteral("风湿") + QChar(0) << 0 << "";
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << 0 << "";
    QTest::newRow("emoji") << QStringLiteral("🍶") << 0 << "";
    QTest::newRow("combining mark") << QStringLiteral("e\u0301") << 0 << "";
    QTest::newRow("full-width letters") << QStringLiteral("ＢＲ") << 0 << "";
    QTest::newRow("ideographic space") << QStringLiteral("\u3000") << 74 << "";
    QTest::newRow("whitespace only") << QStringLiteral("   ") << 0 << "";
    QTest::newRow("64 KB, ASCII") << QString(65536, u'a') << 0 << "";
    QTest::newRow("64 KB, CJK") << QString(65536, u'酒') << -1 << "pattern too complex";
    QTest::newRow("1 MB") << QString(1 << 20, u'酒') << -1 << "pattern too complex";
}

void TestFaults::badKeywords()
{
    QFETCH(QString, keyword);
    QFETCH(int, hits);
    QFETCH(QString, error);
    WindowFixture fixture;
    WindowDriver &ui = fixture.ui;
    ui.searchBox()->setText(keyword); // a long paste is cut where the box stops taking text
    const QString searched = ui.searchBox()->text();
    QCOMPARE(searched, keyword.left(ui.searchBox()->maxLength()));

    MessageBoxCloser boxes;
    ui.click(QStringLiteral("Button_Search"));
    if (hits < 0) {
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().first().icon, QMessageBox::Critical);
        QVERIFY2(boxes.texts().first().contains(error), qPrintable(boxes.texts().first()));
        QCOMPARE(ui.status(), QStringLiteral("共955条信息"));
    } else {
        QCOMPARE(boxes.texts(), hits ? QStringList() : QStringList {kNoHit});
        QCOMPARE(ui.status(), QStringLiteral("关于%1的信息,共搜索到%2条").arg(searched).arg(hits));
        QCOMPARE(ui.rows(), hits ? hits : 955);
    }
    // The program goes on: the next search works.
    boxes.setWhileShown({});
    ui.click(QStringLiteral("Label9"));
    QCOMPARE(ui.rows(), 63);
}

void TestFaults::badTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("stored"); // exactly as typed, or refused with an error box
    QTest::newRow("apostrophe and quotes") << QStringLiteral("药'酒\"方\"") << true;
    QTest::newRow("SQL") << QStringLiteral("x'); DROP TABLE data; --") << true;
    QTest::newRow("emoji") << QStringLiteral("🍶酒") << true;
    QTest::newRow("combining mark") << QStringLiteral("e\u0301酒") << true;
    QTest::newRow("255 characters") << QString(255, u'酒') << true;
    QTest::newRow("NUL") << QStringLiteral("药") + QChar(0) + QStringLiteral("酒") << false;
    QTest::newRow("lone surrogate") << QStringLiteral("药") + QChar(0xDC00) << false;
    QTest::newRow("10 MB paste") << QString(10 << 20, u'酒') << false;
}

void TestFaults::badTitles()
{
    QFETCH(QString, title);
    QFETCH(bool, stored);
    WindowFixture fixture;
    WindowDriver &ui = fixture.ui;
    const QString before = ui.title(0);
    ui.clickTitle(0);
    QTest::keyClick(ui.grid(), Qt::Key_F2);
    QLineEdit *editor = ui.editor();
    QVERIFY(editor);
    editor->selectAll();
    editor->insert(title); // as a paste does
    MessageBoxCloser boxes;
    WindowDriver::submit(editor);
    QTest::keyClick(ui.grid(), Qt::Key_Down);

    const QString onDiskNow = titleOnDisk(fixture.window.workingCopyPath(), 1);
    if (stored) {
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(onDiskNow, title);
        return;
    }
    QCOMPARE(boxes.seen().size(), 1);
    QCOMPARE(boxes.seen().first().icon, QMessageBox::Critical);
    QCOMPARE(onDiskNow, before);
}

FANGXIA_WINDOW_TEST_MAIN(TestFaults)
#include "tst_faults.moc"
