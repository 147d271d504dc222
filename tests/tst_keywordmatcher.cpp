// The keyword matcher: LIKE's rules over texts folded to one script, where it matched, every
// way of its scan, on every machine; and the pinyin matcher.
#include "keywordmatcher.h"
#include "pinyinmatcher.h"
#include "recipematcher.h"

#include <QTest>

namespace {

using Scan = KeywordMatcher::Scan;
using Ranges = QList<QPair<qsizetype, qsizetype>>;

} // namespace

class TestKeywordMatcher final : public QObject
{
    Q_OBJECT

private slots:
    void foldsScriptAsCase_data();
    void foldsScriptAsCase();
    void placesAreTheMatches_data();
    void placesAreTheMatches();
    void keywordIsFoundWhereverItLies_data();
    void keywordIsFoundWhereverItLies();
    void readsPinyin_data();
    void readsPinyin();
    void notPinyin_data();
    void notPinyin();
};

void TestKeywordMatcher::foldsScriptAsCase_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    // Traditional and simplified forms are matched the way LIKE matches upper and lower case, in
    // either direction and even when mixed within one word.
    QTest::newRow("traditional in simplified") << "風濕"
                                               << "治风湿骨痛" << true;
    QTest::newRow("simplified in traditional") << "风湿"
                                               << "治風濕骨痛" << true;
    QTest::newRow("the variant 溼") << "风湿"
                                    << "治風溼骨痛" << true;
    QTest::newRow("mixed in mixed") << "風湿"
                                    << "风濕" << true;
    QTest::newRow("痺 is 痹") << "痺痛"
                              << "风寒湿痹痛" << true;
    QTest::newRow("術 is 术") << "白術"
                              << "白术20克" << true;
    QTest::newRow("beside _") << "風_骨"
                              << "风湿骨痛" << true;
    QTest::newRow("beside %") << "風%痛"
                              << "风湿骨痛" << true;
    // U+20000 lies outside the BMP and takes two UTF-16 units, yet _ must cover it as a single
    // character.
    QTest::newRow("_ is one character of either length") << "风_痛"
                                                         << "风\U00020000痛" << true;
    QTest::newRow("ASCII case still folds") << "Br風"
                                            << "<bR风" << true;
    // Characters that are words of their own in traditional text are not folded to the simplified
    // character that replaced them, so these rows expect no match.
    QTest::newRow("a character of its own: 乾 is not 干") << "乾"
                                                          << "干姜" << false;
    QTest::newRow("a character of its own: 干 is not 乾") << "干"
                                                          << "乾坤" << false;
    QTest::newRow("a character of its own: 著 is not 着") << "著"
                                                          << "着凉" << false;
    QTest::newRow("a character of its own: 徵 is not 征") << "徵"
                                                          << "征兆" << false;
    QTest::newRow("two forms: 鍾 stays itself") << "鍾"
                                                << "钟乳石" << false;
    QTest::newRow("阳痿 is not 阳萎") << "阳痿"
                                      << "阳萎" << false;
    QTest::newRow("a keyword cut short") << "风湿骨"
                                         << "风湿" << false;
    // The text after a NUL is not searched, so 濕 beyond it is never found.
    QTest::newRow("past a NUL") << "湿" << QStringLiteral("风") + QChar(0) + QStringLiteral("濕")
                                << false;
}

void TestKeywordMatcher::foldsScriptAsCase()
{
    QFETCH(QString, keyword);
    QFETCH(QString, text);
    QFETCH(bool, found);
    // Both ways of scanning must give the same answer for every row; the keyword and the text are
    // handed over as UTF-8.
    for (const Scan scan : {Scan::OneByOne, Scan::Blocks})
        QCOMPARE(KeywordMatcher(keyword.toStdString(), scan).foundIn(text.toStdString()), found);
}

