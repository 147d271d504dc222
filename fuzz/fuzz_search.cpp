// The search keyword through the query layer against a real SQLite working copy, compared with
// a plain scan of the same rows by SQLite's LIKE rules.
#include "adoconnection.h"
#include "adoquery.h"
#include "collectiondatabase.h"
#include "fuzzcheck.h"
#include "recipequeries.h"
#include "storeerror.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>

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
};

struct Fixture
{
    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("KV.dll"));
        createCollectionDatabase(path, kRows);
        connection.setDataSource(path);
    }

    int argc = 1;
    char name[16] = "fuzz_search";
    char *argv[2] = {name, nullptr};
    QCoreApplication app {argc, argv};
    QTemporaryDir dir;
    AdoConnection connection;
    AdoQuery query {&connection};
};

// Built on first use, so that it goes at exit before the Qt globals it came to use.
Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

char32_t folded(char32_t c)
{
    return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

// % is any run, _ any one character, ASCII letters match either case, everything else itself.
bool like(std::u32string_view pattern, std::u32string_view text)
{
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::u32string_view::npos;
    std::size_t resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == U'%') {
            star = p++;
            resume = t;
        } else if (p < pattern.size()
            && (pattern[p] == U'_' || folded(pattern[p]) == folded(text[t]))) {
            ++p;
            ++t;
        } else if (star != std::u32string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'%')
        ++p;
    return p == pattern.size();
}

QList<qint64> expectedIds(const QString &keyword)
{
    if (keyword.contains(QChar(0)))
        return {};
    const std::u32string pattern = (u'%' + keyword + u'%').toStdU32String();
    QList<qint64> out;
    for (const Recipe &row : kRows) {
        if (like(pattern, row.title.value_or(QString()).toStdU32String())
            || (row.text && like(pattern, row.text->toStdU32String())))
            out.append(row.id);
    }
    return out;
}

QList<qint64> foundIds(const QString &keyword)
{
    openSearch(fixture().query, keyword);
    QList<qint64> out;
    for (int row = 0; row < fixture().query.recordCount(); ++row)
        out.append(fixture().query.value(row, 0).toLongLong());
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
    QList<qint64> found;
    try {
        found = foundIds(keyword);
    } catch (const StoreError &e) {
        require(false, "a short keyword is searched", codePoints(keyword) + u'\n' + e.message());
    }
    require(found == expected, "the search finds exactly the rows LIKE matches",
        QStringLiteral("keyword:  %1\nexpected: %2\ngot:      %3")
            .arg(codePoints(keyword), listed(expected), listed(found)));
    return 0;
}
