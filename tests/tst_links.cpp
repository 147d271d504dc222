// The web links: each opens its page with the version text as the About page holds it.
#include "support/testmain.h"
#include "support/windowfixture.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

// Registers itself as the handler of http links, so a click records the address in m_opened
// instead of opening a browser.
class TestLinks final : public QObject
{
    Q_OBJECT

public slots:
    // QDesktopServices calls this slot by the name "open" given in initTestCase, so it must keep
    // that name and take a QUrl.
    void open(const QUrl &url) { m_opened.append(url.toString()); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensPage_data();
    void opensPage();

private:
    // Cleared before each gesture and compared as a whole list, so a row passes only if exactly
    // one page is opened.
    QStringList m_opened;
};

void TestLinks::initTestCase()
{
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
}

void TestLinks::cleanupTestCase()
{
    // Drops the registration before the test object goes away, so no later link reaches a
    // destroyed receiver.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void TestLinks::opensPage_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<QString>("version"); // typed into the About page; "designed" leaves it
    QTest::addColumn<QString>("url");
    // Each prefix ends where the version text is appended, so an emptied field yields the prefix
    // alone.
    const QString home = QStringLiteral("http://" FANGXIA_SITE_HOST "/?v=Korvel");
    const QString online = QStringLiteral("http://" FANGXIA_SITE_HOST "/Class.asp?ID=120&v=Korvel");
    const QString downloads = QStringLiteral("http://" FANGXIA_UPDATE_HOST "/?v=Korvel");
    const struct
    {
        const char *control;
        QString prefix;
    } links[] = {
        {"Image1", home}, {"Label3", home}, {"Button_Web", online}, {"Button_Updata", downloads}};
    // A Gesture is a WindowDriver member called on fixture.ui in opensPage; the screen-reader row
    // uses press instead.
    const Gesture click = &WindowDriver::click;
    // Four rows per control, sixteen in all: built-in version, typed version, empty field, and the
    // press gesture.
    for (const auto &link : links) {
        QTest::addRow("%s, designed version", link.control)
            << link.control << click << "designed" << link.prefix + QStringLiteral(FANGXIA_VERSION);
        QTest::addRow("%s, edited version", link.control)
            << link.control << click << "2.0.1" << link.prefix + QStringLiteral("2.0.1");
        QTest::addRow("%s, emptied version", link.control)
            << link.control << click << "" << link.prefix;
        QTest::addRow("%s, pressed by a screen reader", link.control)
            << link.control << Gesture(&WindowDriver::press) << "2.0.1"
            << link.prefix + QStringLiteral("2.0.1");
    }
}

void TestLinks::opensPage()
{
    QFETCH(QString, control);
    QFETCH(Gesture, gesture);
    QFETCH(QString, version);
    QFETCH(QString, url);
    // A new fixture for each row, so a version typed in one row never carries into the next.
    WindowFixture fixture;
    auto *pages = fixture.window.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    pages->setCurrentIndex(1);
    auto *field = fixture.window.findChild<QLineEdit *>(QStringLiteral("Edit_SoftVer"));
    // Select all and Delete empty the field first, so typing "" leaves it empty rather than
    // unchanged.
    if (version != u"designed") {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, version);
    }
    // Label3 is clicked with tab 1 still current; the other three controls are clicked after
    // switching back to tab 0.
    if (control != u"Label3")
        pages->setCurrentIndex(0);

    m_opened.clear();
    (fixture.ui.*gesture)(control);
    QTRY_COMPARE(m_opened, QStringList {url}); // a button presses itself a moment later
    // The title keeps the built version even after the field is edited, so the typed text changes
    // only the address.
    QCOMPARE(fixture.window.windowTitle(), QStringLiteral("蘅芜方匣 " FANGXIA_VERSION));
}

FANGXIA_WINDOW_TEST_MAIN(TestLinks)

#include "tst_links.moc"
