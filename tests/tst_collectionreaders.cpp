// The collection readers against files that other programs wrote, and against bad files. Links
// only the collections library, so that building it proves the layering.
#include "collectiondatabase.h"
#include "collectionerror.h"
#include "collectionreader.h"
#include "collectionrows.h"
#include "collectionsource.h"
#include "jetdecode.h"
#include "jettable.h"
#include "support/files.h"
#include "support/scopedstate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The Jet 4 fixture databases and their .expected.jsonl listings.
const QString kFixtures = QStringLiteral(FANGXIA_FIXTURES "/jet4");

// A value as the expected files write it.
QJsonValue expectedForm(const QVariant &value, int type)
{
    // An invalid QVariant stands for a NULL field and is written as JSON null, whatever the column
    // type.
    if (!value.isValid())
        return QJsonValue::Null;
    switch (type) {
    case 1: return value.toBool();
    case 5: return u"money:"_s + QString::number(value.toLongLong());
    // Floats and doubles are compared by their bit patterns in hex, so a change in any bit shows.
    // For example, 1.0f gives flt:3f800000.
    case 6: return u"flt:"_s + QString::number(std::bit_cast<quint32>(value.toFloat()), 16);
    case 7: return u"dbl:"_s + QString::number(std::bit_cast<quint64>(value.toDouble()), 16);
    // This type is written as a fixed marker, so its values are not compared.
    case 8: return u"<SHORT_DATE_TIME>"_s;
    case 9:
    case 11: {
        // Binary values are compared by their size and MD5, which keeps long values short in the
        // listing.
        const QByteArray bytes = value.toByteArray();
        return u"bin:%1:%2"_s.arg(bytes.size())
            .arg(QString::fromLatin1(
                QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    }
    case 10:
    case 12: return value.toString();
    // Any other type is compared as a whole number.
    default: return value.toLongLong();
    }
}

QStringList sortedRows(QStringList rows)
{
    // Sorting makes the comparison ignore row order while still counting duplicate rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString json(const QJsonArray &row)
{
    // Compact JSON gives equal arrays equal strings, so rows can be compared as text.
    return QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact));
}

std::optional<QString> nullableText(const QJsonValue &value)
{
    // JSON null becomes nullopt, which keeps a NULL apart from an empty text.
    return value.isNull() ? std::nullopt : std::optional(value.toString());
}

QByteArray sqliteFile(const QStringList &statements)
{
    // The file is built in a temporary directory and returned as bytes; the directory goes when
    // the function returns, after readFile. Any failing statement ends the run, so no test row
    // starts from a half-built file.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"collection.sqlite"_s);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"make"_s);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("%s", qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            if (!query.exec(statement))
                qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
        }
    }
    // Removed after the scope above has closed, once the handle and the query are gone.
    QSqlDatabase::removeDatabase(u"make"_s);
    return readFile(path);
}

QByteArray patched(QByteArray bytes, const QByteArray &from, const QByteArray &to)
{
    const qsizetype at = bytes.indexOf(from);
    // The pattern must occur exactly once, so a patch cannot land somewhere else by chance.
    if (at < 0 || bytes.indexOf(from, at + 1) >= 0)
        qFatal("the pattern to patch is not unique");
    return bytes.replace(at, from.size(), to);
}

