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
