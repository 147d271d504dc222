/*
 * Packs copied texts into large blocks and hands out views into them, so clear() frees every text
 * at once.
 */
#include "textarena.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr qsizetype kBlockSize = 1 << 20;
}

QByteArray TextArena::copy(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QByteArray(""); // empty, not null: an empty text is not a NULL
    // A text too big for the rest of the last block starts a new block, 1 MiB or the text's size
    // if larger.
    if (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < bytes.size()) {
        const qsizetype size = std::max(kBlockSize, bytes.size());
        m_blocks.push_back({std::make_unique_for_overwrite<char[]>(size_t(size)), size, 0});
    }
    Block &block = m_blocks.back();
    char *target = block.data.get() + block.used;
    std::memcpy(target, bytes.data(), size_t(bytes.size()));
    block.used += bytes.size();
    return QByteArray::fromRawData(target, bytes.size());
}

void TextArena::clear()
{
    m_blocks.clear();
}