QByteArray utf16le(const QString &text)
{
    // Copies the UTF-16 code units in host byte order; on a little-endian host these are UTF-16LE
    // bytes, as the column names appear in the fixture.
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

QByteArray patchedAt(QByteArray bytes, qsizetype at, const QByteArray &to)
{
    // Overwrites to.size() bytes in place, so the file's length is unchanged.
    return bytes.replace(at, to.size(), to);
}

// A Jet 4 page's row offset, with its flags in the two high bits.
qsizetype rowOffsetAt(int page, int row)
{
    // Pages are 4096 bytes and the offset table starts at byte 14, with two bytes per row. For
    // example, page 28 row 0 is at 28 * 4096 + 14 = 114702.
    return page * 4096 + 14 + 2 * row;
}

QByteArray withRowFlag(QByteArray bytes, int page, int row, quint16 flag)
{
    const qsizetype at = rowOffsetAt(page, row);
    // ORs the flag into the stored little-endian value and keeps the offset bits.
    qToLittleEndian<quint16>(
        qFromLittleEndian<quint16>(bytes.constData() + at) | flag, bytes.data() + at);
    return bytes;
}

// The first row of a data page declaring one more variable-length column than it holds: a Jet 4
// row ends with that count and then its null mask.
QByteArray withVariableColumnAdded(QByteArray bytes, int page)
{
    // The low 13 bits of the stored offset give where row 0 starts in its page, and the row's
    // first quint16 is read as its column count.
    const qsizetype start = page * 4096
        + (qFromLittleEndian<quint16>(bytes.constData() + rowOffsetAt(page, 0)) & 0x1fff);
    const qsizetype end = (page + 1) * 4096;
    // The null mask holds one bit per column, rounded up to whole bytes: 10 columns give (10 + 7)
    // / 8 = 2 bytes.
    const qsizetype maskSize = (qFromLittleEndian<quint16>(bytes.constData() + start) + 7) / 8;
    // The row is taken to end at the page's end, so the variable column count is the two bytes
    // just before the mask there.
    char *const count = bytes.data() + end - maskSize - 2;
    qToLittleEndian<quint16>(qFromLittleEndian<quint16>(count) + 1, count);
    return bytes;
}

} // namespace

class TestCollectionReaders : public QObject
{
    Q_OBJECT

private slots:
    void jetTables_data();
    void jetTables();
    void refused_data();
    void refused();
    void shippedCollection();
    void nullAndEmpty();
    void loneSurrogate();
    void jetText_data();
    void jetText();
    void longValues_data();
    void longValues();

private:
    // libmdb would give the names in this encoding, and 编号 would not be found.
    ScopedEnvironment m_encoding {"MDBICONV", "GB18030"};
};

void TestCollectionReaders::jetTables_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QJsonArray>("columns");
    QTest::addColumn<QList<QJsonArray>>("rows");
    // Each listing gives one test row per table it declares. The database it describes has the
    // listing's name with .expected.jsonl replaced by .mdb.
    QDirIterator files(
        kFixtures, {u"*.expected.jsonl"_s}, QDir::Files, QDirIterator::Subdirectories);
    int tables = 0;
    while (files.hasNext()) {
        const QString expected = files.next();
        QMap<QString, QJsonArray> columns;
        QMap<QString, QList<QJsonArray>> rows;
        for (const QByteArray &line : readFile(expected).split('\n')) {
            if (line.isEmpty())
                continue;
            // A line with columns defines a table; any other line adds a row to its table.
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            const QString table = object[u"table"].toString();
            if (object.contains(u"columns"))
                columns[table] = object[u"columns"].toArray();
            else
                rows[table].append(object[u"row"].toArray());
        }
        QString file = expected;
        file.replace(u".expected.jsonl"_s, u".mdb"_s);
        for (auto it = columns.cbegin(); it != columns.cend(); ++it, ++tables) {
            QTest::addRow(
                "%s %s", qPrintable(QDir(kFixtures).relativeFilePath(file)), qPrintable(it.key()))
                << file << it.key() << it.value() << rows.value(it.key());
        }
    }
    // At least 9 tables must be found, so a missing or empty fixture directory fails instead of
    // running no rows.
    QCOMPARE_GE(tables, 9);
}

void TestCollectionReaders::jetTables()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QJsonArray, columns);
    QFETCH(QList<QJsonArray>, rows);
    const QByteArray bytes = readFile(file);
    const JetTable read = readJetTable(bytes, table);

    // Column names and types must match in order.
    QCOMPARE(read.columns.size(), columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i) {
        QCOMPARE(read.columns[i].name, columns[i][u"name"].toString());
        QCOMPARE(read.columns[i].type, columns[i][u"type"].toInt());
    }
    // Rows moved to overflow pages come in another order than the other reader's.
    QStringList expected, actual;
    for (const QJsonArray &row : rows)
        expected << json(row);
    for (const JetRow &row : read.rows) {
        // Every row must have been read without a recorded problem.
        QVERIFY2(row.problem.isEmpty(), qPrintable(row.problem));
        QJsonArray values;
        for (qsizetype i = 0; i < row.values.size(); ++i)
            values.append(expectedForm(row.values[i], read.columns[i].type));
        actual << json(values);
    }
    QCOMPARE(sortedRows(actual), sortedRows(expected));

    // Table data is also read through readCollection, whose records must equal the listing sorted
    // by id.
    if (table != u"data")
        return;
    QList<Recipe> recipes;
    for (const QJsonArray &row : rows)
        recipes.append({row[0].toInteger(), nullableText(row[1]), nullableText(row[2])});
    std::sort(recipes.begin(), recipes.end(),
        [](const Recipe &a, const Recipe &b) { return a.id < b.id; });
    QCOMPARE(readCollection(bytes), recipes);
}

