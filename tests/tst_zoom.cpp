// The reader's text size: the pane's and the list's text in steps, by keys, by Ctrl and the wheel
// over the pane and from the pane's menu; the rest of the window as designed.
#include "recipequeries.h"
#include "startup.h"
#include "support/lookguard.h"
#include "support/testmain.h"
#include "support/windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

namespace {

// The designed pixel size of the text. Every count of steps below starts here, and reset returns
// here.
constexpr int kDesigned = 13;

int pixelSize(QWidget *widget)
{
    return widget->font().pixelSize();
}

// How many pixel rows of the widget's picture hold dark ink: the height of the text it draws.
int inkHeight(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A row counts once its first pixel darker than gray 96 is found, and the inner loop
            // stops there.
            if (qGray(image.pixel(x, y)) < 96) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// The text position of the first character on the pane's top line.
int topLineStart(QPlainTextEdit *pane)
{
    // Half a line below the top edge lands inside the first visible line.
    const QTextCursor cursor
        = pane->cursorForPosition(QPoint(0, pane->fontMetrics().lineSpacing() / 2));
    const QTextBlock block = cursor.block();
    // The line is wanted, not its paragraph, because a wrapped paragraph scrolled into its middle
    // starts above the view.
    const QTextLine line = block.layout()->lineForTextPosition(cursor.positionInBlock());
    return block.position() + line.textStart();
}

} // namespace

class TestZoom final : public WindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void steps_data();
    void steps();
    void keepsWhatIsShown_data();
    void keepsWhatIsShown();
    void wheelOverTheListStillMovesOneRow();
    void paneMenu();

private:
    void showLongestRecipe();

    LookGuard m_plain;
};

// Under the program's own look, whose style sheet takes part in choosing each control's font.
void TestZoom::initTestCase()
{
    applyApplicationLook();
}

void TestZoom::steps_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QList<int>>("wheel"); // Ctrl and the wheel over the pane, after the keys
    QTest::addColumn<int>("pixels");

    // keys turns key and modifier pairs into clicks, sent in order to the focused control.
    const auto keys = [](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> list) {
        QTestEventList events;
        for (const auto &[key, modifiers] : list)
            events.addKeyClick(key, modifiers);
        return events;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // Keypad keys arrive with Ctrl plus the keypad modifier; these rows check they zoom just like
    // the main keys.
    const Qt::KeyboardModifiers keypad = Qt::ControlModifier | Qt::KeypadModifier;
    const auto in = std::pair {Qt::Key_Equal, ctrl};
    const auto out = std::pair {Qt::Key_Minus, ctrl};
    const QList<int> none;

    // Steps from 13 go 15, 17, 20, and reach 28 at five steps. Nine steps stop at the bound of 32.
    QTest::newRow("Ctrl+=") << "Memo_Info" << keys({in}) << none << 15;
    QTest::newRow("Ctrl++") << "Memo_Info" << keys({{Qt::Key_Plus, ctrl}}) << none << 15;
    QTest::newRow("Ctrl and keypad +") << "DBGrid1" << keys({{Qt::Key_Plus, keypad}}) << none << 15;
    QTest::newRow("in the list") << "DBGrid1" << keys({in, in}) << none << 17;
    QTest::newRow("in the search box") << "searchkeyword" << keys({in, in, in}) << none << 20;
    QTest::newRow("steps") << "Memo_Info" << keys({in, in, in, in, in}) << none << 28;
    QTest::newRow("bounded above")
        << "Memo_Info" << keys({in, in, in, in, in, in, in, in, in}) << none << 32;
    // Ctrl+- goes one step back: two in and one out gives 15, and out at the designed size stays
    // at 13.
    QTest::newRow("Ctrl+- back") << "Memo_Info" << keys({in, in, out}) << none << 15;
    QTest::newRow("keypad -") << "DBGrid1" << keys({in, in, {Qt::Key_Minus, keypad}}) << none << 15;
    QTest::newRow("bounded below") << "Memo_Info" << keys({out, out}) << none << kDesigned;
    QTest::newRow("Ctrl+0") << "Memo_Info" << keys({in, in, in, {Qt::Key_0, ctrl}}) << none
                            << kDesigned;
    QTest::newRow("keypad 0") << "DBGrid1" << keys({in, {Qt::Key_0, keypad}}) << none << kDesigned;

    // A notch of 120 is one step. Turning away zooms in and turning towards zooms out.
    QTest::newRow("wheel away") << "Memo_Info" << QTestEventList() << QList<int> {120} << 15;
    QTest::newRow("wheel towards") << "Memo_Info" << keys({in, in}) << QList<int> {-120} << 15;
    // 120, 120, 120 and -120 make three steps in to 20 and one back, ending at 17.
    QTest::newRow("wheel, a notch each")
        << "Memo_Info" << QTestEventList() << QList<int> {120, 120, 120, -120} << 17;
    // Fine deltas add up. Four 30s make one notch and one step, three make none, and 60, -60, 60,
    // 60 nets 120.
    QTest::newRow("fine wheel, a whole notch")
        << "Memo_Info" << QTestEventList() << QList<int> {30, 30, 30, 30} << 15;
    QTest::newRow("fine wheel, not yet a notch")
        << "Memo_Info" << QTestEventList() << QList<int> {30, 30, 30} << kDesigned;
    QTest::newRow("fine wheel turned back")
        << "Memo_Info" << QTestEventList() << QList<int> {60, -60, 60, 60} << 15;
    // 960 is eight notches and stops at 32. -240 from 13 stays at 13.
    QTest::newRow("one big turn") << "Memo_Info" << QTestEventList() << QList<int> {960} << 32;
    QTest::newRow("wheel below the bound")
        << "Memo_Info" << QTestEventList() << QList<int> {-240} << kDesigned;
}

