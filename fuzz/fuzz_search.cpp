// The search keyword through the query layer against a real SQLite working copy: it finds
// exactly the rows in which SQLite's own LIKE finds the keyword or one of its forms in the other
// Chinese script.
#include "adoconnection.h"
#include "adoquery.h"
#include "collectiondatabase.h"
#include "fuzzcheck.h"
#include "recipequeries.h"
#include "scriptforms.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <sqlite3.h>

namespace {

// Each row stands for a kind of character that LIKE or the binding could get wrong.
const QList<Recipe> kRows = {
    {1, QStringLiteral("百分酒"), QStringLiteral("含酒精50%的白酒")},
    {2, QStringLiteral("a_b酒"), QStringLiteral("下划线_与 under_score")},
    {3, QStringLiteral("引号'单'"), QStringLiteral("名曰\"老窖\"")},
    {4, QStringLiteral("[注]方"), QStringLiteral("反斜杠\\与 [括号] \\%")},
    {5, QStringLiteral("Wine ABC"), QStringLiteral("Mixed Case xyz")},
    {6, QStringLiteral("wine abc"), QStringLiteral("lower case XYZ")},
    {7, QStringLiteral("全角　空格"), QStringLiteral("U+3000　in　text")},
    {8, QStringLiteral("木瓜酒"), std::nullopt},
    {9, QStringLiteral("空内容"), QStringLiteral("")},
    {10, QStringLiteral("ÄÖÜ酒"), QStringLiteral("äöü ß")},
    {11, QStringLiteral("😀表情"), QStringLiteral("𝄞 clef 😀")},
    {12, QStringLiteral("e\u0301组合"), QStringLiteral("combining é")},
    {13, QStringLiteral("ＡＢＣ全角"), QStringLiteral("ｗｉｎｅ")},
    {14, QStringLiteral("%_%"), QStringLiteral("__%%")},
    {15, QStringLiteral("人参酒"), QStringLiteral("人参30克。【功效】补气。#檀溪书屋<br>")},
    {16, QStringLiteral("tab\there"), QStringLiteral("line\nbreak\r\nend")},
    {17, QStringLiteral("   "), QStringLiteral(" ")},
    {18, QStringLiteral("風濕酒"), QStringLiteral("當歸、人參各30克，治风湿")},
    {19, QStringLiteral("前") + QChar(0) + QStringLiteral("后"), QStringLiteral("NUL") + QChar(0)},
    {20, QStringLiteral("乾姜"), QStringLiteral("干姜与幹部，头发与頭髮")},
    // Long enough for the keyword scan's widest blocks, several of them a text.
    {21, QStringLiteral("长文：风湿骨痛与 Mixed CASE 的 under_score 标题"),
        QStringLiteral("當歸、人參各30克，Wine ABC 与 wine abc，含酒精50%的白酒，__%%，"
                       "治风湿骨痛；风寒湿痹、腰膝酸软者，每日2次，Tail_END 風濕 酒")},
};

struct Fixture
{
    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("KV.dll"));
        createCollectionDatabase(path, kRows);
        connection.setDatabaseFile(path);
        require(sqlite3_open_v2(
                    QFile::encodeName(path).constData(), &reference, SQLITE_OPEN_READONLY, nullptr)
                == SQLITE_OK,
            "the reference connection opens");
    }
    ~Fixture() { sqlite3_close(reference); }

    int argc = 1;
    char name[16] = "fuzz_search";
    char *argv[2] = {name, nullptr};
    QCoreApplication app {argc, argv};
    QTemporaryDir dir;
    AdoConnection connection;
    AdoQuery query {&connection};
    sqlite3 *reference = nullptr;
};

// Built on first use, so that it goes at exit before the Qt globals it came to use.
Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

// The rows in which SQLite's own LIKE finds one of the keyword's forms, form by form, over a
// connection of its own.
QList<qint64> expectedIds(const QString &keyword)
{
    if (keyword.contains(QChar(0)))
        return {};
    sqlite3 *db = fixture().reference;
    sqlite3_stmt *statement = nullptr;
    require(sqlite3_prepare_v2(db, "SELECT 编号 FROM data WHERE 标题 LIKE ?1 OR 内容 LIKE ?1", -1,
                &statement, nullptr)
            == SQLITE_OK,
        "the reference statement prepares");
    QList<qint64> out;
    for (const QString &form : ScriptForms::installed().of(keyword)) {
        const QByteArray pattern = (u'%' + form + u'%').toUtf8();
        sqlite3_bind_text(statement, 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
        while (sqlite3_step(statement) == SQLITE_ROW)
            out.append(sqlite3_column_int64(statement, 0));
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The rows that the query holds.
QList<qint64> foundIds()
{
    QList<qint64> out;
    for (int row = 0; row < fixture().query.recordCount(); ++row)
        out.append(fixture().query.value(row, RecipeColumn::Number).toLongLong());
    std::sort(out.begin(), out.end());
    return out;
}

QString listed(const QList<qint64> &ids)
{
    QStringList out;
    for (const qint64 id : ids)
        out.append(QString::number(id));
    return u'[' + out.join(u',') + u']';
}

QString codePoints(const QString &text)
{
    QStringList out;
    for (const char32_t c : text.toStdU32String())
        out.append(QStringLiteral("U+%1").arg(quint32(c), 4, 16, QChar(u'0')).toUpper());
    return out.join(u' ');
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A search box holds a line, not a book; the engine's own pattern limit is far beyond this.
    if (size > 300)
        return -1;
    const QString keyword
        = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<qint64> expected = expectedIds(keyword);
    const Outcome searched = openSearch(fixture().query, keyword);
    require(bool(searched), "a short keyword is searched",
        codePoints(keyword) + u'\n' + searched.error());
    const QList<qint64> found = foundIds();
    require(found == expected, "the search finds exactly the rows LIKE matches",
        QStringLiteral("keyword:  %1\nexpected: %2\ngot:      %3")
            .arg(codePoints(keyword), listed(expected), listed(found)));
    return 0;
}
