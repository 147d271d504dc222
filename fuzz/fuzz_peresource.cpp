// The resource-directory reader of program files: any bytes either are refused with
// CollectionError, or give a resource that is a slice of the file itself.
#include "collectionerror.h"
#include "fuzzcheck.h"
#include "peresource.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray program(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray resource;
    try {
        resource = collectionResource(program);
    } catch (const CollectionError &e) {
        require(!e.message().isEmpty(), "a refusal says why");
        return 0;
    }
    require(program.contains(resource), "the resource lies within the file",
        QString::number(resource.size()));
    return 0;
}