void TestCollectionReaders::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const QByteArray recipes = readFile(kFixtures + u"/recipes-v2000.mdb"_s);
    // The headers of the memos of records 4 and 6: the first points at a chain of long-value
    // pages, the second at one row.
    const QByteArray memo4 = QByteArray::fromHex("ac0a0100001e0000");
    const QByteArray memo6 = QByteArray::fromHex("aa2a0000002f0000");
    // Put in place of a memo header's last four bytes, to make the memo point where no long-value
    // row lies, as the expected messages below state.
    const QByteArray pastTheEnd = QByteArray::fromHex("00ffff00");

    // Each row gives the bytes and the whole message that readCollection must throw: Chinese text
    // followed by the detail in parentheses.
    QTest::newRow("empty") << QByteArray() << u"文件是空的（no bytes）"_s;
    QTest::newRow("not a database")
        << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
        << u"既不是 Jet 或 SQLite 数据库，也不是收藏的文本源（Collection source: not valid UTF-8）"_s;
    // 10000 bytes is 2 pages and 1808 bytes, not a whole number of pages.
    QTest::newRow("Jet, cut inside a page")
        << recipes.first(10000) << u"Jet 数据库不完整（10000 bytes, not whole 4096-byte pages）"_s;
    // 16 whole pages stop before page 24, where table data is defined, so its structure cannot be
    // found.
    QTest::newRow("Jet, cut at a page")
        << recipes.first(16 * 4096) << u"表 data 的结构无法读出（no table definition）"_s;
    // Byte 0x14 is set to 0 here and to 2 below, and the expected messages name Jet 3 and ACE for
    // them.
    QTest::newRow("Jet 3") << patchedAt(recipes, 0x14, QByteArray(1, 0))
                           << u"不支持 Access 97 格式的数据库（Jet 3）"_s;
    QTest::newRow("ACE") << patchedAt(recipes, 0x14, QByteArray(1, 2))
                         << u"不支持 Access 2007 及以后的 accdb 数据库（ACE, version 2）"_s;
    QTest::newRow("Jet, no table data") << readFile(kFixtures + u"/access-written/test2V2000.mdb"_s)
                                        << u"没有表 data（no table \"data\"）"_s;
    // Table `data` is defined on page 24: its row count at 16, the first column's type at 75.
    const qsizetype definition = 24 * 4096;
    // The declared row count becomes 12, one more than the 11 rows actually stored.
    QTest::newRow("Jet, a row fewer than declared")
        << patchedAt(recipes, definition + 16, QByteArray::fromHex("0c"))
        << u"表 data 声明有 12 行，读出 11 行（declared 12 rows, read 11）"_s;
    // Changes the first column's type byte; the message reports the new type as not an integer.
    QTest::newRow("Jet, text in 编号") << patchedAt(recipes, definition + 75,
        QByteArray::fromHex("0a")) << u"列 编号 不是整数（column \"编号\" has Jet type 10）"_s;
    // 内容 becomes 内客 in its single UTF-16LE occurrence, so the column is not found.
    QTest::newRow("Jet, a column renamed") << patched(recipes, utf16le(u"内容"_s),
        utf16le(u"内客"_s)) << u"表 data 没有列 内容（no column \"内容\"）"_s;
    // Memo 4's header now points past the file's pages, so its chain cannot be followed.
    QTest::newRow("Jet, a memo's chain broken")
        << patched(recipes, memo4, memo4.first(4) + pastTheEnd)
        << u"编号为 4 的记录：列 内容：长文字无法完整读出（no long-value row at page 65535 row 0）"_s;
    // Damage that libmdb passes over without a changed value, and a file that repeats itself.
    QTest::newRow("Jet, two memos share a chain")
        << patched(recipes, memo6, memo4)
        << u"编号为 6 的记录：列 内容：长文字无法完整读出（page 30 row 0 is claimed by two values）"_s;
    // The fourth byte of memo 6's header is replaced with 04, which the reader reports as an
    // unknown flag.
    QTest::newRow("Jet, a memo's length with bits 24 to 29 set")
        << patched(recipes, memo6, memo6.first(3) + "\x04" + memo6.sliced(4))
        << u"编号为 6 的记录：列 内容：长文字无法完整读出（unknown flags 04 in its header）"_s;
    // Sets 0x4000 on the offset of page 47 row 0, the long-value row of memo 6, which then finds
    // no row.
    QTest::newRow("Jet, a memo's long-value row flagged deleted")
        << withRowFlag(recipes, 47, 0, 0x4000)
        << u"编号为 6 的记录：列 内容：长文字无法完整读出（no long-value row at page 47 row 0）"_s;
    // Table data's rows lie on page 28.
    QTest::newRow("Jet, a row flagged moved that nothing points to")
        << withRowFlag(recipes, 28, 0, 0x8000)
        << u"一行标为移来的行，却没有指向它的行（row 0 of page 28 flagged as moved, and no row points to it）"_s;
    // Raises row 0's variable column count to 3 against the table's 2.
    QTest::newRow("Jet, a row with more variable columns than its table")
        << withVariableColumnAdded(recipes, 28)
        << u"一行的结构与表的定义不符（row 0 of page 28: 3 variable columns, the table has 2）"_s;
    // With both memos broken, only the first problem is spelled out and the other is counted.
    QTest::newRow("Jet, two memos lost")
        << patched(patched(recipes, memo4, memo4.first(4) + pastTheEnd), memo6,
               memo6.first(4) + pastTheEnd)
        << u"编号为 4 的记录：列 内容：长文字无法完整读出（no long-value row at page 65535 row 0）；另有 1 条记录也有问题"_s;

    // table declares column types, while loose declares none, so SQLite keeps any value as given;
    // the rows below use that to store text or NULL in 编号.
    const QString table = u"CREATE TABLE data (编号 INTEGER PRIMARY KEY, 标题 TEXT, 内容 TEXT)"_s;
    const QString loose = u"CREATE TABLE data (编号, 标题, 内容)"_s;
    QTest::newRow("SQLite, no table data")
        << sqliteFile({u"CREATE TABLE recipes (编号 INTEGER, 标题 TEXT, 内容 TEXT)"_s})
        << u"没有表 data（no table \"data\"）"_s;
    // A view and a virtual table named data are both refused as not storing data.
    QTest::newRow("SQLite, data a view")
        << sqliteFile({u"CREATE VIEW data AS SELECT 1 AS 编号, '酒' AS 标题, '方' AS 内容"_s})
        << u"data 不是存储数据的表（a view, not a table）"_s;
    QTest::newRow("SQLite, data a virtual table")
        << sqliteFile({u"CREATE VIRTUAL TABLE data USING fts5(编号, 标题, 内容)"_s})
        << u"data 不是存储数据的表（a virtual, not a table）"_s;
    // 内容 is computed from 标题, so it is refused even though a row exists.
    QTest::newRow("SQLite, a generated column")
        << sqliteFile(
               {u"CREATE TABLE data (编号 INTEGER, 标题 TEXT, 内容 TEXT AS (标题 || 标题))"_s,
                   u"INSERT INTO data (编号, 标题) VALUES (1, '酒')"_s})
        << u"表 data 的列 内容 是计算出来的，不是存储的（generated column）"_s;
    // CAST from a blob gives a text value with a NUL byte inside it.
    QTest::newRow("SQLite, a NUL in a text")
        << sqliteFile(
               {table, u"INSERT INTO data VALUES (1, '酒', CAST(x'e696b900e696b9' AS TEXT))"_s})
        << u"编号为 1 的记录：文字含有 NUL 字符（NUL character）"_s;
    QTest::newRow("SQLite, a column missing")
        << sqliteFile({u"CREATE TABLE data (编号 INTEGER, 标题 TEXT)"_s})
        << u"表 data 没有列 内容（no column \"内容\"）"_s;
    QTest::newRow("SQLite, a column too many")
        << sqliteFile({u"CREATE TABLE data (编号 INTEGER, 标题 TEXT, 内容 TEXT, 备注 TEXT)"_s})
        << u"表 data 有多余的列 备注（unexpected column \"备注\"）"_s;
    QTest::newRow("SQLite, text in 编号")
        << sqliteFile({loose, u"INSERT INTO data VALUES ('一', '酒', '方')"_s})
        << u"一条记录：编号不是整数（a value of type text）"_s;
    QTest::newRow("SQLite, NULL 编号")
        << sqliteFile({loose, u"INSERT INTO data VALUES (NULL, '酒', '方')"_s})
        << u"一条记录：没有编号（NULL id）"_s;
    // The repeated 3 is found even though another id lies between the two.
    QTest::newRow("SQLite, duplicate 编号") << sqliteFile(
        {loose, u"INSERT INTO data VALUES (3, '酒', '方'), (2, '酒', '方'), (3, '酒', '方')"_s})
                                            << u"编号为 3 的记录：编号重复（duplicate id）"_s;
    // 255 characters pass and 256 fail, so 255 is the largest title allowed.
    QTest::newRow("SQLite, a title over 255 characters")
        << sqliteFile({table,
               u"INSERT INTO data VALUES (1, '%1', '方'), (2, '%2', '方')"_s.arg(
                   QString(255, u'酒'), QString(256, u'酒'))})
        << u"编号为 2 的记录：标题长于 255 个字符（title of 256 characters）"_s;
    // Record 1 has a blob for its content and record 2 a number for its title; the first is named
    // and the second counted.
    QTest::newRow("SQLite, a blob for a text")
        << sqliteFile({loose,
               u"INSERT INTO data VALUES (1, '酒', x'00'), (2, 5, '方'), (3, '酒', '方')"_s})
        << u"编号为 1 的记录：内容 不是文字（a value of type blob）；另有 1 条记录也有问题"_s;
    // Record 1's bytes are taken and record 2's are refused, so the check is per record.
    QTest::newRow("SQLite, bytes that are not UTF-8")
        << sqliteFile({loose,
               u"INSERT INTO data VALUES (1, CAST(x'e98592' AS TEXT), '方'), "
               u"(2, CAST(x'c0af' AS TEXT), '方')"_s})
        << u"编号为 2 的记录：标题 不是有效的 UTF-8（invalid UTF-8）"_s;
    // A page that claims more cells than it can hold: SQLite's own check finds it.
    QTest::newRow("SQLite, a damaged page")
        << patchedAt(sqliteFile({table, u"INSERT INTO data VALUES (1, '酒', '方')"_s}), 4096 + 3,
               QByteArray(1, '\x7f'))
        << u"SQLite 数据库已损坏（*** in database main ***\nPage 2: btreeInitPage() returns error code 11）"_s;
    // The file cut to its first 4096 bytes cannot be read at all.
    QTest::newRow("SQLite, cut short")
        << sqliteFile({table, u"INSERT INTO data VALUES (1, '酒', '方')"_s}).first(4096)
        << u"SQLite 数据库无法读出（database disk image is malformed）"_s;

    // Text rows are tried as a collection source once Jet and SQLite fail, so a parse error
    // carries the prefix. The last two rows parse and are then refused as records, without the
    // prefix.
    QTest::newRow("text, not three fields")
        << QByteArray("1\t酒\n")
        << u"既不是 Jet 或 SQLite 数据库，也不是收藏的文本源（Collection source, line 1: expected 3 fields, found 2）"_s;
    QTest::newRow("text, an id written with a plus")
        << QByteArray("+1\t酒\t方\n")
        << u"既不是 Jet 或 SQLite 数据库，也不是收藏的文本源（Collection source, line 1: the id is not a whole number）"_s;
    QTest::newRow("text, duplicate 编号")
        << QByteArray("1\t酒\t方\n1\t酒\t方\n")
        << u"既不是 Jet 或 SQLite 数据库，也不是收藏的文本源（Collection source, line 2: the id does not ascend）"_s;
    QTest::newRow("text, CR LF line ends")
        << QByteArray("1\t酒\t方\r\n")
        << u"既不是 Jet 或 SQLite 数据库，也不是收藏的文本源（Collection source, line 1: a raw CR (a CR is written \\r)）"_s;
    QTest::newRow("text, a raw CR inside a field")
        << QByteArray("1\t酒\r方\t方\n")
        << u"既不是 Jet 或 SQLite 数据库，也不是收藏的文本源（Collection source, line 1: a raw CR (a CR is written \\r)）"_s;
    // The length of 14 is given explicitly so that the NUL byte is kept.
    QTest::newRow("text, a NUL in a title") << QByteArray(
        "1\t酒\0酒\t方\n", 14) << u"编号为 1 的记录：文字含有 NUL 字符（NUL character）"_s;
    QTest::newRow("text, a title over 255 characters")
        << u"1\t%1\t方\n"_s.arg(QString(256, u'酒')).toUtf8()
        << u"编号为 1 的记录：标题长于 255 个字符（title of 256 characters）"_s;
}

