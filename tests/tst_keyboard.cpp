// The window from the keyboard alone: F6 between the panes, Alt+1 … Alt+6 for the topics, where
// the focus is after a search, the focus drawn under Sky, and the pane read out when reached.
#include "startup.h"
#include "support/accessibilityspy.h"
#include "support/lookguard.h"
#include "support/messageboxcloser.h"
#include "support/testmain.h"
#include "support/windowfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// The six topics in the order of their keys and labels: index i is key Alt+(i+1) and the label
// Label(9+i). For example, index 2 is 活血, Alt+3 and Label11.
const QString kTopics[] = {QStringLiteral("风湿"), QStringLiteral("跌打"), QStringLiteral("活血"),
    QStringLiteral("阳痿"), QStringLiteral("气血"), QStringLiteral("清热")};

// The tab strip, where the focus is when the window opens, or a control by name.
QWidget *focusTarget(WindowDriver &ui, const QString &name)
{
    // The tab strip has no name of its own here, so it is reached as the focus proxy of
    // PageControl1. An empty name therefore always means the tab strip.
    return name.isEmpty() ? ui.control(QStringLiteral("PageControl1"))->focusProxy()
                          : ui.control(name);
}

// Only the sequence's first combination is sent, so each QKeySequence in these tests holds a
// single key. It goes to whatever widget has the focus at that moment, so a list of presses
// follows the focus as each one moves it.
void press(QKeySequence key)
{
    const QKeyCombination combination = key[0];
    QTest::keyClick(
        QApplication::focusWidget(), combination.key(), combination.keyboardModifiers());
}

} // namespace

// m_ui, the driver of the opened window, is used by every test but declared in WindowTest, not
// here.
class TestKeyboard final : public WindowTest
{
    Q_OBJECT

private slots:
    void f6MovesBetweenThePanes_data();
    void f6MovesBetweenThePanes();
    void f6IntoTheSearchBoxSelectsItsText();
    void topicShortcuts_data();
    void topicShortcuts();
    void focusAfterASearch_data();
    void focusAfterASearch();
    void focusIsDrawnUnderSky_data();
    void focusIsDrawnUnderSky();
    void paneIsReadWhenTheKeyboardReachesIt_data();
    void paneIsReadWhenTheKeyboardReachesIt();
};

void TestKeyboard::f6MovesBetweenThePanes_data()
{
    QTest::addColumn<QString>("from"); // empty: the tab strip, as the window opens
    QTest::addColumn<QList<QKeySequence>>("keys");
    QTest::addColumn<QString>("to");
    const QKeySequence f6(Qt::Key_F6);
    const QKeySequence back(Qt::SHIFT | Qt::Key_F6);
    // The panes form a cycle of search box, list and pane, and Shift+F6 runs it backwards. From
    // the tab strip or a button, which lie outside the cycle, F6 enters at the search box and
    // Shift+F6 at the pane.
    QTest::newRow("F6 from the tab strip") << "" << QList {f6} << "searchkeyword";
    QTest::newRow("F6 twice") << "" << QList {f6, f6} << "DBGrid1";
    QTest::newRow("F6 three times") << "" << QList {f6, f6, f6} << "Memo_Info";
    QTest::newRow("F6 four times: round again") << "" << QList {f6, f6, f6, f6} << "searchkeyword";
    QTest::newRow("Shift+F6 from the tab strip") << "" << QList {back} << "Memo_Info";
    QTest::newRow("Shift+F6 from the list") << "DBGrid1" << QList {back} << "searchkeyword";
    QTest::newRow("Shift+F6 from the search box") << "searchkeyword" << QList {back} << "Memo_Info";
    QTest::newRow("F6 from a button") << "Button_Copy" << QList {f6} << "searchkeyword";
    QTest::newRow("F6, Shift+F6") << "" << QList {f6, back} << "Memo_Info";
    // F6 leaves the list; Tab does not.
    QTest::newRow("Tab in the list, then F6")
        << "DBGrid1" << QList {QKeySequence(Qt::Key_Tab), f6} << "Memo_Info";
}

void TestKeyboard::f6MovesBetweenThePanes()
{
    QFETCH(QString, from);
    QFETCH(QList<QKeySequence>, keys);
    QFETCH(QString, to);
    // The focus is placed directly rather than by keys, so each row starts from exactly the
    // control it names.
    focusTarget(*m_ui, from)->setFocus(Qt::OtherFocusReason);
    for (const QKeySequence &key : keys)
        press(key);
    // Compared by object name, so a failure shows which control took the focus.
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
}

