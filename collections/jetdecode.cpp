/*
 * Decodes Jet 4 text values and puts memo and OLE values back together from a 12-byte header and
 * the rows it points to. decodeJetText chooses compressed or plain UTF-16LE by a leading FF FE.
 * assembleJetLongValue returns the inline bytes, one row, or a walked chain of rows fetched
 * through the caller's readRow. Any inconsistency throws CollectionError, so no value is ever
 * returned cut short.
 */
#include "jetdecode.h"

#include "collectionerror.h"

#include <QSet>
#include <QtEndian>

namespace {

constexpr qsizetype kLongValueHeader = 12;
// Flag bits in the header's top byte; a header with any other bit set is refused.
constexpr quint8 kInline = 0x80;
constexpr quint8 kSinglePage = 0x40;

quint32 le32(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

void appendUtf16(QString &out, QByteArrayView bytes)
{
    if (bytes.size() % 2 != 0)
        throw CollectionError(
            QStringLiteral("文字在半个字符处结束（UTF-16LE text of %1 bytes）").arg(bytes.size()));
    if (bytes.isEmpty())
        return;
    const qsizetype start = out.size();
    out.resize(start + bytes.size() / 2);
    // Converts the bytes straight into the space just added, two bytes a character: 6 bytes append
    // three QChars.
    qFromLittleEndian<quint16>(bytes.data(), bytes.size() / 2, out.data() + start);
}

QString decodeCompressed(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    // Compressed text starts in one-byte mode, and each 0x00 flips the mode. Bytes 41 00 42 00
    // give 'A', then a switch, then the unit 0x0042 'B'.
    bool oneByte = true;
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (bytes[i] == 0) {
            oneByte = !oneByte;
            ++i;
        } else if (oneByte) {
            out += QChar(quint8(bytes[i]));
            ++i;
        } else {
            // A single trailing byte in two-byte mode cannot form a UTF-16 unit.
            if (i + 1 == bytes.size())
                throw CollectionError(QStringLiteral(
                    "压缩文字在半个字符处结束（compressed text ends inside a character）"));
            appendUtf16(out, bytes.sliced(i, 2));
            i += 2;
        }
    }
    return out;
}

[[noreturn]] void badLongValue(const QString &detail)
{
    throw CollectionError(QStringLiteral("长文字无法完整读出（%1）").arg(detail));
}

QString pointerText(quint32 pageRow)
{
    // The page is in the upper 24 bits and the row in the low byte: 0x00012A03 reads "page 298 row
    // 3".
    return QStringLiteral("page %1 row %2").arg(pageRow >> 8).arg(pageRow & 0xff);
}

QByteArrayView rowAt(const JetRowReader &readRow, quint32 pageRow)
{
    const std::optional<QByteArrayView> row = readRow(pageRow);
    if (!row)
        badLongValue(QStringLiteral("no long-value row at %1").arg(pointerText(pageRow)));
    return *row;
}

} // namespace

QString decodeJetText(QByteArrayView bytes)
{
    if (bytes.startsWith("\xff\xfe"))
        return decodeCompressed(bytes.sliced(2));
    QString out;
    appendUtf16(out, bytes);
    return out;
}

QByteArray assembleJetLongValue(QByteArrayView field, const JetRowReader &readRow)
{
    if (field.size() < kLongValueHeader)
        badLongValue(
            QStringLiteral("a field of %1 bytes, shorter than its header").arg(field.size()));
    const quint32 word = le32(field, 0);
    // The length is in the low 24 bits and the flags are in the top byte. The word 0x4000000A is a
    // single-page value of 10 bytes.
    const qsizetype length = word & 0xffffff;
    const quint8 flags = word >> 24;
    quint32 pointer = le32(field, 4);
    if (flags & ~(kInline | kSinglePage))
        badLongValue(
            QStringLiteral("unknown flags %1 in its header").arg(flags, 2, 16, QChar(u'0')));

    if (flags & kInline) {
        if (field.size() - kLongValueHeader != length)
            badLongValue(QStringLiteral("inline value declares %1 bytes, holds %2")
                             .arg(length)
                             .arg(field.size() - kLongValueHeader));
        return field.sliced(kLongValueHeader).toByteArray();
    }
    // A value stored elsewhere leaves nothing in its field but the header.
    if (field.size() != kLongValueHeader)
        badLongValue(
            QStringLiteral("a field of %1 bytes for a value stored elsewhere").arg(field.size()));
    if (flags & kSinglePage) {
        const QByteArrayView row = rowAt(readRow, pointer);
        if (row.size() != length)
            badLongValue(QStringLiteral("declares %1 bytes, its row at %2 holds %3")
                             .arg(length)
                             .arg(pointerText(pointer))
                             .arg(row.size()));
        return row.toByteArray();
    }

    QByteArray out;
    out.reserve(length);
    // Catches a chain that returns to a row it has already read, and names that row.
    QSet<quint32> visited;
    while (out.size() < length) {
        if (pointer == 0)
            badLongValue(
                QStringLiteral("the chain ends after %1 of %2 bytes").arg(out.size()).arg(length));
        if (visited.contains(pointer))
            badLongValue(QStringLiteral("the chain returns to %1").arg(pointerText(pointer)));
        visited.insert(pointer);
        const QByteArrayView row = rowAt(readRow, pointer);
        // Each chain row begins with the 4-byte pointer to the next row. A row with nothing after
        // the pointer would add no bytes to the value.
        if (row.size() <= 4)
            badLongValue(QStringLiteral("the row at %1 holds no data").arg(pointerText(pointer)));
        const QByteArrayView chunk = row.sliced(4);
        if (out.size() + chunk.size() > length)
            badLongValue(QStringLiteral("declares %1 bytes, the chain holds more").arg(length));
        out += chunk;
        // A pointer of zero ends the chain, which is accepted only after the declared length has
        // been collected.
        pointer = le32(row, 0);
    }
    return out;
}
