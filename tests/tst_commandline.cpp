// The command line through the built program, as a user or a script meets it: what it prints,
// its exit status, and what it writes; and the isolated reader behind it, which refuses every
// bad file without leaving anything behind.
#include "collectionsource.h"
#include "support/files.h"
#include "support/testenv.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <QElapsedTimer>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// Outcome of one program run. Status is the exit code, or -1 when the program did not end
// normally. Output and errors are decoded as UTF-8. Only measuredRun fills the last two fields;
// run leaves them at zero.
struct Run
{
    int status = -1;
    QString out;
    QString err;
    // The most memory the program or its reader held at once, and how long the run took.
    qint64 peakKilobytes = 0;
    qint64 milliseconds = 0;
};

// What a hostile file may cost the program and its reader together: a refusal within seconds and
// a fraction of the reader's own memory limit. The program alone holds about 20 MB.
constexpr qint64 kMostPeakKilobytes = 150 * 1024;
// refusesBadFiles compares strictly against this bound, once for each of the two output forms. The
// time runs from just before the spawn until wait4 returns, so it includes the program's own
// startup.
constexpr qint64 kMostMilliseconds = 8000;

// Joins the build's fixture directory and a relative name such as "jet4/recipes-v2000.mdb" with a
// slash; nothing here checks that the file exists.
QString fixture(const char *name)
{
    return QStringLiteral(FANGXIA_FIXTURES "/") + QLatin1String(name);
}

// Same as fixture, but rooted in the directory of program fixtures.
QString programFixture(const char *name)
{
    return QStringLiteral(FANGXIA_PROGRAM_FIXTURES "/") + QLatin1String(name);
}

// The memo headers of table data's rows in the Jet fixture (page 28): each names where its value
// lies; the one at kChainHeader a chain of long-value rows.
constexpr qsizetype kMemoHeaders[] = {117738, 117771, 118493, 118532, 118763};
constexpr qsizetype kChainHeader = 118668;

// Every memo naming the same chain: a file that repeats one value.
QByteArray oneChainForEveryMemo()
{
    // Reads the fixture afresh on each call, so callers each get an unshared copy to corrupt.
    QByteArray jet = readFile(fixture("jet4/recipes-v2000.mdb"));
    for (const qsizetype at : kMemoHeaders)
        jet.replace(at, 12, jet.mid(kChainHeader, 12));
    return jet;
}

// A program whose resource's size, beside its address in the data entry, reaches past the file.
QByteArray resourcePastTheEnd()
{
    QByteArray exe = readFile(programFixture("collection-pe32.exe"));
    // The Jet fixture's length is taken as the resource's size field to look for, held as 4 bytes
    // in the host's byte order.
    const quint32 size = quint32(readFile(fixture("jet4/recipes-v2000.mdb")).size());
    const qsizetype at = exe.indexOf(QByteArray(reinterpret_cast<const char *>(&size), 4));
    // The first match is overwritten with 0x7fff0000 in little-endian order, far beyond the file's
    // length.
    qToLittleEndian<quint32>(0x7fff0000, exe.data() + at);
    return exe;
}

} // namespace

// Each test gets fresh input, output and TMPDIR directories from init. cleanup then requires
// TMPDIR to be empty, so every test also proves that the program and its reader left no temporary
// file behind.
class TestCommandLine final : public QObject
{
    Q_OBJECT

private slots:
    // Reassigning the pointers destroys the previous test's directories, and QTemporaryDir removes
    // them by default. Each test therefore starts with three empty directories.
    void init();
    // m_tmp is the TMPDIR the program runs with, so this holds refusals, conversions and window
    // runs alike to leaving it empty.
    void cleanup();
    void printsAndEnds_data();
    void printsAndEnds();
    void wrongUse_data();
    void wrongUse();
    void convertsTheShippedCollectionExactly();
    void convertsEveryForm_data();
    void convertsEveryForm();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void outputIsReplacedAsAName_data();
    void outputIsReplacedAsAName();
    void refusedWindowShowsTheBoxAndEnds();
    void windowWorksOnTheFilesCollection();

private:
    // The program with no display at all, as over ssh: no X server, no QT_QPA_PLATFORM.
    Run run(const QStringList &arguments) const;
    // The same, with the peak memory of the program and of its reader (wait4 counts the children
    // that the program reaped).
    Run measuredRun(const QStringList &arguments) const;
    // Only builds a path inside this test's input directory; nothing is created.
    QString input(const QString &name) const { return m_inputs->filePath(name); }
    QString output(const QString &name) const { return m_outputs->filePath(name); }
    QProcessEnvironment environment() const;

