// Faults and bad input: whatever goes wrong, the window keeps running, says so once, stores
// nothing mangled and leaves nothing behind.
#include "collectionerror.h"
#include "isolatedreading.h"
#include "replacefile.h"
#include "res.h"
#include "support/files.h"
#include "support/messageboxcloser.h"
#include "support/testmain.h"
#include "support/windowfixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

#include <functional>
#include <optional>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

const QString kStartUpFailed = QStringLiteral("程序发生未知错误,请联系客服！");
const QString kNoHit = QStringLiteral("对不起没有找到相关信息！请重新输入关键词");

QString fromEnvironment(const char *name)
{
    return qEnvironmentVariable(name);
}

// A fault made before start-up, in a fresh temporary directory.
struct StartUp
{
    // A reference, so a StartUp must not outlive the ScopedTempDir it was built from; dir is
    // initialised from tmp, which works only because tmp is declared first.
    const ScopedTempDir &tmp;
    QString dir = tmp.path(); // where the working copy is to go
    QStringList before = {}; // what is there before and must be there after, unchanged
    QHash<QString, QByteArray> kept = {}; // files elsewhere whose bytes must stay as they are
    QString skip = {}; // why the fault cannot be made here
};
using Fault = std::function<void(StartUp &)>;

// A directory that tests/faults.sh or tests/unprivileged.sh made, named by variable.
Fault madeByTheScripts(const char *variable, bool mustBeReadOnly)
{
    // The variable name is captured as a bare pointer, so callers pass string literals. An empty
    // variable or, when mustBeReadOnly, a directory this user can still write to (access with W_OK
    // returning 0) turns the row into a skip. Only a usable directory gets its files recorded as
    // what must remain.
    return [variable, mustBeReadOnly](StartUp &startUp) {
        startUp.dir = fromEnvironment(variable);
        if (startUp.dir.isEmpty()) {
            startUp.skip
                = QStringLiteral("%1 is not set: tests/faults.sh and tests/unprivileged.sh "
                                 "make it where the machine allows")
                      .arg(QString::fromLatin1(variable));
        } else if (mustBeReadOnly
            && ::access(QFile::encodeName(startUp.dir).constData(), W_OK) == 0) {
            startUp.skip = QStringLiteral("the directory is writable for this user (root ignores "
                                          "modes)");
        } else {
            startUp.before = filesBelow(startUp.dir);
        }
    };
}

// What happens to the working copy under the running window.
using Sabotage = std::function<void(const QString &copy)>;
// What the user does then.
using Action = std::function<void(WindowDriver &)>;

} // namespace

// Every row is expected to leave the window running, show at most the expected boxes, and leave no
// file behind.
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
    void othersNamesAtAnOutput_data();
    void othersNamesAtAnOutput();
    void fullTempDirStillSaysWhy();
    void lostConnection_data();
    void lostConnection();
    void badKeywords_data();
    void badKeywords();
    void badTitles_data();
    void badTitles();

private:
    // Declared before m_started, so the directory exists before m_started is built from its path.
    QTemporaryDir m_cwd; // the program must never write where it was started from
    ScopedCurrentDir m_started {m_cwd.path()};
};

void TestFaults::initTestCase()
{
    // If entering the directory failed, the final emptiness check in cleanupTestCase would prove
    // nothing.
    QVERIFY(m_started.entered());
}

void TestFaults::cleanupTestCase()
{
    // After every row has run, nothing may have been written into the directory the program was
    // started from.
    QCOMPARE(filesBelow(m_cwd.path()), QStringList());
}

