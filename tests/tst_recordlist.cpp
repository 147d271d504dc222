// The record list: listing, search, the topic shortcuts, the search box and in-place editing,
// on the shipped collection.
#include "adoquery.h"
#include "datasource.h"
#include "dbgrid.h"
#include "recipequeries.h"
#include "support/accessibilityspy.h"
#include "support/messageboxcloser.h"
#include "support/testmain.h"
#include "support/windowfixture.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// The three texts the shipped collection of 955 records produces: the box shown when a search
// finds nothing, the box shown for an empty search box, and the status after a full listing.
const QString kNoHit = QStringLiteral("对不起没有找到相关信息！请重新输入关键词");
const QString kEmptyBox = QStringLiteral("请输入搜索关键词！");
const QString kAll = QStringLiteral("共955条信息");

using Move = std::function<void(WindowDriver &)>;

// Builds a Move that presses key on the grid times times. Everything is captured by value, so the
// Move still works after the data function that made it has returned.
Move keys(Qt::Key key, int times = 1, Qt::KeyboardModifiers modifiers = {})
{
    return [=](WindowDriver &ui) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(ui.grid(), key, modifiers);
    };
}

// Runs first and then second on the same window. The two are copied into the Move, so temporaries
// can be passed in.
Move then(Move first, Move second)
{
    return [=](WindowDriver &ui) {
        first(ui);
        second(ui);
    };
}

// Whether the spied headerDataChanged told the view that row's marker changed.
bool headerAnnounced(const QSignalSpy &spy, int row)
{
    // headerDataChanged carries the orientation, the first section and the last section. The
    // function is true when any vertical range covered row, which is the only way the view learns
    // to repaint that row's marker.
    return std::any_of(spy.cbegin(), spy.cend(), [row](const QList<QVariant> &change) {
        return change[0].value<Qt::Orientation>() == Qt::Vertical && change[1].toInt() <= row
            && row <= change[2].toInt();
    });
}

// Whether the spied dataChanged told the view that the cell changed.
bool cellAnnounced(const QSignalSpy &spy, const QModelIndex &cell)
{
    // dataChanged carries the top-left and bottom-right indexes. The function is true when any
    // announced rectangle contains cell. The roles argument is not looked at.
    return std::any_of(spy.cbegin(), spy.cend(), [&cell](const QList<QVariant> &change) {
        const auto topLeft = change[0].value<QModelIndex>();
        const auto bottomRight = change[1].value<QModelIndex>();
        return topLeft.row() <= cell.row() && cell.row() <= bottomRight.row()
            && topLeft.column() <= cell.column() && cell.column() <= bottomRight.column();
    });
}

} // namespace

// Built on WindowTest, which supplies m_ui to drive the window and m_fixture to hold it, including
// the path of the working copy.
class TestRecordList final : public WindowTest
{
    Q_OBJECT

private slots:
    void init();

    void startUpLists();
    void search_data();
    void search();
    void noHitShowsEverythingAfterTheMessage();
    void refreshListsEverything();
    void searchBoxEmptiesOnClick_data();
    void searchBoxEmptiesOnClick();
    void enterStartsNoSearch();
    void tabIntoSearchBoxSelectsAll();
    void statusPanelIsHeard_data();
    void statusPanelIsHeard();
    void statusChangeIsAnnounced_data();
    void statusChangeIsAnnounced();
    void accessibleListShowsTheTitles_data();
    void accessibleListShowsTheTitles();
    void currentRowIsToldByItsTitle_data();
    void currentRowIsToldByItsTitle();

    void followsTheCurrentRow_data();
    void followsTheCurrentRow();
    void typingOnTheHiddenCellDoesNothing_data();
    void typingOnTheHiddenCellDoesNothing();

    void editedTitleIsPostedAndSurvivesListing();
    void escapeUndoes();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void insertedRowAppearsAtTheEndWithNextNumber();
    void tabWalksRowsAndAppends();
    void overlongTitleIsRefused();
    void aReplacedModelNoLongerMovesTheList();
    void modelRefusesAnEditWithoutABox();

private:
    void typeIntoTitle(int row, const QString &text);
    void columnsArranged();
};

