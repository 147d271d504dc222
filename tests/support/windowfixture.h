#pragma once

#include "testenv.h"
#include "tform1.h"
#include "windowdriver.h"

#include <QObject>

#include <memory>

// A started, shown and active window over its own temporary directory.
struct WindowFixture
{
    WindowFixture();

    ScopedTempDir tmp;
    TForm1 window;
    WindowDriver ui {window};
};

// A test class whose every test function gets a fresh WindowFixture: m_fixture, with m_ui.
class WindowTest : public QObject
{
    Q_OBJECT

protected slots:
    void init();
    void cleanup();

protected:
    std::unique_ptr<WindowFixture> m_fixture;
    WindowDriver *m_ui = nullptr;
};