void TestFaults::startUpFaults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("starts"); // or the one fixed message and an empty list
    // Nothing exists at the path, so before stays empty and the listing falls back on the temp
    // directory itself.
    QTest::newRow("temporary directory missing") << Fault([](StartUp &startUp) {
        startUp.dir = startUp.tmp.path() + QStringLiteral("/missing");
    }) << false;
    // The path cannot be created because its parent is a regular file; afterwards only that file
    // may be there.
    QTest::newRow("temporary directory under a regular file") << Fault([](StartUp &startUp) {
        writeFile(startUp.tmp.path() + QStringLiteral("/plain"), "a file");
        startUp.dir = startUp.tmp.path() + QStringLiteral("/plain/tmp");
        startUp.before = {QStringLiteral("plain")};
    }) << false;
    // This row and the next depend on directories prepared outside the test and are skipped where
    // those are absent.
    QTest::newRow("temporary directory read-only")
        << madeByTheScripts("FANGXIA_TEST_READONLY_DIR", true) << false;
    QTest::newRow("disk fills while the copy is written")
        << madeByTheScripts("FANGXIA_TEST_FULL_DIR", false) << false;
    // Stale files at the old place must not stop start-up, and afterwards exactly these two names
    // remain.
    QTest::newRow("a copy with a hot journal at the old place") << Fault([](StartUp &startUp) {
        writeFile(startUp.tmp.oldCopyPlace(), "crashed run");
        writeFile(startUp.tmp.oldCopyPlace() + QStringLiteral("-journal"), "hot journal");
        startUp.before = {QStringLiteral("KV.dll"), QStringLiteral("KV.dll-journal")};
    }) << true;
    // The link points at victim, and kept requires victim to still read "precious", so the program
    // must not write through the link.
    QTest::newRow("symbolic link at the old place") << Fault([](StartUp &startUp) {
        const QString victim = startUp.tmp.path() + QStringLiteral("/victim");
        writeFile(victim, "precious");
        QVERIFY(QFile::link(victim, startUp.tmp.oldCopyPlace()));
        startUp.before = {QStringLiteral("KV.dll"), QStringLiteral("victim")};
        startUp.kept.insert(victim, "precious");
    }) << true;
}

void TestFaults::startUpFaults()
{
    QFETCH(Fault, fault);
    QFETCH(bool, starts);
    ScopedTempDir tmp;
    StartUp startUp {tmp};
    // A failed QVERIFY inside the lambda only returns from the lambda, so the failure has to be
    // checked here before going on.
    fault(startUp);
    if (QTest::currentTestFailed())
        return;
    // QSKIP has to run in the test function itself, which is why the lambda only records the
    // reason.
    if (!startUp.skip.isEmpty())
        QSKIP(qPrintable(startUp.skip));
    const QString dir = startUp.dir;
    // Repointed only when the fault chose a directory other than the fresh temporary one.
    if (dir != tmp.path())
        tmp.pointAt(dir);

    // Created before the window, so boxes raised while the window is built or shown are caught and
    // closed.
    MessageBoxCloser boxes;
    {
        // The window is scoped so that it is destroyed before the files are listed; whatever its
        // teardown removes or leaves counts.
        TForm1 window;
        window.show();
        // A failed start shows exactly one box with the fixed message and an empty list; a good
        // start shows no box and all 955 rows.
        QCOMPARE(boxes.texts(), starts ? QStringList() : QStringList {kStartUpFailed});
        QCOMPARE(WindowDriver(window).rows(), starts ? 955 : 0);
        QVERIFY(window.isVisible());
        window.close();
    }
    // When the chosen directory does not exist, the parent temp directory is listed instead. For
    // example, the row under a regular file lists tmp and must find only "plain".
    QCOMPARE(filesBelow(QDir(dir).exists() ? dir : tmp.path()), startUp.before);
    for (auto file = startUp.kept.cbegin(); file != startUp.kept.cend(); ++file)
        QCOMPARE(readFile(file.key()), file.value());
}

void TestFaults::othersPlantsInASharedTempDir_data()
{
    QTest::addColumn<QString>("planted"); // what tests/unprivileged.sh planted there
    QTest::addColumn<bool>("runtimeDir"); // XDG_RUNTIME_DIR set, or Qt falls back on TMPDIR
    // Each planting is run twice: once with XDG_RUNTIME_DIR set and once without it.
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
    // Each kind of planting sits in its own subdirectory, named by the planted column.
    const QString dir = plantedDir + u'/' + planted;
    const QStringList before = statesBelow(dir);
    const QStringList victimsBefore = statesBelow(victimDir);
    // An empty snapshot would mean nothing was planted, and the final comparisons would then hold
    // trivially.
    QVERIFY(!before.isEmpty());
    ScopedTempDir tmp;
    tmp.pointAt(dir);
    // Only the rows without a runtime directory change the environment; the optional keeps the
    // other rows untouched.
    std::optional<ScopedEnvironment> withoutRuntimeDir;
    if (!runtimeDir)
        withoutRuntimeDir.emplace("XDG_RUNTIME_DIR", std::nullopt);

    // The collection as it is embedded, read apart from the window.
    const QString embedded = tmp.path() + QStringLiteral("/embedded");
    // The embedded collection is saved on its own so that the first and last titles the window
    // shows can be compared with it.
    SaveResourceToFile(QStringLiteral("_"), QStringLiteral("mdb"), embedded);
    MessageBoxCloser boxes;
    {
        TForm1 window;
        window.show();
        WindowDriver ui(window);
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(ui.rows(), 955);
        QCOMPARE(ui.status(), QStringLiteral("共955条信息"));
        // Grid rows count from 0 while titleOnDisk counts from 1, so grid row 954 matches record
        // 955.
        QCOMPARE(ui.title(0), titleOnDisk(embedded, 1));
        QCOMPARE(ui.title(954), titleOnDisk(embedded, 955));
        window.close();
    }
    // Neither the planted items nor the victim's files may have changed in any way that
    // statesBelow records.
    QCOMPARE(statesBelow(dir), before);
    QCOMPARE(statesBelow(victimDir), victimsBefore);
}