// Every test runs with the model checked: each change it makes is announced as Qt's views expect.
void TestRecordList::init()
{
    // The tester is parented to the model, so it is deleted with it. In QtTest mode, any change
    // the model announces wrongly fails the running test.
    WindowTest::init();
    QAbstractItemModel *model = m_ui->grid()->model();
    new QAbstractItemModelTester(
        model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}

// Shared by every test that lists or searches. Only the title column shows, 300 wide, and wider
// than the list, so the horizontal scroll bar has room. The header reads 标题 after each new query,
// not only at start-up.
void TestRecordList::columnsArranged()
{
    QTableView *grid = m_ui->grid();
    QCOMPARE(grid->model()->columnCount(), 3);
    QVERIFY(grid->isColumnHidden(RecipeColumn::Number));
    QVERIFY(!grid->isColumnHidden(RecipeColumn::Title));
    QVERIFY(grid->isColumnHidden(RecipeColumn::Text));
    QCOMPARE(grid->columnWidth(RecipeColumn::Title), 300);
    QVERIFY(grid->horizontalScrollBar()->maximum() > 0); // wider than the list: it scrolls
    QCOMPARE(grid->model()->headerData(RecipeColumn::Title, Qt::Horizontal).toString(),
        QStringLiteral("标题"));
}

void TestRecordList::startUpLists()
{
    QCOMPARE(m_ui->status(), kAll);
    QCOMPARE(m_ui->rows(), 955);
    columnsArranged();
    // At start-up the current cell is row 0's hidden number cell, not its title.
    // followsTheCurrentRow and tabWalksRowsAndAppends start from there.
    QCOMPARE(m_ui->grid()->currentIndex(), m_ui->grid()->model()->index(0, RecipeColumn::Number));
    QCOMPARE(m_ui->indicator(0), QStringLiteral("▸"));
    QCOMPARE(m_ui->indicator(1), QString());
}

// gesture is a member pointer to WindowDriver::click or WindowDriver::press, the second being a
// press as a screen reader would make it. Label9 to Label14 are the topic shortcuts. The hit
// counts are those of the shipped collection.
void TestRecordList::search_data()
{
    QTest::addColumn<QString>("keyword"); // typed into the box; empty: left as it is
    QTest::addColumn<QString>("control"); // the control set off
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<int>("hits");
    QTest::addColumn<QString>("message");
    const QString search = QStringLiteral("Button_Search");
    const Gesture click = &WindowDriver::click;
    const Gesture press = &WindowDriver::press;
    const struct
    {
        const char *name;
        QString keyword, control;
        Gesture gesture;
        int hits;
        QString message;
    } rows[] = {
        {"风湿 shortcut", {}, "Label9", click, 63, {}},
        {"跌打 shortcut", {}, "Label10", click, 37, {}},
        {"活血 shortcut", {}, "Label11", click, 27, {}},
        {"阳痿 shortcut", {}, "Label12", click, 6, {}},
        {"气血 shortcut", {}, "Label13", click, 25, {}},
        {"清热 shortcut", {}, "Label14", click, 8, {}},
        {"风湿 shortcut pressed by a screen reader", {}, "Label9", press, 63, {}},
        {"跌打 shortcut pressed by a screen reader", {}, "Label10", press, 37, {}},
        {"活血 shortcut pressed by a screen reader", {}, "Label11", press, 27, {}},
        {"阳痿 shortcut pressed by a screen reader", {}, "Label12", press, 6, {}},
        {"气血 shortcut pressed by a screen reader", {}, "Label13", press, 25, {}},
        {"清热 shortcut pressed by a screen reader", {}, "Label14", press, 8, {}},
        {"shortcut replaces typed text", "跌打", "Label9", click, 63, {}},
        {"typed 风湿", "风湿", search, click, 63, {}},
        {"typed in traditional characters", "風濕", search, click, 63, {}},
        {"the line-break marks", "br", search, click, 949, {}},
        {"one space", " ", search, click, 118, {}},
        {"the untouched prompt", {}, search, click, 0, kNoHit},
        {"apostrophe", "'", search, click, 0, kNoHit},
        {"double quote", "\"", search, click, 2, {}},
        {"percent matches any run", "%", search, click, 955, {}},
        {"underscore matches one character", "_", search, click, 955, {}},
        {"ASCII bracket", "[", search, click, 0, kNoHit},
        {"backslash", "\\", search, click, 0, kNoHit},
        {"injection", "' OR 1=1 --", search, click, 0, kNoHit},
        {"a traditional variant", "痺痛", search, click, 23, {}},
        {"several words", "风湿 骨痛", search, click, 25, {}},
        {"pinyin", "fengshi", search, click, 64, {}},
        {"pinyin initials", "fs", search, click, 13, {}},
    };
    // The name in each row is a const char * that newRow copies, so the local array can go when
    // the function returns.
    for (const auto &row : rows) {
        QTest::newRow(row.name) << row.keyword << row.control << row.gesture << row.hits
                                << row.message;
    }
}

// An empty keyword leaves the box as it is, which is the prompt text at start-up. The box closer
// is made before the gesture so that every box the search shows is recorded and answered.
void TestRecordList::search()
{
    QFETCH(QString, keyword);
    QFETCH(QString, control);
    QFETCH(Gesture, gesture);
    QFETCH(int, hits);
    QFETCH(QString, message);
    if (!keyword.isEmpty())
        m_ui->searchBox()->setText(keyword);
    MessageBoxCloser boxes;
    (m_ui->*gesture)(control);

    const QString searched = m_ui->searchBox()->text();
    // A topic shortcut writes its own label into the box before searching. That is why "shortcut
    // replaces typed text" ends with 风湿's 63 hits after 跌打 was typed.
    if (control.startsWith(u"Label"))
        QCOMPARE(searched, qobject_cast<QLabel *>(m_ui->control(control))->text());
    QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList {message});
    // The status names what was actually searched, even with no hit. After a miss the list goes
    // back to all 955 rows, as the next line shows.
    QCOMPARE(m_ui->status(), QStringLiteral("关于%1的信息,共搜索到%2条").arg(searched).arg(hits));
    QCOMPARE(m_ui->rows(), hits ? hits : 955);
    columnsArranged();
}