void TestKeywordMatcher::placesAreTheMatches_data()
{
    QTest::addColumn<SearchWay>("way");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Ranges>("places");
    QTest::newRow("each form") << SearchWay::AsTyped << "风湿"
                               << "风湿与風濕，又風溼" << Ranges {{0, 2}, {3, 2}, {7, 2}};
    QTest::newRow("after a character outside the BMP") << SearchWay::AsTyped << "酒"
                                                       << "\U00020000酒" << Ranges {{2, 1}};
    QTest::newRow("a % keyword's whole run") << SearchWay::AsTyped << "人%克"
                                             << "人参30克，人" << Ranges {{0, 5}};
    QTest::newRow("every text matches %, nothing to mark") << SearchWay::AsTyped << "%"
                                                           << "人参" << Ranges {};
    QTest::newRow("each word, in order of place")
        << SearchWay::Words << "白酒 人参"
        << "人参30克，白酒500毫升。人参" << Ranges {{0, 2}, {6, 2}, {14, 2}};
    QTest::newRow("the characters of the syllables") << SearchWay::Pinyin << "renshen"
                                                     << "取人参、党参，人 参" << Ranges {{1, 2}};
}

void TestKeywordMatcher::placesAreTheMatches()
{
    QFETCH(SearchWay, way);
    QFETCH(QString, keyword);
    QFETCH(QString, text);
    QFETCH(Ranges, places);
    Ranges found;
    for (const RecipeMatcher::Place &place : RecipeMatcher(way, keyword).placesIn(text))
        found.append({place.start, place.length});
    QCOMPARE(found, places);
}

void TestKeywordMatcher::keywordIsFoundWhereverItLies_data()
{
    QTest::addColumn<int>("scan");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("forms"); // as they are placed in the texts
    const std::pair<Scan, const char *> scans[]
        = {{Scan::OneByOne, "one by one"}, {Scan::Blocks, "blocks"}};
    for (const auto &[scan, name] : scans) {
        // Each row carries the scan as an int and its name, so every case runs once per way of
        // scanning.
        const auto row = [&](const char *what) -> QTestData & {
            return QTest::addRow("%s, %s", what, name) << int(scan);
        };
        row("one character") << "酒" << QStringList {"酒"};
        // Forms lists each spelling placed into the texts; the matcher is built from the keyword
        // alone and must find every one of them.
        row("forms of the first characters") << "风湿" << QStringList {"风湿", "風濕", "風溼"};
        row("forms after the first") << "骨风湿" << QStringList {"骨风湿", "骨風濕"};
        row("letters in either case") << "Br" << QStringList {"BR", "bR"};
        // Fourteen characters, 42 bytes in UTF-8, placed in the texts in traditional forms.
        row("a long keyword") << "风湿骨痛与腰膝酸软者每日两次"
                              << QStringList {"風濕骨痛與腰膝酸軟者每日兩次"};
    }
}

// Texts of every length around the scan's blocks, with the keyword at every place; then with it
// cut short at the end, where it may not be found.
void TestKeywordMatcher::keywordIsFoundWhereverItLies()
{
    // Stored as an int in the data and turned back into a Scan here.
    QFETCH(int, scan);
    QFETCH(QString, keyword);
    QFETCH(QStringList, forms);
    const KeywordMatcher matcher(keyword.toStdString(), Scan(scan));
    // Characters of one, two and three bytes that no keyword holds: the one placed is the only
    // match.
    const QString filler = QStringLiteral("药zé丸");
    // Up to 64 filler characters, which is 16 rounds of 9 bytes, or 144 bytes.
    for (int characters = 0; characters <= 64; ++characters) {
        std::string text;
        // The places are byte offsets at character boundaries. With three filler characters they
        // are 0, 3, 4 and 6.
        std::vector<std::size_t> places {0};
        for (int i = 0; i < characters; ++i) {
            text += QString(filler[i % filler.size()]).toStdString();
            places.push_back(text.size());
        }
        for (const QString &form : forms) {
            const std::string placed = form.toStdString();
            for (const std::size_t place : places) {
                const std::string haystack = text.substr(0, place) + placed + text.substr(place);
                const auto where = matcher.matches(haystack);
                // matches gives byte offsets; the form must be found exactly once, at the byte
                // where it was put.
                if (where.size() != 1 || where[0].first != place)
                    QFAIL(qPrintable(QStringLiteral("%1 not found at byte %2 of %3 bytes")
                                         .arg(form)
                                         .arg(place)
                                         .arg(haystack.size())));
            }
            // Dropping the last byte breaks the form's final character (or drops a letter), and
            // with it at the very end of the text no match may be reported.
            if (matcher.foundIn(text + placed.substr(0, placed.size() - 1)))
                QFAIL(qPrintable(QStringLiteral("%1 cut short is found").arg(form)));
        }
    }
}