void TestZoom::steps()
{
    QFETCH(QString, focus);
    QFETCH(QTestEventList, keys);
    QFETCH(QList<int>, wheel);
    QFETCH(int, pixels);
    QTableView *grid = m_ui->grid();
    QPlainTextEdit *pane = m_ui->pane();
    // Designed heights are taken before any zoom, to compare against afterwards.
    const int designedRow = grid->rowHeight(0);
    const int designedTitleRow = grid->horizontalHeader()->height();

    const int designedTitleInk = inkHeight(grid->horizontalHeader()->viewport());
    QWidget *focused = m_ui->control(focus);
    // Focus decides which control receives the keys: the pane, the list or the search box.
    focused->setFocus();
    keys.simulate(focused);
    // Each wheel turn goes to the pane's viewport with Ctrl held, after all the keys.
    for (const int distance : wheel)
        WindowDriver::wheel(
            pane->viewport(), {0, distance}, Qt::NoScrollPhase, Qt::ControlModifier);

    // The pane, the list and the list's title row all take the same size.
    QCOMPARE(pixelSize(pane), pixels);
    QCOMPARE(pixelSize(grid), pixels);
    QCOMPARE(pixelSize(grid->horizontalHeader()), pixels);
    // The rows and the title row follow the text, and a row holds its line.
    if (pixels == kDesigned) {
        QCOMPARE(grid->rowHeight(0), designedRow);
        QCOMPARE(grid->horizontalHeader()->height(), designedTitleRow);
    } else {
        QVERIFY(grid->rowHeight(0) > designedRow);
        QVERIFY(grid->horizontalHeader()->height() > designedTitleRow);
    }
    QVERIFY(grid->rowHeight(0) >= grid->fontMetrics().height());
    // The title row draws its caption at that size too.
    const int titleInk = inkHeight(grid->horizontalHeader()->viewport());
    // The title's ink height is unchanged at 13 and taller at any larger size.
    QVERIFY(pixels == kDesigned ? titleInk == designedTitleInk : titleInk > designedTitleInk);
    // The row marker column's sections follow the row height.
    QCOMPARE(grid->verticalHeader()->sectionSize(0), grid->rowHeight(0));
    // The rest keeps the designed look, the row marker in its 11 px column too.
    for (QWidget *designed : {m_ui->control(QStringLiteral("searchkeyword")),
             m_ui->control(QStringLiteral("Label7")), m_ui->control(QStringLiteral("Button_Copy")),
             static_cast<QWidget *>(grid->verticalHeader())})
        QCOMPARE(pixelSize(designed), kDesigned);
    // The window keeps its size at every zoom.
    QCOMPARE(m_fixture->window.size(), QSize(665, 612));
    // No key reached the control as typing.
    QCOMPARE(m_ui->searchBox()->text(), QStringLiteral("请输入搜索关键词"));
    QVERIFY(!m_ui->editor());
    // A title is edited at the size it is shown.
    m_ui->clickTitle(1);
    QTest::keyClick(grid, Qt::Key_F2);
    QVERIFY(m_ui->editor());
    QCOMPARE(pixelSize(m_ui->editor()), pixels);
}

