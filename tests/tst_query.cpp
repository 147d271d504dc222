// The query: snapshot, current row, edits posted by key, and the search statement's matching.
#include "adoconnection.h"
#include "adoquery.h"
#include "collectiondatabase.h"
#include "recipequeries.h"
#include "support/testenv.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Five recipes that init writes into a new KV.dll for each test, keyed 1 to 5. Recipe 2 has a NULL
// text. The others hold what the search rows need: a percent sign, both kinds of quote, an
// underscore, a bracket, a backslash, and the ASCII letters BR at the very end of a text.
const QList<Recipe> kFixture = {
    {1, QStringLiteral("人参酒"), QStringLiteral("人参30克，白酒500毫升。")},
    {2, QStringLiteral("木瓜酒"), std::nullopt},
    {3, QStringLiteral("百分酒"), QStringLiteral("含酒精50%的白酒")},
    {4, QStringLiteral("引号酒"), QStringLiteral("名曰\"老窖\"，又称'陈酿'")},
    {5, QStringLiteral("符号酒"), QStringLiteral("a_b [注] c\\d BR")},
};

// Reads the Number column of every snapshot row in row order. Comparing the result with a list
// therefore checks both which keys are present and their order. It returns an empty list when
// recordCount is 0.
QList<qint64> ids(const AdoQuery &query)
{
    QList<qint64> out;
    for (int row = 0; row < query.recordCount(); ++row)
        out.append(query.value(row, RecipeColumn::Number).toLongLong());
    return out;
}

} // namespace

// Each test gets its own temporary folder, database file, connection and query from init. Edits
// made in one test, and rows deleted in another, never reach the next test.
class TestQuery final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openTakesSnapshot();
    void snapshotKeepsEveryText();
    void releasedPagesAreReadAgain();
    void closedDataSetRefuses_data();
    void closedDataSetRefuses();
    void openWithoutDatabaseFile_data();
    void openWithoutDatabaseFile();
    void moveByClamps_data();
    void moveByClamps();
    void searchMatchesLikeLike_data();
    void searchMatchesLikeLike();
    void searchInEitherScript_data();
    void searchInEitherScript();
    void searchTriesWordsThenPinyin_data();
    void searchTriesWordsThenPinyin();
    void editIsPostedWhenTheRowIsLeft();
    void cancelRestoresTheRow();
    void keyCannotBeEdited();
    void insertedRowGetsNextKey();
    void blankInsertedRowIsDropped();
    void deleteRemovesTheRow();
    void refusedEditStaysInEdit_data();
    void refusedEditStaysInEdit();
    void changesGoToTheStatementsTable();

private:
    // Asks the file itself, through titleOnDisk, rather than the query. The answer shows what has
    // been posted, not what the snapshot holds. The tests expect "<no row>" for a key that is not
    // in the file.
    QString titleInFile(qint64 id);

    // Owns the folder that holds the database file the connection is set to, so it is released
    // last in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AdoConnection> m_connection;
    std::unique_ptr<AdoQuery> m_query;
};

// The query is left closed on purpose: closedDataSetRefuses depends on that. The object names
// matter because refusal messages begin with them, as in "ADOQuery1: …" and "ADOConnection1: …".
void TestQuery::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString path = m_dir->filePath(QStringLiteral("KV.dll"));
    createCollectionDatabase(path, kFixture);
    m_connection = std::make_unique<AdoConnection>();
    m_connection->setObjectName(QStringLiteral("ADOConnection1"));
    m_connection->setDatabaseFile(path);
    m_query = std::make_unique<AdoQuery>(m_connection.get());
    m_query->setObjectName(QStringLiteral("ADOQuery1"));
}

void TestQuery::cleanup()
{
    // Torn down in reverse order of creation. The query was built on the connection's pointer, so
    // it goes before the connection. The connection goes before the folder that holds its file.
    m_query.reset();
    m_connection.reset();
    m_dir.reset();
}

