// The window's commands timed end to end, from the user's action until the window has painted
// the outcome, each against the bare work behind it in the same process over the same working
// copy. Prints one line per measured run: figure, program ms, baseline ms (nan for none).
#include "application.h"
#include "collectionfile.h"
#include "collectionswap.h"
#include "keywordmatcher.h"
#include "keywords.h"
#include "qttranslation.h"
#include "recipecontains.h"
#include "recipeprint.h"
#include "recipequeries.h"
#include "recipetext.h"
#include "replacefile.h"
#include "scriptfold.h"
#include "shownprobe.h"
#include "startup.h"
#include "support/messageboxcloser.h"
#include "tform1.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace {

using Clock = std::chrono::steady_clock;

// The search statement as it was before the scripts were folded: one LIKE for each column.
const QString kOneFormLikeSql
    = QStringLiteral("Select * from data where 标题 like ? or 内容 like ?");

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "commands: %s\n", qPrintable(what));
    std::exit(1);
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void print(const char *figure, double program, double baseline = NAN)
{
    std::printf("%s\t%.4f\t%.4f\n", figure, program, baseline);
    std::fflush(stdout);
}

// Runs the event loop until one widget has painted, so that a command is timed until the user
// sees its outcome. Paints before wait() is called (inside a message box's loop) do not count.
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }

    void wait()
    {
        m_painted = false;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!m_painted) {
            QCoreApplication::processEvents();
            if (Clock::now() > deadline)
                fail(QStringLiteral("a command's outcome was never painted"));
        }
    }

protected:
    bool eventFilter(QObject * /*watched*/, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    bool m_painted = false;
};

// The baseline of a command that reads: the statement prepared, bound and stepped through to
// the end with SQLite's own interface, every value fetched as SQLite holds it and none kept.
// This is the least any reader of the result has to do.
int bareQuery(sqlite3 *db, const QString &sql, const QVariantList &values = {})
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *prepared = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &prepared, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> statement(
        prepared, sqlite3_finalize);
    for (int i = 0; i < int(values.size()); ++i) {
        if (values[i].isNull()) {
            sqlite3_bind_null(prepared, i + 1);
        } else {
            const QByteArray bound = values[i].toString().toUtf8();
            sqlite3_bind_text(
                prepared, i + 1, bound.constData(), int(bound.size()), SQLITE_TRANSIENT);
        }
    }
    const int columns = sqlite3_column_count(prepared);
    int rows = 0;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(prepared)) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            if (sqlite3_column_type(prepared, column) == SQLITE_INTEGER) {
                sqlite3_column_int64(prepared, column);
            } else {
                sqlite3_column_text(prepared, column);
                sqlite3_column_bytes(prepared, column);
            }
        }
        ++rows;
    }
    if (result != SQLITE_DONE)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    return rows;
}

// Titles and texts as UTF-8 in memory, as a plain substring scan would have them.
struct Texts
{
    std::vector<std::string> titles;
    std::vector<std::string> texts;
};

