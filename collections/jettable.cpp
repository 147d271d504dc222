#include "jettable.h"

#include "collectionerror.h"
#include "collectionrows.h"
#include "jetdecode.h"

#include <QSet>
#include <QtEndian>

// glib first: mdbtools.h includes it inside extern "C".
#include <glib.h>

#include <mdbtools.h>

#include <memory>

namespace {

constexpr qsizetype kHeaderSize = 0x18;
constexpr qsizetype kVersionOffset = 0x14;
constexpr qsizetype kJet4PageSize = 4096;
constexpr int kOffsetMask = 0x1fff;
// A row offset's two high bits: 0x4000 alone marks a row that only points to where the row was
// moved (libmdb passes over it as if deleted), 0x8000 alone the moved row itself, both a deleted
// row.
constexpr int kPointerRow = 0x4000;
constexpr int kMovedRow = 0x8000;
constexpr int kRowFlags = kPointerRow | kMovedRow;
constexpr qsizetype kTableOffset = 4;
constexpr qsizetype kRowCountOffset = 12;
constexpr quint8 kDataPage = 0x01;

// The header page says which engine wrote the file; only Jet 4 is read, as libmdb's Jet 3 and
// ACE support could not be checked against files of those formats.
void checkHeader(const QByteArray &bytes)
{
    if (!hasJetHeader(bytes))
        throw CollectionError(QStringLiteral("不是 Jet 数据库（no Jet header）"));
    switch (quint8 version = bytes[kVersionOffset]) {
    case MDB_VER_JET4:
        if (bytes.size() % kJet4PageSize != 0)
            throw CollectionError(
                QStringLiteral("Jet 数据库不完整（%1 bytes, not whole %2-byte pages）")
                    .arg(bytes.size())
                    .arg(kJet4PageSize));
        return;
    case MDB_VER_JET3:
        throw CollectionError(QStringLiteral("不支持 Access 97 格式的数据库（Jet 3）"));
    default:
        throw CollectionError(
            QStringLiteral("不支持 Access 2007 及以后的 accdb 数据库（ACE, version %1）")
                .arg(version));
    }
}

struct CloseHandle
{
    void operator()(MdbHandle *mdb) const { mdb_close(mdb); }
};
struct FreeTable
{
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};

QString nameOf(const char *name)
{
    return QString::fromUtf8(name, qstrnlen(name, MDB_MAX_OBJ_NAME));
}

MdbCatalogEntry *findTable(MdbHandle *mdb, const QString &name)
{
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        throw CollectionError(QStringLiteral("数据库的目录无法读出（no catalog）"));
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE
            && nameOf(entry->object_name).compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    throw CollectionError(QStringLiteral("没有表 %1（no table \"%1\"）").arg(name));
}

// Reads one value, from bytes that lie within the row; throws CollectionError if it cannot be
// read exactly.
class ValueReader final
{
    Q_DISABLE_COPY_MOVE(ValueReader)

public:
    ValueReader(MdbHandle *mdb, qsizetype fileSize)
        : m_mdb(mdb)
        , m_decoded(fileSize)
    {
    }

    QVariant read(int type, QByteArrayView bytes)
    {
        switch (type) {
        case MDB_BYTE: return qint64(fixed<quint8>(bytes));
        case MDB_INT: return qint64(fixed<qint16>(bytes));
        case MDB_LONGINT: return qint64(fixed<qint32>(bytes));
        case MDB_MONEY: return qint64(fixed<qint64>(bytes));
        case MDB_FLOAT: return fixed<float>(bytes);
        case MDB_DOUBLE:
        case MDB_DATETIME: return fixed<double>(bytes);
        case MDB_TEXT: return decodeJetText(bytes);
        case MDB_MEMO: return decodeJetText(longValue(bytes));
        case MDB_OLE: return longValue(bytes);
        case MDB_BINARY:
        case MDB_REPID: return bytes.toByteArray();
        default:
            throw CollectionError(QStringLiteral("不支持的列类型（column type %1）").arg(type));
        }
    }

    // Counts a text read against the bounds of the whole reading, which a file that repeats
    // itself passes: then nothing more of it is read.
    void count(const QVariant &value)
    {
        if (value.typeId() == QMetaType::QString)
            m_decoded.add(value.toString());
    }

private:
    template<typename T>
    static T fixed(QByteArrayView bytes)
    {
        if (bytes.size() != qsizetype(sizeof(T)))
            throw CollectionError(QStringLiteral("数值的长度不对（%1 bytes for a %2-byte value）")
                                      .arg(bytes.size())
                                      .arg(sizeof(T)));
        return qFromLittleEndian<T>(bytes.data());
    }

    QByteArray longValue(QByteArrayView field)
    {
        return assembleJetLongValue(
            field, [this](quint32 pageRow) { return longValueRow(pageRow); });
    }