// The callback runs while the message is open. At that moment the list shows the empty result with
// no column hidden, and only after the box closes do the full listing and the usual arrangement
// come back. The status still reports the miss.
void TestRecordList::noHitShowsEverythingAfterTheMessage()
{
    m_ui->searchBox()->setText(QStringLiteral("鹿茸不在此"));
    MessageBoxCloser boxes;
    int rowsWhileShown = -1;
    int hiddenWhileShown = -1;
    boxes.setWhileShown([&] {
        rowsWhileShown = m_ui->rows();
        hiddenWhileShown = 0;
        for (int column = 0; column < m_ui->grid()->model()->columnCount(); ++column)
            hiddenWhileShown += m_ui->grid()->isColumnHidden(column);
        QCOMPARE(m_ui->grid()->model()->columnCount(), 3);
    });
    m_ui->click(QStringLiteral("Button_Search"));
    QCOMPARE(boxes.texts(), QStringList {kNoHit});
    QCOMPARE(rowsWhileShown, 0);
    QCOMPARE(hiddenWhileShown, 0);
    QCOMPARE(m_ui->rows(), 955);
    columnsArranged();
    QCOMPARE(m_ui->status(), QStringLiteral("关于鹿茸不在此的信息,共搜索到0条"));
}

// Refresh undoes a topic search (6 rows) and brings back the full status.
void TestRecordList::refreshListsEverything()
{
    m_ui->click(QStringLiteral("Label12"));
    QCOMPARE(m_ui->rows(), 6);
    m_ui->click(QStringLiteral("Button_Refresh"));
    QCOMPARE(m_ui->rows(), 955);
    QCOMPARE(m_ui->status(), kAll);
    columnsArranged();

    // An empty box asks for a keyword and changes nothing.
    m_ui->searchBox()->clear();
    MessageBoxCloser boxes;
    m_ui->click(QStringLiteral("Button_Search"));
    QCOMPARE(boxes.texts(), QStringList {kEmptyBox});
    QCOMPARE(m_ui->status(), kAll);
    QCOMPARE(m_ui->rows(), 955);
}

void TestRecordList::searchBoxEmptiesOnClick_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("click") << false;
    QTest::newRow("double click") << true;
}

// The box starts with its prompt. A click or a double click empties whatever it holds, and the two
// rounds check that this happens every time, not only on the first click.
void TestRecordList::searchBoxEmptiesOnClick()
{
    QFETCH(bool, doubleClick);
    QLineEdit *box = m_ui->searchBox();
    QCOMPARE(box->text(), QStringLiteral("请输入搜索关键词"));
    for (int round = 0; round < 2; ++round) { // every time, not only the first
        box->setText(QStringLiteral("活血"));
        if (doubleClick)
            QTest::mouseDClick(box, Qt::LeftButton, {}, box->rect().center());
        else
            QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        QCOMPARE(box->text(), QString());
    }
}

// Neither Return nor Enter searches: no box appears, the status stays kAll and all rows remain.
void TestRecordList::enterStartsNoSearch()
{
    QLineEdit *box = m_ui->searchBox();
    box->setFocus();
    box->setText(QStringLiteral("风湿"));
    MessageBoxCloser boxes;
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Enter);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(m_ui->status(), kAll);
    QCOMPARE(m_ui->rows(), 955);
}

// Tab from the Search button lands in the box with the prompt selected, so the first key typed
// replaces it rather than adding to it.
void TestRecordList::tabIntoSearchBoxSelectsAll()
{
    m_ui->control(QStringLiteral("Button_Search"))->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_ui->searchBox());
    QCOMPARE(m_ui->searchBox()->selectedText(), QStringLiteral("请输入搜索关键词"));
    QTest::keyClicks(m_ui->searchBox(), QStringLiteral("x"));
    QCOMPARE(m_ui->searchBox()->text(), QStringLiteral("x"));
}

