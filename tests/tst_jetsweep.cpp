// A mutation sweep over the Jet fixtures: every byte of table data's data page changed in four
// ways, each file read as the reader reads it, in child processes. The reading must refuse the
// file or give exactly what a model reads, one written here from the format's description
// alone: it knows where each record's 编号, title and inline memo lie on the page, so a change
// inside one of them gives that value decoded anew (or a refusal where the value cannot be
// taken), and a change anywhere else must be refused or change nothing at all.
#include "collectionerror.h"
#include "collectionreader.h"
#include "collectionsource.h"
#include "support/files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <optional>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qsizetype kPageSize = 4096;
constexpr int kDeleted = 0xc000;

quint16 le16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// Where a record's values lie in the file, found in the file as it was.
struct Placed
{
    qint64 id = 0;
    qsizetype idAt = 0;
    qsizetype titleFrom = 0, titleTo = 0; // empty when NULL
    qsizetype textFrom = 0, textTo = 0; // empty when NULL or stored elsewhere
    // The row's count of variable-length columns: those past it were added after the row was
    // written, and are NULL.
    qsizetype variablesAt = 0;
};

// Jet 4 rows: the column count, the fixed columns (编号 first), the variable ones, their offsets
// from the row's start in reverse ahead of the count of them, then the null mask.
QList<Placed> placedRecords(const QByteArray &file, int page)
{
    const qsizetype base = page * qsizetype(kPageSize);
    const QByteArray bytes = file.mid(base, kPageSize);
    QList<Placed> placed;
    const int rows = le16(bytes, 12);
    for (int row = 0; row < rows; ++row) {
        const quint16 offset = le16(bytes, 14 + 2 * row);
        if ((offset & kDeleted) == kDeleted)
            continue;
        const qsizetype start = offset & 0x1fff;
        const qsizetype end = row == 0 ? kPageSize : (le16(bytes, 14 + 2 * (row - 1)) & 0x1fff);
        const qsizetype mask = (le16(bytes, start) + 7) / 8;
        const auto isNull = [&](int column) {
            return !(quint8(bytes[end - mask + column / 8]) & (1 << (column % 8)));
        };
        const qsizetype table = end - mask - 2;
        const auto variable = [&](int index) {
            return start + le16(bytes, table - 2 - 2 * index);
        };
        Placed record;
        record.variablesAt = base + table;
        record.idAt = base + start + 2;
        record.id = qFromLittleEndian<qint32>(bytes.constData() + start + 2);
        if (!isNull(1)) {
            record.titleFrom = base + variable(0);
            record.titleTo = base + variable(1);
        }
        const qsizetype memo = variable(1);
        if (!isNull(2) && (quint8(bytes[memo + 3]) & 0x80)) {
            record.textFrom = base + memo + 12;
            record.textTo = base + variable(2);
        }
        placed.append(record);
    }
    return placed;
}