    std::optional<QByteArrayView> longValueRow(quint32 pageRow)
    {
        void *buffer = nullptr;
        int start = 0;
        size_t size = 0;
        if (mdb_find_pg_row(m_mdb, int(pageRow), &buffer, &start, &size) != 0)
            return std::nullopt;
        const auto *page = static_cast<const char *>(buffer);
        const qsizetype pageSize = m_mdb->fmt->pg_size;
        const qsizetype rowCount = m_mdb->fmt->row_count_offset;
        const quint16 rows = qFromLittleEndian<quint16>(page + rowCount);
        const qsizetype row = pageRow & 0xff;
        // libmdb hands back the offset without its flags: they are read here from the page.
        const quint16 flagged
            = row < rows ? qFromLittleEndian<quint16>(page + rowCount + 2 + 2 * row) : 0;
        const qsizetype offset = start & kOffsetMask;
        // Long values live on data pages marked as such, in rows that are neither deleted nor
        // moved.
        if (quint8(page[0]) != kDataPage || QByteArrayView(page + 4, 4) != "LVAL" || row >= rows
            || (flagged & kRowFlags) || offset + qsizetype(size) > pageSize)
            return std::nullopt;
        // Each row holds a part of one value: a second value naming it repeats the first.
        if (m_claimed.contains(pageRow))
            throw CollectionError(
                QStringLiteral("长文字无法完整读出（page %1 row %2 is claimed by two values）")
                    .arg(pageRow >> 8)
                    .arg(row));
        m_claimed.insert(pageRow);
        return QByteArrayView(page + offset, qsizetype(size));
    }

    MdbHandle *const m_mdb;
    DecodedSize m_decoded;
    QSet<quint32> m_claimed;
};

[[noreturn]] void badRow(const MdbTableDef *table)
{
    throw CollectionError(QStringLiteral("一行无法读出（row %1 of page %2）")
                              .arg(table->cur_row - 1)
                              .arg(table->cur_phys_pg));
}

[[noreturn]] void badLayout(const MdbTableDef *table, const QString &detail)
{
    throw CollectionError(QStringLiteral("一行的结构与表的定义不符（row %1 of page %2: %3）")
                              .arg(table->cur_row - 1)
                              .arg(table->cur_phys_pg)
                              .arg(detail));
}

// A Jet 4 row: its count of columns, the fixed columns, the variable ones; then their offsets
// from the row's start, last first, after the end of their data; their count; the null mask, a
// bit a column, set where it has a value. libmdb takes any of it as it comes: a row that holds
// more variable columns than its table, marks columns it does not have, or whose parts overlap is
// damage.
void checkRowLayout(const MdbTableDef *table, qsizetype rowStart, qsizetype rowEnd)
{
    const auto *page = reinterpret_cast<const char *>(table->entry->mdb->pg_buf);
    const auto word = [page](qsizetype at) {
        return qFromLittleEndian<quint16>(page + at);
    };
    // It may count more columns than its table: deleted ones keep their place.
    const unsigned rowColumns = word(rowStart);
    const qsizetype maskSize = (rowColumns + 7) / 8;
    const qsizetype mask = rowEnd - maskSize;
    if (mask - 2 < rowStart + 2)
        badRow(table);
    for (unsigned bit = rowColumns; bit < unsigned(maskSize) * 8; ++bit) {
        if (quint8(page[mask + bit / 8]) & (1 << (bit % 8)))
            badLayout(
                table, QStringLiteral("its null mask marks a column %1 it does not have").arg(bit));
    }
    if (table->num_var_cols == 0)
        return;
    const unsigned variables = word(mask - 2);
    if (variables > table->num_var_cols)
        badLayout(table,
            QStringLiteral("%1 variable columns, the table has %2")
                .arg(variables)
                .arg(table->num_var_cols));
    const qsizetype offsets = mask - 4 - 2 * qsizetype(variables);
    if (offsets < rowStart + 2)
        badRow(table);
    qsizetype fixedEnd = 2;
    for (unsigned i = 0; i < table->num_cols; ++i) {
        const auto *column = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        if (column->is_fixed && column->col_type != MDB_BOOL
            && unsigned(column->row_col_num) < rowColumns)
            fixedEnd = qMax<qsizetype>(fixedEnd, 2 + column->fixed_offset + column->col_size);
    }
    qsizetype previous = fixedEnd;
    for (unsigned j = 0; j <= variables; ++j) {
        const qsizetype at = word(mask - 4 - 2 * qsizetype(j));
        if ((j == 0 && at != fixedEnd) || at < previous || rowStart + at > offsets)
            badLayout(table, QStringLiteral("its variable columns lie out of place"));
        previous = at;
    }
}

// Where the pointer rows of the table that begins at page tableDefinition lead: each page and row,
// in a long-value row's form (the row in the low byte).
QSet<quint32> movedRowsOf(const QByteArray &bytes, quint32 tableDefinition)
{
    QSet<quint32> moved;
    for (qsizetype at = 0; at + kJet4PageSize <= bytes.size(); at += kJet4PageSize) {
        const char *page = bytes.constData() + at;
        if (quint8(page[0]) != kDataPage
            || qFromLittleEndian<quint32>(page + kTableOffset) != tableDefinition)
            continue;
        const quint16 rows = qMin<quint16>(
            qFromLittleEndian<quint16>(page + kRowCountOffset), (kJet4PageSize - 14) / 2);
        for (quint16 row = 0; row < rows; ++row) {
            const quint16 start = qFromLittleEndian<quint16>(page + kRowCountOffset + 2 + 2 * row);
            const qsizetype offset = start & kOffsetMask;
            if ((start & kRowFlags) == kPointerRow && offset + 4 <= kJet4PageSize)
                moved.insert(qFromLittleEndian<quint32>(page + offset));
        }
    }
    return moved;
}

JetRow readRow(MdbTableDef *table, ValueReader &values, const QSet<quint32> &movedRows)
{
    MdbHandle *mdb = table->entry->mdb;
    const qsizetype pageSize = mdb->fmt->pg_size;
    int start = 0;
    size_t size = 0;
    if (mdb_find_row(mdb, int(table->cur_row) - 1, &start, &size) != 0)
        badRow(table);
    const qsizetype rowStart = start & kOffsetMask;
    const qsizetype rowEnd = rowStart + qsizetype(size);
    if (rowEnd > pageSize || size < 2)
        badRow(table);
    // libmdb reads a row flagged as moved wherever it finds it: it must be one that a pointer row
    // of the table leads to.
    if ((start & kRowFlags) == kMovedRow
        && !movedRows.contains(quint32(table->cur_phys_pg) << 8 | quint32(table->cur_row - 1)))
        throw CollectionError(
            QStringLiteral("一行标为移来的行，却没有指向它的行（row %1 of page %2 "
                           "flagged as moved, and no row points to it）")
                .arg(table->cur_row - 1)
                .arg(table->cur_phys_pg));
    checkRowLayout(table, rowStart, rowEnd);
    std::array<MdbField, MDB_MAX_COLS> fields {};
    if (mdb_crack_row(table, int(rowStart), size, fields.data()) < 0)
        badRow(table);

    JetRow row;
    row.values.resize(table->num_cols);
    for (unsigned int i = 0; i < table->num_cols; ++i) {
        const MdbField &field = fields[i];
        if (field.colnum < 0 || unsigned(field.colnum) >= table->num_cols)
            badRow(table);
        const auto *column
            = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, field.colnum));
        QVariant &value = row.values[field.colnum];
        // A Boolean is its bit in the row's null mask: set is true.
        if (column->col_type == MDB_BOOL) {
            value = !field.is_null;
            continue;
        }
        if (field.is_null)
            continue;
        try {
            if (field.siz < 0 || field.start < rowStart || field.start + field.siz > rowEnd)
                throw CollectionError(QStringLiteral("值超出了这一行（value outside its row）"));
            value = values.read(column->col_type,
                QByteArrayView(
                    reinterpret_cast<const char *>(mdb->pg_buf) + field.start, field.siz));
        } catch (const CollectionError &e) {
            if (row.problem.isEmpty())
                row.problem = QStringLiteral("列 %1：%2").arg(nameOf(column->name), e.message());
        }
        values.count(value);
    }
    return row;
}

} // namespace