void TestRecordList::statusPanelIsHeard_data()
{
    QTest::addColumn<QString>("control"); // clicked after start-up; empty: none
    QTest::addColumn<QString>("text");
    QTest::newRow("start-up") << "" << kAll;
    QTest::newRow("topic search") << "Label10" << QStringLiteral("关于跌打的信息,共搜索到37条");
    QTest::newRow("search without a hit")
        << "Button_Search" << QStringLiteral("关于请输入搜索关键词的信息,共搜索到0条");
}

// The status panel's accessible name follows its text through each change, while its description
// stays fixed. In "search without a hit", Search runs on the untouched prompt.
void TestRecordList::statusPanelIsHeard()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    MessageBoxCloser boxes;
    if (!control.isEmpty())
        m_ui->click(control);
    QAccessibleInterface *accessible
        = QAccessible::queryAccessibleInterface(m_ui->control(QStringLiteral("StatusPanel0")));
    QCOMPARE(m_ui->status(), text);
    QCOMPARE(accessible->text(QAccessible::Name), text);
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("信息条数"));
}

void TestRecordList::statusChangeIsAnnounced_data()
{
    QTest::addColumn<QStringList>("controls"); // clicked in turn; the last one is listened to
    QTest::addColumn<QString>("text");
    QTest::newRow("topic search") << QStringList {"Label10"}
                                  << QStringLiteral("关于跌打的信息,共搜索到37条");
    QTest::newRow("search without a hit") << QStringList {
        "Button_Search"} << QStringLiteral("关于请输入搜索关键词的信息,共搜索到0条");
    QTest::newRow("listing after a search") << QStringList {"Label10", "Button_Refresh"} << kAll;
}

// Each new count is said once, by the announcer, without the focus moving.
void TestRecordList::statusChangeIsAnnounced()
{
    // The QSKIP leaves the test when no accessibility bridge is up. takeLast works on the fetched
    // copy. The clicks before the last one happen before the spy exists, so only the last click's
    // announcement is counted.
    QFETCH(QStringList, controls);
    QFETCH(QString, text);
    if (!AccessibilitySpy::bridgeIsUp())
        QSKIP("no accessibility bridge: run under tests/orca/session.sh");
    MessageBoxCloser boxes;
    const QString last = controls.takeLast();
    for (const QString &control : controls)
        m_ui->click(control);
    QWidget *focus = QApplication::focusWidget();
    const AccessibilitySpy listening;
    m_ui->click(last);
    const QList<AccessibilitySpy::Heard> said
        = listening.about(m_ui->control(QStringLiteral("Announcer")), QAccessible::ObjectShow);
    // The announcer must fire ObjectShow exactly once, as a Notification carrying the new status.
    // The focus check applies only to labels, because a clicked button takes focus.
    QCOMPARE(said.size(), 1); // heard once, not twice
    QCOMPARE(said.first().role, QAccessible::Notification);
    QCOMPARE(said.first().name, text);
    QCOMPARE(m_ui->status(), text);
    if (last.startsWith(u"Label")) // a label takes no focus; a button does, as clicked
        QCOMPARE(QApplication::focusWidget(), focus);
}

// The reader meets a table of the titles alone, headed "标题", whatever the view hides.
void TestRecordList::accessibleListShowsTheTitles_data()
{
    QTest::addColumn<QString>("control"); // clicked first; empty: none
    QTest::addColumn<int>("rows");
    QTest::newRow("after start-up") << "" << 955;
    QTest::newRow("after a topic") << "Label10" << 37;
    QTest::newRow("after a search without a hit") << "Button_Search" << 955;
}

// The accessible table shows a single column although the model has three. childCount is rows + 1
// because the column header comes first; for example, cell (0, 0) is child 1. Rows 0, 1 and the
// last are sampled. After a miss, the restored list of 955 rows is the one shown.
void TestRecordList::accessibleListShowsTheTitles()
{
    QFETCH(QString, control);
    QFETCH(int, rows);
    MessageBoxCloser boxes;
    if (!control.isEmpty())
        m_ui->click(control);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(m_ui->grid());
    QVERIFY(list);
    QAccessibleTableInterface *table = list->tableInterface();
    QVERIFY(table);
    QCOMPARE(list->role(), QAccessible::Table);
    QCOMPARE(table->columnCount(), 1);
    QCOMPARE(table->rowCount(), rows);
    QCOMPARE(table->columnDescription(0), QStringLiteral("标题"));
    QCOMPARE(list->childCount(), rows + 1); // the title row, then a cell per row
    for (const int row : {0, 1, rows - 1}) {
        QAccessibleInterface *cell = table->cellAt(row, 0);
        QVERIFY(cell);
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(cell->text(QAccessible::Name), m_ui->title(row));
        QCOMPARE(cell->tableCellInterface()->rowIndex(), row);
        QCOMPARE(list->indexOfChild(cell), row + 1);
        QCOMPARE(list->child(row + 1), cell);
        const QList<QAccessibleInterface *> heads = cell->tableCellInterface()->columnHeaderCells();
        QCOMPARE(heads.size(), 1);
        QCOMPARE(heads.first()->text(QAccessible::Name), QStringLiteral("标题"));
    }
    QVERIFY(!table->cellAt(0, 1)); // no hidden number or text column
    // The current row is the selected one, though the view's current cell is the hidden number.
    QVERIFY(m_ui->grid()->isColumnHidden(m_ui->grid()->currentIndex().column()));
    // The hidden current cell still counts for selection: row 0 is reported selected and row 1 is
    // not.
    QCOMPARE(table->selectedRows(), QList<int> {0});
    QVERIFY(table->cellAt(0, 0)->state().selected);
    QVERIFY(!table->cellAt(1, 0)->state().selected);
}

