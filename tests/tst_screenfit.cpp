// The window on screens of many sizes and scales (screens.json: each screen is the area that a
// desktop panel leaves): as designed wherever that fits, else wholly inside the area with its
// controls in a scroll area.
#include "support/testenv.h"
#include "support/testmain.h"
#include "support/windowdriver.h"
#include "tform1.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWindow>

namespace {

constexpr QSize kDesigned(665, 612);

QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// Every control that a user reaches: by Tab, or only by looking at it.
const char *const kControls[] = {"Image1", "PageControl1", "DBGrid1", "Button_Copy",
    "Button_Refresh", "Button_Search", "searchkeyword", "Memo_Info", "Label7", "Label9", "Label14",
    "StatusPanel0", "Button_Close", "Button_Updata", "Button_Web"};

// Wholly, or as much of it as the viewport can hold.
bool isInView(QWidget *control, QWidget *viewport)
{
    const QRect shown(control->mapTo(viewport, QPoint(0, 0)), control->size());
    const QRect seen = viewport->rect() & shown;
    return seen.size() == shown.size().boundedTo(viewport->size());
}

// Scrolls as a user would until the control shows, as much of it as fits.
void scrollToShow(QScrollArea *area, QWidget *control)
{
    const QRect place(control->mapTo(area->widget(), QPoint(0, 0)), control->size());
    const QSize view = area->viewport()->size();
    area->horizontalScrollBar()->setValue(
        std::min(place.left(), place.left() + place.width() - view.width()));
    area->verticalScrollBar()->setValue(
        std::min(place.top(), place.top() + place.height() - view.height()));
}

// The named controls in the order Tab takes them.
QStringList focusChain(QWidget &window)
{
    QStringList chain;
    for (QWidget *w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty()
            && !w->objectName().startsWith(u"qt_"))
            chain.append(w->objectName());
    }
    return chain;
}

QImage picture(QWidget &window)
{
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestScreenFit final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void screens_data();
    void screens();
    void movesBetweenScreens();

private:
    QImage m_designedPicture;
    QStringList m_designedChain;
};

void TestScreenFit::initTestCase()
{
    if (!screenNamed(QStringLiteral("designed")))
        QFAIL("run on the offscreen platform with tests/screens.json as its configfile");
    ScopedTempDir tmp;
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    m_designedPicture = picture(window);
    m_designedChain = focusChain(window);
}

void TestScreenFit::screens_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<bool>("acrossBar");
    QTest::newRow("1366×768 at 125 %") << "1366x768 125% panel below" << true << false;
    QTest::newRow("1280×720 at 125 %") << "1280x720 125% panel above" << true << false;
    QTest::newRow("1024×600 at 100 %") << "1024x600 100% panel below" << true << false;
    QTest::newRow("1920×1080 at 100 %") << "1920x1080 100% panel below" << false << false;
    QTest::newRow("1920×1080 at 200 %") << "1920x1080 200% panel below" << true << false;
    QTest::newRow("3840×2160 at 175 %") << "3840x2160 175% panel below" << false << false;
    QTest::newRow("640×480 at 100 %") << "640x480 100%" << true << true;
}

