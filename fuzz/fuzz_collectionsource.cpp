// The collection-source reader: it refuses with CollectionError or reads records that write back
// and read again unchanged; and what it accepts is written back byte for byte, but for the two
// things the writer never writes (a raw CR, which it escapes, and a byte order mark).
#include "collectionerror.h"
#include "collectionsource.h"
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray source(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<Recipe> records;
    try {
        records = parseCollectionSource(source);
    } catch (const CollectionError &) {
        return 0;
    }

    for (qsizetype i = 0; i < records.size(); ++i) {
        require(i == 0 || records[i - 1].id < records[i].id, "ids strictly ascend",
            QString::number(records[i].id));
    }
    const QByteArray written = formatCollectionSource(records);
    QList<Recipe> reread;
    try {
        reread = parseCollectionSource(written);
    } catch (const CollectionError &e) {
        require(false, "what was written reads again",
            e.message() + u'\n' + QString::fromUtf8(written));
    }
    require(reread == records, "the round trip keeps every record", QString::fromUtf8(written));
    if (!source.contains('\r') && !source.startsWith("\xef\xbb\xbf"))
        require(written == source, "only the source as the writer writes it is accepted",
            QString::fromUtf8(source.toPercentEncoding()));
    return 0;
}