    // Built once with the test object and shared by every test, unlike the three directories that
    // init recreates.
    QTemporaryDir m_runtime;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QTemporaryDir> m_inputs;
    std::unique_ptr<QTemporaryDir> m_outputs;
};

void TestCommandLine::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    m_inputs = std::make_unique<QTemporaryDir>();
    m_outputs = std::make_unique<QTemporaryDir>();
}

void TestCommandLine::cleanup()
{
    QCOMPARE(filesBelow(m_tmp->path()), QStringList());
}

QProcessEnvironment TestCommandLine::environment() const
{
    // Starts from the test's own environment so that PATH and locale settings pass through. Only
    // the temporary and runtime directories and the display variables differ.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), m_tmp->path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    // With these removed, the program has no display; the window tests put QT_QPA_PLATFORM back as
    // offscreen.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QLatin1String(name));
    return environment;
}

Run TestCommandLine::run(const QStringList &arguments) const
{
    QProcess program;
    program.setProcessEnvironment(environment());
    // Waits at most 60 s. qFatal ends the whole test binary, not just this row, so a hung program
    // cannot stall the suite.
    program.start(QStringLiteral(FANGXIA_PROGRAM), arguments);
    if (!program.waitForFinished(60000))
        qFatal("the program did not end");
    // A crash or signal gives status -1, which matches none of the statuses the tests expect.
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
        QString::fromUtf8(program.readAllStandardOutput()),
        QString::fromUtf8(program.readAllStandardError())};
}

void TestCommandLine::printsAndEnds_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("printed");
    // The second column is a substring of standard output, not the whole text.
    QTest::newRow("--help") << QStringList {QStringLiteral("--help")}
                            << QStringLiteral("fangxia --convert FILE OUTPUT");
    // A file argument beside -h still yields the help text and status 0; the expected line is the
    // help's list of exit statuses.
    QTest::newRow("-h, with a file") << QStringList {QStringLiteral("-h"),
        QStringLiteral("x.mdb")} << QStringLiteral("退出状态：0 成功，1 文件被拒绝，2 用法错误。");
    QTest::newRow("--version") << QStringList {QStringLiteral("--version")}
                               << QStringLiteral("fangxia " FANGXIA_VERSION "\n");
}

void TestCommandLine::printsAndEnds()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, printed);
    const Run result = run(arguments);
    QCOMPARE(result.status, 0);
    QVERIFY2(result.out.contains(printed), qPrintable(result.out));
    // Neither the help nor the version text may mention read-collection.
    QVERIFY(!result.out.contains(QStringLiteral("read-collection")));
    QCOMPARE(result.err, QString());
}

void TestCommandLine::wrongUse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    // An existing, readable file, so each row fails on usage alone and never on reading.
    const QString source = QStringLiteral(FANGXIA_SOURCE);
    QTest::newRow("unknown option") << QStringList {QStringLiteral("--open"), source}
                                    << QStringLiteral("Unknown option 'open'.");
    QTest::newRow("two files") << QStringList {source, source}
                               << QStringLiteral("只能打开一个文件。");
    QTest::newRow("--convert without OUTPUT") << QStringList {QStringLiteral("--convert"),
        source} << QStringLiteral("--convert 需要 FILE 和 OUTPUT 两个参数。");
    QTest::newRow("--convert to an unknown form")
        << QStringList {QStringLiteral("--convert"), source, QStringLiteral("OUT/x.mdb")}
        << QStringLiteral("OUTPUT 须以 .tsv、.sqlite 或 .db 结尾");
    // One argument that is an empty string, which differs from passing no argument at all.
    QTest::newRow("empty file name")
        << QStringList {QString()} << QStringLiteral("文件名不能为空。");
}

void TestCommandLine::wrongUse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    // The data function holds only the OUT/ placeholder; the real output directory exists once
    // init has run for this row.
    arguments.replaceInStrings(QStringLiteral("OUT/"), m_outputs->path() + u'/');
    const Run result = run(arguments);
    // Usage errors exit with 2. The message is prefixed with the program name and followed by the
    // usage line on standard error. Nothing is written to standard output or to the output
    // directory, even when the row names an output file.
    QCOMPARE(result.status, 2);
    QVERIFY2(result.err.startsWith(QStringLiteral("fangxia: ")), qPrintable(result.err));
    QVERIFY2(result.err.contains(said), qPrintable(result.err));
    QVERIFY(result.err.contains(QStringLiteral("fangxia --convert FILE OUTPUT")));
    QCOMPARE(result.out, QString());
    QCOMPARE(filesBelow(m_outputs->path()), QStringList());
}

