#pragma once

#include "testenv.h"
#include "tform1.h"
#include "windowdriver.h"

// A started, shown and active window over its own temporary directory.
struct WindowFixture
{
    WindowFixture();

    ScopedTempDir tmp;
    TForm1 window;
    WindowDriver ui {window};
};