bool hasJetHeader(const QByteArray &bytes)
{
    if (bytes.size() < kHeaderSize)
        return false;
    const QByteArrayView magic = QByteArrayView(bytes).sliced(4, 16);
    return magic == QByteArrayView("Standard Jet DB\0", 16)
        || magic == QByteArrayView("Standard ACE DB\0", 16);
}

JetTable readJetTable(const QByteArray &bytes, const QString &name)
{
    checkHeader(bytes);
    // The variable changes how libmdb decodes the names it gives back.
    qunsetenv("MDBICONV");
    // libmdb only reads the buffer, but takes it as a non-const pointer.
    QByteArray copy = bytes;
    const std::unique_ptr<MdbHandle, CloseHandle> mdb(
        mdb_open_buffer(copy.data(), size_t(copy.size()), MDB_NOFLAGS));
    if (!mdb)
        throw CollectionError(QStringLiteral("Jet 数据库无法打开（libmdb cannot open it）"));

    const std::unique_ptr<MdbTableDef, FreeTable> table(mdb_read_table(findTable(mdb.get(), name)));
    if (!table || !mdb_read_columns(table.get()) || table->columns->len != table->num_cols
        || table->num_cols > MDB_MAX_COLS)
        throw CollectionError(
            QStringLiteral("表 %1 的结构无法读出（no table definition）").arg(name));

    JetTable out;
    for (unsigned int i = 0; i < table->num_cols; ++i) {
        const auto *column = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        out.columns.append({nameOf(column->name), column->col_type});
    }
    ValueReader values(mdb.get(), bytes.size());
    mdb_rewind_table(table.get());
    const QSet<quint32> movedRows = movedRowsOf(bytes, quint32(table->entry->table_pg));
    while (mdb_fetch_row(table.get()))
        out.rows.append(readRow(table.get(), values, movedRows));
    if (out.rows.size() != qsizetype(table->num_rows))
        throw CollectionError(
            QStringLiteral("表 %1 声明有 %2 行，读出 %3 行（declared %2 rows, read %3）")
                .arg(name)
                .arg(table->num_rows)
                .arg(out.rows.size()));
    return out;
}
