// A recipe on paper and as PDF: what poppler's pdftotext reads back from the page is the
// recipe's own text, character for character, through the PDF writer, the printer's PDF output
// and the window's export; the window's commands with no recipe shown, an unwritable destination,
// and the pane's context menu.
#include "collectionsource.h"
#include "recipeprint.h"
#include "recipetext.h"
#include "support/filedialoganswer.h"
#include "support/files.h"
#include "support/messageboxcloser.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "support/windowfixture.h"

#include <QFileDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <unistd.h>

namespace {

// Runs a poppler tool on pdf; its standard output.
QString poppler(const QString &tool, const QStringList &arguments)
{
    // Waits up to a minute; a tool that cannot start or that crashes stops the whole run.
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        qFatal("%s could not run (poppler-utils installed?): %s", qPrintable(tool),
            qPrintable(process.errorString()));
    // A nonzero exit returns text instead of aborting, so the comparison reports it as the first
    // difference.
    if (process.exitCode() != 0)
        return QStringLiteral("%1 failed: %2")
            .arg(tool, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString withoutWhitespace(QString line)
{
    // QChar::isSpace also matches the ideographic space U+3000 and tabs, so the rows holding them
    // compare only the drawn characters.
    line.removeIf([](QChar c) { return c.isSpace(); });
    return line;
}

// Lines without their whitespace, the empty ones left out: pdftotext rebuilds spaces from the
// gaps between glyphs and never gives back a space character as drawn, so what is compared is
// every character that is drawn and where the lines break.
QStringList drawnLines(const QStringList &lines)
{
    QStringList drawn;
    for (const QString &line : lines) {
        if (const QString kept = withoutWhitespace(line); !kept.isEmpty())
            drawn.append(kept);
    }
    return drawn;
}

// Empty when the PDF's lines are the recipe's, each of them one or more whole lines of the PDF
// (a long one wraps); otherwise the first difference.
QString differenceFromRecipe(const QString &pdf, const QString &title, const QString &text)
{
    // Expected lines are the title followed by the text split at LF or CRLF, with whitespace
    // stripped and blank lines dropped.
    const QStringList expected
        = drawnLines(QStringList {title} + text.split(QRegularExpression(QStringLiteral("\r?\n"))));
    const QStringList read
        = drawnLines(poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).split(u'\n'));
    // Read lines are consumed in order; next counts how many have been used across all expected
    // lines.
    qsizetype next = 0;
    for (const QString &line : expected) {
        QString joined;
        // Lines are joined until they are at least as long as the expected line. For example, if
        // 甲乙丙丁 wraps into 甲乙 and 丙丁, the loop joins both and the result matches. A read line that
        // runs across two expected lines overshoots and fails.
        while (joined.size() < line.size() && next < read.size())
            joined += read.at(next++);
        if (joined != line)
            return QStringLiteral("expected “%1”\n    read “%2”").arg(line, joined);
    }
    // Leftover read lines, such as text the recipe does not hold, count as a difference too.
    if (next != read.size())
        return QStringLiteral("read more: “%1”").arg(read.mid(next).join(u'|'));
    return {};
}

QString pdfTitle(const QString &pdf)
{
    const QString info = poppler(QStringLiteral("pdfinfo"), {pdf});
    // With the multiline option, ^ and $ match at each line of pdfinfo's output; a missing Title
    // line gives an empty string.
    const QRegularExpressionMatch title
        = QRegularExpression(QStringLiteral("^Title: *(.*)$"), QRegularExpression::MultilineOption)
              .match(info);
    return title.hasMatch() ? title.captured(1) : QString();
}

const QList<Recipe> &shippedRecipes()
{
    // Parsed once on first use and shared by every test in this file.
    static const QList<Recipe> recipes
        = parseCollectionSource(readFile(QStringLiteral(FANGXIA_COLLECTION_SOURCE)));
    return recipes;
}

} // namespace

// Each test works in the fixture's temporary folder and drives its window through m_ui.
class TestPrint final : public WindowTest
{
    Q_OBJECT

private slots:
    void pdfTextIsTheRecipes_data();
    void pdfTextIsTheRecipes();
    void everyShippedRecipeReadsBack();
    void printersPdfOutputIsTheSamePage();
    void exportWritesTheShownRecipe();
    void printThroughTheDialog();
    void nothingShownWritesNothing_data();
    void nothingShownWritesNothing();
    void unwritableDestinationKeepsTheFile_data();
    void unwritableDestinationKeepsTheFile();
    void paneMenuEndsWithThePageCommands();
};

// A sample of the shipped recipes that covers each layout and the characters that Noto CJK draws
// with a glyph it shares with a lower code point.
void TestPrint::pdfTextIsTheRecipes_data()
{
    // Each row comes from the first shipped recipe whose text passes the check. A collection
    // without such a recipe stops the run.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QList<Recipe> &recipes = shippedRecipes();
    const auto first = [&](const char *name, auto &&property) {
        for (const Recipe &recipe : recipes) {
            // Recipes without text are skipped, so the check always receives a string.
            if (recipe.text && property(*recipe.text)) {
                QTest::newRow(name)
                    << recipe.title.value_or(QString()) << formatRecipeText(*recipe.text);
                return;
            }
        }
        qFatal("no recipe for %s", name);
    };
    first("皮 and 风, Kangxi radicals in Noto",
        [](const QString &t) { return t.contains(u'皮') && t.contains(u'风'); });
    first("ideographic space", [](const QString &t) { return t.contains(u'\u3000'); });
    first("question mark for a lost character", [](const QString &t) { return t.contains(u'?'); });
    first(
        "signature line", [](const QString &t) { return t.contains(QStringLiteral("檀溪书屋")); });
    first("CR LF instead of <br>",
        [](const QString &t) { return t.contains(QStringLiteral("\r\n")); });
    first("circled numbers and degrees",
        [](const QString &t) { return t.contains(u'①') || t.contains(u'°'); });
    // A user's own collection may hold tabs, which the face lacks: nothing is drawn for them.
    QTest::newRow("a tab") << QStringLiteral("酒") << QStringLiteral("甲\t乙 a\tb");
    // Longest by text length. This recipe's text runs onto a second page, so the comparison also
    // covers a page break.
    const auto longest = std::max_element(recipes.cbegin(), recipes.cend(),
        [](const Recipe &a, const Recipe &b) { return a.text->size() < b.text->size(); });
    QTest::newRow("the longest text, onto a second page")
        << longest->title.value_or(QString()) << formatRecipeText(*longest->text);
}

void TestPrint::pdfTextIsTheRecipes()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    const QString pdf = m_fixture->tmp.path() + QStringLiteral("/recipe.pdf");
    // recipePdf returns the document's bytes; the test writes them to the file that the poppler
    // tools read.
    writeFile(pdf, recipePdf(title, text));
    const QString difference = differenceFromRecipe(pdf, title, text);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The recipe's title must also appear as the document's Title metadata.
    QCOMPARE(pdfTitle(pdf), title);
}

