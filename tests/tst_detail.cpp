// Reading a recipe: the rewrite of the stored text, which clicks show it, and copying it.
#include "recipequeries.h"
#include "recipetext.h"
#include "support/messageboxcloser.h"
#include "support/testmain.h"
#include "support/windowfixture.h"

#include <QClipboard>
#include <QHeaderView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// The box text the copy command shows on success; copy() tells success from failure by comparing
// against it, and only kNothingToCopy cases expect the clipboard unchanged.
const QString kCopied = QStringLiteral("该信息已经拷贝到剪切板.");
const QString kNothingToCopy = QStringLiteral("请选择一条信息再复制！");
// Site address that ends a signed text, built from the build-time host macro so the rewrite cases
// follow whatever host the build embeds.
const QString kSite = QStringLiteral("http://" FANGXIA_SITE_HOST "/");

// How the current row moves on after row 0 was shown.
using Move = std::function<void(WindowDriver &)>;
// A click somewhere on the list, given the rect of a title cell.
using Click = std::function<void(QTableView *, QRect)>;
// What the user does to the pane before 复制.
using Prepare = std::function<void(WindowDriver &)>;

// Reads the raw stored text of a row straight from the grid's model, before any rewrite; a missing
// value comes back as an empty string through QVariant::toString.
QString storedText(const WindowDriver &ui, int row)
{
    return ui.grid()->model()->index(row, RecipeColumn::Text).data().toString();
}

// Linear scan of the Number column for a record id; it returns -1 when no listed row holds the id,
// so callers must check before clicking that row.
int rowOfRecord(const WindowDriver &ui, int id)
{
    for (int row = 0; row < ui.rows(); ++row) {
        if (ui.grid()->model()->index(row, RecipeColumn::Number).data().toInt() == id)
            return row;
    }
    return -1;
}

} // namespace

class TestDetail final : public WindowTest
{
    Q_OBJECT

private slots:
    void rewrite_data();
    void rewrite();
    void rewriteOfEveryStoredText();

    void firstClickAfterOpenShows();
    void clickOnTheCurrentCellEdits_data();
    void clickOnTheCurrentCellEdits();
    void clicksOutsideTheDataCellsShowNothing_data();
    void clicksOutsideTheDataCellsShowNothing();
    void doubleClickShowsWithoutEditor();
    void enterShowsTheCurrentRecipe_data();
    void enterShowsTheCurrentRecipe();
    void titleActionShows_data();
    void titleActionShows();
    void tabLeavesThePane_data();
    void tabLeavesThePane();
    void commandsLeaveThePaneAlone();
    void recordWithoutTextEmptiesThePane();

    void copy_data();
    void copy();
};

// Each row pairs a stored text with what formatRecipeText must return: every <br> goes with
// nothing in its place, every # goes, each 【 gains one CR LF in front (even at the very start),
// and each brand gains two CR LFs and three spaces in front.
void TestDetail::rewrite_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no markup") << "人参酒"
                               << "人参酒";
    QTest::newRow("<br> goes, no break comes") << "甲<br>说明：乙"
                                               << "甲说明：乙";
    // Removal is a single pass: the <br> inside '<b<br>r>' goes, and the <br> its removal forms
    // stays.
    QTest::newRow("<br> is removed once") << "<b<br>r>"
                                          << "<br>";
    QTest::newRow("leading heading") << "【配方】甲"
                                     << "\r\n【配方】甲";
    // A stored CR LF is kept, and the heading adds its own, so the result holds two in a row.
    QTest::newRow("CR LF before a heading") << "名\r\n【配方】甲"
                                            << "名\r\n\r\n【配方】甲";
    QTest::newRow("every heading") << "【配方】甲<br>【用法】乙"
                                   << "\r\n【配方】甲\r\n【用法】乙";
    QTest::newRow("every #") << "a#b##c#"
                             << "abc";
    QTest::newRow("every brand") << "甲檀溪书屋乙檀溪书屋"
                                 << "甲\r\n\r\n   檀溪书屋乙\r\n\r\n   檀溪书屋";
    QTest::newRow("worked example")
        << "某酒——（某症）<br>（《某书》）<br>【配方】甲10克。<br>【用法】日服1次。#檀溪书屋 "
            + kSite
        << "某酒——（某症）（《某书》）\r\n【配方】甲10克。\r\n【用法】日服1次。\r\n\r\n   檀溪书屋 "
            + kSite;
    QTest::newRow("empty") << ""
                           << "";
}

