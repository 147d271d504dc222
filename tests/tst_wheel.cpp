// Wheel navigation: one row per wheel event over the list, whatever its distance.
#include "recipequeries.h"
#include "support/messageboxcloser.h"
#include "support/testmain.h"
#include "support/windowfixture.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace {

// The part of the list that a wheel event reaches.
using Part = std::function<QWidget *(QTableView *)>;

} // namespace

// Each slot drives the window through m_ui, inherited from WindowTest, and relies on the list
// opening with row 0 current: severalSmallStepsMoveOneRowEach counts its rows from there.
class TestWheel final : public WindowTest
{
    Q_OBJECT

private slots:
    void oneRowPerEvent_data();
    void oneRowPerEvent();
    void severalSmallStepsMoveOneRowEach();
    void reachesTheListWherever_data();
    void reachesTheListWherever();
    void followsTheRowFromTheHiddenCell_data();
    void followsTheRowFromTheHiddenCell();
    void closedDataSetIsReported();
};

// Builds every pairing of three start rows with six deltas, 18 rows in all, each named like "-120
// at middle" and holding the row expected after exactly one wheel event.
void TestWheel::oneRowPerEvent_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("to");
    const struct
    {
        const char *name;
        QPoint angle;
        // Rows to move: +1 for the downward (negative y) deltas -30, -120 and -960 alike, so the
        // size of a step never changes how far it goes; 0 for the horizontal one.
        int step;
    } deltas[] = {
        {"-120", {0, -120}, 1},
        {"+120", {0, 120}, -1},
        {"-30", {0, -30}, 1},
        {"0", {0, 0}, -1},
        {"horizontal", {-120, 0}, 0},
        {"-960", {0, -960}, 1},
    };
    const struct
    {
        const char *name;
        int row;
    } positions[] = {{"first", 0}, {"middle", 500}, {"last", 954}};
    for (const auto &position : positions) {
        for (const auto &delta : deltas) {
            // Clamped to the list's ends: "+120 at first" expects row 0 and "-120 at last" expects
            // row 954.
            const int to = std::clamp(position.row + delta.step, 0, 954);
            QTest::addRow("%s at %s", delta.name, position.name)
                << position.row << delta.angle << to;
        }
    }
}

void TestWheel::oneRowPerEvent()
{
    QFETCH(int, from);
    QFETCH(QPoint, angle);
    QFETCH(int, to);
    QTableView *grid = m_ui->grid();
    // Starts on the Number cell of the given row; the vertical scroll value is read only after
    // this, so that scrolling caused by the wheel itself can be told apart.
    grid->setCurrentIndex(grid->model()->index(from, RecipeColumn::Number));
    const int scrolled = grid->verticalScrollBar()->value();
    // Reset so that any positive horizontal value afterwards can only come from this one event.
    grid->horizontalScrollBar()->setValue(0);
    WindowDriver::wheel(grid->viewport(), angle);
    QCOMPARE(grid->currentIndex().row(), to);
    // A horizontal wheel is the list's own: it scrolls the wide title column sideways.
    QCOMPARE(grid->horizontalScrollBar()->value() > 0, angle.y() == 0 && angle.x() != 0);
    // The row marker must have moved along with the current index to the target row.
    QCOMPARE(m_ui->indicator(to), QStringLiteral("▸"));
    if (from == 0) // row 1 is in view: the list must not scroll on its own as well
        QCOMPARE(grid->verticalScrollBar()->value(), scrolled);
}

void TestWheel::severalSmallStepsMoveOneRowEach()
{
    QTableView *grid = m_ui->grid();
    // Four quarter-notch events give four rows, not one: small deltas are not added up into a
    // whole notch. From row 0 they reach row 4.
    for (int i = 0; i < 4; ++i)
        WindowDriver::wheel(grid->viewport(), {0, -30});
    QCOMPARE(grid->currentIndex().row(), 4);
    // A touchpad gesture's empty opening and closing events are not steps.
    WindowDriver::wheel(grid->viewport(), {0, 0}, Qt::ScrollBegin);
    WindowDriver::wheel(grid->viewport(), {0, -15}, Qt::ScrollUpdate);
    WindowDriver::wheel(grid->viewport(), {0, 0}, Qt::ScrollEnd);
    // Only the -15 update moved the list, from row 4 to row 5.
    QCOMPARE(grid->currentIndex().row(), 5);
}