QString TestQuery::titleInFile(qint64 id)
{
    return titleOnDisk(m_connection->databaseFile(), id);
}

void TestQuery::openTakesSnapshot()
{
    // countRecipes works on a query that has never been opened and counts in the file. The open
    // that follows loads all five rows in key order and makes row 0 current.
    QCOMPARE(countRecipes(*m_query).value(), 5);
    QVERIFY(openAllRecipes(*m_query));
    QCOMPARE(m_query->recordCount(), 5);
    QCOMPARE(m_query->fieldCount(), 3);
    QCOMPARE(m_query->fieldName(RecipeColumn::Number), QStringLiteral("编号"));
    QCOMPARE(m_query->fieldName(RecipeColumn::Title), QStringLiteral("标题"));
    QCOMPARE(m_query->fieldName(RecipeColumn::Text), QStringLiteral("内容"));
    QCOMPARE(ids(*m_query), (QList<qint64> {1, 2, 3, 4, 5}));
    QCOMPARE(m_query->currentRow(), 0);
    // Row 1 is recipe 2, whose text is std::nullopt, so the cell must read as a null QVariant
    // rather than an empty string.
    QVERIFY(m_query->value(1, RecipeColumn::Text).isNull());

    // A snapshot: rows deleted behind its back are still there until it opens again.
    runOnDisk(m_connection->databaseFile(), QStringLiteral("DELETE FROM data"));
    // The DELETE happened in the file after the snapshot was taken, so the count is still 5. Only
    // the reopen at the next line sees the empty table. An empty set then reports current row -1.
    QCOMPARE(m_query->recordCount(), 5);
    QVERIFY(openListing(*m_query));
    QVERIFY(m_query->isEmpty());
    QCOMPARE(m_query->currentRow(), -1);
    QCOMPARE(countRecipes(*m_query).value(), 0);
}

// Start-up gives back SQLite's cached pages once the listing is taken: the snapshot keeps its
// rows, and the statements after it read the file again.
void TestQuery::releasedPagesAreReadAgain()
{
    QVERIFY(m_connection->releaseCachedPages()); // not open yet: nothing to give back
    QVERIFY(openListing(*m_query));
    // Releasing after the listing must not drop the connection or the snapshot rows. The checks
    // that follow read both.
    QVERIFY(m_connection->releaseCachedPages());
    QVERIFY(m_connection->isConnected());
    QCOMPARE(ids(*m_query), (QList<qint64> {1, 2, 3, 4, 5}));
    QCOMPARE(m_query->value(0, RecipeColumn::Text).toString(), kFixture[0].text.value());
    // Key 2 is deleted behind the connection's back. The count of 4 and the listing {1, 3, 4, 5}
    // can only come from reading the file again, not from pages cached before the release.
    runOnDisk(m_connection->databaseFile(), QStringLiteral("DELETE FROM data WHERE 编号 = 2"));
    QCOMPARE(countRecipes(*m_query).value(), 4);
    QVERIFY(openListing(*m_query));
    QCOMPARE(ids(*m_query), (QList<qint64> {1, 3, 4, 5}));
}