void TestDetail::rewrite()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(formatRecipeText(stored), shown);
}

// Checks the rewrite against every record in the list rather than chosen examples, so a shipped
// text that slips past one rule fails here.
void TestDetail::rewriteOfEveryStoredText()
{
    // What the pane shows for each shipped text, against the rules read as a user sees them.
    for (int row = 0; row < m_ui->rows(); ++row) {
        const QString stored = storedText(*m_ui, row);
        const QString shown = formatRecipeText(stored);
        // A <br> may survive only where the single removal pass forms a new one, as in '<b<br>r>'.
        QVERIFY(!shown.contains(u"<br>") || stored.contains(u"<b<br>r>"));
        QVERIFY(!shown.contains(u'#'));
        // One CR LF before each heading: the count of CR LF plus 【 in the result equals the count
        // of 【 in the stored text, so no heading is missed or doubled.
        QCOMPARE(shown.count(u"\r\n【"), stored.count(u'【'));
        // Each brand gets exactly one two-break, three-space lead-in, however many times it
        // occurs.
        QCOMPARE(shown.count(u"\r\n\r\n   檀溪书屋"), stored.count(u"檀溪书屋"));
        // Texts that open with a heading get a leading CR LF and so an empty first section; they
        // are excluded here, as are texts that use CR LF instead of <br>.
        if (stored.contains(u"<br>") && !stored.startsWith(u'【')) {
            // Layout A and B: the first line runs on to the first heading.
            QVERIFY(!shown.section(QStringLiteral("\r\n"), 0, 0).isEmpty());
        }
    }
}

void TestDetail::firstClickAfterOpenShows()
{
    // The same check after start-up and after each of two commands that reopen the list.
    for (const QString &command :
        {QStringLiteral("start"), QStringLiteral("Button_Refresh"), QStringLiteral("Label9")}) {
        if (command != u"start")
            m_ui->click(command);
        // Cleared first so the comparison cannot pass on text left over from the previous round.
        m_ui->pane()->clear();
        m_ui->clickTitle(0);
        QCOMPARE(m_ui->pane()->toPlainText(), m_ui->recipe(0));
        // A first click on a title shows the recipe and must not open the cell editor.
        QVERIFY(!m_ui->editor());
    }
}

void TestDetail::clickOnTheCurrentCellEdits_data()
{
    QTest::addColumn<Move>("move");
    QTest::addColumn<int>("current");
    // The current row is whatever the grid tracks, whether set by the click itself, by Down, or by
    // one wheel notch of -120 towards the rows below.
    QTest::newRow("same title again") << Move([](WindowDriver &) {}) << 0;
    QTest::newRow("after Down") << Move([](WindowDriver &ui) {
        QTest::keyClick(ui.grid(), Qt::Key_Down);
    }) << 1;
    QTest::newRow("after the wheel") << Move([](WindowDriver &ui) {
        WindowDriver::wheel(ui.grid()->viewport(), {0, -120});
    }) << 1;
}