void TestZoom::showLongestRecipe()
{
    QTableView *grid = m_ui->grid();
    int longest = 0;
    // This scans rows 0 to 199. Only a strictly longer recipe replaces the current one, so among
    // equally long recipes the first is kept.
    for (int row = 1; row < 200; ++row) {
        if (m_ui->recipe(row).size() > m_ui->recipe(longest).size())
            longest = row;
    }
    // Clicking its title shows it in the pane and makes it the current row.
    m_ui->clickTitle(longest);
    QCOMPARE(m_ui->pane()->toPlainText(), m_ui->recipe(longest));
    QVERIFY(grid->currentIndex().row() == longest);
}

void TestZoom::keepsWhatIsShown_data()
{
    QTest::addColumn<QTestEventList>("keys");
    QTestEventList in, out;
    in.addKeyClick(Qt::Key_Equal, Qt::ControlModifier);
    out.addKeyClick(Qt::Key_Minus, Qt::ControlModifier);
    // Each list starts as a copy of in's single click and adds its own.
    QTestEventList inThenBack = in;
    inThenBack.addKeyClick(Qt::Key_0, Qt::ControlModifier);
    QTestEventList twoIn = in;
    twoIn.addKeyClick(Qt::Key_Equal, Qt::ControlModifier);
    QTest::newRow("one step in") << in;
    QTest::newRow("two steps in") << twoIn;
    QTest::newRow("in and reset") << inThenBack;
}

void TestZoom::keepsWhatIsShown()
{
    QFETCH(QTestEventList, keys);
    QTableView *grid = m_ui->grid();
    QPlainTextEdit *pane = m_ui->pane();
    // The longest recipe gives the pane enough wrapped text to scroll through.
    showLongestRecipe();
    const int row = grid->currentIndex().row();
    const QString shown = pane->toPlainText();
    // Part way down the recipe, inside a wrapped paragraph, with some of it selected.
    QScrollBar *lines = pane->verticalScrollBar();
    // Scroll half way, then one unit at a time until the top line is not its paragraph's first.
    // The loop also stops at the bottom.
    lines->setValue(lines->maximum() / 2);
    const auto paragraphStart = [pane] {
        return pane->document()->findBlock(topLineStart(pane)).position();
    };
    while (topLineStart(pane) == paragraphStart() && lines->value() < lines->maximum())
        lines->setValue(lines->value() + 1);
    const int top = topLineStart(pane);
    // If the loop reached the bottom without finding such a line, the test fails here.
    QVERIFY(top > paragraphStart());
    QTextCursor selection(pane->document());
    // Seven characters, from 2 to 9 past the top line's start, are selected.
    selection.setPosition(top + 2);
    selection.setPosition(top + 9, QTextCursor::KeepAnchor);
    pane->setTextCursor(selection);
    // The current row second from the top: in view at every size.
    grid->verticalScrollBar()->setValue(row - 1);
    const int topRow = grid->rowAt(0);
    QCOMPARE(topRow, row - 1);
    const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
    QVERIFY(m_ui->currentRowInView());

    // Each key goes to the list. Afterwards the new top line must hold what was first before: for
    // example, with newTop 500 on a 60-character line, firstShown 530 passes because 500 ≤ 530 <
    // 560.
    for (QTestEvent *key : keys) {
        const int firstShown = topLineStart(pane);
        key->simulate(grid);
        // The text wraps anew, so the top line may start a little earlier: it holds what was
        // first.
        const int newTop = topLineStart(pane);
        const QTextBlock paragraph = pane->document()->findBlock(newTop);
        const QTextLine line
            = paragraph.layout()->lineForTextPosition(newTop - paragraph.position());
        QVERIFY2(newTop <= firstShown && firstShown < newTop + line.textLength(),
            qPrintable(
                QStringLiteral("%1 is not on the line from %2").arg(firstShown).arg(newTop)));
    }
    // Zooming changes neither the text, the current row, the list's selection nor the pane's
    // selection.
    QCOMPARE(pane->toPlainText(), shown);
    QCOMPARE(grid->currentIndex().row(), row);
    QCOMPARE(grid->selectionModel()->selectedIndexes(), selected);
    QCOMPARE(pane->textCursor().selectionStart(), top + 2);
    QCOMPARE(pane->textCursor().selectionEnd(), top + 9);
    // What was at the top of the list is there still, the current row still in view.
    QCOMPARE(grid->rowAt(0), topRow);
    QVERIFY(m_ui->currentRowInView());
}