void TestFaults::othersNamesAtAnOutput_data()
{
    QTest::addColumn<QString>("name"); // what tests/unprivileged.sh planted there
    QTest::addColumn<bool>("convert"); // through --convert, or as the PDF export writes
    const std::pair<const char *, const char *> plants[] = {
        {"a link to one of the user's files", "link.tsv"},
        {"a dangling link into the user's folder", "dangling.tsv"},
        {"a link into a folder of theirs", "into-theirs.tsv"},
        {"a file of theirs that anyone may write", "file.tsv"},
    };
    for (const auto &[what, name] : plants) {
        QTest::addRow("%s, at --convert's OUT", what) << name << true;
        QTest::addRow("%s, at a PDF destination", what) << name << false;
    }
}

// Another user's name in a sticky directory is never replaced nor written through: everything
// of either user stays as it was and the user gets the system's reason.
void TestFaults::othersNamesAtAnOutput()
{
    QFETCH(QString, name);
    QFETCH(bool, convert);
    const QString plantedDir = fromEnvironment("FANGXIA_TEST_PLANTED_DIR");
    const QString victimDir = fromEnvironment("FANGXIA_TEST_VICTIM_DIR");
    if (plantedDir.isEmpty() || victimDir.isEmpty())
        QSKIP("tests/unprivileged.sh plants them as another user when it runs as root");
    const QString dir = plantedDir + QStringLiteral("/outputs");
    const QString out = dir + u'/' + name;
    const QStringList before = statesBelow(dir);
    const QStringList victimsBefore = statesBelow(victimDir);
    // The expected reason is the system's text for EPERM, decoded the same way the program decodes
    // local text.
    const QString reason = QString::fromLocal8Bit(std::strerror(EPERM));

    if (convert) {
        ScopedTempDir tmp;
        const QString source = tmp.path() + QStringLiteral("/mine.tsv");
        writeFile(source, "7\t自家酒\t【配方】人参\n");
        QProcess program;
        // unprivileged.sh puts a copy where the victim may run it.
        QString executable = qEnvironmentVariable("FANGXIA_RUN_PROGRAM");
        if (executable.isEmpty())
            executable = QStringLiteral(FANGXIA_PROGRAM);
        program.start(executable, {QStringLiteral("--convert"), source, out});
        QVERIFY(program.waitForFinished(20000));
        // The run must fail with code 1 and print exactly one line that names OUT and the system's
        // reason.
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(program.readAllStandardError()),
            QStringLiteral("fangxia: 无法写入“%1”：%2\n").arg(out, reason));
        // The source's directory must hold only the source afterwards, with no leftover temporary
        // output beside it.
        QCOMPARE(filesBelow(tmp.path()), QStringList {QStringLiteral("mine.tsv")});
    } else {
        // replaceFile returns the refusal text, which must be exactly the system's reason.
        QCOMPARE(replaceFile(out, "%PDF-1.4 the export"), reason);
    }
    QCOMPARE(statesBelow(dir), before);
    QCOMPARE(statesBelow(victimDir), victimsBefore);
}