// Source to TSV must reproduce the source byte for byte. Source to SQLite must equal the database
// the build embeds. That SQLite file converted back must give the source again.
void TestCommandLine::convertsTheShippedCollectionExactly()
{
    const QString source = QStringLiteral(FANGXIA_SOURCE);
    const Run toSource
        = run({QStringLiteral("--convert"), source, output(QStringLiteral("a.tsv"))});
    QCOMPARE(toSource.err, QString());
    // The count of converted records is the only line on standard output.
    QCOMPARE(toSource.out, QStringLiteral("已转换 955 条信息\n"));
    QCOMPARE(toSource.status, 0);
    QCOMPARE(readFile(output(QStringLiteral("a.tsv"))), readFile(source));

    // The same database as the build embeds, and back again to the same source.
    const Run toDatabase
        = run({QStringLiteral("--convert"), source, output(QStringLiteral("b.sqlite"))});
    QCOMPARE(toDatabase.status, 0);
    QCOMPARE(readFile(output(QStringLiteral("b.sqlite"))),
        readFile(QStringLiteral(FANGXIA_EMBEDDED_DATABASE)));
    const Run back = run({QStringLiteral("--convert"), output(QStringLiteral("b.sqlite")),
        output(QStringLiteral("c.TSV"))});
    QCOMPARE(back.status, 0);
    QCOMPARE(readFile(output(QStringLiteral("c.TSV"))), readFile(source));
    // Only the three named outputs exist, so no temporary or journal file is left beside them.
    QCOMPARE(filesBelow(m_outputs->path()),
        QStringList(
            {QStringLiteral("a.tsv"), QStringLiteral("b.sqlite"), QStringLiteral("c.TSV")}));
}

void TestCommandLine::convertsEveryForm_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Jet 4") << fixture("jet4/recipes-v2000.mdb");
    QTest::newRow("PE32 program file") << programFixture("collection-pe32.exe");
    QTest::newRow("PE32+ program file") << programFixture("collection-pe32plus.exe");
    // A program file whose resource language is 1033; all four forms must yield the same 11
    // records.
    QTest::newRow("program file, language 1033") << programFixture("english-pe32.exe");
}

void TestCommandLine::convertsEveryForm()
{
    QFETCH(QString, file);
    // Kept so that the final check can prove the input was only read.
    const QByteArray read = readFile(file);
    const Run toSource = run({QStringLiteral("--convert"), file, output(QStringLiteral("a.tsv"))});
    QCOMPARE(toSource.err, QString());
    QCOMPARE(toSource.out, QStringLiteral("已转换 11 条信息\n"));
    QCOMPARE(toSource.status, 0);
    const QByteArray source = readFile(output(QStringLiteral("a.tsv")));
    // The written TSV must parse as collection source, not merely exist.
    const QList<Recipe> recipes = parseCollectionSource(source);
    QCOMPARE(recipes.size(), 11);
    QCOMPARE(recipes.first().id, 1);
    QCOMPARE(recipes.last().id, 12);

    // Through the SQLite form and back: the same records, byte for byte.
    QVERIFY(run({QStringLiteral("--convert"), file, output(QStringLiteral("b.db"))}).status == 0);
    const Run back = run({QStringLiteral("--convert"), output(QStringLiteral("b.db")),
        output(QStringLiteral("c.tsv"))});
    QCOMPARE(back.status, 0);
    // TSV through SQLite and back must match the first TSV exactly.
    QCOMPARE(readFile(output(QStringLiteral("c.tsv"))), source);
    QCOMPARE(readFile(file), read); // the file read is left as it was
}

// What is at OUT is replaced by the output, never written through: a link of the user's own
// becomes the file, and what it pointed at stays as it was, or absent. The user's own file keeps
// its permissions; a new one has those the umask gives, as any file the user makes.
void TestCommandLine::outputIsReplacedAsAName_data()
{
    QTest::addColumn<QString>("before"); // what is at OUT
    QTest::addColumn<int>("mode"); // the output's permissions after
    // umask can only be read by setting it, so it is set to 0 and restored at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // For example, umask 022 gives 0666 & ~022 = 0644.
    const int usual = int(0666 & ~mask);
    QTest::newRow("nothing") << QString() << usual;
    // The permissions set below, owner read and write plus group read, make 0640.
    QTest::newRow("the user's own file") << QStringLiteral("file") << 0640;
    QTest::newRow("a link to the user's own file") << QStringLiteral("link") << usual;
    // The link's target is never written in this row, so it points at nothing.
    QTest::newRow("a dangling link") << QStringLiteral("dangling") << usual;
}

