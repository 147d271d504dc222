// The working copy: written whole, owner-only, in a directory of its own that only its user can
// enter; what killed runs left goes, what others left stays.
#include "readingfolder.h"
#include "res.h"
#include "storeerror.h"
#include "support/files.h"
#include "support/testenv.h"
#include "tempdir.h"
#include "workingcopy.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QResource>
#include <QTest>

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The database embedded as resource "_" of type "MDB": what a fresh working copy must hold byte
// for byte.
QByteArray embeddedDatabase()
{
    return readFile(resourcePath(QStringLiteral("_"), QStringLiteral("MDB")));
}

using OwnerAndMode = std::pair<uid_t, mode_t>;

// Owner and file-type-plus-permission bits of the path itself, read with lstat so a link is
// reported as a link and never followed. On failure the pair is zeroed, which matches none of the
// expected values below.
OwnerAndMode ownerAndMode(const QString &path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_uid, st.st_mode};
}

// A user id other than the test's own. The "another user's" row gives its planted directory to it,
// and chown to it works only as root.
constexpr uid_t kOtherUser = 65534;

} // namespace

// Each slot makes its own ScopedTempDir, and most end by listing what is left below it.
class TestWorkingCopy final : public QObject
{
    Q_OBJECT

private slots:
    void tempDirEndsInSeparator();
    void savesWholeResource_data();
    void savesWholeResource();
    void saveFailures_data();
    void saveFailures();
    void makesAPrivateCopy();
    void copiesAGivenFile();
    void refusesAGivenFile_data();
    void refusesAGivenFile();
    void othersFilesAtTheOldPlaceAreLeftAlone_data();
    void othersFilesAtTheOldPlaceAreLeftAlone();
    void twoCopiesSideBySide();
    void leftoversOfKilledRuns_data();
    void leftoversOfKilledRuns();
    void unusableTempDirWritesNothing_data();
    void unusableTempDirWritesNothing();
};

void TestWorkingCopy::tempDirEndsInSeparator()
{
    // While the ScopedTempDir lives, GetTempDir names it. The name ends in a slash, so a file name
    // can be appended to it directly.
    ScopedTempDir tmp;
    QCOMPARE(GetTempDir(), tmp.path() + u'/');
}

void TestWorkingCopy::savesWholeResource_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("compressed"); // as rcc stored it
    // The three database rows differ only in the case of the type, and each must save the same
    // bytes.
    QTest::newRow("database, as stored") << "_"
                                         << "MDB" << false;
    QTest::newRow("database, type in lower case") << "_"
                                                  << "mdb" << false;
    QTest::newRow("database, type in mixed case") << "_"
                                                  << "Mdb" << false;
    // The last row covers a resource that rcc compressed, so what lands in the file must be its
    // uncompressed content.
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
    writeFile(target, QByteArray(4 << 20, 'x')); // longer than the resource: must be truncated
    // The save writes over the prefilled file. With 4 << 20 = 4194304 bytes of 'x' already there,
    // any tail past the resource's length fails the final comparison.
    SaveResourceToFile(name, type, target);
    const QString path = resourcePath(name, type);
    // This confirms each row covers the storage it claims, so the compressed row cannot quietly be
    // testing an uncompressed resource.
    QCOMPARE(QResource(path).compressionAlgorithm() != QResource::NoCompression, compressed);
    // Read after the save, which gave the resource's pages back: they read the same again.
    QFile resource(path);
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QByteArray expected = resource.readAll();
    // This guards against an empty or tiny resource, which would make the comparison below prove
    // little.
    QVERIFY(expected.size() > 1000);
    QCOMPARE(readFile(target), expected);
}

