// The shipped collection, read from the database the build embeds: every figure by which the
// original collection is known must hold for the sample that stands in for it.
#include "adoconnection.h"
#include "adoquery.h"
#include "recipe.h"
#include "recipematcher.h"
#include "recipequeries.h"
#include "scriptfold.h"

#include <QCollator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The exact tail of every signed text: a #, the brand, a space and the site address from the
// build's host macro.
const QString signature = u"#檀溪书屋 http://"_s + QStringLiteral(FANGXIA_SITE_HOST) + u'/';
const QString brand = u"檀溪书屋"_s;
// The order numbered groups follow in the collection, which is not counting order; order() checks
// each group against it after dropping the numerals the group lacks.
const QStringList numeralOrder = {u"八"_s, u"二"_s, u"九"_s, u"六"_s, u"七"_s, u"三"_s, u"十"_s,
    u"十一"_s, u"四"_s, u"五"_s, u"一"_s};
// Group 1 is the base name, group 2 the numeral from 一 to 十一 inside full-width brackets at the
// very end.
const QRegularExpression numberedTitle(u"^(.+)（(十一|[一二三四五六七八九十])）$"_s);

// A and B break lines with <br>, B told apart by a 【来源】 heading; C, from id 951, breaks them with
// CR LF.
enum class Layout { A, B, C };

// How a text is laid out, as far as the figures need it.
struct Shape
{
    Layout layout = Layout::A;
    QString error; // empty when the text has its layout's line order
    QString name; // from the name line; empty without one
    // An empty line right after the name line, layout A only.
    bool emptyLine = false;
    // Layout A: how many lines stand between the name line (or the empty line) and the source
    // line.
    int intros = 0;
    QString source; // the source line of layout A; empty without one
    // False for a layout A text with no 【用法】 line; then only three headings are required.
    bool usage = true;
    bool continued = false; // a section goes on over a line without a heading
    bool steps = false; // a lone 【制作】 line and numbered steps after it
};

// A shape that carries only its layout and an error; every caller treats a nonempty error as a
// failure.
Shape broken(Layout layout, const QString &why)
{
    Shape shape;
    shape.layout = layout;
    shape.error = why;
    return shape;
}

// Returns the heading name inside the brackets at the start of a line, or an empty string when the
// line does not open with one.
QString headingOf(const QString &line)
{
    static const QRegularExpression heading(u"^【([^】]+)】"_s);
    return heading.match(line).captured(1);
}

// The text before the signature and a trailing break: the lines themselves.
QString body(const QString &text)
{
    // Without a #, indexOf gives -1 and left(-1) keeps the whole string, so unsigned texts pass
    // through whole.
    QString lines = text.left(text.indexOf(u'#'));
    // Drops a trailing <br> so splitting on <br> does not end in an empty line.
    if (lines.endsWith(u"<br>"))
        lines.chop(4);
    return lines;
}

// Headings and lines in between, checked against the required headings and the optional ones
// that may follow them, in that order.
void sections(const QStringList &lines, const QStringList &required, const QStringList &optional,
    Shape &shape, int *closingLines = nullptr)
{
    // One pass over the lines: a heading line is collected; a plain line before any heading is an
    // error; with a counter given, plain lines after all required headings count as closing lines;
    // any other plain line marks a continued section.
    QStringList headings;
    for (const QString &line : lines) {
        // An empty line ends the check at once.
        if (line.isEmpty()) {
            shape.error = u"an empty line among the sections"_s;
            return;
        }
        const QString heading = headingOf(line);
        if (!heading.isEmpty())
            headings << heading;
        else if (headings.isEmpty())
            shape.error = u"a line before the first heading: "_s + line;
        else if (closingLines && headings.size() == required.size())
            ++*closingLines;
        else
            shape.continued = true;
    }
    // The required headings must open the list exactly and in order.
    if (headings.mid(0, required.size()) != required) {
        shape.error = u"headings "_s + headings.join(u' ');
        return;
    }
    // Each further heading is looked up in optional from just past the previous match, so a repeat
    // or a swap fails. Example: optional {宜忌, 注释} and extra headings 注释 then 宜忌: 注释 is found at 1,
    // next becomes 2, 宜忌 searched from 2 gives -1, error.
    qsizetype next = 0;
    for (const QString &heading : headings.mid(required.size())) {
        next = optional.indexOf(heading, next);
        if (next < 0) {
            shape.error = u"headings "_s + headings.join(u' ');
            return;
        }
        ++next;
    }
}