void TestCommandLine::outputIsReplacedAsAName()
{
    QFETCH(QString, before);
    QFETCH(int, mode);
    const QString out = output(QStringLiteral("recipes.tsv"));
    const QString target = input(QStringLiteral("precious.txt"));
    if (before == u"file") {
        writeFile(out, "an older conversion");
        QVERIFY(
            QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    } else if (before == u"link") {
        writeFile(target, "precious");
        QVERIFY(QFile::link(target, out));
    } else if (before == u"dangling") {
        QVERIFY(QFile::link(target, out));
    }
    const QString source = input(QStringLiteral("mine.tsv"));
    // A one-record source: id, title and content separated by tabs.
    writeFile(source, "7\t自家酒\t【配方】人参\n");

    const Run result = run({QStringLiteral("--convert"), source, out});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    // The link itself was replaced; the output was not written through it.
    QCOMPARE(QFileInfo(out).isSymLink(), false);
    QCOMPARE(readFile(out), QByteArray("7\t自家酒\t【配方】人参\n"));
    struct stat status
    {
    };
    QCOMPARE(::stat(QFile::encodeName(out).constData(), &status), 0);
    QCOMPARE(int(status.st_mode & 0777), mode);
    if (before == u"link")
        QCOMPARE(readFile(target), QByteArray("precious"));
    // The target exists afterwards only in the link row. The dangling link's target is not
    // created, and the other rows never make it.
    QCOMPARE(QFileInfo::exists(target), before == u"link");
    // Only the output exists, so the program left no temporary file in the output directory.
    QCOMPARE(filesBelow(m_outputs->path()), QStringList {QStringLiteral("recipes.tsv")});
}

// Uses posix_spawn and wait4 rather than QProcess so that the kernel's resource usage for the
// child is available. Standard output and error go to files and are read back after the program
// ends.
Run TestCommandLine::measuredRun(const QStringList &arguments) const
{
    // A directory of the test's own, not under the program's TMPDIR, so the capture files do not
    // disturb cleanup's check.
    QTemporaryDir streams;
    const QByteArray out = QFile::encodeName(streams.filePath(QStringLiteral("out")));
    const QByteArray err = QFile::encodeName(streams.filePath(QStringLiteral("err")));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, STDOUT_FILENO, out.constData(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(
        &actions, STDERR_FILENO, err.constData(), O_WRONLY | O_CREAT, 0600);
    // native owns the bytes that argv points into, so it must outlive the spawn. argv[0] is also
    // the path spawned, with no PATH search.
    QList<QByteArray> native = {QByteArrayLiteral(FANGXIA_PROGRAM)};
    for (const QString &argument : arguments)
        native.append(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : native)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    QList<QByteArray> variables;
    // NAME=VALUE strings from the same environment that run uses.
    for (const QString &variable : environment().toStringList())
        variables.append(variable.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    QElapsedTimer clock;
    // Started before the spawn, so startup time counts toward the limit.
    clock.start();
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        qFatal("the program cannot be started");
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage
    {
    };
    // Blocks until the program ends with no timeout of its own; the caller checks the elapsed time
    // afterwards.
    if (::wait4(pid, &status, 0, &usage) != pid)
        qFatal("the program cannot be waited for");
    // ru_maxrss, which Linux reports in kilobytes, becomes peakKilobytes. A signal death gives
    // status -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
        QString::fromUtf8(readFile(QFile::decodeName(out))),
        QString::fromUtf8(readFile(QFile::decodeName(err))), usage.ru_maxrss, clock.elapsed()};
}

// Rows whose bytes are a placeholder in angle brackets are turned into a directory, FIFO, database
// or sparse file by refusesBadFiles. The reason column must appear somewhere on standard error.
void TestCommandLine::refusesBadFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray jet = readFile(fixture("jet4/recipes-v2000.mdb"));
    QTest::newRow("not a database")
        << QStringLiteral("notes.mdb") << QByteArray("hello\n")
        << QStringLiteral(
               "既不是 Jet 或 SQLite 数据库，也不是收藏的文本源（Collection source, line 1: "
               "expected 3 fields, found 1）");
    // Only the first third of the fixture's bytes.
    QTest::newRow("truncated Jet file") << QStringLiteral("cut.mdb") << jet.left(jet.size() / 3)
                                        << QStringLiteral("表 data 的结构无法读出");
    QTest::newRow("duplicate 编号") << QStringLiteral("twice.sqlite") << QByteArray("<twice>")
                                    << QStringLiteral("编号为 1 的记录：编号重复（duplicate id）");
    QTest::newRow("program file without the collection")
        << QStringLiteral("other.exe") << readFile(programFixture("other-pe32plus.exe"))
        << QStringLiteral(
               "程序文件中没有收藏的数据库（找不到类型 MDB、名称 _ 的资源：没有类型 MDB）");
    QTest::newRow("program file whose resource points past its end") << QStringLiteral(
        "past.exe") << resourcePastTheEnd() << QStringLiteral("超出其所在节在文件中的数据");
    QTest::newRow("a directory") << QStringLiteral("folder.mdb") << QByteArray("<dir>")
                                 << QStringLiteral("这是一个文件夹，不是文件");
    QTest::newRow("a FIFO, never waited on")
        << QStringLiteral("pipe.mdb") << QByteArray("<fifo>")
        << QStringLiteral("这不是普通文件（而是管道、设备或套接字之类），不能读取");
    QTest::newRow("an empty file")
        << QStringLiteral("empty.mdb") << QByteArray() << QStringLiteral("文件是空的（no bytes）");
    QTest::newRow("a missing path")
        << QStringLiteral("missing.mdb") << QByteArray("<none>") << QStringLiteral("文件不存在");
    // Files that make far more than they hold: each was once read to hundreds of megabytes.
    QTest::newRow("a Jet file whose memos all name one chain")
        << QStringLiteral("repeated.mdb") << oneChainForEveryMemo()
        << QStringLiteral("列 内容：长文字无法完整读出（page 30 row 0 is claimed by two "
                          "values）；另有 3 条记录也有问题");
    QTest::newRow("a SQLite file whose data is a view of 300 MB")
        << QStringLiteral("view.sqlite") << QByteArray("<view>")
        << QStringLiteral("data 不是存储数据的表（a view, not a table）");
    QTest::newRow("a SQLite file whose data is an endless recursive view")
        << QStringLiteral("endless.sqlite") << QByteArray("<endless view>")
        << QStringLiteral("data 不是存储数据的表（a view, not a table）");
    // One byte of the catalog's table definition (page 2, offset 55): libmdb 1.0.0 follows it
    // into a segfault in mdb_map_find_next while it reads the catalog.
    QByteArray crashing = jet;
    // With 4096-byte pages, page 2 offset 55 is byte 2 * 4096 + 55 = 8247.
    crashing[2 * 4096 + 55] = char(0xff);
    QTest::newRow("a Jet file that crashes libmdb")
        << QStringLiteral("crash.mdb")
        << crashing
        // Under AddressSanitizer the detail is its last word rather than "进程崩溃".
        << QStringLiteral("读取文件的进程意外终止，文件可能已损坏或过大（");
#ifndef __SANITIZE_ADDRESS__
    // Reading it whole would take more memory than the reader may have.
    QTest::newRow("larger than the reader's memory") << QStringLiteral(
        "huge.mdb") << QByteArray("<2 GiB>") << QStringLiteral("内存不足，文件过大或已损坏");
#endif
}

// Builds the bad input, then converts it twice, to TSV and to SQLite, over an output that already
// exists. Each attempt must exit with 1 and stay under the memory and time bounds. It must print
// one error line and leave the old output untouched. Afterwards neither directory may have gained
// or lost a file.
void TestCommandLine::refusesBadFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString file = input(name);
    if (bytes == "<dir>")
        QVERIFY(QDir().mkdir(file));
    else if (bytes == "<fifo>")
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    else if (bytes == "<2 GiB>") {
        writeFile(file, {});
        // 2 << 30 is 2147483648 bytes.
        QVERIFY(QFile(file).resize(qint64(2) << 30)); // sparse: no disk used
    } else if (bytes == "<twice>") {
        // Two rows share id 1, which is the reason the row expects.
        runOnDisk(file, QStringLiteral("CREATE TABLE data (编号 INTEGER, 标题 TEXT, 内容 TEXT)"));
        runOnDisk(
            file, QStringLiteral("INSERT INTO data VALUES (1, '酒一', NULL), (1, '酒二', '')"));
    } else if (bytes == "<view>" || bytes == "<endless view>") {
        // With the WHERE clause, the recursion stops after n = 300000 rows; without it, the
        // recursive view never ends, and the refusal must come without reading it.
        const QString last = bytes == "<view>" ? QStringLiteral("WHERE n < 300000") : QString();
        runOnDisk(file,
            QStringLiteral("CREATE VIEW data AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
                           "SELECT n + 1 FROM r %1) SELECT n AS 编号, printf('%.500c', '酒') AS "
                           "标题, printf('%.1000c', '方') AS 内容 FROM r")
                .arg(last));
    } else if (bytes != "<none>")
        writeFile(file, bytes);
    // Reading must add nothing beside the input file.
    const QStringList before = filesBelow(m_inputs->path());

    for (const char *form : {"kept.tsv", "kept.sqlite"}) {
        const QString out = output(QLatin1String(form));
        // The existing output must survive every refusal unchanged.
        writeFile(out, "what was there before");
        const Run result = measuredRun({QStringLiteral("--convert"), file, out});
        QCOMPARE(result.status, 1);
        QVERIFY2(result.peakKilobytes < kMostPeakKilobytes,
            qPrintable(QStringLiteral("%1 KB").arg(result.peakKilobytes)));
        QVERIFY2(result.milliseconds < kMostMilliseconds,
            qPrintable(QStringLiteral("%1 ms").arg(result.milliseconds)));
        QCOMPARE(result.out, QString());
        // The prefix names the input path in curly quotes.
        const QString said = QStringLiteral("fangxia: 无法读取“%1”：").arg(file);
        QVERIFY2(result.err.startsWith(said), qPrintable(result.err));
        QVERIFY2(result.err.contains(reason), qPrintable(result.err));
        // The whole refusal is a single line.
        QCOMPARE(result.err.count(u'\n'), 1);
        QCOMPARE(readFile(out), QByteArray("what was there before"));
    }
    QCOMPARE(filesBelow(m_outputs->path()),
        QStringList({QStringLiteral("kept.sqlite"), QStringLiteral("kept.tsv")}));
    QCOMPARE(filesBelow(m_inputs->path()), before);
}