void TestQuery::snapshotKeepsEveryText()
{
    // Texts of every size, a megabyte and more among them, with empty and NULL ones between.
    QList<Recipe> recipes;
    // Text lengths follow id % 7 × 200, for example 1000 characters for id 5. The character also
    // changes with id. Ids 1, 1001 and 2001 are checked first and get 600 000 + id copies of 酒,
    // about 1.8 MB each. Ids ending in 3 get an empty string and ids ending in 4 get NULL, so both
    // kinds of blank sit between long texts.
    for (int id = 1; id <= 3000; ++id) {
        std::optional<QString> text = QString(id % 7 * 200, QChar(u'一' + id % 500)) + u'。';
        if (id % 1000 == 1)
            text = QString(600'000 + id, u'酒'); // 1.8 MB of UTF-8
        else if (id % 10 == 3)
            text = QStringLiteral("");
        else if (id % 10 == 4)
            text = std::nullopt;
        recipes.append({id, QStringLiteral("第%1方").arg(id), text});
    }
    const QString path = m_dir->filePath(QStringLiteral("large.db"));
    createCollectionDatabase(path, recipes);
    m_connection->setDatabaseFile(path);

    // The second round opens a new listing over a query that already holds a large snapshot. Every
    // text must still come back whole.
    for (int round = 0; round < 2; ++round) { // a second snapshot in place of the first
        QVERIFY(openListing(*m_query));
        QCOMPARE(m_query->recordCount(), recipes.size());
        for (int row = 0; row < recipes.size(); ++row) {
            const Recipe &recipe = recipes[row];
            QCOMPARE(m_query->value(row, RecipeColumn::Title).toString(), recipe.title);
            const QVariant text = m_query->value(row, RecipeColumn::Text);
            // Nullness must match exactly, so an empty text never reads as NULL and a NULL never
            // reads as empty.
            QCOMPARE(text.isNull(), !recipe.text.has_value());
            if (recipe.text)
                QCOMPARE(text.toString(), *recipe.text);
        }
    }
}

// Each row turns one operation into the message it failed with. The fixture query is never opened
// here, so all five rows must hit the same closed-dataset refusal.
void TestQuery::closedDataSetRefuses_data()
{
    // Each operation gives the message it failed with.
    using Operation = std::function<QString(AdoQuery &)>;
    QTest::addColumn<Operation>("operation");
    QTest::newRow("moveBy") << Operation([](AdoQuery &q) { return q.moveBy(1).error(); });
    QTest::newRow("field") << Operation(
        [](AdoQuery &q) { return q.field(RecipeColumn::Text).error(); });
    QTest::newRow("setValue") << Operation(
        [](AdoQuery &q) { return q.setValue(RecipeColumn::Title, QStringLiteral("x")).error(); });
    QTest::newRow("insert") << Operation([](AdoQuery &q) { return q.insert().error(); });
    QTest::newRow("delete") << Operation([](AdoQuery &q) { return q.deleteCurrent().error(); });
}

void TestQuery::closedDataSetRefuses()
{
    QFETCH(std::function<QString(AdoQuery &)>, operation);
    QCOMPARE(operation(*m_query),
        QStringLiteral("ADOQuery1: Cannot perform this operation on a closed dataset"));
}

// Two ways of having no file. In the first, the name was never set, which gives the connection's
// missing-string message. In the second, the name points to a file that does not exist, which
// gives an open error.
void TestQuery::openWithoutDatabaseFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("never set") << QString()
                               << QStringLiteral(
                                      "ADOConnection1: Missing Connection or ConnectionString");
    // A working copy that has gone is not made again as an empty database.
    QTest::newRow("gone") << QStringLiteral("gone.dll")
                          << QStringLiteral("ADOConnection1: unable to open database file");
}

// A local connection and query are used so the fixture's file plays no part. The final check makes
// sure a failed open left no new empty database behind.
void TestQuery::openWithoutDatabaseFile()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    AdoConnection connection;
    connection.setObjectName(QStringLiteral("ADOConnection1"));
    if (!name.isEmpty())
        connection.setDatabaseFile(m_dir->filePath(name));
    AdoQuery query(&connection);
    QCOMPARE(openAllRecipes(query).error(), message);
    QVERIFY(!query.isActive());
    QVERIFY(!connection.isConnected());
    if (!name.isEmpty())
        QVERIFY(!QFile::exists(m_dir->filePath(name)));
}