void TestRecordList::currentRowIsToldByItsTitle_data()
{
    QTest::addColumn<Move>("move"); // made with the list focused, right after start-up
    QTest::addColumn<int>("row"); // told as the current row
    // Enter moves from the hidden number cell to row 0's title without changing row. The Alt+2
    // topic leaves row 0 current in its result.
    QTest::newRow("Down, from the hidden number cell") << keys(Qt::Key_Down) << 1;
    QTest::newRow("Down 3 times") << keys(Qt::Key_Down, 3) << 3;
    QTest::newRow("Ctrl+End") << keys(Qt::Key_End, 1, Qt::ControlModifier) << 954;
    QTest::newRow("Enter, on to the title cell") << keys(Qt::Key_Return) << 0;
    QTest::newRow("Enter, then Down") << then(keys(Qt::Key_Return), keys(Qt::Key_Down)) << 1;
    QTest::newRow("a topic run from the keyboard")
        << Move([](WindowDriver &ui) { QTest::keyClick(ui.grid(), Qt::Key_2, Qt::AltModifier); })
        << 0;
}

// Whatever cell Qt's view has current, a screen reader is told the row's title cell.
void TestRecordList::currentRowIsToldByItsTitle()
{
    QFETCH(Move, move);
    QFETCH(int, row);
    if (!AccessibilitySpy::bridgeIsUp())
        QSKIP("no accessibility bridge: run under tests/orca/session.sh");
    // Focus is settled before the spy starts, so only the move's own events are heard. Every focus
    // event must name a cell, and the last one must carry the title of the row the view ends on.
    m_ui->grid()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(m_ui->grid()->hasFocus());
    const AccessibilitySpy listening;
    move(*m_ui);
    QTRY_VERIFY(!listening.about(m_ui->grid(), QAccessible::Focus).isEmpty());
    const QList<AccessibilitySpy::Heard> told = listening.about(m_ui->grid(), QAccessible::Focus);
    for (const AccessibilitySpy::Heard &heard : told)
        QCOMPARE(heard.role, QAccessible::Cell);
    QCOMPARE(told.last().name, m_ui->title(row));
    QCOMPARE(m_ui->grid()->currentIndex().row(), row);
}

void TestRecordList::followsTheCurrentRow_data()
{
    QTest::addColumn<QString>("open"); // the control that opens the list; empty: start-up's
    QTest::addColumn<Move>("move");
    QTest::addColumn<int>("atLeast"); // the current row it reaches
    QTest::addColumn<int>("atMost");
    const struct
    {
        const char *name, *control;
        int rows;
    } opens[] = {{"after start-up", "", 955}, {"after a search", "Label9", 63}};
    // Moves the data set itself by 40 rows. The list must follow the data set and not only the
    // keys.
    const Move programmatic = [](WindowDriver &ui) {
        QVERIFY(qobject_cast<DataSource *>(ui.grid()->model())->dataSet()->moveBy(40));
    };
    for (const auto &open : opens) {
        const int last = open.rows - 1;
        const struct
        {
            const char *name;
            Move move;
            int atLeast, atMost;
        } moves[] = {
            {"Down", keys(Qt::Key_Down), 1, 1},
            {"Down 20 times", keys(Qt::Key_Down, 20), 20, 20},
            {"Down 20 times, Up", then(keys(Qt::Key_Down, 20), keys(Qt::Key_Up)), 19, 19},
            {"PageDown", keys(Qt::Key_PageDown), 8, 20}, // about a screen further
            {"PageDown twice", keys(Qt::Key_PageDown, 2), 16, 40},
            {"PageDown twice, PageUp", then(keys(Qt::Key_PageDown, 2), keys(Qt::Key_PageUp)), 8,
                20},
            {"Ctrl+End", keys(Qt::Key_End, 1, Qt::ControlModifier), last, last},
            {"Ctrl+End, Ctrl+Home",
                then(keys(Qt::Key_End, 1, Qt::ControlModifier),
                    keys(Qt::Key_Home, 1, Qt::ControlModifier)),
                0, 0},
            {"the data set moved by the program", programmatic, 40, 40},
        };
        for (const auto &move : moves) {
            QTest::addRow("%s, %s", move.name, open.name)
                << open.control << move.move << move.atLeast << move.atMost;
        }
    }
}

