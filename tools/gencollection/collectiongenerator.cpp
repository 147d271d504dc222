/*
 * Builds a fixed collection of 955 recipe records, every choice drawn from one seeded generator,
 * so each run yields the same titles and texts. Titles come first and are sorted, then each gets a
 * Plan whose features are handed out by exact quotas, then a topic that fixes which category
 * keywords its record must hold. Each record's words are drawn into a Draft with its own seeded
 * generator. A Composer assembles them to an exact target length by varying the herb count and
 * padding 主治 with symptoms. Failed length, keyword and quota checks throw std::runtime_error
 * instead of returning a partial collection.
 */
#include "collectiongenerator.h"

#include "wordlists.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// splitmix64, so that the collection does not depend on a standard library's distributions.
class Rng
{
public:
    explicit Rng(quint64 seed)
        : m_state(seed)
    {
    }

    // Each call advances the state by a fixed increment and scrambles the result, so the sequence
    // depends only on the seed and on how many draws came before.
    quint64 next()
    {
        quint64 z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Reduces by modulo, so n must be positive; between is inclusive at both ends, e.g. between(5,
    // 20) gives one of 16 values.
    int below(int n) { return int(next() % quint64(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    // True for 15 of the 100 possible values when percent is 15; 0 is never true and 100 always.
    bool chance(int percent) { return below(100) < percent; }
    template<typename T>
    const T &pick(const QList<T> &list)
    {
        // The list must not be empty, since below takes a modulo by its size.
        return list[below(int(list.size()))];
    }
    template<typename T>
    void shuffle(QList<T> &list)
    {
        // Fisher–Yates from the back: each slot swaps with one at or before it, one draw per slot.
        for (qsizetype i = list.size() - 1; i > 0; --i)
            list.swapItemsAt(i, below(int(i + 1)));
    }

private:
    quint64 m_state;
};

// Every draw follows from this seed in a fixed order, so adding, removing or reordering a draw
// changes everything drawn after it.
constexpr quint64 collectionSeed = 0x2016012319550123ULL;

// Nothing in this file catches the exception, so any failed rule ends generation.
[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

// The category shortcuts' words and the variant spelling that they do not find.
const QStringList keywords
    = {u"风湿"_s, u"跌打"_s, u"活血"_s, u"阳痿"_s, u"气血"_s, u"清热"_s, u"阳萎"_s};
using KeywordSet = unsigned;

// Bit i is set when keywords[i] occurs anywhere in text; e.g. a text holding 活血 and 清热 yields bits
// 2 and 5, the value 36.
KeywordSet keywordsIn(const QString &text)
{
    KeywordSet set = 0;
    for (int i = 0; i < keywords.size(); ++i) {
        if (text.contains(keywords[i]))
            set |= 1u << i;
    }
    return set;
}

// Each word must be one of keywords, since its index becomes the bit position.
KeywordSet keywordSet(std::initializer_list<const char16_t *> words)
{
    KeywordSet set = 0;
    for (const char16_t *word : words)
        set |= 1u << keywords.indexOf(QString::fromUtf16(word));
    return set;
}

// Indexed by numeral - 1, covering （一） to （十一）; capitalNumerals stops at nine, so only numerals 1
// to 9 may take capital numerals.
const QStringList numerals = {u"一"_s, u"二"_s, u"三"_s, u"四"_s, u"五"_s, u"六"_s, u"七"_s,
    u"八"_s, u"九"_s, u"十"_s, u"十一"_s};
const QStringList capitalNumerals
    = {u"壹"_s, u"贰"_s, u"叁"_s, u"肆"_s, u"伍"_s, u"陆"_s, u"柒"_s, u"捌"_s, u"玖"_s};

// ---------------------------------------------------------------- titles

struct Title
{
    QString text;
    QString base; // without the numeral
    int numeral = 0; // 1 to 11, 0 for none
    // Set on the three titles that are a base plus an ASCII 1; their name lines show the base
    // alone.
    bool digitOne = false;
};

// numeral must lie between 1 and 11; e.g. base with 2 gives base（二）.
QString numbered(const QString &base, int numeral)
{
    return base + u'（' + numerals[numeral - 1] + u'）';
}

// Herb names of two or three characters only: longer ones make unwieldy titles.
QStringList titleHerbs()
{
    QStringList names;
    for (const words::Herb &herb : words::herbs) {
        if (herb.name.size() <= 3)
            names << herb.name;
    }
    return names;
}

QList<Title> makeTitles(Rng &rng)
{
    QSet<QString> used;
    QList<Title> titles;
    // Throws on any repeated text, so the finished list holds only distinct titles.
    auto add = [&](const Title &title) {
        if (used.contains(title.text))
            fail(u"duplicate title "_s + title.text);
        used.insert(title.text);
        titles << title;
    };

    // Numbered variants: 100 groups of two to eleven, and six lone （二）.
    QStringList bases;
    for (const QString &herb : titleHerbs())
        bases << herb + u'酒';
    for (const QString &title : words::functionTitles) {
        if (title.size() == 3)
            bases << title;
    }
    bases << u"风湿药酒"_s << u"跌打药酒"_s;
    // Shuffled, so which bases get groups, and of what size, follows from the seed.
    rng.shuffle(bases);
    QList<int> sizes;
    // 100 groups holding 353 titles: by size 80, 84, 44, 35, 12, 35, 32, 20 and 11.
    for (const auto &[size, groups] : QList<std::pair<int, int>> {
             {2, 40}, {3, 28}, {4, 11}, {5, 7}, {6, 2}, {7, 5}, {8, 4}, {10, 2}, {11, 1}}) {
        for (int i = 0; i < groups; ++i)
            sizes << size;
    }
    rng.shuffle(sizes);
    // Group g takes bases[g] and numbers 1 to its size, so bases needs at least 106 entries to
    // cover these and the six lone ones.
    for (int g = 0; g < sizes.size(); ++g) {
        for (int n = 1; n <= sizes[g]; ++n)
            add({numbered(bases[g], n), bases[g], n, false});
    }
    // The six bases after the groups get only （二）, with no （一） beside them.
    for (int g = int(sizes.size()); g < sizes.size() + 6; ++g)
        add({numbered(bases[g], 2), bases[g], 2, false});
    // The 106 bases given numbered titles; their plain herb-plus-酒 form may still be a title but
    // never gets a digit-one twin.
    const QSet<QString> groupBases(bases.begin(), bases.begin() + sizes.size() + 6);

    // These are unnumbered; the count of 950 checked below leaves room for exactly 15 of them
    // together, as 359 numbered, 2 fixed, 571 by length and 3 twins make 935.
    for (const QString &title : words::shortTitles + words::longTitles)
        add({title, title, 0, false});
    add({u"《千金》杜仲酒"_s, u"《千金》杜仲酒"_s, 0, false});
    add({u"《外台》五加皮酒"_s, u"《外台》五加皮酒"_s, 0, false});

    // Plain titles by length, so that the median title has five characters.
    QHash<int, QStringList> candidates;
    // Pools candidates by character count, skipping titles already taken and repeats within a
    // pool; pools of different lengths cannot share a title.
    auto candidate = [&](const QString &title) {
        if (!used.contains(title) && !candidates[int(title.size())].contains(title))
            candidates[int(title.size())] << title;
    };
    const QStringList herbNames = titleHerbs();
    for (const QString &herb : herbNames) {
        candidate(herb + u'酒');
        if (herb.size() == 2) {
            candidate(herb + u"药酒"_s);
            candidate(herb + u"浸酒"_s);
        }
    }
    for (const QString &title : words::functionTitles + words::keywordTitles)
        candidate(title);
    // Pairs of distinct short herbs from one topic, in both orders, e.g. AB酒 and BA酒.
    for (const words::Topic &topic : words::topics) {
        for (const QString &first : topic.herbs) {
            for (const QString &second : topic.herbs) {
                if (first != second && herbNames.contains(first) && herbNames.contains(second)) {
                    candidate(first + second + u'酒');
                    candidate(first + second + u"药酒"_s);
                }
            }
        }
    }
    const QList<std::pair<int, int>> quotas
        = {{3, 100}, {4, 180}, {5, 230}, {6, 40}, {7, 15}, {8, 6}};
    QStringList herbTitles; // plain "X酒" titles that may get a twin with a "1"
    // Each length takes the first count of its shuffled pool and throws if the pool is smaller;
    // 571 titles in all.
    for (const auto &[length, count] : quotas) {
        QStringList pool = candidates.value(length);
        rng.shuffle(pool);
        if (pool.size() < count)
            fail(u"too few titles of length %1"_s.arg(length));
        for (int i = 0; i < count; ++i) {
            add({pool[i], pool[i], 0, false});
            // Only a three-character herb-plus-酒 title whose base got no numbered group can gain a
            // twin.
            if (length == 3 && herbNames.contains(pool[i].chopped(1))
                && !groupBases.contains(pool[i]))
                herbTitles << pool[i];
        }
    }
    // Three titles with an ASCII "1" after the name: a second recipe entered under a taken name.
    rng.shuffle(herbTitles);
    // Needs at least three such titles; each twin keeps the original as its base and has numeral
    // 0.
    for (int i = 0; i < 3; ++i)
        add({herbTitles[i] + u'1', herbTitles[i], 0, true});
    if (titles.size() != 950)
        fail(u"%1 titles instead of 950"_s.arg(titles.size()));
    return titles;
}

// Sorts as the PRC collation does, then puts one two-variant group out of that order.
void sortTitles(QList<Title> &titles, Rng &rng)
{
    const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    // Ties under the collator fall back to code-unit order, so distinct texts that collate equal
    // still sort the same way on every run.
    std::stable_sort(titles.begin(), titles.end(), [&](const Title &a, const Title &b) {
        const int order = collator.compare(a.text, b.text);
        return order != 0 ? order < 0 : a.text < b.text;
    });
    QStringList pairs;
    for (const Title &title : titles) {
        // Collects bases of groups with exactly two numbered titles, one being （一）; the six lone
        // （二） titles have no （一） and never qualify.
        if (title.numeral == 1 && std::count_if(titles.begin(), titles.end(), [&](const Title &t) {
                return t.numeral > 0 && t.base == title.base;
            }) == 2)
            pairs << title.base;
    }
    // pairs must not be empty, which the 40 two-title groups provide.
    const QString base = rng.pick(pairs);
    // Index of the chosen group's first title in sorted order.
    const qsizetype second = std::find_if(titles.begin(), titles.end(), [&](const Title &t) {
        return t.numeral > 0 && t.base == base;
    }) - titles.begin();
    // The collation must have put （二） directly before （一）; the swap then shows （一） first, breaking
    // collation order for this one pair.
    if (titles[second].numeral != 2 || titles[second + 1].numeral != 1)
        fail(u"the group "_s + base + u" does not sort as （二） then （一）"_s);
    titles.swapItemsAt(second, second + 1);
}

// ---------------------------------------------------------------- plans

enum class Layout { None, A, B, C };
// Yanfang writes a fixed （验方）, Book and Folk a drawn name in full brackets, OpenOnly and CloseOnly
// keep only one bracket, None leaves the line out.
enum class Source { Book, Yanfang, Folk, OpenOnly, CloseOnly, None };
// How the name line departs from a numbered title: capital numeral, U+3000 before the brackets,
// ASCII brackets, or no brackets.
enum class NameVariant { Same, Capital, Space, AsciiParentheses, NoParentheses };

// What one record's text is to show; the words come later.
struct Plan
{
    // 1-based; a plan's index in the list is id - 1, so plans[122] is record 123.
    int id = 0;
    Title title;
    QString name; // the name as the name line writes it
    Layout layout = Layout::A;
    // Index into words::topics, -1 until planTopics assigns one.
    int topic = -1;
    // The keywords that the finished record, title and text together, must hold exactly.
    KeywordSet keywords = 0;
    // Exact text length in UTF-16 code units that build must hit.
    int target = 0;

    bool plain = false; // carries nothing but the required lines
    // The single shortest text: one herb, the first method and usage, the shortest condition and
    // no effect.
    bool terse = false;
    bool signature = false;
    bool emptyLine = false;
    // Number of intro lines written before the source in layout A.
    int intros = 0;
    int quotes = -1; // which quoted intro, if any
    bool indentedIntro = false;
    Source source = Source::Book;
    bool noUsage = false;
    int notes = 0;
    bool remark = false;
    bool bracket = false;
    bool trailingBreak = false;
    bool followUp = false;
    bool asciiDash = false;
    bool spaceAfterMethod = false;
    // The first this many herb items start with '?' in place of their first character.
    int questionMarks = 0;
    bool percent = false;
    NameVariant nameVariant = NameVariant::Same;

    // Writes 【制作】 as separate step lines; the plan that carries it also gets every optional B
    // section.
    bool steps = false;
    bool herbNotes = false;
    bool contraindication = false;
    bool contraindicationText = false;
    bool annotation = false;
    bool caution = false;
};

using Plans = QList<Plan>;

// Marks count plans, in random order, among those that pass ok().
void pick(Rng &rng, Plans &plans, int count, const std::function<bool(const Plan &)> &ok,
    const std::function<void(Plan &)> &mark, const QString &what)
{
    // Visits plans in shuffled order and tests ok on each as it goes, so marks made by earlier
    // calls decide what later calls may take; throws if fewer than count pass.
    QList<int> order;
    for (int i = 0; i < plans.size(); ++i)
        order << i;
    rng.shuffle(order);
    for (const int i : order) {
        if (count == 0)
            return;
        if (ok(plans[i])) {
            mark(plans[i]);
            --count;
        }
    }
    if (count > 0)
        fail(u"not enough records for "_s + what);
}

void planLayouts(Plans &plans, Rng &rng)
{
    // plans[122] is record 123, which gets no text at all.
    plans[122].layout = Layout::None;
    // The five titles appended after sorting, records 951 to 955, use layout C.
    for (int id = 951; id <= 955; ++id)
        plans[id - 1].layout = Layout::C;
    // 24 layout B records, never records 1, 2 or 941 nor a digit-one twin.
    pick(
        rng, plans, 24,
        [](const Plan &p) {
            return p.layout == Layout::A && p.id > 2 && p.id != 941 && !p.title.digitOne;
        },
        [](Plan &p) { p.layout = Layout::B; }, u"layout B"_s);

    auto isB = [](const Plan &p) {
        return p.layout == Layout::B;
    };
    // One B record carries steps and every optional B section at once.
    pick(
        rng, plans, 1, isB,
        [](Plan &p) {
            p.steps = p.herbNotes = p.annotation = p.contraindication = p.caution = true;
        },
        u"steps"_s);
    auto plainB = [](const Plan &p) {
        return p.layout == Layout::B && !p.steps;
    };
    pick(
        rng, plans, 4, plainB, [](Plan &p) { p.herbNotes = true; }, u"herb notes"_s);
    pick(
        rng, plans, 8, plainB, [](Plan &p) { p.annotation = true; }, u"annotations"_s);
    pick(
        rng, plans, 14, plainB, [](Plan &p) { p.contraindication = true; }, u"宜忌"_s);
    pick(
        rng, plans, 1, plainB, [](Plan &p) { p.caution = true; }, u"cautions"_s);
    // Two of the 14 宜忌 sections get text; the other 12 stay empty after the heading.
    pick(
        rng, plans, 2, [&](const Plan &p) { return plainB(p) && p.contraindication; },
        [](Plan &p) { p.contraindicationText = true; }, u"宜忌 with text"_s);
    pick(
        rng, plans, 2, plainB, [](Plan &p) { p.followUp = true; }, u"B follow-ups"_s);
    // A signature goes after the last sentence, so not after an empty 【宜忌】.
    pick(
        rng, plans, 3,
        [](const Plan &p) {
            const bool endsEmpty
                = p.contraindication && !p.contraindicationText && !p.annotation && !p.caution;
            return p.layout == Layout::B && p.id <= 941 && !endsEmpty;
        },
        [](Plan &p) { p.signature = true; }, u"B signatures"_s);

    auto fullA = [](const Plan &p) {
        return p.layout == Layout::A && !p.plain;
    };
    // Plain records are A records whose titles hold no keyword, other than 1, 941 and digit-one
    // twins; marking them plain removes them from every fullA pick that follows.
    auto markPlain = [&](int count, const std::function<void(Plan &)> &mark, const QString &what) {
        pick(
            rng, plans, count,
            [](const Plan &p) {
                return p.layout == Layout::A && !p.plain && p.id != 1 && p.id != 941
                    && !p.title.digitOne && keywordsIn(p.title.text) == 0;
            },
            [&](Plan &p) {
                p.plain = true;
                mark(p);
            },
            what);
    };
    // Five plain records in all: three without a source line, one without 用法, and the terse one.
    markPlain(
        3, [](Plan &p) { p.source = Source::None; }, u"texts without a source"_s);
    markPlain(
        1, [](Plan &p) { p.noUsage = true; }, u"a text without 用法"_s);
    markPlain(
        1,
        [](Plan &p) {
            p.terse = true;
            p.source = Source::Yanfang;
        },
        u"the shortest text"_s);

    // Records 1 and 941 are always signed, then 113 more among 1 to 940, giving 115 signed A
    // records.
    plans[0].signature = plans[940].signature = true;
    pick(
        rng, plans, 113, [&](const Plan &p) { return fullA(p) && p.id <= 940 && !p.signature; },
        [](Plan &p) { p.signature = true; }, u"A signatures"_s);
    // Only unsigned texts end in an extra <br>, so no text ends with both.
    pick(
        rng, plans, 4, [&](const Plan &p) { return fullA(p) && !p.signature; },
        [](Plan &p) { p.trailingBreak = true; }, u"trailing breaks"_s);
    pick(
        rng, plans, 109, fullA, [](Plan &p) { p.emptyLine = true; }, u"empty lines"_s);
    // Longest first: 6 records get three intros, 11 two and 80 one, each later count skipping
    // records already given lines.
    for (const auto &[lines, count] : QList<std::pair<int, int>> {{3, 6}, {2, 11}, {1, 80}}) {
        pick(
            rng, plans, count, [&](const Plan &p) { return fullA(p) && p.intros == 0; },
            [lines = lines](Plan &p) { p.intros = lines; }, u"intros"_s);
    }
    // Two distinct records, one per quoted intro, since a record already quoted is skipped.
    for (int q = 0; q < 2; ++q) {
        pick(
            rng, plans, 1, [](const Plan &p) { return p.intros > 0 && p.quotes < 0; },
            [q](Plan &p) { p.quotes = q; }, u"quotes"_s);
    }
    auto variantCandidate = [&](const Plan &p) {
        // Numerals above 9 are left out because capitalNumerals has nine entries; unnumbered
        // titles have no numeral to vary.
        return fullA(p) && p.title.numeral >= 1 && p.title.numeral <= 9
            && p.nameVariant == NameVariant::Same;
    };
    for (const auto &[variant, count] :
        QList<std::pair<NameVariant, int>> {{NameVariant::Capital, 2}, {NameVariant::Space, 1},
            {NameVariant::AsciiParentheses, 1}, {NameVariant::NoParentheses, 1}}) {
        pick(
            rng, plans, count, variantCandidate,
            [variant = variant](Plan &p) { p.nameVariant = variant; }, u"name variants"_s);
    }
    // U+3000: the one in a name, two before each of 42 intros, one after 29 methods.
    pick(
        rng, plans, 42,
        [](const Plan &p) { return p.intros > 0 && p.nameVariant != NameVariant::Space; },
        [](Plan &p) { p.indentedIntro = true; }, u"indented intros"_s);
    pick(
        rng, plans, 29,
        [&](const Plan &p) {
            return fullA(p) && !p.indentedIntro && p.nameVariant != NameVariant::Space;
        },
        [](Plan &p) { p.spaceAfterMethod = true; }, u"spaces after methods"_s);
    // 352 records get one note; one of them then gets a second.
    pick(
        rng, plans, 352, fullA, [](Plan &p) { p.notes = 1; }, u"notes"_s);
    pick(
        rng, plans, 1, [](const Plan &p) { return p.notes == 1; }, [](Plan &p) { p.notes = 2; },
        u"two notes"_s);
    pick(
        rng, plans, 11, fullA, [](Plan &p) { p.remark = true; }, u"remarks"_s);
    // The bracket remark replaces the drawn remark in exactly one remarked record.
    pick(
        rng, plans, 1, [](const Plan &p) { return p.remark; }, [](Plan &p) { p.bracket = true; },
        u"the bracket"_s);
    pick(
        rng, plans, 10, [&](const Plan &p) { return fullA(p) && !p.followUp; },
        [](Plan &p) { p.followUp = true; }, u"A follow-ups"_s);
    pick(
        rng, plans, 2, fullA, [](Plan &p) { p.asciiDash = true; }, u"ASCII dashes"_s);
    // 3 records get three marks, 4 get two and 10 get one, each placed on the first herbs of its
    // prescription.
    for (const auto &[marks, count] : QList<std::pair<int, int>> {{3, 3}, {2, 4}, {1, 10}}) {
        pick(
            rng, plans, count, [&](const Plan &p) { return fullA(p) && p.questionMarks == 0; },
            [marks = marks](Plan &p) { p.questionMarks = marks; }, u"question marks"_s);
    }
    pick(
        rng, plans, 4, fullA, [](Plan &p) { p.percent = true; }, u"percent signs"_s);
    auto bookSourced = [&](const Plan &p) {
        return fullA(p) && p.source == Source::Book;
    };
    // Sources change only from Book, so these 113 records are distinct and the rest of fullA keep
    // a book source.
    pick(
        rng, plans, 84, bookSourced, [](Plan &p) { p.source = Source::Yanfang; }, u"验方"_s);
    pick(
        rng, plans, 5, bookSourced, [](Plan &p) { p.source = Source::OpenOnly; }, u"（ only"_s);
    pick(
        rng, plans, 4, bookSourced, [](Plan &p) { p.source = Source::CloseOnly; }, u"） only"_s);
    pick(
        rng, plans, 20, bookSourced, [](Plan &p) { p.source = Source::Folk; }, u"folk sources"_s);
}

void planNames(Plans &plans)
{
    for (Plan &p : plans) {
        const Title &t = p.title;
        // Variants other than Same only reach plans with numerals 1 to 9, so the numeral lookups
        // below stay in range.
        switch (p.nameVariant) {
        // A digit-one twin's name drops the ASCII 1 and shows its base.
        case NameVariant::Same: p.name = t.digitOne ? t.base : t.text; break;
        case NameVariant::Capital:
            p.name = t.base + u'（' + capitalNumerals[t.numeral - 1] + u'）';
            break;
        case NameVariant::Space:
            p.name = t.base + u'　' + u'（' + numerals[t.numeral - 1] + u'）';
            break;
        case NameVariant::AsciiParentheses:
            p.name = t.base + u'(' + numerals[t.numeral - 1] + u')';
            break;
        case NameVariant::NoParentheses: p.name = t.base + numerals[t.numeral - 1]; break;
        }
    }
}

// ---------------------------------------------------------------- topics

KeywordSet topicKeywords(const words::Topic &topic)
{
    // Joined with '|' so that the end of one phrase and the start of the next cannot form a
    // keyword that neither holds.
    return keywordsIn(
        (topic.conditions + topic.effects + topic.intros + topic.symptoms).join(u'|'));
}

// True when every phrase contains every keyword in set; an empty set or an empty list gives true.
bool allName(const QStringList &phrases, KeywordSet set)
{
    return std::all_of(phrases.begin(), phrases.end(),
        [&](const QString &phrase) { return (keywordsIn(phrase) & set) == set; });
}

// Whether every choice of condition already names every keyword, so 主治 may omit the effect.
bool conditionsNameKeywords(const words::Topic &topic)
{
    return allName(topic.conditions, topicKeywords(topic));
}

// A text names its topic's keywords through the condition or, failing that, the effect.
void checkTopics()
{
    for (const words::Topic &topic : words::topics) {
        const KeywordSet wanted = topicKeywords(topic);
        for (int k = 0; k < keywords.size(); ++k) {
            const KeywordSet one = 1u << k;
            // Fails when some condition and some effect both lack the keyword, as a random draw of
            // each could then leave it out.
            if ((wanted & one) && !allName(topic.conditions, one) && !allName(topic.effects, one))
                fail(u"topic "_s + topic.conditions[0] + u" may leave out "_s + keywords[k]);
        }
    }
}

int topicFor(KeywordSet set)
{
    // The first topic whose keywords equal set exactly; a set with no such topic throws.
    for (int i = 0; i < words::topics.size(); ++i) {
        if (topicKeywords(words::topics[i]) == set)
            return i;
    }
    fail(u"no topic for a title's keywords"_s);
}

bool titleMentions(const Plan &p, const QStringList &list)
{
    return std::any_of(
        list.begin(), list.end(), [&](const QString &word) { return p.title.text.contains(word); });
}

void planTopics(Plans &plans, Rng &rng)
{
    // Records that each keyword finds, title or text, less those that two keywords find.
    QList<std::pair<KeywordSet, int>> quotas = {
        {keywordSet({u"风湿"}), 57},
        {keywordSet({u"风湿", u"活血"}), 6},
        {keywordSet({u"跌打"}), 27},
        {keywordSet({u"跌打", u"活血"}), 10},
        {keywordSet({u"活血"}), 11},
        {keywordSet({u"阳痿"}), 6},
        {keywordSet({u"阳萎"}), 38},
        {keywordSet({u"气血"}), 25},
        {keywordSet({u"清热"}), 8},
    };
    // 951 to 953 treat what their titles put before the name: 腰痛, 失眠, 胃寒.
    plans[950].topic = 0;
    plans[951].topic = 2;
    plans[952].topic = 3;
    // Titles that already carry keywords claim their topic first and use up its quota; a keyword
    // set missing from quotas, or used more often than its count, throws.
    for (Plan &p : plans) {
        const KeywordSet set = keywordsIn(p.title.text);
        if (set == 0)
            continue;
        auto quota = std::find_if(
            quotas.begin(), quotas.end(), [&](const auto &q) { return q.first == set; });
        if (quota == quotas.end() || --quota->second < 0)
            fail(u"too many titles with keywords like "_s + p.title.text);
        p.topic = topicFor(set);
    }
    // What is left of each quota goes to records without a topic that will have a text and are not
    // terse; the terse text omits the effect, so it takes a neutral topic.
    for (const auto &[set, count] : quotas) {
        const int topic = topicFor(set);
        // Titles that name one of the topic's herbs first, then titles that suggest nothing.
        QList<int> order;
        for (int i = 0; i < plans.size(); ++i)
            order << i;
        rng.shuffle(order);
        // Rank 0 names one of this topic's herbs, 1 suggests nothing, 2 carries a hint for any
        // topic; stable sorting the shuffled order keeps ties random.
        auto rank = [&](const Plan &p) {
            if (titleMentions(p, words::topics[topic].herbs))
                return 0;
            for (const words::Topic &t : words::topics) {
                if (titleMentions(p, t.titleHints))
                    return 2;
            }
            return 1;
        };
        std::stable_sort(order.begin(), order.end(),
            [&](int a, int b) { return rank(plans[a]) < rank(plans[b]); });
        int left = count;
        for (const int i : order) {
            if (left == 0)
                break;
            if (plans[i].topic < 0 && plans[i].layout != Layout::None && !plans[i].terse) {
                plans[i].topic = topic;
                --left;
            }
        }
    }
    // Topics without keywords, for every record still unassigned; there must be at least one.
    QList<int> neutral;
    for (int i = 0; i < words::topics.size(); ++i) {
        if (topicKeywords(words::topics[i]) == 0)
            neutral << i;
    }
    for (Plan &p : plans) {
        if (p.topic >= 0)
            continue;
        // A title's words say most; failing them, the herbs it names.
        QList<int> hinted, byHerb;
        for (const int t : neutral) {
            if (titleMentions(p, words::topics[t].titleHints))
                hinted << t;
            else if (titleMentions(p, words::topics[t].herbs))
                byHerb << t;
        }
        if (hinted.isEmpty())
            hinted = byHerb;
        // Hinted topics win over herb matches; with neither, any neutral topic.
        p.topic = hinted.isEmpty() ? rng.pick(neutral) : rng.pick(hinted);
    }
    // The topic's keywords plus any the title holds, checked against the finished record.
    for (Plan &p : plans)
        p.keywords = topicKeywords(words::topics[p.topic]) | keywordsIn(p.title.text);
}

// ---------------------------------------------------------------- texts

// The words of one record's text, drawn once; composing only decides how many herbs it lists
// and how long 主治 runs, so that a text can be built to a length.
struct Draft
{
    QString nameLine;
    QStringList intros;
    QString source;
    // Every herb in words::herbs with its amount, in the order chosen below; composing takes a
    // prefix.
    QStringList herbItems;
    QStringList herbNames;
    // Each herb name with its nature, for 【药材功效解析】.
    QStringList herbNatures;
    QString wine;
    QString method;
    QString followUp;
    bool followUpAfterMethod = false;
    QString effect;
    // False lets 主治 start straight at the condition.
    bool withEffect = true;
    QString condition;
    // Symptoms that may pad 主治, none repeated nor found in either condition.
    QStringList fillers;
    QString usage;
    // The remark, then notes; written after 用法 in layout A and in records 951 to 953.
    QStringList closing;
    QStringList stepLines;
    QString contraindication;
    QString annotation;
    QString caution;
    QString finalNote;
    // Bounds and starting point for the herb count; naturalFill, 2 to 16, is added to the natural
    // length to set the target.
    int minHerbs = 1;
    int maxHerbs = 1;
    int naturalHerbs = 1;
    int naturalFill = 0;
};

QString amount(const words::Herb &herb, bool oldUnits, Rng &rng)
{
    // Scales the herb's grams by 0.5 to 2.0 in tenths, truncated; at 10 or more it rounds to the
    // nearest 5, e.g. 30 × 13 / 10 = 39 becomes (39 + 2) / 5 × 5 = 40, and below 10 it is at least
    // 3.
    int grams = herb.grams * rng.between(5, 20) / 10;
    grams = grams >= 10 ? (grams + 2) / 5 * 5 : std::max(grams, 3);
    // Drawn for every herb, used or not, so each herb costs two draws and later draws stay
    // aligned.
    const int pieces = rng.between(5, 20);
    if (herb.name == u"大枣")
        return QString::number(pieces) + u'枚';
    if (!oldUnits)
        return QString::number(grams) + u'克';
    // Old units: 500 g or more in whole 斤 (truncated), 250 to 499 as 半斤, under 20 as 半两, otherwise
    // nearest 30 g as 两, e.g. 45 gives (45 + 15) / 30 = 2.
    if (grams >= 250)
        return grams >= 500 ? QString::number(grams / 500) + u'斤' : u"半斤"_s;
    if (grams < 20)
        return u"半两"_s;
    return QString::number((grams + 15) / 30) + u'两';
}

// Replaces each {key}; placeholders without a value stay as written.
QString fillIn(QString text, const QHash<QString, QString> &values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        text.replace(u'{' + it.key() + u'}', it.value());
    return text;
}

Draft makeDraft(const Plan &p, Rng &rng)
{
    const words::Topic &topic = words::topics[p.topic];
    Draft d;
    // Terse records never use old units and skip this draw.
    const bool oldUnits = !p.terse && rng.chance(15);

    // Herbs: those the title names, then the topic's, then any.
    QList<int> order;
    QList<int> rest;
    // Herbs the title names go first in list order; topic herbs wait for the next step, and all
    // others are shuffled after them.
    for (int i = 0; i < words::herbs.size(); ++i) {
        const QString &name = words::herbs[i].name;
        if (p.title.text.contains(name))
            order << i;
        else if (!topic.herbs.contains(name))
            rest << i;
    }
    QList<int> topical;
    for (const QString &name : topic.herbs) {
        const auto it = std::find_if(words::herbs.begin(), words::herbs.end(),
            [&](const words::Herb &h) { return h.name == name; });
        // A topic herb missing from words::herbs throws.
        if (it == words::herbs.end())
            fail(u"unknown herb "_s + name);
        if (!order.contains(int(it - words::herbs.begin())))
            topical << int(it - words::herbs.begin());
    }
    rng.shuffle(topical);
    rng.shuffle(rest);
    order << topical << rest;
    for (const int i : order) {
        const words::Herb &herb = words::herbs[i];
        d.herbNames << herb.name;
        d.herbNatures << herb.name + herb.nature;
        d.herbItems << herb.name + amount(herb, oldUnits, rng);
    }
    // Replaces the first character of the first herb items; minHerbs later keeps at least that
    // many herbs printed.
    for (int i = 0; i < p.questionMarks; ++i)
        d.herbItems[i][0] = u'?';

    // All four are drawn whichever wine line is used, so the draws that follow do not depend on
    // that choice.
    const int volume = rng.pick(QList<int> {500, 750, 1000, 1500, 2000});
    const int weight = rng.pick(QList<int> {1, 2, 3, 5});
    const QString liquor = rng.pick(QStringList {u"白酒"_s, u"白酒"_s, u"白酒"_s, u"白酒"_s,
        u"黄酒"_s, u"黄酒"_s, u"米酒"_s, u"高粱酒"_s, u"低度白酒"_s, u"50°白酒"_s});
    const QString oldLiquor = rng.pick(QStringList {u"白酒"_s, u"白酒"_s, u"黄酒"_s});
    // Terse comes before percent, which comes before old units; otherwise millilitres of a drawn
    // liquor.
    if (p.terse)
        d.wine = u"白酒1斤"_s;
    else if (p.percent)
        d.wine = u"白酒（酒精浓度50%）"_s + QString::number(volume) + u"毫升"_s;
    else if (oldUnits)
        d.wine = oldLiquor + QString::number(weight) + u'斤';
    else
        d.wine = liquor + QString::number(volume) + u"毫升"_s;

    // Placeholder values for methods and usages; {w} repeats the wine line.
    const QHash<QString, QString> values = {
        {u"d"_s, QString::number(rng.pick(QList<int> {7, 10, 14, 15, 20, 30}))},
        {u"n"_s, QString::number(rng.between(1, 3))},
        {u"m"_s, QString::number(rng.pick(QList<int> {10, 15, 20, 25, 30, 50}))},
        {u"w"_s, d.wine},
    };
    // Drawn even for terse records, which always use the first method and usage.
    const int methodChoice = rng.below(int(words::methods.size()));
    d.method = fillIn(p.terse ? words::methods[0] : words::methods[methodChoice], values);
    if (p.spaceAfterMethod)
        d.method += u'　';
    // External topics take an external usage half the time, the chance drawn only for them;
    // otherwise old-unit recipes use the old usages.
    const QStringList &usages = topic.external && rng.chance(50) ? words::externalUsages
        : oldUnits                                               ? words::oldUsages
                                                                 : words::usages;
    const QString usageChoice = rng.pick(usages);
    d.usage = fillIn(p.terse ? words::usages[0] : usageChoice, values);

    // nameCondition goes in the A name line; 主治 uses a different condition whenever the topic has
    // more than one.
    const QString nameCondition = rng.pick(topic.conditions);
    QStringList conditions = topic.conditions;
    if (conditions.size() > 1)
        conditions.removeOne(nameCondition);
    d.condition = rng.pick(conditions);
    d.effect = rng.pick(topic.effects);
    // The effect is required when some condition lacks a topic keyword, as checkTopics then
    // guarantees the effects hold it; otherwise it appears 60 % of the time.
    d.withEffect = !p.terse && (!conditionsNameKeywords(topic) || rng.chance(60));
    if (p.terse) {
        // The terse text uses the shortest condition both in 主治 and in its name line.
        d.condition = *std::min_element(topic.conditions.begin(), topic.conditions.end(),
            [](const QString &a, const QString &b) { return a.size() < b.size(); });
    }
    QStringList topicSymptoms = topic.symptoms;
    QStringList generic = words::genericSymptoms;
    rng.shuffle(topicSymptoms);
    rng.shuffle(generic);
    // Topic symptoms come before generic ones, each group shuffled; symptoms() takes earlier
    // fillers whenever a fit allows, so topic symptoms are used first.
    for (const QString &symptom : topicSymptoms + generic) {
        if (!d.condition.contains(symptom) && !nameCondition.contains(symptom)
            && !d.fillers.contains(symptom))
            d.fillers << symptom;
    }

    const QString dash = p.asciiDash ? u"--"_s : u"——"_s;
    // Only layout A writes the name, a dash and a condition in brackets; B and C show the name
    // alone.
    d.nameLine = p.layout == Layout::A
        ? p.name + dash + u'（' + (p.terse ? d.condition : nameCondition) + u'）'
        : p.name;

    QStringList intros = topic.intros;
    QStringList genericIntros = words::genericIntros;
    rng.shuffle(intros);
    rng.shuffle(genericIntros);
    // The topic's intros come before generic ones; mid caps the count at p.intros.
    d.intros = (intros + genericIntros).mid(0, p.intros);
    // A quoted intro replaces the first line, which exists because only records with intros are
    // picked for quotes.
    if (p.quotes >= 0)
        d.intros[0] = words::quotedIntros[p.quotes];
    if (p.indentedIntro)
        d.intros[0].prepend(u"　　"_s);

    const QString book = rng.pick(words::books);
    const QString folk = rng.pick(words::folkSources);
    switch (p.source) {
    case Source::Book: d.source = u'（' + book + u'）'; break;
    case Source::Yanfang: d.source = u"（验方）"_s; break;
    case Source::Folk: d.source = u'（' + folk + u'）'; break;
    case Source::OpenOnly: d.source = u'（' + book; break;
    case Source::CloseOnly: d.source = book + u'）'; break;
    case Source::None: break;
    }

    const QString prescriptionFollowUp = rng.pick(words::prescriptionFollowUps);
    const QString methodFollowUp = rng.pick(words::methodFollowUps);
    // Half the A records place the follow-up after 【制法】; B never does, so its follow-up is always
    // a prescription one.
    d.followUpAfterMethod = p.layout == Layout::A && rng.chance(50);
    if (p.followUp)
        d.followUp = d.followUpAfterMethod ? methodFollowUp : prescriptionFollowUp;

    // A remark precedes the notes in the closing lines.
    if (p.remark)
        d.closing << (p.bracket ? words::bracketRemark : rng.pick(words::remarks));
    QStringList notes = words::notes;
    rng.shuffle(notes);
    for (int i = 0; i < p.notes; ++i)
        d.closing << u"说明："_s + notes[i];

    if (p.layout == Layout::B) {
        // Layout B writes the source after 【来源】, so it drops the brackets and overrides the choice
        // made above.
        d.source = rng.chance(85) ? book : u"民间验方"_s;
        d.contraindication
            = p.contraindicationText ? rng.pick(words::contraindications) : QString();
        // Uses the first three herbs, which B always prints since its minHerbs is 3; {e} is the
        // effect up to its first full-width comma.
        d.annotation = fillIn(words::annotation,
            {{u"a"_s, d.herbNames[0]}, {u"b"_s, d.herbNames[1]}, {u"c"_s, d.herbNames[2]},
                {u"e"_s, d.effect.section(u'，', 0, 0)}});
        d.caution = rng.pick(words::cautions);
        if (p.steps) {
            for (const QString &step : words::steps) {
                d.stepLines << fillIn(step,
                    {{u"a"_s, d.herbNames[0]}, {u"b"_s, d.herbNames[1]}, {u"w"_s, d.wine},
                        {u"d"_s, values[u"d"_s]}});
            }
        }
    }
    // Fixed lines for appended records: 955 ends with a note, 952 has one closing sentence, and
    // 951 to 953 get a source in ASCII brackets.
    if (p.id == 955)
        d.finalNote = u"孕妇忌服，阴虚火旺者慎用。"_s;
    if (p.id == 952)
        d.closing = {u"本方性味平和，可长期服用。"_s};
    if (p.id >= 951 && p.id <= 953)
        d.source = p.id == 952 ? u"(民间方)"_s : u"(验方)"_s;

    // B prints at least three herbs for its annotation and steps; A at least as many as carry
    // question marks, and A caps at 12.
    d.minHerbs = p.layout == Layout::B ? 3 : std::max(1, p.questionMarks);
    d.maxHerbs
        = p.layout == Layout::A ? std::min(12, int(d.herbItems.size())) : int(d.herbItems.size());
    // Starting herb count before fitting to the target: 1 when terse, 5 to 9 in B, 3 to 8 in A.
    d.naturalHerbs = p.terse ? 1 : p.layout == Layout::B ? rng.between(5, 9) : rng.between(3, 8);
    d.naturalHerbs = std::max(d.naturalHerbs, d.minHerbs);
    d.naturalFill = rng.between(2, 16);
    return d;
}

// 主治 runs on by a list of symptoms, ended by 等 or 等症 where one or two characters remain.
QString symptoms(const QStringList &fillers, int length)
{
    // reachable[i][s]: some of fillers[i..] add up to s characters, each with its "、".
    const int n = int(fillers.size());
    QList<QList<bool>> reachable(n + 1, QList<bool>(length + 1, false));
    reachable[n][0] = true;
    for (int i = n - 1; i >= 0; --i) {
        // Each filler costs its length plus one for its leading 、.
        const int cost = int(fillers[i].size()) + 1;
        for (int s = 0; s <= length; ++s)
            reachable[i][s] = reachable[i + 1][s] || (s >= cost && reachable[i + 1][s - cost]);
    }
    static const QStringList tails = {QString(), u"等"_s, u"等症"_s};
    // Tries no tail, then 等, then 等症, so the shortest tail that leaves a reachable rest wins; e.g.
    // fillers of 2, 2 and 4 characters cost 3, 3 and 5, so 7 is unreachable bare but 6 plus 等
    // fits.
    for (int tail = 0; tail < tails.size() && tail <= length; ++tail) {
        int left = length - tail;
        if (!reachable[0][left])
            continue;
        QString out;
        // Greedy in filler order: takes a filler whenever what remains is still reachable from
        // later fillers, so the total comes out exact.
        for (int i = 0; i < n && left > 0; ++i) {
            const int cost = int(fillers[i].size()) + 1;
            if (left >= cost && reachable[i + 1][left - cost]) {
                out += u'、' + fillers[i];
                left -= cost;
            }
        }
        // Starts with 、 so it joins onto the condition; a length of 0 yields the empty string.
        return out + tails[tail];
    }
    // Reached when no tail fits, e.g. with no fillers and a length of 3 or more.
    fail(u"cannot lengthen 主治 by %1"_s.arg(length));
}

// Holds pointers to one record's plan and draft, so both lists must stay in place while composers
// are used; signature is appended to signed A and B texts.
struct Composer
{
    const Plan *plan;
    const Draft *draft;
    QString signature;

    QString treatment(const QString &tail) const
    {
        // Reads effect，用于condition, then the tail and 。, so the tail extends the condition
        // directly.
        const QString lead = draft->withEffect ? draft->effect + u"，用于"_s : QString();
        return lead + draft->condition + tail + u'。';
    }

    QString prescription(int herbs) const
    {
        // The first herbs items, then the wine, joined with full-width commas.
        QStringList items = draft->herbItems.mid(0, herbs);
        items << draft->wine;
        return items.join(u'，') + u'。';
    }

    QString compose(int herbs, const QString &tail) const
    {
        const Draft &d = *draft;
        QStringList lines;
        switch (plan->layout) {
        case Layout::None: return QString();
        case Layout::A:
            lines << d.nameLine;
            if (plan->emptyLine)
                lines << QString();
            // Empty when the plan has no intros.
            lines << d.intros;
            if (!d.source.isEmpty())
                lines << d.source;
            lines << u"【配方】"_s + prescription(herbs);
            if (!d.followUp.isEmpty() && !d.followUpAfterMethod)
                lines << d.followUp;
            lines << u"【制法】"_s + d.method;
            if (!d.followUp.isEmpty() && d.followUpAfterMethod)
                lines << d.followUp;
            lines << u"【主治】"_s + treatment(tail);
            if (!plan->noUsage)
                lines << u"【用法】"_s + d.usage << d.closing;
            break;
        case Layout::B:
            lines << d.nameLine << u"【来源】"_s + d.source << u"【原料】"_s + prescription(herbs);
            if (!d.followUp.isEmpty())
                lines << d.followUp;
            if (plan->steps)
                lines << u"【制作】"_s << d.stepLines;
            else
                lines << u"【制作】"_s + d.method;
            // B always states the effect, whatever withEffect says.
            lines << u"【功效】"_s + d.effect + u"，主治"_s + d.condition + tail + u'。';
            lines << u"【用法】"_s + d.usage;
            // Lists the natures of the printed herbs only.
            if (plan->herbNotes)
                lines << u"【药材功效解析】"_s + d.herbNatures.mid(0, herbs).join(u'；') + u'。';
            // An empty contraindication leaves the heading alone on its line.
            if (plan->contraindication)
                lines << u"【宜忌】"_s + d.contraindication;
            if (plan->annotation)
                lines << u"【注释】"_s + d.annotation;
            if (plan->caution)
                lines << u"【注意事项】"_s + d.caution;
            break;
        case Layout::C:
            // Records 951 to 953 use A's sections joined with CRLF, 951 and 952 ending in U+3000;
            // 954 and 955 use other headings separated by blank lines, and none of them take a
            // signature or trailing break.
            if (plan->id <= 953) {
                lines << d.nameLine << d.source << u"【配方】"_s + prescription(herbs)
                      << u"【制法】"_s + d.method << u"【主治】"_s + treatment(tail)
                      << u"【用法】"_s + d.usage << d.closing;
                return lines.join(u"\r\n"_s) + (plan->id <= 952 ? u"　"_s : QString());
            }
            lines << u"【配方】"_s + prescription(herbs) << u"【制作方法】"_s + d.method
                  << u"【功效与主治】"_s + treatment(tail) << u"【服法】"_s + d.usage;
            if (!d.finalNote.isEmpty())
                lines << u"【说明】"_s + d.finalNote;
            return lines.join(u"\r\n\r\n"_s);
        }
        // A and B lines are joined with <br>; the signature and trailing break go after the last
        // line.
        QString text = lines.join(u"<br>"_s);
        if (plan->signature)
            text += signature;
        if (plan->trailingBreak)
            text += u"<br>"_s;
        return text;
    }

    // The tail adds exactly its own length, so this with an empty tail is the fixed part of the
    // text.
    int length(int herbs) const { return int(compose(herbs, QString()).size()); }

    // From naturalHerbs, drops herbs while the text is too long, then adds them while more than 24
    // characters would be left to 主治 and one more herb still fits; e.g. target 171 with lengths
    // 120, 135 and 150 for 5, 6 and 7 herbs stops at 7 with 21 left.
    int herbsFor(int target) const
    {
        // Enough herbs that 主治 stays a short list, few enough to leave room for it.
        constexpr int longestTail = 24;
        int herbs = draft->naturalHerbs;
        while (herbs > draft->minHerbs && length(herbs) > target)
            --herbs;
        while (herbs < draft->maxHerbs && target - length(herbs) > longestTail
            && length(herbs + 1) <= target)
            ++herbs;
        return herbs;
    }

    QString build(int target) const
    {
        const int herbs = herbsFor(target);
        const int tail = target - length(herbs);
        // Even the fewest herbs overrun the target.
        if (tail < 0)
            fail(u"record %1 cannot be as short as %2"_s.arg(plan->id).arg(target));
        // symptoms fills exactly tail characters, so a successful build is exactly target long.
        return compose(herbs, symptoms(draft->fillers, tail));
    }
};

// Moves the lengths nearest the middle onto 171, so that both middle texts of 954 have it.
void settleMedian(Plans &plans, const QList<Composer> &composers, int median)
{
    QList<int> withText;
    for (int i = 0; i < plans.size(); ++i) {
        if (plans[i].layout != Layout::None)
            withText << i;
    }
    // With 954 texts half is 476; once at most 476 lie on each side, the 477th and 478th lengths
    // must both be 171.
    const int half = int(withText.size()) / 2 - 1; // at most this many on either side
    auto fixed = [&](int i) {
        // The terse and steps records keep their set targets of 81 and 705.
        return plans[i].terse || plans[i].steps;
    };
    QList<int> below, above;
    for (const int i : withText) {
        if (plans[i].target < median)
            below << i;
        else if (plans[i].target > median)
            above << i;
    }
    // Nearest to the median first, so the smallest moves are made.
    std::stable_sort(below.begin(), below.end(),
        [&](int a, int b) { return plans[a].target > plans[b].target; });
    std::stable_sort(above.begin(), above.end(),
        [&](int a, int b) { return plans[a].target < plans[b].target; });
    for (int i = 0, excess = int(below.size()) - half; excess > 0 && i < below.size(); ++i) {
        if (!fixed(below[i])) {
            plans[below[i]].target = median;
            --excess;
        }
    }
    for (int i = 0, excess = int(above.size()) - half; excess > 0 && i < above.size(); ++i) {
        const int index = above[i];
        // A longer text moves down only when its fewest-herb form fits within the median;
        // otherwise it is skipped.
        if (!fixed(index) && composers[index].length(composers[index].draft->minHerbs) <= median) {
            plans[index].target = median;
            --excess;
        }
    }
}

} // namespace

QList<Recipe> generateCollection(const QString &siteHost)
{
    // Word lists are checked before any drawing.
    checkTopics();
    Rng rng(collectionSeed);
    QList<Title> titles = makeTitles(rng);
    // Sorted before the five fixed titles are appended, so those keep ids 951 to 955 at the end.
    sortTitles(titles, rng);
    titles << Title {u"腰痛杜仲酒"_s, u"腰痛杜仲酒"_s, 0, false}
           << Title {u"失眠枣仁酒"_s, u"失眠枣仁酒"_s, 0, false}
           << Title {u"胃寒良姜酒"_s, u"胃寒良姜酒"_s, 0, false}
           << Title {u"红花酒（跌打损伤）"_s, u"红花酒（跌打损伤）"_s, 0, false}
           << Title {u"木瓜酒（风湿痹痛）"_s, u"木瓜酒（风湿痹痛）"_s, 0, false};

    Plans plans;
    for (int i = 0; i < titles.size(); ++i) {
        Plan plan;
        plan.id = i + 1;
        plan.title = titles[i];
        plans << plan;
    }
    // Layouts come first: name variants, topics and drafts all depend on the features marked
    // there.
    planLayouts(plans, rng);
    planNames(plans);
    // Names for 951 to 953 leave out the words their titles put first.
    plans[950].name = u"杜仲酒"_s;
    plans[951].name = u"枣仁酒"_s;
    plans[952].name = u"良姜酒"_s;
    planTopics(plans, rng);
    if (plans[122].title.digitOne || plans[122].nameVariant != NameVariant::Same)
        fail(u"record 123 has no text, so it cannot show a name line"_s);

    const QString signature = u"#檀溪书屋 http://"_s + siteHost + u'/';
    QList<Draft> drafts;
    for (const Plan &p : plans) {
        // Each record draws from its own generator seeded by its id, so a change to one draft
        // leaves every other draft's draws as they were.
        Rng own(collectionSeed ^ (quint64(p.id) * 0x100000001b3ULL));
        // A record without text gets an empty Draft so indexes still line up with plans.
        drafts << (p.layout == Layout::None ? Draft() : makeDraft(p, own));
    }
    QList<Composer> composers;
    // composers point into plans and drafts; neither list grows after this.
    for (int i = 0; i < plans.size(); ++i)
        composers << Composer {&plans[i], &drafts[i], signature};

    for (int i = 0; i < plans.size(); ++i) {
        Plan &p = plans[i];
        if (p.layout == Layout::None)
            continue;
        // The natural text plus 2 to 16 extra characters, clamped to 84 to 690, e.g. 150 + 9 gives
        // 159; the terse and steps texts are set just outside that range, as shortest and longest.
        p.target = composers[i].length(drafts[i].naturalHerbs) + drafts[i].naturalFill;
        p.target = std::clamp(p.target, 84, 690);
        if (p.terse)
            p.target = 81;
        if (p.steps)
            p.target = 705;
    }
    settleMedian(plans, composers, 171);

    QList<Recipe> recipes;
    for (int i = 0; i < plans.size(); ++i) {
        const Plan &p = plans[i];
        // Records without text keep no text value.
        Recipe recipe {p.id, p.title.text, std::nullopt};
        if (p.layout != Layout::None) {
            recipe.text = composers[i].build(p.target);
            // Every built text must match its target exactly.
            if (recipe.text->size() != p.target)
                fail(u"record %1 came out %2 long, not %3"_s.arg(p.id)
                         .arg(recipe.text->size())
                         .arg(p.target));
        }
        // Catches keywords slipping in through drawn words such as herb names or symptoms, and
        // planned ones lost; title and text are searched separately, so no keyword spans their
        // join.
        const KeywordSet found
            = keywordsIn(p.title.text) | keywordsIn(recipe.text.value_or(QString()));
        if (found != p.keywords)
            fail(u"record %1 (%2) holds keywords it should not, or lacks some"_s.arg(p.id).arg(
                p.title.text));
        recipes << recipe;
    }
    return recipes;
}

QList<Recipe> scaledCollection(const QList<Recipe> &sample, int records)
{
    // Asking for no more than the sample returns its first records unchanged; asking for more
    // needs a sample of at least 950.
    QList<Recipe> out = sample.mid(0, records);
    // Past the sample, the texts of 1 to 950 again under titles made unique by a round number.
    for (int id = int(out.size()) + 1; id <= records; ++id) {
        // Records past the sample cycle through sample records 1 to 950 with round numbers from 2;
        // e.g. with 955 sample records, 956 copies record 1 as round 2 and 1906 copies record 1 as
        // round 3.
        const int round = (id - int(sample.size()) - 1) / 950 + 2;
        Recipe recipe = sample[(id - int(sample.size()) - 1) % 950];
        recipe.id = id;
        recipe.title = *recipe.title + QString::number(round);
        out << recipe;
    }
    return out;
}