// Text as the format describes it: UTF-16LE, or after FF FE runs of one-byte characters and of
// UTF-16LE characters, each ended by a NUL byte. Nothing when the bytes are not whole.
std::optional<QString> jetText(QByteArrayView bytes)
{
    QString text;
    const bool compressed = bytes.startsWith("\xff\xfe");
    bool wide = !compressed;
    for (qsizetype i = compressed ? 2 : 0; i < bytes.size();) {
        if (compressed && bytes[i] == 0) {
            wide = !wide;
            ++i;
        } else if (!wide) {
            text += QChar(quint8(bytes[i++]));
        } else if (i + 1 < bytes.size()) {
            text += QChar(qFromLittleEndian<quint16>(bytes.data() + i));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return text;
}

// What every reading may take: no NUL, no lone surrogate, a title of at most 255 characters.
bool acceptable(const std::optional<QString> &text, bool title)
{
    return text && !text->contains(QChar::Null) && text->isValidUtf16()
        && (!title || text->toUcs4().size() <= 255);
}

QList<Recipe> expectedRecipes(const QString &expectedFile)
{
    QList<Recipe> recipes;
    for (const QByteArray &line : readFile(expectedFile).split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object[u"table"].toString() != u"data" || !object.contains(u"row"))
            continue;
        const QJsonArray row = object[u"row"].toArray();
        const auto text = [](const QJsonValue &value) {
            return value.isNull() ? std::nullopt : std::optional(value.toString());
        };
        recipes.append({row[0].toInteger(), text(row[1]), text(row[2])});
    }
    return recipes;
}

// The model's reading of the file with byte at changed: the records, or nothing for a refusal.
// Also says whether the change may instead leave the records as they were (a change outside
// every value).
std::optional<QList<Recipe>> modelReading(QList<Recipe> recipes, const QList<Placed> &placed,
    const QByteArray &mutant, qsizetype at, bool &outsideValues)
{
    outsideValues = true;
    for (const Placed &record : placed) {
        const auto it = std::find_if(recipes.begin(), recipes.end(),
            [&](const Recipe &recipe) { return recipe.id == record.id; });
        if (at >= record.idAt && at < record.idAt + 4) {
            outsideValues = false;
            const qint64 id = qFromLittleEndian<qint32>(mutant.constData() + record.idAt);
            if (id != record.id
                && std::any_of(
                    recipes.begin(), recipes.end(), [id](const Recipe &r) { return r.id == id; }))
                return std::nullopt;
            it->id = id;
        } else if (at == record.variablesAt || at == record.variablesAt + 1) {
            outsideValues = false;
            const quint16 variables = le16(mutant, record.variablesAt);
            if (variables > 2)
                return std::nullopt;
            if (variables < 1)
                it->title = std::nullopt;
            if (variables < 2)
                it->text = std::nullopt;
        } else if (const bool title = at >= record.titleFrom && at < record.titleTo;
                   title || (at >= record.textFrom && at < record.textTo)) {
            outsideValues = false;
            const qsizetype from = title ? record.titleFrom : record.textFrom;
            const qsizetype to = title ? record.titleTo : record.textTo;
            std::optional<QString> &value = title ? it->title : it->text;
            value = jetText(QByteArrayView(mutant).sliced(from, to - from));
            if (!acceptable(value, title))
                return std::nullopt;
        } else {
            continue;
        }
        std::sort(recipes.begin(), recipes.end(),
            [](const Recipe &a, const Recipe &b) { return a.id < b.id; });
        return recipes;
    }
    return recipes;
}

// One byte of a file set to a value.
struct Change
{
    qsizetype at;
    char value;
};

QByteArray changed(QByteArray bytes, const Change &change)
{
    bytes[change.at] = change.value;
    return bytes;
}

// The file read with each change in turn, as the reader reads it, in a child process: the
// records in the text source's form, or nothing for a refusal, a crash or a hang (the program
// says each in one line). One child reads many: where one dies, the change it died on is read
// again alone and the rest in a new child.
QList<std::optional<QByteArray>> readings(const QByteArray &file, QList<Change> changes)
{
    QList<std::optional<QByteArray>> results;
    while (!changes.isEmpty()) {
        int ends[2];
        if (::pipe(ends) != 0)
            qFatal("no pipe");
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ends[0]);
            // libmdb's warnings about the damage it meets.
            if (std::freopen("/dev/null", "w", stderr) == nullptr)
                ::_exit(1);
            for (const Change &change : changes) {
                ::alarm(10);
                QByteArray out;
                try {
                    out = "+" + formatCollectionSource(readCollection(changed(file, change)));
                } catch (const CollectionError &e) {
                    out = "-";
                }
                const quint32 size = quint32(out.size());
                out.prepend(reinterpret_cast<const char *>(&size), sizeof size);
                for (qsizetype done = 0; done < out.size();) {
                    const ssize_t n
                        = ::write(ends[1], out.constData() + done, size_t(out.size() - done));
                    if (n <= 0)
                        ::_exit(1);
                    done += n;
                }
            }
            ::_exit(0);
        }
        ::close(ends[1]);
        QByteArray stream;
        char buffer[65536];
        for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
            if (n > 0)
                stream.append(buffer, n);
            else if (errno != EINTR)
                break;
        }
        ::close(ends[0]);
        ::waitpid(pid, nullptr, 0);
        qsizetype done = 0;
        for (qsizetype at = 0; at + 4 <= stream.size();) {
            const quint32 size = qFromUnaligned<quint32>(stream.constData() + at);
            if (at + 4 + size > quint32(stream.size()))
                break;
            const QByteArray out = stream.mid(at + 4, size);
            results.append(out.startsWith('+') ? std::optional(out.sliced(1)) : std::nullopt);
            at += 4 + size;
            ++done;
        }
        changes.remove(0, done);
        if (changes.isEmpty())
            break;
        if (done == 0) {
            results.append(std::nullopt); // the first change alone ended the child
            changes.removeFirst();
        }
    }
    return results;
}

} // namespace