void TestRecordList::followsTheCurrentRow()
{
    QFETCH(QString, open);
    QFETCH(Move, move);
    QFETCH(int, atLeast);
    QFETCH(int, atMost);
    if (!open.isEmpty())
        m_ui->click(open);
    QTableView *grid = m_ui->grid();
    grid->setFocus();
    // The hidden number cell.
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, RecipeColumn::Number));

    // The spy starts before the move so it catches both the new marker row and row 0's old marker.
    const QSignalSpy markers(grid->model(), &QAbstractItemModel::headerDataChanged);
    move(*m_ui);
    const int row = grid->currentIndex().row();
    QVERIFY2(row >= atLeast && row <= atMost, qPrintable(QString::number(row)));
    // Still hidden: the first click still counts.
    QCOMPARE(grid->currentIndex().column(), RecipeColumn::Number);
    // The selection holds only the current hidden cell, so it never spreads across the row.
    QCOMPARE(grid->selectionModel()->selectedIndexes(), QModelIndexList {grid->currentIndex()});
    QCOMPARE(m_ui->indicator(row), QStringLiteral("▸"));
    // The list repaints a marker only when told: where it went and where it was.
    QVERIFY(headerAnnounced(markers, row));
    QVERIFY(headerAnnounced(markers, 0));
    // The move must bring the row into view without scrolling sideways. The text pane stays empty
    // until a title is clicked; then it shows that row's recipe, and the click opens no editor.
    QVERIFY(m_ui->currentRowInView());
    QCOMPARE(grid->horizontalScrollBar()->value(), 0);
    QCOMPARE(m_ui->pane()->toPlainText(), QString());

    m_ui->clickTitle(row);
    QCOMPARE(m_ui->pane()->toPlainText(), m_ui->recipe(row));
    QVERIFY(!m_ui->editor());
}

void TestRecordList::typingOnTheHiddenCellDoesNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("a record's number") << "5";
    QTest::newRow("two digits") << "12";
    QTest::newRow("a letter") << "a";
    QTest::newRow("a Chinese character") << "酒";
}

// Typing digits, letters or a Chinese character on the hidden number cell starts no editor, moves
// nowhere and changes neither row 0's title nor its number, 1.
void TestRecordList::typingOnTheHiddenCellDoesNothing()
{
    QFETCH(QString, typed);
    QTableView *grid = m_ui->grid();
    grid->setFocus();
    const QString title = m_ui->title(0);
    WindowDriver::type(grid, typed);
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, RecipeColumn::Number));
    QVERIFY(!m_ui->editor());
    QCOMPARE(m_ui->indicator(0), QStringLiteral("▸"));
    QCOMPARE(m_ui->title(0), title);
    QCOMPARE(grid->model()->index(0, RecipeColumn::Number).data().toInt(), 1);
}

// F2 opens the editor on the clicked title, and selectAll makes the typed text replace the old
// title. submit hands the text to the model only; the row is posted when it is left.
void TestRecordList::typeIntoTitle(int row, const QString &text)
{
    m_ui->clickTitle(row);
    QTest::keyClick(m_ui->grid(), Qt::Key_F2);
    QLineEdit *editor = m_ui->editor();
    QVERIFY(editor);
    editor->selectAll();
    WindowDriver::type(editor, text);
    m_ui->submit(editor);
}

void TestRecordList::editedTitleIsPostedAndSurvivesListing()
{
    const QString before = m_ui->title(0);
    const QModelIndex title = m_ui->grid()->model()->index(0, RecipeColumn::Title);
    const QSignalSpy cells(m_ui->grid()->model(), &QAbstractItemModel::dataChanged);
    typeIntoTitle(0, QStringLiteral("新编药酒"));
    QVERIFY(cellAnnounced(cells, title));
    QCOMPARE(m_ui->title(0), QStringLiteral("新编药酒"));
    QCOMPARE(m_ui->indicator(0), QStringLiteral("I"));
    QCOMPARE(titleOnDisk(m_fixture->window.workingCopyPath(), 1),
        before); // not yet: the row was not left
    QTest::keyClick(m_ui->grid(), Qt::Key_Down);
    QCOMPARE(titleOnDisk(m_fixture->window.workingCopyPath(), 1), QStringLiteral("新编药酒"));
    QCOMPARE(m_ui->indicator(1), QStringLiteral("▸"));

    m_ui->click(QStringLiteral("Button_Refresh"));
    QCOMPARE(m_ui->title(0), QStringLiteral("新编药酒"));
}

