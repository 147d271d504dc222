#include "textlayerfont.h"

#include <QFontDatabase>
#include <QMap>
#include <QRawFont>
#include <QSet>
#include <QtEndian>

#include <map>

namespace {

const QString kFamily = QStringLiteral("Fangxia Text Layer");

// What FreeType and fontconfig read of an OpenType or TrueType face besides its character map
// and its names, which are made anew.
constexpr const char *kKeptTables[]
    = {"CFF ", "OS/2", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "post"};

void append16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

void append32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// One format-12 map, named for Unicode's basic plane as well as its whole range: FreeType makes up
// a map of its own for a CFF face that has no basic-plane one, and Qt would take that one.
QByteArray characterMap(const std::map<char32_t, quint32> &glyphs)
{
    QByteArray map;
    append16(map, 12);
    append16(map, 0);
    append32(map, quint32(16 + 12 * glyphs.size()));
    append32(map, 0);
    append32(map, quint32(glyphs.size()));
    for (const auto &[character, glyph] : glyphs) {
        append32(map, character);
        append32(map, character);
        append32(map, glyph);
    }
    QByteArray table;
    append16(table, 0);
    append16(table, 2);
    for (const quint16 encoding : {1, 10}) {
        append16(table, 3);
        append16(table, encoding);
        append32(table, 4 + 2 * 8);
    }
    return table + map;
}

// The family, style, full and PostScript names, in English for Windows, which FreeType reads.
QByteArray names()
{
    const QString postscript = QString(kFamily).remove(u' ');
    const std::pair<quint16, QString> records[]
        = {{1, kFamily}, {2, QStringLiteral("Regular")}, {4, kFamily}, {6, postscript}};
    QByteArray table, strings;
    append16(table, 0);
    append16(table, quint16(std::size(records)));
    append16(table, quint16(6 + 12 * std::size(records)));
    for (const auto &[id, text] : records) {
        QByteArray utf16;
        for (const QChar c : text)
            append16(utf16, c.unicode());
        for (const quint16 field : {3, 1, 0x409})
            append16(table, field);
        append16(table, id);
        append16(table, quint16(utf16.size()));
        append16(table, quint16(strings.size()));
        strings += utf16;
    }
    return table + strings;
}

quint32 checksum(const QByteArray &table)
{
    quint32 sum = 0;
    const qsizetype whole = table.size() / 4 * 4;
    for (qsizetype i = 0; i < whole; i += 4)
        sum += qFromBigEndian<quint32>(table.constData() + i);
    QByteArray tail = table.mid(whole);
    if (!tail.isEmpty()) {
        tail.resize(4, '\0');
        sum += qFromBigEndian<quint32>(tail.constData());
    }
    return sum;
}

// An sfnt file of the tables, their tags in ascending order as the format wants.
QByteArray fontFile(const QMap<QByteArray, QByteArray> &tables)
{
    const auto count = quint16(tables.size());
    quint16 power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray file;
    append32(file, tables.contains("CFF ") ? 0x4F54544F : 0x00010000); // 'OTTO' or TrueType
    append16(file, count);
    append16(file, quint16(power * 16));
    append16(file, log2);
    append16(file, quint16(count * 16 - power * 16));
    qsizetype offset = 12 + 16 * count;
    for (auto table = tables.cbegin(); table != tables.cend(); ++table) {
        file += table.key();
        append32(file, checksum(table.value()));
        append32(file, quint32(offset));
        append32(file, quint32(table.value().size()));
        offset += (table.value().size() + 3) / 4 * 4;
    }
    file.reserve(offset);
    for (const QByteArray &table : tables) {
        file += table;
        file.append((4 - table.size() % 4) % 4, '\0');
    }
    return file;
}

// The face with a character map of text's characters alone, or nothing when it has no tables
// to rebuild it from.
QByteArray rebuiltFace(const QRawFont &face, const QString &text)
{
    QMap<QByteArray, QByteArray> tables;
    for (const char *tag : kKeptTables) {
        const QByteArray table = face.fontTable(tag);
        if (!table.isEmpty())
            tables.insert(tag, table);
    }
    const QByteArray maxp = tables.value("maxp");
    if (maxp.size() < 6 || !tables.contains("head"))
        return {};
    std::map<char32_t, quint32> glyphs;
    QSet<quint32> used;
    const QList<uint> characters = text.toUcs4();
    for (const char32_t c : QSet<char32_t>(characters.cbegin(), characters.cend())) {
        const quint32 glyph
            = c < 0x20 ? 0 : face.glyphIndexesForString(QString::fromUcs4(&c, 1)).value(0);
        if (glyph != 0) {
            glyphs[c] = glyph;
            used.insert(glyph);
        }
    }
    // Qt draws a tab that a face lacks with the space's glyph, and tab comes before space: a
    // glyph the page never shows answers for it.
    for (quint32 glyph = qFromBigEndian<quint16>(maxp.constData() + 4) - 1; glyph > 0; --glyph) {
        if (!used.contains(glyph)) {
            glyphs[U'\t'] = glyph;
            break;
        }
    }
    tables.insert("cmap", characterMap(glyphs));
    tables.insert("name", names());
    return fontFile(tables);
}

} // namespace

TextLayerFont::TextLayerFont(const QFont &font, const QString &text)
    : m_font(font)
{
    const QByteArray face
        = rebuiltFace(QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese), text);
    if (face.isEmpty())
        return;
    m_id = QFontDatabase::addApplicationFontFromData(face);
    if (m_id < 0)
        return;
    m_font.setFamilies(QStringList {kFamily}
        + (font.families().isEmpty() ? QStringList {font.family()} : font.families()));
}

TextLayerFont::~TextLayerFont()
{
    if (m_id >= 0)
        QFontDatabase::removeApplicationFont(m_id);
}