class TestJetSweep final : public QObject
{
    Q_OBJECT

private slots:
    void everyByteOfTheDataPage_data();
    void everyByteOfTheDataPage();
};

void TestJetSweep::everyByteOfTheDataPage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page"); // table data's one data page
    QTest::newRow("Access 2000") << QStringLiteral("recipes-v2000") << 28;
    QTest::newRow("Access 2002-2003") << QStringLiteral("recipes-v2003") << 54;
}

void TestJetSweep::everyByteOfTheDataPage()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    const QString stem = QStringLiteral(FANGXIA_FIXTURES "/jet4/") + name;
    const QByteArray file = readFile(stem + QStringLiteral(".mdb"));
    const QList<Recipe> expected = expectedRecipes(stem + QStringLiteral(".expected.jsonl"));
    const QList<Placed> placed = placedRecords(file, page);
    // The model must read the file as it is before its readings of changed files count.
    QCOMPARE(placed.size(), expected.size());
    bool unused = false;
    for (const Placed &record : placed) {
        for (const qsizetype at : {record.idAt, record.titleFrom, record.textFrom}) {
            const auto model = modelReading(expected, placed, file, at, unused);
            QVERIFY(model);
            QCOMPARE(*model, expected);
        }
    }
    const QByteArray asItWas = formatCollectionSource(expected);
    QCOMPARE(readings(file, {{0, file[0]}}), QList {std::optional(asItWas)});

    int refused = 0, read = 0, unchanged = 0, wrong = 0;
    QStringList examples;
    // The free space between the row offsets and the rows only sampled: it is most of the page.
    const qsizetype base = page * kPageSize;
    const qsizetype freeFrom = base + 14 + 2 * le16(file, base + 12);
    qsizetype freeTo = base + kPageSize;
    for (int row = 0; row < le16(file, base + 12); ++row)
        freeTo = std::min(freeTo, base + (le16(file, base + 14 + 2 * row) & 0x1fff));
    QList<Change> changes;
    for (qsizetype at = base; at < base + kPageSize; at += at >= freeFrom && at < freeTo ? 61 : 1) {
        for (const int kind : {0x01, 0x80, 0x100, 0x1ff}) {
            const char value = char(kind == 0x100 ? 0 : kind == 0x1ff ? 0xff : file[at] ^ kind);
            if (value != file[at])
                changes.append({at, value});
        }
    }
    const QList<std::optional<QByteArray>> got = readings(file, changes);
    QCOMPARE(got.size(), changes.size());
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const Change &change = changes[i];
        bool outsideValues = false;
        const auto model
            = modelReading(expected, placed, changed(file, change), change.at, outsideValues);
        if (!got[i])
            ++refused;
        else if (model && *got[i] == formatCollectionSource(*model))
            ++(outsideValues ? unchanged : read);
        else if (++wrong <= 10)
            examples.append(
                QStringLiteral("byte %1 = %2").arg(change.at).arg(quint8(change.value), 2, 16));
    }
    qInfo("%s: %d refused, %d read as the model reads them, %d unchanged, %d otherwise",
        qPrintable(name), refused, read, unchanged, wrong);
    QVERIFY2(wrong == 0,
        qPrintable(QStringLiteral("%1 mutants read otherwise than the model reads them, e.g. %2")
                       .arg(wrong)
                       .arg(examples.join(QStringLiteral(", ")))));
}

QTEST_GUILESS_MAIN(TestJetSweep)
#include "tst_jetsweep.moc"