// Every recipe of the shipped collection, one after another in one document.
void TestPrint::everyShippedRecipeReadsBack()
{
    QStringList texts;
    // A recipe without text adds an empty string, which drawnLines drops. Each recipe's title
    // becomes an ordinary line under the single heading.
    for (const Recipe &recipe : shippedRecipes())
        texts << recipe.title.value_or(QString())
              << formatRecipeText(recipe.text.value_or(QString()));
    const QString pdf = m_fixture->tmp.path() + QStringLiteral("/all.pdf");
    writeFile(pdf, recipePdf(QStringLiteral("全部酒方"), texts.join(QStringLiteral("\r\n"))));
    const QString difference
        = differenceFromRecipe(pdf, QStringLiteral("全部酒方"), texts.join(QStringLiteral("\r\n")));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// What the print dialog hands over when the user prints to a file.
void TestPrint::printersPdfOutputIsTheSamePage()
{
    // Index 1 is dereferenced for both title and text.
    const Recipe &recipe = shippedRecipes().at(1);
    const QString text = formatRecipeText(*recipe.text);
    const QString pdf = m_fixture->tmp.path() + QStringLiteral("/printed.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setDocName(*recipe.title);
        // The same page layout as the window's printing, so this page should match the one the
        // dialog path produces.
        printer.setPageLayout(recipePageLayout());
        QVERIFY(printRecipe(&printer, *recipe.title, text));
    }
    const QString difference = differenceFromRecipe(pdf, *recipe.title, text);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(pdfTitle(pdf), *recipe.title);
}

void TestPrint::exportWritesTheShownRecipe()
{
    // No message box may be shown during a successful export.
    MessageBoxCloser boxes;
    m_ui->clickTitle(1);
    const QString title = m_ui->title(1);
    const QString pdf = m_fixture->tmp.path() + QStringLiteral("/导出.pdf");
    // The file dialog's answer is set up before the shortcut, since the dialog is answered during
    // the key click.
    answerFileDialog(pdf);
    QTest::keyClick(&m_fixture->window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(boxes.texts(), QStringList());
    // Compared with the pane's text, which is what the window shows for the chosen recipe.
    const QString difference = differenceFromRecipe(pdf, title, m_ui->pane()->toPlainText());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(pdfTitle(pdf), title);
    // The exported file must be readable by others and writable by its owner.
    QCOMPARE(QFileInfo(pdf).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOwner),
        QFileDevice::ReadOther | QFileDevice::WriteOwner);
    // Exactly one PDF under the temporary folder: no other file with .pdf in its name is left
    // beside the export.
    QCOMPARE(filesBelow(m_fixture->tmp.path()).filter(QStringLiteral(".pdf")),
        QStringList {QStringLiteral("导出.pdf")});
}

// Ctrl+P through Qt's own print dialog, printing to a file as a machine without printers offers.
void TestPrint::printThroughTheDialog()
{
    MessageBoxCloser boxes;
    m_ui->clickTitle(2);
    const QString title = m_ui->title(2);
    const QString pdf = m_fixture->tmp.path() + QStringLiteral("/打印.pdf");
    QString dialogTitle;
    // The print dialog is modal and stays open during the key click, so a timer looks for it every
    // 10 ms and stops after handling it once.
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [&, timer] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        dialogTitle = dialog->windowTitle();
        auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        // A failed check here returns from the lambda, not from the test; the dialog is then never
        // accepted.
        QVERIFY2(file, "the print dialog has no file name field");
        file->setText(pdf);
        dialog->accept();
    });
    timer->start(10);
    QTest::keyClick(&m_fixture->window, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(boxes.texts(), QStringList());
    // The dialog's title must be the translated one.
    QCOMPARE(dialogTitle, QStringLiteral("打印"));
    const QString difference = differenceFromRecipe(pdf, title, m_ui->pane()->toPlainText());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(pdfTitle(pdf), title);
}