Shape shapeA(const QString &text)
{
    // Name, then a long dash (full-width or two hyphens), then a full-width bracketed part to the
    // line's end; the lazy group stops the name at the first dash.
    static const QRegularExpression nameLine(u"^(.+?)(——|--)（.+）$"_s);
    Shape shape;
    const QStringList lines = body(text).split(u"<br>"_s);
    const QRegularExpressionMatch match = nameLine.match(lines[0]);
    if (!match.hasMatch())
        return broken(Layout::A, u"no name line"_s);
    shape.name = match.captured(1);
    qsizetype i = 1;
    if (i < lines.size() && lines[i].isEmpty()) {
        shape.emptyLine = true;
        ++i;
    }
    QStringList before;
    // Lines up to the first heading; the last becomes the source when it opens with a full-width
    // bracket or a book-title mark.
    for (; i < lines.size() && !lines[i].startsWith(u'【'); ++i)
        before << lines[i];
    if (!before.isEmpty() && (before.last().startsWith(u'（') || before.last().startsWith(u'《')))
        shape.source = before.takeLast();
    shape.intros = int(before.size());
    // At most three intro lines, none empty and none source-like, so a second source line breaks
    // the layout.
    if (shape.intros > 3 || std::any_of(before.begin(), before.end(), [](const QString &l) {
            return l.isEmpty() || l.startsWith(u'（') || l.startsWith(u'《');
        }))
        return broken(Layout::A, u"the lines before the source: "_s + before.join(u'|'));
    const QStringList required = {u"配方"_s, u"制法"_s, u"主治"_s, u"用法"_s};
    const QStringList rest = lines.mid(i);
    // Without a 【用法】 line only the first three headings are required and closing lines are not
    // counted.
    if (std::none_of(
            rest.begin(), rest.end(), [](const QString &l) { return l.startsWith(u"【用法】"); })) {
        shape.usage = false;
        sections(rest, required.mid(0, 3), {}, shape);
    } else {
        // Passing a counter makes plain lines after the fourth heading count as closing lines
        // rather than as a continued section.
        int closing = 0;
        sections(rest, required, {}, shape, &closing);
    }
    return shape;
}

Shape shapeB(const QString &text)
{
    Shape shape;
    shape.layout = Layout::B;
    const QStringList lines = body(text).split(u"<br>"_s);
    // Layout B's first line is the name alone: no heading and no dash.
    if (lines[0].contains(u'【') || lines[0].contains(u"——") || lines[0].contains(u"--"))
        return broken(Layout::B, u"no name line with the name alone"_s);
    shape.name = lines[0];
    // Five required headings, then any of four optional ones in this order.
    sections(lines.mid(1), {u"来源"_s, u"原料"_s, u"制作"_s, u"功效"_s, u"用法"_s},
        {u"药材功效解析"_s, u"宜忌"_s, u"注释"_s, u"注意事项"_s}, shape);
    // A line that is exactly 【制作】, with its content starting on the next line with ①; index 0 is
    // the name line, so lone must be above 0.
    const qsizetype lone = lines.indexOf(u"【制作】"_s);
    shape.steps = lone > 0 && lone + 1 < lines.size() && lines[lone + 1].startsWith(u'①');
    return shape;
}

Shape shapeC(qint64 id, const QString &text)
{
    Shape shape;
    shape.layout = Layout::C;
    // Ids 951 to 953 (shapeOf sends only ids from 951 here): a name line, a source line in ASCII
    // brackets, then the four headings.
    if (id <= 953) {
        const QStringList lines = text.split(u"\r\n"_s);
        static const QRegularExpression asciiSource(u"^\\(.+\\)$"_s);
        if (lines.size() < 3 || lines[0].contains(u'【') || !asciiSource.match(lines[1]).hasMatch())
            return broken(Layout::C, u"no name line and source line"_s);
        shape.name = lines[0];
        int closing = 0;
        sections(lines.mid(2), {u"配方"_s, u"制法"_s, u"主治"_s, u"用法"_s}, {}, shape, &closing);
        return shape;
    }
    // An empty line between sections, and no name or source line.
    sections(text.split(u"\r\n\r\n"_s), {u"配方"_s, u"制作方法"_s, u"功效与主治"_s, u"服法"_s},
        {u"说明"_s}, shape);
    if (!text.startsWith(u"【配方】"))
        shape.error = u"does not start with 【配方】"_s;
    return shape;
}

// Dereferences the text, so only records with one may be passed; every caller iterates texts().
// Below 951, a 【来源】 anywhere in the text picks layout B.
Shape shapeOf(const Recipe &recipe)
{
    if (recipe.id >= 951)
        return shapeC(recipe.id, *recipe.text);
    return recipe.text->contains(u"【来源】") ? shapeB(*recipe.text) : shapeA(*recipe.text);
}

// Takes the list by value so sorting leaves the caller's list alone. For an even count such as 954
// the two middle positions are 476 and 477.
int median(QList<int> values, qsizetype position)
{
    std::sort(values.begin(), values.end());
    return values[position];
}

} // namespace

class TestEmbeddedCollection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void records();
    void titles();
    void numberedTitles_data();
    void numberedTitles();
    void order();
    void textLengths();
    void lineBreaks();
    void headings_data();
    void headings();
    void headingsStartLines();
    void layouts();
    void nameLines();
    void signatures();
    void textEnds();
    void characters_data();
    void characters();
    void notes();
    void searches_data();
    void searches();
    void searchesInEitherScript_data();
    void searchesInEitherScript();
    void searchesInEachWay_data();
    void searchesInEachWay();
    void foldingChangesNoSearch();