// As Tab does: typing replaces the prompt.
void TestKeyboard::f6IntoTheSearchBoxSelectsItsText()
{
    // The window opens with the focus on the tab strip, so one F6 reaches the search box.
    press(QKeySequence(Qt::Key_F6));
    QCOMPARE(m_ui->searchBox()->selectedText(), QStringLiteral("请输入搜索关键词"));
    // The prompt was wholly selected, so the typed words replace it and the box holds only them.
    WindowDriver::type(m_ui->searchBox(), QStringLiteral("黄芪"));
    QCOMPARE(m_ui->searchBox()->text(), QStringLiteral("黄芪"));
}

void TestKeyboard::topicShortcuts_data()
{
    QTest::addColumn<int>("topic");
    QTest::addColumn<QString>("from");
    for (int i = 0; i < 6; ++i) {
        QTest::addRow("Alt+%d, %s", i + 1, qPrintable(kTopics[i])) << i << "";
        QTest::addRow("Alt+%d from the pane", i + 1) << i << "Memo_Info";
    }
}

// Each shortcut runs its topic exactly as a click on its label, and its accessible object
// says the key.
void TestKeyboard::topicShortcuts()
{
    QFETCH(int, topic);
    QFETCH(QString, from);
    const QString label = QStringLiteral("Label%1").arg(9 + topic);
    // A click on the label gives the reference status and row count that the shortcut must
    // reproduce.
    m_ui->click(label);
    const QString clicked = m_ui->status();
    const int rows = m_ui->rows();
    QVERIFY(clicked.startsWith(QStringLiteral("关于%1的信息,共搜索到").arg(kTopics[topic])));
    // Refreshing and changing the search text clears the click's result, so the comparisons below
    // can pass only if the shortcut itself searches again.
    m_ui->click(QStringLiteral("Button_Refresh"));
    m_ui->searchBox()->setText(QStringLiteral("别的"));

    focusTarget(*m_ui, from)->setFocus(Qt::OtherFocusReason);
    // The digit keys are consecutive, so topic 3 gives Qt::Key_4, that is Alt+4.
    const QKeySequence key(Qt::ALT | Qt::Key(Qt::Key_1 + topic));
    press(key);
    QCOMPARE(m_ui->status(), clicked);
    QCOMPARE(m_ui->rows(), rows);
    QCOMPARE(m_ui->searchBox()->text(), kTopics[topic]);

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_ui->control(label));
    // The key must read "Alt+N" in the native text of the machine running the test, and that same
    // text must be what the label's accessible object reports.
    const QString said = key.toString(QKeySequence::NativeText);
    QCOMPARE(said, QStringLiteral("Alt+%1").arg(topic + 1));
    // The key is given twice: as the accessible accelerator, and as the one key binding of the
    // press action.
    QCOMPARE(accessible->text(QAccessible::Accelerator), said);
    QCOMPARE(accessible->actionInterface()->keyBindingsForAction(
                 QAccessibleActionInterface::pressAction()),
        QStringList {said});
}

void TestKeyboard::focusAfterASearch_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QKeySequence>("key");
    QTest::newRow("搜索 pressed with Space") << "Button_Search" << QKeySequence(Qt::Key_Space);
    QTest::newRow("Alt+1 in the list") << "DBGrid1" << QKeySequence(Qt::ALT | Qt::Key_1);
    QTest::newRow("Alt+1 in the search box")
        << "searchkeyword" << QKeySequence(Qt::ALT | Qt::Key_1);
    QTest::newRow("Alt+1 in the pane") << "Memo_Info" << QKeySequence(Qt::ALT | Qt::Key_1);
    QTest::newRow("Alt+1 on the tab strip") << "" << QKeySequence(Qt::ALT | Qt::Key_1);
}