Texts textsOf(sqlite3 *db)
{
    sqlite3_stmt *prepared = nullptr;
    if (sqlite3_prepare_v2(db, "Select 标题, 内容 from data", -1, &prepared, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> statement(
        prepared, sqlite3_finalize);
    Texts out;
    const auto text = [prepared](int column) {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(prepared, column));
        return bytes ? std::string(bytes, size_t(sqlite3_column_bytes(prepared, column)))
                     : std::string();
    };
    while (sqlite3_step(prepared) == SQLITE_ROW) {
        out.titles.push_back(text(0));
        out.texts.push_back(text(1));
    }
    return out;
}

// Each character folded to the one script, as the search compares it.
QString folded(const QString &text)
{
    std::u32string characters = text.toStdU32String();
    for (char32_t &c : characters)
        c = foldedScript(c);
    return QString::fromStdU32String(characters);
}

Texts foldedTexts(const Texts &texts)
{
    Texts out;
    for (size_t i = 0; i < texts.titles.size(); ++i) {
        out.titles.push_back(folded(QString::fromStdString(texts.titles[i])).toStdString());
        out.texts.push_back(folded(QString::fromStdString(texts.texts[i])).toStdString());
    }
    return out;
}

// The rows whose title or text holds the keyword's bytes: memmem, and nothing else.
int memmemScan(const Texts &texts, const QByteArray &keyword)
{
    const auto holds = [&keyword](const std::string &text) {
        return memmem(text.data(), text.size(), keyword.constData(), size_t(keyword.size()))
            != nullptr;
    };
    int rows = 0;
    for (size_t i = 0; i < texts.titles.size(); ++i)
        rows += holds(texts.titles[i]) || holds(texts.texts[i]);
    return rows;
}

template<typename T>
T *control(QWidget &window, const char *name)
{
    T *widget = window.findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        fail(QStringLiteral("no control %1").arg(QLatin1String(name)));
    return widget;
}

class Bench
{
public:
    Bench(TForm1 &form, MessageBoxCloser &answerer, int runs)
        : m_runs(runs)
        , m_answerer(answerer)
        , m_keyword(control<QLineEdit>(form, "searchkeyword"))
        , m_search(control<QPushButton>(form, "Button_Search"))
        , m_refresh(control<QPushButton>(form, "Button_Refresh"))
        , m_grid(control<QTableView>(form, "DBGrid1"))
        , m_status(control<QLabel>(form, "StatusPanel0"))
        , m_pane(control<QPlainTextEdit>(form, "Memo_Info"))
        , m_zoomIn(form.findChild<QAction *>(QStringLiteral("Action_ZoomIn")))
        , m_zoomOut(form.findChild<QAction *>(QStringLiteral("Action_ZoomOut")))
        , m_gridPaint(m_grid->viewport())
        , m_panePaint(m_pane->viewport())
    {
        sqlite3 *db = nullptr;
        const int opened = sqlite3_open_v2(QFile::encodeName(form.workingCopyPath()).constData(),
            &db, SQLITE_OPEN_READONLY, nullptr);
        m_db.reset(db);
        if (opened != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(db)));
        registerRecipeContains(db);
        if (!m_zoomIn || !m_zoomOut)
            fail(QStringLiteral("the window has no zoom actions"));
        m_records = bareQuery(m_db.get(), listingStatement());
        m_texts = textsOf(db);
        m_foldedTexts = foldedTexts(m_texts);
    }

    // The matcher alone over every title and text, its scan in blocks against one byte at a
    // time: what the hand-vectorised scan buys.
    void scan(const QString &keyword)
    {
        const std::string bytes = keyword.toStdString();
        const auto timed = [&](KeywordMatcher::Scan scan, int &rows) {
            const KeywordMatcher matcher(bytes, scan);
            const auto start = Clock::now();
            rows = 0;
            for (size_t i = 0; i < m_texts.titles.size(); ++i)
                rows += matcher.foundIn(m_texts.titles[i]) || matcher.foundIn(m_texts.texts[i]);
            return msSince(start);
        };
        for (int run = warmUps(); run < m_runs; ++run) {
            int blocks = 0, oneByOne = 0;
            const double blocksMs = timed(KeywordMatcher::Scan::Blocks, blocks);
            const double oneByOneMs = timed(KeywordMatcher::Scan::OneByOne, oneByOne);
            if (blocks != oneByOne)
                fail(QStringLiteral("the scans disagree on %1").arg(keyword));
            if (run >= 0)
                print("scan-blocks", blocksMs, oneByOneMs);
        }
    }

    // A keyword that finds nothing as typed, then in its other ways: the window against the
    // statement of the way that finds it. The first run's growth of the resident memory is the
    // tables' part, read as they are first used.
    void searchOtherWay(const std::string &figure, const QString &keyword, SearchWay way)
    {
        for (int run = warmUps(); run < m_runs; ++run) {
            list();
            const double before = residentMb();
            auto start = Clock::now();
            m_keyword->setText(keyword);
            m_search->click();
            m_gridPaint.wait();
            const double program = msSince(start);
            const double after = residentMb();
            start = Clock::now();
            const BoundStatement search = searchStatement(keyword, way);
            const int hits = bareQuery(m_db.get(), search.sql, search.values);
            const double statement = msSince(start);
            if (hits == 0 || !m_answerer.take().isEmpty()
                || m_status->text()
                    != QStringLiteral("关于%1的信息,共搜索到%2条").arg(keyword).arg(hits))
                fail(QStringLiteral("searching for %1 did not show its outcome").arg(keyword));
            if (run >= 0)
                print(figure.c_str(), program, statement);
            if (run == warmUps())
                print((figure + "-rss").c_str(), after, before);
        }
    }

    // The search against three baselines: the store's own statement, one LIKE for each column
    // with the keyword as typed, and a memmem scan for the folded keyword over folded texts.
    void search(const std::string &figure, const QString &keyword)
    {
        const QVariant pattern = u'%' + keyword + u'%';
        const QByteArray folded = ::folded(keyword).toUtf8();
        for (int run = warmUps(); run < m_runs; ++run) {
            list();
            auto start = Clock::now();
            m_keyword->setText(keyword);
            m_search->click();
            const double handler = msSince(start);
            m_gridPaint.wait();
            const double program = msSince(start);
            start = Clock::now();
            const BoundStatement search = searchStatement(keyword);
            const int hits = bareQuery(m_db.get(), search.sql, search.values);
            const double statement = msSince(start);
            start = Clock::now();
            const int likeHits = bareQuery(m_db.get(), kOneFormLikeSql, {pattern, pattern});
            const double like = msSince(start);
            start = Clock::now();
            const int scanHits = memmemScan(m_foldedTexts, folded);
            const double scan = msSince(start);

            const QStringList boxes = m_answerer.take();
            if (m_status->text()
                    != QStringLiteral("关于%1的信息,共搜索到%2条").arg(keyword).arg(hits)
                || m_grid->model()->rowCount() != (hits > 0 ? hits : m_records)
                || boxes.size() != (hits > 0 ? 0 : 1))
                fail(QStringLiteral("searching for %1 did not show its outcome").arg(keyword));
            if (hits != scanHits || (likeHits != 0 && likeHits != hits))
                fail(QStringLiteral("the statement, LIKE and memmem disagree on %1").arg(keyword));
            if (run >= 0) {
                print(figure.c_str(), program, statement);
                print((figure + "-handler").c_str(), handler, statement);
                print((figure + "-like").c_str(), program, like);
                print((figure + "-memmem").c_str(), program, scan);
            }
        }
    }

    void showRecipe()
    {
        list();
        m_grid->scrollToTop();
        QPlainTextEdit bare;
        bare.resize(m_pane->size());
        bare.show();
        PaintWatch barePaint(bare.viewport());
        barePaint.wait();
        for (int run = warmUps(); run < m_runs; ++run) {
            // Alternate rows: a click on the current cell would open its editor instead.
            const int row = 1 + (run + 1) % 2;
            const QPoint where
                = m_grid->visualRect(m_grid->model()->index(row, RecipeColumn::Title)).center();
            auto start = Clock::now();
            QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, where);
            m_panePaint.wait();
            const double program = msSince(start);

            const QString text = formatRecipeText(
                m_grid->model()->index(row, RecipeColumn::Text).data().toString());
            start = Clock::now();
            bare.setPlainText(text);
            barePaint.wait();
            const double baseline = msSince(start);
            if (text.isEmpty() || m_pane->toPlainText() != bare.toPlainText())
                fail(QStringLiteral("a click on row %1 did not show its recipe").arg(row));
            if (run >= 0)
                print("show", program, baseline);
        }
    }

    void listing()
    {
        for (int run = warmUps(); run < m_runs; ++run) {
            auto start = Clock::now();
            list();
            const double program = msSince(start);
            start = Clock::now();
            const int rows = bareQuery(m_db.get(), listingStatement());
            const double baseline = msSince(start);
            if (m_status->text() != QStringLiteral("共%1条信息").arg(rows))
                fail(QStringLiteral("the listing did not show its count"));
            if (run >= 0)
                print("listing", program, baseline);
        }
    }

    // A step of the text size with a recipe shown, until the list has painted it: in and out
    // again, at the top of the list. The window's actions, as their keys and the pane's menu
    // run them.
    void zoom()
    {
        list();
        m_grid->scrollToTop();
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {},
            m_grid->visualRect(m_grid->model()->index(1, RecipeColumn::Title)).center());
        m_panePaint.wait();
        const int designed = m_pane->font().pixelSize();
        for (int run = warmUps(); run < m_runs; ++run) {
            for (QAction *step : {m_zoomIn, m_zoomOut}) {
                const auto start = Clock::now();
                step->trigger();
                m_gridPaint.wait();
                const double program = msSince(start);
                if ((m_pane->font().pixelSize() > designed) != (step == m_zoomIn)
                    || m_grid->font().pixelSize() != m_pane->font().pixelSize())
                    fail(QStringLiteral("a zoom step did not change the text size"));
                if (run >= 0)
                    print("zoom-step", program);
            }
        }
    }

    // PageDown from the first row to the last, each step until it is painted.
    void paging()
    {
        for (int run = warmUps(); run < m_runs; ++run) {
            list();
            m_grid->setCurrentIndex(m_grid->model()->index(0, RecipeColumn::Title));
            m_grid->scrollToTop();
            m_gridPaint.wait();
            QList<double> steps;
            const int last = m_grid->model()->rowCount() - 1;
            for (int row = 0; row < last;) {
                const auto start = Clock::now();
                QTest::keyClick(m_grid, Qt::Key_PageDown);
                m_gridPaint.wait();
                steps.append(msSince(start));
                const int now = m_grid->currentIndex().row();
                if (now <= row)
                    fail(QStringLiteral("PageDown did not move on from row %1").arg(row));
                row = now;
            }
            std::sort(steps.begin(), steps.end());
            if (run >= 0) {
                print("paging-worst", steps.back());
                print("paging-median", steps[steps.size() / 2]);
            }
        }
    }

    // The longest recipe, as the export writes it: the page made, then written beside its name
    // and renamed into place.
    void exportPdf()
    {
        int longest = 0;
        QString text;
        for (int row = 0; row < m_grid->model()->rowCount(); ++row) {
            const QString stored
                = m_grid->model()->index(row, RecipeColumn::Text).data().toString();
            if (stored.size() > text.size()) {
                text = stored;
                longest = row;
            }
        }
        const QString title
            = m_grid->model()->index(longest, RecipeColumn::Title).data().toString();
        text = formatRecipeText(text);
        const QString path = QDir::temp().filePath(QStringLiteral("longest.pdf"));
        for (int run = warmUps(); run < m_runs; ++run) {
            const auto start = Clock::now();
            if (!replaceFile(path, recipePdf(title, text)).isEmpty())
                fail(QStringLiteral("the PDF could not be written"));
            if (run >= 0)
                print("export-pdf", msSince(start));
        }
    }

    // The shipped collection as a SQLite file, dropped on the window, until the list shows it.
    void openFile(TForm1 &form)
    {
        form.setCollectionReader(&readCollectionForWindow);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral(BENCH_SHIPPED_DATABASE))});
        for (int run = warmUps(); run < m_runs; ++run) {
            m_status->clear();
            const auto start = Clock::now();
            // As a drag arrives: Qt hands the drop to the widget that took the drag's entry.
            QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(&form, &enter);
            QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(&form, &drop);
            const auto deadline = Clock::now() + std::chrono::seconds(30);
            while (m_status->text().isEmpty()) {
                QCoreApplication::processEvents();
                if (const QStringList boxes = m_answerer.take(); !boxes.isEmpty())
                    fail(QStringLiteral("opening the file said: ") + boxes.join(u' '));
                if (Clock::now() > deadline)
                    fail(QStringLiteral("the dropped file was not opened"));
            }
            m_gridPaint.wait();
            if (run >= 0)
                print("open-file", msSince(start));
        }
    }

    // What loading Qt's translation adds to a start: a second one, timed alone.
    static void qtTranslation()
    {
        const auto start = Clock::now();
        loadQtTranslation();
        print("qt-translation", msSince(start));
    }