// Five rows, so rows run from 0 to 4 and moves clamp to that range. For example, 2 + 100 lands on
// 4 and 0 − 1 stays at 0. A clamped move still succeeds, as the QVERIFY on moveBy requires.
void TestQuery::moveByClamps_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("to");
    QTest::newRow("forward") << 1 << 1 << 2;
    QTest::newRow("back") << 1 << -1 << 0;
    QTest::newRow("past the last") << 4 << 1 << 4;
    QTest::newRow("before the first") << 0 << -1 << 0;
    QTest::newRow("far") << 2 << 100 << 4;
}

void TestQuery::moveByClamps()
{
    QFETCH(int, from);
    QFETCH(int, distance);
    QFETCH(int, to);
    QVERIFY(openAllRecipes(*m_query));
    QVERIFY(m_query->moveTo(from));
    QVERIFY(m_query->moveBy(distance));
    QCOMPARE(m_query->currentRow(), to);
}

// % and _ act as LIKE wildcards. Every other character is literal, including quotes, [ and
// backslash. ASCII letters ignore case. _ stands for one character, not one byte: "人_30" matches
// 人参30. "BR_" finds nothing because BR ends recipe 5's text. The injection text is simply looked
// for as text.
void TestQuery::searchMatchesLikeLike_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QList<qint64>>("found");
    QTest::newRow("in a title") << "人参" << QList<qint64> {1};
    QTest::newRow("in a text only") << "白酒" << QList<qint64> {1, 3};
    QTest::newRow("% matches any run") << "%" << QList<qint64> {1, 2, 3, 4, 5};
    QTest::newRow("_ matches one character") << "a_b" << QList<qint64> {5};
    QTest::newRow("_ in between") << "人_酒" << QList<qint64> {1};
    QTest::newRow("apostrophe is a character") << "'陈酿'" << QList<qint64> {4};
    QTest::newRow("double quote is a character") << "\"老窖\"" << QList<qint64> {4};
    QTest::newRow("injection finds nothing") << "' OR 1=1 --" << QList<qint64> {};
    QTest::newRow("[ is a character") << "[注]" << QList<qint64> {5};
    QTest::newRow("backslash is a character") << "c\\d" << QList<qint64> {5};
    QTest::newRow("ASCII letters ignore case") << "br" << QList<qint64> {5};
    QTest::newRow("spaces are not trimmed") << " c" << QList<qint64> {5};
    QTest::newRow("no match") << "鹿茸" << QList<qint64> {};
    QTest::newRow("% between words") << "人参%毫升" << QList<qint64> {1};
    QTest::newRow("% keeps the order") << "毫升%人参" << QList<qint64> {};
    QTest::newRow("_ is a character, not a byte") << "人_30" << QList<qint64> {1};
    QTest::newRow("_ at the end needs a character") << "BR_" << QList<qint64> {};
    QTest::newRow("case ignored beside a wildcard") << "A_B" << QList<qint64> {5};
    QTest::newRow("only wildcards") << "%%" << QList<qint64> {1, 2, 3, 4, 5};
}

// openSearch succeeds even when no row matches, so the empty rows are checked through ids and not
// through a failure.
void TestQuery::searchMatchesLikeLike()
{
    QFETCH(QString, keyword);
    QFETCH(QList<qint64>, found);
    QVERIFY(openSearch(*m_query, keyword));
    QCOMPARE(ids(*m_query), found);
}

// Traditional characters in the keyword match simplified text. For example, 人參 finds 人参 in recipe
// 1, including next to % and _: in "參_0", the _ covers the 3 of 参30. ASCII keywords are
// unaffected.
void TestQuery::searchInEitherScript_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QList<qint64>>("found");
    QTest::newRow("traditional finds simplified") << "人參" << QList<qint64> {1};
    QTest::newRow("mixed scripts") << "人參酒" << QList<qint64> {1};
    QTest::newRow("with a wildcard") << "參%克" << QList<qint64> {1};
    QTest::newRow("beside _") << "參_0" << QList<qint64> {1};
    QTest::newRow("ASCII only") << "BR" << QList<qint64> {5};
    QTest::newRow("no traditional form in the texts") << "鹿茸" << QList<qint64> {};
}

