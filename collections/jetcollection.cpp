/*
 * Reads the `data` table of a Jet 4 database into collection rows. readJetTable decodes every
 * value, checkDataColumns makes sure the needed names are present, and columnOf then finds each
 * needed column's index and refuses a column whose Jet type cannot hold its kind of value. Each
 * table row becomes a CollectionRow of number, title, content and the row's problem text. A NULL
 * stays nullopt rather than becoming zero or an empty string.
 */
#include "jetcollection.h"

#include "collectionerror.h"
#include "jettable.h"

// glib first: mdbtools.h includes it inside extern "C".
#include <glib.h>

#include <mdbtools.h>

namespace {

// Returns the index of the column called name, throwing when its Jet type is not among types, with
// kind named in the message. The end of the loop is unreachable only because checkDataColumns ran
// first, so that call must stay ahead of every call here.
int columnOf(const JetTable &table, const QString &name, std::initializer_list<int> types,
    const QString &kind)
{
    for (int i = 0; i < table.columns.size(); ++i) {
        const JetColumn &column = table.columns[i];
        if (column.name != name)
            continue;
        if (std::find(types.begin(), types.end(), column.type) == types.end())
            throw CollectionError(QStringLiteral("列 %1 不是%2（column \"%1\" has Jet type %3）")
                                      .arg(name, kind)
                                      .arg(column.type));
        return i;
    }
    // checkDataColumns has made sure that every column is there.
    Q_UNREACHABLE();
    return -1;
}

std::optional<QString> textOf(const QVariant &value)
{
    return value.isValid() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

QList<CollectionRow> readJetCollection(const QByteArray &bytes)
{
    const JetTable table = readJetTable(bytes, QStringLiteral("data"));
    QStringList names;
    for (const JetColumn &column : table.columns)
        names.append(column.name);
    checkDataColumns(names);
    const QString text = QStringLiteral("文字");
    const int id = columnOf(
        table, QStringLiteral("编号"), {MDB_BYTE, MDB_INT, MDB_LONGINT}, QStringLiteral("整数"));
    const int title = columnOf(table, QStringLiteral("标题"), {MDB_TEXT, MDB_MEMO}, text);
    const int content = columnOf(table, QStringLiteral("内容"), {MDB_TEXT, MDB_MEMO}, text);

    QList<CollectionRow> rows;
    rows.reserve(table.rows.size());
    for (const JetRow &row : table.rows) {
        // The table reader gives whole numbers of every accepted integer type as qint64, so
        // toLongLong loses nothing; an invalid QVariant is NULL.
        const QVariant &number = row.values[id];
        rows.append({number.isValid() ? std::optional(number.toLongLong()) : std::nullopt,
            textOf(row.values[title]), textOf(row.values[content]), row.problem});
    }
    return rows;
}