void TestKeywordMatcher::readsPinyin_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::newRow("syllables in a text") << "fengshi"
                                         << ""
                                         << "治风湿骨痛" << true;
    QTest::newRow("syllables in a title") << "fengshi"
                                          << "风湿酒"
                                          << "" << true;
    QTest::newRow("spaced") << "feng shi"
                            << ""
                            << "风湿" << true;
    // Tone marks and tone digits must agree with a reading of the character. A wrong tone, such as
    // fèng for 风, finds nothing.
    QTest::newRow("tone marks") << "fēngshī"
                                << ""
                                << "风湿" << true;
    QTest::newRow("a wrong tone mark") << "fèngshī"
                                       << ""
                                       << "风湿" << false;
    QTest::newRow("tone digits") << "feng1shi1"
                                 << ""
                                 << "风湿" << true;
    QTest::newRow("a wrong tone digit") << "feng1shi4"
                                        << ""
                                        << "风湿" << false;
    QTest::newRow("capitals") << "FengShi"
                              << ""
                              << "风湿" << true;
    // A character with several readings is found by any of them, such as shen for 参.
    QTest::newRow("any reading: 参 shen") << "renshen"
                                          << ""
                                          << "人参" << true;
    QTest::newRow("any reading: 术 zhu") << "baizhu"
                                         << ""
                                         << "白术" << true;
    QTest::newRow("any reading: 芎 xiong") << "chuanxiong"
                                           << ""
                                           << "川芎" << true;
    QTest::newRow("any reading: 阿 e") << "ejiao"
                                       << ""
                                       << "阿胶" << true;
    // ü may be typed as v, as u: or as ü itself.
    QTest::newRow("ü as v") << "nv"
                            << ""
                            << "女贞子" << true;
    QTest::newRow("ü as u:") << "nu:"
                             << ""
                             << "女贞子" << true;
    QTest::newRow("ü as ü") << "nü"
                            << ""
                            << "女贞子" << true;
    // Spaces may fall only between syllables; fe ngshi breaks feng and so matches nothing.
    QTest::newRow("a space inside a syllable") << "fe ngshi"
                                               << ""
                                               << "风湿" << false;
    // The syllables must belong to adjacent characters; the 、 between 风 and 湿 stops the match.
    QTest::newRow("syllables of separate characters") << "fengshi"
                                                      << ""
                                                      << "风、湿" << false;
    QTest::newRow("part of a syllable") << "fengsh"
                                        << ""
                                        << "风湿" << false;
    // Initials alone match a title but never a text, and only when typed without spaces.
    QTest::newRow("initials in a title") << "fs"
                                         << "风湿酒"
                                         << "" << true;
    QTest::newRow("initials, four") << "wjpj"
                                    << "五加皮酒"
                                    << "" << true;
    QTest::newRow("initials not in texts") << "fs"
                                           << ""
                                           << "风湿" << false;
    QTest::newRow("initials only without spaces") << "f s"
                                                  << "风湿酒"
                                                  << "" << false;
}

void TestKeywordMatcher::readsPinyin()
{
    QFETCH(QString, keyword);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, found);
    // of gives nothing for a keyword it does not take as pinyin; every row here must be taken.
    const std::optional<PinyinMatcher> pinyin = PinyinMatcher::of(keyword);
    QVERIFY(pinyin);
    // A keyword counts as found if it matches either the title or the text.
    QCOMPARE(pinyin->foundInTitle(title.toStdString()) || pinyin->foundInText(text.toStdString()),
        found);
}

void TestKeywordMatcher::notPinyin_data()
{
    QTest::addColumn<QString>("keyword");
    // Chinese characters, wildcards, digits or spaces alone, other punctuation and a tone digit
    // above 5 all keep a keyword from being pinyin.
    QTest::newRow("Chinese") << "风湿";
    QTest::newRow("a wildcard") << "feng%";
    QTest::newRow("digits alone") << "500";
    QTest::newRow("spaces alone") << "  ";
    QTest::newRow("a quote") << "' OR 1=1 --";
    QTest::newRow("a tone digit out of range") << "feng6";
}

void TestKeywordMatcher::notPinyin()
{
    QFETCH(QString, keyword);
    QVERIFY(!PinyinMatcher::of(keyword));
    // Such a keyword is never offered the pinyin way of searching either.
    QVERIFY(!searchWaysOf(keyword).contains(SearchWay::Pinyin));
}

QTEST_GUILESS_MAIN(TestKeywordMatcher)
#include "tst_keywordmatcher.moc"
