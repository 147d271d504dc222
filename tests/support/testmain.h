#pragma once

#include "application.h"
#include "messagebox.h"

#include <QTest>

// A test of the window runs under the program's own application object, with its title.
#define FANGXIA_WINDOW_TEST_MAIN(TestClass)                                                        \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        Application app(argc, argv);                                                               \
        setApplicationTitle(QStringLiteral("蘅芜方匣查询"));                                       \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