private:
    QList<Recipe> texts() const;

    // Holds a copy of the embedded database so no test opens the build's own file.
    QTemporaryDir m_dir;
    QString m_copy;
    // All records in id order, loaded once in initTestCase.
    QList<Recipe> m_recipes;
    // The AUTOINCREMENT counter for table data, read from sqlite_sequence.
    qint64 m_counter = 0;
};

void TestEmbeddedCollection::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_copy = m_dir.filePath(u"recipes.sqlite"_s);
    QVERIFY(QFile::copy(QStringLiteral(FANGXIA_COLLECTION_DB), m_copy));
    {
        // The inner scope destroys the QSqlDatabase and QSqlQuery handles before removeDatabase,
        // which Qt warns about while a connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"collection"_s);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        db.setDatabaseName(m_copy);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        QVERIFY(query.exec(u"SELECT 编号, 标题, 内容 FROM data ORDER BY 编号"_s));
        while (query.next()) {
            // Every check below reads the title: the shipped collection has none that is NULL.
            QVERIFY2(!query.isNull(RecipeColumn::Title),
                qPrintable(query.value(RecipeColumn::Number).toString()));
            // Text starts as nullopt and is set only for a non-NULL column, so a NULL text stays
            // distinct from an empty one.
            Recipe recipe {query.value(RecipeColumn::Number).toLongLong(),
                query.value(RecipeColumn::Title).toString(), std::nullopt};
            if (!query.isNull(RecipeColumn::Text))
                recipe.text = query.value(RecipeColumn::Text).toString();
            m_recipes << recipe;
        }
        // SQLite keeps in sqlite_sequence the highest id it has handed out to an AUTOINCREMENT
        // table.
        QVERIFY(query.exec(u"SELECT seq FROM sqlite_sequence WHERE name = 'data'"_s));
        QVERIFY(query.next());
        m_counter = query.value(0).toLongLong();
    }
    QSqlDatabase::removeDatabase(u"collection"_s);
}

QList<Recipe> TestEmbeddedCollection::texts() const
{
    // Only records that have a text, in id order; indexes into this list are not record ids.
    QList<Recipe> out;
    std::copy_if(m_recipes.begin(), m_recipes.end(), std::back_inserter(out),
        [](const Recipe &r) { return r.text.has_value(); });
    return out;
}

void TestEmbeddedCollection::records()
{
    QCOMPARE(m_recipes.size(), 955);
    // Ids run from 1 to 955 with no gap.
    for (int i = 0; i < m_recipes.size(); ++i)
        QCOMPARE(m_recipes[i].id, qint64(i + 1));
    // The counter equals the highest id, so no later id was ever issued.
    QCOMPARE(m_counter, qint64(955));
    for (const Recipe &recipe : std::as_const(m_recipes)) {
        QVERIFY2(!recipe.title->isEmpty(), qPrintable(QString::number(recipe.id)));
        // Exactly one record, id 123, lacks a text.
        QCOMPARE(recipe.text.has_value(), recipe.id != 123);
        if (recipe.text)
            QVERIFY2(!recipe.text->isEmpty(), qPrintable(QString::number(recipe.id)));
        // Nothing outside the Basic Multilingual Plane.
        const QString both = *recipe.title + recipe.text.value_or(QString());
        // No UTF-16 surrogate, so each character is one QChar and lengths count characters.
        QVERIFY2(std::none_of(both.begin(), both.end(), [](QChar c) { return c.isSurrogate(); }),
            qPrintable(QString::number(recipe.id)));
    }
}

void TestEmbeddedCollection::titles()
{
    QSet<QString> seen;
    QList<int> lengths;
    int numbered = 0;
    QList<qint64> bookTitles, conditionTitles, digitTitles;
    // CJK unified ideographs U+4E00 to U+9FFF, plus full-width brackets, book-title marks, comma,
    // enumeration comma and the digit 1.
    static const QRegularExpression allowed(u"^[\\x{4e00}-\\x{9fff}（）《》，、1]+$"_s);
    // A 1 must end the title or stand right before a full-width bracket.
    static const QRegularExpression digitAfterName(u"1(（|$)"_s);
    static const QRegularExpression condition(u"（[^）]+）$"_s);
    for (const Recipe &recipe : std::as_const(m_recipes)) {
        const QString &title = *recipe.title;
        QVERIFY2(!seen.contains(title), qPrintable(title));
        seen.insert(title);
        lengths << int(title.size());
        QVERIFY2(allowed.match(title).hasMatch() && !title.contains(brand), qPrintable(title));
        // A numbered title is not also counted as a condition title, though its bracket matches
        // too.
        if (numberedTitle.match(title).hasMatch())
            ++numbered;
        else if (condition.match(title).hasMatch())
            conditionTitles << recipe.id;
        if (title.startsWith(u'《'))
            bookTitles << recipe.id;
        if (title.contains(u'1')) {
            QCOMPARE(title.count(u'1'), 1);
            QVERIFY2(digitAfterName.match(title).hasMatch(), qPrintable(title));
            digitTitles << recipe.id;
        }
    }
    QCOMPARE(*std::min_element(lengths.begin(), lengths.end()), 2);
    QCOMPARE(*std::max_element(lengths.begin(), lengths.end()), 18);
    // With 955 lengths, position 477 is the middle one.
    QCOMPARE(median(lengths, lengths.size() / 2), 5);
    QCOMPARE(numbered, 359);
    QCOMPARE(conditionTitles, (QList<qint64> {954, 955}));
    QCOMPARE(bookTitles, (QList<qint64> {1, 2}));
    QCOMPARE(digitTitles.size(), 3);
}

