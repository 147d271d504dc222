// The search keyword through the query layer against a real SQLite working copy, beside a model
// of its own: as typed, SQLite's own LIKE over title, text and keyword folded to one script; where
// that finds nothing, every word by the same LIKE; then, for a keyword of letters, every way of
// reading consecutive characters.
#include "adoconnection.h"
#include "adoquery.h"
#include "collectiondatabase.h"
#include "fuzzcheck.h"
#include "hantables.h"
#include "pinyinmatcher.h"
#include "recipequeries.h"
#include "scriptfold.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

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
    {20, QStringLiteral("乾姜"), QStringLiteral("干姜与幹部，头发与頭髮，痺痛")},
    // Long enough for the keyword scan's widest blocks, several of them a text.
    {21, QStringLiteral("长文：风湿骨痛与 Mixed CASE 的 under_score 标题"),
        QStringLiteral("當歸、人參各30克，Wine ABC 与 wine abc，含酒精50%的白酒，__%%，"
                       "治风湿骨痛；风寒湿痹、腰膝酸软者，每日2次，Tail_END 風濕 酒")},
    {22, QStringLiteral("五加皮酒"), QStringLiteral("人参、白术、川芎、阿胶，女贞子")},
};

// Each character folded as scriptfold.h says, the rest of the text as it is.
void fold(sqlite3_context *context, int, sqlite3_value **arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]));
    std::u32string folded
        = QString::fromUtf8(text, sqlite3_value_bytes(arguments[0])).toStdU32String();
    for (char32_t &c : folded)
        c = foldedScript(c);
    const QByteArray out = QString::fromStdU32String(folded).toUtf8();
    sqlite3_result_text(context, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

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
        sqlite3_create_function(reference, "fold", 1, SQLITE_UTF8, nullptr, fold, nullptr, nullptr);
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

// The rows in which SQLite's own LIKE finds every word, all folded, over a connection of its own.
QList<qint64> likeIds(const QStringList &words)
{
    sqlite3 *db = fixture().reference;
    sqlite3_stmt *statement = nullptr;
    require(sqlite3_prepare_v2(db,
                "SELECT 编号 FROM data WHERE fold(标题) LIKE fold(?1) OR fold(内容) LIKE fold(?1)",
                -1, &statement, nullptr)
            == SQLITE_OK,
        "the reference statement prepares");
    std::map<qint64, int> holding;
    for (const QString &word : words) {
        const QByteArray pattern = (u'%' + word + u'%').toUtf8();
        sqlite3_bind_text(statement, 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
        while (sqlite3_step(statement) == SQLITE_ROW)
            ++holding[sqlite3_column_int64(statement, 0)];
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    QList<qint64> out;
    for (const auto &[id, count] : holding) {
        if (count == words.size())
            out.append(id);
    }
    return out;
}

// Each character's toneless readings, from the table as it was made.
const std::map<char32_t, std::set<std::string>> &readings()
{
    static const auto table = [] {
        std::map<char32_t, std::set<std::string>> out;
        for (std::size_t i = 0; i < HanTables::kCharacterCount; ++i) {
            for (auto r = HanTables::kCharacters[i].first; r < HanTables::kCharacters[i + 1].first;
                 ++r) {
                const std::size_t syllable = HanTables::kReadings[r] / 8;
                const char *start = HanTables::kSyllableText + HanTables::kSyllableStarts[syllable];
                const auto length = std::size_t(HanTables::kSyllableStarts[syllable + 1]
                    - HanTables::kSyllableStarts[syllable] - 1);
                out[HanTables::kCharacters[i].character].insert(std::string(start, length));
            }
        }
        return out;
    }();
    return table;
}

// Whether some reading of the characters from `at` on spells letters exactly; with initials,
// whether the first letter of some reading of each spells them.
bool spells(const std::u32string &text, std::size_t at, const std::string &letters, bool initials)
{
    if (letters.empty())
        return true;
    if (at == text.size() || !readings().count(text[at]))
        return false;
    for (const std::string &reading : readings().at(text[at])) {
        const std::string spelt = initials ? reading.substr(0, 1) : reading;
        if (letters.compare(0, spelt.size(), spelt) == 0
            && spells(text, at + 1, letters.substr(spelt.size()), initials))
            return true;
    }
    return false;
}

bool spelledIn(const std::optional<QString> &value, const std::string &letters, bool initials)
{
    if (!value)
        return false;
    const std::u32string text = value->section(QChar(0), 0, 0).toStdU32String();
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (spells(text, at, letters, initials))
            return true;
    }
    return false;
}

// Where the keyword as typed finds nothing: its words, then, for letters alone, its readings.
// None for pinyin with spaces, tones or ü, which has no model here (the matcher's tests cover it).
std::optional<QList<qint64>> expectedIds(const QString &keyword)
{
    if (keyword.contains(QChar(0)) || !keyword.isValidUtf16())
        return {};
    if (const QList<qint64> asTyped = likeIds({keyword}); !asTyped.isEmpty())
        return asTyped;
    static const QRegularExpression spaces(QStringLiteral("[ \u3000]+"));
    const QStringList words = keyword.split(spaces, Qt::SkipEmptyParts);
    if (!words.isEmpty() && words != QStringList {keyword}) {
        if (const QList<qint64> all = likeIds(words); !all.isEmpty())
            return all;
    }
    static const QRegularExpression letters(QStringLiteral("^[A-Za-z]+$"));
    if (!letters.match(keyword).hasMatch()) {
        if (PinyinMatcher::of(keyword))
            return std::nullopt;
        return QList<qint64> {};
    }
    const std::string lower = keyword.toLower().toStdString();
    QList<qint64> out;
    for (const Recipe &row : kRows) {
        if (spelledIn(row.title, lower, false) || spelledIn(row.text, lower, false)
            || spelledIn(row.title, lower, true))
            out.append(row.id);
    }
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
    const std::optional<QList<qint64>> model = expectedIds(keyword);
    if (!model)
        return -1;
    const QList<qint64> &expected = *model;
    const auto searched = openSearch(fixture().query, keyword);
    require(bool(searched), "a short keyword is searched",
        codePoints(keyword) + u'\n' + searched.error());
    const QList<qint64> found = foundIds();
    require(found == expected, "the search finds exactly the rows LIKE matches",
        QStringLiteral("keyword:  %1\nexpected: %2\ngot:      %3")
            .arg(codePoints(keyword), listed(expected), listed(found)));
    return 0;
}
