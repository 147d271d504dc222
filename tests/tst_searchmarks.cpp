// Where a search matched, marked in the detail pane: the places, the text and its history left
// alone, F3 and Shift+F3 between them; Ctrl+F and Ctrl+L to the search box.
#include "recipequeries.h"
#include "recipetext.h"
#include "support/messageboxcloser.h"
#include "support/testmain.h"
#include "support/windowfixture.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

namespace {

using Ranges = QList<QPair<int, int>>;

Ranges marks(const QPlainTextEdit *pane)
{
    Ranges out;
    for (const QTextEdit::ExtraSelection &mark : pane->extraSelections())
        out.append({mark.cursor.selectionStart(), mark.cursor.selectionEnd()});
    return out;
}

// Every place of each text, read apart from the matcher: a plain scan of the pane's text.
Ranges placesOf(const QString &text, const QStringList &found)
{
    Ranges out;
    for (const QString &part : found) {
        for (qsizetype at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + part.size()))
            out.append({int(at), int(at + part.size())});
    }
    std::sort(out.begin(), out.end());
    return out;
}

Ranges selected(const QPlainTextEdit *pane)
{
    return {{pane->textCursor().selectionStart(), pane->textCursor().selectionEnd()}};
}

} // namespace

class TestSearchMarks final : public WindowTest
{
    Q_OBJECT

private slots:
    void marksAreTheMatches_data();
    void marksAreTheMatches();
    void f3MovesBetweenMarks();
    void listingsLeaveNoMarks_data();
    void listingsLeaveNoMarks();
    void shortcutsSelectTheSearchBox_data();
    void shortcutsSelectTheSearchBox();

private:
    void search(const QString &keyword);
    // The first row of the result whose shown text holds text at least `times` times.
    int rowHolding(const QString &text, int times = 1) const;
};

void TestSearchMarks::search(const QString &keyword)
{
    m_ui->searchBox()->setText(keyword);
    m_ui->click(QStringLiteral("Button_Search"));
}

int TestSearchMarks::rowHolding(const QString &text, int times) const
{
    for (int row = 0; row < m_ui->rows(); ++row) {
        if (m_ui->recipe(row).count(text) >= times)
            return row;
    }
    return -1;
}

void TestSearchMarks::marksAreTheMatches_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("found"); // as the pane shows it
    QTest::newRow("as typed") << "风湿" << QStringList {"风湿"};
    QTest::newRow("traditional") << "風濕" << QStringList {"风湿"};
    QTest::newRow("a book title") << "千金" << QStringList {"千金"};
    QTest::newRow("each word") << "风湿 骨痛" << QStringList {"风湿", "骨痛"};
    QTest::newRow("pinyin") << "renshen" << QStringList {"人参"};
}

void TestSearchMarks::marksAreTheMatches()
{
    QFETCH(QString, keyword);
    QFETCH(QStringList, found);
    search(keyword);
    const int row = rowHolding(found.front());
    QVERIFY(row >= 0);
    m_ui->clickTitle(row);
    QPlainTextEdit *pane = m_ui->pane();
    const QString shown
        = formatRecipeText(m_ui->grid()->model()->index(row, RecipeColumn::Text).data().toString());
    QCOMPARE(pane->toPlainText(), pane->document()->toPlainText());
    QCOMPARE(marks(pane), placesOf(pane->document()->toPlainText(), found));
    // Marks only: the text is what the recipe shows, with no step to undo.
    QCOMPARE(pane->toPlainText(), QString(shown).replace(u"\r\n"_qs, u"\n"_qs));
    QVERIFY(!pane->document()->isUndoAvailable());
    QVERIFY(!pane->document()->isModified());
    // The first mark is where the pane's caret went, so it is in view.
    QCOMPARE(pane->textCursor().position(), marks(pane).front().first);
}

void TestSearchMarks::f3MovesBetweenMarks()
{
    search(QStringLiteral("风湿"));
    const int row = rowHolding(QStringLiteral("风湿"), 3);
    QVERIFY(row >= 0);
    m_ui->clickTitle(row);
    QPlainTextEdit *pane = m_ui->pane();
    const Ranges all = marks(pane);
    QVERIFY(all.size() >= 3);
    QWidget *window = pane->window();
    for (const int expected : {0, 1, 2}) {
        QTest::keyClick(window, Qt::Key_F3);
        QCOMPARE(selected(pane), Ranges {all[expected]});
    }
    QTest::keyClick(window, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(selected(pane), Ranges {all[1]});
    QTest::keyClick(window, Qt::Key_F3, Qt::ShiftModifier);
    QTest::keyClick(window, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(selected(pane), Ranges {all.back()}); // around the start
    QCOMPARE(marks(pane), all);
}

void TestSearchMarks::listingsLeaveNoMarks_data()
{
    QTest::addColumn<bool>("refresh"); // else a search without hits
    QTest::newRow("刷新") << true;
    QTest::newRow("the fallback after no hits") << false;
}

void TestSearchMarks::listingsLeaveNoMarks()
{
    QFETCH(bool, refresh);
    search(QStringLiteral("风湿"));
    m_ui->clickTitle(rowHolding(QStringLiteral("风湿")));
    QVERIFY(!marks(m_ui->pane()).isEmpty());
    const QString shown = m_ui->pane()->toPlainText();
    if (refresh) {
        m_ui->click(QStringLiteral("Button_Refresh"));
    } else {
        MessageBoxCloser closer;
        search(QStringLiteral("请输入搜索关键词"));
        QCOMPARE(closer.take().size(), 1);
    }
    QVERIFY(marks(m_ui->pane()).isEmpty());
    QCOMPARE(m_ui->pane()->toPlainText(), shown);
    m_ui->clickTitle(1);
    QVERIFY(marks(m_ui->pane()).isEmpty());
}

void TestSearchMarks::shortcutsSelectTheSearchBox_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Ctrl+F") << QKeySequence(Qt::CTRL | Qt::Key_F);
    QTest::newRow("Ctrl+L") << QKeySequence(Qt::CTRL | Qt::Key_L);
}

void TestSearchMarks::shortcutsSelectTheSearchBox()
{
    QFETCH(QKeySequence, keys);
    m_ui->searchBox()->setText(QStringLiteral("风湿"));
    m_ui->clickTitle(0);
    m_ui->pane()->setFocus();
    QTest::keySequence(m_ui->pane()->window(), keys);
    QVERIFY(m_ui->searchBox()->hasFocus());
    QCOMPARE(m_ui->searchBox()->selectedText(), QStringLiteral("风湿"));
    // The box keeps its text: only a click empties it.
    QCOMPARE(m_ui->searchBox()->text(), QStringLiteral("风湿"));
}

FANGXIA_WINDOW_TEST_MAIN(TestSearchMarks)
#include "tst_searchmarks.moc"