// A search leaves the focus where it was: the count is said, nothing moves under the user.
void TestKeyboard::focusAfterASearch()
{
    QFETCH(QString, from);
    QFETCH(QKeySequence, key);
    // Any message box that appears is closed and recorded, so a search that reported its count in
    // a box instead of the status would fail here rather than block.
    MessageBoxCloser boxes;
    m_ui->searchBox()->setText(QStringLiteral("风湿"));
    QWidget *focus = focusTarget(*m_ui, from);
    focus->setFocus(Qt::OtherFocusReason);
    press(key);
    QVERIFY(boxes.seen().isEmpty());
    // The count must appear in the status line, the only place the user is told it once no box is
    // shown.
    QCOMPARE(m_ui->status(), QStringLiteral("关于风湿的信息,共搜索到63条"));
    QCOMPARE(QApplication::focusWidget(), focus);
    // The search selects the first row of its results without taking the focus away from the
    // control that had it.
    QCOMPARE(m_ui->grid()->currentIndex().row(), 0);
}

void TestKeyboard::focusIsDrawnUnderSky_data()
{
    QTest::addColumn<QString>("control"); // empty: the tab strip
    // Every control in the cycle, the three buttons and the tab strip; the tab strip's row gets a
    // readable name instead of an empty one.
    for (const char *name : {"", "Button_Search", "Button_Copy", "Button_Close", "searchkeyword",
             "DBGrid1", "Memo_Info"})
        QTest::newRow(*name ? name : "the tab strip") << name;
}

// With the focus on it a control looks different from the same control without it.
void TestKeyboard::focusIsDrawnUnderSky()
{
    QFETCH(QString, control);
    const LookGuard plain;
    applyApplicationLook();
    QWidget *target = focusTarget(*m_ui, control);
    // Pending events are processed before each grab so the repaint after a focus change is in the
    // picture. Converting to RGB32 makes the two images compare by pixels alone.
    const auto shot = [&] {
        QApplication::processEvents();
        return target->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    // Button_Refresh is not among the controls tested, so giving it the focus leaves the target
    // unfocused for the first picture.
    m_ui->control(QStringLiteral("Button_Refresh"))->setFocus(Qt::TabFocusReason);
    QVERIFY(!target->hasFocus());
    const QImage without = shot();
    target->setFocus(Qt::TabFocusReason);
    QVERIFY(target->hasFocus());
    QVERIFY(shot() != without);
}

void TestKeyboard::paneIsReadWhenTheKeyboardReachesIt_data()
{
    QTest::addColumn<QString>("from");
    // The key column also selects a click: Qt::Key_unknown means the pane is clicked instead of a
    // key being pressed.
    QTest::addColumn<Qt::Key>("key"); // Key_unknown: a click into the pane
    QTest::addColumn<bool>("read");
    QTest::newRow("F6 from the list") << "DBGrid1" << Qt::Key_F6 << true;
    QTest::newRow("Tab from the search box") << "searchkeyword" << Qt::Key_Tab << true;
    QTest::newRow("a click") << "DBGrid1" << Qt::Key_unknown << false;
}

void TestKeyboard::paneIsReadWhenTheKeyboardReachesIt()
{
    QFETCH(QString, from);
    QFETCH(Qt::Key, key);
    QFETCH(bool, read);
    if (!AccessibilitySpy::bridgeIsUp())
        QSKIP("no accessibility bridge: run under tests/orca/session.sh");
    // Clicking the title fills the pane with a recipe; it must not be empty, or a read-out of
    // empty text could not be told from nothing read.
    m_ui->clickTitle(2);
    const QString recipe = m_ui->pane()->toPlainText();
    QVERIFY(!recipe.isEmpty());
    focusTarget(*m_ui, from)->setFocus(Qt::OtherFocusReason);
    // The spy starts listening after the focus is placed, so it hears only what the key or click
    // causes.
    const AccessibilitySpy listening;
    if (key == Qt::Key_unknown)
        QTest::mouseClick(m_ui->pane()->viewport(), Qt::LeftButton);
    else
        QTest::keyClick(QApplication::focusWidget(), key);
    QVERIFY(m_ui->pane()->hasFocus());
    const QList<AccessibilitySpy::Heard> said
        = listening.about(m_ui->control(QStringLiteral("Announcer")), QAccessible::ObjectShow);
    // Reaching the pane by keyboard must be announced exactly once, through an ObjectShow event on
    // the Announcer control; a click must announce nothing.
    QCOMPARE(said.size(), read ? 1 : 0);
    if (read)
        QCOMPARE(said.first().name, recipe);
}

FANGXIA_WINDOW_TEST_MAIN(TestKeyboard)

#include "tst_keyboard.moc"
