// Start, search, show a recipe, copy it, close: the program's main path in one run, so that
// memcheck sees every allocation of it and every release at exit. Exits non-zero when a step
// does not do what a user would see it do.
#include "application.h"
#include "recipequeries.h"
#include "startup.h"
#include "support/messageboxcloser.h"
#include "tform1.h"

#include <QClipboard>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

const QString kKeyword = QStringLiteral("风湿");
const QString kCopied = QStringLiteral("该信息已经拷贝到剪切板.");

bool step(bool done, const char *what)
{
    if (!done)
        std::fprintf(stderr, "memcheck session: %s failed\n", what);
    return done;
}

bool session(TForm1 &form, const MessageBoxCloser &boxes)
{
    auto *grid = form.findChild<QTableView *>(QStringLiteral("DBGrid1"));
    auto *pane = form.findChild<QPlainTextEdit *>(QStringLiteral("Memo_Info"));
    const int all = grid->model()->rowCount();
    if (!step(QTest::qWaitForWindowExposed(&form) && all > 1, "start"))
        return false;

    form.findChild<QLineEdit *>(QStringLiteral("searchkeyword"))->setText(kKeyword);
    form.findChild<QPushButton *>(QStringLiteral("Button_Search"))->click();
    const int found = grid->model()->rowCount();
    if (!step(found > 1 && found < all && boxes.seen().isEmpty(), "search"))
        return false;

    // A row other than the current one: a click there moves to it and shows it.
    const QModelIndex title = grid->model()->index(1, RecipeColumn::Title);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(title).center());
    if (!step(pane->toPlainText().contains(kKeyword), "show"))
        return false;

    form.findChild<QPushButton *>(QStringLiteral("Button_Copy"))->click();
    if (!step(QGuiApplication::clipboard()->text() == pane->toPlainText()
                && boxes.texts() == QStringList {kCopied},
            "copy"))
        return false;

    const QString copy = form.workingCopyPath();
    form.close();
    return step(!copy.isEmpty() && !QFileInfo::exists(QFileInfo(copy).path()), "close");
}

} // namespace

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    setApplicationIdentity();
    applyApplicationLook();

    // Every box is answered from inside its own event loop, as the user would answer it.
    const MessageBoxCloser boxes;

    TForm1 form;
    form.show();
    QTimer::singleShot(0, &form, [&] { QCoreApplication::exit(session(form, boxes) ? 0 : 1); });
    return Application::exec();
}