void TestQuery::searchInEitherScript()
{
    QFETCH(QString, keyword);
    QFETCH(QList<qint64>, found);
    const Result<std::optional<SearchWay>> searched = openSearch(*m_query, keyword);
    QVERIFY2(searched, qPrintable(searched.error()));
    // The returned way is present only when some way found rows. An empty optional means nothing
    // matched.
    QCOMPARE(searched.value().has_value(), !found.isEmpty());
    QCOMPARE(ids(*m_query), found);
}

// The words and the pinyin only where the keyword as typed finds nothing; the query holds the
// first way's rows that found any, and the last way's empty result where none did.
void TestQuery::searchTriesWordsThenPinyin_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<std::optional<SearchWay>>("way");
    QTest::addColumn<QList<qint64>>("found");
    QTest::newRow("as typed") << "人参" << std::optional(SearchWay::AsTyped) << QList<qint64> {1};
    // The full-width space splits words just as an ASCII space does. 木瓜酒 holds no space, so the
    // keyword as typed fails, while the words 木瓜 and 酒 both appear in the title.
    QTest::newRow("words apart in a title")
        << "木瓜　酒" << std::optional(SearchWay::Words) << QList<qint64> {2};
    QTest::newRow("words, every one")
        << "人参 白酒" << std::optional(SearchWay::Words) << QList<qint64> {1};
    // All words must match in one recipe. With 鹿茸 missing, no way finds anything and the optional
    // is empty.
    QTest::newRow("words, one missing")
        << "人参 鹿茸" << std::optional<SearchWay>() << QList<qint64> {};
    // As typed, the trailing space matches nothing. Split into words, the empty word is dropped,
    // so 木瓜 alone finds recipe 2.
    QTest::newRow("a trailing space")
        << "木瓜 " << std::optional(SearchWay::Words) << QList<qint64> {2};
    QTest::newRow("pinyin") << "renshen" << std::optional(SearchWay::Pinyin) << QList<qint64> {1};
    QTest::newRow("pinyin with tones")
        << "rén shēn" << std::optional(SearchWay::Pinyin) << QList<qint64> {1};
    // mgj is made of the initials of mù guā jiǔ, the pinyin of the title 木瓜酒.
    QTest::newRow("initials in a title")
        << "mgj" << std::optional(SearchWay::Pinyin) << QList<qint64> {2};
    // BR already matches as typed, so the pinyin way is never reached.
    QTest::newRow("letters the texts hold")
        << "BR" << std::optional(SearchWay::AsTyped) << QList<qint64> {5};
    QTest::newRow("neither") << "' OR 1=1 --" << std::optional<SearchWay>() << QList<qint64> {};
}

void TestQuery::searchTriesWordsThenPinyin()
{
    QFETCH(QString, keyword);
    QFETCH(std::optional<SearchWay>, way);
    QFETCH(QList<qint64>, found);
    const Result<std::optional<SearchWay>> searched = openSearch(*m_query, keyword);
    QVERIFY2(searched, qPrintable(searched.error()));
    QCOMPARE(searched.value(), way);
    QCOMPARE(ids(*m_query), found);
}

// setValue changes the snapshot at once and enters Edit, but the file keeps the old title. Only
// leaving the row, here with moveBy, posts the change and returns to Browse. The reopen shows that
// the change was stored.
void TestQuery::editIsPostedWhenTheRowIsLeft()
{
    QVERIFY(openListing(*m_query));
    QVERIFY(m_query->setValue(RecipeColumn::Title, QStringLiteral("新人参酒")));
    QCOMPARE(m_query->state(), AdoQuery::State::Edit);
    QCOMPARE(m_query->value(0, RecipeColumn::Title).toString(), QStringLiteral("新人参酒"));
    QCOMPARE(titleInFile(1), QStringLiteral("人参酒"));
    QVERIFY(m_query->moveBy(1));
    QCOMPARE(m_query->state(), AdoQuery::State::Browse);
    QCOMPARE(titleInFile(1), QStringLiteral("新人参酒"));
    QVERIFY(openListing(*m_query));
    QCOMPARE(m_query->value(0, RecipeColumn::Title).toString(), QStringLiteral("新人参酒"));
}