// There are two levels of Escape. In the editor, Escape throws away the typed text. After submit,
// Escape on the grid cancels the row's edit and announces the title cell so the view repaints.
// Leaving the row then posts nothing.
void TestRecordList::escapeUndoes()
{
    const QString before = m_ui->title(0);
    m_ui->clickTitle(0);
    QTest::keyClick(m_ui->grid(), Qt::Key_F2);
    WindowDriver::type(m_ui->editor(), QStringLiteral("改"));
    QTest::keyClick(m_ui->editor(), Qt::Key_Escape); // the changed cell goes back
    QVERIFY(!m_ui->editor());
    QCOMPARE(m_ui->title(0), before);

    typeIntoTitle(0, QStringLiteral("另一个名字"));
    QCOMPARE(m_ui->title(0), QStringLiteral("另一个名字"));
    const QSignalSpy cells(m_ui->grid()->model(), &QAbstractItemModel::dataChanged);
    QTest::keyClick(m_ui->grid(), Qt::Key_Escape); // the row's edit goes
    QVERIFY(cellAnnounced(cells, m_ui->grid()->model()->index(0, RecipeColumn::Title)));
    QCOMPARE(m_ui->title(0), before);
    QCOMPARE(m_ui->indicator(0), QStringLiteral("▸"));
    QTest::keyClick(m_ui->grid(), Qt::Key_Down);
    QCOMPARE(titleOnDisk(m_fixture->window.workingCopyPath(), 1), before);
}

void TestRecordList::deleteAsksFirst_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("OK") << QMessageBox::Ok << 954;
    QTest::newRow("Cancel") << QMessageBox::Cancel << 955;
}

// Ctrl+Delete asks "Delete record?" first. OK removes row 1, which is key 2 in the fixture, from
// the list and the file. Cancel keeps both. After Refresh the status count agrees.
void TestRecordList::deleteAsksFirst()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(int, rowsAfter);
    const QString second = m_ui->title(1);
    m_ui->clickTitle(1);
    MessageBoxCloser boxes(answer);
    QTest::keyClick(m_ui->grid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("Delete record?")});
    QCOMPARE(m_ui->rows(), rowsAfter);
    const bool deleted = rowsAfter < 955;
    QCOMPARE(titleOnDisk(m_fixture->window.workingCopyPath(), 2),
        deleted ? QStringLiteral("<no row>") : second);
    m_ui->click(QStringLiteral("Button_Refresh"));
    QCOMPARE(m_ui->status(), QStringLiteral("共%1条信息").arg(rowsAfter));
}

void TestRecordList::insertedRowAppearsAtTheEndWithNextNumber()
{
    m_ui->clickTitle(3);
    const QSignalSpy markers(m_ui->grid()->model(), &QAbstractItemModel::headerDataChanged);
    // Insert puts a blank row at the current position, 3, with the * marker. Row 3's old record
    // moves down to 4 and loses ▸, and both marker changes are announced.
    QTest::keyClick(m_ui->grid(), Qt::Key_Insert);
    QCOMPARE(m_ui->rows(), 956);
    QCOMPARE(m_ui->grid()->currentIndex().row(), 3);
    QCOMPARE(m_ui->indicator(3), QStringLiteral("*"));
    QVERIFY(headerAnnounced(markers, 3));
    // The row that was current moved down to 4 and lost its marker.
    QCOMPARE(m_ui->indicator(4), QString());
    QVERIFY(headerAnnounced(markers, 4));
    QCOMPARE(m_ui->title(3), QString());
    // Typing a character on the grid opens the editor starting with that character, and the rest
    // is typed into the editor. Up leaves the row and posts it, and it gets key 956, one past 955.
    WindowDriver::type(m_ui->grid(), QStringLiteral("自"));
    WindowDriver::type(m_ui->editor(), QStringLiteral("制酒"));
    m_ui->submit(m_ui->editor());
    QTest::keyClick(m_ui->grid(), Qt::Key_Up);
    QCOMPARE(titleOnDisk(m_fixture->window.workingCopyPath(), 956), QStringLiteral("自制酒"));

    // After Refresh the new record comes last, at row 955, with number 956.
    m_ui->click(QStringLiteral("Button_Refresh"));
    QCOMPARE(m_ui->rows(), 956);
    QCOMPARE(m_ui->title(955), QStringLiteral("自制酒"));
    QCOMPARE(m_ui->grid()->model()->index(955, RecipeColumn::Number).data().toInt(), 956);
}