void TestCollectionReaders::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // A read that succeeds fails the row and reports how many records came back.
    try {
        const QList<Recipe> recipes = readCollection(bytes);
        QFAIL(qPrintable(u"read %1 records"_s.arg(recipes.size())));
    } catch (const CollectionError &e) {
        QCOMPARE(e.message(), message);
    }
}

// The shipped collection in its two forms gives the same records.
void TestCollectionReaders::shippedCollection()
{
    // The text source and the embedded database must both give the same 955 records.
    const QByteArray source = readFile(QStringLiteral(FANGXIA_COLLECTION_SOURCE));
    const QList<Recipe> recipes = parseCollectionSource(source);
    QCOMPARE(recipes.size(), 955);
    QCOMPARE(readCollection(source), recipes);
    QCOMPARE(readCollection(readFile(QStringLiteral(FANGXIA_EMBEDDED_DATABASE))), recipes);
}

// NULL stays apart from empty, any whole number is an id and a replacement character in the
// text is kept, in the text source and the SQLite form alike, and the rows come ordered by 编号
// whatever order the table holds them in.
void TestCollectionReaders::nullAndEmpty()
{
    const QList<Recipe> recipes = {
        {-5, u"负编号"_s, u"AutoNumber 可以是负数"_s},
        {0, u"零"_s, u"方"_s},
        {1, std::nullopt, u""_s},
        {2, u""_s, std::nullopt},
        {3, u"\\N"_s, u"𠮷\t\r\n\\N"_s},
        {4, u"\uFFFD 是文字里真有的替换符"_s, u"方"_s},
        // A null QString is an empty text, not NULL.
        {5, u"空文"_s, QString()},
    };
    QCOMPARE(readCollection(formatCollectionSource(recipes)), recipes);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"collection.sqlite"_s);
    createCollectionDatabase(path, recipes);
    QCOMPARE(readCollection(readFile(path)), recipes);

    // The rows are inserted in the order 3, 1, 2 and must come back sorted. sliced(2, 3) picks the
    // records with ids 1, 2 and 3, and char(9, 13, 10) gives the tab, CR and LF of record 3's
    // text.
    QCOMPARE(
        readCollection(sqliteFile({u"CREATE TABLE data (编号, 标题, 内容)"_s,
            u"INSERT INTO data VALUES (3, '\\N', '𠮷' || char(9, 13, 10) || '\\N'), (1, NULL, ''), "
            u"(2, '', NULL)"_s})),
        recipes.sliced(2, 3));
}