void TestDetail::clickOnTheCurrentCellEdits()
{
    QFETCH(Move, move);
    QFETCH(int, current);
    m_ui->clickTitle(0);
    const QString shown = m_ui->pane()->toPlainText();
    move(*m_ui);
    // The move must have left the expected row current before the click on it.
    QCOMPARE(m_ui->grid()->currentIndex().row(), current);
    m_ui->clickTitle(current);
    QVERIFY(m_ui->editor());
    // The editor opens and the pane keeps the text shown before: clicking the current cell does
    // not refresh it.
    QCOMPARE(m_ui->pane()->toPlainText(), shown);

    m_ui->clickTitle(current + 1); // any other title still shows
    QVERIFY(!m_ui->editor());
    QCOMPARE(m_ui->pane()->toPlainText(), m_ui->recipe(current + 1));
}

void TestDetail::clicksOutsideTheDataCellsShowNothing_data()
{
    // Each lambda clicks somewhere other than with the left button on a data cell: the header row,
    // the row header at row 1's height, the empty strip under the rows, or a right click on the
    // title itself.
    QTest::addColumn<Click>("click");
    QTest::newRow("title row") << Click([](QTableView *grid, QRect) {
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
    });
    QTest::newRow("indicator column") << Click([](QTableView *grid, QRect cell) {
        QTest::mouseClick(
            grid->verticalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, cell.center().y()));
    });
    QTest::newRow("below the last row") << Click([](QTableView *grid, QRect) {
        QTest::mouseClick(
            grid->viewport(), Qt::LeftButton, {}, QPoint(20, grid->viewport()->height() - 5));
    });
    QTest::newRow("right button on a title") << Click([](QTableView *grid, QRect cell) {
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cell.center());
    });
}

void TestDetail::clicksOutsideTheDataCellsShowNothing()
{
    QFETCH(Click, click);
    QTableView *grid = m_ui->grid();
    m_ui->click(QStringLiteral("Label12")); // six rows: room below them
    // Row 1's title rect lets the row-header and right-button cases land on a real row.
    click(grid, grid->visualRect(grid->model()->index(1, RecipeColumn::Title)));
    // An empty pane means none of these clicks showed anything, since none was shown before.
    QCOMPARE(m_ui->pane()->toPlainText(), QString());
    QVERIFY(!m_ui->editor());
}

void TestDetail::doubleClickShowsWithoutEditor()
{
    QTableView *grid = m_ui->grid();
    const QPoint at = grid->visualRect(grid->model()->index(2, RecipeColumn::Title)).center();
    // As the window system delivers it: a click, then a press that is also a double click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    // Row 2 is shown and no editor opens, even though the second press lands on the cell the first
    // click made current.
    QCOMPARE(m_ui->pane()->toPlainText(), m_ui->recipe(2));
    QVERIFY(!m_ui->editor());
}

void TestDetail::enterShowsTheCurrentRecipe_data()
{
    QTest::addColumn<QTestEventList>("keys"); // typed into the list after an open
    QTest::addColumn<int>("shown"); // the row whose recipe the pane shows; -1: none
    // Builds a QTestEventList of key clicks from key and modifier pairs.
    const auto keys = [](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> list) {
        QTestEventList events;
        for (const auto &[key, modifiers] : list)
            events.addKeyClick(key, modifiers);
        return events;
    };
    // Return with no move before it shows row 0, the row current after an open.
    QTest::newRow("Return on the hidden cell") << keys({{Qt::Key_Return, {}}}) << 0;
    QTest::newRow("keypad Enter") << keys({{Qt::Key_Enter, Qt::KeypadModifier}}) << 0;
    QTest::newRow("Down, Down, Return")
        << keys({{Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_Return, {}}}) << 2;
    QTest::newRow("on a title reached by Tab")
        << keys({{Qt::Key_Tab, {}}, {Qt::Key_Down, {}}, {Qt::Key_Return, {}}}) << 1;
    // The -1 rows must show nothing: plain moves, a Return that only commits the editor opened by
    // F2, and Shift+Return.
    QTest::newRow("keys alone") << keys({{Qt::Key_Down, {}}, {Qt::Key_PageDown, {}}}) << -1;
    QTest::newRow("Return in the cell editor commits only")
        << keys({{Qt::Key_Tab, {}}, {Qt::Key_F2, {}}, {Qt::Key_Return, {}}}) << -1;
    QTest::newRow("Shift+Return") << keys({{Qt::Key_Return, Qt::ShiftModifier}}) << -1;
}