void TestRecordList::tabWalksRowsAndAppends()
{
    QTableView *grid = m_ui->grid();
    grid->setFocus();
    // Tab moves through title cells row by row: from the hidden number cell to row 0's title, then
    // to row 1's title. Backtab goes back, and focus never leaves the grid.
    QTest::keyClick(grid, Qt::Key_Tab); // from the hidden number cell to the title
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, RecipeColumn::Title));
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(grid->currentIndex(), grid->model()->index(1, RecipeColumn::Title));
    QTest::keyClick(grid, Qt::Key_Backtab);
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, RecipeColumn::Title));
    QCOMPARE(QApplication::focusWidget(), grid);

    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid->currentIndex().row(), 954);
    // Tab past the last row appends a * row. On a blank new row, Tab appends nothing more and Down
    // finds no row below. Up leaves the blank row, which is dropped, bringing the count back to
    // 955.
    QTest::keyClick(grid, Qt::Key_Tab); // past the last row: a new one
    QCOMPARE(m_ui->rows(), 956);
    QCOMPARE(m_ui->indicator(955), QStringLiteral("*"));
    QTest::keyClick(grid, Qt::Key_Tab); // a blank new row is not followed by another
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(m_ui->rows(), 956);
    QTest::keyClick(grid, Qt::Key_Up); // leaving it blank drops it
    QCOMPARE(m_ui->rows(), 955);
    QCOMPARE(QApplication::focusWidget(), grid);
}

void TestRecordList::overlongTitleIsRefused()
{
    const QString before = m_ui->title(0);
    m_ui->clickTitle(0);
    QTest::keyClick(m_ui->grid(), Qt::Key_F2);
    // The title limit is 255 characters, so 256 is refused. The refusal comes only when Down tries
    // to post the row.
    m_ui->editor()->setText(QString(256, u'酒'));
    m_ui->submit(m_ui->editor());

    MessageBoxCloser boxes;
    QTest::keyClick(m_ui->grid(), Qt::Key_Down);
    // A single critical box reports the database's CHECK constraint failure. The list stays on row
    // 0 in edit (I) with the long title kept, and the file keeps the old title.
    QCOMPARE(boxes.seen().size(), 1);
    QCOMPARE(boxes.seen().first().icon, QMessageBox::Critical);
    QVERIFY2(boxes.texts().first().contains(u"CHECK constraint failed"),
        qPrintable(boxes.texts().first()));
    QCOMPARE(m_ui->grid()->currentIndex().row(), 0);
    QCOMPARE(m_ui->indicator(0), QStringLiteral("I"));
    QCOMPARE(m_ui->title(0), QString(256, u'酒'));
    QCOMPARE(titleOnDisk(m_fixture->window.workingCopyPath(), 1), before);
}

FANGXIA_WINDOW_TEST_MAIN(TestRecordList)

void TestRecordList::aReplacedModelNoLongerMovesTheList()
{
    // Switching the grid to another model and back must leave it following only the model it
    // shows. Moving the other set changes nothing in the grid. Moving the shown set moves the grid
    // once, giving one currentChanged.
    auto *grid = qobject_cast<DBGrid *>(m_ui->grid());
    QVERIFY(grid);
    DataSource *shown = grid->dataSource();
    AdoQuery otherSet(shown->dataSet()->connection());
    QVERIFY(openAllRecipes(otherSet));
    DataSource other(&otherSet);
    grid->setDataSource(&other);
    grid->setDataSource(shown);
    const QPersistentModelIndex current = grid->currentIndex();

    QVERIFY(otherSet.moveTo(5));
    QCOMPARE(grid->currentIndex(), current);
    QCOMPARE(shown->dataSet()->currentRow(), 0);

    const QSignalSpy moves(grid->selectionModel(), &QItemSelectionModel::currentChanged);
    QVERIFY(shown->dataSet()->moveTo(7));
    QCOMPARE(grid->currentIndex().row(), 7);
    QCOMPARE(moves.size(), 1);
}

// The model shows no box: it refuses the edit and says why, for the form to show.
void TestRecordList::modelRefusesAnEditWithoutABox()
{
    // A second set and model that the grid does not show. A title ending in a NUL character is
    // refused by setData with no box: the refusal comes only through one editRefused signal with
    // the reason. The set stays in Browse with the old title.
    auto *grid = qobject_cast<DBGrid *>(m_ui->grid());
    QVERIFY(grid);
    AdoQuery set(grid->dataSource()->dataSet()->connection());
    QVERIFY(openListing(set));
    const QString before = set.value(0, RecipeColumn::Title).toString();
    DataSource model(&set);
    QSignalSpy refused(&model, &DataSource::editRefused);
    MessageBoxCloser boxes;
    QVERIFY(!model.setData(model.index(0, RecipeColumn::Title), QStringLiteral("酒\u0000")));
    QCOMPARE(boxes.seen().size(), 0);
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().first().toString(),
        QStringLiteral(
            "Field '标题' cannot hold this text: it has a character that cannot be stored"));
    QCOMPARE(set.state(), AdoQuery::State::Browse);
    QCOMPARE(model.data(model.index(0, RecipeColumn::Title)).toString(), before);
}

#include "tst_recordlist.moc"