void TestEmbeddedCollection::numberedTitles_data()
{
    QTest::addColumn<QString>("numeral");
    QTest::addColumn<int>("titles");
    // The counts sum to 359, the numbered total that titles() checks.
    for (const auto &[numeral, count] : QList<std::pair<QString, int>> {{u"二"_s, 106},
             {u"一"_s, 100}, {u"三"_s, 60}, {u"四"_s, 32}, {u"五"_s, 21}, {u"六"_s, 14},
             {u"七"_s, 12}, {u"八"_s, 7}, {u"九"_s, 3}, {u"十"_s, 3}, {u"十一"_s, 1}})
        QTest::newRow(qPrintable(numeral)) << numeral << count;
}

void TestEmbeddedCollection::numberedTitles()
{
    QFETCH(QString, numeral);
    QFETCH(int, titles);
    const auto count = std::count_if(m_recipes.begin(), m_recipes.end(),
        [&](const Recipe &r) { return numberedTitle.match(*r.title).captured(2) == numeral; });
    QCOMPARE(int(count), titles);
}

void TestEmbeddedCollection::order()
{
    // Chinese collation; each of the first 950 titles must sort strictly before the next.
    const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    QStringList outOfOrder;
    for (int i = 0; i + 1 < 950; ++i) {
        if (collator.compare(*m_recipes[i].title, *m_recipes[i + 1].title) >= 0)
            outOfOrder << *m_recipes[i].title + u" > "_s + *m_recipes[i + 1].title;
    }
    // The one exception: a group whose （一） comes before its （二）.
    QCOMPARE(outOfOrder.size(), 1);
    const QStringList pair = outOfOrder[0].split(u" > "_s);
    const QRegularExpressionMatch first = numberedTitle.match(pair[0]);
    const QRegularExpressionMatch second = numberedTitle.match(pair[1]);
    QCOMPARE(first.captured(1), second.captured(1));
    QCOMPARE(first.captured(2), u"一"_s);
    QCOMPARE(second.captured(2), u"二"_s);

    // Numerals per base in record order; bases keeps each base at its first appearance.
    QHash<QString, QStringList> groups;
    QStringList bases;
    for (int i = 0; i < 950; ++i) {
        const QRegularExpressionMatch match = numberedTitle.match(*m_recipes[i].title);
        if (match.hasMatch()) {
            if (!groups.contains(match.captured(1)))
                bases << match.captured(1);
            groups[match.captured(1)] << match.captured(2);
        }
    }
    int inNumeralOrder = 0, exceptions = 0;
    for (const QString &base : bases) {
        const QStringList &numerals = groups[base];
        if (numerals.size() < 2)
            continue;
        // Example: a group holding 一, 二 and 三 expects 二 三 一, the order of numeralOrder with every
        // other numeral removed.
        QStringList expected = numeralOrder;
        expected.removeIf([&](const QString &n) { return !numerals.contains(n); });
        if (numerals == expected)
            ++inNumeralOrder;
        else if (numerals.indexOf(u"一"_s) < numerals.indexOf(u"二"_s))
            ++exceptions;
    }
    QCOMPARE(inNumeralOrder, 99);
    QCOMPARE(exceptions, 1);

    // From index 949 (id 950) to the end, at least one pair is out of collation order.
    bool after950InOrder = true;
    for (int i = 949; i + 1 < m_recipes.size(); ++i)
        after950InOrder &= collator.compare(*m_recipes[i].title, *m_recipes[i + 1].title) < 0;
    QVERIFY(!after950InOrder);
}

void TestEmbeddedCollection::textLengths()
{
    QList<int> lengths;
    for (const Recipe &recipe : texts())
        lengths << int(recipe.text->size());
    QCOMPARE(lengths.size(), 954);
    QCOMPARE(*std::min_element(lengths.begin(), lengths.end()), 81);
    QCOMPARE(*std::max_element(lengths.begin(), lengths.end()), 705);
    // With 954 texts the middle positions are 476 and 477; both hold 171.
    QCOMPARE(median(lengths, 476), 171);
    QCOMPARE(median(lengths, 477), 171);
}

