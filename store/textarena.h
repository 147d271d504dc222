#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <vector>

// Holds the texts of one snapshot in a few large blocks. A listing of 100,000 recipes would
// otherwise allocate, and on closing free, 200,000 small buffers one at a time, which took
// longer than reading them.
class TextArena final
{
    Q_DISABLE_COPY(TextArena)

public:
    TextArena() = default;
    TextArena(TextArena &&) = default;
    TextArena &operator=(TextArena &&) = default;

    // A copy of the bytes, as a QByteArray that does not own them: it is valid until clear().
    QByteArray copy(QByteArrayView bytes);
    void clear();

private:
    struct Block
    {
        std::unique_ptr<char[]> data;
        qsizetype size = 0;
        qsizetype used = 0;
    };

    std::vector<Block> m_blocks;
};
