/*
 * Gives each test function a shown, active window: init makes a fresh fixture before the test, and
 * cleanup drops it afterwards.
 */
#include "windowfixture.h"

#include <QApplication>
#include <QTest>

WindowFixture::WindowFixture()
{
    window.show();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window))
        qWarning("the window did not become active");
}

void WindowTest::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_ui = &m_fixture->ui;
}

void WindowTest::cleanup()
{
    // m_ui points into the fixture, so it is cleared before the fixture goes.
    m_ui = nullptr;
    m_fixture.reset();
}