void TestDetail::enterShowsTheCurrentRecipe()
{
    QFETCH(QTestEventList, keys);
    QFETCH(int, shown);
    QTableView *grid = m_ui->grid();
    // Focus is put on the grid so the first key reaches it.
    grid->setFocus();
    // Records the text of any message box a key raises; a nonempty list means another command ran
    // instead of showing.
    MessageBoxCloser boxes;
    for (const QTestEvent *key : keys) { // the editor that F2 opens takes the next key
        // Each key goes alone to whatever holds focus at that moment, rather than the whole list
        // to the grid, so keys after F2 reach the editor.
        QTestEventList one;
        one.append(key->clone());
        one.simulate(QApplication::focusWidget());
    }
    QCOMPARE(boxes.texts(), QStringList()); // and no other command ran
    QCOMPARE(m_ui->pane()->toPlainText(), shown < 0 ? QString() : m_ui->recipe(shown));
    if (shown < 0)
        return;
    QCOMPARE(grid->currentIndex(),
        grid->model()->index(shown, RecipeColumn::Title)); // as a first click leaves it
    QVERIFY(!m_ui->editor());
    // Showing by key must leave focus on the grid.
    QCOMPARE(QApplication::focusWidget(), grid);
}

void TestDetail::titleActionShows_data()
{
    QTest::addColumn<QString>("open"); // the control clicked first
    QTest::addColumn<int>("row");
    QTest::newRow("after start-up, first row") << "" << 0;
    QTest::newRow("after start-up, row 7") << "" << 7;
    QTest::newRow("after a search") << "Label12" << 3;
    QTest::newRow("after a listing") << "Button_Refresh" << 0;
}

void TestDetail::titleActionShows()
{
    QFETCH(QString, open);
    QFETCH(int, row);
    if (!open.isEmpty())
        m_ui->click(open);
    // The action on a title works after start-up, a search and a listing, and the pane shows that
    // row.
    m_ui->actOnTitle(row);
    QCOMPARE(m_ui->pane()->toPlainText(), m_ui->recipe(row));
    // The action also makes the title cell current, as a click would.
    QCOMPARE(m_ui->grid()->currentIndex(), m_ui->grid()->model()->index(row, RecipeColumn::Title));
    QVERIFY(!m_ui->editor());

    m_ui->actOnTitle(row + 1); // another title after it
    QCOMPARE(m_ui->pane()->toPlainText(), m_ui->recipe(row + 1));
    QCOMPARE(
        m_ui->grid()->currentIndex(), m_ui->grid()->model()->index(row + 1, RecipeColumn::Title));
}

void TestDetail::tabLeavesThePane_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("next");
    QTest::newRow("Tab") << Qt::Key_Tab << "Button_Close";
    QTest::newRow("Shift+Tab") << Qt::Key_Backtab << "searchkeyword";
}

void TestDetail::tabLeavesThePane()
{
    QFETCH(Qt::Key, key);
    QFETCH(QString, next);
    m_ui->clickTitle(0);
    QPlainTextEdit *pane = m_ui->pane();
    const QString shown = pane->toPlainText();
    // Mouse focus reason, as a user clicking into the pane would give.
    pane->setFocus(Qt::MouseFocusReason);
    // The cursor at the end means a Tab typed into the text would change the content, which the
    // final compare rules out.
    pane->moveCursor(QTextCursor::End);
    QTest::keyClick(pane, key);
    QCOMPARE(QApplication::focusWidget(), m_ui->control(next));
    QCOMPARE(pane->toPlainText(), shown);
}

