#pragma once

#include "messagebox.h"
#include "result.h"

// Where the store's failures are said: whether result succeeded, having shown its failure, if
// any, in the error box.
template<typename T>
bool succeeded(const Result<T> &result)
{
    if (!result)
        showErrorWithFullStop(result.error());
    return bool(result);
}