void TestScreenFit::screens()
{
    QFETCH(QString, screen);
    QFETCH(bool, scrolls);
    QFETCH(bool, acrossBar);
    QScreen *on = screenNamed(screen);
    QVERIFY(on);
    ScopedTempDir tmp;
    TForm1 window;
    // As a window opens on another screen: there, where Qt puts it first.
    window.setScreen(on);
    window.move(on->geometry().topLeft());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.screen(), on);

    // The whole frame, the title bar with it, inside the area the panel leaves.
    const QRect area = on->availableGeometry();
    const QRect frame(window.pos(), window.size().grownBy(window.windowHandle()->frameMargins()));
    QVERIFY2(area.contains(frame),
        qPrintable(QStringLiteral("%1,%2 %3×%4")
                       .arg(frame.x())
                       .arg(frame.y())
                       .arg(frame.width())
                       .arg(frame.height())));
    auto *area1 = window.findChild<QScrollArea *>(QStringLiteral("ScrollBox1"));
    if (!scrolls) {
        // As designed, to the pixel, centred.
        QVERIFY(!area1);
        QCOMPARE(window.size(), kDesigned);
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(
            window.findChild<QWidget *>(QStringLiteral("StatusBar1"))->parentWidget(), &window);
        QCOMPARE(window.pos(), area.center() - window.rect().center());
        if (on->devicePixelRatio() == 1)
            QCOMPARE(picture(window), m_designedPicture);
        return;
    }

    QVERIFY(area1);
    QCOMPARE(window.size(), window.minimumSize());
    QVERIFY(window.height() < kDesigned.height() || window.width() < kDesigned.width());
    // It may grow up to the whole content and its bars, no further.
    const int bar = area1->verticalScrollBar()->width();
    QCOMPARE(window.maximumSize(), kDesigned + QSize(bar, acrossBar ? bar : 0));
    QCOMPARE(area1->horizontalScrollBar()->isVisible(), acrossBar);
    QVERIFY(area1->verticalScrollBar()->isVisible());
    QCOMPARE(area1->widget()->size(), kDesigned);
    QCOMPARE(focusChain(window), m_designedChain);

    // Each control can be brought into view, and a control that takes the focus comes into view.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (const char *name : kControls) {
        QWidget *control = window.findChild<QWidget *>(QString::fromLatin1(name));
        QVERIFY2(control, name);
        scrollToShow(area1, control);
        QVERIFY2(isInView(control, area1->viewport()), name);
        if (!(control->focusPolicy() & Qt::TabFocus))
            continue;
        area1->verticalScrollBar()->setValue(0);
        area1->horizontalScrollBar()->setValue(0);
        control->setFocus(Qt::TabFocusReason);
        QVERIFY2(isInView(QApplication::focusWidget(), area1->viewport()), name);
    }
    // The counts at the very bottom, once scrolled there.
    area1->verticalScrollBar()->setValue(area1->verticalScrollBar()->maximum());
    QVERIFY(
        isInView(window.findChild<QWidget *>(QStringLiteral("StatusPanel0")), area1->viewport()));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("StatusPanel0"))->text(),
        QStringLiteral("共955条信息"));

    // The wheel over the list still moves its row and does not scroll the window.
    auto *grid = window.findChild<QTableView *>(QStringLiteral("DBGrid1"));
    const int scrolled = area1->verticalScrollBar()->value();
    const int row = grid->currentIndex().row();
    WindowDriver::wheel(grid->viewport(), {0, -120});
    QCOMPARE(grid->currentIndex().row(), row + 1);
    QCOMPARE(area1->verticalScrollBar()->value(), scrolled);

    // Made as large as it may be, it shows the whole window.
    window.resize(window.maximumSize());
    QCOMPARE(area1->verticalScrollBar()->maximum(), 0);
    QCOMPARE(area1->horizontalScrollBar()->maximum(), 0);
}

// The rule follows the window to another screen, both ways.
void TestScreenFit::movesBetweenScreens()
{
    ScopedTempDir tmp;
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QScreen *small = screenNamed(QStringLiteral("1366x768 125% panel below"));
    QScreen *large = screenNamed(QStringLiteral("designed"));
    window.windowHandle()->setScreen(small);
    QVERIFY(window.findChild<QScrollArea *>(QStringLiteral("ScrollBox1")));
    QVERIFY(small->availableGeometry().contains(window.frameGeometry()));
    QCOMPARE(window.findChild<QWidget *>(QStringLiteral("Image1"))->window(), &window);

    window.windowHandle()->setScreen(large);
    QVERIFY(!window.findChild<QScrollArea *>(QStringLiteral("ScrollBox1")));
    QCOMPARE(window.size(), kDesigned);
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.findChild<QWidget *>(QStringLiteral("Image1"))->parentWidget(), &window);
    QTest::qWait(50);
    QCOMPARE(picture(window), m_designedPicture);
}

FANGXIA_WINDOW_TEST_MAIN(TestScreenFit)

#include "tst_screenfit.moc"