// A file given without --convert takes the window path. Under the offscreen platform, the refusal
// box stays open until answered. SIGTERM must end the program normally with status 1, not kill it
// by the signal.
void TestCommandLine::refusedWindowShowsTheBoxAndEnds()
{
    QProcess program;
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(FANGXIA_PROGRAM), {input(QStringLiteral("missing.mdb"))});
    QVERIFY(program.waitForStarted());
    // The box waits for its answer; a termination signal closes it as it closes any window.
    QVERIFY(!program.waitForFinished(3000));
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
}

// Opens a two-record source in the window. The test waits for the working copy the program makes
// under TMPDIR and checks that it holds this file's records. It then ends the program with SIGTERM
// and checks that the source is unchanged.
void TestCommandLine::windowWorksOnTheFilesCollection()
{
    const QString file = input(QStringLiteral("mine.tsv"));
    writeFile(file, "7\t自家酒\t【配方】人参\n9\t第二方\t\\N\n");
    QProcess program;
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(FANGXIA_PROGRAM), {file});
    QVERIFY(program.waitForStarted());
    // Rescans TMPDIR on each call; it returns an empty string until a file ending in KV.dll
    // appears.
    const auto workingCopy = [&] {
        for (const QString &entry : filesBelow(m_tmp->path())) {
            if (entry.endsWith(QStringLiteral("KV.dll")))
                return m_tmp->filePath(entry);
        }
        return QString();
    };
    // QTRY polls: up to 20 s for the copy to appear, then up to 5 s for record 9 to reach it.
    QTRY_VERIFY_WITH_TIMEOUT(!workingCopy().isEmpty(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(titleOnDisk(workingCopy(), 9), QStringLiteral("第二方"), 5000);
    // Id 1 is not in the source, so the copy holds this file's records alone.
    QCOMPARE(titleOnDisk(workingCopy(), 1), QStringLiteral("<no row>"));
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), 0);
    // Ending the window leaves the opened file byte for byte as written.
    QCOMPARE(readFile(file), QByteArray("7\t自家酒\t【配方】人参\n9\t第二方\t\\N\n"));
}

// The test process itself needs no display; only the spawned program opens windows, offscreen.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