// cancel brings back the snapshot's title and Browse state. Leaving the row afterwards then has
// nothing to post, so the file still holds 人参酒.
void TestQuery::cancelRestoresTheRow()
{
    QVERIFY(openListing(*m_query));
    QVERIFY(m_query->setValue(RecipeColumn::Title, QStringLiteral("改了")));
    QVERIFY(m_query->cancel());
    QCOMPARE(m_query->state(), AdoQuery::State::Browse);
    QCOMPARE(m_query->value(0, RecipeColumn::Title).toString(), QStringLiteral("人参酒"));
    QVERIFY(m_query->moveBy(1));
    QCOMPARE(titleInFile(1), QStringLiteral("人参酒"));
}

// The key column is refused before any edit begins. The state stays Browse, and the message names
// the field.
void TestQuery::keyCannotBeEdited()
{
    QVERIFY(openListing(*m_query));
    QVERIFY(!m_query->canModify(RecipeColumn::Number));
    QVERIFY(m_query->canModify(RecipeColumn::Title));
    QCOMPARE(m_query->setValue(RecipeColumn::Number, 99).error(),
        QStringLiteral("Field '编号' cannot be modified"));
    QCOMPARE(m_query->state(), AdoQuery::State::Browse);
}

// The blank row goes in at the current position, row 2, pushing later rows down, so there are 6
// rows. Posting gives it key 6, one past the largest key, 5. The reopened listing sorts it last.
void TestQuery::insertedRowGetsNextKey()
{
    QVERIFY(openListing(*m_query));
    QVERIFY(m_query->moveTo(2));
    QVERIFY(m_query->insert());
    QCOMPARE(m_query->currentRow(), 2);
    QCOMPARE(m_query->recordCount(), 6);
    QVERIFY(m_query->setValue(RecipeColumn::Title, QStringLiteral("新酒")));
    QVERIFY(m_query->post());
    QCOMPARE(m_query->value(2, RecipeColumn::Number).toLongLong(), 6);
    QCOMPARE(titleInFile(6), QStringLiteral("新酒"));
    QVERIFY(openListing(*m_query));
    QCOMPARE(ids(*m_query), (QList<qint64> {1, 2, 3, 4, 5, 6}));
}

// After the insert, row 3 holds key 3. Moving there leaves the blank row, which is dropped, so the
// count returns to 5 with key 3 still current. A blank appended row that is posted adds nothing
// either.
void TestQuery::blankInsertedRowIsDropped()
{
    QVERIFY(openListing(*m_query));
    QVERIFY(m_query->moveTo(1));
    QVERIFY(m_query->insert());
    QVERIFY(m_query->moveTo(3)); // the row that was at 3 before the blank row came
    QCOMPARE(m_query->recordCount(), 5);
    QCOMPARE(m_query->value(m_query->currentRow(), RecipeColumn::Number).toLongLong(), 3);
    QVERIFY(m_query->append());
    QVERIFY(m_query->post());
    QCOMPARE(ids(*m_query), (QList<qint64> {1, 2, 3, 4, 5}));
}

// Deleting the last row, key 5, makes the new last row, row 3, current. The key is gone from the
// file.
void TestQuery::deleteRemovesTheRow()
{
    QVERIFY(openListing(*m_query));
    QVERIFY(m_query->moveTo(4));
    QVERIFY(m_query->deleteCurrent());
    QCOMPARE(ids(*m_query), (QList<qint64> {1, 2, 3, 4}));
    QCOMPARE(m_query->currentRow(), 3);
    QCOMPARE(titleInFile(5), QStringLiteral("<no row>"));
}

