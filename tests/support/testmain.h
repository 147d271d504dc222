#pragma once

#include "application.h"
#include "startup.h"

#include <QTest>

// A test of the window runs under the program's own application object, with its identity
// (title, icon, font) and without its look, which the tests of the look apply themselves.
#define FANGXIA_WINDOW_TEST_MAIN(TestClass)                                                        \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        Application app(argc, argv);                                                               \
        setApplicationIdentity();                                                                  \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