// With no room left in the temporary directory the reader cannot write what it read, and says
// so through its pipe: the refusal names the reason, not an empty one.
void TestFaults::fullTempDirStillSaysWhy()
{
    const QString full = fromEnvironment("FANGXIA_TEST_FULL_DIR");
    if (full.isEmpty())
        QSKIP(
            "FANGXIA_TEST_FULL_DIR is not set: tests/faults.sh makes it where the machine allows");
    ScopedTempDir tmp;
    tmp.pointAt(full);
    // The reader runs in its own process, and with the directory full the result must be an error.
    const Result<ConvertedCollection> read = readCollectionIsolated(
        QStringLiteral(FANGXIA_READER_PROGRAM), QStringLiteral(FANGXIA_SOURCE));
    QVERIFY(!read);
    const QString &refusal = read.error();
    QVERIFY2(refusal.startsWith(QStringLiteral("无法写出转换结果（")), qPrintable(refusal));
    // The refusal must carry the system's reason after its fixed prefix, so a refusal with an
    // empty reason fails this check.
    QVERIFY2(refusal.contains(QStringLiteral("full")), qPrintable(refusal));
    // A failed write may leave nothing in the full directory.
    QCOMPARE(filesBelow(full), QStringList());
}

void TestFaults::lostConnection_data()
{
    QTest::addColumn<Sabotage>("sabotage");
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("errorBoxes");
    QTest::addColumn<QStringList>("notices"); // the texts of the other boxes
    QTest::addColumn<int>("rows"); // left in the list
    // There are two ways to spoil the working copy while the window runs: overwrite it with 8192
    // bytes of 'x', or drop its data table.
    const std::pair<const char *, Sabotage> sabotages[] = {
        {"garbage",
            [](const QString &copy) {
                writeFile(copy, QByteArray(8192, 'x'));
            }},
        {"dropped table",
            [](const QString &copy) {
                runOnDisk(copy, QStringLiteral("DROP TABLE data"));
            }},
    };
    const auto click = [](const char *control) {
        // The control's name is copied into a QString so the action keeps its own value.
        return Action([name = QString::fromLatin1(control)](WindowDriver &ui) { ui.click(name); });
    };
    for (const auto &[sabotage, make] : sabotages) {
        // Each of these controls reads the spoiled copy, so it must raise one error box, clear the
        // list and show no other box.
        for (const char *control : {"Button_Search", "Button_Refresh", "Label9", "Label10",
                 "Label11", "Label12", "Label13", "Label14"}) {
            QTest::addRow("%s, %s", sabotage, control)
                << make << click(control) << 1 << QStringList() << 0;
        }
        // The wheel reaches the database again after the failed refresh, so the expected count is
        // 2, one box per failure.
        QTest::addRow("%s, wheel after a failed listing", sabotage)
            << make << Action([](WindowDriver &ui) {
                   ui.click(QStringLiteral("Button_Refresh"));
                   WindowDriver::wheel(ui.grid()->viewport(), {0, -120});
               })
            << 2 << QStringList() << 0;
        // Copying does not read the database: there is no error, one notice, and all 955 rows stay
        // listed.
        QTest::addRow("%s, copy", sabotage)
            << make << click("Button_Copy") << 0
            << QStringList {QStringLiteral("该信息已经拷贝到剪切板.")} << 955;
    }
}

void TestFaults::lostConnection()
{
    QFETCH(Sabotage, sabotage);
    QFETCH(Action, action);
    QFETCH(int, errorBoxes);
    QFETCH(QStringList, notices);
    QFETCH(int, rows);
    // Held by pointer so that the window and its temp directory can be destroyed before the last
    // check.
    auto fixture = std::make_unique<WindowFixture>();
    WindowDriver &ui = fixture->ui;
    const QString tmp = fixture->tmp.path();
    // Selecting the first title fills the pane; its text is recorded to show a failure does not
    // change it.
    ui.clickTitle(0);
    const QString shown = ui.pane()->toPlainText();
    // The copy is spoiled only after the window has loaded it.
    sabotage(fixture->window.workingCopyPath());

    // Created after the sabotage, so only boxes raised by the action are counted.
    MessageBoxCloser boxes;
    action(ui);
    int errors = 0;
    QStringList others;
    for (const MessageBoxCloser::Seen &box : boxes.seen()) {
        // Error boxes are told apart from the others by their Critical icon.
        if (box.icon == QMessageBox::Critical)
            ++errors;
        else
            others.append(box.text);
    }
    QCOMPARE(errors, errorBoxes);
    QCOMPARE(others, notices);
    QCOMPARE(ui.rows(), rows);
    QCOMPARE(ui.status(), QStringLiteral("共955条信息")); // a failed command writes no count
    QCOMPARE(ui.pane()->toPlainText(), shown);

    fixture->window.close();
    // The fixture is destroyed first, which is why its temp path was saved earlier; the directory
    // must then be empty.
    fixture.reset();
    QCOMPARE(filesBelow(tmp), QStringList());
}