// Jet's UTF-16 can hold half a pair, which UTF-8 and so both of the program's own forms cannot.
void TestCollectionReaders::loneSurrogate()
{
    try {
        // A lone high surrogate in the text must be refused by validation.
        validatedCollection({{7, u"酒"_s, QString(QChar(0xd842)) + u"方"_s, {}}});
        QFAIL("a lone surrogate was taken");
    } catch (const CollectionError &e) {
        QCOMPARE(
            e.message(), u"编号为 7 的记录：文字含有不成对的代理码元（lone UTF-16 surrogate）"_s);
    }
}

void TestCollectionReaders::jetText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");

    // Empty bytes decode to empty text without a problem.
    QTest::newRow("empty") << QByteArray() << QString() << QString();
    QTest::newRow("UTF-16LE with a pair and low bytes of 0")
        << QByteArray::fromHex("004e0067424e42d8b7df") << u"一最乂𠮷"_s << QString();
    QTest::newRow("compressed, one-byte characters only")
        << QByteArray::fromHex("fffe61e4") << u"aä"_s << QString();
    QTest::newRow("compressed, runs of both kinds")
        << QByteArray::fromHex("fffe4b56000c6f57570041") << u"KV漌块A"_s << QString();
    QTest::newRow("compressed, FF FE alone")
        << QByteArray::fromHex("fffe") << QString() << QString();
    QTest::newRow("odd length") << QByteArray::fromHex("410042") << QString()
                                << u"文字在半个字符处结束（UTF-16LE text of 3 bytes）"_s;
    QTest::newRow("compressed, cut inside a character")
        << QByteArray::fromHex("fffe41000c") << QString()
        << u"压缩文字在半个字符处结束（compressed text ends inside a character）"_s;
}