void TestZoom::wheelOverTheListStillMovesOneRow()
{
    QTableView *grid = m_ui->grid();
    // Ctrl first, then no modifier. Over the list, the wheel moves rows and zooms nothing.
    for (const Qt::KeyboardModifiers modifiers : {Qt::ControlModifier, Qt::NoModifier}) {
        const int row = grid->currentIndex().row();
        // One notch moves the current row down by one.
        WindowDriver::wheel(grid->viewport(), {0, -120}, Qt::NoScrollPhase, modifiers);
        QCOMPARE(grid->currentIndex().row(), row + 1);
        // Eight notches at once still move only one row.
        WindowDriver::wheel(grid->viewport(), {0, -960}, Qt::NoScrollPhase, modifiers);
        QCOMPARE(grid->currentIndex().row(), row + 2);
        QCOMPARE(pixelSize(grid), kDesigned);
        QCOMPARE(pixelSize(m_ui->pane()), kDesigned);
    }
}

// The pane's own menu, then its zoom commands, before the page commands; each works from there.
void TestZoom::paneMenu()
{
    QPlainTextEdit *pane = m_ui->pane();
    // A fresh standard menu gives the expected leading entries, and the unique_ptr deletes it.
    const std::unique_ptr<QMenu> standard(pane->createStandardContextMenu());
    QStringList expected;
    for (const QAction *action : standard->actions())
        expected << action->text();
    QVERIFY(expected.size() > 3);
    // After them come a separator, whose text is empty, and then the three zoom commands.
    expected << QString() << QStringLiteral("放大") << QStringLiteral("缩小")
             << QStringLiteral("原始大小");

    // Each command is chosen from a freshly opened menu: in to 15, in to 17, out to 15, and
    // original size back to 13.
    const std::pair<const char *, int> commands[]
        = {{"放大", 15}, {"放大", 17}, {"缩小", 15}, {"原始大小", kDesigned}};
    for (const auto &[command, pixels] : commands) {
        QStringList shown;
        // A zero-time timer fires only once an event loop runs. The menu opened by the event below
        // is expected to run one, so the lambda finds it as the active popup, records its entries
        // and clicks the command.
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (const QAction *action : menu->actions())
                shown << action->text();
            const auto chosen = std::find_if(
                menu->actions().cbegin(), menu->actions().cend(), [&](const QAction *action) {
                    return action->text() == QString::fromUtf8(command);
                });
            QVERIFY(chosen != menu->actions().cend());
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(*chosen).center());
        });
        const QPoint at = pane->viewport()->rect().center();
        // A mouse context-menu event at the viewport's centre opens the pane's menu, as a right
        // click would.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, pane->viewport()->mapToGlobal(at));
        QApplication::sendEvent(pane->viewport(), &event);
        // Only the leading entries are compared; anything after the zoom commands goes unchecked.
        QCOMPARE(shown.mid(0, expected.size()), expected);
        QCOMPARE(pixelSize(pane), pixels);
        QCOMPARE(pixelSize(m_ui->grid()), pixels);
    }
}

FANGXIA_WINDOW_TEST_MAIN(TestZoom)

#include "tst_zoom.moc"