void TestFaults::badKeywords_data()
{
    QTest::addColumn<QString>("keyword");
    // A zero here means the no-hit box and a full list.
    QTest::addColumn<int>("hits"); // -1: the search fails with an error box
    QTest::addColumn<QString>("error"); // part of that error box's text
    QTest::newRow("NUL") << QString(QChar(0)) << 0 << "";
    QTest::newRow("NUL after a word") << QStringLiteral("风湿") + QChar(0) << 0 << "";
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << 0 << "";
    QTest::newRow("emoji") << QStringLiteral("🍶") << 0 << "";
    QTest::newRow("combining mark") << QStringLiteral("e\u0301") << 0 << "";
    QTest::newRow("full-width letters") << QStringLiteral("ＢＲ") << 0 << "";
    // This is the only row expected to find rows, 74 of them.
    QTest::newRow("ideographic space") << QStringLiteral("\u3000") << 74 << "";
    QTest::newRow("whitespace only") << QStringLiteral("   ") << 0 << "";
    QTest::newRow("64 KB, ASCII") << QString(65536, u'a') << 0 << "";
    // Same length as the ASCII row, but this one is expected to fail with an error box instead of
    // finding nothing.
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
    // The box keeps at most maxLength characters, so searched is what is actually searched and is
    // later matched in the status text.
    ui.searchBox()->setText(keyword); // a long paste is cut where the box stops taking text
    const QString searched = ui.searchBox()->text();
    QCOMPARE(searched, keyword.left(ui.searchBox()->maxLength()));

    MessageBoxCloser boxes;
    ui.click(QStringLiteral("Button_Search"));
    // On a failed search there is exactly one Critical box containing the given text, and the
    // count in the status stays as it was.
    if (hits < 0) {
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().first().icon, QMessageBox::Critical);
        QVERIFY2(boxes.texts().first().contains(error), qPrintable(boxes.texts().first()));
        QCOMPARE(ui.status(), QStringLiteral("共955条信息"));
    } else {
        // With zero hits there is one no-hit box and the list keeps all 955 rows. Otherwise there
        // is no box and exactly hits rows are listed. The status names searched and hits either
        // way.
        QCOMPARE(boxes.texts(), hits ? QStringList() : QStringList {kNoHit});
        QCOMPARE(ui.status(), QStringLiteral("关于%1的信息,共搜索到%2条").arg(searched).arg(hits));
        QCOMPARE(ui.rows(), hits ? hits : 955);
    }
    // The program goes on: the next search works.
    boxes.setWhileShown({});
    // This follow-up search is expected to list 63 rows, showing the window still answers after
    // the fault.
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
    // 10 << 20 is 10,485,760 characters.
    QTest::newRow("10 MB paste") << QString(10 << 20, u'酒') << false;
}

void TestFaults::badTitles()
{
    QFETCH(QString, title);
    QFETCH(bool, stored);
    WindowFixture fixture;
    WindowDriver &ui = fixture.ui;
    // Kept so that a refused edit can be checked against the title that was already on disk.
    const QString before = ui.title(0);
    ui.clickTitle(0);
    // F2 opens the editor on the selected cell of row 0.
    QTest::keyClick(ui.grid(), Qt::Key_F2);
    QLineEdit *editor = ui.editor();
    QVERIFY(editor);
    editor->selectAll();
    // Selecting all and inserting replaces the whole cell text in a single step.
    editor->insert(title); // as a paste does
    MessageBoxCloser boxes;
    WindowDriver::submit(editor);
    // Down then moves the current cell away from the edited row.
    QTest::keyClick(ui.grid(), Qt::Key_Down);

    // Record 1 on disk is grid row 0.
    const QString onDiskNow = titleOnDisk(fixture.window.workingCopyPath(), 1);
    if (stored) {
        QCOMPARE(boxes.texts(), QStringList());
        // A stored title must match character for character what was typed.
        QCOMPARE(onDiskNow, title);
        return;
    }
    // A refused title raises exactly one Critical box and leaves the title on disk as it was.
    QCOMPARE(boxes.seen().size(), 1);
    QCOMPARE(boxes.seen().first().icon, QMessageBox::Critical);
    QCOMPARE(onDiskNow, before);
}

// The test class has Q_OBJECT in this .cpp, so the moc output included below is needed.
FANGXIA_WINDOW_TEST_MAIN(TestFaults)
#include "tst_faults.moc"
