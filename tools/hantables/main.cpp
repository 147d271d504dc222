// Build step: turns Unihan's variants and readings (Debian's unicode-data) into the tables the
// search carries: the fold of each character to the one script, and every Mandarin reading of
// every character.
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTextStream>

#include <bzlib.h>

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

// Prints the message to stderr and ends the process with status 1; being [[noreturn]], it can
// stand in for a return on every failure path.
[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "hantables: %s\n", qPrintable(what));
    std::exit(1);
}

// Reads the whole file, then decompresses it through a 64 KiB buffer until bzip2 returns anything
// but BZ_OK. Each round appends only what it wrote, sizeof buffer minus the avail_out left over.
// Only a final BZ_STREAM_END counts as success.
QByteArray decompressed(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path + QStringLiteral(": ") + file.errorString());
    const QByteArray packed = file.readAll();
    bz_stream stream {};
    // Zero for both the small-memory flag and the verbosity.
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK)
        fail(QStringLiteral("bzip2 does not start"));
    QByteArray out;
    char buffer[1 << 16];
    stream.next_in = const_cast<char *>(packed.constData());
    stream.avail_in = unsigned(packed.size());
    int result = BZ_OK;
    while (result == BZ_OK) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        result = BZ2_bzDecompress(&stream);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    }
    BZ2_bzDecompressEnd(&stream);
    if (result != BZ_STREAM_END)
        fail(path + QStringLiteral(": not a whole bzip2 stream"));
    return out;
}

char32_t codePoint(QStringView field)
{
    bool ok = false;
    // mid(2) skips "U+"; the prefix check comes afterwards, so "X+4E2D" fails even though its
    // digits parse. toUInt fails on a trailing "<source" tail, so callers must cut it off first,
    // as codePoints does.
    const uint value = field.mid(2).toUInt(&ok, 16); // "U+4E2D", maybe followed by "<source"
    if (!field.startsWith(u"U+") || !ok)
        fail(QStringLiteral("not a code point: ") + field.toString());
    return char32_t(value);
}

// Each line "U+XXXX<TAB>field<TAB>value" of a Unihan file, for the fields wanted.
template<typename Each>
void forEachEntry(const QByteArray &file, const QSet<QString> &fields, const Each &each)
{
    for (const QByteArray &line : file.split('\n')) {
        // Blank lines and '#' comment lines of the Unihan file are skipped; lines of any other
        // shape or field are ignored without a message.
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList parts = QString::fromUtf8(line).split(u'\t');
        if (parts.size() == 3 && fields.contains(parts[1]))
            each(codePoint(parts[0]), parts[1], parts[2]);
    }
}

// Splits a value such as "U+5F41 U+5F42<kMatthews" at spaces and keeps each item only up to its
// '<', giving {0x5F41, 0x5F42}.
std::vector<char32_t> codePoints(const QString &value)
{
    std::vector<char32_t> out;
    for (const QString &item : value.split(u' ', Qt::SkipEmptyParts))
        out.push_back(codePoint(item.section(u'<', 0, 0)));
    return out;
}

