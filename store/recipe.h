#pragma once

#include <QString>
#include <optional>

// One row of table `data`. The title and the text may be NULL, which is not the same as empty.
struct Recipe
{
    qint64 id = 0;
    std::optional<QString> title;
    std::optional<QString> text;

    friend bool operator==(const Recipe &, const Recipe &) = default;
};
