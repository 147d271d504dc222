#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// One table of a Jet 4 database, read through libmdb, every value decoded here from its bytes.
struct JetColumn
{
    QString name;
    int type = 0; // Jet's column type code: 4 Long, 10 Text, 12 Memo...
};

struct JetRow
{
    // NULL is an invalid QVariant. Whole numbers are qint64, Currency its value × 10,000,
    // Single a float, Double and Date/Time a double, Boolean a bool, text a QString and
    // binary values, OLE and GUID their bytes.
    QVariantList values;
    // Why a value could not be read exactly (its value is then NULL), or empty.
    QString problem;
};

struct JetTable
{
    QList<JetColumn> columns;
    // In the order the file stores them, which is not always number order.
    QList<JetRow> rows;
};

// Whether the bytes begin as a Jet or ACE database does, whichever its version.
bool hasJetHeader(const QByteArray &bytes);

// The table whose name is `name` (compared as Jet compares names, ignoring case). Throws
// CollectionError when the bytes are not a Jet 4 database, the table is missing, or fewer rows
// can be read than the table declares.
JetTable readJetTable(const QByteArray &bytes, const QString &name);
