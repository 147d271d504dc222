// Jet text and long-value decoding on arbitrary bytes, and against encodings built here: the
// first byte chooses which.
#include "collectionerror.h"
#include "fuzzcheck.h"
#include "jetdecode.h"

#include <QMap>
#include <QtEndian>

#include <cstdint>
#include <optional>

namespace {

QByteArray le16(quint16 unit)
{
    char bytes[2];
    qToLittleEndian(unit, bytes);
    return QByteArray(bytes, 2);
}

QByteArray le32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// Jet's compressed form of text, with each character that fits in one byte written so, or as a
// two-byte unit where stayWide says. nullopt for a text that the form cannot carry: one with a
// unit whose low byte is 0, which would read as the switch between the two kinds of run.
std::optional<QByteArray> compressed(const QString &text, QByteArrayView stayWide)
{
    QByteArray out("\xff\xfe");
    bool oneByte = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const quint16 unit = text[i].unicode();
        if ((unit & 0xff) == 0)
            return std::nullopt;
        const bool wide = unit > 0xff || (i < stayWide.size() && stayWide[i] & 1);
        if (wide == oneByte) {
            out += '\0';
            oneByte = !oneByte;
        }
        out += wide ? le16(unit) : QByteArray(1, char(unit));
    }
    return out;
}

void decodeAnything(QByteArrayView bytes)
{
    QString text;
    try {
        text = decodeJetText(bytes);
    } catch (const CollectionError &) {
        return;
    }
    if (!bytes.startsWith("\xff\xfe")) {
        QByteArray plain;
        for (const QChar c : text)
            plain += le16(c.unicode());
        require(plain == bytes, "plain UTF-16LE decodes unit for unit");
    }
}

void decodeEncoded(QByteArrayView bytes)
{
    // The first half is the text's UTF-16 units, the second which of them to write wide.
    const qsizetype units = bytes.size() / 4;
    QString text(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.data() + 2 * i));
    const std::optional<QByteArray> encoded = compressed(text, bytes.sliced(2 * units));
    if (!encoded)
        return;
    QString decoded;
    try {
        decoded = decodeJetText(*encoded);
    } catch (const CollectionError &e) {
        require(false, "compressed text decodes", e.message());
    }
    require(decoded == text, "compressed text decodes to what was encoded");
}

// A value split into a chain of long-value rows at lengths taken from the input, then assembled.
void assembleChain(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    const qsizetype cut = quint8(bytes[0]) % 8 + 1;
    const QByteArrayView value = bytes.sliced(1);
    QMap<quint32, QByteArray> rows;
    quint32 pointer = 0x100;
    for (qsizetype at = 0; at < value.size(); at += cut, ++pointer) {
        const bool last = at + cut >= value.size();
        rows.insert(pointer,
            le32(last ? 0 : pointer + 1)
                + value.sliced(at, qMin(cut, value.size() - at)).toByteArray());
    }
    const QByteArray field = le32(quint32(value.size())) + le32(0x100) + le32(0);
    QByteArray assembled;
    try {
        assembled = assembleJetLongValue(field, [&](quint32 at) -> std::optional<QByteArrayView> {
            const auto it = rows.constFind(at);
            return it == rows.cend() ? std::nullopt : std::optional<QByteArrayView>(*it);
        });
    } catch (const CollectionError &e) {
        require(value.isEmpty(), "a chain assembles", e.message());
        return;
    }
    require(assembled == value, "a chain assembles to the value it was cut from");
}

// A field and rows straight from the input: whatever it holds, the declared length or a refusal.
void assembleAnything(QByteArrayView bytes)
{
    const QByteArrayView field = bytes.first(
        qMin<qsizetype>(bytes.size(), 12 + quint8(bytes.isEmpty() ? 0 : bytes[0]) % 8));
    QList<QByteArrayView> rows;
    for (qsizetype at = field.size(); at < bytes.size();) {
        const qsizetype size = qMin<qsizetype>(quint8(bytes[at]), bytes.size() - at - 1);
        rows.append(bytes.sliced(at + 1, size));
        at += size + 1;
    }
    QByteArray assembled;
    try {
        assembled = assembleJetLongValue(field, [&](quint32 at) -> std::optional<QByteArrayView> {
            if ((at >> 8) != 1 || (at & 0xff) >= quint32(rows.size()))
                return std::nullopt;
            return rows[at & 0xff];
        });
    } catch (const CollectionError &) {
        return;
    }
    require(assembled.size() == qFromLittleEndian<quint32>(field.data()) % 0x1000000,
        "a long value has its declared length");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    switch (data[0] % 4) {
    case 0: decodeAnything(bytes); break;
    case 1: decodeEncoded(bytes); break;
    case 2: assembleChain(bytes); break;
    default: assembleAnything(bytes); break;
    }
    return 0;
}