// Each character folds to the one script's form, a character of the 2013 general standard
// table, where there is exactly one: its simplified variant, else the fold of its semantic or Z
// variants. A character of that table is a simplified character in its own right (乾, 著, 徵)
// and stays itself; so does one with two possible forms (鍾: 钟 or 锺).
std::map<char32_t, char32_t> scriptFolds(const QByteArray &variants, const QByteArray &mappings)
{
    // Only whether a character has a kTGH entry matters: that marks it as a member of the general
    // standard table.
    std::set<char32_t> standard;
    forEachEntry(mappings, {QStringLiteral("kTGH")},
        [&](char32_t c, const QString &, const QString &) { standard.insert(c); });
    std::map<char32_t, std::vector<char32_t>> simplified;
    std::map<char32_t, std::vector<char32_t>> related;
    std::set<char32_t> inTheSystem; // has a simplified or traditional variant
    forEachEntry(variants,
        {QStringLiteral("kSimplifiedVariant"), QStringLiteral("kTraditionalVariant"),
            QStringLiteral("kSemanticVariant"), QStringLiteral("kZVariant")},
        [&](char32_t c, const QString &field, const QString &value) {
            // A kSimplifiedVariant line replaces any earlier list for that character, while
            // semantic and Z variants pile up in related across both fields.
            if (field == u"kSimplifiedVariant")
                simplified[c] = codePoints(value);
            else if (field == u"kTraditionalVariant")
                inTheSystem.insert(c);
            else
                for (const char32_t v : codePoints(value))
                    related[c].push_back(v);
        });
    // Recursive lambda that passes itself as self, since a lambda cannot name itself. It returns
    // every standard-table character that c reaches. Depth caps the chain at 3 steps, which also
    // ends cycles such as two characters listing each other as semantic variants; a chain that
    // runs out gives an empty set.
    const auto target = [&](char32_t c, const auto &self, int depth) -> std::set<char32_t> {
        if (standard.count(c))
            return {c};
        if (depth == 0)
            return {};
        std::set<char32_t> out;
        const auto s = simplified.find(c);
        if (s != simplified.end()) {
            for (const char32_t v : s->second) {
                // Skips a character listed as its own simplified variant, which would otherwise
                // recurse into itself.
                if (v != c)
                    out.merge(self(v, self, depth - 1));
            }
        } else if (!inTheSystem.count(c) && related.count(c)) {
            for (const char32_t v : related[c])
                out.merge(self(v, self, depth - 1));
        }
        return out;
    };
    // Only characters with a simplified or a related list are candidates; one that has only a
    // traditional variant never gets a fold.
    std::set<char32_t> all;
    for (const auto &[c, v] : simplified)
        all.insert(c);
    for (const auto &[c, v] : related)
        all.insert(c);
    std::map<char32_t, char32_t> folds;
    for (const char32_t c : all) {
        if (standard.count(c))
            continue;
        // Example: if c's simplified variants are X and Y and both are in the standard table, to =
        // {X, Y}. Its size is 2, so c gets no fold; an empty set leaves c out as well.
        const std::set<char32_t> to = target(c, target, 3);
        if (to.size() == 1)
            folds[c] = *to.begin();
    }
    return folds;
}

// A reading as the search compares it: ASCII letters, ü as v, and its tone, 5 for none.
std::optional<std::pair<QString, int>> toneless(const QString &reading)
{
    static const QHash<QChar, int> marks {
        {QChar(0x0304), 1}, {QChar(0x0301), 2}, {QChar(0x030C), 3}, {QChar(0x0300), 4}};
    QString letters;
    int tone = 5;
    for (const QChar c : reading.normalized(QString::NormalizationForm_D)) {
        if (marks.contains(c)) {
            tone = marks[c];
        } else if (c == QChar(0x0308)) { // the diaeresis of ü
            // A diaeresis is accepted only on u; anywhere else the reading is rejected.
            if (!letters.endsWith(u'u'))
                return std::nullopt;
            letters.back() = u'v';
        } else if (c == QChar(0x0302)) { // ê, read as e
        } else if (c >= u'a' && c <= u'z') {
            letters.append(c);
        } else {
            return std::nullopt;
        }
    }
    // A reading made of marks alone, or an empty item from a split, yields nothing.
    if (letters.isEmpty())
        return std::nullopt;
    return std::pair {letters, tone};
}