void TestCollectionReaders::jetText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, problem);
    // A row with a problem expects decodeJetText to throw exactly that message. Any other row
    // expects the text and no throw, so a missing throw fails at the QVERIFY.
    try {
        QCOMPARE(decodeJetText(bytes), text);
        QVERIFY(problem.isEmpty());
    } catch (const CollectionError &e) {
        QCOMPARE(e.message(), problem);
    }
}

void TestCollectionReaders::longValues_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("problem");

    // The rows below, at page 1 rows 0 to 3: a chain of two, one alone, a chain into itself.
    QTest::newRow("inline") << QByteArray::fromHex("03000080000000000000000061 6263")
                            << QByteArray("abc") << QString();
    QTest::newRow("empty inline") << QByteArray::fromHex("000000800000000000000000") << QByteArray()
                                  << QString();
    QTest::newRow("one page") << QByteArray::fromHex("050000400201000000000000")
                              << QByteArray("alone") << QString();
    QTest::newRow("chain") << QByteArray::fromHex("060000000001000000000000")
                           << QByteArray("abcdef") << QString();
    QTest::newRow("inline length wrong")
        << QByteArray::fromHex("04000080000000000000000061") << QByteArray()
        << u"长文字无法完整读出（inline value declares 4 bytes, holds 1）"_s;
    QTest::newRow("one page, length wrong")
        << QByteArray::fromHex("040000400201000000000000") << QByteArray()
        << u"长文字无法完整读出（declares 4 bytes, its row at page 1 row 2 holds 5）"_s;
    QTest::newRow("chain ends early")
        << QByteArray::fromHex("070000000001000000000000") << QByteArray()
        << u"长文字无法完整读出（the chain ends after 6 of 7 bytes）"_s;
    QTest::newRow("chain longer than declared")
        << QByteArray::fromHex("050000000001000000000000") << QByteArray()
        << u"长文字无法完整读出（declares 5 bytes, the chain holds more）"_s;
    QTest::newRow("chain loops") << QByteArray::fromHex("ff0000000301000000000000") << QByteArray()
                                 << u"长文字无法完整读出（the chain returns to page 1 row 3）"_s;
    QTest::newRow("no such row") << QByteArray::fromHex("050000400901000000000000") << QByteArray()
                                 << u"长文字无法完整读出（no long-value row at page 1 row 9）"_s;
    QTest::newRow("field shorter than its header")
        << QByteArray::fromHex("0500004009") << QByteArray()
        << u"长文字无法完整读出（a field of 5 bytes, shorter than its header）"_s;
}

void TestCollectionReaders::longValues()
{
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, value);
    QFETCH(QString, problem);
    // Keys 0x100 to 0x103 are the rows that the comment above places at page 1 rows 0 to 3.
    const QMap<quint32, QByteArray> rows = {
        {0x100, QByteArray::fromHex("01010000") + "abc"},
        {0x101, QByteArray::fromHex("00000000") + "def"},
        {0x102, QByteArray("alone")},
        {0x103, QByteArray::fromHex("03010000") + "loop"},
    };
    // An absent key gives nullopt, which the no such row case relies on.
    const JetRowReader readRow = [&](quint32 pageRow) -> std::optional<QByteArrayView> {
        const auto it = rows.find(pageRow);
        return it == rows.end() ? std::nullopt : std::optional<QByteArrayView>(*it);
    };
    try {
        // As in jetText, each row checks either the assembled bytes or the thrown message.
        QCOMPARE(assembleJetLongValue(field, readRow), value);
        QVERIFY(problem.isEmpty());
    } catch (const CollectionError &e) {
        QCOMPARE(e.message(), problem);
    }
}

// Runs with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestCollectionReaders)
#include "tst_collectionreaders.moc"