void TestEmbeddedCollection::lineBreaks()
{
    // fewest starts at 100 so the first count always lowers it.
    qsizetype breaks = 0, fewest = 100, most = 0;
    int emptyLines = 0;
    for (const Recipe &recipe : texts()) {
        const QString &text = *recipe.text;
        const QByteArray id = QByteArray::number(recipe.id);
        // With <br> gone, no angle bracket or ampersand remains: <br> is the only markup and no
        // entity occurs.
        QString unmarked = text;
        unmarked.remove(u"<br>"_s);
        QVERIFY2(
            !unmarked.contains(u'<') && !unmarked.contains(u'>') && !unmarked.contains(u'&'), id);
        // Up to id 950 only <br> breaks lines; from 951 only CR LF, each CR paired with an LF and
        // no LF alone.
        if (recipe.id <= 950) {
            QVERIFY2(!text.contains(u'\r') && !text.contains(u'\n'), id);
            const qsizetype count = text.count(u"<br>"_s);
            breaks += count;
            fewest = std::min(fewest, count);
            most = std::max(most, count);
        } else {
            QVERIFY2(!text.contains(u"<br>"_s), id);
            QVERIFY2(text.contains(u"\r\n"_s), id);
            QCOMPARE(text.count(u'\r'), text.count(u"\r\n"_s));
            QCOMPARE(text.count(u'\n'), text.count(u"\r\n"_s));
        }
        // The one empty line, right after the name line.
        if (text.contains(u"<br><br>"_s)) {
            ++emptyLines;
            QCOMPARE(text.count(u"<br><br>"_s), 1);
            // The doubled break starts at the first <br>, so the empty line follows the name line
            // directly.
            QCOMPARE(text.indexOf(u"<br><br>"_s), text.indexOf(u"<br>"_s));
            QVERIFY2(shapeOf(recipe).emptyLine, id);
        }
    }
    QCOMPARE(breaks, 5391);
    QCOMPARE(fewest, 4);
    QCOMPARE(most, 19);
    QCOMPARE(emptyLines, 109);
}

void TestEmbeddedCollection::headings_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("texts");
    // The counts sum to 3871, the total of 【 that headingsStartLines finds.
    for (const auto &[heading, count] :
        QList<std::pair<QString, int>> {{u"【用法】"_s, 951}, {u"【配方】"_s, 930},
            {u"【制法】"_s, 928}, {u"【主治】"_s, 928}, {u"【来源】"_s, 24}, {u"【原料】"_s, 24},
            {u"【制作】"_s, 24}, {u"【功效】"_s, 24}, {u"【宜忌】"_s, 15}, {u"【注释】"_s, 9},
            {u"【药材功效解析】"_s, 5}, {u"【注意事项】"_s, 2}, {u"【制作方法】"_s, 2},
            {u"【功效与主治】"_s, 2}, {u"【服法】"_s, 2}, {u"【说明】"_s, 1}})
        QTest::newRow(qPrintable(heading)) << heading << count;
}

void TestEmbeddedCollection::headings()
{
    QFETCH(QString, heading);
    QFETCH(int, texts);
    int holding = 0;
    for (const Recipe &recipe : this->texts()) {
        const qsizetype count = recipe.text->count(heading);
        // No heading occurs twice in one text, so the sum counts texts.
        QVERIFY2(count <= 1, qPrintable(QString::number(recipe.id)));
        holding += int(count);
    }
    QCOMPARE(holding, texts);
}

void TestEmbeddedCollection::headingsStartLines()
{
    qsizetype all = 0;
    for (const Recipe &recipe : texts()) {
        const QString &text = *recipe.text;
        QVERIFY2(text.contains(u'【'), qPrintable(QString::number(recipe.id)));
        // Each 【 must open the text or follow a line break of either kind.
        for (qsizetype at = text.indexOf(u'【'); at >= 0; at = text.indexOf(u'【', at + 1)) {
            ++all;
            const QStringView before = QStringView(text).left(at);
            QVERIFY2(at == 0 || before.endsWith(u"<br>") || before.endsWith(u"\r\n"),
                qPrintable(QString::number(recipe.id)));
        }
    }
    // As many as the table above holds, so there is no other heading.
    QCOMPARE(all, 3871);
}