void TestWheel::reachesTheListWherever_data()
{
    QTest::addColumn<Part>("part");
    // Each row gives a function that picks, from the grid, the widget that receives the wheel
    // events.
    QTest::newRow("cells") << Part([](QTableView *grid) { return grid->viewport(); });
    QTest::newRow("the list itself") << Part([](QTableView *grid) -> QWidget * { return grid; });
    QTest::newRow("vertical scroll bar")
        << Part([](QTableView *grid) -> QWidget * { return grid->verticalScrollBar(); });
    QTest::newRow("horizontal scroll bar")
        << Part([](QTableView *grid) -> QWidget * { return grid->horizontalScrollBar(); });
}

void TestWheel::reachesTheListWherever()
{
    QFETCH(Part, part);
    QTableView *grid = m_ui->grid();
    QWidget *target = part(grid);
    // Shows row 0 in the pane first, so that the comparison at the end can prove the wheel leaves
    // the pane alone.
    m_ui->clickTitle(0);
    const QString shown = m_ui->pane()->toPlainText();
    const int horizontal = grid->horizontalScrollBar()->value();
    WindowDriver::wheel(target, {0, -120});
    WindowDriver::wheel(target, {0, -120});
    // Two notches from row 0 reach row 2, still in the Title column where the click left it,
    // unlike the hidden Number cell used elsewhere.
    QCOMPARE(grid->currentIndex().row(), 2);
    QCOMPARE(grid->currentIndex().column(), RecipeColumn::Title);
    QCOMPARE(grid->horizontalScrollBar()->value(), horizontal);
    QCOMPARE(m_ui->pane()->toPlainText(), shown); // the pane does not follow the wheel
}

void TestWheel::followsTheRowFromTheHiddenCell_data()
{
    QTest::addColumn<QString>("open"); // the control that opens the list; empty: start-up's
    QTest::addColumn<int>("notches"); // towards the user
    // Thirty notches from the opening row 0 are expected to reach row 30.
    QTest::newRow("after start-up") << "" << 30;
    QTest::newRow("after a listing") << "Button_Refresh" << 30;
    QTest::newRow("after a search") << "Label9" << 30;
    // Ten notches run past this search's last row, so the std::min below clamps the expected row
    // to rows() - 1.
    QTest::newRow("after a search, past its end") << "Label12" << 10;
}

void TestWheel::followsTheRowFromTheHiddenCell()
{
    QFETCH(QString, open);
    QFETCH(int, notches);
    // An empty name keeps the listing that start-up opened.
    if (!open.isEmpty())
        m_ui->click(open);
    QTableView *grid = m_ui->grid();
    for (int i = 0; i < notches; ++i)
        WindowDriver::wheel(grid->viewport(), {0, -120});
    const int row = std::min(notches, m_ui->rows() - 1);
    QCOMPARE(grid->currentIndex(),
        grid->model()->index(row, RecipeColumn::Number)); // the hidden cell still
    // The selection is only the current cell, with no leftover selection from the opening.
    QCOMPARE(grid->selectionModel()->selectedIndexes(), QModelIndexList {grid->currentIndex()});
    QVERIFY(m_ui->currentRowInView());
    // Following the hidden cell must not scroll the wide list sideways.
    QCOMPARE(grid->horizontalScrollBar()->value(), 0);

    m_ui->clickTitle(row); // and the first click on its title still shows it
    QCOMPARE(m_ui->pane()->toPlainText(), m_ui->recipe(row));
    // The first click shows the recipe without opening an in-place editor.
    QVERIFY(!m_ui->editor());
}

void TestWheel::closedDataSetIsReported()
{
    // Drops the table in the working copy on disk, so that the next listing fails.
    runOnDisk(m_fixture->window.workingCopyPath(), QStringLiteral("DROP TABLE data"));
    MessageBoxCloser boxes;
    m_ui->click(QStringLiteral("Button_Refresh")); // the listing fails and leaves the query closed
    // Exactly one box for the failed listing, and the grid is left with no rows.
    QCOMPARE(boxes.seen().size(), 1);
    QCOMPARE(m_ui->rows(), 0);

    WindowDriver::wheel(m_ui->grid()->viewport(), {0, -120});
    // The wheel on the closed query raises a second box, whose text, Critical icon and program
    // title are checked in turn.
    QCOMPARE(boxes.texts().size(), 2);
    QCOMPARE(boxes.texts().last(),
        QStringLiteral("ADOQuery1: Cannot perform this operation on a closed dataset."));
    QCOMPARE(boxes.seen().last().icon, QMessageBox::Critical);
    QCOMPARE(boxes.seen().last().title, QStringLiteral("蘅芜方匣查询"));
}

FANGXIA_WINDOW_TEST_MAIN(TestWheel)

#include "tst_wheel.moc"
