#include "scriptfold.h"

#include "hantables.h"

#include <algorithm>
#include <span>
#include <utility>

namespace {

std::span<const HanTables::Fold> folds()
{
    return {HanTables::kFolds, HanTables::kFoldCount};
}

} // namespace

char32_t foldedScript(char32_t c)
{
    const auto found = std::lower_bound(folds().begin(), folds().end(), c,
        [](const HanTables::Fold &fold, char32_t c) { return fold.from < c; });
    return found != folds().end() && found->from == c ? found->to : c;
}

std::vector<char32_t> scriptVariants(char32_t folded)
{
    // Few keywords have more than a handful of characters: a pass over the table each is less
    // than a search's first row costs.
    std::vector<char32_t> out {folded};
    for (const HanTables::Fold &fold : folds()) {
        if (fold.to == folded)
            out.push_back(fold.from);
    }
    return out;
}