void TestDetail::commandsLeaveThePaneAlone()
{
    // Shows row 3, then runs four commands and a Down key; the pane must keep its text through all
    // of them.
    m_ui->clickTitle(3);
    const QString shown = m_ui->pane()->toPlainText();
    QVERIFY(!shown.isEmpty());
    MessageBoxCloser boxes;
    for (const char *control : {"Button_Refresh", "Label9", "Button_Search", "Label14"})
        m_ui->click(QString::fromLatin1(control));
    QTest::keyClick(m_ui->grid(), Qt::Key_Down);
    QCOMPARE(m_ui->pane()->toPlainText(), shown);
}

void TestDetail::recordWithoutTextEmptiesThePane()
{
    // Shows row 0 first, so an empty pane afterwards proves the earlier text was replaced and not
    // merely never set.
    m_ui->clickTitle(0);
    // Record 123 has no text; the collection test checks that it is the only such record.
    const int row = rowOfRecord(*m_ui, 123);
    QVERIFY(row >= 0);
    m_ui->clickTitle(row);
    QCOMPARE(m_ui->pane()->toPlainText(), QString());
    MessageBoxCloser boxes;
    m_ui->click(QStringLiteral("Button_Copy"));
    // Copy treats a pane emptied by a textless record the same as nothing shown.
    QCOMPARE(boxes.texts(), QStringList {kNothingToCopy});
}

void TestDetail::copy_data()
{
    QTest::addColumn<Prepare>("before");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("ending"); // of what is copied
    // Shared preparation that shows row 4; two other rows build on it.
    const Prepare show = [](WindowDriver &ui) {
        ui.clickTitle(4);
    };
    QTest::newRow("nothing shown yet") << Prepare([](WindowDriver &) {}) << kNothingToCopy << "";
    // Select-all and Delete empty the pane through the keyboard, so copy must read the pane's
    // current content and find it empty.
    QTest::newRow("pane emptied by hand") << Prepare([show](WindowDriver &ui) {
        show(ui);
        ui.pane()->selectAll();
        QTest::keyClick(ui.pane(), Qt::Key_Delete);
    }) << kNothingToCopy << "";
    QTest::newRow("a recipe") << show << kCopied << "";
    // Text typed at the end must be part of what is copied, so the copy reads the pane and not the
    // stored recipe.
    QTest::newRow("a recipe the user edited") << Prepare([show](WindowDriver &ui) {
        show(ui);
        ui.pane()->moveCursor(QTextCursor::End);
        WindowDriver::type(ui.pane(), QStringLiteral("自注"));
    }) << kCopied << "自注";
}

void TestDetail::copy()
{
    QFETCH(Prepare, before);
    QFETCH(QString, message);
    QFETCH(QString, ending);
    // Seeds the clipboard so a refused copy can be told apart from one that wrote something.
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    QPlainTextEdit *pane = m_ui->pane();
    before(*m_ui);

    MessageBoxCloser boxes;
    m_ui->click(QStringLiteral("Button_Copy"));
    QCOMPARE(boxes.texts(), QStringList {message});
    // On nothing to copy, the clipboard still holds the seeded text.
    if (message == kNothingToCopy) {
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("earlier"));
        return;
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), pane->toPlainText());
    // Plain text only: the clipboard carries no HTML flavour.
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasHtml());
    // The whole pane ends up selected; selectedText turns each line break into one U+2029, so the
    // lengths still compare.
    QCOMPARE(pane->textCursor().selectedText().size(), pane->toPlainText().size());
    // Focus stays on the copy button after the click.
    QCOMPARE(m_fixture->window.focusWidget(), m_ui->control(QStringLiteral("Button_Copy")));
    // An empty ending passes every text; only the edited row checks that the typed note comes
    // last.
    QVERIFY(QGuiApplication::clipboard()->text().endsWith(ending));
}

FANGXIA_WINDOW_TEST_MAIN(TestDetail)

#include "tst_detail.moc"