void TestPrint::nothingShownWritesNothing_data()
{
    // Both commands are tried twice: with nothing chosen yet, and with a recipe whose text is
    // missing or empty.
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("clickRecipeWithoutText");
    const QString print = QStringLiteral("请选择一条信息再打印！");
    const QString pdf = QStringLiteral("请选择一条信息再导出！");
    const QKeyCombination ctrlP(Qt::ControlModifier, Qt::Key_P);
    const QKeyCombination ctrlShiftS(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S);
    QTest::newRow("print, none chosen yet") << ctrlP << print << false;
    QTest::newRow("print, the recipe without a text") << ctrlP << print << true;
    QTest::newRow("PDF, none chosen yet") << ctrlShiftS << pdf << false;
    QTest::newRow("PDF, the recipe without a text") << ctrlShiftS << pdf << true;
}

void TestPrint::nothingShownWritesNothing()
{
    QFETCH(QKeyCombination, keys);
    QFETCH(QString, message);
    QFETCH(bool, clickRecipeWithoutText);
    MessageBoxCloser boxes;
    if (clickRecipeWithoutText) {
        // Finds the first shipped recipe with missing or empty text, searches for its title, and
        // clicks the first result. The pane must then be empty.
        const auto blank = std::find_if(shippedRecipes().cbegin(), shippedRecipes().cend(),
            [](const Recipe &recipe) { return !recipe.text || recipe.text->isEmpty(); });
        QVERIFY(blank != shippedRecipes().cend());
        m_ui->searchBox()->setText(*blank->title);
        m_ui->click(QStringLiteral("Button_Search"));
        m_ui->clickTitle(0);
        QCOMPARE(m_ui->pane()->toPlainText(), QString());
    }
    // A list of files taken before the shortcut; the same list afterwards shows that nothing was
    // written.
    const QStringList before = filesBelow(m_fixture->tmp.path());
    QTest::keyClick(&m_fixture->window, keys.key(), keys.keyboardModifiers());
    QCOMPARE(boxes.texts(), QStringList {message});
    // After the message, no print or file dialog is left open.
    QVERIFY(!qobject_cast<QDialog *>(QApplication::activeModalWidget()));
    QCOMPARE(filesBelow(m_fixture->tmp.path()), before);
}

void TestPrint::unwritableDestinationKeepsTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("read-only folder") << QStringLiteral("旧.pdf") << true;
}

void TestPrint::unwritableDestinationKeepsTheFile()
{
    QFETCH(QString, name);
    QFETCH(bool, readOnlyFolder);
    // Root can write into a folder without write permission, so this row would not test anything
    // under euid 0.
    if (readOnlyFolder && ::geteuid() == 0)
        QSKIP("root writes into a read-only folder: the unprivileged run checks this row");
    MessageBoxCloser boxes;
    QDir folder(m_fixture->tmp.path());
    QVERIFY(folder.mkdir(QStringLiteral("out")));
    const QString pdf = folder.filePath(QStringLiteral("out/") + name);
    // Old content that must survive the failed export; the file itself keeps its own permissions.
    writeFile(pdf, "the old file");
    if (readOnlyFolder)
        QFile::setPermissions(
            folder.filePath(QStringLiteral("out")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    m_ui->clickTitle(1);
    answerFileDialog(pdf);
    QTest::keyClick(&m_fixture->window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    // Write permission is restored before any check, because a failed check returns at once and
    // the temporary folder must still be removable.
    QFile::setPermissions(folder.filePath(QStringLiteral("out")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().first().startsWith(QStringLiteral("无法写入“%1”：").arg(pdf)),
        qPrintable(boxes.texts().first()));
    QCOMPARE(readFile(pdf), QByteArray("the old file"));
    // Hidden files are listed too, so any file left beside the old one shows up.
    QCOMPARE(QDir(folder.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
        QStringList {name});
}

// The edit commands first, in Qt's Chinese, then printing and export.
void TestPrint::paneMenuEndsWithThePageCommands()
{
    QStringList texts;
    // Polls every 10 ms for the pane's popup menu, records its entries, then closes it.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!shown)
            return;
        poll.stop();
        for (const QAction *action : shown->actions())
            texts << (action->isSeparator() ? QStringLiteral("-")
                                            : action->text().section(u'\t', 0, 0));
        shown->close();
    });
    poll.start(10);
    QPlainTextEdit *pane = m_ui->pane();
    // A keyboard-caused menu event at point (10, 10), given both in viewport coordinates and in
    // global coordinates.
    QContextMenuEvent menuEvent(
        QContextMenuEvent::Keyboard, QPoint(10, 10), pane->viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(pane->viewport(), &menuEvent);
    // Qt's own edit entries must be present and in Chinese.
    QVERIFY2(texts.contains(QStringLiteral("复制(&C)")) && texts.contains(QStringLiteral("全选")),
        qPrintable(texts.join(u'|')));
    // The last three entries must be a separator, print and export.
    QCOMPARE(texts.mid(texts.size() - 3),
        (QStringList {QStringLiteral("-"), QStringLiteral("打印…"), QStringLiteral("导出为PDF…")}));
}

FANGXIA_WINDOW_TEST_MAIN(TestPrint)
#include "tst_print.moc"