void TestEmbeddedCollection::layouts()
{
    QMap<Layout, int> layouts;
    int emptyLines = 0, intros = 0, withoutSource = 0, withoutUsage = 0, yanfang = 0,
        halfParenthesised = 0, continued = 0, steps = 0;
    for (const Recipe &recipe : texts()) {
        const Shape shape = shapeOf(recipe);
        QVERIFY2(shape.error.isEmpty(), qPrintable(u"%1: %2"_s.arg(recipe.id).arg(shape.error)));
        ++layouts[shape.layout];
        // Booleans add as 0 or 1.
        continued += shape.continued;
        steps += shape.steps;
        // The remaining figures apply to layout A only.
        if (shape.layout != Layout::A)
            continue;
        emptyLines += shape.emptyLine;
        intros += shape.intros > 0;
        withoutSource += shape.source.isEmpty();
        withoutUsage += !shape.usage;
        yanfang += shape.source == u"（验方）";
        // A source with an opening or a closing full-width bracket but not both.
        halfParenthesised += !shape.source.isEmpty()
            && shape.source.startsWith(u'（') != shape.source.endsWith(u'）');
    }
    // 925, 24 and 5 add to 954, every text.
    QCOMPARE(layouts.value(Layout::A), 925);
    QCOMPARE(layouts.value(Layout::B), 24);
    QCOMPARE(layouts.value(Layout::C), 5);
    QCOMPARE(emptyLines, 109);
    QCOMPARE(intros, 97);
    QCOMPARE(withoutSource, 3);
    QCOMPARE(withoutUsage, 1);
    QCOMPARE(yanfang, 85);
    QCOMPARE(halfParenthesised, 9);
    QCOMPARE(continued, 13);
    QCOMPARE(steps, 1);
}

void TestEmbeddedCollection::nameLines()
{
    QStringList differing;
    for (const Recipe &recipe : texts()) {
        const Shape shape = shapeOf(recipe);
        // Only 954 and 955 lack a name line, the layout C texts beyond 953.
        QCOMPARE(shape.name.isEmpty(), recipe.id >= 954);
        if (!shape.name.isEmpty() && shape.name != *recipe.title)
            differing << *recipe.title + u" / "_s + shape.name;
    }
    // Eleven name lines differ from their record's title; the message lists them when the count is
    // off.
    QVERIFY2(differing.size() == 11, qPrintable(differing.join(u", "_s)));
}

void TestEmbeddedCollection::signatures()
{
    QMap<Layout, int> signedTexts;
    qint64 last = 0;
    for (const Recipe &recipe : texts()) {
        const QString &text = *recipe.text;
        const QByteArray id = QByteArray::number(recipe.id);
        // A text without a # must not hold the brand either.
        if (!text.contains(u'#')) {
            QVERIFY2(!text.contains(brand), id);
            continue;
        }
        QVERIFY2(text.endsWith(signature), id);
        QCOMPARE(text.count(u'#'), 1);
        QCOMPARE(text.count(brand), 1);
        const QString before = text.chopped(signature.size());
        // The signature follows the last line directly, with no break before it.
        QVERIFY2(!before.endsWith(u"<br>") && !before.endsWith(u'\n'), id);
        ++signedTexts[shapeOf(recipe).layout];
        last = recipe.id;
    }
    QCOMPARE(signedTexts.value(Layout::A), 115);
    QCOMPARE(signedTexts.value(Layout::B), 3);
    QCOMPARE(signedTexts.value(Layout::C), 0);
    // Id 941 is the highest signed text.
    QCOMPARE(last, 941);
    // m_recipes[0] is id 1, which is signed.
    QVERIFY(m_recipes[0].text->endsWith(signature));
}

void TestEmbeddedCollection::textEnds()
{
    QList<qint64> trailingBreaks, ideographicSpaces;
    for (const Recipe &recipe : texts()) {
        // A trailing <br> occurs only in layout A, the case body() strips.
        if (recipe.text->endsWith(u"<br>")) {
            QCOMPARE(shapeOf(recipe).layout, Layout::A);
            trailingBreaks << recipe.id;
        }
        if (recipe.text->endsWith(u'　'))
            ideographicSpaces << recipe.id;
    }
    QCOMPARE(trailingBreaks.size(), 4);
    QCOMPARE(ideographicSpaces, (QList<qint64> {951, 952}));
}

void TestEmbeddedCollection::characters_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("occurrences"); // -1: not counted
    QTest::addColumn<int>("texts");
    QTest::newRow("ideographic space") << u"　"_s << 116 << 74;
    QTest::newRow("question mark") << u"?"_s << 27 << 17;
    QTest::newRow("percent") << u"%"_s << -1 << 4;
    QTest::newRow("double quote") << u"\""_s << 10 << 2;
    QTest::newRow("underscore") << u"_"_s << 0 << 0;
    QTest::newRow("apostrophe") << u"'"_s << 0 << 0;
    QTest::newRow("ASCII bracket") << u"["_s << 0 << 0;
    QTest::newRow("full-width bracket") << u"［"_s << 1 << 1;
    QTest::newRow("阳萎") << u"阳萎"_s << -1 << 38;
    // 115 and 3 texts are signed and each signature holds one ASCII space, so 118 in 118 texts
    // means no other ASCII space occurs.
    QTest::newRow("ASCII space") << u" "_s << 118 << 118;
}

