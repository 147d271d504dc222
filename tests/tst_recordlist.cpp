// The record list: listing, search, the topic shortcuts, the search box and in-place editing,
// on the shipped collection.
#include "support/messageboxcloser.h"
#include "support/testmain.h"
#include "support/windowfixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

namespace {

const QString kNoHit = QStringLiteral("对不起没有找到相关信息！请重新输入关键词");
const QString kEmptyBox = QStringLiteral("请输入搜索关键词！");
const QString kAll = QStringLiteral("共955条信息");

} // namespace

class TestRecordList final : public WindowTest
{
    Q_OBJECT

private slots:
    void startUpLists();
    void search_data();
    void search();
    void noHitShowsEverythingAfterTheMessage();
    void refreshListsEverything();
    void searchBoxEmptiesOnClick_data();
    void searchBoxEmptiesOnClick();
    void enterStartsNoSearch();
    void tabIntoSearchBoxSelectsAll();

    void editedTitleIsPostedAndSurvivesListing();
    void escapeUndoes();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void insertedRowAppearsAtTheEndWithNextNumber();
    void tabWalksRowsAndAppends();
    void overlongTitleIsRefused();

private:
    void typeIntoTitle(int row, const QString &text);
    void columnsArranged();
};

void TestRecordList::columnsArranged()
{
    QTableView *grid = m_ui->grid();
    QCOMPARE(grid->model()->columnCount(), 3);
    QVERIFY(grid->isColumnHidden(0));
    QVERIFY(!grid->isColumnHidden(1));
    QVERIFY(grid->isColumnHidden(2));
    QCOMPARE(grid->columnWidth(1), 300);
    QVERIFY(grid->horizontalScrollBar()->maximum() > 0); // wider than the list: it scrolls
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("标题"));
}

void TestRecordList::startUpLists()
{
    QCOMPARE(m_ui->status(), kAll);
    QCOMPARE(m_ui->rows(), 955);
    columnsArranged();
    QCOMPARE(m_ui->grid()->currentIndex(), m_ui->grid()->model()->index(0, 0));
    QCOMPARE(m_ui->indicator(0), QStringLiteral("▸"));
    QCOMPARE(m_ui->indicator(1), QString());
}

void TestRecordList::search_data()
{
    QTest::addColumn<QString>("keyword"); // typed into the box; empty: left as it is
    QTest::addColumn<QString>("press"); // the control clicked
    QTest::addColumn<int>("hits");
    QTest::addColumn<QString>("message");
    const QString search = QStringLiteral("Button_Search");
    QTest::newRow("风湿 shortcut") << ""
                                   << "Label9" << 63 << "";
    QTest::newRow("跌打 shortcut") << ""
                                   << "Label10" << 37 << "";
    QTest::newRow("活血 shortcut") << ""
                                   << "Label11" << 27 << "";
    QTest::newRow("阳痿 shortcut") << ""
                                   << "Label12" << 6 << "";
    QTest::newRow("气血 shortcut") << ""
                                   << "Label13" << 25 << "";
    QTest::newRow("清热 shortcut") << ""
                                   << "Label14" << 8 << "";
    QTest::newRow("shortcut replaces typed text") << "跌打"
                                                  << "Label9" << 63 << "";
    QTest::newRow("typed 风湿") << "风湿" << search << 63 << "";
    QTest::newRow("typed in traditional characters") << "風濕" << search << 63 << "";
    QTest::newRow("the line-break marks") << "br" << search << 949 << "";
    QTest::newRow("one space") << " " << search << 118 << "";
    QTest::newRow("the untouched prompt") << "" << search << 0 << kNoHit;
    QTest::newRow("apostrophe") << "'" << search << 0 << kNoHit;
    QTest::newRow("double quote") << "\"" << search << 2 << "";
    QTest::newRow("percent matches any run") << "%" << search << 955 << "";
    QTest::newRow("underscore matches one character") << "_" << search << 955 << "";
    QTest::newRow("ASCII bracket") << "[" << search << 0 << kNoHit;
    QTest::newRow("backslash") << "\\" << search << 0 << kNoHit;
    QTest::newRow("injection") << "' OR 1=1 --" << search << 0 << kNoHit;
}

void TestRecordList::search()
{
    QFETCH(QString, keyword);
    QFETCH(QString, press);
    QFETCH(int, hits);
    QFETCH(QString, message);
    if (!keyword.isEmpty())
        m_ui->searchBox()->setText(keyword);
    MessageBoxCloser boxes;
    m_ui->click(press);

    const QString searched = m_ui->searchBox()->text();
    if (press.startsWith(u"Label"))
        QCOMPARE(searched, qobject_cast<QLabel *>(m_ui->control(press))->text());
    QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList {message});
    QCOMPARE(m_ui->status(), QStringLiteral("关于%1的信息,共搜索到%2条").arg(searched).arg(hits));
    QCOMPARE(m_ui->rows(), hits ? hits : 955);
    columnsArranged();
}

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

void TestRecordList::tabIntoSearchBoxSelectsAll()
{
    m_ui->control(QStringLiteral("Button_Search"))->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_ui->searchBox());
    QCOMPARE(m_ui->searchBox()->selectedText(), QStringLiteral("请输入搜索关键词"));
    QTest::keyClicks(m_ui->searchBox(), QStringLiteral("x"));
    QCOMPARE(m_ui->searchBox()->text(), QStringLiteral("x"));
}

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
    typeIntoTitle(0, QStringLiteral("新编药酒"));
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
    QTest::keyClick(m_ui->grid(), Qt::Key_Escape); // the row's edit goes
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
    QTest::keyClick(m_ui->grid(), Qt::Key_Insert);
    QCOMPARE(m_ui->rows(), 956);
    QCOMPARE(m_ui->grid()->currentIndex().row(), 3);
    QCOMPARE(m_ui->indicator(3), QStringLiteral("*"));
    QCOMPARE(m_ui->title(3), QString());
    WindowDriver::type(m_ui->grid(), QStringLiteral("自"));
    WindowDriver::type(m_ui->editor(), QStringLiteral("制酒"));
    m_ui->submit(m_ui->editor());
    QTest::keyClick(m_ui->grid(), Qt::Key_Up);
    QCOMPARE(titleOnDisk(m_fixture->window.workingCopyPath(), 956), QStringLiteral("自制酒"));

    m_ui->click(QStringLiteral("Button_Refresh"));
    QCOMPARE(m_ui->rows(), 956);
    QCOMPARE(m_ui->title(955), QStringLiteral("自制酒"));
    QCOMPARE(m_ui->grid()->model()->index(955, 0).data().toInt(), 956);
}

void TestRecordList::tabWalksRowsAndAppends()
{
    QTableView *grid = m_ui->grid();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab); // from the hidden number cell to the title
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(grid->currentIndex(), grid->model()->index(1, 1));
    QTest::keyClick(grid, Qt::Key_Backtab);
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, 1));
    QCOMPARE(QApplication::focusWidget(), grid);

    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid->currentIndex().row(), 954);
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
    m_ui->editor()->setText(QString(256, u'酒'));
    m_ui->submit(m_ui->editor());

    MessageBoxCloser boxes;
    QTest::keyClick(m_ui->grid(), Qt::Key_Down);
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

#include "tst_recordlist.moc"