private:
    static double residentMb()
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0)
                return std::atof(line.c_str() + 6) / 1024;
        }
        fail(QStringLiteral("no VmRSS in /proc/self/status"));
    }

    // One run to warm the caches, unless the run is a single one that only proves it works.
    int warmUps() const { return m_runs > 1 ? -1 : 0; }

    void list()
    {
        m_refresh->click();
        m_gridPaint.wait();
        if (!m_answerer.take().isEmpty())
            fail(QStringLiteral("the listing brought up a message box"));
    }

    const int m_runs;
    MessageBoxCloser &m_answerer;
    QLineEdit *const m_keyword;
    QPushButton *const m_search;
    QPushButton *const m_refresh;
    QTableView *const m_grid;
    QLabel *const m_status;
    QPlainTextEdit *const m_pane;
    QAction *const m_zoomIn;
    QAction *const m_zoomOut;
    PaintWatch m_gridPaint;
    PaintWatch m_panePaint;
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> m_db {nullptr, sqlite3_close};
    int m_records = 0;
    Texts m_texts;
    Texts m_foldedTexts;
};

} // namespace

int main(int argc, char *argv[])
{
    useBenchCollection();
    Application app(argc, argv);
    prepareApplication();
    const int runs = argc > 1 ? std::atoi(argv[1]) : 1;
    if (runs < 1)
        fail(QStringLiteral("usage: commands [RUNS]"));

    MessageBoxCloser answerer(QMessageBox::Ok, std::chrono::milliseconds(0));
    TForm1 form;
    form.show();
    bool shown = false;
    whenShown(form, [&shown] { shown = true; });
    while (!shown)
        QCoreApplication::processEvents();
    if (!answerer.take().isEmpty())
        fail(QStringLiteral("the window started with a message box"));

    {
        Bench bench(form, answerer, runs);
        // First: the pinyin tables' memory is counted when they are first read.
        bench.searchOtherWay("search-pinyin", QString::fromUtf8(kPinyinKeyword), SearchWay::Pinyin);
        bench.searchOtherWay("search-words", QString::fromUtf8(kWordsKeyword), SearchWay::Words);
        bench.search("search-hit", QString::fromUtf8(kHitKeyword));
        bench.search("search-miss", QString::fromUtf8(kMissKeyword));
        bench.search("search-traditional", QString::fromUtf8(kTraditionalKeyword));
        bench.scan(QString::fromUtf8(kHitKeyword));
        bench.showRecipe();
        bench.listing();
        bench.zoom();
        bench.paging();
        bench.exportPdf();
        bench.openFile(form);
        Bench::qtTranslation();
    }
    return 0;
}