void TestEmbeddedCollection::characters()
{
    QFETCH(QString, needle);
    QFETCH(int, occurrences);
    QFETCH(int, texts);
    qsizetype found = 0;
    int holding = 0;
    for (const Recipe &recipe : this->texts()) {
        found += recipe.text->count(needle);
        holding += recipe.text->contains(needle);
    }
    // The occurrence count is skipped for -1; the count of texts is always compared.
    if (occurrences >= 0)
        QCOMPARE(found, occurrences);
    QCOMPARE(holding, texts);
}

void TestEmbeddedCollection::notes()
{
    // Splits on either break so both kinds of text count.
    static const QRegularExpression lineBreak(u"<br>|\r\n"_s);
    int lines = 0, holding = 0;
    for (const Recipe &recipe : texts()) {
        const QStringList textLines = recipe.text->split(lineBreak);
        const auto count = std::count_if(textLines.begin(), textLines.end(),
            [](const QString &l) { return l.startsWith(u"说明："); });
        lines += int(count);
        holding += count > 0;
    }
    QCOMPARE(lines, 353);
    // 353 note lines in 352 texts: one text holds two.
    QCOMPARE(holding, 352);
}

void TestEmbeddedCollection::searches_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("records");
    QTest::newRow("风湿") << u"风湿"_s << 63;
    QTest::newRow("跌打") << u"跌打"_s << 37;
    QTest::newRow("活血") << u"活血"_s << 27;
    QTest::newRow("阳痿") << u"阳痿"_s << 6;
    QTest::newRow("气血") << u"气血"_s << 25;
    QTest::newRow("清热") << u"清热"_s << 8;
    QTest::newRow("阳萎") << u"阳萎"_s << 38;
    // Searches read the stored markup: br finds 949, one for each text with <br>.
    QTest::newRow("br") << u"br"_s << 949;
    QTest::newRow("space") << u" "_s << 118;
    QTest::newRow("prompt") << u"请输入搜索关键词"_s << 0;
    // One traditional character still finds the 63 that 风湿 finds.
    QTest::newRow("风湿 with one character traditional") << u"风濕"_s << 63;
}

void TestEmbeddedCollection::searches()
{
    QFETCH(QString, keyword);
    QFETCH(int, records);
    // Each search opens its own connection on the temporary copy.
    AdoConnection connection;
    connection.setDatabaseFile(m_copy);
    AdoQuery query(&connection);
    QVERIFY(openSearch(query, keyword));
    QCOMPARE(query.recordCount(), records);
}

// The collection is written in simplified characters; a reader who writes traditional ones
// finds the same recipes.
void TestEmbeddedCollection::searchesInEitherScript_data()
{
    QTest::addColumn<QString>("simplified");
    QTest::addColumn<QString>("traditional");
    QTest::addColumn<int>("records");
    QTest::newRow("风湿") << u"风湿"_s << u"風濕"_s << 63;
    QTest::newRow("阳痿") << u"阳痿"_s << u"陽痿"_s << 6;
    QTest::newRow("气血") << u"气血"_s << u"氣血"_s << 25;
    QTest::newRow("清热") << u"清热"_s << u"清熱"_s << 8;
    QTest::newRow("当归") << u"当归"_s << u"當歸"_s << 113;
    QTest::newRow("人参") << u"人参"_s << u"人參"_s << 108;
}

void TestEmbeddedCollection::searchesInEitherScript()
{
    QFETCH(QString, simplified);
    QFETCH(QString, traditional);
    QFETCH(int, records);
    AdoConnection connection;
    connection.setDatabaseFile(m_copy);
    AdoQuery query(&connection);
    for (const QString &keyword : {simplified, traditional}) {
        QVERIFY(openSearch(query, keyword));
        QCOMPARE(query.recordCount(), records);
    }
}

