/*
 * Turns records into the text source and back. Writing escapes each field and writes \N for NULL,
 * so a field that is literally \N comes out as \\N and stays distinct. Reading decodes strict
 * UTF-8, splits lines and tab fields, unescapes, and takes an id only as the writer spells it and
 * in ascending order, so parsing what was formatted gives the same records.
 */
#include "collectionsource.h"

#include "collectionerror.h"

#include <QStringDecoder>

namespace {

QString escaped(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        switch (c.unicode()) {
        case '\\': out += u"\\\\"; break;
        case '\t': out += u"\\t"; break;
        case '\r': out += u"\\r"; break;
        case '\n': out += u"\\n"; break;
        default: out += c;
        }
    }
    return out;
}

[[noreturn]] void fail(qsizetype lineNumber, const QString &what)
{
    throw CollectionError(
        QStringLiteral("Collection source, line %1: %2").arg(lineNumber).arg(what));
}

QString unescaped(QStringView field, qsizetype lineNumber)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != u'\\') {
            out += field[i];
            continue;
        }
        // Steps past the backslash; a backslash as the field's last character has nothing to
        // escape.
        if (++i == field.size())
            fail(lineNumber, QStringLiteral("a backslash ends the field"));
        switch (field[i].unicode()) {
        case '\\': out += u'\\'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case 'n': out += u'\n'; break;
        default: fail(lineNumber, QStringLiteral("unknown escape \\%1").arg(field[i]));
        }
    }
    return out;
}

std::optional<QString> nullableField(QStringView field, qsizetype lineNumber)
{
    // Only the whole raw field \N is NULL, and it is tested before unescaping: a raw \\N unescapes
    // to the text \N.
    if (field == u"\\N")
        return std::nullopt;
    return unescaped(field, lineNumber);
}

QString nullableEscaped(const std::optional<QString> &field)
{
    return field ? escaped(*field) : QStringLiteral("\\N");
}

} // namespace

QList<Recipe> parseCollectionSource(const QByteArray &source)
{
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(source);
    if (decoder.hasError())
        throw CollectionError(QStringLiteral("Collection source: not valid UTF-8"));
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        throw CollectionError(QStringLiteral("Collection source: the last line has no line feed"));

    QList<Recipe> recipes;
    if (text.isEmpty())
        return recipes;
    qsizetype lineNumber = 0;
    // The final LF is chopped first so that split yields no empty last line: "1\ta\tb\n" gives one
    // line, while an empty line inside the file yields one field and is refused.
    for (const QStringView line : QStringView(text).chopped(1).split(u'\n')) {
        ++lineNumber;
        // CR LF line ends are not read as LF: every text would end in a CR that is not there.
        if (line.contains(u'\r'))
            fail(lineNumber, QStringLiteral("a raw CR (a CR is written \\r)"));
        const QList<QStringView> fields = line.split(u'\t');
        if (fields.size() != 3)
            fail(lineNumber, QStringLiteral("expected 3 fields, found %1").arg(fields.size()));

        bool ok = false;
        const qint64 id = fields[0].toLongLong(&ok);
        // Written as the writer writes it: no sign but a minus, no leading zero, no space.
        if (!ok || fields[0] != QString::number(id))
            fail(lineNumber, QStringLiteral("the id is not a whole number"));
        // An id equal to the previous one fails too, so ids strictly ascend.
        if (!recipes.isEmpty() && id <= recipes.constLast().id)
            fail(lineNumber, QStringLiteral("the id does not ascend"));

        recipes.append(
            {id, nullableField(fields[1], lineNumber), nullableField(fields[2], lineNumber)});
    }
    return recipes;
}

QByteArray formatCollectionSource(const QList<Recipe> &recipes)
{
    QString out;
    for (const Recipe &recipe : recipes) {
        out += QString::number(recipe.id) + u'\t' + nullableEscaped(recipe.title) + u'\t'
            + nullableEscaped(recipe.text) + u'\n';
    }
    return out.toUtf8();
}
