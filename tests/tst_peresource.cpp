// The reader of the resource directory in Windows program files, on fixtures that mingw-w64
// made and on the same files damaged.
#include "collectionerror.h"
#include "peresource.h"
#include "support/files.h"

#include <QTest>
#include <QtEndian>

namespace {

// Reads a fixture program by file name from the program fixtures folder.
QByteArray program(const char *name)
{
    return readFile(QStringLiteral(FANGXIA_PROGRAM_FIXTURES "/") + QLatin1String(name));
}

// The database that each fixture program carries; extracted resources are compared with it byte
// for byte.
QByteArray collection()
{
    return readFile(QStringLiteral(FANGXIA_FIXTURES "/jet4/recipes-v2000.mdb"));
}

// The resource's data entry: its address, then its size, which is the collection's.
qsizetype dataEntrySize(const QByteArray &exe)
{
    // The size is searched for as the four raw bytes of the quint32, the form the data entry's
    // size field should have.
    const quint32 size = quint32(collection().size());
    const QByteArray needle(reinterpret_cast<const char *>(&size), 4);
    const qsizetype at = exe.indexOf(needle);
    // A second match could be an unrelated field with the same value, so none or two matches stop
    // the whole run; the offset of the size field is returned.
    if (at < 0 || exe.indexOf(needle, at + 1) >= 0)
        qFatal("no single data entry for the collection");
    return at;
}

// Takes the program by value, so the loaded fixture stays intact and only the copy's size field
// changes.
QByteArray withResourceSize(QByteArray exe, quint32 size)
{
    const qsizetype at = dataEntrySize(exe);
    memcpy(exe.data() + at, &size, 4);
    return exe;
}

// The type's name as windres writes it (upper case), written as another program might.
QByteArray withTypeName(QByteArray exe, const char *name)
{
    // A count of 3 followed by three two-byte characters, low byte first.
    const QByteArray upper("\x03\x00"
                           "M\x00"
                           "D\x00"
                           "B\x00",
        8);
    const qsizetype at = exe.indexOf(upper);
    if (at < 0)
        qFatal("no type name MDB");
    // Only the low byte of each character, at at + 2, at + 4 and at + 6, is replaced; name must
    // have at least three characters.
    for (int i = 0; i < 3; ++i)
        exe[at + 2 + 2 * i] = name[i];
    return exe;
}

// The optional header's magic, 24 bytes after the PE signature.
QByteArray withMagic(QByteArray exe, quint16 magic)
{
    // In the PE format, the DOS header's field at 0x3c holds the PE signature's offset; 24 skips
    // the 4-byte signature and the 20-byte COFF header.
    const qsizetype pe = qFromLittleEndian<quint32>(exe.constData() + 0x3c);
    memcpy(exe.data() + pe + 24, &magic, 2);
    return exe;
}

} // namespace

// Covers both optional-header formats, a non-default language, and type names in other cases; the
// damaged rows must raise CollectionError with a given message.
class TestPeResource final : public QObject
{
    Q_OBJECT

private slots:
    void findsTheCollection_data();
    void findsTheCollection();
    void refuses_data();
    void refuses();
    void onlyProgramFilesAreProgramFiles();
};

void TestPeResource::findsTheCollection_data()
{
    QTest::addColumn<QByteArray>("exe");
    QTest::newRow("PE32, language 2052") << program("collection-pe32.exe");
    QTest::newRow("PE32+, language 2052") << program("collection-pe32plus.exe");
    QTest::newRow("the only language, 1033") << program("english-pe32.exe");
    // The two case rows expect the type name to be matched regardless of case.
    QTest::newRow("type in lower case") << withTypeName(program("collection-pe32plus.exe"), "mdb");
    QTest::newRow("type in mixed case") << withTypeName(program("collection-pe32.exe"), "mDb");
}

void TestPeResource::findsTheCollection()
{
    QFETCH(QByteArray, exe);
    // Each accepted program must first be recognised as a program file.
    QVERIFY(isProgramFile(exe));
    QCOMPARE(collectionResource(exe), collection());
}

void TestPeResource::refuses_data()
{
    QTest::addColumn<QByteArray>("exe");
    QTest::addColumn<QString>("message");
    const QByteArray pe32plus = program("collection-pe32plus.exe");
    QTest::newRow("another resource, not the collection")
        << program("other-pe32plus.exe")
        << QStringLiteral(
               "程序文件中没有收藏的数据库（找不到类型 MDB、名称 _ 的资源：没有类型 MDB）");
    // A size far beyond the file makes the data entry point past its section.
    QTest::newRow("the resource points past the end")
        << withResourceSize(pe32plus, 0x7fff0000) << QStringLiteral("超出其所在节在文件中的数据");
    // Removing half the collection's length from the end cuts the file off partway through the
    // resource data.
    QTest::newRow("cut off in the middle of the resource") << pe32plus.left(
        pe32plus.size() - collection().size() / 2) << QStringLiteral("超出文件末尾");
    // 0x100 bytes keep the DOS header but end inside the later headers.
    QTest::newRow("cut off in the headers")
        << pe32plus.left(0x100) << QStringLiteral("超出文件末尾");
    // Two bytes cannot hold the 64-byte DOS header.
    QTest::newRow("only MZ") << QByteArray("MZ")
                             << QStringLiteral("DOS 头位于偏移 0x0，长 64 字节，超出文件末尾");
    QTest::newRow("neither PE32 nor PE32+")
        << withMagic(pe32plus, 0x107) << QStringLiteral("可选头的标识 0x107 既非 PE32 也非 PE32+");
    QByteArray noSignature = pe32plus;
    // Spoils the first byte of the signature at the offset that the DOS header names.
    noSignature[qFromLittleEndian<quint32>(pe32plus.constData() + 0x3c)] = 'X';
    QTest::newRow("no PE signature") << noSignature << QStringLiteral("没有 PE 签名");
}

void TestPeResource::refuses()
{
    QFETCH(QByteArray, exe);
    QFETCH(QString, message);
    // Any return counts as a failure; only CollectionError is caught, so other exceptions
    // propagate out of the test.
    try {
        collectionResource(exe);
        QFAIL("accepted");
    } catch (const CollectionError &e) {
        // The message only has to contain the expected text, and the full message is printed if it
        // does not.
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

void TestPeResource::onlyProgramFilesAreProgramFiles()
{
    // The database itself, a line of text and empty input are all rejected.
    QVERIFY(!isProgramFile(collection()));
    QVERIFY(!isProgramFile("1\t人参酒\t\\N\n"));
    QVERIFY(!isProgramFile({}));
}

QTEST_GUILESS_MAIN(TestPeResource)
#include "tst_peresource.moc"