// Every reading of every character, from all four fields.
std::map<char32_t, std::set<std::pair<QString, int>>> readings(const QByteArray &file)
{
    // Readings from all four fields go into one set per character, so duplicates collapse.
    // section(':', -1) keeps the text after the last colon, or the whole entry when there is none:
    // "10170.080:fēng,fěng" gives ("feng", 1) and ("feng", 3).
    std::map<char32_t, std::set<std::pair<QString, int>>> out;
    forEachEntry(file,
        {QStringLiteral("kMandarin"), QStringLiteral("kHanyuPinyin"), QStringLiteral("kXHC1983"),
            QStringLiteral("kTGHZ2013")},
        [&](char32_t c, const QString &, const QString &value) {
            for (const QString &entry : value.split(u' ', Qt::SkipEmptyParts)) {
                // "10170.080:fēng,fěng" in the dictionaries' fields, the reading alone in kMandarin
                for (const QString &reading : entry.section(u':', -1).split(u',')) {
                    if (const auto r = toneless(reading))
                        out[c].insert(*r);
                }
            }
        });
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name plus the four paths.
    if (args.size() != 5) {
        std::fprintf(stderr,
            "usage: hantables Unihan_Variants.txt.bz2 Unihan_OtherMappings.txt.bz2 "
            "Unihan_Readings.txt.bz2 OUTPUT.cpp\n");
        return 2;
    }
    const std::map<char32_t, char32_t> folds
        = scriptFolds(decompressed(args[1]), decompressed(args[2]));
    const auto read = readings(decompressed(args[3]));

    // QMap keeps the syllables in alphabetical order; each value becomes the syllable's index in
    // the loop below.
    QMap<QString, int> syllables;
    for (const auto &[c, rs] : read) {
        for (const auto &[letters, tone] : rs)
            syllables.insert(letters, 0);
    }
    QString syllableText;
    QStringList syllableStarts;
    int index = 0;
    for (auto it = syllables.begin(); it != syllables.end(); ++it, ++index) {
        it.value() = index;
        syllableStarts.append(QString::number(syllableText.size()));
        syllableText += it.key() + u'|';
    }

    QFile out(args[4]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(args[4] + QStringLiteral(": ") + out.errorString());
    QTextStream s(&out);
    s << "// Made by tools/hantables from Debian's Unihan data; not edited by hand.\n"
         "#include \"hantables.h\"\n\nnamespace HanTables {\n\n";
    s << "const Fold kFolds[] = {\n";
    for (const auto &[from, to] : folds)
        s << "    {0x" << Qt::hex << quint32(from) << ", 0x" << quint32(to) << Qt::dec << "},\n";
    s << "};\nconst std::size_t kFoldCount = " << folds.size() << ";\n\n";
    // Syllables hold only a–z, because toneless admits nothing else, and '|' is the only
    // separator, so the string literal needs no escaping.
    s << "const char kSyllableText[] = \"" << syllableText << "\";\n";
    s << "const std::uint16_t kSyllableStarts[] = {" << syllableStarts.join(u',') << ", "
      << syllableText.size() << "};\n";
    s << "const std::size_t kSyllableCount = " << syllables.size() << ";\n\n";
    s << "const CharacterReadings kCharacters[] = {\n";
    // first is the running offset into kReadings: each character's row records where its readings
    // begin.
    int first = 0;
    QStringList codes;
    for (const auto &[c, rs] : read) {
        s << "    {0x" << Qt::hex << quint32(c) << Qt::dec << ", " << first << "},\n";
        for (const auto &[letters, tone] : rs)
            codes.append(QString::number(syllables.value(letters) * 8 + tone));
        first += int(rs.size());
    }
    // A closing row at 0x110000, past the last code point, holds the total count, so each
    // character's readings end at the next row's first. kCharacterCount does not count that row.
    s << "    {0x110000, " << first << "},\n};\n";
    s << "const std::size_t kCharacterCount = " << read.size() << ";\n\n";
    s << "const std::uint16_t kReadings[] = {\n";
    // Sixteen codes to a line.
    for (qsizetype i = 0; i < codes.size(); i += 16)
        s << "    " << codes.mid(i, 16).join(u", ") << ",\n";
    s << "};\n\n} // namespace HanTables\n";
    return 0;
}