// The title limit is 255 characters. The 256-character title is accepted into the snapshot but
// refused when it is posted.
void TestQuery::refusedEditStaysInEdit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("stored");
    QTest::newRow("255 characters") << 255 << true;
    QTest::newRow("256 characters") << 256 << false;
}

void TestQuery::refusedEditStaysInEdit()
{
    QFETCH(int, length);
    QFETCH(bool, stored);
    QVERIFY(openListing(*m_query));
    const QString title(length, u'酒');
    QVERIFY(m_query->setValue(RecipeColumn::Title, title));
    if (stored) {
        QVERIFY(m_query->moveBy(1));
        QCOMPARE(titleInFile(1), title);
        return;
    }
    // A refused post keeps the query on row 0 in Edit, with the snapshot still holding the long
    // title and the file unchanged. The edit can still be corrected or cancelled.
    QVERIFY(!m_query->moveBy(1));
    QCOMPARE(m_query->currentRow(), 0);
    QCOMPARE(m_query->state(), AdoQuery::State::Edit);
    QCOMPARE(m_query->value(0, RecipeColumn::Title).toString(), title);
    QCOMPARE(titleInFile(1), QStringLiteral("人参酒"));
}

QTEST_GUILESS_MAIN(TestQuery)
// Edits go where the statement says, by the key it names, and nowhere else.
void TestQuery::changesGoToTheStatementsTable()
{
    // A second table in the same file, with its own key column named in the EditTarget. Edits
    // through a query whose statement reads notes must land there.
    runOnDisk(m_connection->databaseFile(),
        QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, note TEXT)"));
    runOnDisk(m_connection->databaseFile(),
        QStringLiteral("INSERT INTO notes VALUES (1, '旧'), (2, '留')"));
    const EditTarget notes {QStringLiteral("notes"), QStringLiteral("id")};
    // Reads notes back through a fresh query on the same connection, so it sees what was posted
    // rather than m_query's snapshot. It returns an empty list if the open fails.
    const auto notesOnDisk = [&] {
        AdoQuery reader(m_connection.get());
        reader.setSql(QStringLiteral("Select id, note from notes order by id"), {}, notes);
        QStringList out;
        if (!reader.open())
            return out;
        for (int row = 0; row < reader.recordCount(); ++row)
            out << reader.value(row, 0).toString() + u'=' + reader.value(row, 1).toString();
        return out;
    };
    m_query->setSql(QStringLiteral("Select id, note from notes order by id"), {}, notes);
    QVERIFY(m_query->open());
    // Column 0 is the EditTarget's key, id, so it cannot be modified, just as 编号 cannot for
    // recipes.
    QVERIFY(!m_query->canModify(0));
    QVERIFY(m_query->setValue(1, QStringLiteral("新")));
    QVERIFY(m_query->post());
    QVERIFY(m_query->moveTo(1));
    QVERIFY(m_query->deleteCurrent());
    QVERIFY(m_query->append());
    QVERIFY(m_query->setValue(1, QStringLiteral("加")));
    QVERIFY(m_query->post());
    // After key 2 is deleted, only key 1 is left, so the table gives the appended row key 2, and
    // that row sits at row 1.
    QCOMPARE(m_query->value(1, 0).toLongLong(), 2); // the key the table gave it
    QCOMPARE(notesOnDisk(), (QStringList {QStringLiteral("1=新"), QStringLiteral("2=加")}));
    // The recipe table's titles for keys 1 and 2 are untouched, so none of the notes edits reached
    // data.
    QCOMPARE(titleInFile(1), kFixture[0].title);
    QCOMPARE(titleInFile(2), kFixture[1].title);
}

#include "tst_query.moc"