// Where the keyword as typed finds nothing: its words, then its pinyin; where neither finds
// anything, no way found it and the window falls back to the whole list.
void TestEmbeddedCollection::searchesInEachWay_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<std::optional<SearchWay>>("way");
    QTest::addColumn<int>("records");
    const std::optional<SearchWay> asTyped = SearchWay::AsTyped;
    const std::optional<SearchWay> words = SearchWay::Words;
    const std::optional<SearchWay> pinyin = SearchWay::Pinyin;
    // Script folding: the traditional forms, their mix and the variant 溼 find what 风湿 finds.
    QTest::newRow("風濕") << u"風濕"_s << asTyped << 63;
    QTest::newRow("風溼") << u"風溼"_s << asTyped << 63;
    QTest::newRow("风濕") << u"风濕"_s << asTyped << 63;
    QTest::newRow("痹痛") << u"痹痛"_s << asTyped << 23;
    QTest::newRow("痺痛, the traditional 痹") << u"痺痛"_s << asTyped << 23;
    QTest::newRow("白術") << u"白術"_s << asTyped << 82; // as 白术
    // Words: 骨痛 narrows 风湿's 63; 风 and 湿 apart find the same 63, for every recipe with
    // both holds 风湿.
    QTest::newRow("风湿 骨痛") << u"风湿 骨痛"_s << words << 25;
    QTest::newRow("风 湿") << u"风 湿"_s << words << 63;
    QTest::newRow("ideographic space") << u"风湿　骨痛"_s << words << 25;
    QTest::newRow("a trailing space") << u"风湿 "_s << words << 63;
    // Pinyin: every reading, so 风湿's 63 and 方适 in recipe 625 (方 is also read fēng); with
    // tones, 适 shì is not shī. Initials in titles: 风湿 twice and 佛手 eleven times; 五加皮酒
    // four times. 人参's 108 and 人肾 in four more.
    QTest::newRow("fengshi") << u"fengshi"_s << pinyin << 64;
    QTest::newRow("feng shi") << u"feng shi"_s << pinyin << 64;
    QTest::newRow("FengShi") << u"FengShi"_s << pinyin << 64;
    QTest::newRow("fēngshī") << u"fēngshī"_s << pinyin << 63;
    QTest::newRow("feng1shi1") << u"feng1shi1"_s << pinyin << 63;
    QTest::newRow("renshen") << u"renshen"_s << pinyin << 112;
    QTest::newRow("fs, initials in titles") << u"fs"_s << pinyin << 13;
    QTest::newRow("wjpj, initials in titles") << u"wjpj"_s << pinyin << 4;
    // Still the no-hit message.
    QTest::newRow("prompt") << u"请输入搜索关键词"_s << std::optional<SearchWay>() << 0;
    QTest::newRow("apostrophe") << u"'"_s << std::optional<SearchWay>() << 0;
    QTest::newRow("bracket") << u"["_s << std::optional<SearchWay>() << 0;
    // A keyword built like an SQL clause is matched as text and finds nothing.
    QTest::newRow("injection") << u"' OR 1=1 --"_s << std::optional<SearchWay>() << 0;
    QTest::newRow("letters that read as nothing") << u"vvv"_s << std::optional<SearchWay>() << 0;
    // As typed where as typed finds something: the letters of <br>, not pinyin.
    QTest::newRow("br") << u"br"_s << asTyped << 949;
}

void TestEmbeddedCollection::searchesInEachWay()
{
    QFETCH(QString, keyword);
    QFETCH(std::optional<SearchWay>, way);
    QFETCH(int, records);
    AdoConnection connection;
    connection.setDatabaseFile(m_copy);
    AdoQuery query(&connection);
    const Result<std::optional<SearchWay>> found = openSearch(query, keyword);
    QVERIFY2(found, qPrintable(found.error()));
    // An empty optional means no way found anything.
    QCOMPARE(found.value(), way);
    QCOMPARE(query.recordCount(), records);
}

// The collection is written in characters of the 2013 general standard table, which fold to
// themselves: folding cannot change what any keyword finds in it. Each character is also
// searched for on its own, in each of its forms, against a plain substring scan.
void TestEmbeddedCollection::foldingChangesNoSearch()
{
    QSet<char32_t> characters;
    for (const Recipe &recipe : std::as_const(m_recipes)) {
        // Code points over every title and text; toUcs4 joins surrogate pairs.
        for (const char32_t c : (*recipe.title + recipe.text.value_or(QString())).toUcs4())
            characters.insert(c);
    }
    QStringList folded;
    for (const char32_t c : std::as_const(characters)) {
        // Any character that folds to another is listed with its target.
        if (const char32_t to = foldedScript(c); to != c)
            folded << QString::fromUcs4(&c, 1) + u'→' + QString::fromUcs4(&to, 1);
    }
    QVERIFY2(folded.isEmpty(), qPrintable(folded.join(u' ')));

    QStringList differences;
    for (const char32_t c : std::as_const(characters)) {
        const QString keyword = QString::fromUcs4(&c, 1);
        // % and _, the LIKE wildcards, and ASCII letters are left out of the comparison.
        if (keyword == u"%"_s || keyword == u"_"_s || (c < 0x80 && QChar(c).isLetter()))
            continue;
        const RecipeMatcher matcher(SearchWay::AsTyped, keyword);
        for (const Recipe &recipe : std::as_const(m_recipes)) {
            // RecipeMatcher takes std::string; QString::toStdString gives UTF-8.
            const std::string title = recipe.title->toStdString();
            const std::string text = recipe.text.value_or(QString()).toStdString();
            const bool like = recipe.title->contains(keyword)
                || recipe.text.value_or(QString()).contains(keyword);
            // A NULL text is passed as nullopt, not as an empty view, and must then match nothing.
            if (matcher.foundIn(
                    title, recipe.text ? std::optional<std::string_view>(text) : std::nullopt)
                != like)
                differences << keyword + u'@' + QString::number(recipe.id);
        }
    }
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u' ')));
}

QTEST_GUILESS_MAIN(TestEmbeddedCollection)
#include "tst_embeddedcollection.moc"