void TestWorkingCopy::saveFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileUnder"); // relative to the temporary directory
    QTest::addColumn<QString>("message");
    QTest::newRow("no such resource") << "nope"
                                      << "out.db"
                                      << "Resource nope not found";
    // 'missing' is never created, and 'plain' is made a regular file, so neither can hold out.db.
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
    // This regular file is the only thing the test puts in the directory, and the "directory is a
    // file" row writes below it.
    writeFile(tmp.path() + QStringLiteral("/plain"), "a regular file");
    try {
        SaveResourceToFile(name, QStringLiteral("mdb"), tmp.path() + u'/' + fileUnder);
        QFAIL("no exception");
    } catch (const StoreError &e) {
        // Only the start of the message is fixed; what follows it may vary.
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
    }
    // A failed save leaves nothing behind: no partial out.db and no new directory.
    QCOMPARE(filesBelow(tmp.path()), QStringList {QStringLiteral("plain")});
}

void TestWorkingCopy::makesAPrivateCopy()
{
    ScopedTempDir tmp;
    WorkingCopy copy;
    QVERIFY(copy.make());
    const QString path = copy.path();
    // The copy lives at <temp dir>/fangxia-XXXXXX/KV.dll, with six letters or digits. The temp
    // dir's path is escaped so its characters are matched literally.
    QVERIFY2(QRegularExpression(
                 QRegularExpression::anchoredPattern(QRegularExpression::escape(tmp.path())
                     + QStringLiteral("/fangxia-[A-Za-z0-9]{6}/KV\\.dll")))
                 .match(path)
                 .hasMatch(),
        qPrintable(path));
    const QString dir = QFileInfo(path).path();
    // The directory is ours with mode 0700 and the file ours with 0600, so nobody else can enter
    // the one or read the other.
    QCOMPARE(ownerAndMode(dir), (OwnerAndMode {::getuid(), S_IFDIR | 0700}));
    QCOMPARE(ownerAndMode(path), (OwnerAndMode {::getuid(), S_IFREG | 0600}));
    QCOMPARE(readFile(path), embeddedDatabase());

    // What SQLite may have made beside the copy goes with it, and so does the directory.
    for (const char *companion : {"-journal", "-wal", "-shm"})
        writeFile(path + QLatin1String(companion), "SQLite's");
    // discard removes the three companions, the copy and its directory, and clears path().
    copy.discard();
    QCOMPARE(copy.path(), QString());
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

void TestWorkingCopy::copiesAGivenFile()
{
    QTemporaryDir elsewhere; // not in the temporary directory that the copy goes to
    ScopedTempDir tmp;
    const QString source = elsewhere.filePath(QStringLiteral("own.sqlite"));
    // The source's content, which the copy must match exactly.
    const QByteArray bytes = QByteArray("SQLite format 3") + QByteArray(70000, '\1');
    writeFile(source, bytes);
    // The source is read-only for its owner. The copy must still come out 0600, and the source
    // must keep both its mode 0400 and its bytes.
    QVERIFY(QFile::setPermissions(source, QFile::ReadOwner));

    WorkingCopy copy;
    QVERIFY(copy.make(source));
    QCOMPARE(readFile(copy.path()), bytes);
    QCOMPARE(ownerAndMode(copy.path()), (OwnerAndMode {::getuid(), S_IFREG | 0600}));
    QCOMPARE(readFile(source), bytes);
    QCOMPARE(ownerAndMode(source), (OwnerAndMode {::getuid(), S_IFREG | 0400}));
    copy.discard();
    // Only the copy's side is checked here, since the source lives outside tmp.
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

void TestWorkingCopy::refusesAGivenFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("a directory") << "directory";
    QTest::newRow("a FIFO nobody writes to") << "fifo";
}

void TestWorkingCopy::refusesAGivenFile()
{
    QFETCH(QString, kind);
    QTemporaryDir elsewhere; // not in the temporary directory that the copy goes to
    ScopedTempDir tmp;
    const QString source = elsewhere.filePath(QStringLiteral("own"));
    // The "missing" row makes nothing, so source names no file at all.
    if (kind == u"directory")
        QVERIFY(QDir().mkdir(source));
    else if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);

    WorkingCopy copy;
    // A refused source leaves the copy without a path and the temporary directory empty.
    QVERIFY(!copy.make(source));
    QCOMPARE(copy.path(), QString());
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

void TestWorkingCopy::othersFilesAtTheOldPlaceAreLeftAlone_data()
{
    // The column holds a function, so each row plants into the fresh ScopedTempDir that the test
    // itself creates.
    QTest::addColumn<std::function<void(const ScopedTempDir &)>>("plant");
    using Plant = std::function<void(const ScopedTempDir &)>;
    QTest::newRow("a file") << Plant(
        [](const ScopedTempDir &tmp) { writeFile(tmp.oldCopyPlace(), "another's"); });
    // The link points at a file of ours, so a copy written through it would change precious.
    QTest::newRow("a link to a file of ours") << Plant([](const ScopedTempDir &tmp) {
        writeFile(tmp.path() + QStringLiteral("/precious"), "precious");
        QVERIFY(QFile::link(tmp.path() + QStringLiteral("/precious"), tmp.oldCopyPlace()));
    });
    QTest::newRow("a dangling link") << Plant([](const ScopedTempDir &tmp) {
        QVERIFY(QFile::link(tmp.path() + QStringLiteral("/nowhere"), tmp.oldCopyPlace()));
    });
    QTest::newRow("a FIFO") << Plant([](const ScopedTempDir &tmp) {
        // Mode 0666 and no writer, so opening it for reading would block.
        QCOMPARE(::mkfifo(QFile::encodeName(tmp.oldCopyPlace()).constData(), 0666), 0);
    });
    QTest::newRow("a copy with a journal beside it") << Plant([](const ScopedTempDir &tmp) {
        // A full copy with its journal looks like a leftover, yet it lies at the old place rather
        // than in a private directory, and it stays.
        writeFile(tmp.oldCopyPlace(), embeddedDatabase());
        writeFile(tmp.oldCopyPlace() + QStringLiteral("-journal"), "a journal");
    });
    QTest::newRow("a journal alone") << Plant([](const ScopedTempDir &tmp) {
        writeFile(tmp.oldCopyPlace() + QStringLiteral("-journal"), "a journal");
    });
}

void TestWorkingCopy::othersFilesAtTheOldPlaceAreLeftAlone()
{
    QFETCH(std::function<void(const ScopedTempDir &)>, plant);
    ScopedTempDir tmp;
    plant(tmp);
    // Everything below tmp is listed after planting. The same list after discard means the old
    // place was left as it was.
    const QStringList planted = statesBelow(tmp.path());

    WorkingCopy copy;
    QVERIFY(copy.make());
    // The new copy is still made and holds the embedded database, whatever sits at the old place.
    QCOMPARE(readFile(copy.path()), embeddedDatabase());
    copy.discard();
    QCOMPARE(statesBelow(tmp.path()), planted);
}

void TestWorkingCopy::twoCopiesSideBySide()
{
    ScopedTempDir tmp;
    WorkingCopy first;
    QVERIFY(first.make());
    // The first copy gets a journal and an appended edit, so its directory now looks like a copy
    // with a hot journal. The second instance must leave it as it is.
    writeFile(first.path() + QStringLiteral("-journal"), "the first instance's journal");
    QFile live(first.path());
    QVERIFY(live.open(QIODevice::ReadWrite));
    live.seek(live.size());
    live.write("edited by the first instance");
    live.close();
    // Only the first copy's directory is listed, before the second instance exists.
    const QStringList firstsFiles = statesBelow(QFileInfo(first.path()).path());

    WorkingCopy second;
    QVERIFY(second.make());
    QVERIFY(second.path() != first.path());
    QCOMPARE(readFile(second.path()), embeddedDatabase());
    QCOMPARE(statesBelow(QFileInfo(first.path()).path()), firstsFiles);
    second.discard();
    // Discarding the second copy touches nothing of the first's.
    QCOMPARE(statesBelow(QFileInfo(first.path()).path()), firstsFiles);
    first.discard();
    QCOMPARE(filesBelow(tmp.path()), QStringList());
}

void TestWorkingCopy::leftoversOfKilledRuns_data()
{
    using Make = std::function<void(const QString &)>;
    QTest::addColumn<QString>("name"); // in the temporary directory
    QTest::addColumn<Make>("make");
    QTest::addColumn<bool>("removed");
    // A leftover as a killed run leaves it: a 0700 directory holding only KV.dll.
    const Make copyOnly = [](const QString &dir) {
        QVERIFY(QDir().mkdir(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        writeFile(dir + QStringLiteral("/KV.dll"), "left by a killed run");
    };
    // with(names) builds on copyOnly, writing each named file beside KV.dll.
    const auto with = [copyOnly](QStringList names) {
        return Make([copyOnly, names](const QString &dir) {
            copyOnly(dir);
            for (const QString &name : names)
                writeFile(dir + u'/' + name, "beside it");
        });
    };
    // Rows marked true must be removed by make. Each is a 0700 fangxia- directory with six letters
    // or digits that holds KV.dll alone, KV.dll with SQLite's companions, or nothing.
    QTest::newRow("copy") << "fangxia-a1B2c3" << copyOnly << true;
    QTest::newRow("copy with hot journal") << "fangxia-a1B2c3" << with({"KV.dll-journal"}) << true;
    QTest::newRow("copy with wal")
        << "fangxia-a1B2c3" << with({"KV.dll-wal", "KV.dll-shm"}) << true;
    QTest::newRow("empty directory") << "fangxia-a1B2c3" << Make([](const QString &dir) {
        QVERIFY(QDir().mkdir(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }) << true;

    // From here on, rows are kept: each breaks that pattern in some way, and make must leave it
    // exactly as planted.
    QTest::newRow("a file of another kind beside the copy")
        << "fangxia-a1B2c3" << with({"notes.txt"}) << false;
    QTest::newRow("a journal without its copy") << "fangxia-a1B2c3" << Make([](const QString &dir) {
        QVERIFY(QDir().mkdir(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        writeFile(dir + QStringLiteral("/KV.dll-journal"), "a journal");
    }) << false;
    QTest::newRow("directory others may enter")
        << "fangxia-a1B2c3" << Make([copyOnly](const QString &dir) {
               copyOnly(dir);
               // Read and search permission for others turns it into a directory others may enter,
               // so it is kept.
               QVERIFY(QFile::setPermissions(
                   dir, QFile::permissions(dir) | QFile::ReadOther | QFile::ExeOther));
           })
        << false;
    QTest::newRow("link to a leftover-like directory")
        << "fangxia-a1B2c3" << Make([copyOnly](const QString &dir) {
               copyOnly(dir + QStringLiteral(".target"));
               // The name is a link to a directory that would qualify. Neither the link nor its
               // target may be removed.
               QVERIFY(QFile::link(dir + QStringLiteral(".target"), dir));
           })
        << false;
    QTest::newRow("a file of that name")
        << "fangxia-a1B2c3" << Make([](const QString &path) { writeFile(path, "not a directory"); })
        << false;
    // The kept names are one character short, one character long, with a dot, with a capital
    // letter, and the copy's own file name.
    for (const char *name :
        {"fangxia-a1B2c", "fangxia-a1B2c3d", "fangxia-a1B.c3", "Fangxia-a1B2c3", "KV.dll"})
        QTest::addRow("named %s", name) << name << copyOnly << false;
    // A reading's folder: the reader's file, locked on the folder itself while the reading runs.
    const Make readingFile = [](const QString &dir) {
        QVERIFY(QDir().mkdir(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        writeFile(dir + QStringLiteral("/collection.sqlite"), "left by a killed reading");
    };
    // Reading folders carry "reading-" before the six characters and hold collection.sqlite. A
    // killed reading's folder is removed, journal and all.
    QTest::newRow("a killed reading's folder") << "fangxia-reading-a1B2c3" << readingFile << true;
    QTest::newRow("a killed reading's folder with its journal")
        << "fangxia-reading-a1B2c3" << Make([readingFile](const QString &dir) {
               readingFile(dir);
               writeFile(dir + QStringLiteral("/collection.sqlite-journal"), "a journal");
           })
        << true;
    QTest::newRow("a live reading's folder")
        << "fangxia-reading-a1B2c3" << Make([](const QString &dir) {
               // Made as a reading makes it, and left locked for the rest of the test run.
               static std::optional<ReadingFolder> live;
               // ReadingFolder makes the folder in tmp itself; it is then renamed to the row's
               // name, so it matches the pattern while still held.
               live.emplace(QFileInfo(dir).path() + u'/');
               QVERIFY(QFile::rename(live->path(), dir));
               writeFile(dir + QStringLiteral("/collection.sqlite"), "being written");
           })
        << false;
    QTest::newRow("a reading's folder with a file of another kind")
        << "fangxia-reading-a1B2c3" << Make([readingFile](const QString &dir) {
               readingFile(dir);
               writeFile(dir + QStringLiteral("/KV.dll"), "not the reader's");
           })
        << false;
    // Both the file and the directory are handed to kOtherUser.
    QTest::newRow("another user's") << "fangxia-a1B2c3" << Make([copyOnly](const QString &dir) {
        copyOnly(dir);
        const QByteArray native = QFile::encodeName(dir);
        QCOMPARE(::chown((native + "/KV.dll").constData(), kOtherUser, kOtherUser), 0);
        QCOMPARE(::chown(native.constData(), kOtherUser, kOtherUser), 0);
    }) << false;
}

void TestWorkingCopy::leftoversOfKilledRuns()
{
    QFETCH(QString, name);
    QFETCH(std::function<void(const QString &)>, make);
    QFETCH(bool, removed);
    // chown to another user needs root, so without root the row cannot be planted.
    if (QByteArray(QTest::currentDataTag()) == "another user's" && ::getuid() != 0)
        QSKIP("only root can give a directory to another user");
    ScopedTempDir tmp;
    make(tmp.path() + u'/' + name);
    const QStringList before = statesBelow(tmp.path());

    WorkingCopy copy;
    QVERIFY(copy.make());
    // own is the new copy's directory relative to tmp, so it can be dropped from the listing.
    const QString own = QDir(tmp.path()).relativeFilePath(QFileInfo(copy.path()).path());
    // The negative lookahead keeps only entries that do not start with own, which is everything
    // make did not create for itself.
    QStringList now = statesBelow(tmp.path()).filter(QRegularExpression(u"^(?!"_s + own + u")"_s));
    // A removed row leaves nothing else behind, and a kept row leaves exactly what was planted.
    // This already holds right after make, not only after discard.
    QCOMPARE(now, removed ? QStringList() : before);
    copy.discard();
    QCOMPARE(statesBelow(tmp.path()), removed ? QStringList() : before);
}

void TestWorkingCopy::unusableTempDirWritesNothing_data()
{
    QTest::addColumn<QString>("tempDir"); // relative to a scratch directory
    QTest::newRow("missing") << "missing";
    // A temp dir below a regular file can never be created.
    QTest::newRow("under a regular file") << "plain/tmp";
}

void TestWorkingCopy::unusableTempDirWritesNothing()
{
    QFETCH(QString, tempDir);
    ScopedTempDir tmp;
    // plain is the file the second row's path runs through, and the only entry expected at the
    // end.
    writeFile(tmp.path() + QStringLiteral("/plain"), "a regular file");
    // Started from the scratch directory: nothing may land in the current directory either.
    {
        const ScopedCurrentDir started(tmp.path());
        QVERIFY(started.entered());
        tmp.pointAt(tmp.path() + u'/' + tempDir);

        WorkingCopy copy;
        // make fails, and discard after a failed make must do no harm.
        QVERIFY(!copy.make());
        copy.discard();
    }
    // For an unusable temp dir, GetTempDir gives no directory at all.
    QCOMPARE(GetTempDir(), QString());
    QCOMPARE(filesBelow(tmp.path()), QStringList {QStringLiteral("plain")});
    // No copy may appear at the root of the file system either.
    QVERIFY(!QFile::exists(QStringLiteral("/KV.dll")));
}

QTEST_GUILESS_MAIN(TestWorkingCopy)
#include "tst_workingcopy.moc"
